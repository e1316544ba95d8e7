// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QElapsedTimer>

// Yields to the event loop during a long operation that calls DoEvents() at
// every step, in time slices: the first call makes an event-loop pass, and a
// later call makes one only when at least SliceNs has gone by since the last
// pass began. Input, timers, posted events and paints are then handled
// within a slice of their arrival, while a step that is far shorter than a
// pass does not pay for one each time.
//
//     TimeSlicedYield yield;
//     for (...) { step(); yield.DoEvents(); }
class LISTEXT_PLATFORM_EXPORT TimeSlicedYield {
public:
    // The default slice, one millisecond.
    static constexpr qint64 kSliceNs = 1000000;

    explicit TimeSlicedYield(qint64 SliceNs = kSliceNs) : m_sliceNs(SliceNs) {}

    // Handles the window events that are waiting, as DoEvents() does, at the
    // first call and whenever a slice has gone by since the last pass;
    // otherwise returns at once.
    void DoEvents();

    // How many calls made a pass.
    long long Passes() const { return m_passes; }

private:
    qint64 m_sliceNs;
    QElapsedTimer m_sinceLastPass;
    long long m_passes = 0;
};
