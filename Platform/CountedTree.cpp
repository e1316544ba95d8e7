// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/CountedTree.h"

#include "Platform/CaseFolding.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <vector>

// A node: a leaf of items, or an inner node of children.
struct CountedTree::NodeBase {
    Inner* parent;
    int32_t count; // items of a leaf, or children of an inner node
    uint16_t slot; // place in the parent
    bool isLeaf;
    // Whether an inner node's children are leaves (every leaf lies at the same
    // depth), so that a descent never reads a leaf's header.
    bool leafChildren;
};

// Leaves are chained in list order, for sequential reads. heads[j] holds the
// first four bytes of item j's text, so that a prefix search passes over the
// items that cannot match without reading them.
struct TreeLeaf : CountedTree::NodeBase {
    TreeLeaf* prev;
    TreeLeaf* next;
    StoredItem* items[CountedTree::kFanout];
    uint32_t heads[CountedTree::kFanout];
};

// ends[j] is the number of items under children[0] to children[j], so that
// a descent and a rank read one entry a level; the entries from count on hold
// kNoEnd, so that a descent counts over the whole array without a bound.
struct CountedTree::Inner : NodeBase {
    static constexpr int32_t kNoEnd = INT32_MAX;

    int32_t ends[kFanout];
    NodeBase* children[kFanout];

    Inner() : NodeBase{nullptr, 0, 0, false, false}, children{} {
        std::fill(std::begin(ends), std::end(ends), kNoEnd);
    }
    // The items under the children before child j.
    int32_t Before(int j) const { return j == 0 ? 0 : ends[j - 1]; }
    // The items under child j.
    int32_t SizeOf(int j) const { return ends[j] - Before(j); }
    // The items under every child.
    int32_t Total() const { return count == 0 ? 0 : ends[count - 1]; }
    // Adds delta items to child j.
    void Grow(int j, int32_t delta) {
        for (int k = j; k < count; ++k) {
            ends[k] += delta;
        }
    }
    // The child that holds item index (0 to Total() - 1): a count without
    // branches, which the compiler turns into a few vector compares.
    int ChildOf(int32_t index) const {
        int j = 0;
        for (int k = 0; k < kFanout; ++k) {
            j += ends[k] <= index ? 1 : 0;
        }
        return j;
    }
};

CountedTree::~CountedTree() {
    Clear([](StoredItem*) {});
}

int CountedTree::SlotOf(const StoredItem* item) {
    // Items keep no place of their own, so that shifting a leaf touches only
    // the leaf, not the items that move within it.
    const TreeLeaf* leaf = item->leaf;
    int slot = 0;
    while (leaf->items[slot] != item) {
        ++slot;
    }
    return slot;
}

int32_t CountedTree::Rank(const StoredItem* item) {
    int32_t rank = SlotOf(item);
    for (const NodeBase* node = item->leaf; node->parent != nullptr; node = node->parent) {
        rank += node->parent->Before(node->slot);
    }
    return rank;
}

int32_t CountedTree::RankOf(const StoredItem* item) const {
    if (m_cachedLeaf != nullptr && m_cachedLeaf->items[m_cachedSlot] == item) {
        return m_cachedIndex;
    }
    if (item != m_rankedItem) {
        m_rankedItem = item;
        m_rankedIndex = Rank(item);
    }
    return m_rankedIndex;
}

const StoredItem* CountedTree::AfterLastRead(int ahead) const {
    Q_ASSERT(ahead == 1 || ahead == 2);
    if (m_cachedLeaf == nullptr) {
        return nullptr;
    }
    const int slot = m_cachedSlot + ahead;
    if (slot < m_cachedLeaf->count) {
        return m_cachedLeaf->items[slot];
    }
    const TreeLeaf* next = m_cachedLeaf->next;
    const int nextSlot = slot - m_cachedLeaf->count;
    return next != nullptr && nextSlot < next->count ? next->items[nextSlot] : nullptr;
}

StoredItem* CountedTree::At(int32_t index) const {
    const Place place = Locate(index);
    return place.leaf != nullptr ? place.leaf->items[place.slot] : nullptr;
}

