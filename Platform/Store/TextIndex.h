// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/Store/CountedTree.h"
#include "Platform/Store/GrowingArray.h"
#include "Platform/Store/PagedArray.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Which items hold a text, after case folding: open addressing by the folded
// text's hash, each slot a group (the items of one folded text) with the hash
// and the rank of its first item that it keeps. A probe compares a text with
// a group's through the tree (CountedTree::TextOf of the group's root), and
// only where the hashes agree, so that the index keeps no copy of a text. A
// group is a treap of item ids, ordered by list position and heap-ordered by
// a random priority; each item's links and priority are kept in an array by
// id. Positions are read from the counted tree (CountedTree::Rank).
//
// Invariants (CheckInvariants): each group's items fold to one text, whose
// hash the group holds; a group that keeps the rank of its first item keeps
// the right one while its table's ranks are current, and a table whose ranks
// are not keeps none before its sweep; in-order they are in list order, each
// priority no higher than its parent's; each group lies in the table that the
// directory names for its hash, after its home there with no empty slot
// between; the groups hold every item once; each table is at most three
// quarters full.
//
// Costs: Locate one probe of the table; Add, Remove and Find O(log g) expected
// rank readings for a group of g items, each O(log n); removing a group's
// first or second item reads no rank; a Find from before a group's first
// item reads no rank while no item moved since the group was made or last
// found (RanksShifted) and its table's ranks are current, which the searches
// after the move bring back, kSweptPerFind slots a search once
// kFindsBeforeSweep searches came without a move.
// Each table doubles past three quarters full and halves below three eighths
// (after a sixteenth of its size in groups went), O(1) amortised per group,
// and one of the largest size splits in two instead of doubling.
class TextIndex {
public:
    using Id = CountedTree::Id;

    // The memory the index holds: its tables and its nodes.
    uint64_t MemoryBytes() const;

private:
    static constexpr Id kNone = CountedTree::kNoId;
    // A link of the treap, kept inverted, so that a node never written reads
    // as one without links: the node of a group's only item is written when
    // a second comes, and until then its page of the array may stay one the
    // system never gave (a duplicate removal makes only such groups).
    class Link {
    public:
        Link() = default;
        Link(Id id) : m_inverted(~id) {}
        operator Id() const { return ~m_inverted; }

    private:
        uint32_t m_inverted = 0;
    };
    // An item in its group's treap: its links and its priority (a random
    // number, heap-ordered in the treap; any number for a node never
    // written).
    struct Node {
        Link left;
        Link right;
        uint32_t priority = 0;
    };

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

    // Looks for the group of folded, whose hash (CaseFolding::HashOf) is
    // hash.
    Probe Locate(std::string_view folded, uint32_t hash) const {
        return Probe{FindSlot(hash, folded), hash, m_version};
    }

    // Whether probe still tells where its text's group lies.
    bool Current(const Probe& probe) const { return probe.version == m_version; }

    // Adds item id, at list position rank, to the group of its folded text,
    // whose hash (CaseFolding::HashOf) is hash; last says that it follows
    // every item of that group.
    void Add(Id id, uint32_t hash, std::string_view folded, int32_t rank, bool last);

    // Adds item id as Add does, for a current probe of its folded text.
    void Add(Id id, const Probe& probe, int32_t rank, bool last);

    // Removes item id, at list position rank, from the group of its folded
    // text, whose hash (CaseFolding::HashOf) is hash.
    void Remove(Id id, uint32_t hash, std::string_view folded, int32_t rank);

    // Removes item id as Remove does, for a current probe of its folded text.
    void Remove(Id id, const Probe& probe, int32_t rank);

    // The position of the first item of the probed group after start (-1 for
    // the first of all), else, when wrap, the first of the group; -1 when no
    // item holds the text (or, without wrap, none after start).
    // Not const: the group keeps the rank it reads of its first item, and
    // a search in a table whose ranks are stale takes some of them out.
    int32_t Find(const Probe& probe, int32_t start, bool wrap = true);

    // The prefetches are always inlined: GCC takes a helper that only reads
    // memory and prefetches for a pure function and drops its calls.

    // Prefetches the slot of hash ahead of an Add or a Locate.
    [[gnu::always_inline]] void Prefetch(uint32_t hash) const {
        const Slots& entries = TableOf(hash).entries;
        __builtin_prefetch(&entries[hash & (entries.size() - 1)]);
    }

