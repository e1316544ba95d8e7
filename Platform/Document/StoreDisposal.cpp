// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Document/StoreDisposal.h"

#include "Platform/Store/ListItems.h"
#include "Platform/Store/StoreTuning.h"
#include "Platform/Store/TextIndex.h"

namespace {

// The leftovers not freed yet.
int g_pending = 0;

// A store, freed StoreTuning::leavesPerPass leaves a pass.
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
    bool ReleaseSome() override {
        return m_index->ReleaseSome(StoreTuning::Current().releasedBytesPerPart);
    }

private:
    std::unique_ptr<TextIndex> m_index;
};

} // namespace

StoreDisposal::Leftover::Leftover() {
    ++g_pending;
}

StoreDisposal::Leftover::~Leftover() {
    --g_pending;
}

void StoreDisposal::Dispose(std::unique_ptr<ListItems> store) {
    if (store == nullptr || store->Count() < StoreTuning::Current().deferredFrom) {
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
    IdleQueue::Post(std::move(leftover));
}

int StoreDisposal::Pending() {
    return g_pending;
}
