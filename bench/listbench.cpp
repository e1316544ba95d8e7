// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// Benchmark of the list extension beside the ordinary Qt way (a QListWidget)
// and beside a plain hash-set reference of what the machine can do.
//
//   list-extension-bench [--max N] [--peer-limit SECONDS] [--no-huge] [--plot SVG]
//   list-extension-bench --memory ours|peer N     (one measurement, used by the table)
//   list-extension-bench --big-file PATH          (load and save of one file, used by the table)
//   list-extension-bench --messages               (the message table alone)
//   list-extension-bench --journal                (the undo journal's table alone)
//   list-extension-bench --huge-only              (the huge item and the 2 GB file alone)
//   list-extension-bench --limits                 (ours beside the machine's limit and the
//                                                  Qt expert's way, at 1,000,000 items)
//
// Prints a Markdown table. Data is generated with a fixed seed: lines of 20 to
// 60 characters, about half of them repeating an earlier line in another
// letter case.
#include "DemoWindow/Form1.h"
#include "ListExtension/clsLB.h"
#include "Platform/Form.h"
#include "Platform/ListBox.h"
#include "Platform/ListChange.h"
#include "Platform/ListJournal.h"
#include "Platform/Store/CaseFolding.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kNotRun = std::numeric_limits<double>::quiet_NaN();

double Millis(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each of runs three times, taken in turns (the last first in each turn), so
// that a busy spell of the shared machine falls on all of them: the median
// of each.
std::vector<double> AllInTurns(const std::vector<std::function<double()>>& runs) {
    std::vector<std::vector<double>> times(runs.size());
    for (int k = 0; k < 3; ++k) {
        for (size_t r = runs.size(); r-- > 0;) {
            times[r].push_back(runs[r]());
        }
    }
    std::vector<double> medians;
    for (std::vector<double>& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[1]);
    }
    return medians;
}

// Ours and what it is held against, three runs each, taken in turns: the
// median of each.
std::pair<double, double> InTurns(const std::function<double()>& ours,
                                  const std::function<double()>& limit) {
    const std::vector<double> medians = AllInTurns({ours, limit});
    return {medians[0], medians[1]};
}

std::vector<std::string> Generate(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    const std::string alphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,.";
    std::vector<std::string> lines;
    lines.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && random() % 2 == 0) {
            std::string line = lines[random() % i];
            for (char& c : line) {
                if (std::isalpha(static_cast<unsigned char>(c)) && random() % 2 == 0) {
                    c = static_cast<char>(std::islower(static_cast<unsigned char>(c))
                                              ? std::toupper(static_cast<unsigned char>(c))
                                              : std::tolower(static_cast<unsigned char>(c)));
                }
            }
            lines.push_back(line);
            continue;
        }
        const size_t length = 20 + random() % 41;
        std::string line;
        line.push_back(alphabet[random() % 52]);
        while (line.size() < length) {
            line.push_back(alphabet[random() % alphabet.size()]);
        }
        line.back() = alphabet[random() % 52];
        lines.push_back(line);
    }
    return lines;
}

std::string Bytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

void WriteFile(const QString& path, const std::string& bytes) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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

// The Qt expert's way: a QStringList in a QStringListModel, with a QSet of
// folded texts for the duplicate checks.
void ExpertLoad(QStringListModel& model, const QString& path, bool allowDups) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    QStringList items;
    QSet<QString> seen;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf("\r\n", at);
        if (end < 0) {
            end = bytes.size();
        }
        const QString line = QString::fromUtf8(bytes.constData() + at, end - at);
        at = end + 2;
        if (line.trimmed().isEmpty()) {
            continue;
        }
        if (!allowDups) {
            const QString folded = line.toCaseFolded();
            if (seen.contains(folded)) {
                continue;
            }
            seen.insert(folded);
        }
        items << line;
    }
    model.setStringList(items);
}

void ExpertRemoveDuplicates(QStringListModel& model) {
    QStringList kept;
    QSet<QString> seen;
    for (const QString& item : model.stringList()) {
        const QString folded = item.toCaseFolded();
        if (item.isEmpty() || !seen.contains(folded)) {
            seen.insert(folded);
            kept << item;
        }
    }
    model.setStringList(kept);
}

// The limit of each workload, which the tables show beside ours.
double ReferenceDedup(const QString& path, size_t* kept) {
    return Millis([&] { *kept = FirstOfEachText(ReadAndSplit(path)); });
}

double ReferenceRead(const QString& path, size_t* lines) {
    return Millis([&] { *lines = ReadAndSplit(path).lines.size(); });
}

double ReferenceWrite(const QString& path, const std::string& bytes) {
    return Millis([&] { WriteSyncRename(path, bytes); });
}

struct Row {
    std::string workload;
    size_t items;
    double ours;
    double peer;
    double reference;
    bool peerEstimated = false;
    double expert = std::numeric_limits<double>::quiet_NaN();
};

void PrintTable(const std::vector<Row>& rows) {
    std::printf("| workload | items | ours (ms) | QListWidget (ms) | Qt expert (ms) | limit (ms) | "
                "ours/limit |\n|---|---:|---:|---:|---:|---:|---:|\n");
    auto cell = [](double v, const char* fmt) {
        static char buffer[64];
        if (std::isnan(v)) {
            return "—";
        }
        std::snprintf(buffer, sizeof buffer, fmt, v);
        return static_cast<const char*>(buffer);
    };
    for (const Row& r : rows) {
        std::printf("| %s | %zu | %s", r.workload.c_str(), r.items, cell(r.ours, "%.2f"));
        std::printf(" | %s%s", r.peerEstimated ? "~" : "", cell(r.peer, "%.2f"));
        std::printf(" | %s", cell(r.expert, "%.2f"));
        std::printf(" | %s", cell(r.reference, "%.2f"));
        std::printf(" | %s |\n", cell(r.ours / r.reference, "%.2f"));
    }
    std::fflush(stdout);
}

