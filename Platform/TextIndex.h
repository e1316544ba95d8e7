// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/StoredItem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CountedTree;

// Which items hold a text, after case folding: open addressing by the folded
// text's hash, each slot the root of its group's treap (the items of one
// folded text, ordered by list position, heap-ordered by their random
// priority), with the hash kept beside it so that a probe reads no item it
// does not match. Positions are read from the counted tree (CountedTree::RankOf).
//
// Invariants (CheckInvariants): each group's items share one folded text and
// its hash; in-order they are in list order, each priority no higher than
// its parent's; each slot lies after its home with no empty slot between; the
// groups hold every item once; the table is at most three quarters full.
//
// Costs: Locate one probe of the table; Add, Remove and Find O(log g) expected
// rank readings for a group of g items, each O(log n); removing a group's
// first or second item reads no rank, and a rank read again costs no walk.
// The table doubles past three quarters full and halves below three eighths
// (after a sixteenth of its size in groups went), O(1) amortised per group.
class TextIndex {
public:
    // Where the group of one folded text lies in the table, or the empty slot
    // where it would start. It stays true while the table's slots keep their
    // groups (Current): adding to a group or removing from it, without
    // emptying it, keeps every probe; a new group, an emptied one or a larger
    // table ends them all.
    struct Probe {
        size_t slot = 0;
        uint32_t hash = 0;
        uint64_t version = UINT64_MAX;
    };

    // An index of the items that tree holds.
    explicit TextIndex(const CountedTree& tree);

    // Hashes folded and looks for its group.
    Probe Locate(std::string_view folded) const;

    // Whether probe still tells where its text's group lies.
    bool Current(const Probe& probe) const { return probe.version == m_version; }

    // Adds item, at list position rank, to the group of its folded text;
    // last says that it follows every item of that group.
    void Add(StoredItem* item, std::string_view folded, int32_t rank, bool last);

    // Adds item as Add does, for a current probe of the item's folded text.
    void Add(StoredItem* item, const Probe& probe, int32_t rank, bool last);

    // Removes item, at list position rank, from its group.
    void Remove(StoredItem* item, std::string_view folded, int32_t rank);

    // Removes item as Remove does, for a current probe of its folded text.
    void Remove(StoredItem* item, const Probe& probe, int32_t rank);

    // The position of the first item of the probed group after start (-1 for
    // the first of all), else the first of the group; -1 when no item holds
    // the text.
    int32_t Find(const Probe& probe, int32_t start) const;

    // The prefetches are always inlined: GCC takes a helper that only reads
    // memory and prefetches for a pure function and drops its calls.

    // Asks the processor for the slot of hash ahead of an Add or a Locate.
    [[gnu::always_inline]] void Prefetch(uint32_t hash) const {
        __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    }

    // Asks the processor for the first item of the group whose slot is the
    // home of hash or the slot after, ahead of a Locate that compares its text.
    [[gnu::always_inline]] void PrefetchGroup(uint32_t hash) const {
        if (const StoredItem* root = HomeGroup(hash); root != nullptr) {
            // The links, the length and the first bytes of the text: an item
            // is 16-byte aligned, so they may span two cache lines.
            const char* item = reinterpret_cast<const char*>(root);
            __builtin_prefetch(item + offsetof(StoredItem, gl));
            __builtin_prefetch(item + sizeof(StoredItem) + 16);
        }
    }

    // Forgets every group (the items are not the index's to free).
    void Clear();

    // Checks the invariants above for a list of count items; on failure says
    // what is wrong in why.
    bool CheckInvariants(int32_t count, std::string* why) const;

private:
    struct Slot {
        StoredItem* root = nullptr;
        uint32_t hash = 0;
    };

    // The root of a group of hash whose slot is its home or the slot after,
    // if any.
    [[gnu::always_inline]] const StoredItem* HomeGroup(uint32_t hash) const {
        const size_t mask = m_slots.size() - 1;
        const Slot& home = m_slots[hash & mask];
        if (home.root == nullptr || home.hash == hash) {
            return home.root;
        }
        const Slot& next = m_slots[(hash + 1) & mask];
        return next.hash == hash ? next.root : nullptr;
    }
    void GroupSplit(StoredItem* t, int32_t rank, StoredItem*& left, StoredItem*& right) const;
    static StoredItem* GroupMerge(StoredItem* left, StoredItem* right);
    StoredItem* GroupInsert(StoredItem* t, StoredItem* item, int32_t rank) const;
    StoredItem* GroupErase(StoredItem* t, StoredItem* item, int32_t rank) const;
    // Unlinks item from the treap at *link when it is the first or the second
    // item of the group; answers whether it was.
    static bool GroupUnlinkEarly(StoredItem** link, StoredItem* item);
    static StoredItem* GroupAppend(StoredItem* t, StoredItem* item);
    size_t FindSlot(uint32_t hash, std::string_view folded) const;
    void EraseSlot(size_t slot);
    void Resize(size_t size);

    const CountedTree& m_tree;
    std::vector<Slot> m_slots;
    size_t m_groups = 0;
    // Changes whenever a slot gains, loses or moves a group.
    uint64_t m_version = 0;
    // Groups emptied since the table last changed size.
    size_t m_erasedSinceResize = 0;
    static constexpr size_t kMinSlots = 16;
};
