// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/Store/FreeIds.h"
#include "Platform/Store/GrowingArray.h"
#include "Platform/Store/LeafPool.h"
#include "Platform/Store/StoreTuning.h"
#include "Platform/Store/TreeLeaf.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The order of a list's items and their texts: a counted B+-tree whose leaves
// hold up to 64 items, with their texts side by side in one buffer, and whose
// inner nodes know how many items their children hold, as running totals.
// Each item has an id, which stays with it while it is in the tree, however
// the leaves split and merge; the text index names items by it.
//
// Invariants (CheckInvariants): each inner node's running totals count the
// items under its children, and its unused entries hold no total; each
// inner node's keys are those of the first item under each child (the
// owner's KeyFunction); every child
// knows its parent and its slot there; no node is empty and an inner root has
// two children or more; every leaf lies at the same depth, and each inner node
// knows whether its children are leaves; the leaves, in order, form the chain
// from the first to the last leaf; a leaf's texts lie in its buffer in order,
// each ending where its entry says, with its head beside it (the owner's
// HeadFunction), and its unused entries name no id; every id in the
// tree names its leaf, and every other id is free.
//
// Costs at n items: Text, IdAt, Insert, Erase and Rank O(log n) (three levels
// at a million items), plus moving the bytes of one leaf; reading an item
// again, the next one or the one before, and appending cost no descent; a scan of k items
// O(k), without reading the texts whose first four bytes cannot match. A
// text longer than kInlineText is kept in an allocation of its own, so that
// moving a leaf's bytes stays cheap. An append into a full last leaf starts a
// new one, so a loaded list has full leaves; a node that falls below a quarter
// full merges with a neighbour, and a leaf's buffer that falls below three
// quarters full gives back its room, so depth and memory follow the count;
// a new item takes the lowest free id, and the owner's renumbering moves the
// items of the last ids to the free ones below, an item at a time
// (MoveLastItem), until the table of ids follows the count too.
//
// Kept for speed (five runs of each build in turns, pinned, medians):
// - a scan asks for the heads of the next eight leaves under their parent
//   while it tests a leaf's (Scanner::PrefetchAhead), so that a failed
//   LB_FINDSTRING at 1,000,000 items takes 0.50 ms instead of 0.63 ms
//   (`list-extension-bench --messages`, row "LB_FINDSTRING, no match");
// - the place of the item read last, the one cache that the reads write
//   (m_cachedLeaf; no answer depends on it): reading the next item, the one
//   before or the same again costs no descent, so that LB_GETTEXTLEN and
//   LB_GETTEXT of every item in order at 1,000,000 items take 22.3 ms
//   instead of 49.4 (`--profile read-all 1000000 3`), and Remove All Dups
//   310 ms instead of 367 (`--profile remove 1000000 3`).
//
// Kept for memory: an id's entry holds its leaf's 31-bit number in the pool
// (LeafPool), not a pointer, 4 bytes an item instead of 8. It keeps the
// twenty-million table's bound of 60 B an item unindexed
// (`list-extension-bench --twenty`: 56.4 B, 60.4 B with pointers).
class CountedTree {
public:
    static constexpr int kFanout = 64;
    static constexpr int kLeafFanout = TreeLimits::kLeafFanout;
    static constexpr size_t kInlineText = TreeLimits::kInlineText;

    using Id = TreeLimits::Id;
    static constexpr Id kNoId = TreeLimits::kNoId;

    // The first four bytes of a text as the tree's owner keys them, kept
    // beside each item so that a scan tests them before it reads the text.
    using HeadFunction = uint32_t (*)(std::string_view text);

    // A key of a text by which the owner orders texts, kept for the first
    // item under each child of an inner node: a smaller key means a text
    // that comes first, while equal keys, and a key of 0, decide nothing.
    using KeyFunction = uint64_t (*)(std::string_view text);

    explicit CountedTree(HeadFunction headOf, KeyFunction keyOf = nullptr)
        : m_headOf(headOf), m_keyOf(keyOf) {}
    ~CountedTree();
    CountedTree(const CountedTree&) = delete;
    CountedTree& operator=(const CountedTree&) = delete;

    int32_t Count() const { return m_count; }

    // The text of the item at index, valid until the tree changes; empty for
    // an index outside the list.
    std::string_view Text(int32_t index) const;

    // The id of the item at index, or kNoId for an index outside the list.
    Id IdAt(int32_t index) const;

    // The text of the item with id, which the tree holds.
    std::string_view TextOf(Id id) const;

