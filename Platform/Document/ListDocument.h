// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"
#include "Platform/Store/ListItems.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ListRecorder;

// The data of one list: its UTF-8 texts in list order, the selection and
// the caret, each item's value, and the change counter. A control shows it,
// the undo history edits it, assistive technology and type-ahead read it.
// Every read costs O(log n) expected on n items (a prefix search O(n)).
//
// The editing operations (Insert, Remove, Clear, Select) are recorded by the
// recorder while one is set. What they change is announced once a change
// block ends (BeginChange, EndChange), with one signal for the block, never
// one per item: the range inserted or removed where the block's changes make
// one, else a reset. Outside a block each operation is a block of its own. The restoring operations
// (TakeItem, PutItem, SwapStore), for the undo history, are never recorded, and between
// BeginRestore and EndRestore they announce nothing until one reset at the
// end.
class LISTEXT_PLATFORM_EXPORT ListDocument : public QObject {
    Q_OBJECT

public:
    explicit ListDocument(QObject* parent = nullptr);
    ~ListDocument() override;

    // The longest text an item can hold, in bytes.
    static constexpr size_t kMaxText = ListItems::kMaxText;

    // The number of items.
    int32_t Count() const { return m_items->Count(); }

    // The memory the items hold (ListItems::MemoryBytes); visits every leaf.
    uint64_t MemoryBytes() const;

    // Whether index names an item.
    bool IsValid(int32_t index) const { return index >= 0 && index < Count(); }

    // The text of the item at index, valid until the document changes; an
    // invalid index gives an empty text.
    std::string_view Text(int32_t index) const { return m_items->Text(index); }

    // The index of the first item equal to text after case folding, from the
    // item after start to the last, then from item 0 up to start itself; a
    // start of -1 or outside the list searches from item 0. Returns -1 when
    // no item matches. A search that finds many items beyond the search
    // index scans them (ListItems::FindExact), and the index is built from
    // then on a part each event-loop pass (IdleQueue). Not const: the search
    // adds to the index what it needs.
    int32_t FindExact(int32_t start, std::string_view text);

    // Readies the search index for a run of searches that need it whole, a
    // part of up to items and a few milliseconds at a call, so that none of
    // those searches scans or builds it at once; returns true once it is
    // ready. ofItemTexts says that each search is for the text of an item
    // just read, from the first item on (a duplicate removal's), which index
    // what they need as they go: the index is then ready at once until one
    // of them scanned the items beyond it, as one for the first item's text
    // does while a later item holds it, so that such a run readies it again
    // between its searches.
    bool PrepareSearches(bool ofItemTexts, int32_t items);

    // The number of items the search index holds, from item 0 on.
    int32_t IndexedCount() const { return m_items->IndexedCount(); }

    // The index of the first item whose text starts with prefix after case
    // folding, searching as FindExact does; -1 when none. While the items are
    // in order (InOrder) of an order that keeps prefixes together, it finds
    // them by binary search, else by a scan.
    int32_t FindPrefix(int32_t start, std::string_view prefix) const;

    // An order of the items' texts: compare answers negative, 0 or positive
    // as strcmp does; whether the texts that start with a prefix lie side by
    // side in it (CaseFolding::Compare's order does, a language's collation
    // does not).
    struct Order {
        std::function<int(std::string_view, std::string_view)> compare;
        bool keepsPrefixes = false;
    };

    // Sets the order that SortedPosition and InOrder go by, or that of
    // CaseFolding::Compare for an empty compare. The items count as in order
    // again once the list is empty.
    void SetOrder(Order order);

    // Whether the document keeps track of its items' order (SetKeepsOrder):
    // false at first.
    bool KeepsOrder() const { return m_keepsOrder; }

    // Switches the tracking of the order on or off. Switched on, the items
    // count as in order once the list is empty, until an item is put out of
    // order.
    void SetKeepsOrder(bool on);

    // Whether the items are known to be in the order (SetOrder): while the
    // order is kept, from an empty list on until an insert puts an item out
    // of order.
    bool InOrder() const { return m_inOrder; }

    // Where text goes among items in order: after every item that compares
    // below or equal to it in the order (SetOrder), by binary search, in
    // O(log n) compares. Items not in order give a place all the same.
    int32_t SortedPosition(std::string_view text) const;

    // Compares two texts in the order (SetOrder).
    int Compare(std::string_view a, std::string_view b) const;

    // Hints that a FindExact for text follows soon, so that the searches of
    // the next few texts prefetch side by side. Changes nothing that can be
    // seen.
    void AnticipateSearch(std::string_view text);

