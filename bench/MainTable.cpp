// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "MainTable.h"

#include "Bench.h"

int PrintMainTable(const QStringList& args) {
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
                "| ours, indexed whole | %.1f |\n"
                "| QListWidget | %.1f |\n| ours/peer | %.2f |\n",
                memoryItems, oursBytes, indexedBytes, peerBytes, oursBytes / peerBytes);
    if (maxItems >= 1000000) {
        const size_t many = 10 * memoryItems;
        std::printf("| ours, %zu lines of about 7 bytes | %.1f |\n"
                    "| the same, indexed whole | %.1f |\n",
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