CountedTree::Place CountedTree::Locate(int32_t index) const {
    if (index < 0 || index >= m_count) {
        return {};
    }
    // Reading an item again, or the next one, as a save or a scan does, costs
    // no descent: the last place read is kept.
    if (m_cachedLeaf != nullptr) {
        if (index == m_cachedIndex) {
            return {m_cachedLeaf, m_cachedSlot};
        }
        if (index == m_cachedIndex + 1) {
            if (++m_cachedSlot == m_cachedLeaf->count) {
                m_cachedLeaf = m_cachedLeaf->next;
                m_cachedSlot = 0;
            }
            m_cachedIndex = index;
            return {m_cachedLeaf, m_cachedSlot};
        }
    }
    // The last item, which appends and their checks read, costs no descent.
    const Place place = index == m_count - 1 ? Place{m_last, m_last->count - 1} : Descend(index);
    m_cachedLeaf = place.leaf;
    m_cachedSlot = place.slot;
    m_cachedIndex = index;
    return place;
}

CountedTree::Place CountedTree::Descend(int32_t index) const {
    Q_ASSERT(index >= 0 && index < m_count);
    if (m_root->isLeaf) {
        return {static_cast<TreeLeaf*>(m_root), static_cast<int>(index)};
    }
    const Inner* inner = static_cast<const Inner*>(m_root);
    for (;;) {
        const int j = inner->ChildOf(index);
        index -= inner->Before(j);
        if (inner->leafChildren) {
            return {static_cast<TreeLeaf*>(inner->children[j]), static_cast<int>(index)};
        }
        inner = static_cast<const Inner*>(inner->children[j]);
    }
}

TreeLeaf* CountedTree::FindLeaf(int32_t position, int32_t& offset) const {
    NodeBase* node = m_root;
    while (!node->isLeaf) {
        Inner* inner = static_cast<Inner*>(node);
        int j = 0;
        while (j < inner->count - 1 && position > inner->ends[j]) {
            ++j;
        }
        position -= inner->Before(j);
        node = inner->children[j];
    }
    offset = position;
    return static_cast<TreeLeaf*>(node);
}

void CountedTree::AddRoot(NodeBase* left, int32_t leftSize, NodeBase* right, int32_t rightSize) {
    Inner* root = new Inner;
    root->leafChildren = left->isLeaf;
    root->count = 2;
    root->children[0] = left;
    root->children[1] = right;
    root->ends[0] = leftSize;
    root->ends[1] = leftSize + rightSize;
    left->parent = root;
    left->slot = 0;
    right->parent = root;
    right->slot = 1;
    m_root = root;
}

// Adds child, holding size items, to parent at position at; parent has room.
void CountedTree::InsertChild(Inner* parent, int at, NodeBase* child, int32_t size) {
    Q_ASSERT(parent->count < kFanout && at >= 0 && at <= parent->count);
    for (int j = parent->count; j > at; --j) {
        parent->children[j] = parent->children[j - 1];
        parent->ends[j] = parent->ends[j - 1] + size;
        parent->children[j]->slot = static_cast<uint16_t>(j);
    }
    parent->children[at] = child;
    parent->ends[at] = parent->Before(at) + size;
    child->parent = parent;
    child->slot = static_cast<uint16_t>(at);
    ++parent->count;
}

// Moves the second half of a full inner node into a new sibling. A full
// parent is split first, so every count stays right at every step.
void CountedTree::SplitInner(Inner* inner) {
    if (inner->parent != nullptr && inner->parent->count == kFanout) {
        SplitInner(inner->parent);
    }
    Inner* right = new Inner;
    right->leafChildren = inner->leafChildren;
    const int keep = inner->count / 2;
    const int32_t kept = inner->ends[keep - 1];
    const int32_t moved = inner->Total() - kept;
    for (int j = keep; j < inner->count; ++j) {
        const int k = j - keep;
        right->children[k] = inner->children[j];
        right->ends[k] = inner->ends[j] - kept;
        right->children[k]->parent = right;
        right->children[k]->slot = static_cast<uint16_t>(k);
        inner->ends[j] = Inner::kNoEnd;
    }
    right->count = inner->count - keep;
    inner->count = keep;
    if (inner->parent == nullptr) {
        AddRoot(inner, kept, right, moved);
        return;
    }
    inner->parent->Grow(inner->slot, -moved);
    InsertChild(inner->parent, inner->slot + 1, right, moved);
}

