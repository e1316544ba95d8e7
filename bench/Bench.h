// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// What the benchmark's workloads share: the generated data, the timing in
// turns, our list and its peers, and the tables.
#pragma once

#include "DemoWindow/Form1.h"
#include "ListExtension/clsLB.h"
#include "Platform/Form.h"
#include "Platform/ListBox.h"
#include "Platform/ListChange.h"
#include "Platform/ListJournal.h"
#include "Platform/Store/CaseFolding.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;
inline constexpr double kNotRun = std::numeric_limits<double>::quiet_NaN();

struct Row {
    std::string workload;
    size_t items;
    double ours;
    double peer;
    double reference;
    bool peerEstimated = false;
    double expert = std::numeric_limits<double>::quiet_NaN();
};

// A list bound to a clsLB inside a window.
struct OurList {
    OurList() : box(new ListBox(&form)) {
        box->setGeometry(0, 0, 300, 200);
        lb.BindList(box);
    }
    Form form;
    ListBox* box;
    clsLB lb;
};

// Timing, data and our list (BenchSupport.cpp).
double Millis(const std::function<void()>& work);
// The longest time between two passes of the event loop from its making on:
// a 1 ms timer notes when it fires, after one pass to start from.
class GapWatch {
public:
    GapWatch();
    // The longest gap so far, the time since the last tick included.
    double Longest() const;

private:
    QTimer m_ticker;
    Clock::time_point m_last;
    double m_longest = 0;
};
// Each of runs three times, taken in turns (the last first in each turn), so
// that a busy spell of the shared machine falls on all of them: the median
// of each.
std::vector<double> AllInTurns(const std::vector<std::function<double()>>& runs);
// Ours and what it is held against, three runs each, taken in turns: the
// median of each.
std::pair<double, double> InTurns(const std::function<double()>& ours,
                                  const std::function<double()>& limit);
std::vector<std::string> Generate(size_t n, uint32_t seed);
// Lines of 5 to 9 characters, about 7 bytes, mostly unique.
std::vector<std::string> GenerateShort(size_t n, uint32_t seed);
std::string Bytes(const std::vector<std::string>& lines);
void WriteFile(const QString& path, const std::string& bytes);
void PrintTable(const std::vector<Row>& rows);
// The median of three runs.
double MedianOfThree(const std::function<double()>& run);
// A load of the file at path into a fresh list, timed; the items it kept in
// *count when given.
double OurLoad(const QString& path, bool allowDups, int32_t* count = nullptr);
// Remove All Dups with FastLag true over the file at path, loaded first
// with its duplicates: the removal alone timed.
double OurRemoval(const QString& path);
// A field of /proc/self/status in KiB (VmRSS, VmHWM), 0 when missing.
long StatusKb(const QByteArray& field);
long PeakResidentKb();
// Fills list with texts through LB_ADDSTRING and, when indexed, builds the
// text index whole (ListBox::PrepareSearches).
void Fill(OurList& list, const std::vector<std::string>& texts, bool indexed);
// Bytes the C library has handed out and not taken back, whatever the pages.
double BytesInUse();

// What the machine can do, and the table against it (Limits.cpp).
// The limit of each workload, which the tables show beside ours.
double ReferenceDedup(const QString& path, size_t* kept);
double ReferenceRead(const QString& path, size_t* lines);
// The flat table alone, over the file read and split beforehand.
double ReferenceDedupSplit(const QString& path, size_t* kept);
double ReferenceWrite(const QString& path, const std::string& bytes);
// Ours beside the machine's limit and the Qt expert's way at n items, each
// time the median of three runs.
void PrintLimitsTable(size_t n);

