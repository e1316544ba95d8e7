// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Bench.h"

#include "Platform/Document/ListDocument.h"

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
            // A large list is renumbered a part each event-loop pass.
            while (list.box->Document().RenumberingUnderWay()) {
                QCoreApplication::processEvents();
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
