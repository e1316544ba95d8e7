// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Store/ListItems.h"

#include "Platform/Store/CaseFolding.h"
#include "Platform/Store/StoreTuning.h"

#include <QtGlobal>

#include <algorithm>
#include <new>
#include <utility>

namespace {

// What an item's head must be for its text to start with the folded
// characters of key: the heads hold the first four bytes with ASCII capitals
// lowered (CaseFolding::HeadOf), and ASCII folds only to ASCII, so the key's
// leading ASCII characters (at most four) must agree up to the head's first
// byte beyond ASCII, a character that may fold to anything and after which
// the bytes no longer line up.
CountedTree::HeadTest HeadTestOf(std::u32string_view key) {
    CountedTree::HeadTest test;
    int ascii = 0;
    while (ascii < 4 && ascii < static_cast<int>(key.size()) && key[ascii] < 0x80) {
        test.wanted |= static_cast<uint32_t>(key[ascii]) << (8 * ascii);
        ++ascii;
    }
    test.mask = ascii == 4 ? 0xFFFFFFFFu : (1u << (8 * ascii)) - 1;
    test.leadAboveAscii = !key.empty() && ascii == 0;
    return test;
}

} // namespace

ListItems::ListItems()
    : m_tree(&CaseFolding::HeadOf, &CaseFolding::OrderKey),
      m_index(std::make_unique<TextIndex>(m_tree)) {}

int32_t ListItems::SortedPosition(std::string_view text) const {
    return m_tree.UpperBound(text, &CaseFolding::Compare);
}

int32_t ListItems::SortedPosition(
    std::string_view text,
    const std::function<int(std::string_view, std::string_view)>& compare) const {
    return m_tree.UpperBound(text, compare);
}

ListItems::~ListItems() = default;

uint32_t ListItems::FoldInto(std::string_view text, std::string& out) {
    return CaseFolding::FoldInto(text, out);
}

std::string ListItems::Fold(std::string_view text) {
    return CaseFolding::Fold(text);
}

bool ListItems::Insert(int32_t position, std::string_view text) {
    if (position < 0 || position > Count() || Count() == INT32_MAX || text.size() > kMaxText) {
        return false;
    }
    Link(position, text);
    if (m_renumbering) {
        RenumberOnWrite();
    }
    return true;
}

bool ListItems::PutText(int32_t position, std::string_view text, intptr_t data) {
    if (position < 0 || position > Count() || Count() == INT32_MAX) {
        return false;
    }
    Link(position, text);
    if (data != 0) {
        m_data.emplace(m_tree.IdAt(position), data);
    }
    if (m_renumbering) {
        RenumberOnWrite();
    }
    return true;
}

// Links text in at position: into the order, and into the group of its text
// at once when it lands among the indexed items, else when the index is next
// read that far (IndexUpTo).
void ListItems::Link(int32_t position, std::string_view text) {
    if (position >= m_indexed) {
        const bool complete = m_indexed == Count();
        const Id id = m_tree.Insert(position, text);
        if (complete && m_index->Current(m_missed) && text == m_missedText) {
            // The line a checked load found nowhere joins the index through
            // its search's probe.
            m_index->Add(id, m_missed, position, true);
            ++m_indexed;
        } else {
            m_scanBudget += kScanBudgetPerInsert;
        }
        m_missed = {};
    } else {
        // The indexed items from position on move down.
        m_index->RanksShifted();
        const Id id = m_tree.Insert(position, text);
        Index(id, text, position, false);
        ++m_indexed;
    }
    m_textBytes += text.size();
    m_runs.Insert(position, false);
    for (int32_t* mark : {&m_selected, &m_caret, &m_anchor}) {
        if (*mark >= position) {
            ++*mark;
        }
    }
}

void ListItems::Index(Id id, std::string_view text, int32_t rank, bool last) {
    std::string folded;
    const uint32_t hash = FoldInto(text, folded);
    m_index->Add(id, hash, folded, rank, last);
}

void ListItems::Flush() {
    IndexUpTo(Count());
}