// The ordinary Qt way and the Qt expert's (Peers.cpp).
// The Qt expert's way: a QStringList in a QStringListModel, with a QSet of
// folded texts for the duplicate checks.
void ExpertLoad(QStringListModel& model, const QString& path, bool allowDups);
void ExpertRemoveDuplicates(QStringListModel& model);
void PeerLoad(QListWidget& list, const QString& path, bool allowDups);
// Answers the time taken, extrapolated from the steps done when the deadline
// stopped the run (then *estimated is set).
double PeerRemoveDuplicates(QListWidget& list, bool yield, double limitMs, bool* estimated);

// The log-log plot (Plot.cpp).
// A log-log plot of time against items for each workload: ours beside the
// peers and the limit, as an SVG of small panels.
void WritePlot(const std::vector<Row>& rows, const QString& path);

// Memory and the idle window (Memory.cpp).
// Peak memory per item of ours ("ours", after the appends; "ours-indexed",
// once their index is built whole; "-short" for GenerateShort's lines)
// or of QListWidget ("peer"), printed by a child process.
int MeasureMemory(const QString& which, size_t n);
// Memory in use per remaining item after half of n indexed items were
// removed (every other one, or the duplicates by clsLB), against a list
// loaded fresh with the remaining items.
void PrintHalvedMemory(size_t n);
double MemoryPerItem(const QString& which, size_t n);
double IdleCpuPercent(size_t n);

// The messages (Messages.cpp).
// The cost of each message at 10,000 and at 1,000,000 items, as a table.
void PrintMessageTable(size_t maxItems);

// Huge items and files (Huge.cpp).
// Loads the file at path and saves it beside itself; prints the load and save
// times in milliseconds and the peak memory beyond the start in MiB.
int MeasureBigFile(const QString& path);
// A file of about 2 GB (1,000,000 lines of 2,000 to 2,300 characters), loaded
// and saved in a child process so that its peak memory is its own.
void BigFileRow(const QString& dir);
// One event-loop pass of a shown window whose selected item has 10,000,000
// characters, with its row repainted and the status labels brought up to
// date: the slowest of 20 passes, in milliseconds.
void HugeItemRow();
// The cost of an append of 1,000 items to a file of 200 MB, each way.
void PrintAppendTable(size_t);

// The window's long operations with the longest event-loop gap of each
// (Gaps.cpp).
void PrintGapTable(size_t n);
// A QListView over the list's model and over a constant one (Model.cpp).
void PrintModelTable(const std::vector<size_t>& sizes);
// n sorted additions by the case folding and by a language's collation,
// beside a QStringList kept sorted with QCollator (Model.cpp).
void PrintCollationTable(size_t n);

// The long operations at twenty million items (Twenty.cpp).
// Each long operation beside the machine's limit and its bound, memory per
// item and the peak of a load, at n items.
void PrintTwentyMillionTable(size_t n);
// Loads the file at path; prints the peak memory beyond the start and the
// list's own memory, each per item (used by the table).
int MeasureLoadPeak(const QString& path);
// Loads the file at path and removes its duplicates, with the journal when
// journal; prints the removal's peak against the list before it, and what
// the list holds after it (once idle) against a fresh list of the items it
// kept (used by the table).
int MeasureRemovalMemory(const QString& path, bool journal);

// The selection styles and the sorted list (Styles.cpp).
// Selections and sorted additions at n items beside Qt's views; the sorted
// additions alone, without the peer, for sortedOnly.
void PrintStylesTable(size_t n, bool sortedOnly);

// The undo journal (Journal.cpp).
// The undo journal at n items: each message with it on beside off, undo and
// redo of a clear, and the undo of a duplicate removal beside the removal.
void PrintJournalTable(size_t n);

// One workload alone, for a profiler (Profile.cpp).
// Runs one workload of ours alone, over and over for about ten seconds (or
// wantedRuns times, for a cache simulator), so that a profiler sees nothing
// else: load, load-unique, remove, remove-indexed (the removal of a list
// indexed whole), remove-shown, index (the index of a loaded list built
// whole), gettext, save or clear, at n items, in the window with its undo
// journal, or without the journal for a name that ends in -bare.
int Profile(QString workload, size_t n, int wantedRuns);
