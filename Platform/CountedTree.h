// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/StoredItem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The order of a list's items: a counted B+-tree whose leaves hold up to 64
// item pointers and whose inner nodes know how many items their children
// hold, as running totals.
//
// Invariants (CheckInvariants): each inner node's running totals count the
// items under its children, and its unused entries hold no total; every child
// knows its parent and its slot there; no node is empty and an inner root has
// two children or more; every leaf lies at the same depth, and each inner node
// knows whether its children are leaves; the leaves, in order, form the chain
// from the first to the last leaf; every item knows its leaf; each leaf keeps
// the first four bytes of each of its items (CaseFolding::HeadOf).
//
// Costs at n items: At, Insert, Take and Rank O(log n) (three levels at a
// million items); reading an item again, or the next one, and appending cost
// no descent; a scan of k items O(k), without reading the items whose first
// four bytes cannot match. An append into a full last leaf starts a new one,
// so a loaded list has full leaves; a node that falls below a quarter full
// merges with a neighbour, so depth and memory follow the count.
class CountedTree {
public:
    static constexpr int kFanout = 64;

    CountedTree() = default;
    ~CountedTree();
    CountedTree(const CountedTree&) = delete;
    CountedTree& operator=(const CountedTree&) = delete;

    int32_t Count() const { return m_count; }

    // The item at index, or nullptr for an index outside the list.
    StoredItem* At(int32_t index) const;

    // Places item, which no tree holds, at position (0 to Count()).
    void Insert(int32_t position, StoredItem* item);

    // Takes the item at index out of the tree and hands it over; nullptr for
    // an index outside the list.
    StoredItem* Take(int32_t index);

    // The index of an item the tree holds.
    static int32_t Rank(const StoredItem* item);

    // Rank, without a walk for the item read last or ranked last while the
    // tree has not changed since, as a search followed by the removal of what
    // it found asks twice for the same rank.
    int32_t RankOf(const StoredItem* item) const;

    // The item ahead (1 or 2) places after the one read last, while the tree
    // has not changed since; else nullptr. For hints only: a scan reads it
    // soon.
    const StoredItem* AfterLastRead(int ahead) const;

    // Calls visit with the index and each of up to count items from first on,
    // until visit answers false. An invalid first visits nothing.
    void Visit(int32_t first, int32_t count,
               const std::function<bool(int32_t, const StoredItem*)>& visit) const;

    // The index of the first of count items from first on whose text starts
    // with the folded characters of key (CaseFolding::KeyOf), or -1.
    int32_t ScanPrefix(int32_t first, int32_t count, std::u32string_view key) const;

    // Removes every item, giving each to release.
    void Clear(const std::function<void(StoredItem*)>& release);

    // Checks the invariants above, and adds up the items' text lengths into
    // textBytes; on failure says what is wrong in why.
    bool CheckInvariants(std::string* why, uint64_t* textBytes) const;

private:
    struct NodeBase;
    struct Inner;
    struct Place {
        TreeLeaf* leaf = nullptr;
        int slot = 0;
    };

    static int SlotOf(const StoredItem* item);
    Place Locate(int32_t index) const;
    Place Descend(int32_t index) const;
    TreeLeaf* FindLeaf(int32_t position, int32_t& offset) const;
    TreeLeaf* SplitLeaf(TreeLeaf* leaf, int keep);
    void SplitInner(Inner* inner);
    void InsertChild(Inner* parent, int at, NodeBase* child, int32_t size);
    void AddRoot(NodeBase* left, int32_t leftSize, NodeBase* right, int32_t rightSize);
    void RemoveNode(NodeBase* node);
    void MergeIfUnderfull(NodeBase* node);
    static void FreeNode(NodeBase* node);

    NodeBase* m_root = nullptr;
    TreeLeaf* m_last = nullptr;
    int32_t m_count = 0;
    // Where the item last read lies, until the tree changes.
    mutable TreeLeaf* m_cachedLeaf = nullptr;
    mutable int m_cachedSlot = 0;
    mutable int32_t m_cachedIndex = -1;
    // The item ranked last and its index, until the tree changes.
    mutable const StoredItem* m_rankedItem = nullptr;
    mutable int32_t m_rankedIndex = -1;
    // Forgets the place read last and the item ranked last.
    void Forget() const {
        m_cachedLeaf = nullptr;
        m_rankedItem = nullptr;
    }

    friend struct TreeLeaf;
};