// Appends leave their items out of the index, so that a load that asks
// nothing of it pays nothing for it; the first operation that needs the index
// as far as item end adds them, each after every other item of its group.
void ListItems::IndexUpTo(int32_t end) {
    if (m_indexed >= end) {
        return;
    }
    constexpr int kBatch = 16;
    if (end - m_indexed < kBatch) {
        // A few appends since the last read, as in a load that checks each
        // line: no batch to set up.
        m_tree.Visit(m_indexed, end - m_indexed, [&](int32_t index, Id id, std::string_view text) {
            Index(id, text, index, true);
            return true;
        });
        m_indexed = end;
        return;
    }
    // As a pipeline: each text is folded and hashed and its slot asked for;
    // kStage items later where its group's root lies and the root's links
    // are asked for, then the root's leaf, then its text, and kStage items
    // after that it is added. The cache misses of the slots and of the
    // groups overlap instead of following one another.
    constexpr int kStage = kBatch / 2;
    constexpr int kRing = 4 * kStage;
    std::string folds[kRing];
    Id ring[kRing];
    uint32_t hashes[kRing];
    const int32_t first = m_indexed;
    int32_t folded = first;
    int32_t added = first;
    auto addOldest = [&] {
        const int k = (added - first) % kRing;
        m_index->Add(ring[k], hashes[k], folds[k], added, true);
        ++added;
    };
    auto hashBack = [&](int back) { return hashes[(folded - 1 - back - first) % kRing]; };
    m_tree.Visit(first, end - first, [&](int32_t, Id id, std::string_view text) {
        if (folded - added == kRing) {
            addOldest();
        }
        const int k = (folded - first) % kRing;
        hashes[k] = FoldInto(text, folds[k]);
        m_index->Prefetch(hashes[k]);
        ring[k] = id;
        ++folded;
        const int32_t behind = folded - 1 - first;
        if (behind >= kStage) {
            m_index->PrefetchGroup(hashBack(kStage));
        }
        if (behind >= 2 * kStage) {
            m_index->PrefetchGroupLeaf(hashBack(2 * kStage));
        }
        if (behind >= 3 * kStage) {
            m_index->PrefetchGroupText(hashBack(3 * kStage));
        }
        return true;
    });
    while (added < folded) {
        addOldest();
    }
    m_indexed = end;
}

bool ListItems::Remove(int32_t index) {
    return Unlink(index, nullptr);
}

bool ListItems::TakeText(int32_t index, std::string& texts, intptr_t& data) {
    if (!IsValid(index)) {
        return false;
    }
    texts.append(m_tree.Text(index));
    data = 0;
    return Unlink(index, &data);
}

// Removes the item at index, handing its value to *data when there is one.
bool ListItems::Unlink(int32_t index, intptr_t* data) {
    m_missed = {};
    if (!IsValid(index)) {
        return false;
    }
    const Id id = m_tree.IdAt(index);
    const std::string_view text = m_tree.Text(index);
    if (index < m_indexed) {
        // The indexed items after index move up.
        m_index->RanksShifted();
        std::string folded;
        const uint32_t hash = FoldInto(text, folded);
        m_index->Remove(id, hash, folded, index);
        --m_indexed;
    }
    m_textBytes -= text.size();
    m_tree.Erase(index);
    if (m_runs.Erase(index) || m_selected == index) {
        ++m_selectionChanges;
    }
    m_selected = Shifted(m_selected, index);
    m_caret = Shifted(m_caret, index);
    m_anchor = Shifted(m_anchor, index);
    if (!m_data.empty()) {
        if (auto found = m_data.find(id); found != m_data.end()) {
            if (data != nullptr) {
                *data = found->second;
            }
            m_data.erase(found);
        }
    }
    if (Count() == 0) {
        // The tree starts its ids afresh: so does the index, and a
        // renumbering has nothing left to do.
        m_index->Clear();
        m_renumbering = false;
    }
    RenumberOnWrite();
    return true;
}