// Moves the items of a full leaf from keep on into a new leaf after it.
TreeLeaf* CountedTree::SplitLeaf(TreeLeaf* leaf, int keep) {
    Q_ASSERT(leaf->count == kFanout && keep > 0 && keep <= kFanout);
    if (leaf->parent != nullptr && leaf->parent->count == kFanout) {
        SplitInner(leaf->parent);
    }
    TreeLeaf* right = new TreeLeaf{};
    right->isLeaf = true;
    for (int j = keep; j < leaf->count; ++j) {
        StoredItem* item = leaf->items[j];
        right->items[j - keep] = item;
        right->heads[j - keep] = leaf->heads[j];
        item->leaf = right;
    }
    right->count = leaf->count - keep;
    leaf->count = keep;
    right->prev = leaf;
    right->next = leaf->next;
    if (leaf->next != nullptr) {
        leaf->next->prev = right;
    }
    leaf->next = right;
    if (m_last == leaf) {
        m_last = right;
    }
    if (leaf->parent == nullptr) {
        AddRoot(leaf, keep, right, right->count);
    } else {
        leaf->parent->Grow(leaf->slot, -right->count);
        InsertChild(leaf->parent, leaf->slot + 1, right, right->count);
    }
    return right;
}

void CountedTree::RemoveNode(NodeBase* node) {
    if (node->isLeaf) {
        TreeLeaf* leaf = static_cast<TreeLeaf*>(node);
        if (leaf->prev != nullptr) {
            leaf->prev->next = leaf->next;
        }
        if (leaf->next != nullptr) {
            leaf->next->prev = leaf->prev;
        }
        if (m_last == leaf) {
            m_last = leaf->prev;
        }
    }
    Inner* parent = node->parent;
    const int slot = node->slot;
    FreeNode(node);
    if (parent == nullptr) {
        m_root = nullptr;
        return;
    }
    // The node is empty by now, so the ends after it stay as they are.
    Q_ASSERT(parent->SizeOf(slot) == 0);
    for (int j = slot; j + 1 < parent->count; ++j) {
        parent->children[j] = parent->children[j + 1];
        parent->ends[j] = parent->ends[j + 1];
        parent->children[j]->slot = static_cast<uint16_t>(j);
    }
    --parent->count;
    parent->ends[parent->count] = Inner::kNoEnd;
    if (parent->count == 0) {
        RemoveNode(parent);
        return;
    }
    MergeIfUnderfull(parent);
    // A root with one child gives way to that child.
    while (m_root != nullptr && !m_root->isLeaf && m_root->count == 1) {
        Inner* root = static_cast<Inner*>(m_root);
        m_root = root->children[0];
        m_root->parent = nullptr;
        m_root->slot = 0;
        delete root;
    }
}

// Merges a node that fell below a quarter full with a neighbour of the same
// parent when both fit in half a node; the half-node bound keeps a merge from
// being split again by the next few inserts.
void CountedTree::MergeIfUnderfull(NodeBase* node) {
    Inner* parent = node->parent;
    if (parent == nullptr || node->count >= kFanout / 4 || parent->count < 2) {
        return;
    }
    const int at = node->slot > 0 ? node->slot - 1 : node->slot;
    NodeBase* left = parent->children[at];
    NodeBase* right = parent->children[at + 1];
    if (left->count + right->count > kFanout / 2) {
        return;
    }
    if (left->isLeaf) {
        auto* into = static_cast<TreeLeaf*>(left);
        auto* from = static_cast<TreeLeaf*>(right);
        for (int j = 0; j < from->count; ++j) {
            into->items[into->count + j] = from->items[j];
            into->heads[into->count + j] = from->heads[j];
            from->items[j]->leaf = into;
        }
    } else {
        auto* into = static_cast<Inner*>(left);
        auto* from = static_cast<Inner*>(right);
        const int32_t before = into->Total();
        for (int j = 0; j < from->count; ++j) {
            const int k = into->count + j;
            into->children[k] = from->children[j];
            into->ends[k] = before + from->ends[j];
            into->children[k]->parent = into;
            into->children[k]->slot = static_cast<uint16_t>(k);
        }
    }
    left->count += right->count;
    right->count = 0;
    parent->ends[at] = parent->ends[at + 1];
    Forget();
    RemoveNode(right);
}