    // Whether id names an item of the tree.
    bool Holds(Id id) const { return id < m_where.size() && !IsFree(m_where[id]); }

    // One more than the largest id in use: arrays by id need this size.
    Id IdBound() const { return static_cast<Id>(m_where.size()); }

    // Places a copy of text at position (0 to Count()) and returns the new
    // item's id. Throws std::bad_alloc when out of memory, inserting
    // nothing.
    Id Insert(int32_t position, std::string_view text);

    // Where text goes among items in the order of compare (negative, 0 or
    // positive, as strcmp answers), consistent with the owner's keys: after
    // every item that compares below or equal to it. It descends once,
    // choosing each child by the keys where they differ and by the first text
    // under it elsewhere, so that it reads about one leaf. Items not in that
    // order give a place all the same.
    int32_t UpperBound(std::string_view text,
                       int (*compare)(std::string_view, std::string_view)) const;

    // The same in an order of the owner's that its keys know nothing of.
    int32_t UpperBound(std::string_view text,
                       const std::function<int(std::string_view, std::string_view)>& compare) const;

    // Removes the item at index and frees its id; an index outside the list
    // changes nothing.
    void Erase(int32_t index);

    // The index of the item with id, which the tree holds.
    int32_t Rank(Id id) const;

    // The id of the item read last, with its index and its text, while the
    // tree has not changed since; else kNoId.
    Id LastRead(int32_t& index, std::string_view& text) const;

    // The text of the item ahead places after the one read last (1 to
    // kLeafFanout), while the tree has not changed since; false when there is
    // none.
    bool TextAfterLastRead(int ahead, std::string_view& text) const;

    // Prefetches where id lies, the first thing a Rank of id reads.
    // Always inlined: GCC takes a helper that only reads memory and
    // prefetches for a pure function and drops its calls.
    [[gnu::always_inline]] void PrefetchWhere(Id id) const {
        __builtin_prefetch(m_where.data() + id);
    }

    // Prefetches the head, the ids and the ends of the leaf that holds id,
    // what a TextOf of id reads before the text; after a PrefetchWhere of id.
    [[gnu::always_inline]] void PrefetchLeafOf(Id id) const {
        const TreeLeaf* leaf = LeafOf(id);
        const char* end = reinterpret_cast<const char*>(std::end(leaf->ends));
        for (const char* at = reinterpret_cast<const char*>(leaf); at < end; at += 64) {
            __builtin_prefetch(at);
        }
    }

    // Prefetches the text of id, after a PrefetchLeafOf of id.
    [[gnu::always_inline]] void PrefetchTextOf(Id id) const {
        const TreeLeaf* leaf = LeafOf(id);
        __builtin_prefetch(leaf->bytes + leaf->Start(SlotOf(leaf, id)));
    }

    // Calls visit with the index, id and text of each of up to count items
    // from first on, until visit returns false. An invalid first visits
    // nothing.
    void Visit(int32_t first, int32_t count,
               const std::function<bool(int32_t, Id, std::string_view)>& visit) const;

    // What a scan asks of an item's head before it reads the text. A head
    // whose bytes are all up to 0x7F passes when (head & mask) == wanted and
    // not leadAboveAscii; one whose first byte above 0x7F is byte p passes
    // when its bytes before p agree with wanted under mask and, with
    // leadAboveAscii, p is 0. The caller's own test of the text decides.
    struct HeadTest {
        uint32_t wanted = 0;
        uint32_t mask = 0;
        bool leadAboveAscii = false;

        bool Passes(uint32_t head) const {
            const uint32_t high = head & 0x80808080u;
            if (high == 0) {
                return !leadAboveAscii && (head & mask) == wanted;
            }
            const int plain = std::countr_zero(high) / 8;
            const uint32_t before = plain == 0 ? 0 : mask & ((1u << (8 * plain)) - 1);
            return (head & before) == (wanted & before) && (!leadAboveAscii || plain == 0);
        }
    };

    // A walk over items in order that gives those whose head passes a test.
    class Scanner {
    public:
        Scanner(const TreeLeaf* leaf, int slot, int32_t index, int32_t end, const HeadTest& test)
            : m_leaf(leaf), m_slot(slot), m_index(index), m_end(end), m_test(test) {
            if (m_leaf != nullptr) {
                PrefetchAhead(m_leaf, 1);
            }
        }

