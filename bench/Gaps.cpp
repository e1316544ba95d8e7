// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Bench.h"
#include "DemoWindow/OperationProgress.h"
#include "Platform/Document/ListDocument.h"
#include "Platform/Document/StoreDisposal.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// The longest time between two passes of the event loop while work runs,
// and after it while the list is tidied or a store freed between passes: a
// 1 ms timer notes when it fires.
double LongestGap(const ListDocument& document, const std::function<void()>& work, double* ms) {
    const GapWatch gaps;
    *ms = Millis(work);
    const double longest = gaps.Longest();
    while (document.RenumberingUnderWay() || StoreDisposal::Pending() > 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return longest;
}

} // namespace

// Each long operation of the window on n lines, as a user starts it, with
// the longest time the event loop did not run meanwhile; Paste adds up to
// 5,000,000 lines from the clipboard.
void PrintGapTable(size_t n) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gaps.txt"));
    WriteFile(path, Bytes(Generate(n, 21)));
    Form1 window;
    window.show();
    QCoreApplication::processEvents();
    const ListDocument& document = window.List1->Document();
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"Load List", [&] { window.LoadFiles(QStringList{path}); }},
        {"Save List",
         [&] {
             const OperationProgress progress(&window, window.cLB(), QStringLiteral("Save List"),
                                              OperationProgress::Blocking);
             window.cLB().SaveListToFile(saved);
         }},
        {"Remove All Dups", [&] { window.Command4->click(); }},
        // The same file again after the removal: a list indexed as far as
        // the removal kept it, with as many items again beyond.
        {"Load List again", [&] { window.LoadFiles(QStringList{path}); }},
        {"Remove All Dups again", [&] { window.Command4->click(); }},
        {"Undo Remove All Dups", [&] { window.actUndo->trigger(); }},
        {"Redo Remove All Dups", [&] { window.actRedo->trigger(); }},
        {"Clear List", [&] { window.Command9->click(); }},
        {"Undo Clear List", [&] { window.actUndo->trigger(); }},
        // Esc once nine tenths of the file are in: the load stops and takes
        // its lines out again, with its progress.
        {"Load List, Esc at 90%",
         [&] {
             const int32_t stopAt = window.cLB().ListCount() + static_cast<int32_t>(n / 10 * 9);
             QTimer watch;
             watch.setInterval(1);
             QObject::connect(&watch, &QTimer::timeout, [&] {
                 if (window.cLB().ListCount() >= stopAt) {
                     watch.stop();
                     QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                     QCoreApplication::sendEvent(window.List1, &escape);
                 }
             });
             watch.start();
             window.LoadFiles(QStringList{path});
         }},
        {"Paste", [&] { window.PasteItems(); }},
    };
    // What Paste adds: as many lines as the file, up to 5,000,000.
    {
        const size_t pasted = std::min<size_t>(n, 5'000'000);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(Bytes(Generate(pasted, 22))));
    }
    std::printf("\n| %zu lines in the window | ms | longest event-loop gap (ms) |\n"
                "|---|---:|---:|\n",
                n);
    for (const auto& [what, command] : commands) {
        double ms = 0;
        const double gap = LongestGap(document, command, &ms);
        std::printf("| %s | %.0f | %.1f |\n", what, ms, gap);
    }
}
