// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/Store/CountedTree.h"
#include "Platform/Store/SelectionRuns.h"
#include "Platform/Store/TextIndex.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The items of a list control: UTF-8 texts in list order, with the selection
// and the caret. It is made of two parts: the counted tree (CountedTree), which
// keeps the order and the texts, and the text index (TextIndex), which finds
// the items of a case-folded text; every operation costs O(log n) expected on
// a list of n items (the renumbering that follows removals adds O(1)
// amortised to each, see RenumberingUnderWay), a prefix search O(n) (see each
// part for its invariants and costs).
//
// The index holds a leading run of the items, the first m_indexed: items
// inserted after them join it when a search first needs them, in one pass
// amortised O(log n) an item, while they are fewer than
// StoreTuning::indexInPassesFrom; more are scanned by each search until the
// owner adds them a part at a time (IndexSome). An append of the text that
// the last search found in no item joins it at once. A search for the text
// of the item read last needs only the items before it, so that a duplicate
// removal indexes only the items it keeps, each as its search finds it the
// first of its text; a search for it from a start at
// or after it scans the items after it, within a budget that the inserts
// fund, O(1) amortised an item.
//
// Kept for speed (medians of the runs of each build in turns, pinned to one
// processor, with and without it; `list-extension-bench` and its options):
// - the four-byte heads of the texts (CountedTree::HeadTest): a failed
//   LB_FINDSTRING at 1,000,000 items takes 0.49 ms instead of 10.7 ms
//   (`--messages`, row "LB_FINDSTRING, no match", five runs);
// - the rank that each group keeps of its first item (TextIndex): a load
//   without duplicates of 20,000,000 lines takes 5,513 ms instead of 6,433
//   (`--profile load-unique 20000000 1`, three runs);
// - the hints of a checked load's next searches (Anticipate, from
//   ListBox::AddStrings): the same load takes 5,513 ms instead of 11,073;
// - FindExact's hints of the texts of the items after the one read: a
//   duplicate removal from a list of 1,000,000 items indexed whole takes
//   382 ms instead of 599 (`--profile remove-indexed 1000000 3`, five runs);
// - indexing as a pipeline of prefetches (IndexUpTo): building the index of
//   1,000,000 loaded items takes 170 ms instead of 248 (`--profile index
//   1000000 3`, five runs);
// - a search for the text of the item read last indexing only the items
//   before it (FindOwnText): Remove All Dups of 1,000,000 loaded lines takes
//   300 ms, where indexing them whole takes 191 ms and the removal from the
//   indexed list 390 ms more (`--profile remove`, `--profile index` and
//   `--profile remove-indexed 1000000 3`, five runs);
// - an append of the text that FindExact found in no item joining the index
//   through the search's probe (m_missed), without folding and probing it
//   again: a load without duplicates of 1,000,000 lines takes 213.1 ms
//   instead of 241.7 (`--profile load-unique 1000000 3`, five runs);
// - the same for the item read last, when a search for its text finds it
//   the first of that text and it follows the index (FindOwnText), as each
//   item a duplicate removal keeps: Remove All Dups of 20,000,000 lines
//   takes 5,987 ms instead of 6,688 (`--profile remove 20000000 1`, five
//   runs; at 1,000,000, 258.6 ms instead of 281.9).
class ListItems {
public:
    ListItems();
    ~ListItems();
    ListItems(const ListItems&) = delete;
    ListItems& operator=(const ListItems&) = delete;

    // The longest text an item can hold, in bytes.
    static constexpr size_t kMaxText = UINT32_MAX;

    // The number of items.
    int32_t Count() const { return m_tree.Count(); }

    // Inserts text as the item at position (0 to Count()); later items move
    // down. Another position inserts nothing and returns false.
    bool Insert(int32_t position, std::string_view text);

    // Removes the item at index; an invalid index changes nothing and returns
    // false. Removing the selected item leaves no selection.
    bool Remove(int32_t index);

