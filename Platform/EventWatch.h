// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <memory>

// Yields to the event loop at every step of a long operation, skipping the
// passes that would find nothing to do: a pass costs a system call even when
// nothing waits, and the watch tells without one. A helper thread sleeps on
// what the event loop waits on (the wake-up that a posted event or the window
// system sends, and every watched socket) and raises a flag when one stirs;
// after each pass the watch asks the loop's sources whether one is ready and
// when the next timer falls due. So a due timer, and an event posted during
// a pass, run at the next call, as with a pass at every call; an event that
// another thread posts, or that the caller posts between calls, runs once the
// helper thread wakes, microseconds later. Where the event loop is not GLib's
// main loop in the main thread, every call makes a pass.
//
//     EventWatch watch;
//     for (...) { step(); watch.DoEvents(); }
class LISTEXT_PLATFORM_EXPORT EventWatch {
public:
    EventWatch();
    // Stops the helper thread.
    ~EventWatch();
    EventWatch(const EventWatch&) = delete;
    EventWatch& operator=(const EventWatch&) = delete;

    // Handles the window events that are waiting, as DoEvents() does, when an
    // event may be waiting or a timer may be due; otherwise returns at once.
    void DoEvents();
    // How many of the calls made a pass, for tests and the benchmark.
    long long Passes() const { return m_passes; }

private:
    struct Watcher;
    std::unique_ptr<Watcher> m_watcher;
    long long m_passes = 0;
};
