// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Document/ListDocument.h"

#include "Platform/Document/ListRecorder.h"
#include "Platform/Document/StoreDisposal.h"
#include "Platform/EventLoop/IdleQueue.h"
#include "Platform/Store/CaseFolding.h"
#include "Platform/Store/StoreTuning.h"

#include <QtGlobal>

#include <chrono>

#include <utility>

namespace {

bool selfCheckOn = false;

} // namespace

bool ListDocument::SetSelfCheck(bool on) {
    return std::exchange(selfCheckOn, on);
}

void ListDocument::SelfCheck() const {
#ifdef LISTEXT_SELF_CHECK
    std::string why;
    if (selfCheckOn && !m_items->CheckInvariants(&why)) {
        qFatal("list store after a change: %s", why.c_str());
    }
#endif
}

ListDocument::ListDocument(QObject* parent)
    : QObject(parent), m_items(std::make_unique<ListItems>()) {}

ListDocument::~ListDocument() {
    if (m_changeDepth > 0) {
        IdleQueue::Release();
    }
    StoreDisposal::Dispose(std::move(m_items));
}

int32_t ListDocument::FindExact(int32_t start, std::string_view text) {
    bool scanned = false;
    const int32_t found = m_items->FindExact(start, text, &scanned);
    if (scanned) {
        m_indexWanted = true;
        PostWork();
    }
    return found;
}

bool ListDocument::PrepareSearches(bool ofItemTexts, int32_t items) {
    if (ofItemTexts && !m_indexWanted) {
        return true;
    }
    return IndexPart(items);
}

// Adds up to items to the index, in runs, for at most a few milliseconds:
// the index's tables fill alike and split at about the same time, so that a
// fixed number of items would now and then take many times as long.
bool ListDocument::IndexPart(int32_t items) {
    constexpr auto kPartTime = std::chrono::milliseconds(4);
    constexpr int32_t kRun = 2048;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t done = 0; done < items; done += kRun) {
        if (m_items->IndexSome(std::min(kRun, items - done))) {
            return true;
        }
        if (std::chrono::steady_clock::now() - start >= kPartTime) {
            break;
        }
    }
    return false;
}

void ListDocument::PostWork() {
    if (m_workPosted) {
        return;
    }
    m_workPosted = true;
    IdleQueue::Post(this, [this] { return WorkSome(); });
}

// A part of the renumbering under way, else of the index wanted; true once
// neither is left.
bool ListDocument::WorkSome() {
    const StoreTuning& tuning = StoreTuning::Current();
    bool done = true;
    if (m_items->RenumberingUnderWay()) {
        done = m_items->RenumberSome(tuning.renumberStepsPerPass) && !m_indexWanted;
    } else if (m_indexWanted) {
        m_indexWanted = !IndexPart(tuning.indexStepsPerPass);
        done = !m_indexWanted;
    }
    if (done) {
        m_workPosted = false;
    }
    return done;
}

int32_t ListDocument::FindPrefix(int32_t start, std::string_view prefix) const {
    if (m_inOrder && (!m_order.compare || m_order.keepsPrefixes)) {
        return FindPrefixInOrder(start, prefix);
    }
    return m_items->FindPrefix(start, prefix);
}

