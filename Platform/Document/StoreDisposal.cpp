// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Document/StoreDisposal.h"

#include "Platform/Store/ListItems.h"
#include "Platform/Store/StoreTuning.h"
#include "Platform/Store/TextIndex.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The application's disposal, made on first use and ended with it.
QPointer<StoreDisposal>& Instance() {
    static QPointer<StoreDisposal> instance;
    return instance;
}

// A store, freed 4,096 leaves a pass.
class StoreLeftover : public StoreDisposal::Leftover {
public:
    explicit StoreLeftover(std::unique_ptr<ListItems> store) : m_store(std::move(store)) {}
    bool ReleaseSome() override {
        return m_store->ReleaseSome(StoreTuning::Current().leavesPerPass);
    }

private:
    std::unique_ptr<ListItems> m_store;
};

// A search index: its folded texts, then its nodes, then its tables.
class IndexLeftover : public StoreDisposal::Leftover {
public:
    explicit IndexLeftover(std::unique_ptr<TextIndex> index) : m_index(std::move(index)) {}
    bool ReleaseSome() override { return m_index->ReleaseSome(); }

private:
    std::unique_ptr<TextIndex> m_index;
};

} // namespace

StoreDisposal::StoreDisposal(QObject* parent) : QObject(parent) {
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &StoreDisposal::Pass);
}

StoreDisposal::~StoreDisposal() = default;

void StoreDisposal::Dispose(std::unique_ptr<ListItems> store) {
    if (store == nullptr) {
        return;
    }
    if (store->Count() < StoreTuning::Current().deferredFrom) {
        return;
    }
    Dispose(std::make_unique<StoreLeftover>(std::move(store)));
}

void StoreDisposal::Dispose(std::unique_ptr<TextIndex> index) {
    if (index != nullptr) {
        Dispose(std::make_unique<IndexLeftover>(std::move(index)));
    }
}

void StoreDisposal::Dispose(std::unique_ptr<Leftover> leftover) {
    QCoreApplication* application = QCoreApplication::instance();
    if (leftover == nullptr || application == nullptr || QCoreApplication::closingDown()) {
        return;
    }
    QPointer<StoreDisposal>& instance = Instance();
    if (instance == nullptr) {
        instance = new StoreDisposal(application);
    }
    instance->m_pending.push_back(std::move(leftover));
    instance->m_timer.start();
}

int StoreDisposal::Pending() {
    const QPointer<StoreDisposal>& instance = Instance();
    return instance != nullptr ? static_cast<int>(instance->m_pending.size()) : 0;
}

void StoreDisposal::Pass() {
    if (!m_pending.empty() && m_pending.front()->ReleaseSome()) {
        m_pending.pop_front();
    }
    if (m_pending.empty()) {
        m_timer.stop();
    }
}