// A list bound to a clsLB inside a window.
struct OurList {
    OurList() : box(new ListBox(&form)) {
        box->setGeometry(0, 0, 300, 200);
        lb.BindList(box);
    }
    Form form;
    ListBox* box;
    clsLB lb;
};

// The median of three runs.
double MedianOfThree(const std::function<double()>& run) {
    std::vector<double> times{run(), run(), run()};
    std::sort(times.begin(), times.end());
    return times[1];
}

// A load of the file at path into a fresh list, timed; the items it kept in
// *count when given.
double OurLoad(const QString& path, bool allowDups, int32_t* count = nullptr) {
    OurList list;
    QString given = path;
    const double time = Millis([&] { list.lb.LoadListFromFile(given, allowDups); });
    if (count != nullptr) {
        *count = list.lb.ListCount();
    }
    return time;
}

// Remove All Dups with FastLag true over the file at path, loaded first
// with its duplicates: the removal alone timed.
double OurRemoval(const QString& path) {
    OurList list;
    QString given = path;
    list.lb.LoadListFromFile(given, true);
    return Millis([&] { list.lb.RemoveDuplicateEntries(true); });
}

void PeerLoad(QListWidget& list, const QString& path, bool allowDups) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        if (!allowDups && !list.findItems(trimmed, Qt::MatchFixedString).isEmpty()) {
            continue;
        }
        list.addItem(line);
    }
}

// A log-log plot of time against items for each workload: ours beside the
// peers and the limit, as an SVG of small panels.
void WritePlot(const std::vector<Row>& rows, const QString& path) {
    std::vector<std::string> workloads;
    for (const Row& r : rows) {
        if (r.workload.find("µs") == std::string::npos &&
            std::find(workloads.begin(), workloads.end(), r.workload) == workloads.end()) {
            workloads.push_back(r.workload);
        }
    }
    struct Series {
        const char* name;
        const char* colour;
        double Row::*value;
    };
    const Series series[] = {{"ours", "#1f5fbf", &Row::ours},
                             {"QListWidget", "#c0392b", &Row::peer},
                             {"Qt expert", "#27864a", &Row::expert},
                             {"limit", "#777777", &Row::reference}};
    constexpr int kWidth = 300, kHeight = 220, kColumns = 3, kLeft = 50, kTop = 30;
    constexpr int kPlotW = 220, kPlotH = 140;
    const int panels = static_cast<int>(workloads.size());
    const int rowsOfPanels = (panels + kColumns - 1) / kColumns;
    QString svg;
    QTextStream out(&svg);
    out << "<svg xmlns='http://www.w3.org/2000/svg' width='" << kWidth * kColumns << "' height='"
        << kHeight * rowsOfPanels + 40 << "' font-family='sans-serif' font-size='11'>\n"
        << "<rect width='100%' height='100%' fill='white'/>\n";
    for (int p = 0; p < panels; ++p) {
        const int x0 = (p % kColumns) * kWidth + kLeft;
        const int y0 = (p / kColumns) * kHeight + kTop;
        double low = 1e300, high = 0;
        for (const Row& r : rows) {
            if (r.workload != workloads[p]) {
                continue;
            }
            for (const Series& s : series) {
                const double v = r.*s.value;
                if (!std::isnan(v) && v > 0) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            }
        }
        const double yLow = std::floor(std::log10(low));
        const double yHigh = std::max(yLow + 1, std::ceil(std::log10(high)));
        auto px = [&](double items) { return x0 + (std::log10(items) - 4) / 2 * kPlotW; };
        auto py = [&](double ms) {
            return y0 + kPlotH - (std::log10(ms) - yLow) / (yHigh - yLow) * kPlotH;
        };
        out << "<text x='" << x0 << "' y='" << y0 - 10 << "' font-weight='bold'>"
            << QString::fromStdString(workloads[p]).toHtmlEscaped() << "</text>\n";
        out << "<rect x='" << x0 << "' y='" << y0 << "' width='" << kPlotW << "' height='" << kPlotH
            << "' fill='none' stroke='#999'/>\n";
        for (double e = yLow; e <= yHigh; ++e) {
            out << "<text x='" << x0 - 4 << "' y='" << py(std::pow(10, e)) + 4
                << "' text-anchor='end'>" << std::pow(10, e) << "</text>\n";
        }
        for (int e = 4; e <= 6; ++e) {
            out << "<text x='" << px(std::pow(10, e)) << "' y='" << y0 + kPlotH + 14
                << "' text-anchor='middle'>1e" << e << "</text>\n";
        }
        for (const Series& s : series) {
            QString points;
            for (const Row& r : rows) {
                const double v = r.*s.value;
                if (r.workload == workloads[p] && !std::isnan(v) && v > 0) {
                    points += QStringLiteral("%1,%2 ")
                                  .arg(px(static_cast<double>(r.items)), 0, 'f', 1)
                                  .arg(py(v), 0, 'f', 1);
                    out << "<circle cx='" << px(static_cast<double>(r.items)) << "' cy='" << py(v)
                        << "' r='2.5' fill='" << s.colour << "'/>\n";
                }
            }
            out << "<polyline points='" << points << "' fill='none' stroke='" << s.colour
                << "'/>\n";
        }
    }
    const int legendY = kHeight * rowsOfPanels + 20;
    for (int k = 0; k < 4; ++k) {
        out << "<rect x='" << kLeft + k * 150 << "' y='" << legendY - 9
            << "' width='12' height='12' fill='" << series[k].colour << "'/><text x='"
            << kLeft + k * 150 + 18 << "' y='" << legendY + 1 << "'>" << series[k].name
            << (k == 3 ? " (FastLag true in the same window for the FastLag false row)" : "")
            << "</text>\n";
    }
    out << "<text x='" << kLeft << "' y='" << legendY + 16
        << "'>time in ms against items, both axes logarithmic</text>\n</svg>\n";
    out.flush();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(svg.toUtf8());
    }
}