void ListItems::RenumberOnWrite() {
    if (!m_renumbering && m_tree.IdsSparse()) {
        m_renumbering = true;
    }
    if (m_renumbering && !m_ownerRenumbers) {
        RenumberSome(StoreTuning::Current().renumberStepsPerWrite);
    }
}

bool ListItems::RenumberSome(int64_t steps) {
    if (!m_renumbering) {
        return true;
    }
    std::string folded;
    for (; steps > 0 && m_tree.HasFreeIds(); --steps) {
        if (!m_tree.ShedFreeId()) {
            MoveLastItem(folded);
        }
    }
    if (m_tree.HasFreeIds()) {
        return false;
    }
    // The memory of the ids gone, a part a call.
    const size_t part = StoreTuning::Current().releasedBytesPerPart;
    if (!m_tree.ShrinkIds(part) || !m_index->ShrinkNodes(m_tree.IdBound(), part)) {
        return false;
    }
    m_renumbering = false;
    return true;
}

// The item of the last id takes the lowest free one: in the tree, in its
// group when it is indexed, and its value.
void ListItems::MoveLastItem(std::string& folded) {
    const Id from = m_tree.IdBound() - 1;
    const Id to = m_tree.LowestFreeId();
    if (m_indexed > 0) {
        if (const int32_t rank = m_tree.Rank(from); rank < m_indexed) {
            const uint32_t hash = FoldInto(m_tree.TextOf(from), folded);
            m_index->Rename(from, to, hash, folded, rank);
        }
    }
    if (!m_data.empty()) {
        if (auto value = m_data.extract(from); !value.empty()) {
            value.key() = to;
            m_data.insert(std::move(value));
        }
    }
    m_tree.MoveLastItem(to);
}

void ListItems::Clear() {
    m_renumbering = false;
    m_missed = {};
    m_tree.Clear();
    m_data.clear();
    m_index->Clear();
    m_indexed = 0;
    m_scanBudget = 0;
    m_ahead = {};
    m_aheadFirst = 0;
    m_aheadCount = 0;
    m_textBytes = 0;
    if (SelectedCount() > 0) {
        ++m_selectionChanges;
    }
    m_runs.Clear();
    m_selected = -1;
    m_caret = -1;
    m_anchor = -1;
}

bool ListItems::ReleaseSome(int leaves) {
    m_renumbering = false;
    if (!m_index->ReleaseSome(StoreTuning::Current().releasedBytesPerPart) ||
        !m_tree.ReleaseSome(leaves)) {
        return false;
    }
    Clear();
    return true;
}

void ListItems::DropIndex() {
    TakeIndex();
}

std::unique_ptr<TextIndex> ListItems::TakeIndex() {
    m_indexed = 0;
    m_missed = {};
    return std::exchange(m_index, std::make_unique<TextIndex>(m_tree));
}

std::string_view ListItems::Text(int32_t index) const {
    return m_tree.Text(index);
}

TextIndex::Probe ListItems::ProbeOf(std::string_view text, std::string& folded) {
    uint32_t hash = 0;
    if (!TakeHinted(text, hash, folded)) {
        hash = FoldInto(text, folded);
    }
    return m_index->Locate(folded, hash);
}

bool ListItems::IndexSome(int32_t items) {
    IndexUpTo(static_cast<int32_t>(
        std::min<int64_t>(Count(), int64_t{m_indexed} + std::max<int32_t>(items, 1))));
    return m_indexed == Count();
}