    // Removes every item and the selection.
    void Clear();

    // Gives back a part of the search index's memory (TextIndex::ReleaseSome)
    // or, once none is left, that of up to leaves of the store's leaves (64
    // items each) and then of the rest: for a store that is freed a part at
    // a time. Until it returns true the store may only be released
    // further or destroyed; then it is empty.
    bool ReleaseSome(int leaves);

    // Takes the item at index out of the list, as Remove does, appending its
    // text to texts and handing its value (0 for none) to data; an invalid
    // index takes nothing and returns false. Without the memory for the text,
    // throws std::bad_alloc and takes nothing.
    bool TakeText(int32_t index, std::string& texts, intptr_t& data);

    // Puts an item of text and value data back as the item at position (0 to
    // Count()), as Insert does; another position changes nothing and returns
    // false.
    bool PutText(int32_t position, std::string_view text, intptr_t data);

    // Forgets the text index, which the next search builds again in one pass:
    // for a change that puts back many items, each of which would otherwise
    // join its group by rank. Changes nothing that can be seen.
    void DropIndex();

    // Forgets the text index as DropIndex does, handing it over instead of
    // freeing it: for an owner that frees a large one a part at a time
    // (TextIndex::ReleaseSome). The index handed over reads nothing of the
    // store.
    std::unique_ptr<TextIndex> TakeIndex();

    // Whether a renumbering is under way. It starts once a quarter of the
    // ids are free after a removal (CountedTree::IdsSparse), and moves the
    // items of the last ids to the free ones below, an item at a time, until
    // the items hold the ids 0 to Count() - 1 and the memory kept by id
    // follows the count. Every operation works as ever meanwhile, and
    // changes nothing that can be seen.
    bool RenumberingUnderWay() const { return m_renumbering; }

    // Does up to steps of the renumbering under way (an item moved or a free
    // id given back is a step, a few hundred nanoseconds; giving back the
    // memory of the ids gone, StoreTuning::releasedBytesPerPart bytes a call,
    // takes the steps left), and returns true once none is under way.
    bool RenumberSome(int64_t steps);

    // Does the rest of the renumbering under way, if any.
    void FinishRenumbering() {
        // Giving back the ids' memory takes a part a call, whatever the steps.
        while (!RenumberSome(INT64_MAX)) {
        }
    }

    // While leave is true, a renumbering under way waits for the owner's
    // RenumberSome, as between passes of its event loop; otherwise, as
    // at first, each insertion and removal does
    // StoreTuning::renumberStepsPerWrite steps of it.
    void LeaveRenumberingToOwner(bool leave) { m_ownerRenumbers = leave; }

    // The sum of the lengths of every item's text, in bytes.
    uint64_t TextBytes() const { return m_textBytes; }

    // The memory the store holds: its texts and what it keeps for each item
    // and for its search index, in O(1).
    uint64_t MemoryBytes() const;

    // Where text goes among items in the order of CaseFolding::Compare:
    // after every item that compares below or equal to it, in O(log n)
    // compares reading about one leaf. Items not in order give a place all
    // the same.
    int32_t SortedPosition(std::string_view text) const;

    // The same in the order of compare, read through the texts alone.
    int32_t
    SortedPosition(std::string_view text,
                   const std::function<int(std::string_view, std::string_view)>& compare) const;

    // Whether index names an item.
    bool IsValid(int32_t index) const { return index >= 0 && index < Count(); }

    // The text of the item at index, valid until the list changes; an invalid
    // index gives an empty text.
    std::string_view Text(int32_t index) const;

