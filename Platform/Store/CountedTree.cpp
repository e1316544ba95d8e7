// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Store/CountedTree.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// ends[j] is the number of items under children[0] to children[j], so that
// a descent and a rank read one entry a level; the entries from count on hold
// kNoEnd, so that a descent counts over the whole array without a bound.
// keys[j] is the owner's key of the first item under children[j] (0 from
// count on), so that a search in order reads no child to choose one.
struct TreeInner : TreeNode {
    static constexpr int32_t kNoEnd = INT32_MAX;

    int32_t ends[CountedTree::kFanout];
    TreeNode* children[CountedTree::kFanout];
    uint64_t keys[CountedTree::kFanout];

    TreeInner() : TreeNode{nullptr, 0, 0, false, false}, children{}, keys{} {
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
    // The child that holds item index (0 to Total() - 1), the number of ends
    // at most index: a binary search over the sorted ends, six reads. Its
    // branches let the processor go on to the child it guesses, so that a
    // random read's descent and leaf start before the comparisons are done;
    // that beats both a count over all 64 ends and a search without branches.
    int ChildOf(int32_t index) const {
        static_assert(std::has_single_bit(static_cast<unsigned>(CountedTree::kFanout)));
        int j = 0;
        for (int step = CountedTree::kFanout / 2; step > 0; step /= 2) {
            if (ends[j + step - 1] <= index) {
                j += step;
            }
        }
        return j;
    }
};

CountedTree::~CountedTree() {
    Clear();
}

CountedTree::LeafPtr CountedTree::NewLeaf() {
    LeafPtr leaf(new (m_leafPool.Allocate()) TreeLeaf, LeafDeleter{this});
    leaf->number = m_leafPool.NumberOf(leaf.get());
    return leaf;
}

void CountedTree::DeleteLeaf(TreeLeaf* leaf) {
    leaf->~TreeLeaf();
    m_leafPool.Free(leaf);
}

uint64_t CountedTree::LeafBytes(const TreeLeaf* leaf) {
    uint64_t bytes = leaf->capacity;
    for (uint64_t outside = leaf->outside; outside != 0; outside &= outside - 1) {
        bytes += leaf->TextAt(std::countr_zero(outside)).size();
    }
    return bytes;
}

// Takes a leaf's memory out of the count while it changes, and puts it back
// as it then is, however the change ends.
class CountedTree::Accounted {
public:
    Accounted(CountedTree& tree, const TreeLeaf* leaf) : m_tree(tree), m_leaf(leaf) {
        m_tree.m_leafBytes -= LeafBytes(m_leaf);
    }
    ~Accounted() { m_tree.m_leafBytes += LeafBytes(m_leaf); }
    Accounted(const Accounted&) = delete;
    Accounted& operator=(const Accounted&) = delete;

private:
    CountedTree& m_tree;
    const TreeLeaf* m_leaf;
};

int32_t CountedTree::Rank(Id id) const {
    const TreeLeaf* leaf = LeafOf(id);
    int32_t rank = SlotOf(leaf, id);
    for (const NodeBase* node = leaf; node->parent != nullptr; node = node->parent) {
        rank += node->parent->Before(node->slot);
    }
    return rank;
}

CountedTree::Id CountedTree::LastRead(int32_t& index, std::string_view& text) const {
    if (m_cachedLeaf == nullptr) {
        return kNoId;
    }
    index = m_cachedIndex;
    text = m_cachedLeaf->TextAt(m_cachedSlot);
    return m_cachedLeaf->ids[m_cachedSlot];
}

bool CountedTree::TextAfterLastRead(int ahead, std::string_view& text) const {
    Q_ASSERT(ahead >= 1 && ahead <= kLeafFanout);
    const TreeLeaf* leaf = m_cachedLeaf;
    if (leaf == nullptr) {
        return false;
    }
    int slot = m_cachedSlot + ahead;
    while (slot >= leaf->count) {
        slot -= leaf->count;
        leaf = leaf->next;
        if (leaf == nullptr) {
            return false;
        }
    }
    text = leaf->TextAt(slot);
    return true;
}

std::string_view CountedTree::Text(int32_t index) const {
    const Place place = Locate(index);
    return place.leaf != nullptr ? place.leaf->TextAt(place.slot) : std::string_view();
}

CountedTree::Id CountedTree::IdAt(int32_t index) const {
    const Place place = Locate(index);
    return place.leaf != nullptr ? place.leaf->ids[place.slot] : kNoId;
}

std::string_view CountedTree::TextOf(Id id) const {
    const TreeLeaf* leaf = LeafOf(id);
    return leaf->TextAt(SlotOf(leaf, id));
}

CountedTree::Place CountedTree::Locate(int32_t index) const {
    if (index < 0 || index >= m_count) {
        return {};
    }
    // Reading an item again, the next one or the one before, as a save or a
    // scan does, costs no descent: the last place read is kept.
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
        if (index == m_cachedIndex - 1) {
            if (m_cachedSlot-- == 0) {
                m_cachedLeaf = m_cachedLeaf->prev;
                m_cachedSlot = m_cachedLeaf->count - 1;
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
    root->keys[0] = FirstKey(left);
    root->keys[1] = FirstKey(right);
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
        parent->keys[j] = parent->keys[j - 1];
        parent->children[j]->slot = static_cast<uint16_t>(j);
    }
    parent->children[at] = child;
    parent->ends[at] = parent->Before(at) + size;
    parent->keys[at] = FirstKey(child);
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
        right->keys[k] = inner->keys[j];
        right->children[k]->parent = right;
        right->children[k]->slot = static_cast<uint16_t>(k);
        inner->ends[j] = Inner::kNoEnd;
        inner->keys[j] = 0;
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

// Moves the items of a full leaf from keep on into a new leaf after it, with
// room for room bytes more; throws std::bad_alloc when out of memory, every
// node still whole and none empty.
TreeLeaf* CountedTree::SplitLeaf(TreeLeaf* leaf, int keep, size_t room) {
    Q_ASSERT(leaf->count == kLeafFanout && keep > 0 && keep <= kLeafFanout);
    auto made = NewLeaf();
    made->Reserve(leaf->Used() - leaf->Start(keep) + room);
    if (leaf->parent != nullptr && leaf->parent->count == kFanout) {
        SplitInner(leaf->parent);
    }
    TreeLeaf* right = made.release();
    {
        const Accounted moved(*this, leaf);
        leaf->MoveTail(keep, right);
    }
    m_leafBytes += LeafBytes(right);
    ++m_leaves;
    for (int j = 0; j < right->count; ++j) {
        m_where[right->ids[j]] = right->number;
    }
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
        m_leafBytes -= LeafBytes(leaf);
        --m_leaves;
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
        parent->keys[j] = parent->keys[j + 1];
        parent->children[j]->slot = static_cast<uint16_t>(j);
    }
    --parent->count;
    parent->ends[parent->count] = Inner::kNoEnd;
    parent->keys[parent->count] = 0;
    if (parent->count == 0) {
        RemoveNode(parent);
        return;
    }
    if (slot == 0) {
        FirstChanged(parent);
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
    const int capacity = node->isLeaf ? kLeafFanout : kFanout;
    if (parent == nullptr || node->count >= capacity / 4 || parent->count < 2) {
        return;
    }
    const int at = node->slot > 0 ? node->slot - 1 : node->slot;
    NodeBase* left = parent->children[at];
    NodeBase* right = parent->children[at + 1];
    if (left->count + right->count > capacity / 2) {
        return;
    }
    if (left->isLeaf) {
        auto* into = static_cast<TreeLeaf*>(left);
        auto* from = static_cast<TreeLeaf*>(right);
        const int first = into->count;
        try {
            const Accounted grown(*this, into);
            const Accounted emptied(*this, from);
            from->MoveTail(0, into);
        } catch (const std::bad_alloc&) {
            // A merge only saves memory: without the memory for it, the
            // nodes stay as they are.
            return;
        }
        for (int j = first; j < into->count; ++j) {
            m_where[into->ids[j]] = into->number;
        }
    } else {
        auto* into = static_cast<Inner*>(left);
        auto* from = static_cast<Inner*>(right);
        const int32_t before = into->Total();
        for (int j = 0; j < from->count; ++j) {
            const int k = into->count + j;
            into->children[k] = from->children[j];
            into->ends[k] = before + from->ends[j];
            into->keys[k] = from->keys[j];
            into->children[k]->parent = into;
            into->children[k]->slot = static_cast<uint16_t>(k);
        }
        left->count += right->count;
        right->count = 0;
    }
    parent->ends[at] = parent->ends[at + 1];
    Forget();
    RemoveNode(right);
}

CountedTree::Id CountedTree::NewId() {
    // The lowest free id, so that the free ones gather at the end, where a
    // renumbering gives them back without moving an item.
    if (!m_free.Empty()) {
        const Id id = m_free.Lowest();
        m_free.Remove(id);
        return id;
    }
    if (m_where.size() >= kMaxIds) {
        throw std::bad_alloc();
    }
    // The free set has room for every id, so that freeing one allocates
    // nothing.
    m_free.Reserve(m_where.size() + 1);
    m_where.push_back(kFreeEntry);
    return static_cast<Id>(m_where.size() - 1);
}

void CountedTree::FreeId(Id id) {
    m_where[id] = kFreeEntry;
    m_free.Add(id);
}

bool CountedTree::ShedFreeId() {
    if (m_where.size() == 0 || !IsFree(m_where[m_where.size() - 1])) {
        return false;
    }
    m_free.Remove(static_cast<Id>(m_where.size() - 1));
    m_where.Resize(m_where.size() - 1);
    return true;
}

void CountedTree::MoveLastItem(Id to) {
    const Id from = static_cast<Id>(m_where.size() - 1);
    Q_ASSERT(from > to && !IsFree(m_where[from]) && IsFree(m_where[to]));
    TreeLeaf* leaf = LeafOf(from);
    leaf->ids[SlotOf(leaf, from)] = to;
    m_free.Remove(to);
    m_where[to] = m_where[from];
    m_where.Resize(from);
}

bool CountedTree::ShrinkIds(size_t part) {
    m_free.ShrinkTo(m_where.size());
    return m_where.ShrinkSome(m_where.size(), part);
}

uint64_t CountedTree::FirstKey(const NodeBase* node) const {
    if (m_keyOf == nullptr) {
        return 0;
    }
    while (!node->isLeaf) {
        node = static_cast<const Inner*>(node)->children[0];
    }
    const auto* leaf = static_cast<const TreeLeaf*>(node);
    return leaf->count > 0 ? m_keyOf(leaf->TextAt(0)) : 0;
}

// The first item under node changed: so did the key of node in its parent,
// and of each ancestor it is the first item of.
void CountedTree::FirstChanged(NodeBase* node) {
    if (m_keyOf == nullptr || node->parent == nullptr) {
        return;
    }
    const uint64_t key = FirstKey(node);
    for (; node->parent != nullptr; node = node->parent) {
        node->parent->keys[node->slot] = key;
        if (node->slot != 0) {
            break;
        }
    }
}

std::string_view CountedTree::FirstText(const NodeBase* node) {
    while (!node->isLeaf) {
        node = static_cast<const Inner*>(node)->children[0];
    }
    return static_cast<const TreeLeaf*>(node)->TextAt(0);
}

int32_t CountedTree::UpperBound(std::string_view text,
                                int (*compare)(std::string_view, std::string_view)) const {
    return UpperBoundBy(text, compare, true);
}

int32_t CountedTree::UpperBound(
    std::string_view text,
    const std::function<int(std::string_view, std::string_view)>& compare) const {
    return UpperBoundBy(text, compare, false);
}

template <typename Compare>
int32_t CountedTree::UpperBoundBy(std::string_view text, const Compare& compare,
                                  bool byKeys) const {
    if (m_root == nullptr) {
        return 0;
    }
    const uint64_t key = byKeys && m_keyOf != nullptr ? m_keyOf(text) : 0;
    int32_t base = 0;
    const NodeBase* node = m_root;
    while (!node->isLeaf) {
        const auto* inner = static_cast<const Inner*>(node);
        // Whether the first item under child j comes at most as far as text:
        // by the keys where they differ, else by the texts.
        auto atMost = [&](int j) {
            const uint64_t first = inner->keys[j];
            if (first != 0 && key != 0 && first != key) {
                return first < key;
            }
            return compare(FirstText(inner->children[j]), text) <= 0;
        };
        // The last child whose first item comes at most as far as text, or
        // the first child when none does.
        int low = 1;
        int high = inner->count;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (atMost(middle)) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        base += inner->Before(low - 1);
        node = inner->children[low - 1];
    }
    const auto* leaf = static_cast<const TreeLeaf*>(node);
    int low = 0;
    int high = leaf->count;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (compare(leaf->TextAt(middle), text) <= 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return base + low;
}

CountedTree::Id CountedTree::Insert(int32_t position, std::string_view text) {
    Q_ASSERT(position >= 0 && position <= m_count && text.size() <= UINT32_MAX);
    Forget();
    // A long text goes into an allocation of its own, and its record into
    // the leaf.
    const bool isOutside = text.size() > kInlineText;
    std::unique_ptr<char, decltype(&std::free)> kept(nullptr, &std::free);
    OutsideText outsideText{nullptr, text.size()};
    if (isOutside) {
        kept.reset(static_cast<char*>(std::malloc(text.size())));
        if (kept == nullptr) {
            throw std::bad_alloc();
        }
        std::memcpy(kept.get(), text.data(), text.size());
        outsideText.data = kept.get();
    }
    const void* record = isOutside ? static_cast<const void*>(&outsideText) : text.data();
    const auto size = static_cast<uint32_t>(isOutside ? sizeof outsideText : text.size());
    const Id id = NewId();
    try {
        if (m_root == nullptr) {
            auto made = NewLeaf();
            made->Reserve(size);
            m_root = m_last = made.release();
            m_leafBytes += LeafBytes(m_last);
            ++m_leaves;
        }
        int32_t offset = 0;
        // Appending, the commonest insert, goes straight to the last leaf.
        const bool append = position == m_count;
        TreeLeaf* leaf = append ? m_last : FindLeaf(position, offset);
        if (append) {
            offset = leaf->count;
        }
        if (leaf->count == kLeafFanout) {
            // An append starts a new leaf, so that a loaded list has full
            // leaves, and the full one gives back its spare room; an insert
            // elsewhere splits the leaf in half.
            // The new leaf has room for the text, so that a leaf never stays
            // empty; a new last leaf likely fills as the full one did, so it
            // gets room for as many bytes and an eighth more.
            // The full leaf gives its room back first: its buffer likely ends
            // where the heap does, so the new one starts where it now ends
            // instead of leaving a gap that only a smaller block could fill.
            const size_t room =
                append ? std::max<size_t>(size, size_t{leaf->Used()} + leaf->Used() / 8) : size;
            if (append) {
                const Accounted shrunk(*this, leaf);
                leaf->ShrinkToFit();
            }
            TreeLeaf* right = SplitLeaf(leaf, append ? kLeafFanout : kLeafFanout / 2, room);
            if (offset > leaf->count || (append && offset == leaf->count)) {
                offset -= leaf->count;
                leaf = right;
            }
        }
        {
            const Accounted grown(*this, leaf);
            leaf->Reserve(size_t{leaf->Used()} + size);
            leaf->InsertRecord(offset, id, record, size, isOutside, m_headOf(text));
            kept.release();
        }
        m_where[id] = leaf->number;
        for (NodeBase* node = leaf; node->parent != nullptr; node = node->parent) {
            node->parent->Grow(node->slot, 1);
        }
        if (offset == 0) {
            FirstChanged(leaf);
        }
    } catch (...) {
        FreeId(id);
        throw;
    }
    ++m_count;
    return id;
}

void CountedTree::Erase(int32_t index) {
    const Place place = Locate(index);
    if (place.leaf == nullptr) {
        return;
    }
    TreeLeaf* leaf = place.leaf;
    const int at = place.slot;
    Forget();
    FreeId(leaf->ids[at]);
    {
        const Accounted shrunk(*this, leaf);
        leaf->EraseRecord(at);
        leaf->ShrinkIfSparse();
    }
    for (NodeBase* node = leaf; node->parent != nullptr; node = node->parent) {
        node->parent->Grow(node->slot, -1);
    }
    --m_count;
    if (leaf->count == 0) {
        RemoveNode(leaf);
    } else {
        if (at == 0) {
            FirstChanged(leaf);
        }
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
    if (m_count == 0) {
        // An empty tree starts its ids afresh, and gives back their memory.
        m_where.Release();
        m_free.Clear();
    }
}

void CountedTree::FreeNode(NodeBase* node) {
    if (node->isLeaf) {
        DeleteLeaf(static_cast<TreeLeaf*>(node));
    } else {
        delete static_cast<Inner*>(node);
    }
}

bool CountedTree::ReleaseSome(int leaves) {
    if (m_root == nullptr) {
        return true;
    }
    m_releasing = true;
    const bool rootIsLeaf = m_root->isLeaf;
    for (int k = 0; k < leaves && m_last != nullptr; ++k) {
        DeleteLeaf(std::exchange(m_last, m_last->prev));
    }
    if (m_last != nullptr) {
        return false;
    }
    // The inner nodes, whose leaf children are freed already.
    std::vector<Inner*> stack;
    if (!rootIsLeaf) {
        stack.push_back(static_cast<Inner*>(m_root));
    }
    while (!stack.empty()) {
        Inner* inner = stack.back();
        stack.pop_back();
        if (!inner->leafChildren) {
            for (int j = 0; j < inner->count; ++j) {
                stack.push_back(static_cast<Inner*>(inner->children[j]));
            }
        }
        delete inner;
    }
    m_root = nullptr;
    m_releasing = false;
    Clear();
    return true;
}

void CountedTree::Clear() {
    if (m_releasing) {
        ReleaseSome(INT32_MAX);
        return;
    }
    std::vector<NodeBase*> stack;
    if (m_root != nullptr) {
        stack.push_back(m_root);
    }
    while (!stack.empty()) {
        NodeBase* node = stack.back();
        stack.pop_back();
        if (!node->isLeaf) {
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
    m_leafBytes = 0;
    m_leaves = 0;
    m_where.Release();
    m_free.Clear();
}

void CountedTree::Visit(int32_t first, int32_t count,
                        const std::function<bool(int32_t, Id, std::string_view)>& visit) const {
    const Place place = Locate(first);
    const TreeLeaf* leaf = place.leaf;
    int slot = place.slot;
    for (int32_t i = 0; leaf != nullptr && i < count; ++i) {
        if (!visit(first + i, leaf->ids[slot], leaf->TextAt(slot))) {
            return;
        }
        if (++slot == leaf->count) {
            leaf = leaf->next;
            slot = 0;
        }
    }
}

void CountedTree::Scanner::PrefetchAhead(const TreeLeaf* leaf, int ahead) {
    const TreeInner* parent = leaf->parent;
    if (parent == nullptr) {
        return;
    }
    const int last = std::min<int>(leaf->slot + kLeavesAhead, parent->count - 1);
    for (int j = leaf->slot + ahead; j <= last; ++j) {
        const auto* later = static_cast<const TreeLeaf*>(parent->children[j]);
        __builtin_prefetch(&later->next);
        for (size_t at = 0; at < sizeof later->heads; at += 64) {
            __builtin_prefetch(reinterpret_cast<const char*>(later->heads) + at);
        }
    }
}

CountedTree::Scanner CountedTree::Scan(int32_t first, int32_t count, const HeadTest& test) const {
    if (first < 0 || first >= m_count || count <= 0) {
        return Scanner(nullptr, 0, 0, 0, test);
    }
    const Place place = Locate(first);
    return Scanner(place.leaf, place.slot, first, first + std::min(count, m_count - first), test);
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
    uint64_t leafBytes = 0;
    size_t live = 0;
    std::function<int32_t(const NodeBase*)> walk = [&](const NodeBase* node) -> int32_t {
        if (node->count <= 0 || node->count > (node->isLeaf ? kLeafFanout : kFanout)) {
            return -1;
        }
        if (node->isLeaf) {
            const auto* leaf = static_cast<const TreeLeaf*>(node);
            uint32_t end = 0;
            for (int j = 0; j < leaf->count; ++j) {
                const Id id = leaf->ids[j];
                const uint32_t size = leaf->ends[j] - end;
                if (leaf->ends[j] < end || leaf->ends[j] > leaf->capacity || id >= m_where.size() ||
                    m_where[id] != leaf->number ||
                    (leaf->IsOutside(j) ? size != sizeof(OutsideText) : size > kInlineText) ||
                    (leaf->IsOutside(j) && leaf->TextAt(j).size() <= kInlineText)) {
                    return -1;
                }
                if (leaf->heads[j] != m_headOf(leaf->TextAt(j))) {
                    return -1;
                }
                end = leaf->ends[j];
                bytes += leaf->TextAt(j).size();
                ++live;
            }
            if (leaf->count < kLeafFanout && (leaf->outside >> leaf->count) != 0) {
                return -1;
            }
            for (int j = leaf->count; j < kLeafFanout; ++j) {
                if (leaf->ids[j] != kNoId) {
                    return -1;
                }
            }
            leaves.push_back(leaf);
            leafBytes += LeafBytes(leaf);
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
            if (under < 0 || under != inner->SizeOf(j) || inner->keys[j] != FirstKey(child)) {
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
            return fail("a size, a key, a parent, a slot, a depth, a text's end or head, or an "
                        "id's leaf is wrong");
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
    if (leafBytes != m_leafBytes || leaves.size() != m_leaves) {
        return fail("the count of the leaves' memory is wrong");
    }
    // Every id that no item holds is in the free set, and no other.
    size_t free = 0;
    for (Id id = 0; id < m_where.size(); ++id) {
        if (IsFree(m_where[id]) != m_free.Contains(id)) {
            return fail("the free ids are wrong");
        }
        free += IsFree(m_where[id]) ? 1 : 0;
    }
    if (free != m_free.Count()) {
        return fail("the free set holds an id beyond the table");
    }
    if (live != static_cast<size_t>(m_count) || live + free != m_where.size()) {
        return fail("an id is neither in the tree nor free");
    }
    if (textBytes != nullptr) {
        *textBytes += bytes;
    }
    return true;
}

uint64_t CountedTree::MemoryBytes() const {
    uint64_t bytes = m_where.capacity() * sizeof(uint32_t) + m_free.MemoryBytes() + m_leafBytes +
                     m_leafPool.MemoryBytes();
    // The inner nodes, each of at least half its fanout but the root: at
    // most two for every kFanout nodes below, on each level.
    for (uint64_t below = m_leaves; below > 1; below = (below * 2 + kFanout - 1) / kFanout) {
        bytes += (below * 2 + kFanout - 1) / kFanout * sizeof(TreeInner);
    }
    return bytes;
}