int32_t ListItems::FindExact(int32_t start, std::string_view text, bool* scanned) {
    if (scanned != nullptr) {
        *scanned = false;
    }
    if (!IsValid(start)) {
        start = -1;
    }
    int32_t own = -1;
    std::string_view read;
    const Id last = m_tree.LastRead(own, read);
    if (last == CountedTree::kNoId || read != text) {
        own = -1;
    }
    const int32_t scanFrom = StoreTuning::Current().indexInPassesFrom;
    if (own >= m_indexed && own - m_indexed < scanFrom) {
        if (const int32_t found = FindOwnText(start, text, own); found != kUndecided) {
            return found;
        }
    }
    if (Count() - m_indexed >= scanFrom) {
        if (scanned != nullptr) {
            *scanned = true;
        }
        return FindAroundIndex(start, text);
    }
    Flush();
    std::string folded;
    const TextIndex::Probe probe = ProbeOf(text, folded);
    // A scan that searches for each item's text in turn asks next for the
    // text of an item further on, as a duplicate removal does.
    if (std::string_view later; own >= 0 && m_tree.TextAfterLastRead(kAnnounceAhead, later)) {
        Anticipate(later);
    }
    const int32_t found = m_index->Find(probe, start);
    if (found < 0) {
        m_missed = probe;
        m_missedText.assign(text);
    }
    return found;
}

// The items after own are not needed to answer a search for own's text: a
// match before own comes first if it lies after start, and own itself
// otherwise, when own lies after start. A duplicate removal, which searches
// for each item's text in turn from the start of the list, so indexes only
// the items that it keeps, a step after their search, and never the ones it
// removes.
int32_t ListItems::FindOwnText(int32_t start, std::string_view text, int32_t own) {
    if (own > m_indexed) {
        IndexUpTo(own);
        // Indexing read the items before own: the place read goes back to own.
        m_tree.Text(own);
    }
    std::string folded;
    const TextIndex::Probe probe = ProbeOf(text, folded);
    // The text of an item further on, whose search comes in a few steps of
    // such a removal, is folded and asked for now.
    if (std::string_view later; m_tree.TextAfterLastRead(kAnnounceAhead, later)) {
        Anticipate(later);
    }
    if (own > start) {
        const int32_t found = m_index->Find(probe, start, false);
        if (found >= 0) {
            return found;
        }
        // Own is the first of its text after start: a duplicate removal
        // keeps it, and it joins the index through this probe, after every
        // item of its group.
        if (own == m_indexed) {
            m_index->Add(m_tree.IdAt(own), probe, own, true);
            ++m_indexed;
        }
        return own;
    }
    // A match after start lies after own, where nothing is indexed: the items
    // there are scanned, as far as the scans' budget goes (eight items for
    // each one inserted there, so that scans cost O(1) amortised an item),
    // each item whose first characters differ passed over by its first four
    // bytes, as a prefix search does. A duplicate removal's first steps,
    // which search for the text of the item at position 0 until no later
    // item holds it, read the list a few times over in all.
    const int32_t after = Count() - 1 - start;
    const int32_t scan = static_cast<int32_t>(std::min<int64_t>(after, m_scanBudget));
    const std::u32string key = CaseFolding::KeyOf(text);
    const int32_t end = start + 1 + scan;
    int32_t found = ScanFor(start + 1, end, key, folded);
    const int32_t from = found >= 0 ? found + 1 : end;
    m_scanBudget -= from - (start + 1);
    if (found >= 0) {
        return found;
    }
    if (scan < after) {
        return kUndecided;
    }
    // No match after start: the first one from item 0 on is the first that
    // the index holds, else own.
    found = m_index->Find(probe, -1, false);
    return found >= 0 ? found : own;
}

// Many items lie beyond the index: it answers for the items it holds, the
// others are scanned, in the order of FindExact's search.
int32_t ListItems::FindAroundIndex(int32_t start, std::string_view text) {
    std::string folded;
    const TextIndex::Probe probe = ProbeOf(text, folded);
    const std::u32string key = CaseFolding::KeyOf(text);
    const int32_t indexed = m_indexed;
    if (start + 1 < indexed) {
        if (const int32_t found = m_index->Find(probe, start, false); found >= 0) {
            return found;
        }
    }
    if (const int32_t found = ScanFor(std::max(start + 1, indexed), Count(), key, folded);
        found >= 0) {
        return found;
    }
    // None after start: the first of the list, which lies at or before it.
    if (const int32_t found = m_index->Find(probe, -1, false); found >= 0) {
        return found;
    }
    return start >= indexed ? ScanFor(indexed, start + 1, key, folded) : -1;
}

