// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Journal/ListEditCommand.h"

#include "Platform/Document/StoreDisposal.h"
#include "Platform/Store/StoreTuning.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

ListEditCommand::ListEditCommand(const Hooks& hooks, ListDocument* document, const QString& text,
                                 int32_t selectionBefore)
    : QUndoCommand(text), m_hooks(hooks), m_document(document), m_selectionBefore(selectionBefore) {
}

ListEditCommand::~ListEditCommand() {
    m_hooks.ending(this);
    // The stores that clears replaced may hold millions of items, and so may
    // the steps and the removed texts.
    for (std::unique_ptr<ListItems>& store : m_stores) {
        StoreDisposal::Dispose(std::move(store));
    }
    Dispose(std::move(m_steps), std::move(m_texts));
    Dispose({}, std::move(m_undoneTexts));
}

struct ListEditCommand::Leftover final : StoreDisposal::Leftover {
    std::deque<Step> steps;
    Texts texts;

    bool ReleaseSome() override {
        const StoreTuning& tuning = StoreTuning::Current();
        for (size_t k = 0; k < tuning.stepsPerPass && !steps.empty(); ++k) {
            steps.pop_back();
        }
        for (size_t k = 0; k < tuning.chunksPerPass && steps.empty() && !texts.chunks.empty();
             ++k) {
            texts.chunks.pop_back();
        }
        return steps.empty() && texts.chunks.empty();
    }
};

void ListEditCommand::Dispose(std::deque<Step> steps, Texts texts) {
    const StoreTuning& tuning = StoreTuning::Current();
    if (steps.size() < tuning.disposedSteps && texts.chunks.size() < tuning.disposedChunks) {
        return;
    }
    auto leftover = std::make_unique<Leftover>();
    leftover->steps = std::move(steps);
    leftover->texts = std::move(texts);
    StoreDisposal::Dispose(std::move(leftover));
}

namespace {

// Announces the whole change of a command undone or redone as one reset at
// its end, with no work between passes meanwhile.
class HeldChange {
public:
    explicit HeldChange(ListDocument* document) : m_document(document) {
        m_document->BeginChange();
        m_document->BeginRestore();
    }
    ~HeldChange() {
        m_document->EndRestore();
        m_document->EndChange();
    }
    HeldChange(const HeldChange&) = delete;
    HeldChange& operator=(const HeldChange&) = delete;

private:
    ListDocument* m_document;
};

} // namespace

std::string& ListEditCommand::Texts::Room(size_t size) {
    if (chunks.empty() || chunks.back().capacity() - chunks.back().size() < size) {
        // Each chunk twice the one before, up to kChunk, so that a command of
        // a few removals keeps a few bytes.
        const size_t grown = chunks.empty() ? 64 : std::min(kChunk, 2 * chunks.back().capacity());
        std::string chunk;
        chunk.reserve(std::max(grown, size));
        chunks.push_back(std::move(chunk));
    }
    return chunks.back();
}

ListEditCommand::Kept ListEditCommand::TakeInto(ListDocument& document, int32_t index,
                                                Texts& texts) {
    Kept kept;
    if (!document.IsValid(index)) {
        return kept;
    }
    std::string& chunk = texts.Room(document.Text(index).size());
    kept.at = (uint64_t{texts.chunks.size() - 1} << 32) | chunk.size();
    kept.taken = document.TakeItem(index, chunk, kept.data);
    kept.size = static_cast<uint32_t>(chunk.size() - (kept.at & 0xFFFFFFFFu));
    return kept;
}

void ListEditCommand::PutFrom(ListDocument& document, int32_t position, const Texts& texts,
                              const Kept& kept) {
    if (kept.taken) {
        document.PutItem(position, texts.At(kept.at, kept.size), kept.data);
    }
}

void ListEditCommand::RecordInsert(int32_t position, int32_t count) {
    m_work += count;
    if (!m_steps.empty()) {
        Step& last = m_steps.back();
        if (last.kind == Step::Insert && position == last.position + last.count &&
            last.count <= INT32_MAX - count) {
            last.count += count;
            return;
        }
    }
    Step& step = m_steps.emplace_back();
    step.kind = Step::Insert;
    step.position = position;
    step.count = count;
    m_heldBytes += sizeof(Step);
}

void ListEditCommand::RecordRemove(int32_t position, ListDocument& document) {
    // The room for the step first, so that a taken item is always recorded.
    Step& step = m_steps.emplace_back();
    Kept kept;
    try {
        kept = TakeInto(document, position, m_texts);
    } catch (const std::bad_alloc&) {
        m_steps.pop_back();
        throw;
    }
    if (!kept.taken) {
        m_steps.pop_back();
        return;
    }
    step.kind = Step::Remove;
    step.position = position;
    step.count = 1;
    step.SetRemoved(kept);
    ++m_work;
    ++m_removals;
    m_removedBytes += kept.size;
    m_heldBytes += kept.size + sizeof(Step);
}

