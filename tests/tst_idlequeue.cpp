// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// The queue of work between event-loop passes on its own: links only it.

#include "Platform/EventLoop/IdleQueue.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// A task of parts parts that notes each part it runs, and its end, in log.
class CountedTask : public IdleQueue::Task {
public:
    CountedTask(std::string name, int parts, std::vector<std::string>& log)
        : m_name(std::move(name)), m_parts(parts), m_log(log) {}
    ~CountedTask() override { m_log.push_back(m_name + " freed"); }
    bool RunSome() override {
        m_log.push_back(m_name + std::to_string(--m_parts));
        return m_parts == 0;
    }

private:
    std::string m_name;
    int m_parts;
    std::vector<std::string>& m_log;
};

} // namespace

class tst_IdleQueue : public QObject {
    Q_OBJECT

private slots:
    void tasksTakeTurnsAPartAPass();
    void holdStopsEveryTaskUntilTheLastRelease();
    void taskOfADestroyedOwnerIsDropped();
};

void tst_IdleQueue::tasksTakeTurnsAPartAPass() {
    std::vector<std::string> log;
    IdleQueue::Post(std::make_unique<CountedTask>("a", 3, log));
    IdleQueue::Post(std::make_unique<CountedTask>("b", 1, log));
    QCOMPARE(IdleQueue::Pending(), 2);
    QVERIFY(log.empty());
    QTRY_COMPARE(IdleQueue::Pending(), 0);
    QCOMPARE(log, (std::vector<std::string>{"a2", "b0", "b freed", "a1", "a0", "a freed"}));
}

void tst_IdleQueue::holdStopsEveryTaskUntilTheLastRelease() {
    std::vector<std::string> log;
    IdleQueue::Hold();
    IdleQueue::Hold();
    IdleQueue::Post(std::make_unique<CountedTask>("a", 2, log));
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    IdleQueue::Release();
    QVERIFY(IdleQueue::Held());
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    QVERIFY(log.empty());
    IdleQueue::Release();
    QVERIFY(!IdleQueue::Held());
    // A release without a hold does nothing.
    IdleQueue::Release();
    QVERIFY(!IdleQueue::Held());
    QTRY_COMPARE(IdleQueue::Pending(), 0);
    QCOMPARE(log, (std::vector<std::string>{"a1", "a0", "a freed"}));
}

void tst_IdleQueue::taskOfADestroyedOwnerIsDropped() {
    int parts = 0;
    auto owner = std::make_unique<QObject>();
    IdleQueue::Post(owner.get(), [&] { return ++parts == 1000; });
    QTRY_VERIFY(parts >= 2);
    owner.reset();
    const int before = parts;
    QTRY_COMPARE(IdleQueue::Pending(), 0);
    QVERIFY(parts <= before + 1);
}

QTEST_GUILESS_MAIN(tst_IdleQueue)
#include "tst_idlequeue.moc"
