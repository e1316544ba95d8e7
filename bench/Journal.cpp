// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Bench.h"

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
        box.PrepareSearches(false, [] { return true; });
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
