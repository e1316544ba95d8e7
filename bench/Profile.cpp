// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Bench.h"

#include "Platform/Document/ListDocument.h"
#include "Platform/Document/StoreDisposal.h"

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
        if (workload == QLatin1String("remove-twice")) {
            // The file twice over: each of the first copy's items is removed
            // in turn from the front, as the second holds its text.
            const QString twice = dir.filePath(QStringLiteral("twice.txt"));
            WriteFile(twice, Bytes(lines) + Bytes(lines));
            QString given = twice;
            window.cLB().LoadListFromFile(given, true);
            spent += Millis([&] { window.cLB().RemoveDuplicateEntries(true); });
            ++runs;
            continue;
        }
        window.cLB().LoadListFromFile(path, true);
        // The index of the whole list, as a run of searches readies it.
        auto indexWhole = [&] { window.List1->PrepareSearches(false, [] { return true; }); };
        const bool indexed = workload == QLatin1String("remove-indexed");
        if (workload == QLatin1String("remove") || indexed) {
            if (indexed) {
                indexWhole();
            }
            spent += Millis([&] { window.cLB().RemoveDuplicateEntries(true); });
        } else if (workload == QLatin1String("remove-again")) {
            // The file loaded again after a removal, and the removal of that
            // list, as the window runs them (the gap table's "again" rows):
            // its first part indexed, each of those items removed in turn
            // from the front, as another holds its text further on.
            window.show();
            window.Command4->click();
            window.LoadFiles(QStringList{input});
            while (window.List1->Document().RenumberingUnderWay()) {
                QCoreApplication::processEvents();
            }
            spent += Millis([&] { window.Command4->click(); });
        } else if (workload == QLatin1String("renumber")) {
            // The renumbering that a removal leaves, between passes.
            window.cLB().RemoveDuplicateEntries(true);
            spent += Millis([&] {
                while (window.List1->Document().RenumberingUnderWay()) {
                    QCoreApplication::processEvents();
                }
            });
        } else if (workload == QLatin1String("remove-shown")) {
            window.show();
            QCoreApplication::processEvents();
            spent += Millis([&] { window.cLB().RemoveDuplicateEntries(false); });
        } else if (workload == QLatin1String("clear")) {
            spent += Millis([&] { window.cLB().Clear(); });
            // The store freed between event-loop passes, and the longest pass.
            double longest = 0;
            while (StoreDisposal::Pending() > 0) {
                longest = std::max(longest, Millis([] { QCoreApplication::processEvents(); }));
            }
            std::printf("longest event-loop pass while the store is freed: %.1f ms\n", longest);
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
        } else if (workload == QLatin1String("read-all")) {
            // Every item in order, its length then its text, as a save or a
            // caller's loop over the list reads them.
            const HWND h = window.List1->hWnd();
            std::string buffer(128, '\0');
            spent += Millis([&] {
                for (size_t i = 0; i < n; ++i) {
                    const LRESULT length = SendMessageA(h, LB_GETTEXTLEN, i, 0);
                    buffer.resize(static_cast<size_t>(length) + 1);
                    SendMessageA(h, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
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