    // The index of the first item equal to text after case folding, searching
    // from the item after start to the last, then from item 0 up to start
    // itself. A start of -1 or outside the list searches from item 0. Answers
    // -1 when no item matches. Once StoreTuning::indexInPassesFrom items or
    // more lie beyond the search index, the search scans them instead of
    // adding them to it, and sets *scanned (when given) to true, so that no
    // search adds millions of items at once (IndexSome adds them).
    // Not const: it adds to the index the items it needs and takes the hints
    // (Anticipate).
    int32_t FindExact(int32_t start, std::string_view text, bool* scanned = nullptr);

    // The number of items that the search index holds, from item 0 on; the
    // items after them were appended since a search last needed them.
    int32_t IndexedCount() const { return m_indexed; }

    // Adds up to items of the items beyond the search index to it (at least
    // one), and returns true once
    // the index holds every item: for an owner that builds a large index a
    // part at a time. Changes nothing that can be seen.
    bool IndexSome(int32_t items);

    // Readies a FindExact for text that follows soon: folds and hashes text
    // and prefetches what the search reads, so that the searches
    // of texts hinted a few ahead (kAhead at most are kept, the oldest
    // dropped first) wait for memory side by side instead of one after
    // another. Changes nothing that can be seen: a FindExact for the oldest
    // text hinted uses its folded form, any other folds as usual.
    void Anticipate(std::string_view text);
    static constexpr int kAhead = 16;

    // The index of the first item whose text starts with prefix, whole
    // characters compared after the case folding of FindExact, searching as
    // FindExact does; -1 when none. It scans the items in order, reading each
    // only as far as the prefix goes and allocating nothing per item.
    int32_t FindPrefix(int32_t start, std::string_view prefix) const;

    // The selected index, or -1 when none is selected. It follows its item
    // when items before it come and go, and is -1 once its item is removed.
    int32_t Selection() const { return m_selected; }

    // Selects the item at index (and makes it the caret), or nothing for -1.
    // Another index changes nothing and returns false.
    bool Select(int32_t index);

    // Whether the item at index is selected, as the single selection or in
    // the selected runs; false for an invalid index.
    bool IsSelected(int32_t index) const {
        return index >= 0 && (index == m_selected || m_runs.IsSelected(index));
    }

    // The number of selected items.
    int32_t SelectedCount() const { return m_runs.SelectedCount() + (m_selected >= 0 ? 1 : 0); }

    // The selected runs of a list that selects many items (SetSelected);
    // they hold nothing while the single selection is used.
    const SelectionRuns& Runs() const { return m_runs; }

    // Selects or deselects the items first to last, both included, in the
    // selected runs, and returns whether any changed; an invalid range
    // changes nothing and returns false. The caller keeps the single
    // selection at -1 meanwhile.
    bool SetSelected(int32_t first, int32_t last, bool selected);

    // Selects or deselects every item (the single selection included, which
    // it leaves at -1); returns whether any changed.
    bool SetAllSelected(bool selected);

    // A number that grows whenever which items are selected changes: a
    // selection, a deselection, a selected item removed. Items that only
    // move leave it as it is.
    uint64_t SelectionChanges() const { return m_selectionChanges; }

    // The anchor, where an extended selection starts, following its item as
    // the selection does; -1 until set and once its item is removed.
    int32_t Anchor() const { return m_anchor; }

    // Makes the item at index the anchor, or none for -1; another index
    // changes nothing and returns false.
    bool SetAnchor(int32_t index);

    // The caret: the item that has the focus, set by a selection or by
    // SetCaret, following its item as the selection does; -1 when none.
    int32_t Caret() const { return m_caret; }

    // Makes the item at index the caret; an invalid index changes nothing and
    // returns false.
    bool SetCaret(int32_t index);

    // The caller's value of the item at index (0 until set), which stays with
    // its item; an invalid index gives 0.
    intptr_t Data(int32_t index) const;

    // Sets the caller's value of the item at index; an invalid index changes
    // nothing and returns false.
    bool SetData(int32_t index, intptr_t data);

    // Calls visit with the index and text of up to count items from first on,
    // in order, until visit returns false. An invalid first visits nothing.
    void Visit(int32_t first, int32_t count,
               const std::function<bool(int32_t, std::string_view)>& visit) const;