    // The selected index, or -1 when none is selected. It follows its item
    // when items before it come and go, and is -1 once its item is removed.
    int32_t Selection() const { return m_items->Selection(); }

    // Whether the document selects many items (SetMultipleSelection): false
    // at first.
    bool MultipleSelection() const { return m_multiple; }

    // Switches between one selected item (Select) and many (SetSelected),
    // and removes the selection either way.
    void SetMultipleSelection(bool on);

    // Whether the item at index is selected; false for an invalid index.
    bool IsSelected(int32_t index) const { return m_items->IsSelected(index); }

    // The number of selected items, in O(1).
    int32_t SelectedCount() const { return m_items->SelectedCount(); }

    // The selected items of a document that selects many, as runs; they hold
    // nothing while it selects one.
    const SelectionRuns& SelectedRuns() const { return m_items->Runs(); }

    // The anchor of an extended selection, following its item; -1 until set
    // and once its item is removed.
    int32_t Anchor() const { return m_items->Anchor(); }

    // Makes the item at index the anchor, or none for -1; another index
    // changes nothing and returns false.
    bool SetAnchor(int32_t index);

    // The caret, the item with the focus, following its item as the
    // selection does; -1 when none.
    int32_t Caret() const { return m_items->Caret(); }

    // The caller's value of the item at index (0 until set); an invalid index
    // gives 0.
    intptr_t Data(int32_t index) const;

    // Calls visit with the index and text of up to count items from first
    // on, in order, until visit returns false. An invalid first visits
    // nothing.
    void Visit(int32_t first, int32_t count,
               const std::function<bool(int32_t, std::string_view)>& visit) const;

    // A number that grows with every change of the items or the selection.
    quint64 ChangeCount() const { return m_changes; }

    // Checks the store's internal invariants in O(n), for tests; says what is
    // wrong in why.
    bool CheckInvariants(std::string* why = nullptr) const;

    // Inserts text as the item at position (0 to Count()); later items move
    // down. Another position, a text longer than kMaxText, or a restore under
    // way (Restoring()) inserts nothing and returns false.
    bool Insert(int32_t position, std::string_view text);

    // Where Append puts a text it leaves out, and one it cannot add.
    static constexpr int32_t kLeftOut = -1;
    static constexpr int32_t kNotAdded = -2;

    // Appends texts after the last item, in order, each as Insert would, as
    // one run: the recorder hears of the run, the watcher sees it and it is
    // announced as one insert. With sorted, each text goes at its place in
    // the order instead (SortedPosition), by an Insert of its own. With
    // checks (one for each text), a text is left out when an item holds its
    // check apart from letter case, as FindExact finds it, the texts added
    // before it included; the searches are hinted ahead, so that their reads
    // of memory overlap. Sets places to each text's index, kLeftOut, or
    // kNotAdded for a list that holds INT32_MAX items or while a restore is
    // under way, and returns how many texts it took: all but those from the
    // first text longer than kMaxText that is not left out. Without the
    // memory for a text, throws std::bad_alloc with the texts before it
    // added.
    size_t Append(const std::vector<std::string_view>& texts,
                  const std::vector<std::string_view>* checks, std::vector<int32_t>& places,
                  bool sorted = false);

    // Removes the item at index; an invalid index or a restore under way
    // changes nothing and returns false. Without the memory to record the
    // removal, throws std::bad_alloc and removes nothing.
    bool Remove(int32_t index);

    // Removes every item and the selection; with a recorder, the whole store
    // moves to it in O(1). Returns false, changing nothing, while a restore
    // is under way.
    bool Clear();

    // Whether an undo or redo is putting items back (between BeginRestore and
    // its EndRestore): the editing operations above are refused meanwhile,
    // so that a change made while it reports its progress cannot tear the
    // history.
    bool Restoring() const { return m_restoreDepth > 0; }

    // Told of each insert and removal as it is made, not grouped by change
    // blocks: Count items inserted from First on (Count > 0), or -Count items
    // removed from First on (a clear tells all of them). A restore is told
    // once, at its end, with Count 0: any item may have changed; none runs
    // while a change block is open. Sets Watcher, or none for an empty
    // function, and returns the one set before, for a watcher that passes
    // each change on to it.
    using Watcher = std::function<void(int32_t First, int32_t Count)>;
    Watcher Watch(Watcher watcher);

    // Selects the item at index and makes it the caret, or selects nothing
    // for -1; another index changes nothing and returns false, and so does a
    // document that selects many items.
    bool Select(int32_t index);

    // In a document that selects many items, selects or deselects the items
    // first to last, both included, in O(log n) plus the runs it replaces,
    // and returns whether any changed. An invalid range, or a document that
    // selects one item, changes nothing and returns false.
    bool SetSelected(int32_t first, int32_t last, bool selected);

