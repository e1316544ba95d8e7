// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// The long operations at n items (20,000,000 by default), each beside what
// the machine can do and the bound it is held to.

#include "Bench.h"

#include "Platform/Document/ListDocument.h"
#include "Platform/Document/StoreDisposal.h"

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

// The memory the process holds, once the C library has given back the pages
// it no longer uses, so that what is left is what something holds.
long HeldKb() {
    malloc_trim(0);
    return StatusKb("VmRSS");
}

// The bytes the process has asked for: the C library's in use, and every
// mapping of no file (which the library's large blocks and the list's
// growing arrays are), counted whole, as the list counts what it maps.
double BytesAskedFor() {
    double bytes = static_cast<double>(mallinfo2().uordblks);
    QFile maps(QStringLiteral("/proc/self/maps"));
    maps.open(QIODevice::ReadOnly);
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 5) {
            const QList<QByteArray> range = fields[0].split('-');
            bytes += static_cast<double>(range[1].toULongLong(nullptr, 16) -
                                         range[0].toULongLong(nullptr, 16));
        }
    }
    return bytes;
}

// Starts the peak (PeakResidentKb) afresh from what the process holds now.
void RestartPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// Until every list dropped so far is freed (StoreDisposal frees them between
// event-loop passes, which a table's rows do not run), with the pages given
// back: the next row, or the child process of a memory row, has the
// machine's memory to itself.
void Settle() {
    while (StoreDisposal::Pending() > 0) {
        QCoreApplication::processEvents();
    }
    malloc_trim(0);
}

// Until the list has nothing left to do between event-loop passes.
void UntilIdle(const OurList& list) {
    while (list.box->Document().RenumberingUnderWay() || StoreDisposal::Pending() > 0) {
        QCoreApplication::processEvents();
    }
}

// What MeasureRemovalMemory prints, measured by a child process of its own.
struct RemovalMemory {
    double peak = kNotRun;
    double leftMb = kNotRun;
    double held = kNotRun;
    // What the history holds at the end, against the list before.
    double history = 0;
};

RemovalMemory MeasureRemovalInChild(const QString& path, bool journal) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory"),
                 journal ? QStringLiteral("ours-removal-journal") : QStringLiteral("ours-removal"),
                 path});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() < 3) {
        return {};
    }
    return {fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(),
            fields.size() > 3 ? fields[3].toDouble() : 0.0};
}

} // namespace

int MeasureRemovalMemory(const QString& path, bool journal) {
    const long start = HeldKb();
    const double startAsked = BytesAskedFor();
    std::vector<std::string> kept;
    double peak = 0;
    double historyShare = 0;
    long held = 0;
    // The bytes asked for beyond what the list counts as its own
    // (ListDocument::MemoryBytes), after the removal and in a fresh list: a
    // buffer left behind is the difference.
    double beyond = 0;
    {
        OurList list;
        list.box->SetJournal(journal);
        QString given = path;
        list.lb.LoadListFromFile(given, true);
        UntilIdle(list);
        const long before = HeldKb() - start;
        RestartPeak();
        list.lb.RemoveDuplicateEntries(true);
        peak = static_cast<double>(PeakResidentKb() - start) / static_cast<double>(before);
        if (const ListJournal* history = list.box->Journal(); history != nullptr) {
            historyShare =
                static_cast<double>(history->HeldBytes()) / 1024.0 / static_cast<double>(before);
        }
        UntilIdle(list);
        held = HeldKb() - start;
        beyond =
            BytesAskedFor() - startAsked - static_cast<double>(list.box->Document().MemoryBytes());
        const HWND h = list.box->hWnd();
        const auto count = static_cast<int32_t>(SendMessageA(h, LB_GETCOUNT, 0, 0));
        kept.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            std::string text(static_cast<size_t>(SendMessageA(h, LB_GETTEXTLEN, i, 0)), '\0');
            SendMessageA(h, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
            kept.push_back(std::move(text));
        }
    }
    // The list above, once dropped, is freed between passes.
    Settle();
    const long freshStart = HeldKb();
    const double freshAsked = BytesAskedFor();
    OurList fresh;
    Fill(fresh, kept, true);
    UntilIdle(fresh);
    const long made = HeldKb() - freshStart;
    const double freshBeyond =
        BytesAskedFor() - freshAsked - static_cast<double>(fresh.box->Document().MemoryBytes());
    std::printf("%.3f %.1f %.3f %.3f\n", peak, (beyond - freshBeyond) / 1e6,
                static_cast<double>(held) / static_cast<double>(made), historyShare);
    return 0;
}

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
    Settle();
    size_t kept = 0;
    std::tie(ours, limit) = InTurns([&] { return OurLoad(input, false); },
                                    [&] { return ReferenceDedup(input, &kept); });
    BoundRow("load, no duplicates; limit the flat table", ours, limit, 2.0, "ms");
    Settle();
    std::tie(ours, limit) = InTurns([&] { return OurRemoval(input); },
                                    [&] { return ReferenceDedupSplit(input, &kept); });
    BoundRow("Remove All Dups, FastLag true; limit the flat table", ours, limit, 2.0, "ms");
    Settle();
    {
        OurList list;
        QString path = input;
        list.lb.LoadListFromFile(path, true);
        std::tie(ours, limit) =
            InTurns([&] { return Millis([&] { list.lb.SaveListToFile(output); }); },
                    [&] { return ReferenceWrite(output, bytes); });
        BoundRow("save; limit write + fsync + rename", ours, limit, 1.5, "ms");
    }
    Settle();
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
    Settle();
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
    // Without the journal, so that what the list holds after the removal
    // is the list alone; with it, as the window runs, the history keeps the
    // removed items.
    const RemovalMemory removal = MeasureRemovalInChild(input, false);
    const RemovalMemory journaled = MeasureRemovalInChild(input, true);
    std::printf("| peak during Remove All Dups, against the list before it (journal off, on) | "
                "%.2f, %.2f | | | 1.10 | %s |\n",
                removal.peak, journaled.peak, removal.peak <= 1.1 ? "met" : "missed");
    // The same with the journal, less what its history holds at the end (the
    // removed texts and a step for each), as the load's peak leaves the
    // history out.
    const double beyondHistory = journaled.peak - journaled.history;
    std::printf("| the same with the journal, less the history it holds (%.2f) | %.2f | | | 1.10 | "
                "%s |\n",
                journaled.history, beyondHistory, beyondHistory <= 1.1 ? "met" : "missed");
    // Nothing left behind, within a byte an item.
    const double allowedMb = static_cast<double>(n) / 1e6;
    std::printf("| left behind by Remove All Dups: bytes asked for beyond the list's own, over a "
                "fresh list's (MB) | %.1f | | | %.0f | %s |\n",
                removal.leftMb, allowedMb,
                std::abs(removal.leftMb) <= allowedMb ? "met" : "missed");
    std::printf("| resident after Remove All Dups, against the kept items loaded fresh | %.2f | "
                "| | | |\n",
                removal.held);
}
