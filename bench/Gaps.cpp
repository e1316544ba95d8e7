// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Bench.h"
#include "DemoWindow/OperationProgress.h"
#include "Platform/Document/ListDocument.h"
#include "Platform/Document/StoreDisposal.h"

namespace {

// The longest time between two passes of the event loop while work runs,
// and after it while the list is tidied or a store freed between passes: a
// 1 ms timer notes when it fires.
double LongestGap(const ListDocument& document, const std::function<void()>& work, double* ms) {
    QTimer ticker;
    ticker.setInterval(1);
    Clock::time_point last = Clock::now();
    double longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    ticker.start();
    QCoreApplication::processEvents();
    last = Clock::now();
    const Clock::time_point start = last;
    work();
    const Clock::time_point end = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(end - last).count());
    *ms = std::chrono::duration<double, std::milli>(end - start).count();
    while (document.RenumberingUnderWay() || StoreDisposal::Pending() > 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return longest;
}

} // namespace

// Each long operation of the window on n lines, as a user starts it, with
// the longest time the event loop did not run meanwhile.
void PrintGapTable(size_t n) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gaps.txt"));
    WriteFile(path, Bytes(Generate(n, 21)));
    Form1 window;
    window.show();
    QCoreApplication::processEvents();
    struct Result {
        const char* what;
        double ms;
        double gap;
    };
    std::vector<Result> results;
    double ms = 0;
    const ListDocument& document = window.List1->Document();
    double gap = LongestGap(
        document, [&] { window.LoadFiles(QStringList{path}); }, &ms);
    results.push_back({"Load List", ms, gap});
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    gap = LongestGap(
        document,
        [&] {
            const OperationProgress progress(&window, window.cLB(), QStringLiteral("Save List"),
                                             OperationProgress::Blocking);
            window.cLB().SaveListToFile(saved);
        },
        &ms);
    results.push_back({"Save List", ms, gap});
    gap = LongestGap(
        document, [&] { window.Command4->click(); }, &ms);
    results.push_back({"Remove All Dups", ms, gap});
    gap = LongestGap(
        document, [&] { window.actUndo->trigger(); }, &ms);
    results.push_back({"Undo Remove All Dups", ms, gap});
    gap = LongestGap(
        document, [&] { window.actRedo->trigger(); }, &ms);
    results.push_back({"Redo Remove All Dups", ms, gap});
    gap = LongestGap(
        document, [&] { window.Command9->click(); }, &ms);
    results.push_back({"Clear List", ms, gap});
    gap = LongestGap(
        document, [&] { window.actUndo->trigger(); }, &ms);
    results.push_back({"Undo Clear List", ms, gap});
    std::printf("\n| %zu lines in the window | ms | longest event-loop gap (ms) |\n"
                "|---|---:|---:|\n",
                n);
    for (const Result& result : results) {
        std::printf("| %s | %.0f | %.1f |\n", result.what, result.ms, result.gap);
    }
}