void ListEditCommand::RecordClear(std::unique_ptr<ListItems> store) {
    const uint64_t bytes = store->TextBytes();
    const uint64_t held = store->MemoryBytes();
    Step& step = m_steps.emplace_back();
    try {
        m_stores.push_back(std::move(store));
    } catch (const std::bad_alloc&) {
        m_steps.pop_back();
        throw;
    }
    step.kind = Step::Clear;
    step.count = static_cast<int32_t>(m_stores.size() - 1);
    ++m_work;
    m_removedBytes += bytes;
    m_heldBytes += held + sizeof(Step);
}

void ListEditCommand::MoveTo(ListEditCommand& other) {
    other.m_steps = std::move(m_steps);
    other.m_stores = std::move(m_stores);
    other.m_texts = std::move(m_texts);
    other.m_undoneInserts = std::move(m_undoneInserts);
    other.m_undoneTexts = std::move(m_undoneTexts);
    other.m_selectionBefore = m_selectionBefore;
    other.m_removedBytes = m_removedBytes;
    other.m_heldBytes = m_heldBytes;
    other.m_work = std::exchange(m_work, 0);
    other.m_removals = std::exchange(m_removals, 0);
    other.m_done = m_done;
    m_steps.clear();
    m_stores.clear();
    m_texts = {};
    m_undoneInserts.clear();
    m_undoneTexts = {};
    m_removedBytes = 0;
    m_heldBytes = 0;
}

void ListEditCommand::undo() {
    if (m_document == nullptr || !m_done || m_quiet) {
        return;
    }
    const HeldChange held(m_document);
    m_hooks.undoing(this);
    ListDocument& document = *m_document;
    // Removed items going back each join their group by rank, at about four
    // times what indexing the list in one pass costs an item: past an
    // eighth of the list, the index is dropped, and the next search builds
    // it again.
    if (m_removals > document.Count() / 8) {
        document.DropIndex();
    }
    const qint64 total = m_work;
    qint64 done = 0;
    if (m_hooks.progress) {
        m_hooks.progress(0, total);
    }
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
        switch (step->kind) {
        case Step::Insert:
            for (int32_t k = step->count - 1; k >= 0; --k) {
                m_undoneInserts.push_back(TakeInto(document, step->position + k, m_undoneTexts));
                Moved(done, total);
            }
            break;
        case Step::Remove:
            PutFrom(document, step->position, m_texts, step->Removed());
            Moved(done, total);
            break;
        case Step::Clear:
            document.SwapStore(m_stores[static_cast<size_t>(step->count)]);
            Moved(done, total);
            break;
        }
    }
    if (m_hooks.progress) {
        m_hooks.progress(total, total);
    }
    // The texts are the list's again; redo takes them out afresh.
    Dispose({}, std::exchange(m_texts, {}));
    m_done = false;
    Finish();
}

void ListEditCommand::redo() {
    if (m_document == nullptr || m_done || m_quiet) {
        return;
    }
    const HeldChange held(m_document);
    ListDocument& document = *m_document;
    // The selection before the command, which the steps move with its item,
    // or drop with it.
    document.Select(document.IsValid(m_selectionBefore) ? m_selectionBefore : -1);
    const qint64 total = m_work;
    qint64 done = 0;
    if (m_hooks.progress) {
        m_hooks.progress(0, total);
    }
    for (Step& step : m_steps) {
        switch (step.kind) {
        case Step::Insert:
            for (int32_t k = 0; k < step.count; ++k) {
                PutFrom(document, step.position + k, m_undoneTexts, m_undoneInserts.back());
                m_undoneInserts.pop_back();
                Moved(done, total);
            }
            break;
        case Step::Remove:
            step.SetRemoved(TakeInto(document, step.position, m_texts));
            Moved(done, total);
            break;
        case Step::Clear:
            document.SwapStore(m_stores[static_cast<size_t>(step.count)]);
            Moved(done, total);
            break;
        }
    }
    if (m_hooks.progress) {
        m_hooks.progress(total, total);
    }
    // The inserted texts are the list's again.
    Dispose({}, std::exchange(m_undoneTexts, {}));
    m_done = true;
    Finish();
}

void ListEditCommand::Moved(qint64& done, qint64 total) const {
    if (++done % kReportSteps == 0 && m_hooks.progress) {
        m_hooks.progress(done, total);
    }
}

// The held change announces the whole command as one reset as it ends.
void ListEditCommand::Finish() {
    if (!m_done) {
        m_document->Select(m_document->IsValid(m_selectionBefore) ? m_selectionBefore : -1);
    }
}