    // Prefetches where the root of the group whose slot is the home of hash
    // or the slot after lies in the tree, and the root's links unless
    // forFind: the first of what a Locate that compares the text reads, and
    // what a Find or an append that walks the links reads; after a Prefetch
    // of hash. With forFind, ahead of a Locate and a Find alone, which walk
    // no links while the group keeps its first item's rank.
    [[gnu::always_inline]] void PrefetchGroup(uint32_t hash, bool forFind = false) const {
        if (const Slot* slot = HomeGroup(hash); slot != nullptr) {
            m_tree.PrefetchWhere(slot->root);
            if (!forFind) {
                __builtin_prefetch(&m_nodes[slot->root]);
            }
        }
    }

    // Prefetches the leaf that holds the root of that group, after a
    // PrefetchGroup of hash.
    [[gnu::always_inline]] void PrefetchGroupLeaf(uint32_t hash) const {
        if (const Slot* slot = HomeGroup(hash); slot != nullptr) {
            m_tree.PrefetchLeafOf(slot->root);
        }
    }

    // Prefetches the text of the root of that group, which a Locate compares,
    // after a PrefetchGroupLeaf of hash.
    [[gnu::always_inline]] void PrefetchGroupText(uint32_t hash) const {
        if (const Slot* slot = HomeGroup(hash); slot != nullptr) {
            m_tree.PrefetchTextOf(slot->root);
        }
    }

    // Prefetches what a Find walks when the group does not keep its first
    // item's rank, the root's links and place, after a Prefetch of hash.
    [[gnu::always_inline]] void PrefetchFirstRank(uint32_t hash) const {
        if (const Slot* slot = HomeGroup(hash); slot != nullptr && !Ranked(TableOf(hash), *slot)) {
            __builtin_prefetch(&m_nodes[slot->root]);
            m_tree.PrefetchWhere(slot->root);
        }
    }

    // After RanksShifted, each table keeps ranks again once its Finds have
    // taken the stale ones out, this many slots a Find, from the
    // kFindsBeforeSweep + 1st Find on: while edits come between a few
    // searches, as in a duplicate removal of an indexed list, a sweep would
    // not last until the next edit.
    static constexpr size_t kSweptPerFind = 128;
    static constexpr int kFindsBeforeSweep = 64;

    // Follows the tree's move of an indexed item from id from to the free id
    // to (CountedTree::MoveLastItem), before it: the item's node goes to the
    // new id and its group's link to it changes, found by the item's folded
    // text, with hash, and its list position rank, in O(log g) expected rank
    // readings for a group of g items, none for the group's only item.
    void Rename(Id from, Id to, uint32_t hash, std::string_view folded, int32_t rank);

    // Gives back the nodes from bound on (the tree's IdBound(), after its
    // items left the ids beyond it), part bytes a call; returns true once
    // none is left beyond its last page.
    bool ShrinkNodes(size_t bound, size_t part);

    // To be called before an item is inserted or removed before the last
    // indexed item (and so before any Add other than at the end, and before
    // any Remove), as the ranks of indexed items change: a
    // group keeps the rank of its first item until then, so that a Find of
    // a group while only appends follow reads no rank. O(1), and O(tables)
    // once in four billion calls.
    void RanksShifted();

    // Gives back about part bytes of the index's memory (at least a node or a
    // table): its nodes, then its tables, reading nothing of the tree;
    // returns true once none is left. Until then the index may only be
    // released further or destroyed. Giving back a page costs about as much
    // as writing it, so a part of StoreTuning::releasedBytesPerPart is a few
    // milliseconds' worth.
    bool ReleaseSome(size_t part);

    // Forgets every group and gives back the index's memory.
    void Clear();

    // Checks the invariants above for an index of the first count items of
    // the list; on failure says what is wrong in why.
    bool CheckInvariants(int32_t count, std::string* why) const;

private:
    // A group: its root, its hash and the rank of its first item that it
    // keeps (-1 for none), which a Find writes; the rank holds while its
    // table's ranks are current (Ranked).
    struct Slot {
        Id root = kNone;
        uint32_t hash = 0;
        int32_t firstRank = -1;
    };

    // A table's slots, in pages of 64 slots (768 bytes) from the heap: a
    // removal of duplicates leaves the room of the texts it removes in
    // pieces of about that size, where the growing index then finds room
    // instead of beyond the heap's end.
    //
    // Kept for memory: the pages keep the twenty-million table's bound on
    // the peak of Remove All Dups, 1.10 times the list before it
    // (`list-extension-bench --twenty`: 1.07, and 1.18 with a table's slots
    // in one block). They cost no time: at 1,000,000 items a load without
    // duplicates takes 237.8 ms with them and 237.6 ms with one block, Remove
    // All Dups 290.8 and 302.1 ms (`--profile load-unique` and `--profile
    // remove 1000000 3`, five runs of each in turns, pinned, medians).
    using Slots = PagedArray<Slot, 64>;

