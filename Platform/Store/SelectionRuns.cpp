// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Store/SelectionRuns.h"

#include <QtGlobal>

#include <utility>

SelectionRuns::Ref SelectionRuns::Make(int32_t length, bool selected) {
    if (length <= 0) {
        return kNil;
    }
    Ref ref = m_free;
    if (ref != kNil) {
        m_free = At(ref).left;
    } else {
        m_nodes.emplace_back();
        ref = static_cast<Ref>(m_nodes.size() - 1);
    }
    // xorshift32: priorities need only be spread, not unpredictable.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    Node& node = At(ref);
    node = Node{};
    node.priority = m_seed;
    node.length = length;
    node.isSelected = selected;
    Pull(ref);
    return ref;
}

void SelectionRuns::Free(Ref ref) {
    At(ref).left = m_free;
    m_free = ref;
}

void SelectionRuns::FreeTree(Ref ref) {
    if (ref == kNil) {
        return;
    }
    std::vector<Ref> pending{ref};
    while (!pending.empty()) {
        const Ref current = pending.back();
        pending.pop_back();
        const Node& node = At(current);
        if (node.left != kNil) {
            pending.push_back(node.left);
        }
        if (node.right != kNil) {
            pending.push_back(node.right);
        }
        Free(current);
    }
}

void SelectionRuns::Pull(Ref ref) {
    Node& node = At(ref);
    node.span = node.length + SpanOf(node.left) + SpanOf(node.right);
    node.selected =
        (node.isSelected ? node.length : 0) + SelectedOf(node.left) + SelectedOf(node.right);
}

// Cuts the run that position falls inside, if any, in two, so that a run
// starts at position: the first part stays where it is and the rest goes in
// as a run of its own, as an insert would put it, so that the order by
// priority holds.
void SelectionRuns::Cut(int32_t position) {
    std::vector<Ref> path;
    int32_t offset = position;
    for (Ref ref = m_root; ref != kNil;) {
        path.push_back(ref);
        const Node& node = At(ref);
        const int32_t start = SpanOf(node.left);
        if (offset < start) {
            ref = node.left;
        } else if (offset >= start + node.length) {
            offset -= start + node.length;
            ref = node.right;
        } else {
            if (offset == start) {
                return;
            }
            const int32_t rest = start + node.length - offset;
            const bool selected = node.isSelected;
            At(ref).length -= rest;
            for (const Ref on : path) {
                At(on).span -= rest;
                At(on).selected -= selected ? rest : 0;
            }
            Ref before = kNil;
            Ref after = kNil;
            Split(m_root, position, before, after);
            m_root = Merge(Merge(before, Make(rest, selected)), after);
            return;
        }
    }
}

// Cuts tree into the runs of its first position items and the rest; a run
// starts at position (Cut).
void SelectionRuns::Split(Ref tree, int32_t position, Ref& before, Ref& after) {
    if (tree == kNil) {
        before = after = kNil;
        return;
    }
    const int32_t start = SpanOf(At(tree).left);
    if (position <= start) {
        Ref left = kNil;
        Split(At(tree).left, position, before, left);
        At(tree).left = left;
        Pull(tree);
        after = tree;
    } else {
        Q_ASSERT(position >= start + At(tree).length);
        Ref right = kNil;
        Split(At(tree).right, position - start - At(tree).length, right, after);
        At(tree).right = right;
        Pull(tree);
        before = tree;
    }
}

// Cuts the runs of length items from first on out of the tree, leaving the
// runs before them in before and those after them in after.
SelectionRuns::Ref SelectionRuns::TakeOut(int32_t first, int32_t length, Ref& before, Ref& after) {
    Cut(first);
    Cut(first + length);
    Ref rest = kNil;
    Ref taken = kNil;
    Split(m_root, first, before, rest);
    Split(rest, length, taken, after);
    m_root = kNil;
    return taken;
}

