// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// Arbitrary bytes as a list file, loaded in both modes into a list that holds
// items: every added item must be a line of the file as the rules say, and a
// save then load must give the same items back.
#include "FuzzApplication.h"
#include "ListExtension/ListFileReader.h"
#include "ListExtension/clsLB.h"
#include "Platform/Store/ListItems.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The rules, spelled out on the whole file at once.
std::vector<std::string> ReferenceItems(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < bytes.size()) {
        const size_t cr = bytes.find('\r', begin);
        lines.emplace_back(bytes.substr(begin, cr == std::string_view::npos ? cr : cr - begin));
        if (cr == std::string_view::npos) {
            break;
        }
        begin = cr + (cr + 1 < bytes.size() && bytes[cr + 1] == '\n' ? 2 : 1);
    }
    std::vector<std::string> items;
    for (std::string& line : lines) {
        line = line.substr(0, line.find('\0'));
        if (line.find_first_not_of(' ') != std::string::npos) {
            items.push_back(ListFileReader::ToUtf8(line));
        }
    }
    return items;
}

std::vector<std::string> Items(const clsLB& lb) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < lb.ListCount(); ++i) {
        items.push_back(lb.List(i).toStdString());
    }
    return items;
}

std::string Trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// One list, kept for every input and emptied before each use: a window per
// input would cost more than the load itself.
struct Fixture {
    Fixture() : box(new ListBox(&form)) { lb.BindList(box); }
    clsLB& Fresh() {
        lb.Clear();
        return lb;
    }
    Form form;
    ListBox* box;
    clsLB lb;
};

// The file an input stands for: its bytes, except that 0x01 '~' and a scale
// byte s and a byte c stand for a run of c of ((s & 7) + 1) << min(s >> 3, 18)
// bytes (up to 2 MiB, 2.25 MiB in all), so that small inputs make lines that
// fill the reader's and the store's largest buffers. The marker is two bytes,
// which the fuzzer learns from the comparison that reads it, so that most
// inputs stay small and fast.
std::string Expanded(std::string_view input) {
    std::string bytes;
    for (size_t i = 0; i < input.size(); ++i) {
        if (input[i] != '\x01' || i + 3 >= input.size() || input[i + 1] != '~') {
            bytes.push_back(input[i]);
            continue;
        }
        const auto scale = static_cast<uint8_t>(input[i + 2]);
        const size_t run = (size_t{scale & 7u} + 1) << std::min(scale >> 3, 18);
        if (bytes.size() + run > (size_t{9} << 18)) {
            break;
        }
        bytes.append(run, input[i + 3]);
        i += 3;
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication();
    static QTemporaryDir dir;
    const std::string expanded =
        Expanded(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string_view bytes = expanded;

    const int fd = memfd_create("list", 0);
    Check(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
          "memfd");
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const std::vector<std::string> reference = ReferenceItems(bytes);
    const std::vector<std::string> initial{"Apple", "keep", " spaced "};

    static Fixture list;
    static Fixture again;
    for (const bool allowDups : {true, false}) {
        clsLB& lb = list.Fresh();
        for (const std::string& item : initial) {
            lb.AddItem(QString::fromStdString(item));
        }
        QString given = path;
        Check(lb.LoadListFromFile(given, allowDups), "load succeeds");
        Check(given.isEmpty(), "path emptied");
        const std::vector<std::string> items = Items(lb);
        Check(std::equal(initial.begin(), initial.end(), items.begin()), "items kept");
        const std::vector<std::string> added(items.begin() + 3, items.end());
        if (allowDups) {
            Check(added == reference, "every non-blank line added");
        } else {
            // A subsequence of the lines, each added only when no item then
            // present equals its trimmed text apart from case.
            size_t r = 0;
            for (size_t a = 0; a < added.size(); ++a) {
                while (r < reference.size() && reference[r] != added[a]) {
                    ++r;
                }
                Check(r < reference.size(), "added item is a line");
                ++r;
                const std::string key = ListItems::Fold(Trimmed(added[a]));
                for (size_t k = 0; k < 3 + a; ++k) {
                    Check(ListItems::Fold(items[k]) != key, "no equal item before");
                }
            }
        }
        if (allowDups) {
            const QString saved = dir.filePath(QStringLiteral("saved.txt"));
            // An append to an emptied file writes what a replace writes,
            // without the replace's sync to disk on every input: a second
            // link keeps the append in place.
            static const bool linked = [&] {
                QFile(saved).open(QIODevice::WriteOnly);
                return ::link(
                           QFile::encodeName(saved).constData(),
                           QFile::encodeName(dir.filePath(QStringLiteral("link"))).constData()) ==
                       0;
            }();
            Check(linked && QFile::resize(saved, 0), "empty the saved file");
            Check(lb.SaveListToFile(saved, true), "save succeeds");
            QString path2 = saved;
            clsLB& reloaded = again.Fresh();
            Check(reloaded.LoadListFromFile(path2), "reload succeeds");
            Check(Items(reloaded) == items, "round trip");
        }
    }
    ::close(fd);
    return 0;
}
