// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Bench.h"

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
    // The tooltip of the huge item, as a pointer move over it sets it.
    const double tip = Millis([&] { window.cLB().ExtendToolTip(0, 10, 10); });
    std::printf("\nWith a 10,000,000-character item selected and shown: one event-loop pass "
                "with its row repainted takes at most %.2f ms; selecting it anew, with the "
                "status labels and the row brought up to date, %.2f ms; its tooltip, %.2f ms.\n",
                worst, changed, tip);
    window.cLB().Clear();
    window.cLB().AddItem(QString(50'000'000, QLatin1Char('w')), 0);
    const double extent = Millis([&] { window.cLB().HorizontalScroll(true); });
    std::printf("The horizontal extent of a 50,000,000-character item takes %.0f ms.\n", extent);
}

// Appending 1,000 items to a file of 200 MB: through a temporary file that
// takes the file's place (the old bytes copied by the kernel), as a file of
// one link is appended to, beside in place, as a file of two links is, and
// the plain write of the same bytes with no checks as the limit.
void PrintAppendTable(size_t) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("append.txt"));
    const QString linked = dir.filePath(QStringLiteral("linked.txt"));
    const std::string old = Bytes(Generate(5'000'000, 17));
    OurList list;
    Fill(list, Generate(1000, 18), false);
    std::string added;
    for (int32_t i = 0; i < list.lb.ListCount(); ++i) {
        added += list.lb.List(i).toStdString() + "\r\n";
    }
    auto fresh = [&] {
        WriteFile(path, old);
        QFile::remove(linked);
    };
    const std::vector<double> times = AllInTurns({
        [&] {
            fresh();
            return Millis([&] { list.lb.SaveListToFile(path, true); });
        },
        [&] {
            fresh();
            ::link(QFile::encodeName(path).constData(), QFile::encodeName(linked).constData());
            return Millis([&] { list.lb.SaveListToFile(path, true); });
        },
        [&] {
            fresh();
            return Millis([&] {
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND);
                [[maybe_unused]] const ssize_t written = ::write(fd, added.data(), added.size());
                ::close(fd);
            });
        },
    });
    std::printf("\n| append 1,000 items to a file of %.0f MB | ms |\n|---|---:|\n"
                "| through a temporary file (one link) | %.1f |\n"
                "| in place (two links) | %.1f |\n"
                "| plain write, no checks (limit) | %.2f |\n",
                static_cast<double>(old.size()) / 1e6, times[0], times[1], times[2]);
}