SelectionRuns::Ref SelectionRuns::Merge(Ref before, Ref after) {
    if (before == kNil || after == kNil) {
        return before == kNil ? after : before;
    }
    if (At(before).priority >= At(after).priority) {
        const Ref right = Merge(At(before).right, after);
        At(before).right = right;
        Pull(before);
        return before;
    }
    const Ref left = Merge(before, At(after).left);
    At(after).left = left;
    Pull(after);
    return after;
}

// Merges two trees of runs, joining the last run of before and the first of
// after into one when both are selected or both are not.
SelectionRuns::Ref SelectionRuns::Join(Ref before, Ref after) {
    if (before == kNil || after == kNil) {
        return before == kNil ? after : before;
    }
    Ref last = before;
    while (At(last).right != kNil) {
        last = At(last).right;
    }
    Ref first = after;
    while (At(first).left != kNil) {
        first = At(first).left;
    }
    if (At(last).isSelected != At(first).isSelected) {
        return Merge(before, after);
    }
    const int32_t length = At(first).length;
    const bool selected = At(first).isSelected;
    Ref head = kNil;
    Ref rest = kNil;
    Split(after, length, head, rest);
    Free(head);
    // The last run grows by the first run's items, and so does every
    // subtree on the way down to it.
    for (Ref ref = before; ref != kNil; ref = At(ref).right) {
        At(ref).span += length;
        At(ref).selected += selected ? length : 0;
        if (At(ref).right == kNil) {
            At(ref).length += length;
        }
    }
    return Merge(before, rest);
}

// With no runs, every item is unselected: one run of them, so that the
// general operations apply.
void SelectionRuns::Materialise() {
    if (m_root == kNil) {
        m_root = Make(m_count, false);
    }
}

// A list without a selection keeps no runs.
void SelectionRuns::DropIfUnselected() {
    if (m_root != kNil && At(m_root).selected == 0) {
        SetAll(false);
    }
}

int32_t SelectionRuns::SelectedCount() const {
    return SelectedOf(m_root);
}

bool SelectionRuns::IsSelected(int32_t index) const {
    if (index < 0 || index >= m_count) {
        return false;
    }
    Ref ref = m_root;
    while (ref != kNil) {
        const Node& node = At(ref);
        const int32_t start = SpanOf(node.left);
        if (index < start) {
            ref = node.left;
        } else if (index < start + node.length) {
            return node.isSelected;
        } else {
            index -= start + node.length;
            ref = node.right;
        }
    }
    return false;
}

int32_t SelectionRuns::SelectedBefore(int32_t index) const {
    int32_t selected = 0;
    Ref ref = m_root;
    while (ref != kNil && index > 0) {
        const Node& node = At(ref);
        const int32_t start = SpanOf(node.left);
        if (index <= start) {
            ref = node.left;
            continue;
        }
        selected += SelectedOf(node.left);
        const int32_t inRun = index - start < node.length ? index - start : node.length;
        selected += node.isSelected ? inRun : 0;
        index -= start + node.length;
        ref = node.right;
    }
    return selected;
}

int32_t SelectionRuns::NthSelected(int32_t k) const {
    if (k < 0 || k >= SelectedCount()) {
        return -1;
    }
    int32_t base = 0;
    Ref ref = m_root;
    while (ref != kNil) {
        const Node& node = At(ref);
        if (k < SelectedOf(node.left)) {
            ref = node.left;
            continue;
        }
        k -= SelectedOf(node.left);
        base += SpanOf(node.left);
        if (node.isSelected) {
            if (k < node.length) {
                return base + k;
            }
            k -= node.length;
        }
        base += node.length;
        ref = node.right;
    }
    return -1;
}

int32_t SelectionRuns::NextSelected(int32_t from) const {
    if (from < 0) {
        from = 0;
    }
    if (from >= m_count) {
        return -1;
    }
    return NthSelected(SelectedBefore(from));
}

