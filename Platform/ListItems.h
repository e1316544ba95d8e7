// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The items of a list control: UTF-8 texts in list order, with the selection.
// Every operation costs O(log n) expected on a list of n items: the items lie
// in the leaves of a counted B+-tree (each inner node knows how many items each
// child holds), and an index from case-folded text to the items that hold it
// keeps each group of equal texts in a treap ordered by position.
class ListItems {
public:
    ListItems();
    ~ListItems();
    ListItems(const ListItems&) = delete;
    ListItems& operator=(const ListItems&) = delete;

    // The longest text an item can hold, in bytes.
    static constexpr size_t kMaxText = UINT32_MAX;

    struct Item;
    struct FreeItem {
        void operator()(Item* item) const;
    };
    // An item taken out of a list with its text and value, which Put puts
    // back (into this list or another) without copying its text.
    using Taken = std::unique_ptr<Item, FreeItem>;

    // The number of items.
    int32_t Count() const { return m_count; }

    // Inserts text as the item at position (0 to Count()); later items move
    // down. Another position inserts nothing and answers false.
    bool Insert(int32_t position, std::string_view text);

    // Removes the item at index; an invalid index changes nothing and answers
    // false. Removing the selected item leaves no selection.
    bool Remove(int32_t index);

    // Removes every item and the selection.
    void Clear();

    // Takes the item at index out of the list, as Remove does, and hands it
    // over; an invalid index takes nothing.
    Taken Take(int32_t index);

    // Puts a taken item back as the item at position (0 to Count()), as
    // Insert does, and empties item; another position, or an empty item,
    // changes nothing and answers false.
    bool Put(int32_t position, Taken& item);

    // The length of a taken item's text in bytes (0 for none).
    static size_t TextSize(const Taken& item);

    // The sum of the lengths of every item's text, in bytes.
    uint64_t TextBytes() const { return m_textBytes; }

    // Whether index names an item.
    bool IsValid(int32_t index) const { return index >= 0 && index < Count(); }

    // The text of the item at index, valid until the list changes; an invalid
    // index gives an empty text.
    std::string_view Text(int32_t index) const;

    // The index of the first item equal to text after case folding, searching
    // from the item after start to the last, then from item 0 up to start
    // itself. A start of -1 or outside the list searches from item 0. Answers
    // -1 when no item matches.
    int32_t FindExact(int32_t start, std::string_view text) const;

    // The index of the first item whose text starts with prefix, whole
    // characters compared after the case folding of FindExact, searching as
    // FindExact does; -1 when none. It scans the items in order, reading each
    // only as far as the prefix goes and allocating nothing per item.
    int32_t FindPrefix(int32_t start, std::string_view prefix) const;

    // The selected index, or -1 when none is selected. It follows its item
    // when items before it come and go, and is -1 once its item is removed.
    int32_t Selection() const { return m_selected; }

    // Selects the item at index (and makes it the caret), or nothing for -1.
    // Another index changes nothing and answers false.
    bool Select(int32_t index);

    // The caret: the item that has the focus, set by a selection or by
    // SetCaret, following its item as the selection does; -1 when none.
    int32_t Caret() const { return m_caret; }

    // Makes the item at index the caret; an invalid index changes nothing and
    // answers false.
    bool SetCaret(int32_t index);

    // The caller's value of the item at index (0 until set), which stays with
    // its item; an invalid index gives 0.
    intptr_t Data(int32_t index) const;

    // Sets the caller's value of the item at index; an invalid index changes
    // nothing and answers false.
    bool SetData(int32_t index, intptr_t data);

    // Calls visit with the index and text of up to count items from first on,
    // in order, until visit answers false. An invalid first visits nothing.
    void Visit(int32_t first, int32_t count,
               const std::function<bool(int32_t, std::string_view)>& visit) const;

    // Checks every internal invariant of the store: the counted tree's sizes,
    // parent and slot links and leaf chain, each group's order, shape and
    // text, each index slot's place, the count and the selection. Costs O(n);
    // for tests. On failure, says what is wrong in why.
    bool CheckInvariants(std::string* why = nullptr) const;

    // Case-folded form of a UTF-8 text (Unicode simple case folding of each
    // valid sequence; a byte that starts none stays as it is), the key by
    // which texts are compared.
    static std::string Fold(std::string_view text);
    static void FoldInto(std::string_view text, std::string& out);

private:
    struct NodeBase;
    struct Leaf;
    struct Inner;

    static std::string_view TextOf(const Item* item);
    static int SlotOf(const Item* item);
    static int32_t Rank(const Item* item);
    static void GroupSplit(Item* t, int32_t rank, Item*& left, Item*& right);
    static Item* GroupMerge(Item* left, Item* right);
    static Item* GroupInsert(Item* t, Item* item, int32_t rank);
    static Item* GroupErase(Item* t, Item* item, int32_t rank);
    static Item* GroupAppend(Item* t, Item* item);
    static bool EqualsFolded(const Item* item, std::string_view folded);
    static bool StartsWithKey(std::string_view text, std::u32string_view key);
    int32_t ScanPrefix(int32_t first, int32_t count, std::u32string_view key) const;
    static int32_t Shifted(int32_t mark, int32_t removed);
    static uint32_t HashOf(std::string_view folded);

    // Where an item lies: its leaf and its slot there (no leaf for none).
    struct Place {
        Leaf* leaf = nullptr;
        int slot = 0;
    };
    Item* At(int32_t index) const;
    Place Locate(int32_t index) const;
    Place Descend(int32_t index) const;
    Item* NewItem(std::string_view text, uint32_t hash);
    void Link(int32_t position, Item* item);
    Leaf* FindLeaf(int32_t position, int32_t& offset) const;
    Leaf* SplitLeaf(Leaf* leaf, int keep);
    void MergeIfUnderfull(NodeBase* node);
    void SplitInner(Inner* inner);
    void InsertChild(Inner* parent, int at, NodeBase* child, int32_t size);
    void AddRoot(NodeBase* left, int32_t leftSize, NodeBase* right, int32_t rightSize);
    void RemoveNode(NodeBase* node);
    size_t FindSlot(uint32_t hash, std::string_view folded) const;
    void EraseSlot(size_t slot);
    void Grow();
    void FreeAll();
    void ReleaseFold() const;
    static void FreeNode(NodeBase* node);

    NodeBase* m_root = nullptr;
    Leaf* m_last = nullptr;
    int32_t m_count = 0;
    uint64_t m_textBytes = 0;
    int32_t m_selected = -1;
    int32_t m_caret = -1;
    // The index: open addressing by the folded text's hash, each entry the
    // root of a group's treap, with the hash kept beside it so that a probe
    // reads no item it does not match.
    struct Slot {
        Item* root = nullptr;
        uint32_t hash = 0;
    };
    std::vector<Slot> m_slots;
    size_t m_groups = 0;
    uint32_t m_seed = 0x9E3779B9u;
    mutable std::string m_fold;
    // Where the item last read lies, until the list changes.
    mutable Leaf* m_cachedLeaf = nullptr;
    mutable int m_cachedSlot = 0;
    mutable int32_t m_cachedIndex = -1;
};
