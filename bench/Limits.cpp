// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Bench.h"

namespace {

// What the machine can do: the file read with read(2) and split with
// memchr, no allocation per line.
struct SplitFile {
    std::string bytes;
    std::vector<std::pair<uint32_t, uint32_t>> lines; // offset, length
};

SplitFile ReadAndSplit(const QString& path) {
    SplitFile file;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    struct stat info {};
    ::fstat(fd, &info);
    file.bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < file.bytes.size()) {
        const ssize_t got = ::read(fd, file.bytes.data() + done, file.bytes.size() - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    file.lines.reserve(file.bytes.size() / 32);
    const char* base = file.bytes.data();
    const char* at = base;
    const char* end = base + done;
    while (at < end) {
        const auto* cr =
            static_cast<const char*>(std::memchr(at, '\r', static_cast<size_t>(end - at)));
        const char* stop = cr != nullptr ? cr : end;
        file.lines.emplace_back(static_cast<uint32_t>(at - base), static_cast<uint32_t>(stop - at));
        at = stop + 2;
    }
    return file;
}

// Up to eight bytes of a line, lowered, as one word (zeros past the end).
uint64_t LineWord(const char* line, uint32_t length, uint32_t at) {
    uint64_t word = 0;
    std::memcpy(&word, line + at, std::min<uint32_t>(8, length - at));
    return CaseFolding::LowerAsciiWord(word);
}

// A hash of a line's lowered bytes, a word at a time.
uint64_t LineHash(const char* line, uint32_t length) {
    uint64_t hash = length * 0x9E3779B97F4A7C15ULL;
    for (uint32_t at = 0; at < length; at += 8) {
        hash = (hash ^ LineWord(line, length, at)) * 0xBF58476D1CE4E5B9ULL;
        hash ^= hash >> 29;
    }
    return hash ^ (hash >> 32);
}

// The first line of each case-folded (ASCII) text, in a flat open-addressing
// table of line numbers over the file's own bytes: each line hashed and
// compared a word at a time, the slot of the line eight ahead asked for
// while this one is looked up.
size_t FirstOfEachText(const SplitFile& file) {
    size_t size = 16;
    while (size < file.lines.size() * 2) {
        size *= 2;
    }
    std::vector<int32_t> table(size, -1);
    const char* base = file.bytes.data();
    constexpr size_t kAhead = 8;
    uint64_t hashes[kAhead] = {};
    auto hashOf = [&](size_t k) {
        const auto [offset, length] = file.lines[k];
        const uint64_t hash = LineHash(base + offset, length);
        __builtin_prefetch(&table[hash & (size - 1)]);
        hashes[k % kAhead] = hash;
    };
    for (size_t k = 0; k < kAhead && k < file.lines.size(); ++k) {
        hashOf(k);
    }
    size_t kept = 0;
    for (size_t k = 0; k < file.lines.size(); ++k) {
        const auto [offset, length] = file.lines[k];
        size_t slot = hashes[k % kAhead] & (size - 1);
        if (k + kAhead < file.lines.size()) {
            hashOf(k + kAhead);
        }
        while (true) {
            const int32_t other = table[slot];
            if (other < 0) {
                table[slot] = static_cast<int32_t>(k);
                ++kept;
                break;
            }
            const auto [otherOffset, otherLength] = file.lines[static_cast<size_t>(other)];
            bool same = otherLength == length;
            for (uint32_t at = 0; same && at < length; at += 8) {
                same = LineWord(base + offset, length, at) ==
                       LineWord(base + otherOffset, otherLength, at);
            }
            if (same) {
                break;
            }
            slot = (slot + 1) & (size - 1);
        }
    }
    return kept;
}

// A replace save as the machine does it: write a temporary file, fsync it,
// rename it over the target.
void WriteSyncRename(const QString& path, const std::string& bytes) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) {
            break;
        }
        done += static_cast<size_t>(wrote);
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.constData(), target.constData());
}

} // namespace

double ReferenceDedup(const QString& path, size_t* kept) {
    return Millis([&] { *kept = FirstOfEachText(ReadAndSplit(path)); });
}

double ReferenceDedupSplit(const QString& path, size_t* kept) {
    const SplitFile file = ReadAndSplit(path);
    return Millis([&] { *kept = FirstOfEachText(file); });
}