bool SelectionRuns::Insert(int32_t position, bool selected) {
    if (position < 0 || position > m_count) {
        return false;
    }
    if (m_root == kNil && !selected) {
        ++m_count;
        return true;
    }
    Materialise();
    Cut(position);
    Ref before = kNil;
    Ref after = kNil;
    Split(m_root, position, before, after);
    m_root = Join(Join(before, Make(1, selected)), after);
    ++m_count;
    return true;
}

bool SelectionRuns::Erase(int32_t index) {
    if (index < 0 || index >= m_count) {
        return false;
    }
    --m_count;
    if (m_root == kNil) {
        return false;
    }
    Ref before = kNil;
    Ref after = kNil;
    const Ref item = TakeOut(index, 1, before, after);
    const bool wasSelected = At(item).isSelected;
    Free(item);
    m_root = Join(before, after);
    DropIfUnselected();
    return wasSelected;
}

bool SelectionRuns::Set(int32_t first, int32_t last, bool selected) {
    if (first < 0 || last < first || last >= m_count) {
        return false;
    }
    if (m_root == kNil && !selected) {
        return false;
    }
    Materialise();
    const int32_t length = last - first + 1;
    Ref before = kNil;
    Ref after = kNil;
    const Ref middle = TakeOut(first, length, before, after);
    const int32_t was = SelectedOf(middle);
    FreeTree(middle);
    m_root = Join(Join(before, Make(length, selected)), after);
    DropIfUnselected();
    return selected ? was < length : was > 0;
}

bool SelectionRuns::SetAll(bool selected) {
    const int32_t was = SelectedCount();
    m_nodes.resize(1);
    // The room of many runs goes back once they are gone.
    if (m_nodes.capacity() > kKeptNodes) {
        m_nodes.shrink_to_fit();
    }
    m_free = kNil;
    m_root = selected ? Make(m_count, true) : kNil;
    return selected ? was < m_count : was > 0;
}

void SelectionRuns::Clear() {
    m_count = 0;
    SetAll(false);
}

bool SelectionRuns::CheckNode(Ref ref, uint32_t bound, bool& lastSelected, bool& first,
                              int32_t& items, std::string* why) const {
    const Node& node = At(ref);
    auto fail = [&](const char* what) {
        if (why != nullptr) {
            *why = what;
        }
        return false;
    };
    if (node.priority > bound) {
        return fail("a run's priority is above its parent's");
    }
    if (node.left != kNil &&
        !CheckNode(node.left, node.priority, lastSelected, first, items, why)) {
        return false;
    }
    if (node.length <= 0) {
        return fail("a run is empty");
    }
    if (!first && lastSelected == node.isSelected) {
        return fail("two neighbouring runs are alike");
    }
    first = false;
    lastSelected = node.isSelected;
    items += node.length;
    if (node.right != kNil &&
        !CheckNode(node.right, node.priority, lastSelected, first, items, why)) {
        return false;
    }
    if (node.span != node.length + SpanOf(node.left) + SpanOf(node.right) ||
        node.selected !=
            (node.isSelected ? node.length : 0) + SelectedOf(node.left) + SelectedOf(node.right)) {
        return fail("a run's totals do not count its subtree");
    }
    return true;
}

bool SelectionRuns::CheckInvariants(std::string* why) const {
    if (m_root == kNil) {
        return true;
    }
    bool lastSelected = false;
    bool first = true;
    int32_t items = 0;
    if (!CheckNode(m_root, UINT32_MAX, lastSelected, first, items, why)) {
        return false;
    }
    const char* wrong = nullptr;
    if (items != m_count) {
        wrong = "the runs do not cover the list";
    } else if (SelectedCount() == 0) {
        wrong = "runs are kept without a selection";
    }
    if (wrong != nullptr && why != nullptr) {
        *why = wrong;
    }
    return wrong == nullptr;
}
