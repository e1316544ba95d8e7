// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Bench.h"

GapWatch::GapWatch() {
    m_ticker.setInterval(1);
    QObject::connect(&m_ticker, &QTimer::timeout, [this] {
        const Clock::time_point now = Clock::now();
        m_longest =
            std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
    });
    m_ticker.start();
    QCoreApplication::processEvents();
    m_last = Clock::now();
}

double GapWatch::Longest() const {
    return std::max(m_longest,
                    std::chrono::duration<double, std::milli>(Clock::now() - m_last).count());
}

double Millis(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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

double MedianOfThree(const std::function<double()>& run) {
    std::vector<double> times{run(), run(), run()};
    std::sort(times.begin(), times.end());
    return times[1];
}

double OurLoad(const QString& path, bool allowDups, int32_t* count) {
    OurList list;
    QString given = path;
    const double time = Millis([&] { list.lb.LoadListFromFile(given, allowDups); });
    if (count != nullptr) {
        *count = list.lb.ListCount();
    }
    return time;
}

double OurRemoval(const QString& path) {
    OurList list;
    QString given = path;
    list.lb.LoadListFromFile(given, true);
    return Millis([&] { list.lb.RemoveDuplicateEntries(true); });
}

long StatusKb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QByteArray name = field + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name)) {
            return line.mid(name.size()).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}

long PeakResidentKb() {
    return StatusKb("VmHWM");
}

void Fill(OurList& list, const std::vector<std::string>& texts, bool indexed) {
    const HWND h = list.box->hWnd();
    for (const std::string& text : texts) {
        SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (indexed && !texts.empty()) {
        list.box->PrepareSearches(false, [] { return true; });
    }
}

double BytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}