// The first item from first up to end whose text equals folded after case
// folding, key being the text's key; each item whose first characters differ
// is passed over by its first four bytes, as a prefix search does.
int32_t ListItems::ScanFor(int32_t first, int32_t end, std::u32string_view key,
                           std::string_view folded) const {
    if (first >= end) {
        return -1;
    }
    CountedTree::Scanner scanner = m_tree.Scan(first, end - first, HeadTestOf(key));
    int32_t candidate = -1;
    std::string_view candidateText;
    while (scanner.Next(candidate, candidateText)) {
        if (CaseFolding::StartsWithKey(candidateText, key) &&
            CaseFolding::EqualsFolded(candidateText, folded)) {
            return candidate;
        }
    }
    return -1;
}

void ListItems::Anticipate(std::string_view text) {
    if (m_aheadCount == kAhead) {
        m_aheadFirst = (m_aheadFirst + 1) % kAhead;
        --m_aheadCount;
    }
    const auto at = [this](int back) -> const Ahead& {
        return m_ahead[(m_aheadFirst + m_aheadCount - 1 - back) % kAhead];
    };
    Ahead& entry = m_ahead[(m_aheadFirst + m_aheadCount) % kAhead];
    ++m_aheadCount;
    entry.kept = text.size() <= kKeptText;
    if (!entry.kept) {
        return;
    }
    entry.text.assign(text);
    entry.hash = FoldInto(text, entry.fold);
    // As a pipeline: a text's slot is prefetched now; kStage texts later,
    // once the slot is there, where its group's root lies; then the root's
    // leaf, then the root's text, which the search compares, with what the
    // rank of the group's first item reads.
    constexpr int kStage = 3;
    static_assert(3 * kStage < kAnnounceAhead && kAnnounceAhead < kAhead);
    m_index->Prefetch(entry.hash);
    if (m_aheadCount > kStage && at(kStage).kept) {
        m_index->PrefetchGroup(at(kStage).hash, true);
    }
    if (m_aheadCount > 2 * kStage && at(2 * kStage).kept) {
        m_index->PrefetchGroupLeaf(at(2 * kStage).hash);
    }
    if (m_aheadCount > 3 * kStage && at(3 * kStage).kept) {
        m_index->PrefetchGroupText(at(3 * kStage).hash);
        m_index->PrefetchFirstRank(at(3 * kStage).hash);
    }
}

bool ListItems::TakeHinted(std::string_view text, uint32_t& hash, std::string& folded) {
    for (int k = 0; k < m_aheadCount; ++k) {
        Ahead& entry = m_ahead[(m_aheadFirst + k) % kAhead];
        if (entry.kept && entry.text == text) {
            // The texts hinted before it were not searched for in turn:
            // they are dropped.
            m_aheadFirst = (m_aheadFirst + k + 1) % kAhead;
            m_aheadCount -= k + 1;
            hash = entry.hash;
            folded.assign(entry.fold);
            return true;
        }
    }
    return false;
}

int32_t ListItems::Shifted(int32_t mark, int32_t removed) {
    if (mark == removed) {
        return -1;
    }
    return mark > removed ? mark - 1 : mark;
}

bool ListItems::Select(int32_t index) {
    if (index != -1 && !IsValid(index)) {
        return false;
    }
    if (index != m_selected) {
        ++m_selectionChanges;
    }
    m_selected = index;
    if (index != -1) {
        m_caret = index;
    }
    return true;
}

bool ListItems::SetSelected(int32_t first, int32_t last, bool selected) {
    if (!m_runs.Set(first, last, selected)) {
        return false;
    }
    ++m_selectionChanges;
    return true;
}

bool ListItems::SetAllSelected(bool selected) {
    const bool single = m_selected >= 0;
    m_selected = -1;
    if (!m_runs.SetAll(selected) && !single) {
        return false;
    }
    ++m_selectionChanges;
    return true;
}

bool ListItems::SetAnchor(int32_t index) {
    if (index != -1 && !IsValid(index)) {
        return false;
    }
    m_anchor = index;
    return true;
}