    // Checks every internal invariant of the store: the counted tree's sizes,
    // parent and slot links and leaf chain, each group's order, shape and
    // text, each index slot's place, the count and the selection. Reads only,
    // in O(n). For tests; on failure, says what is
    // wrong in why.
    bool CheckInvariants(std::string* why = nullptr) const;

    // Case-folded form of a UTF-8 text (Unicode simple case folding of each
    // valid sequence; a byte that starts none stays as it is), the key by
    // which texts are compared.
    static std::string Fold(std::string_view text);
    // Fold into out, answering the folded text's hash.
    static uint32_t FoldInto(std::string_view text, std::string& out);

private:
    using Id = CountedTree::Id;
    void Link(int32_t position, std::string_view text);
    bool Unlink(int32_t index, intptr_t* data);
    void RenumberOnWrite();
    void MoveLastItem(std::string& folded);
    void Index(Id id, std::string_view text, int32_t rank, bool last);
    void Flush();
    void IndexUpTo(int32_t end);
    // Folds text into folded, or takes its folded form from the hints, and
    // locates its group.
    TextIndex::Probe ProbeOf(std::string_view text, std::string& folded);
    // What FindOwnText returns when the search needs the whole list indexed.
    static constexpr int32_t kUndecided = -2;
    int32_t FindOwnText(int32_t start, std::string_view text, int32_t own);
    int32_t FindAroundIndex(int32_t start, std::string_view text);
    int32_t ScanFor(int32_t first, int32_t end, std::u32string_view key,
                    std::string_view folded) const;
    static int32_t Shifted(int32_t mark, int32_t removed);

    CountedTree m_tree;
    // The index holds the first m_indexed items; the rest were inserted
    // since it was last read that far (see IndexUpTo).
    // Never null; a pointer so that a dropped index can be freed apart.
    std::unique_ptr<TextIndex> m_index;
    int32_t m_indexed = 0;
    // How many items the scans of FindOwnText may still read: eight for each
    // item inserted beyond the indexed ones.
    int64_t m_scanBudget = 0;
    // The probe of the last text that FindExact found in no item, and the
    // text: an append of it joins the index through the probe, while it is
    // current.
    TextIndex::Probe m_missed;
    std::string m_missedText;
    static constexpr int kScanBudgetPerInsert = 8;
    // How far ahead of its search a duplicate removal's step announces an
    // item's text (Anticipate).
    static constexpr int kAnnounceAhead = 12;
    uint64_t m_textBytes = 0;
    // The caller's values that are not 0, by item: few items have one.
    std::unordered_map<Id, intptr_t> m_data;
    // Whether a renumbering is under way, and whether the owner does it.
    bool m_renumbering = false;
    bool m_ownerRenumbers = false;
    int32_t m_selected = -1;
    int32_t m_caret = -1;
    int32_t m_anchor = -1;
    SelectionRuns m_runs;
    uint64_t m_selectionChanges = 0;
    // The longest text whose folded form a hint keeps; longer ones are
    // folded when searched for.
    static constexpr size_t kKeptText = 256;
    // The texts hinted by Anticipate and not yet searched for, oldest
    // first from m_aheadFirst on: each with its folded form and its hash, or
    // kept false for a text longer than kKeptText, which is left to fold
    // when searched for.
    struct Ahead {
        std::string text;
        std::string fold;
        uint32_t hash = 0;
        bool kept = false;
    };
    std::array<Ahead, kAhead> m_ahead;
    int m_aheadFirst = 0;
    int m_aheadCount = 0;
    // Returns true with the hash of text, and copies its folded form into
    // folded, when text is one hinted and kept (those hinted before it are
    // dropped); else returns false and leaves the hints as they are.
    bool TakeHinted(std::string_view text, uint32_t& hash, std::string& folded);
};