void CountedTree::Insert(int32_t position, StoredItem* item) {
    Q_ASSERT(position >= 0 && position <= m_count && item != nullptr && item->leaf == nullptr);
    Forget();
    if (m_root == nullptr) {
        TreeLeaf* leaf = new TreeLeaf{};
        leaf->isLeaf = true;
        m_root = leaf;
        m_last = leaf;
    }
    int32_t offset = 0;
    // Appending, the commonest insert, goes straight to the last leaf.
    const bool append = position == m_count;
    TreeLeaf* leaf = append ? m_last : FindLeaf(position, offset);
    if (append) {
        offset = leaf->count;
    }
    if (leaf->count == kFanout) {
        // An append starts a new leaf, so that a loaded list has full leaves;
        // an insert elsewhere splits the leaf in half.
        TreeLeaf* right = SplitLeaf(leaf, append ? kFanout : kFanout / 2);
        if (offset > leaf->count || (append && offset == leaf->count)) {
            offset -= leaf->count;
            leaf = right;
        }
    }
    std::memmove(&leaf->items[offset + 1], &leaf->items[offset],
                 sizeof(StoredItem*) * static_cast<size_t>(leaf->count - offset));
    std::memmove(&leaf->heads[offset + 1], &leaf->heads[offset],
                 sizeof(uint32_t) * static_cast<size_t>(leaf->count - offset));
    leaf->items[offset] = item;
    leaf->heads[offset] = CaseFolding::HeadOf(item->Text());
    item->leaf = leaf;
    ++leaf->count;
    for (NodeBase* node = leaf; node->parent != nullptr; node = node->parent) {
        node->parent->Grow(node->slot, 1);
    }
    ++m_count;
}

StoredItem* CountedTree::Take(int32_t index) {
    const Place place = Locate(index);
    if (place.leaf == nullptr) {
        return nullptr;
    }
    TreeLeaf* leaf = place.leaf;
    const int at = place.slot;
    StoredItem* item = leaf->items[at];
    Forget();
    std::memmove(&leaf->items[at], &leaf->items[at + 1],
                 sizeof(StoredItem*) * static_cast<size_t>(leaf->count - at - 1));
    std::memmove(&leaf->heads[at], &leaf->heads[at + 1],
                 sizeof(uint32_t) * static_cast<size_t>(leaf->count - at - 1));
    --leaf->count;
    for (NodeBase* node = leaf; node->parent != nullptr; node = node->parent) {
        node->parent->Grow(node->slot, -1);
    }
    --m_count;
    if (leaf->count == 0) {
        RemoveNode(leaf);
    } else {
        // The item that now holds index is the one a scan that removes as it
        // goes reads next: it costs no descent, unless a merge moves it.
        if (at < leaf->count) {
            m_cachedLeaf = leaf;
            m_cachedSlot = at;
            m_cachedIndex = index;
        } else if (leaf->next != nullptr) {
            m_cachedLeaf = leaf->next;
            m_cachedSlot = 0;
            m_cachedIndex = index;
        }
        MergeIfUnderfull(leaf);
    }
    item->leaf = nullptr;
    return item;
}

void CountedTree::FreeNode(NodeBase* node) {
    if (node->isLeaf) {
        delete static_cast<TreeLeaf*>(node);
    } else {
        delete static_cast<Inner*>(node);
    }
}

void CountedTree::Clear(const std::function<void(StoredItem*)>& release) {
    std::vector<NodeBase*> stack;
    if (m_root != nullptr) {
        stack.push_back(m_root);
    }
    while (!stack.empty()) {
        NodeBase* node = stack.back();
        stack.pop_back();
        if (node->isLeaf) {
            TreeLeaf* leaf = static_cast<TreeLeaf*>(node);
            for (int j = 0; j < leaf->count; ++j) {
                release(leaf->items[j]);
            }
        } else {
            Inner* inner = static_cast<Inner*>(node);
            for (int j = 0; j < inner->count; ++j) {
                stack.push_back(inner->children[j]);
            }
        }
        FreeNode(node);
    }
    m_root = nullptr;
    m_last = nullptr;
    Forget();
    m_count = 0;
}

void CountedTree::Visit(int32_t first, int32_t count,
                        const std::function<bool(int32_t, const StoredItem*)>& visit) const {
    const Place place = Locate(first);
    const TreeLeaf* leaf = place.leaf;
    int slot = place.slot;
    for (int32_t i = 0; leaf != nullptr && i < count; ++i) {
        if (!visit(first + i, leaf->items[slot])) {
            return;
        }
        if (++slot == leaf->count) {
            leaf = leaf->next;
            slot = 0;
        }
    }
}