bool ListItems::SetCaret(int32_t index) {
    if (!IsValid(index)) {
        return false;
    }
    m_caret = index;
    return true;
}

intptr_t ListItems::Data(int32_t index) const {
    if (m_data.empty()) {
        return 0;
    }
    const auto found = m_data.find(m_tree.IdAt(index));
    return found != m_data.end() ? found->second : 0;
}

bool ListItems::SetData(int32_t index, intptr_t data) {
    const Id id = m_tree.IdAt(index);
    if (id == CountedTree::kNoId) {
        return false;
    }
    if (data != 0) {
        m_data.insert_or_assign(id, data);
    } else {
        m_data.erase(id);
    }
    return true;
}

int32_t ListItems::FindPrefix(int32_t start, std::string_view prefix) const {
    const int32_t count = Count();
    if (count == 0) {
        return -1;
    }
    // The prefix as folded characters, so that it matches whole characters
    // only; each item is then read only as far as the prefix goes.
    const std::u32string key = CaseFolding::KeyOf(prefix);
    if (!IsValid(start)) {
        start = -1;
    }
    const CountedTree::HeadTest test = HeadTestOf(key);
    auto scan = [&](int32_t first, int32_t n) {
        CountedTree::Scanner scanner = m_tree.Scan(first, n, test);
        int32_t index = -1;
        std::string_view text;
        while (scanner.Next(index, text)) {
            if (CaseFolding::StartsWithKey(text, key)) {
                return index;
            }
        }
        return -1;
    };
    // From the item after start to the last, then from item 0 up to start.
    int32_t found = -1;
    if (start + 1 < count) {
        found = scan(start + 1, count - start - 1);
    }
    if (found < 0) {
        found = scan(0, start + 1);
    }
    return found;
}

void ListItems::Visit(int32_t first, int32_t count,
                      const std::function<bool(int32_t, std::string_view)>& visit) const {
    m_tree.Visit(first, count,
                 [&](int32_t index, Id, std::string_view text) { return visit(index, text); });
}

// Reads only: the index is checked as far as it reaches, the first
// m_indexed items.
bool ListItems::CheckInvariants(std::string* why) const {
    uint64_t bytes = 0;
    if (!m_tree.CheckInvariants(why, &bytes) || !m_index->CheckInvariants(m_indexed, why)) {
        return false;
    }
    const char* wrong = nullptr;
    if (m_indexed < 0 || m_indexed > Count()) {
        wrong = "the index reaches past the list";
    } else if (bytes != m_textBytes) {
        wrong = "the text bytes are wrong";
    } else if (m_selected < -1 || m_selected >= Count() || m_caret < -1 || m_caret >= Count() ||
               m_anchor < -1 || m_anchor >= Count()) {
        wrong = "the selection, the caret or the anchor is outside the list";
    } else if (!m_runs.CheckInvariants(why)) {
        return false;
    } else if (m_runs.Count() != Count()) {
        wrong = "the selected runs do not cover the list";
    } else if (m_selected >= 0 && m_runs.SelectedCount() > 0) {
        wrong = "both a single selection and selected runs are kept";
    } else if (!m_renumbering && m_tree.IdsSparse()) {
        wrong = "a quarter of the ids are free and no renumbering is under way";
    }
    for (const auto& [id, data] : m_data) {
        if (wrong == nullptr && (data == 0 || !m_tree.Holds(id))) {
            wrong = "a value is kept for an item outside the list, or a value of 0 is kept";
        }
    }
    if (wrong != nullptr && why != nullptr) {
        *why = wrong;
    }
    return wrong == nullptr;
}

uint64_t ListItems::MemoryBytes() const {
    // An entry of the values' hash table: its node and its bucket.
    constexpr uint64_t kValueEntry = sizeof(std::pair<const Id, intptr_t>) + 3 * sizeof(void*);
    return sizeof(*this) + m_tree.MemoryBytes() + m_index->MemoryBytes() +
           m_data.size() * kValueEntry + m_runs.MemoryBytes();
}