        // The next item whose head passes, with its index and its text (valid
        // until the tree changes); false once the walk is over.
        bool Next(int32_t& index, std::string_view& text) {
            while (m_leaf != nullptr && m_index < m_end) {
                const int stop =
                    static_cast<int>(std::min<int64_t>(m_leaf->count, m_slot + (m_end - m_index)));
                while (m_slot < stop) {
                    if (m_slot % kBlock == 0 && m_slot + kBlock <= stop &&
                        !BlockMayPass(m_leaf->heads + m_slot)) {
                        m_slot += kBlock;
                        m_index += kBlock;
                        continue;
                    }
                    if (m_test.Passes(m_leaf->heads[m_slot])) {
                        index = m_index++;
                        text = m_leaf->TextAt(m_slot++);
                        return true;
                    }
                    ++m_slot;
                    ++m_index;
                }
                if (m_index >= m_end) {
                    break;
                }
                m_leaf = m_leaf->next;
                m_slot = 0;
                if (m_leaf != nullptr) {
                    PrefetchAhead(m_leaf, m_leaf->slot == 0 ? 1 : kLeavesAhead);
                }
            }
            return false;
        }

    private:
        // The heads and links of the leaves from ahead to kLeavesAhead places
        // after leaf under its parent come from memory while leaf's are
        // tested, so that a scan waits for several leaves side by side
        // instead of one after another. Once a leaf, so out of line.
        static constexpr int kLeavesAhead = 8;
        static void PrefetchAhead(const TreeLeaf* leaf, int ahead);

        // Whether any of the kBlock heads from heads on may pass: four at a
        // time side by side in the vector registers, so that a block of which
        // none passes (most, in a search that finds little) costs a few
        // instructions. A head with a byte above 0x7F may pass.
        static constexpr int kBlock = 16;
        using Lanes = int32_t __attribute__((vector_size(16)));
        static constexpr int kLanes = sizeof(Lanes) / sizeof(int32_t);
        bool BlockMayPass(const uint32_t* heads) const {
            const Lanes high = Lanes{} + static_cast<int32_t>(0x80808080u);
            Lanes may{};
            for (int at = 0; at < kBlock; at += kLanes) {
                Lanes lanes;
                std::memcpy(&lanes, heads + at, sizeof lanes);
                may |= (lanes & high) | (((lanes & m_mask) == m_wanted) & m_plain);
            }
            uint64_t words[sizeof may / sizeof(uint64_t)];
            std::memcpy(words, &may, sizeof words);
            return (words[0] | words[1]) != 0;
        }

        const TreeLeaf* m_leaf;
        int m_slot;
        int32_t m_index;
        int32_t m_end;
        HeadTest m_test;
        // The test's mask and wanted bytes in every lane, and all ones where
        // a head of plain ASCII may pass.
        Lanes m_mask = Lanes{} + static_cast<int32_t>(m_test.mask);
        Lanes m_wanted = Lanes{} + static_cast<int32_t>(m_test.wanted);
        Lanes m_plain = Lanes{} + (m_test.leadAboveAscii ? 0 : -1);
    };

    // A walk over count items from first on (an invalid first walks none)
    // that gives those whose head passes test.
    Scanner Scan(int32_t first, int32_t count, const HeadTest& test) const;

    // Whether a quarter of the ids are free, so that renumbering the items
    // would give back a good part of the memory kept by id, here and in
    // arrays by id.
    bool IdsSparse() const {
        return m_where.size() >= StoreTuning::Current().renumberFromIds &&
               static_cast<size_t>(m_count) * 4 < m_where.size() * 3;
    }

    // Whether an id below IdBound() is free: the items could do with fewer.
    bool HasFreeIds() const { return !m_free.Empty(); }

    // The lowest free id, which a new item takes next; while HasFreeIds().
    Id LowestFreeId() const { return m_free.Lowest(); }

    // Gives back the last id when no item holds it; returns whether it did.
    // O(1).
    bool ShedFreeId();

    // Gives the item that holds the last id the free id to instead, and gives
    // back the last id, in O(1); the item's place, text and reads stay as
    // they are.
    void MoveLastItem(Id to);

    // Gives back the memory of the table of ids beyond IdBound(), part bytes
    // a call (StoreTuning::releasedBytesPerPart), and returns true once none
    // is left beyond its last page.
    bool ShrinkIds(size_t part);

    // Removes every item and gives back the memory of the ids.
    void Clear();

