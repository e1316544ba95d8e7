// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/EventWatch.h"

#include "Platform/Yield.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <glib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long the watch trusts what it last learnt of the timers: a timer that
// the operation's own steps start is seen this late at most, long before a
// timer of a few milliseconds falls due.
constexpr auto kLookAgain = std::chrono::microseconds(100);

std::vector<pollfd> ToPoll(const std::vector<GPollFD>& fds) {
    std::vector<pollfd> out;
    out.reserve(fds.size() + 1);
    for (const GPollFD& fd : fds) {
        out.push_back({fd.fd, static_cast<short>(fd.events), 0});
    }
    return out;
}

bool SameSet(const std::vector<GPollFD>& a, const std::vector<GPollFD>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const GPollFD& x, const GPollFD& y) { return x.fd == y.fd && x.events == y.events; });
}

} // namespace

struct EventWatch::Watcher {
    Watcher(GMainContext* context, int interrupt) : context(context), interrupt(interrupt) {
        thread = std::thread([this] { Run(); });
    }

    ~Watcher() {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_one();
        Interrupt();
        thread.join();
        ::close(interrupt);
    }

    // Asks the event loop's sources whether one is ready to run; when none
    // is, learns what the loop would wait on and when its next timer falls
    // due. True when a pass has work, or when the loop cannot be asked.
    bool Look(Clock::time_point now) {
        if (!g_main_context_acquire(context)) {
            return true;
        }
        gint priority = G_MAXINT;
        const bool ready = g_main_context_prepare(context, &priority) != FALSE;
        gint timeout = -1;
        if (!ready) {
            // The query answers how many descriptors there are when they do
            // not fit.
            gint n = static_cast<gint>(std::max<size_t>(room.size(), 8));
            do {
                room.resize(static_cast<size_t>(n));
                n = g_main_context_query(context, priority, &timeout, room.data(), n);
            } while (n > static_cast<gint>(room.size()));
            room.resize(static_cast<size_t>(n));
        }
        g_main_context_release(context);
        if (ready || timeout == 0) {
            return true;
        }
        // The loop rounds the wait for a timer up to whole milliseconds, so
        // the timer falls due within the last millisecond of it. Each answer
        // since the last pass bounds that time from below; looking at other
        // times within a millisecond, the latest bound comes within about
        // kLookAgain of it, and from then on every step asks again. An
        // answer due before that bound is of a timer started since, which
        // the bound does not hold for.
        if (timeout < 0) {
            bounded = false;
            due = now + kLookAgain;
        } else {
            const Clock::time_point lower = now + std::chrono::milliseconds(timeout - 1);
            if (!bounded || now + std::chrono::milliseconds(timeout) < earliest) {
                earliest = lower;
            } else {
                earliest = std::max(earliest, lower);
            }
            bounded = true;
            due = std::min(now + kLookAgain, earliest);
        }
        if (!SameSet(room, fds)) {
            fds = room;
            Publish(ToPoll(fds));
        }
        return false;
    }

    // After a pass: looks again, and watches afresh unless something is
    // waiting already.
    void Rearm() {
        stirred.store(false, std::memory_order_relaxed);
        // The pass may have run, stopped or started any timer.
        bounded = false;
        const Clock::time_point now = Clock::now();
        if (Look(now)) {
            stirred.store(true, std::memory_order_relaxed);
            return;
        }
        // What arrived during the pass, or since the thread last looked.
        std::vector<pollfd> probe = ToPoll(fds);
        if (::poll(probe.data(), probe.size(), 0) != 0) {
            stirred.store(true, std::memory_order_relaxed);
            return;
        }
        Publish(std::move(probe));
    }

    // Hands the thread a set of descriptors to sleep on.
    void Publish(std::vector<pollfd> set) {
        {
            const std::lock_guard lock(mutex);
            watched = std::move(set);
            ++generation;
        }
        changed.notify_one();
        Interrupt();
    }

    void Interrupt() const {
        const uint64_t one = 1;
        while (::write(interrupt, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    // The thread: sleeps on the published set until one of its descriptors
    // stirs, raises the flag, and waits for the next set.
    void Run() {
        uint64_t seen = 0;
        std::vector<pollfd> set;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || generation != seen; });
                if (stop) {
                    return;
                }
                seen = generation;
                set = watched;
            }
            set.push_back({interrupt, POLLIN, 0});
            for (;;) {
                const int r = ::poll(set.data(), set.size(), -1);
                if (r < 0 && errno == EINTR) {
                    continue;
                }
                if (r < 0) {
                    // Cannot sleep on the set: every step makes its pass.
                    stirred.store(true, std::memory_order_release);
                    break;
                }
                if (set.back().revents != 0) {
                    uint64_t count = 0;
                    (void)!::read(interrupt, &count, sizeof count);
                    set.back().revents = 0;
                }
                if (std::any_of(set.begin(), set.end() - 1,
                                [](const pollfd& fd) { return fd.revents != 0; })) {
                    stirred.store(true, std::memory_order_release);
                    break;
                }
                const std::lock_guard lock(mutex);
                if (stop || generation != seen) {
                    break;
                }
            }
        }
    }

    GMainContext* const context;
    const int interrupt;
    // The main thread's side.
    std::vector<GPollFD> fds;
    std::vector<GPollFD> room;
    Clock::time_point due;
    // When bounded, no timer of those known at the last pass falls due
    // before earliest.
    Clock::time_point earliest;
    bool bounded = false;
    // Raised by the thread when something waits; the first step passes.
    std::atomic<bool> stirred{true};
    // Shared with the thread.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<pollfd> watched;
    uint64_t generation = 0;
    bool stop = false;
    std::thread thread;
};

EventWatch::EventWatch() {
    const QCoreApplication* app = QCoreApplication::instance();
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Qt's GLib dispatcher runs the main thread on GLib's default context.
    if (app == nullptr || QThread::currentThread() != app->thread() || dispatcher == nullptr ||
        !dispatcher->inherits("QEventDispatcherGlib")) {
        return;
    }
    const int interrupt = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (interrupt < 0) {
        return;
    }
    try {
        m_watcher = std::make_unique<Watcher>(g_main_context_default(), interrupt);
    } catch (const std::exception&) {
        // No thread or no memory for one: every step makes its pass.
        ::close(interrupt);
    }
}

EventWatch::~EventWatch() = default;

void EventWatch::DoEvents() {
    if (m_watcher && !m_watcher->stirred.load(std::memory_order_acquire)) {
        const Clock::time_point now = Clock::now();
        if (now < m_watcher->due || !m_watcher->Look(now)) {
            return;
        }
    }
    ::DoEvents();
    ++m_passes;
    if (m_watcher) {
        m_watcher->Rearm();
    }
}
