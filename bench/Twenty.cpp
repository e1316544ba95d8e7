// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// The long operations at n items (20,000,000 by default), each beside what
// the machine can do and the bound it is held to.

#include "Bench.h"

#include "Platform/Document/ListDocument.h"

namespace {

void BoundRow(const char* what, double ours, double limit, double bound, const char* unit) {
    const double ratio = ours / limit;
    std::printf("| %s (%s) | %.0f | %.0f | %.2f | %.2f | %s |\n", what, unit, ours, limit, ratio,
                bound, ratio <= bound ? "met" : "missed");
}

// The peak memory of a load of the file at path and the memory of the list
// it made, each per item, measured by a child process of its own.
std::pair<double, double> LoadPeak(const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory"), QStringLiteral("ours-load"), path});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() < 2) {
        return {kNotRun, kNotRun};
    }
    return {fields[0].toDouble(), fields[1].toDouble()};
}

} // namespace

int MeasureLoadPeak(const QString& path) {
    const long before = PeakResidentKb();
    OurList list;
    QString given = path;
    list.lb.LoadListFromFile(given, true);
    const auto count = static_cast<double>(list.lb.ListCount());
    const double peak = (PeakResidentKb() - before) * 1024.0 / count;
    std::printf("%.1f %.1f\n", peak,
                static_cast<double>(list.box->Document().MemoryBytes()) / count);
    return 0;
}

void PrintTwentyMillionTable(size_t n) {
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.txt"));
    const QString output = dir.filePath(QStringLiteral("out.txt"));
    std::string bytes;
    {
        const std::vector<std::string> lines = Generate(n, 42);
        bytes = Bytes(lines);
    }
    WriteFile(input, bytes);
    std::printf("\n| workload at %zu items (%.0f MB) | ours | the limit | ours/limit | bound | |\n"
                "|---|---:|---:|---:|---:|---|\n",
                n, static_cast<double>(bytes.size()) / 1e6);
    size_t lines = 0;
    auto [ours, limit] =
        InTurns([&] { return OurLoad(input, true); }, [&] { return ReferenceRead(input, &lines); });
    BoundRow("load, duplicates allowed; limit read + memchr", ours, limit, 3.0, "ms");
    size_t kept = 0;
    std::tie(ours, limit) = InTurns([&] { return OurLoad(input, false); },
                                    [&] { return ReferenceDedup(input, &kept); });
    BoundRow("load, no duplicates; limit the flat table", ours, limit, 2.0, "ms");
    std::tie(ours, limit) = InTurns([&] { return OurRemoval(input); },
                                    [&] { return ReferenceDedupSplit(input, &kept); });
    BoundRow("Remove All Dups, FastLag true; limit the flat table", ours, limit, 2.0, "ms");
    {
        OurList list;
        QString path = input;
        list.lb.LoadListFromFile(path, true);
        std::tie(ours, limit) =
            InTurns([&] { return Millis([&] { list.lb.SaveListToFile(output); }); },
                    [&] { return ReferenceWrite(output, bytes); });
        BoundRow("save; limit write + fsync + rename", ours, limit, 1.5, "ms");
    }
    std::string().swap(bytes);
    {
        // The undo of a removal beside the removal, and of a clear, in the
        // list's journal.
        OurList list;
        list.box->SetJournal(true);
        QString path = input;
        list.lb.LoadListFromFile(path, true);
        QCoreApplication::processEvents();
        const double removal = Millis([&] { list.lb.RemoveDuplicateEntries(true); });
        QCoreApplication::processEvents();
        ListJournal* journal = list.box->Journal();
        const double undo = Millis([&] { journal->Undo(); });
        BoundRow("undo of Remove All Dups; limit the removal", undo, removal, 1.0, "ms");
        {
            ListChange change(list.box, QStringLiteral("Clear List"));
            list.lb.Clear();
        }
        const double undoClear = Millis([&] { journal->Undo(); });
        const double redoClear = Millis([&] { journal->Redo(); });
        std::printf("| undo and redo of Clear List (ms) | %.3f, %.3f | | | | O(1) |\n", undoClear,
                    redoClear);
    }
    const double unindexed = MemoryPerItem(QStringLiteral("ours"), n);
    const double indexed = MemoryPerItem(QStringLiteral("ours-indexed"), n);
    std::printf("| memory, unindexed (B per item) | %.1f | | | 60 | %s |\n", unindexed,
                unindexed <= 60 ? "met" : "missed");
    std::printf("| memory, indexed (B per item) | %.1f | | | 80 | %s |\n", indexed,
                indexed <= 80 ? "met" : "missed");
    const auto [peak, list] = LoadPeak(input);
    std::printf("| peak during a load, against the list it makes (B per item) | %.1f | %.1f | "
                "%.2f | 1.25 | %s |\n",
                peak, list, peak / list, peak / list <= 1.25 ? "met" : "missed");
}