// Answers the time taken, extrapolated from the steps done when the deadline
// stopped the run (then *estimated is set).
double PeerRemoveDuplicates(QListWidget& list, bool yield, double limitMs, bool* estimated) {
    const auto start = Clock::now();
    const int total = list.count();
    int count = total;
    int i = 0;
    int steps = 0;
    *estimated = false;
    while (i < count) {
        const double elapsed =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (elapsed > limitMs) {
            *estimated = true;
            return elapsed * total / steps;
        }
        ++steps;
        const QString s = list.item(i)->text();
        if (s.isEmpty()) {
            ++i;
        } else {
            const QList<QListWidgetItem*> found = list.findItems(s, Qt::MatchFixedString);
            if (found.isEmpty() || found.first() == list.item(i)) {
                ++i;
            } else {
                delete list.takeItem(i);
                --count;
            }
        }
        if (yield) {
            QCoreApplication::processEvents();
        }
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long PeakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}

// Lines of 5 to 9 characters, about 7 bytes, mostly unique.
std::vector<std::string> GenerateShort(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<std::string> lines(n);
    for (std::string& line : lines) {
        line.resize(5 + random() % 5);
        for (char& c : line) {
            c = alphabet[random() % alphabet.size()];
        }
    }
    return lines;
}

// Fills list with texts through LB_ADDSTRING and, when indexed, builds the
// text index with one exact search.
void Fill(OurList& list, const std::vector<std::string>& texts, bool indexed) {
    const HWND h = list.box->hWnd();
    for (const std::string& text : texts) {
        SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (indexed && !texts.empty()) {
        SendMessageA(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(texts.back().c_str()));
    }
}

// Peak memory per item of ours ("ours", after the appends; "ours-indexed",
// after an exact search has indexed them; "-short" for GenerateShort's lines)
// or of QListWidget ("peer"), printed by a child process.
int MeasureMemory(const QString& which, size_t n) {
    const bool shortLines = which.endsWith(QLatin1String("-short"));
    const std::vector<std::string> lines = shortLines ? GenerateShort(n, 42) : Generate(n, 42);
    const long before = PeakResidentKb();
    if (which.startsWith(QLatin1String("ours"))) {
        OurList list;
        Fill(list, lines, which.contains(QLatin1String("indexed")));
        std::printf("%.1f\n", (PeakResidentKb() - before) * 1024.0 / static_cast<double>(n));
    } else {
        QListWidget list;
        for (const std::string& line : lines) {
            list.addItem(QString::fromStdString(line));
        }
        std::printf("%.1f\n", (PeakResidentKb() - before) * 1024.0 / static_cast<double>(n));
    }
    return 0;
}

// Bytes the C library has handed out and not taken back, whatever the pages.
double BytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Memory in use per remaining item after half of n indexed items were
// removed (every other one, or the duplicates by clsLB), against a list
// loaded fresh with the remaining items.
void PrintHalvedMemory(size_t n) {
    const std::vector<std::string> lines = Generate(n, 42);
    std::printf("\n| memory in use at %zu items, half removed | after (B per item) | the "
                "remaining items loaded fresh | ratio |\n|---|---:|---:|---:|\n",
                n);
    for (const bool everyOther : {true, false}) {
        std::vector<std::string> kept;
        double after = 0;
        {
            const double before = BytesInUse();
            OurList list;
            Fill(list, lines, true);
            const HWND h = list.box->hWnd();
            if (everyOther) {
                // From the last odd index down, so that each removal moves little.
                for (auto i = static_cast<int64_t>(n) - 1; i >= 0; --i) {
                    if (i % 2 == 1) {
                        SendMessageA(h, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
                    }
                }
            } else {
                list.lb.RemoveDuplicateEntries(true);
            }
            const auto count = static_cast<size_t>(SendMessageA(h, LB_GETCOUNT, 0, 0));
            after = (BytesInUse() - before) / static_cast<double>(count);
            std::string text(128, '\0');
            for (size_t i = 0; i < count; ++i) {
                SendMessageA(h, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
                kept.emplace_back(text.c_str());
            }
        }
        const double before = BytesInUse();
        OurList fresh;
        Fill(fresh, kept, true);
        const double loaded = (BytesInUse() - before) / static_cast<double>(kept.size());
        std::printf("| %s | %.1f | %.1f | %.2f |\n",
                    everyOther ? "every other item" : "the duplicates (Remove All Dups)", after,
                    loaded, after / loaded);
    }
}

double MemoryPerItem(const QString& which, size_t n) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory"), which, QString::number(n)});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toDouble();
}

// Time per message at n items, in nanoseconds, over a mix of random
// positions.
struct MessageCosts {
    double insert, remove, find, text, select, hit;
    double firstFind;
    double add, top, rect, data, caret, prefixMiss, prefixNearMiss, selectStringMiss, typeAheadMiss;
};

MessageCosts MeasureMessages(size_t n) {
    const std::vector<std::string> lines = Generate(n, 7);
    ListBox box;
    box.resize(300, 200);
    const HWND h = box.hWnd();
    for (const std::string& line : lines) {
        SendMessageA(h, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(line.c_str()));
    }
    std::mt19937 random(3);
    constexpr int kOps = 100000;
    auto perOp = [&](const std::function<void()>& op) {
        return Millis([&] {
                   for (int i = 0; i < kOps; ++i) {
                       op();
                   }
               }) *
               1e6 / kOps;
    };
    MessageCosts costs{};
    std::string buffer(128, '\0');
    costs.text = perOp([&] {
        SendMessageA(h, LB_GETTEXT, random() % n, reinterpret_cast<LPARAM>(buffer.data()));
    });
    // The first exact find indexes the appended items; it is timed apart.
    costs.firstFind =
        Millis([&] {
            SendMessageA(h, LB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(lines[0].c_str()));
        }) *
        1e6;
    costs.find = perOp([&] {
        SendMessageA(h, LB_FINDSTRINGEXACT, 0,
                     reinterpret_cast<LPARAM>(lines[random() % n].c_str()));
    });
    costs.select = perOp([&] {
        SendMessageA(h, LB_SETCURSEL, random() % n, 0);
        SendMessageA(h, LB_GETCURSEL, 0, 0);
    });
    costs.hit = perOp([&] { SendMessageA(h, LB_ITEMFROMPOINT, 0, (20 << 16) | 10); });
    // Inserts and deletes alternate so the size stays n.
    costs.insert = perOp([&] {
        SendMessageA(h, LB_INSERTSTRING, random() % n,
                     reinterpret_cast<LPARAM>(lines[random() % n].c_str()));
        SendMessageA(h, LB_DELETESTRING, random() % n, 0);
    });
    costs.remove = costs.insert;
    costs.add = perOp([&] {
        SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines[random() % n].c_str()));
        SendMessageA(h, LB_DELETESTRING, n, 0);
    });
    costs.top = perOp([&] {
        SendMessageA(h, LB_SETTOPINDEX, random() % n, 0);
        SendMessageA(h, LB_GETTOPINDEX, 0, 0);
    });
    int32_t rect[4] = {};
    costs.rect = perOp(
        [&] { SendMessageA(h, LB_GETITEMRECT, random() % n, reinterpret_cast<LPARAM>(rect)); });
    costs.data = perOp([&] {
        SendMessageA(h, LB_SETITEMDATA, random() % n, 42);
        SendMessageA(h, LB_GETITEMDATA, random() % n, 0);
    });
    costs.caret = perOp([&] {
        SendMessageA(h, LB_SETCARETINDEX, random() % n, 0);
        SendMessageA(h, LB_GETCARETINDEX, 0, 0);
    });
    // The worst prefix searches: nothing matches, so every item is read.
    // The median of a few runs: the machine's noise is larger than a scan.
    constexpr int kScans = 21;
    auto perScan = [&](const std::function<void()>& op) {
        std::vector<double> times;
        for (int i = 0; i < kScans; ++i) {
            times.push_back(Millis(op) * 1e6);
        }
        std::nth_element(times.begin(), times.begin() + kScans / 2, times.end());
        return times[kScans / 2];
    };
    const std::string missing = "#no item starts so";
    costs.prefixMiss = perScan([&] {
        SendMessageA(h, LB_FINDSTRING, random() % n, reinterpret_cast<LPARAM>(missing.c_str()));
    });
    costs.selectStringMiss = perScan([&] {
        SendMessageA(h, LB_SELECTSTRING, random() % n, reinterpret_cast<LPARAM>(missing.c_str()));
    });
    // The worst for the scan: every item starts with the prefix's first five
    // characters, more than a leaf keeps of each item, so that every item is
    // read.
    {
        ListBox same;
        for (const std::string& line : lines) {
            const std::string text = "#####" + line;
            SendMessageA(same.hWnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        const std::string nearMiss = "#####~";
        costs.prefixNearMiss = perScan([&] {
            SendMessageA(same.hWnd(), LB_FINDSTRING, random() % n,
                         reinterpret_cast<LPARAM>(nearMiss.c_str()));
        });
    }
    QApplication::setKeyboardInputInterval(0);
    costs.typeAheadMiss = perScan([&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_NumberSign, Qt::NoModifier, QStringLiteral("#"));
        QCoreApplication::sendEvent(&box, &key);
    });
    return costs;
}

double IdleCpuPercent(size_t n) {
    const std::vector<std::string> lines = Generate(n, 42);
    Form1 window;
    window.cLB().Clear();
    for (const std::string& line : lines) {
        window.cLB().AddItem(QString::fromStdString(line));
    }
    window.cLB().ListIndex(static_cast<int32_t>(n - 1));
    window.show();
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    timespec cpu0{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    const auto wall0 = Clock::now();
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    timespec cpu1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    const double cpu = (cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    return 100.0 * cpu / wall;
}

// Loads the file at path and saves it beside itself; prints the load and save
// times in milliseconds and the peak memory beyond the start in MiB.
int MeasureBigFile(const QString& path) {
    const long before = PeakResidentKb();
    OurList list;
    QString given = path;
    bool loaded = false;
    const double load = Millis([&] { loaded = list.lb.LoadListFromFile(given, true); });
    const QString saved = path + QStringLiteral(".saved");
    bool written = false;
    const double save = Millis([&] { written = list.lb.SaveListToFile(saved); });
    QFile::remove(saved);
    std::printf("%.1f %.1f %.1f %d\n", load, save, (PeakResidentKb() - before) / 1024.0,
                loaded && written ? list.lb.ListCount() : -1);
    return 0;
}

// A file of about 2 GB (1,000,000 lines of 2,000 to 2,300 characters), loaded
// and saved in a child process so that its peak memory is its own.
void BigFileRow(const QString& dir) {
    const QString path = dir + QStringLiteral("/big.txt");
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        std::mt19937 random(11);
        // Lines are slices of a pool of random letters, at random places.
        std::string pool(1 << 16, ' ');
        for (char& c : pool) {
            c = static_cast<char>('a' + random() % 26);
        }
        std::string line;
        for (int i = 0; i < 1000000; ++i) {
            const size_t length = 2000 + random() % 300;
            line.assign(pool, random() % (pool.size() - length), length);
            line += "\r\n";
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
        }
    }
    const double bytes = static_cast<double>(QFileInfo(path).size());
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--big-file"), path});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    QFile::remove(path);
    if (fields.size() < 4) {
        std::printf("\nThe 2 GB file row failed.\n");
        return;
    }
    std::printf("\n| file of %.2f GB, 1,000,000 lines | ms |\n|---|---:|\n"
                "| load | %s |\n| save | %s |\n| peak memory beyond the start (MiB) | %s |\n",
                bytes / 1e9, fields[0].constData(), fields[1].constData(), fields[2].constData());
}

// One event-loop pass of a shown window whose selected item has 10,000,000
// characters, with its row repainted and the status labels brought up to
// date: the slowest of 20 passes, in milliseconds.
void HugeItemRow() {
    Form1 window;
    window.show();
    window.cLB().AddItem(QString(10'000'000, QLatin1Char('h')), 0);
    window.cLB().ListIndex(0);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    double worst = 0;
    for (int pass = 0; pass < 20; ++pass) {
        window.List1->viewport()->update();
        worst = std::max(worst, Millis([] { QCoreApplication::processEvents(); }));
    }
    window.cLB().ListIndex(1);
    const double changed = Millis([&] {
        window.cLB().ListIndex(0);
        window.Timer1_Timer();
        window.List1->viewport()->repaint();
    });
    std::printf("\nWith a 10,000,000-character item selected and shown: one event-loop pass "
                "with its row repainted takes at most %.2f ms; selecting it anew, with the "
                "status labels and the row brought up to date, %.2f ms.\n",
                worst, changed);
}

} // namespace

// The undo journal at n items: each message with it on beside off, undo and
// redo of a clear, and the undo of a duplicate removal beside the removal.
void PrintJournalTable(size_t n) {
    const std::vector<std::string> lines = Generate(n, 42);
    std::printf("\n| journal at %zu items | off | on | on/off |\n|---|---:|---:|---:|\n", n);
    std::mt19937 random(5);
    constexpr int kOps = 100000;
    auto messages = [&](bool journal, double& insertDelete, double& add) {
        ListBox box;
        box.SetJournal(journal);
        const HWND h = box.hWnd();
        for (const std::string& line : lines) {
            SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
        // The index is built before the timing (the message table times that).
        SendMessageA(h, LB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(lines[0].c_str()));
        QCoreApplication::processEvents();
        // Inserts and deletes alternate so the size stays n; the event loop
        // runs between batches, as it would between a user's commands.
        auto perOp = [&](const std::function<void()>& op) {
            double total = 0;
            for (int batch = 0; batch < 10; ++batch) {
                total += Millis([&] {
                    for (int i = 0; i < kOps / 10; ++i) {
                        op();
                    }
                });
                QCoreApplication::processEvents();
            }
            return total * 1e6 / kOps;
        };
        insertDelete = perOp([&] {
            SendMessageA(h, LB_INSERTSTRING, random() % n,
                         reinterpret_cast<LPARAM>(lines[random() % n].c_str()));
            SendMessageA(h, LB_DELETESTRING, random() % n, 0);
        });
        add = perOp([&] {
            SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines[random() % n].c_str()));
            SendMessageA(h, LB_DELETESTRING, n, 0);
        });
    };
    // Off and on alternate, three times each, and the medians are compared:
    // this machine's noise is larger than the difference.
    std::vector<double> offInserts, offAdds, onInserts, onAdds;
    for (int run = 0; run < 3; ++run) {
        double insertDelete = 0, add = 0;
        messages(false, insertDelete, add);
        offInserts.push_back(insertDelete);
        offAdds.push_back(add);
        messages(true, insertDelete, add);
        onInserts.push_back(insertDelete);
        onAdds.push_back(add);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double offInsert = median(offInserts), offAdd = median(offAdds);
    const double onInsert = median(onInserts), onAdd = median(onAdds);
    std::printf("| LB_INSERTSTRING + LB_DELETESTRING (ns) | %.0f | %.0f | %.2f |\n", offInsert,
                onInsert, onInsert / offInsert);
    std::printf("| LB_ADDSTRING + LB_DELETESTRING (ns) | %.0f | %.0f | %.2f |\n", offAdd, onAdd,
                onAdd / offAdd);

    OurList list;
    list.box->SetJournal(true);
    for (const std::string& line : lines) {
        list.lb.AddItem(QString::fromStdString(line));
    }
    QCoreApplication::processEvents();
    ListJournal* journal = list.box->Journal();
    {
        ListChange change(list.box, QStringLiteral("Clear List"));
        list.lb.Clear();
    }
    const double undoClear = Millis([&] { journal->Undo(); });
    const double redoClear = Millis([&] { journal->Redo(); });
    journal->Undo();
    double removal = 0;
    {
        ListChange change(list.box, QStringLiteral("Remove All Dups"));
        removal = Millis([&] { list.lb.RemoveDuplicateEntries(true); });
    }
    const int32_t left = list.lb.ListCount();
    const double undoRemoval = Millis([&] { journal->Undo(); });
    const double redoRemoval = Millis([&] { journal->Redo(); });
    std::printf("\n| at %zu items | ms |\n|---|---:|\n", n);
    std::printf("| undo of Clear List | %.3f |\n| redo of Clear List | %.3f |\n", undoClear,
                redoClear);
    std::printf("| Remove All Dups, FastLag true, journal on (%d left) | %.1f |\n", left, removal);
    std::printf("| its undo | %.1f (%.2fx the removal) |\n| its redo | %.1f |\n", undoRemoval,
                undoRemoval / removal, redoRemoval);
}

// Ours beside the machine's limit and the Qt expert's way at n items, each
// time the median of three runs.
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

// The cost of each message at 10,000 and at 1,000,000 items, as a table.
void PrintMessageTable(size_t maxItems) {
    std::printf(
        "\n| message | ns/op at 10,000 | ns/op at 1,000,000 | ratio |\n|---|---:|---:|---:|\n");
    const MessageCosts small = MeasureMessages(10000);
    const MessageCosts large = MeasureMessages(std::min<size_t>(maxItems, 1000000));
    auto line = [](const char* name, double a, double b) {
        std::printf("| %s | %.0f | %.0f | %.2f |\n", name, a, b, b / a);
    };
    line("LB_GETTEXT", small.text, large.text);
    line("LB_FINDSTRINGEXACT", small.find, large.find);
    line("the first LB_FINDSTRINGEXACT after the load (indexes it)", small.firstFind,
         large.firstFind);
    line("LB_SETCURSEL + LB_GETCURSEL", small.select, large.select);
    line("LB_ITEMFROMPOINT", small.hit, large.hit);
    line("LB_INSERTSTRING + LB_DELETESTRING", small.insert, large.insert);
    line("LB_ADDSTRING + LB_DELETESTRING", small.add, large.add);
    line("LB_SETTOPINDEX + LB_GETTOPINDEX", small.top, large.top);
    line("LB_GETITEMRECT", small.rect, large.rect);
    line("LB_SETITEMDATA + LB_GETITEMDATA", small.data, large.data);
    line("LB_SETCARETINDEX + LB_GETCARETINDEX", small.caret, large.caret);
    line("LB_FINDSTRING, no match", small.prefixMiss, large.prefixMiss);
    line("LB_FINDSTRING, no match, 5 characters shared by every item", small.prefixNearMiss,
         large.prefixNearMiss);
    line("LB_SELECTSTRING, no match", small.selectStringMiss, large.selectStringMiss);
    line("type-ahead key press, no match", small.typeAheadMiss, large.typeAheadMiss);
}

// Runs one workload of ours alone, over and over for about ten seconds (or
// wantedRuns times, for a cache simulator), so that a profiler sees nothing
// else: load, load-unique, remove, remove-indexed (the removal after an exact
// search indexed the whole list), remove-shown, index (the first exact search
// after a load), gettext or save, at n items, in the window with its undo
// journal, or without the journal for a name that ends in -bare.
int Profile(QString workload, size_t n, int wantedRuns) {
    const bool bare = workload.endsWith(QLatin1String("-bare"));
    workload.remove(QLatin1String("-bare"));
    QTemporaryDir dir;
    const std::vector<std::string> lines = Generate(n, 42);
    const QString input = dir.filePath(QStringLiteral("in.txt"));
    const QString output = dir.filePath(QStringLiteral("out.txt"));
    WriteFile(input, Bytes(lines));
    double spent = 0;
    int runs = 0;
    while (wantedRuns > 0 ? runs < wantedRuns : spent < 10000) {
        Form1 window;
        window.cLB().Clear();
        window.List1->SetJournal(!bare);
        QString path = input;
        const bool unique = workload == QLatin1String("load-unique");
        if (workload == QLatin1String("load") || unique) {
            spent += Millis([&] { window.cLB().LoadListFromFile(path, !unique); });
            ++runs;
            continue;
        }
        window.cLB().LoadListFromFile(path, true);
        // The first exact search after the load indexes the whole list.
        auto indexWhole = [&] {
            SendMessageA(window.List1->hWnd(), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(lines[0].c_str()));
        };
        const bool indexed = workload == QLatin1String("remove-indexed");
        if (workload == QLatin1String("remove") || indexed) {
            if (indexed) {
                indexWhole();
            }
            spent += Millis([&] { window.cLB().RemoveDuplicateEntries(true); });
        } else if (workload == QLatin1String("remove-shown")) {
            window.show();
            QCoreApplication::processEvents();
            spent += Millis([&] { window.cLB().RemoveDuplicateEntries(false); });
        } else if (workload == QLatin1String("index")) {
            spent += Millis(indexWhole);
        } else if (workload == QLatin1String("save")) {
            spent += Millis([&] { window.cLB().SaveListToFile(output); });
        } else if (workload == QLatin1String("gettext")) {
            const HWND h = window.List1->hWnd();
            std::mt19937 random(9);
            std::string buffer(128, '\0');
            spent += Millis([&] {
                for (int i = 0; i < 1000000; ++i) {
                    SendMessageA(h, LB_GETTEXT, random() % n,
                                 reinterpret_cast<LPARAM>(buffer.data()));
                }
            });
        } else {
            std::fprintf(stderr, "unknown workload\n");
            return 1;
        }
        ++runs;
    }
    std::printf("%d runs, %.1f ms each\n", runs, spent / runs);
    return 0;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--memory")) {
        return MeasureMemory(args[2], args[3].toULong());
    }
    if (args.size() >= 3 && args[1] == QLatin1String("--big-file")) {
        return MeasureBigFile(args[2]);
    }
    if (args.size() >= 3 && args[1] == QLatin1String("--profile")) {
        return Profile(args[2], args.size() >= 4 ? args[3].toULong() : 1000000,
                       args.size() >= 5 ? args[4].toInt() : 0);
    }
    if (args.contains(QStringLiteral("--huge-only"))) {
        QTemporaryDir scratch;
        HugeItemRow();
        BigFileRow(scratch.path());
        return 0;
    }
    // The tables that stand alone, each at 1,000,000 items.
    const std::pair<const char*, void (*)(size_t)> tables[] = {
        {"--halved", PrintHalvedMemory},
        {"--limits", PrintLimitsTable},
        {"--journal", PrintJournalTable},
        {"--messages", PrintMessageTable},
    };
    for (const auto& [option, print] : tables) {
        if (args.contains(QLatin1String(option))) {
            print(1000000);
            return 0;
        }
    }
    const bool huge = !args.contains(QStringLiteral("--no-huge"));
    size_t maxItems = 1000000;
    double peerLimitMs = 60000;
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--max")) {
            maxItems = args[i + 1].toULong();
        } else if (args[i] == QLatin1String("--peer-limit")) {
            peerLimitMs = args[i + 1].toDouble() * 1000;
        }
    }

    QTemporaryDir dir;
    std::vector<Row> rows;
    std::vector<size_t> sizes;
    for (size_t n : {size_t{10000}, size_t{100000}, size_t{1000000}}) {
        if (n <= maxItems) {
            sizes.push_back(n);
        }
    }
    // Time the peer took at the previous size, per workload, to skip sizes
    // that would not finish within the limit (quadratic ones grow 100x).
    std::vector<double> peerPrev(8, 0);

    // Ours and the limit are the median of three runs; the peers run once.
    for (size_t n : sizes) {
        const std::vector<std::string> lines = Generate(n, 42);
        const std::string bytes = Bytes(lines);
        const QString input = dir.filePath(QStringLiteral("in-%1.txt").arg(n));
        const QString output = dir.filePath(QStringLiteral("out-%1.txt").arg(n));
        WriteFile(input, bytes);
        size_t kept = 0;
        size_t count = 0;
        auto refDedup = [&] { return ReferenceDedup(input, &kept); };
        auto refRead = [&] { return ReferenceRead(input, &count); };
        auto refWrite = [&] { return ReferenceWrite(output, bytes); };
        const bool peerLinear = n <= 100000;
        auto peerAllowed = [&](int w, double growth) {
            return n == 10000 || (peerLinear && peerPrev[w] * growth < peerLimitMs);
        };

        // 1. Loading.
        for (const bool allowDups : {true, false}) {
            const int workload = allowDups ? 0 : 1;
            int32_t ourCount = 0;
            const auto [ours, limit] =
                InTurns([&] { return OurLoad(input, allowDups, &ourCount); },
                        allowDups ? std::function<double()>(refRead) : refDedup);
            double peer = kNotRun;
            if (peerAllowed(workload, allowDups ? 10 : 100)) {
                QListWidget widget;
                peer = peerPrev[workload] = Millis([&] { PeerLoad(widget, input, allowDups); });
            }
            QStringListModel model;
            const double expert = Millis([&] { ExpertLoad(model, input, allowDups); });
            if (!allowDups && static_cast<size_t>(ourCount) != kept) {
                std::fprintf(stderr, "load without duplicates kept %d, the limit %zu\n", ourCount,
                             kept);
            }
            rows.push_back({allowDups ? "load, duplicates allowed" : "load, no duplicates", n, ours,
                            peer, limit});
            rows.back().expert = expert;
        }
        // 2. Duplicate removal.
        {
            const auto [fast, limit] = InTurns([&] { return OurRemoval(input); }, refDedup);
            double peer = kNotRun;
            bool estimated = false;
            if (peerAllowed(2, 100)) {
                QListWidget widget;
                PeerLoad(widget, input, true);
                peer = peerPrev[2] = PeerRemoveDuplicates(widget, false, peerLimitMs, &estimated);
            }
            QStringListModel model;
            ExpertLoad(model, input, true);
            const double expert = Millis([&] { ExpertRemoveDuplicates(model); });
            rows.push_back({"remove duplicates, FastLag true", n, fast, peer, limit, estimated});
            rows.back().expert = expert;

            // The yield's cost: the same shown window, with its journal, with
            // FastLag false and with FastLag true, in turns.
            auto inWindow = [&](bool fastLag) {
                Form1 window;
                window.cLB().Clear();
                QString path = input;
                window.cLB().LoadListFromFile(path, true);
                window.show();
                QCoreApplication::processEvents();
                return Millis([&] { window.cLB().RemoveDuplicateEntries(fastLag); });
            };
            const auto [ours, fastShown] =
                InTurns([&] { return inWindow(false); }, [&] { return inWindow(true); });
            rows.push_back(
                {"remove duplicates, FastLag true, shown", n, fastShown, kNotRun, limit});
            peer = kNotRun;
            estimated = false;
            if (peerAllowed(3, 100)) {
                QListWidget widget;
                PeerLoad(widget, input, true);
                widget.show();
                QCoreApplication::processEvents();
                peer = peerPrev[3] = PeerRemoveDuplicates(widget, true, peerLimitMs, &estimated);
            }
            rows.push_back(
                {"remove duplicates, FastLag false, shown", n, ours, peer, fastShown, estimated});
        }
        // 3. Saving, 4. horizontal scroll, 5. status display.
        {
            Form1 window;
            window.cLB().Clear();
            QString path = input;
            window.cLB().LoadListFromFile(path, true);
            auto [ours, limit] = InTurns(
                [&] { return Millis([&] { window.cLB().SaveListToFile(output); }); }, refWrite);
            QListWidget widget;
            const bool runPeer = peerAllowed(4, 10);
            if (runPeer) {
                PeerLoad(widget, input, true);
            }
            double peer = kNotRun;
            if (runPeer) {
                peer = peerPrev[4] = Millis([&] {
                    QSaveFile file(output);
                    file.open(QIODevice::WriteOnly);
                    QTextStream out(&file);
                    for (int i = 0; i < widget.count(); ++i) {
                        out << widget.item(i)->text() << "\r\n";
                    }
                    out.flush();
                    file.commit();
                });
            }
            QStringListModel model;
            ExpertLoad(model, input, true);
            double expert = Millis([&] {
                QSaveFile file(output);
                file.open(QIODevice::WriteOnly);
                QTextStream out(&file);
                for (const QString& item : model.stringList()) {
                    out << item << "\r\n";
                }
                out.flush();
                file.commit();
            });
            rows.push_back({"save", n, ours, peer, limit});
            rows.back().expert = expert;

            ours =
                MedianOfThree([&] { return Millis([&] { window.cLB().HorizontalScroll(true); }); });
            peer = kNotRun;
            if (runPeer) {
                peer = Millis([&] {
                    int longest = 0;
                    for (int i = 0; i < widget.count(); ++i) {
                        if (widget.item(i)->text().size() > widget.item(longest)->text().size()) {
                            longest = i;
                        }
                    }
                    volatile int width =
                        widget.fontMetrics().horizontalAdvance(widget.item(longest)->text() + ' ');
                    (void)width;
                });
            }
            expert = Millis([&] {
                const QStringList items = model.stringList();
                qsizetype longest = 0;
                for (qsizetype i = 1; i < items.size(); ++i) {
                    if (items[i].size() > items[longest].size()) {
                        longest = i;
                    }
                }
                volatile int width = widget.fontMetrics().horizontalAdvance(items[longest] + ' ');
                (void)width;
            });
            rows.push_back({"HorizontalScroll(true)", n, ours, peer, kNotRun});
            rows.back().expert = expert;

            window.cLB().ListIndex(static_cast<int32_t>(n - 1));
            constexpr int kTicks = 2000;
            ours = Millis([&] {
                       for (int i = 0; i < kTicks; ++i) {
                           window.Timer1_Timer();
                       }
                   }) /
                   kTicks;
            peer = kNotRun;
            if (runPeer) {
                widget.setCurrentRow(widget.count() - 1);
                QLabel a, b, c;
                peer =
                    Millis([&] {
                        for (int i = 0; i < kTicks; ++i) {
                            a.setText(QStringLiteral("Selected: ") + widget.currentItem()->text());
                            b.setText(QStringLiteral("Index: ") +
                                      QString::number(widget.currentRow()));
                            c.setText(QStringLiteral("Count: ") + QString::number(widget.count()));
                        }
                    }) /
                    kTicks;
            }
            rows.push_back({"status display, one tick (µs)", n, ours * 1000, peer * 1000, kNotRun});
        }
        std::fprintf(stderr, "done %zu items\n", n);
    }
    PrintTable(rows);
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--plot")) {
            WritePlot(rows, args[i + 1]);
        }
    }

    PrintMessageTable(maxItems);

    const size_t memoryItems = std::min<size_t>(maxItems, 1000000);
    const double oursBytes = MemoryPerItem(QStringLiteral("ours"), memoryItems);
    const double indexedBytes = MemoryPerItem(QStringLiteral("ours-indexed"), memoryItems);
    const double peerBytes = MemoryPerItem(QStringLiteral("peer"), memoryItems);
    std::printf("\n| memory at %zu items | bytes per item |\n|---|---:|\n| ours | %.1f |\n"
                "| ours, indexed by an exact search | %.1f |\n"
                "| QListWidget | %.1f |\n| ours/peer | %.2f |\n",
                memoryItems, oursBytes, indexedBytes, peerBytes, oursBytes / peerBytes);
    if (maxItems >= 1000000) {
        const size_t many = 10 * memoryItems;
        std::printf("| ours, %zu lines of about 7 bytes | %.1f |\n"
                    "| the same, indexed by an exact search | %.1f |\n",
                    many, MemoryPerItem(QStringLiteral("ours-short"), many),
                    MemoryPerItem(QStringLiteral("ours-indexed-short"), many));
    }
    PrintHalvedMemory(memoryItems);
    std::printf("\nIdle window with %zu items: status display costs %.2f%% of one core.\n",
                memoryItems, IdleCpuPercent(memoryItems));
    if (huge) {
        HugeItemRow();
        BigFileRow(dir.path());
    }
    return 0;
}