    // Gives back the memory of up to leaves of the tree's leaves, the last
    // first, and once none is left that of its inner nodes and ids: for a
    // tree freed a part at a time. Until it returns true the tree may only be
    // released further or destroyed; then it is empty.
    bool ReleaseSome(int leaves);

    // The memory the tree holds: its nodes, the leaves' buffers, the texts of
    // their own and the table of ids, in O(1): the leaves' part is counted
    // as they change.
    uint64_t MemoryBytes() const;

    // Checks the invariants above, and adds up the items' text lengths into
    // textBytes; on failure says what is wrong in why.
    bool CheckInvariants(std::string* why, uint64_t* textBytes) const;

private:
    using NodeBase = TreeNode;
    using Inner = TreeInner;
    struct Place {
        TreeLeaf* leaf = nullptr;
        int slot = 0;
    };

    // Ids keep no slot of their own, so that shifting a leaf touches only the
    // leaf: a count without branches over the leaf's ids. Entries from count
    // on hold kNoId, so the count runs over them all.
    static int SlotOf(const TreeLeaf* leaf, Id id) {
        int slot = 0;
        for (int k = 0; k < kLeafFanout; ++k) {
            slot += leaf->ids[k] == id ? k : 0;
        }
        Q_ASSERT(leaf->ids[slot] == id);
        return slot;
    }
    Place Locate(int32_t index) const;
    Place Descend(int32_t index) const;
    TreeLeaf* FindLeaf(int32_t position, int32_t& offset) const;
    TreeLeaf* SplitLeaf(TreeLeaf* leaf, int keep, size_t room);
    void SplitInner(Inner* inner);
    void InsertChild(Inner* parent, int at, NodeBase* child, int32_t size);
    void AddRoot(NodeBase* left, int32_t leftSize, NodeBase* right, int32_t rightSize);
    void RemoveNode(NodeBase* node);
    void MergeIfUnderfull(NodeBase* node);
    void FreeNode(NodeBase* node);
    // A new empty leaf in the pool, and what frees it there.
    struct LeafDeleter {
        CountedTree* tree;
        void operator()(TreeLeaf* leaf) const { tree->DeleteLeaf(leaf); }
    };
    using LeafPtr = std::unique_ptr<TreeLeaf, LeafDeleter>;
    LeafPtr NewLeaf();
    void DeleteLeaf(TreeLeaf* leaf);
    uint64_t FirstKey(const NodeBase* node) const;
    void FirstChanged(NodeBase* node);
    static std::string_view FirstText(const NodeBase* node);
    // UpperBound's descent, choosing children by the keys too with byKeys.
    template <typename Compare>
    int32_t UpperBoundBy(std::string_view text, const Compare& compare, bool byKeys) const;
    class Accounted;
    static uint64_t LeafBytes(const TreeLeaf* leaf);
    Id NewId();
    void FreeId(Id id);
    // An id's entry holds its leaf's number (LeafPool), or kFreeEntry for a
    // free id; ids and leaf numbers take 31 bits.
    static constexpr uint32_t kFreeEntry = uint32_t{1} << 31;
    static constexpr Id kMaxIds = kFreeEntry - 1;
    static bool IsFree(uint32_t entry) { return (entry & kFreeEntry) != 0; }
    [[gnu::always_inline]] TreeLeaf* LeafOf(Id id) const {
        Q_ASSERT(id < m_where.size() && !IsFree(m_where[id]));
        return static_cast<TreeLeaf*>(m_leafPool.At(m_where[id]));
    }

    NodeBase* m_root = nullptr;
    TreeLeaf* m_last = nullptr;
    HeadFunction m_headOf;
    KeyFunction m_keyOf;
    int32_t m_count = 0;
    // The leaf of each id, and which ids are free.
    GrowingArray<uint32_t> m_where;
    FreeIds m_free;
    // The leaves themselves, side by side (LeafPool).
    LeafPool m_leafPool{sizeof(TreeLeaf)};
    // The memory of the leaves' buffers and texts of their own (LeafBytes),
    // and the number of leaves.
    uint64_t m_leafBytes = 0;
    size_t m_leaves = 0;
    // ReleaseSome has begun: the inner nodes may name freed leaves.
    bool m_releasing = false;
    // Where the item last read lies, until the tree changes (see "Kept for
    // speed" above).
    mutable TreeLeaf* m_cachedLeaf = nullptr;
    mutable int m_cachedSlot = 0;
    mutable int32_t m_cachedIndex = -1;
    // Forgets the place read last.
    void Forget() const { m_cachedLeaf = nullptr; }
};