int32_t CountedTree::ScanPrefix(int32_t first, int32_t count, std::u32string_view key) const {
    const Place place = Locate(first);
    const TreeLeaf* leaf = place.leaf;
    int slot = place.slot;
    int32_t index = first;
    const int32_t end = first + count;
    // The prefix's leading ASCII characters (at most four), as the heads hold
    // them. An item can match only if its head agrees with them up to its
    // first byte beyond ASCII (a character that may fold to anything, and
    // after which the bytes no longer line up); ASCII folds only to ASCII.
    int ascii = 0;
    uint32_t wanted = 0;
    while (ascii < 4 && ascii < static_cast<int>(key.size()) && key[ascii] < 0x80) {
        wanted |= static_cast<uint32_t>(key[ascii]) << (8 * ascii);
        ++ascii;
    }
    const uint32_t mask = ascii == 4 ? 0xFFFFFFFFu : (1u << (8 * ascii)) - 1;
    const bool startsBeyondAscii = !key.empty() && ascii == 0;
    auto candidate = [&](uint32_t head) {
        const uint32_t high = head & 0x80808080u;
        if (high == 0) {
            return !startsBeyondAscii && (head & mask) == wanted;
        }
        const int plain = std::countr_zero(high) / 8;
        const uint32_t before = plain == 0 ? 0 : mask & ((1u << (8 * plain)) - 1);
        return (head & before) == (wanted & before) && (!startsBeyondAscii || plain == 0);
    };
    while (leaf != nullptr && index < end) {
        // The items lie apart in memory: asking for all the candidates of a
        // leaf at once overlaps their cache misses, which dominate a scan.
        for (int k = slot; k < leaf->count; ++k) {
            if (candidate(leaf->heads[k])) {
                __builtin_prefetch(leaf->items[k]);
            }
        }
        for (; slot < leaf->count && index < end; ++slot, ++index) {
            if (candidate(leaf->heads[slot]) &&
                CaseFolding::StartsWithKey(leaf->items[slot]->Text(), key)) {
                return index;
            }
        }
        leaf = leaf->next;
        slot = 0;
    }
    return -1;
}

bool CountedTree::CheckInvariants(std::string* why, uint64_t* textBytes) const {
    auto fail = [&](const std::string& what) {
        if (why != nullptr) {
            *why = what;
        }
        return false;
    };
    std::vector<const TreeLeaf*> leaves;
    uint64_t bytes = 0;
    std::function<int32_t(const NodeBase*)> walk = [&](const NodeBase* node) -> int32_t {
        if (node->count <= 0 || node->count > kFanout) {
            return -1;
        }
        if (node->isLeaf) {
            const auto* leaf = static_cast<const TreeLeaf*>(node);
            for (int j = 0; j < leaf->count; ++j) {
                const StoredItem* item = leaf->items[j];
                if (item->leaf != leaf || leaf->heads[j] != CaseFolding::HeadOf(item->Text())) {
                    return -1;
                }
                bytes += item->len;
            }
            leaves.push_back(leaf);
            return leaf->count;
        }
        const auto* inner = static_cast<const Inner*>(node);
        int32_t total = 0;
        for (int j = 0; j < inner->count; ++j) {
            const NodeBase* child = inner->children[j];
            if (child->parent != inner || child->slot != j ||
                child->isLeaf != inner->leafChildren) {
                return -1;
            }
            const int32_t under = walk(child);
            if (under < 0 || under != inner->SizeOf(j)) {
                return -1;
            }
            total += under;
        }
        for (int j = inner->count; j < kFanout; ++j) {
            if (inner->ends[j] != Inner::kNoEnd) {
                return -1;
            }
        }
        return total;
    };
    int32_t counted = 0;
    if (m_root != nullptr) {
        if (m_root->parent != nullptr) {
            return fail("the root has a parent");
        }
        counted = walk(m_root);
        if (counted < 0) {
            return fail("a size, a parent, a slot, a depth or a leaf's head is wrong");
        }
        if (!m_root->isLeaf && m_root->count < 2) {
            return fail("an inner root with one child");
        }
    }
    if (counted != m_count) {
        return fail("the count is wrong");
    }
    if (!leaves.empty() && leaves.front()->prev != nullptr) {
        return fail("the first leaf has a predecessor");
    }
    for (size_t k = 0; k < leaves.size(); ++k) {
        const TreeLeaf* next = k + 1 < leaves.size() ? leaves[k + 1] : nullptr;
        if (leaves[k]->next != next || (next != nullptr && next->prev != leaves[k])) {
            return fail("the leaf chain is not the leaves in order");
        }
    }
    if (m_last != (leaves.empty() ? nullptr : leaves.back())) {
        return fail("the last leaf is wrong");
    }
    if (textBytes != nullptr) {
        *textBytes += bytes;
    }
    return true;
}
