// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/EventLoop/IdleQueue.h"

#include <QCoreApplication>

#include <utility>

namespace {

// The application's queue, made on first use and ended with it.
QPointer<IdleQueue>& Current() {
    static QPointer<IdleQueue> instance;
    return instance;
}

int g_holds = 0;

// A part called until it is done or its owner is gone.
class OwnedTask : public IdleQueue::Task {
public:
    OwnedTask(QObject* owner, std::function<bool()> part)
        : m_owner(owner), m_part(std::move(part)) {}
    bool RunSome() override { return m_owner == nullptr || m_part(); }

private:
    QPointer<QObject> m_owner;
    std::function<bool()> m_part;
};

} // namespace

IdleQueue::IdleQueue(QObject* parent) : QObject(parent) {
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &IdleQueue::Pass);
}

IdleQueue::~IdleQueue() = default;

IdleQueue* IdleQueue::Instance() {
    QPointer<IdleQueue>& instance = Current();
    if (instance == nullptr) {
        instance = new IdleQueue(QCoreApplication::instance());
    }
    return instance;
}

bool IdleQueue::Running() {
    return QCoreApplication::instance() != nullptr && !QCoreApplication::closingDown();
}

void IdleQueue::Post(std::unique_ptr<Task> task) {
    if (task == nullptr || !Running()) {
        return;
    }
    IdleQueue* queue = Instance();
    queue->m_tasks.push_back(std::move(task));
    queue->Wake();
}

void IdleQueue::Post(QObject* owner, std::function<bool()> part) {
    if (!Running()) {
        while (!part()) {
        }
        return;
    }
    Post(std::make_unique<OwnedTask>(owner, std::move(part)));
}

int IdleQueue::Pending() {
    const QPointer<IdleQueue>& instance = Current();
    return instance != nullptr ? static_cast<int>(instance->m_tasks.size()) : 0;
}

void IdleQueue::Hold() {
    ++g_holds;
}

void IdleQueue::Release() {
    if (g_holds > 0 && --g_holds == 0) {
        if (IdleQueue* queue = Current(); queue != nullptr) {
            queue->Wake();
        }
    }
}

bool IdleQueue::Held() {
    return g_holds > 0;
}

void IdleQueue::Wake() {
    if (!m_tasks.empty() && g_holds == 0 && !m_timer.isActive()) {
        m_timer.start();
    }
}

void IdleQueue::Pass() {
    if (m_tasks.empty() || g_holds > 0) {
        m_timer.stop();
        return;
    }
    std::unique_ptr<Task> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    // A task's part may post further tasks, or hold the queue.
    if (!task->RunSome()) {
        m_tasks.push_back(std::move(task));
    }
    task.reset();
    if (m_tasks.empty()) {
        m_timer.stop();
    }
}