    uint32_t Priority(Id id) const { return m_nodes[id].priority; }
    // Whether node reads as one never written.
    static bool IsBlank(const Node& node) {
        return node.left == kNone && node.right == kNone && node.priority == 0;
    }
    // The next priority: a counter, mixed.
    uint32_t NewPriority() {
        uint64_t x = ++m_priorities;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ULL;
        x ^= x >> 33;
        return static_cast<uint32_t>(x);
    }

    // The group of hash whose slot is its home or the slot after, if any.
    [[gnu::always_inline]] const Slot* HomeGroup(uint32_t hash) const {
        const Slots& entries = TableOf(hash).entries;
        const size_t mask = entries.size() - 1;
        const Slot& home = entries[hash & mask];
        if (home.root == kNone) {
            return nullptr;
        }
        if (home.hash == hash) {
            return &home;
        }
        const Slot& next = entries[(hash + 1) & mask];
        return next.root != kNone && next.hash == hash ? &next : nullptr;
    }
    struct Table;
    bool Ranked(const Table& table, const Slot& slot) const {
        return table.rankEpoch == m_rankEpoch && slot.firstRank >= 0;
    }
    // Takes the kept ranks out of the next slots of a table whose ranks are
    // not current; the table's ranks are current again once all are out.
    void SweepSome(Table& table);
    void GroupSplit(Id t, int32_t rank, Link& left, Link& right);
    Id GroupMerge(Id left, Id right);
    Id GroupInsert(Id t, Id item, int32_t rank);
    Id GroupErase(Id t, Id item, int32_t rank);
    // Unlinks item from the treap at *link when it is the first or the second
    // item of the group; returns whether it was.
    bool GroupUnlinkEarly(Link* link, Id item);
    Id GroupAppend(Id t, Id item);
    size_t FindSlot(uint32_t hash, std::string_view folded) const;
    void EraseSlot(size_t at);
    void GrowTable(size_t table);
    void ResizeTable(size_t table, size_t size);
    void SplitTable(size_t table);
    // Puts entry in the first empty slot from its home on.
    static void Place(Slots& entries, const Slot& entry);

    // The slots, in tables of at most kMaxTableSlots, each of which doubles
    // and halves on its own, so that a change of size moves a few
    // milliseconds' worth of slots whatever the index holds. A table that
    // would grow beyond kMaxTableSlots splits in two by the next bit of the
    // hashes (extendible hashing): the directory, of 2^m_depth entries,
    // names the table of each run of hashes, and a table's depth is how
    // many first bits its hashes share.
    struct Table {
        Slots entries;
        size_t groups = 0;
        // Groups emptied since the table last changed size.
        size_t erased = 0;
        uint32_t depth = 0;
        // The kept ranks of the table's groups hold while rankEpoch is
        // m_rankEpoch; until then a Find keeps none, and each takes a few
        // of the stale ones out, from slot sweep on.
        uint32_t rankEpoch = 0;
        size_t sweep = 0;
    };
    static constexpr size_t kMaxTableSlots = size_t{1} << 16;
    // The table of hash, by the first m_depth bits of the hash.
    [[gnu::always_inline]] size_t TableIndexOf(uint32_t hash) const {
        return m_directory[m_depth == 0 ? 0 : hash >> (32 - m_depth)];
    }
    [[gnu::always_inline]] const Table& TableOf(uint32_t hash) const {
        return m_tables[TableIndexOf(hash)];
    }
    // A slot's place: its table and its index there, (table << 32) | index.
    static size_t At(size_t table, size_t slot) { return (table << 32) | slot; }
    Slot& SlotAt(size_t at) { return m_tables[at >> 32].entries[at & 0xFFFFFFFFu]; }
    const Slot& SlotAt(size_t at) const { return m_tables[at >> 32].entries[at & 0xFFFFFFFFu]; }

    const CountedTree& m_tree;
    std::vector<Table> m_tables;
    std::vector<uint32_t> m_directory;
    uint32_t m_depth = 0;
    size_t m_groups = 0;
    // The items' nodes, by id: one read brings all a walk needs.
    // Grows without copying or writing its entries at once: the first
    // search after a load of millions of items sizes it to every id.
    GrowingArray<Node> m_nodes;
    uint64_t m_priorities = 0;
    // Changes whenever a slot gains, loses or moves a group.
    uint64_t m_version = 0;
    // Changes whenever items move in the list (RanksShifted); never 0.
    uint32_t m_rankEpoch = 1;
    // The Finds in stale tables since the last RanksShifted, counted up to
    // kFindsBeforeSweep.
    int m_staleFinds = 0;
    // Makes a table's ranks current: it keeps no rank, or only right ones.
    void RanksCurrent(Table& table) const {
        table.rankEpoch = m_rankEpoch;
        table.sweep = 0;
    }
    static constexpr size_t kMinSlots = 16;
};