// The items that start with prefix lie side by side in the order: the first
// after start among them, else the first of them, as the scan finds it.
int32_t ListDocument::FindPrefixInOrder(int32_t start, std::string_view prefix) const {
    const int32_t count = Count();
    const std::u32string key = CaseFolding::KeyOf(prefix);
    auto firstWhere = [&](int32_t low, auto&& past) {
        int32_t high = count;
        while (low < high) {
            const int32_t middle = low + (high - low) / 2;
            if (past(CaseFolding::CompareStart(m_items->Text(middle), key))) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        return low;
    };
    const int32_t first = firstWhere(0, [](int order) { return order >= 0; });
    if (first == count || CaseFolding::CompareStart(m_items->Text(first), key) != 0) {
        return -1;
    }
    const int32_t end = firstWhere(first, [](int order) { return order > 0; });
    const int32_t from = IsValid(start) ? start + 1 : 0;
    return from >= first && from < end ? from : first;
}

void ListDocument::SetKeepsOrder(bool on) {
    m_keepsOrder = on;
    m_inOrder = on && Count() == 0;
}

int32_t ListDocument::SortedPosition(std::string_view text) const {
    if (m_order.compare) {
        return m_items->SortedPosition(text, m_order.compare);
    }
    return m_items->SortedPosition(text);
}

int ListDocument::Compare(std::string_view a, std::string_view b) const {
    return m_order.compare ? m_order.compare(a, b) : CaseFolding::Compare(a, b);
}

void ListDocument::SetOrder(Order order) {
    m_order = std::move(order);
    m_inOrder = m_keepsOrder && Count() == 0;
}

// An item put at position keeps the items in order while it compares between
// its neighbours; an empty list is in order again.
void ListDocument::NoteOrder(int32_t position) {
    if (!m_keepsOrder) {
        return;
    }
    if (Count() == 0) {
        m_inOrder = true;
        return;
    }
    if (!m_inOrder || position < 0) {
        return;
    }
    const std::string_view text = m_items->Text(position);
    if ((position > 0 && Compare(m_items->Text(position - 1), text) > 0) ||
        (position + 1 < Count() && Compare(text, m_items->Text(position + 1)) > 0)) {
        m_inOrder = false;
    }
}

void ListDocument::AnticipateSearch(std::string_view text) {
    m_items->Anticipate(text);
}

intptr_t ListDocument::Data(int32_t index) const {
    return m_items->Data(index);
}

void ListDocument::Visit(int32_t first, int32_t count,
                         const std::function<bool(int32_t, std::string_view)>& visit) const {
    m_items->Visit(first, count, visit);
}

bool ListDocument::CheckInvariants(std::string* why) const {
    return m_items->CheckInvariants(why);
}

void ListDocument::Changed() {
    ++m_changes;
    RenumberLater();
}

// Between passes, while they run; else the store renumbers as it is written
// to.
void ListDocument::RenumberLater() {
    if (!m_items->RenumberingUnderWay()) {
        return;
    }
    const bool passes = IdleQueue::Running();
    m_items->LeaveRenumberingToOwner(passes);
    if (passes) {
        PostWork();
    }
}

// An insert at position extends an inserted range that it falls within or
// right after; anything else makes the block a reset.
void ListDocument::NoteInserted(int32_t position, int32_t count) {
    if (m_pending == Pending::None) {
        m_pending = Pending::Inserted;
        m_pendingFirst = position;
        m_pendingCount = count;
    } else if (m_pending == Pending::Inserted && position >= m_pendingFirst &&
               position <= m_pendingFirst + m_pendingCount) {
        m_pendingCount += count;
    } else {
        m_pending = Pending::Reset;
    }
    if (m_changeDepth == 0) {
        Announce();
    }
}

// A removal at index extends a removed range that it continues, at the same
// index or the one before it; anything else makes the block a reset.
void ListDocument::NoteRemoved(int32_t index) {
    if (m_pending == Pending::None) {
        m_pending = Pending::Removed;
        m_pendingFirst = index;
        m_pendingCount = 1;
    } else if (m_pending == Pending::Removed &&
               (index == m_pendingFirst || index == m_pendingFirst - 1)) {
        m_pendingFirst = index;
        ++m_pendingCount;
    } else {
        m_pending = Pending::Reset;
    }
    if (m_changeDepth == 0) {
        Announce();
    }
}

void ListDocument::NoteReset() {
    m_pending = Pending::Reset;
    if (m_changeDepth == 0) {
        Announce();
    }
}

void ListDocument::Announce() {
    const Pending pending = std::exchange(m_pending, Pending::None);
    if (m_restoreDepth > 0) {
        return;
    }
    if (std::exchange(m_selectionChanged, false)) {
        emit selectionChanged();
    }
    switch (pending) {
    case Pending::None:
        break;
    case Pending::Inserted:
        emit itemsInserted(m_pendingFirst, m_pendingCount);
        break;
    case Pending::Removed:
        emit itemsRemoved(m_pendingFirst, m_pendingCount);
        break;
    case Pending::Reset:
        emit reset();
        break;
    }
}

void ListDocument::NoteSelectionChange() {
    m_selectionChanged = true;
    if (m_changeDepth == 0 && m_restoreDepth == 0) {
        m_selectionChanged = false;
        emit selectionChanged();
    }
}

void ListDocument::NoteSelection() {
    const int32_t row = m_items->Selection();
    if (row != m_notedSelection && m_restoreDepth == 0) {
        m_notedSelection = row;
        emit selectionMoved(row);
    }
}

ListDocument::Watcher ListDocument::Watch(Watcher watcher) {
    return std::exchange(m_watcher, std::move(watcher));
}

bool ListDocument::Insert(int32_t position, std::string_view text) {
    if (position < 0 || position > Count() || text.size() > kMaxText || Restoring()) {
        return false;
    }
    if (m_recorder != nullptr) {
        m_recorder->Changing();
    }
    if (!m_items->Insert(position, text)) {
        return false;
    }
    NoteOrder(position);
    Inserted(position, 1);
    return true;
}

// Count items were inserted from position on: the recorder and the watcher
// hear of them before they are announced.
void ListDocument::Inserted(int32_t position, int32_t count) {
    if (m_recorder != nullptr) {
        m_recorder->Inserted(position, count);
    }
    if (m_watcher) {
        m_watcher(position, count);
    }
    Changed();
    NoteInserted(position, count);
    NoteSelection();
    SelfCheck();
}

size_t ListDocument::Append(const std::vector<std::string_view>& texts,
                            const std::vector<std::string_view>* checks,
                            std::vector<int32_t>& places, bool sorted) {
    places.clear();
    const int32_t first = Count();
    int32_t added = 0;
    // The run is recorded, watched and announced as far as it got, however
    // it ends.
    const auto note = [&] {
        if (added > 0) {
            Inserted(first, added);
        }
    };
    // Each text's search is hinted this many texts ahead.
    constexpr size_t kAhead = 12;
    const auto hint = [&](size_t k) {
        if (checks != nullptr && k < texts.size()) {
            AnticipateSearch((*checks)[k]);
        }
    };
    for (size_t k = 0; k < kAhead; ++k) {
        hint(k);
    }
    size_t taken = 0;
    try {
        for (; taken < texts.size(); ++taken) {
            hint(taken + kAhead);
            if (checks != nullptr && FindExact(0, (*checks)[taken]) >= 0) {
                places.push_back(kLeftOut);
                continue;
            }
            if (texts[taken].size() > kMaxText) {
                break;
            }
            if (sorted || Restoring()) {
                // At its place in the order, or refused, as Insert does it.
                const int32_t position = sorted ? SortedPosition(texts[taken]) : Count();
                places.push_back(Insert(position, texts[taken]) ? position : kNotAdded);
                continue;
            }
            if (added == 0 && m_recorder != nullptr) {
                m_recorder->Changing();
            }
            const int32_t position = first + added;
            if (!m_items->Insert(position, texts[taken])) {
                places.push_back(kNotAdded);
                continue;
            }
            ++added;
            places.push_back(position);
            NoteOrder(position);
        }
    } catch (...) {
        note();
        throw;
    }
    note();
    return taken;
}

bool ListDocument::Remove(int32_t index) {
    if (!IsValid(index) || Restoring()) {
        return false;
    }
    const uint64_t selectionBefore = m_items->SelectionChanges();
    if (m_recorder != nullptr) {
        m_recorder->Changing();
        m_recorder->TakeRemoved(*this, index);
    } else {
        m_items->Remove(index);
    }
    if (m_watcher) {
        m_watcher(index, -1);
    }
    Changed();
    NoteOrder(-1);
    if (m_items->SelectionChanges() != selectionBefore) {
        NoteSelectionChange();
    }
    NoteRemoved(index);
    NoteSelection();
    SelfCheck();
    return true;
}

bool ListDocument::Clear() {
    if (Restoring()) {
        return false;
    }
    const int32_t count = Count();
    const bool recorded = m_recorder != nullptr && count > 0;
    if (recorded || Count() >= StoreTuning::Current().deferredFrom) {
        // The store moves whole: into the journal, or, when large, to be
        // given back a part each event-loop pass. The swap notes the
        // selection's end.
        if (recorded) {
            m_recorder->Changing();
        }
        auto store = std::make_unique<ListItems>();
        SwapStore(store);
        if (recorded) {
            m_recorder->Cleared(std::move(store));
        } else {
            StoreDisposal::Dispose(std::move(store));
        }
    } else {
        if (SelectedCount() > 0) {
            NoteSelectionChange();
        }
        m_items->Clear();
    }
    if (m_watcher && count > 0) {
        m_watcher(0, -count);
    }
    Changed();
    NoteOrder(-1);
    NoteReset();
    NoteSelection();
    SelfCheck();
    return true;
}

bool ListDocument::Select(int32_t index) {
    const uint64_t selectionBefore = m_items->SelectionChanges();
    if (m_multiple || !m_items->Select(index)) {
        return false;
    }
    Changed();
    if (m_items->SelectionChanges() != selectionBefore) {
        NoteSelectionChange();
    }
    NoteSelection();
    SelfCheck();
    return true;
}

bool ListDocument::SetSelected(int32_t first, int32_t last, bool selected) {
    if (!m_multiple || !m_items->SetSelected(first, last, selected)) {
        return false;
    }
    Changed();
    NoteSelectionChange();
    SelfCheck();
    return true;
}

bool ListDocument::SetAllSelected(bool selected) {
    if ((selected && !m_multiple) || !m_items->SetAllSelected(selected)) {
        return false;
    }
    Changed();
    NoteSelectionChange();
    NoteSelection();
    SelfCheck();
    return true;
}

void ListDocument::SetMultipleSelection(bool on) {
    SetAllSelected(false);
    m_multiple = on;
}

bool ListDocument::SetAnchor(int32_t index) {
    return m_items->SetAnchor(index);
}

bool ListDocument::SetCaret(int32_t index) {
    return m_items->SetCaret(index);
}

bool ListDocument::SetData(int32_t index, intptr_t data) {
    return m_items->SetData(index, data);
}

void ListDocument::BeginChange() {
    if (m_changeDepth++ == 0) {
        IdleQueue::Hold();
    }
}

void ListDocument::EndChange() {
    if (m_changeDepth > 0 && --m_changeDepth == 0) {
        IdleQueue::Release();
        Announce();
    }
}

void ListDocument::BeginRestore() {
    ++m_restoreDepth;
}

void ListDocument::EndRestore() {
    if (m_restoreDepth == 0 || --m_restoreDepth > 0) {
        return;
    }
    if (m_watcher) {
        m_watcher(0, 0);
    }
    Changed();
    NoteReset();
    NoteSelection();
    SelfCheck();
}

bool ListDocument::TakeItem(int32_t index, std::string& texts, intptr_t& data) {
    const uint64_t selectionBefore = m_items->SelectionChanges();
    const bool taken = m_items->TakeText(index, texts, data);
    // A removal that the journal records takes its item through here and
    // notes the change itself; a restore's take is noted here.
    if (m_restoreDepth > 0 && m_items->SelectionChanges() != selectionBefore) {
        NoteSelectionChange();
    }
    NoteOrder(-1);
    SelfCheck();
    return taken;
}

bool ListDocument::PutItem(int32_t position, std::string_view text, intptr_t data) {
    const bool put = m_items->PutText(position, text, data);
    if (put) {
        NoteOrder(position);
    }
    SelfCheck();
    return put;
}

void ListDocument::SwapStore(std::unique_ptr<ListItems>& other) {
    if (m_items->SelectedCount() > 0 || other->SelectedCount() > 0) {
        NoteSelectionChange();
    }
    // A store kept from before the selection changed its kind comes back
    // with a selection of the present kind.
    if (!m_multiple && other->Runs().SelectedCount() > 0) {
        other->SetAllSelected(false);
    } else if (const int32_t single = other->Selection(); m_multiple && single >= 0) {
        other->SetAllSelected(false);
        other->SetSelected(single, single, true);
    }
    std::swap(m_items, other);
    // The store handed over renumbers on its own, the one put back here.
    other->LeaveRenumberingToOwner(false);
    RenumberLater();
    // A store put back may hold items in any order.
    m_inOrder = m_keepsOrder && Count() == 0;
    SelfCheck();
}

void ListDocument::DropIndex() {
    if (Count() >= StoreTuning::Current().deferredFrom) {
        StoreDisposal::Dispose(m_items->TakeIndex());
    } else {
        m_items->DropIndex();
    }
}

uint64_t ListDocument::MemoryBytes() const {
    return m_items->MemoryBytes();
}