double ReferenceRead(const QString& path, size_t* lines) {
    return Millis([&] { *lines = ReadAndSplit(path).lines.size(); });
}

double ReferenceWrite(const QString& path, const std::string& bytes) {
    return Millis([&] { WriteSyncRename(path, bytes); });
}

void PrintLimitsTable(size_t n) {
    QTemporaryDir dir;
    const std::vector<std::string> lines = Generate(n, 42);
    const std::string bytes = Bytes(lines);
    const QString input = dir.filePath(QStringLiteral("in.txt"));
    const QString output = dir.filePath(QStringLiteral("out.txt"));
    WriteFile(input, bytes);
    std::printf("\n| workload at %zu items | ours | Qt expert | the limit | ours/limit |\n"
                "|---|---:|---:|---:|---:|\n",
                n);
    auto row = [](const char* name, double ours, double expert, double limit, const char* unit) {
        std::printf("| %s (%s) | %.1f | %s | %.1f | %.2f |\n", name, unit, ours,
                    expert < 0 ? "—" : QByteArray::number(expert, 'f', 1).constData(), limit,
                    ours / limit);
    };
    for (const bool allowDups : {true, false}) {
        const auto [ours, limit] = InTurns([&] { return OurLoad(input, allowDups); },
                                           [&] {
                                               return Millis([&] {
                                                   const SplitFile file = ReadAndSplit(input);
                                                   if (!allowDups) {
                                                       FirstOfEachText(file);
                                                   }
                                               });
                                           });
        const double expert = MedianOfThree([&] {
            QStringListModel model;
            return Millis([&] { ExpertLoad(model, input, allowDups); });
        });
        row(allowDups ? "load, duplicates allowed" : "load, no duplicates", ours, expert, limit,
            "ms");
    }
    {
        const auto [ours, limit] = InTurns([&] { return OurRemoval(input); },
                                           [&] {
                                               const SplitFile file = ReadAndSplit(input);
                                               return Millis([&] { FirstOfEachText(file); });
                                           });
        const double expert = MedianOfThree([&] {
            QStringListModel model;
            ExpertLoad(model, input, true);
            return Millis([&] { ExpertRemoveDuplicates(model); });
        });
        row("remove duplicates, FastLag true", ours, expert, limit, "ms");
    }
    {
        OurList list;
        QString path = input;
        list.lb.LoadListFromFile(path, true);
        const auto [ours, limit] =
            InTurns([&] { return Millis([&] { list.lb.SaveListToFile(output); }); },
                    [&] { return Millis([&] { WriteSyncRename(output, bytes); }); });
        row("save", ours, -1, limit, "ms");
    }
    {
        constexpr int kReads = 200000;
        std::mt19937 random(9);
        OurList list;
        QString path = input;
        list.lb.LoadListFromFile(path, true);
        const HWND h = list.box->hWnd();
        const size_t count = static_cast<size_t>(list.lb.ListCount());
        std::string buffer(128, '\0');
        auto oursRun = [&] {
            return Millis([&] {
                       for (int i = 0; i < kReads; ++i) {
                           SendMessageA(h, LB_GETTEXT, random() % count,
                                        reinterpret_cast<LPARAM>(buffer.data()));
                       }
                   }) *
                   1e6 / kReads;
        };
        QStringListModel model;
        ExpertLoad(model, input, true);
        qsizetype sum = 0;
        auto expertRun = [&] {
            return Millis([&] {
                       for (int i = 0; i < kReads; ++i) {
                           sum += model.data(model.index(static_cast<int>(random() % count)))
                                      .toString()
                                      .size();
                       }
                   }) *
                   1e6 / kReads;
        };
        auto limitRun = [&] {
            return Millis([&] {
                       for (int i = 0; i < kReads; ++i) {
                           const std::string& line = lines[random() % lines.size()];
                           std::memcpy(buffer.data(), line.data(), line.size() + 1);
                       }
                   }) *
                   1e6 / kReads;
        };
        // The three in turns, as the memory they read is alike.
        const std::vector<double> medians = AllInTurns({oursRun, expertRun, limitRun});
        const double ours = medians[0];
        const double expert = medians[1];
        const double limit = medians[2];
        row("random LB_GETTEXT", ours, expert, limit, "ns");
        if (sum < 0) {
            std::printf("%lld\n", static_cast<long long>(sum));
        }
    }
}
