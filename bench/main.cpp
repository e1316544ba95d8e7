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
//   list-extension-bench --gaps [N]              (the window's long operations at N lines,
//                                                  5,000,000 unless given, with the longest
//                                                  event-loop gap of each)
//   list-extension-bench --twenty [N]            (the long operations at N items, 20,000,000
//                                                  unless given, beside the limits and bounds)
//   list-extension-bench --append                (appending 1,000 items to a 200 MB file)
//   list-extension-bench --collation             (1,000,000 sorted additions, by a language)
//   list-extension-bench --model                 (a QListView over the list's model, at
//                                                 1,000,000 and 20,000,000 items)
//   list-extension-bench --styles [N] [--sorted-only]
//                                                (selections and sorted additions at N items,
//                                                  20,000,000 unless given)
//   list-extension-bench --huge-only              (the huge item and the 2 GB file alone)
//   list-extension-bench --limits                 (ours beside the machine's limit and the
//                                                  Qt expert's way, at 1,000,000 items)
//
// Prints a Markdown table. Data is generated with a fixed seed: lines of 20 to
// 60 characters, about half of them repeating an earlier line in another
// letter case.

#include "Bench.h"
#include "MainTable.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The tables go by the case folding's order, as the C locale keeps it, wherever
    // they run; --collation measures a language's.
    QLocale::setDefault(QLocale::c());
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--memory") &&
        args[2] == QLatin1String("ours-load")) {
        return MeasureLoadPeak(args[3]);
    }
    if (args.size() >= 4 && args[1] == QLatin1String("--memory") &&
        args[2].startsWith(QLatin1String("ours-removal"))) {
        return MeasureRemovalMemory(args[3], args[2].endsWith(QLatin1String("-journal")));
    }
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
        {"--halved", PrintHalvedMemory},  {"--limits", PrintLimitsTable},
        {"--journal", PrintJournalTable}, {"--messages", PrintMessageTable},
        {"--append", PrintAppendTable},
    };
    if (const qsizetype styles = args.indexOf(QLatin1String("--styles")); styles > 0) {
        PrintStylesTable(styles + 1 < args.size() ? args[styles + 1].toULong() : 20000000,
                         args.contains(QLatin1String("--sorted-only")));
        return 0;
    }
    if (const qsizetype twenty = args.indexOf(QLatin1String("--twenty")); twenty > 0) {
        PrintTwentyMillionTable(twenty + 1 < args.size() ? args[twenty + 1].toULong() : 20000000);
        return 0;
    }
    if (args.contains(QLatin1String("--collation"))) {
        PrintCollationTable(1000000);
        return 0;
    }
    if (args.contains(QLatin1String("--model"))) {
        PrintModelTable({1000000, 20000000});
        return 0;
    }
    if (const qsizetype gaps = args.indexOf(QLatin1String("--gaps")); gaps > 0) {
        PrintGapTable(gaps + 1 < args.size() ? args[gaps + 1].toULong() : 5000000);
        return 0;
    }
    for (const auto& [option, print] : tables) {
        if (args.contains(QLatin1String(option))) {
            print(1000000);
            return 0;
        }
    }
    return PrintMainTable(args);
}
