// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Which items of a list are selected, kept as runs: the list is cut into
// alternating runs of unselected and selected items, each one node of a
// treap ordered by position, whose nodes know how many items and how many
// selected items lie under them. Positions are never stored, so an item
// inserted or removed moves every later run without touching it.
//
// Invariants (CheckInvariants): the runs cover Count() items; no run is
// empty and two neighbouring runs differ; each node's totals count its
// subtree; a node's priority is at most its parent's; with no item selected
// there are no runs at all, so that a list without a selection pays one
// counter for each insert and removal.
//
// Costs with r runs: Insert, Erase, IsSelected, SelectedBefore and
// NthSelected O(log r) expected; Set O(log r) plus the runs it covers, each
// of which was made by an earlier call (amortised O(log r)); SetAll and
// Clear O(1); SelectedCount O(1); a walk over k runs O(log r + k). Memory
// O(r), never an entry per selected item.
class SelectionRuns {
public:
    // The number of items the runs cover.
    int32_t Count() const { return m_count; }

    // The number of selected items.
    int32_t SelectedCount() const;

    // Whether the item at index is selected; false for an index outside the
    // list.
    bool IsSelected(int32_t index) const;

    // The number of selected items before index (0 to Count()).
    int32_t SelectedBefore(int32_t index) const;

    // The index of selected item k (0 to SelectedCount() - 1) in list order,
    // or -1 for another k.
    int32_t NthSelected(int32_t k) const;

    // The first selected index at or after from, or -1 when none is.
    int32_t NextSelected(int32_t from) const;

    // Inserts an item, selected or not, at position (0 to Count()); later
    // items move down. Another position changes nothing and returns false.
    bool Insert(int32_t position, bool selected);

    // Removes the item at index and returns whether it was selected; an
    // invalid index changes nothing and returns false.
    bool Erase(int32_t index);

    // Selects or deselects the items first to last, both included (0 <= first
    // <= last < Count()), and returns whether any of them changed; another
    // range changes nothing and returns false.
    bool Set(int32_t first, int32_t last, bool selected);

    // Selects or deselects every item; returns whether any changed.
    bool SetAll(bool selected);

    // Removes every item.
    void Clear();

    // Calls visit with the first index and the length of each run of
    // selected items that ends after from, in order, the first one cut to
    // start at from, until visit returns false.
    template <typename Visit> void VisitSelected(int32_t from, Visit visit) const;

    // The memory the runs hold.
    uint64_t MemoryBytes() const { return m_nodes.capacity() * sizeof(Node); }

    // Checks the invariants above; on failure says what is wrong in why.
    bool CheckInvariants(std::string* why = nullptr) const;

private:
    using Ref = uint32_t;
    static constexpr Ref kNil = 0;
    static constexpr size_t kKeptNodes = 4096;
    struct Node {
        Ref left = kNil;
        Ref right = kNil;
        uint32_t priority = 0;
        int32_t length = 0;
        // The items and the selected items of the subtree.
        int32_t span = 0;
        int32_t selected = 0;
        bool isSelected = false;
    };

    Node& At(Ref ref) { return m_nodes[ref]; }
    const Node& At(Ref ref) const { return m_nodes[ref]; }
    int32_t SpanOf(Ref ref) const { return ref == kNil ? 0 : m_nodes[ref].span; }
    int32_t SelectedOf(Ref ref) const { return ref == kNil ? 0 : m_nodes[ref].selected; }
    Ref Make(int32_t length, bool selected);
    void Free(Ref ref);
    void FreeTree(Ref ref);
    void Pull(Ref ref);
    void Cut(int32_t position);
    void Split(Ref tree, int32_t position, Ref& before, Ref& after);
    Ref TakeOut(int32_t first, int32_t length, Ref& before, Ref& after);
    Ref Merge(Ref before, Ref after);
    Ref Join(Ref before, Ref after);
    void Materialise();
    void DropIfUnselected();
    bool CheckNode(Ref ref, uint32_t bound, bool& lastSelected, bool& first, int32_t& items,
                   std::string* why) const;

    // Node 0 is the nil node; freed nodes are chained through left.
    std::vector<Node> m_nodes = std::vector<Node>(1);
    Ref m_free = kNil;
    Ref m_root = kNil;
    int32_t m_count = 0;
    uint32_t m_seed = 0x9E3779B9u;
};

template <typename Visit> void SelectionRuns::VisitSelected(int32_t from, Visit visit) const {
    if (m_root == kNil || from >= m_count) {
        return;
    }
    from = from < 0 ? 0 : from;
    // The nodes still to visit, each with the index of its subtree's first
    // item, nearest first.
    std::vector<std::pair<Ref, int32_t>> pending;
    Ref ref = m_root;
    int32_t base = 0;
    while (ref != kNil) {
        const Node& node = At(ref);
        const int32_t start = base + SpanOf(node.left);
        if (from < start) {
            pending.emplace_back(ref, base);
            ref = node.left;
        } else if (from < start + node.length) {
            pending.emplace_back(ref, base);
            break;
        } else {
            base = start + node.length;
            ref = node.right;
        }
    }
    while (!pending.empty()) {
        const auto [current, subtreeBase] = pending.back();
        pending.pop_back();
        const Node& node = At(current);
        const int32_t start = subtreeBase + SpanOf(node.left);
        if (node.isSelected) {
            const int32_t first = start > from ? start : from;
            if (!visit(first, start + node.length - first)) {
                return;
            }
        }
        int32_t childBase = start + node.length;
        for (Ref child = node.right; child != kNil; child = At(child).left) {
            pending.emplace_back(child, childBase);
        }
    }
}
