// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <memory>

// Yields to the event loop at every step of a long operation, skipping the
// passes that would find nothing to do. A pass costs a system call even when
// nothing waits; the watch tells without one. A helper thread sleeps on what
// the event loop waits on (the wake-up a posted event or the window system
// sends, and every watched socket) and raises a flag when one stirs, and the
// watch keeps the time at which the next timer falls due. Where the event loop
// is not GLib's main loop in this thread, every yield makes a pass.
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
