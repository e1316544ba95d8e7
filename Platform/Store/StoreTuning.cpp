// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Store/StoreTuning.h"

// Holds the one tuning of the process, which starts with the header's defaults; Small only returns
// its reduced sizes, and a caller puts them in use by assigning them through Current.
StoreTuning StoreTuning::s_current;

StoreTuning StoreTuning::Small() {
    StoreTuning small;
    small.renumberFromIds = 32;
    small.mappedFromBytes = 4096;
    small.releasedBytesPerPart = 4096;
    small.renumberStepsPerWrite = 2;
    small.renumberStepsPerPass = 16;
    small.indexInPassesFrom = 24;
    small.indexStepsPerPass = 16;
    small.deferredFrom = 40;
    small.leavesPerPass = 1;
    small.disposedSteps = 16;
    small.disposedChunks = 2;
    small.stepsPerPass = 8;
    small.chunksPerPass = 1;
    return small;
}
