// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Document/StoreDisposal.h"

#include "Platform/Store/ListItems.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The application's disposal, made on first use and ended with it.
QPointer<StoreDisposal>& Instance() {
    static QPointer<StoreDisposal> instance;
    return instance;
}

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
    QCoreApplication* application = QCoreApplication::instance();
    if (store->Count() < kDeferredFrom || application == nullptr ||
        QCoreApplication::closingDown()) {
        return;
    }
    QPointer<StoreDisposal>& instance = Instance();
    if (instance == nullptr) {
        instance = new StoreDisposal(application);
    }
    instance->m_pending.push_back(std::move(store));
    instance->m_timer.start();
}

int StoreDisposal::Pending() {
    const QPointer<StoreDisposal>& instance = Instance();
    return instance != nullptr ? static_cast<int>(instance->m_pending.size()) : 0;
}

void StoreDisposal::Pass() {
    if (!m_pending.empty() && m_pending.front()->ReleaseSome(kLeavesPerPass)) {
        m_pending.pop_front();
    }
    if (m_pending.empty()) {
        m_timer.stop();
    }
}
