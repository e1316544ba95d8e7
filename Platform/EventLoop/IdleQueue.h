// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

// Work done a part at a time between passes of the event loop, one queue for
// the whole application: a list's renumbering after removals, the
// building of its search index, the freeing of a large store or of a
// history's command. Each pass runs one part of the task at the front, which
// then goes to the back while it has more, so that no pass runs long and the
// tasks share the passes. No task runs while the queue is held (Hold), as it
// is while a command, an undo or a redo is open; the passes go on after the
// last hold ends.
class LISTEXT_PLATFORM_EXPORT IdleQueue : public QObject {
    Q_OBJECT
public:
    // A piece of work that the queue runs a part at a time and then destroys.
    class Task {
    public:
        virtual ~Task() = default;
        // Does a part of a few milliseconds; returns true once nothing is
        // left but what the destructor does at once.
        virtual bool RunSome() = 0;
    };

    // Takes task and runs it a part each pass. Without a running application
    // (Running), destroys it at once instead.
    static void Post(std::unique_ptr<Task> task);

    // Calls part once a pass until it returns true or owner is destroyed.
    // Without a running application, calls it until it returns true, at
    // once.
    static void Post(QObject* owner, std::function<bool()> part);

    // Whether passes run: an application exists and is not closing down.
    static bool Running();

    // The number of tasks not done yet.
    static int Pending();

    // Between Hold and its Release (nested pairs count as one) no task runs;
    // a Release without a Hold does nothing.
    static void Hold();
    static void Release();

    // Whether the queue is held.
    static bool Held();

    ~IdleQueue() override;

private:
    explicit IdleQueue(QObject* parent);
    static IdleQueue* Instance();
    void Pass();
    void Wake();

    std::deque<std::unique_ptr<Task>> m_tasks;
    QTimer m_timer;
};