    // Selects every item (only in a document that selects many) or
    // deselects every item, in O(1); returns whether any changed.
    bool SetAllSelected(bool selected);

    // Makes the item at index the caret; an invalid index changes nothing and
    // returns false.
    bool SetCaret(int32_t index);

    // Sets the caller's value of the item at index; an invalid index changes
    // nothing and returns false.
    bool SetData(int32_t index, intptr_t data);

    // Between BeginChange and its EndChange (nested pairs count as one), the
    // changes are announced at the last EndChange, in one signal, and no
    // work between passes runs (IdleQueue::Hold). An EndChange without a
    // BeginChange does nothing.
    void BeginChange();
    void EndChange();

    // Whether the store's renumbering after removals is under way
    // (ListItems::RenumberingUnderWay), which changes nothing that can be
    // seen: a part at each pass of the event loop while an application
    // runs, else a part at each change.
    bool RenumberingUnderWay() const { return m_items->RenumberingUnderWay(); }

    // Sets the recorder of the editing operations, or none for nullptr.
    void SetRecorder(ListRecorder* recorder) { m_recorder = recorder; }

    // Between BeginRestore and its EndRestore (nested pairs count as one),
    // nothing is announced; the last EndRestore makes the block a reset and
    // announces the selection where it moved.
    void BeginRestore();
    void EndRestore();

    // Takes the item at index out of the list, appending its text to texts
    // and handing its value to data; an invalid index takes nothing and
    // returns false. Without the memory for the text, throws std::bad_alloc
    // and takes nothing.
    bool TakeItem(int32_t index, std::string& texts, intptr_t& data);

    // Puts an item of text and value data back at position (0 to Count());
    // another position changes nothing and returns false.
    bool PutItem(int32_t position, std::string_view text, intptr_t data);

    // Puts other's store in the document and the document's store in other;
    // a renumbering under way goes on in each.
    void SwapStore(std::unique_ptr<ListItems>& other);

    // In a build with LISTEXT_SELF_CHECK defined (the sanitizer and fuzzing
    // builds), while on, checks the store's invariants after every editing
    // and restoring operation and ends the program with the reason when one
    // fails: for differential tests and fuzzers. Elsewhere does nothing.
    // Returns the setting before.
    static bool SetSelfCheck(bool on);

    // Forgets the text index, which the next search builds again in one pass:
    // for a restore that puts back many items. Changes nothing that can be
    // seen; a large index is freed a part each event-loop pass.
    void DropIndex();

signals:
    // A block inserted count items from first on, and changed nothing else.
    void itemsInserted(int32_t first, int32_t count);
    // A block removed count items from first on, and changed nothing else.
    void itemsRemoved(int32_t first, int32_t count);
    // The items may all have changed: a clear, a restore, or a block whose
    // changes make no one range.
    void reset();
    // The selected index changed to row (-1 for none), by a selection or by
    // items coming and going before it.
    void selectionMoved(int32_t row);
    // Which items are selected changed: once for each operation or change
    // block, however many items it touched; never when selected items only
    // move.
    void selectionChanged();

private:
    // What the open block has changed so far, announced at its end.
    enum class Pending { None, Inserted, Removed, Reset };
    void Changed();
    void RenumberLater();
    void Inserted(int32_t position, int32_t count);
    void NoteInserted(int32_t position, int32_t count);
    void NoteRemoved(int32_t index);
    void NoteReset();
    void Announce();
    void NoteSelection();
    void NoteSelectionChange();
    void NoteOrder(int32_t position);
    int32_t FindPrefixInOrder(int32_t start, std::string_view prefix) const;
    void SelfCheck() const;
    // Hands the document's work between passes (the renumbering under way,
    // the index wanted) to the queue, once.
    void PostWork();
    bool WorkSome();
    bool IndexPart(int32_t items);

    Pending m_pending = Pending::None;
    int32_t m_pendingFirst = 0;
    int32_t m_pendingCount = 0;

    std::unique_ptr<ListItems> m_items;
    ListRecorder* m_recorder = nullptr;
    Watcher m_watcher;
    quint64 m_changes = 0;
    int m_changeDepth = 0;
    int m_restoreDepth = 0;
    int32_t m_notedSelection = -1;
    bool m_multiple = false;
    bool m_keepsOrder = false;
    Order m_order;
    bool m_inOrder = false;
    // Which items are selected changed within the open block or restore.
    bool m_selectionChanged = false;
    // Whether the work between passes is in the queue, and whether a search
    // asked for the index.
    bool m_workPosted = false;
    bool m_indexWanted = false;
};
