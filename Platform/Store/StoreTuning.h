// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <cstddef>
#include <cstdint>

// The sizes at which the store, the document and the history change how they
// work: from which size a piece of work is done a part at a time between
// passes of the event loop, and how large a part is. One structure for the
// whole process, so that tests set every size small (Small) and reach with a
// few hundred items the paths that large lists take. Not installed: a program
// using the component never needs it.
struct LISTEXT_PLATFORM_EXPORT StoreTuning {
    // The store: once a quarter of its ids are free, and it has this many
    // ids or more, the items are numbered afresh (CountedTree::IdsSparse),
    // renumberStepsPerWrite steps at each insertion and removal unless its
    // owner does it between passes.
    size_t renumberFromIds = 4096;
    int64_t renumberStepsPerWrite = 4;
    // The store: an array by id of this many bytes or more lives in pages
    // mapped for it (GrowingArray), which a renumbering and a freed index
    // give back releasedBytesPerPart bytes a part.
    size_t mappedFromBytes = size_t{1} << 20;
    size_t releasedBytesPerPart = size_t{64} << 20;
    // The document: a renumbering is done renumberStepsPerPass steps (an
    // item moved, a few hundred nanoseconds) a pass.
    int64_t renumberStepsPerPass = 1 << 14;
    // The document: a search that finds this many items or more outside
    // the text index scans them instead of indexing them, and the index is
    // built from then on indexStepsPerPass items a pass (a few milliseconds;
    // fewer items indexed by the search itself take at most about 20 ms at
    // 20,000,000 items, while the index's tables split).
    int32_t indexInPassesFrom = 1 << 14;
    int32_t indexStepsPerPass = 1 << 16;
    // The disposal of stores: a store of this many items or more is freed
    // leavesPerPass leaves (of 64 items) a pass.
    int32_t deferredFrom = 1 << 20;
    int leavesPerPass = 4096;
    // The history: a command of this many steps or chunks of removed text or
    // more is freed a part a pass, stepsPerPass steps and then chunksPerPass
    // chunks a pass.
    size_t disposedSteps = size_t{1} << 20;
    size_t disposedChunks = 64;
    size_t stepsPerPass = size_t{1} << 16;
    size_t chunksPerPass = 16;

    // The tuning in use.
    static StoreTuning& Current() { return s_current; }

    // Sizes small enough for tests of a few hundred items to take every
    // path.
    static StoreTuning Small();

private:
    static StoreTuning s_current;
};
