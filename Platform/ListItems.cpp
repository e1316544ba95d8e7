// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/ListItems.h"

#include <QChar>
#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Children of an inner node, and items of a leaf, at most.
constexpr int kFanout = 64;

bool IsAscii(std::string_view s) {
    size_t i = 0;
    uint64_t high = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, s.data() + i, sizeof word);
        high |= word;
    }
    for (; i < s.size(); ++i) {
        high |= static_cast<unsigned char>(s[i]);
    }
    return (high & 0x8080808080808080ULL) == 0;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The code point of the valid UTF-8 sequence at s (no overlong forms,
// surrogates or code points above U+10FFFF) and its length, or 0 when no
// valid sequence starts there.
size_t DecodeUtf8(const unsigned char* s, size_t n, char32_t& cp) {
    const unsigned char c = s[0];
    size_t extra = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (extra >= n) {
        return 0;
    }
    for (size_t k = 1; k <= extra; ++k) {
        if ((s[k] & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return extra + 1;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The first four bytes of a text, ASCII capitals lowered and other bytes as
// they are, the first in the lowest bits; a shorter text is padded with zero
// bytes, which no text holds.
uint32_t HeadOf(std::string_view text) {
    uint32_t head = 0;
    for (size_t i = 0; i < 4 && i < text.size(); ++i) {
        head |= static_cast<uint32_t>(static_cast<unsigned char>(LowerAscii(text[i]))) << (8 * i);
    }
    return head;
}

// The unit of text at s[i] as the case folding compares it, and i moved past
// it: a valid sequence's folded character, or a byte that starts none as
// 0x110000 plus the byte, above every character.
char32_t FoldedUnit(const unsigned char* s, size_t n, size_t& i) {
    if (s[i] < 0x80) {
        return static_cast<char32_t>(LowerAscii(static_cast<char>(s[i++])));
    }
    char32_t cp = 0;
    const size_t length = DecodeUtf8(s + i, n - i, cp);
    if (length == 0) {
        return 0x110000 + s[i++];
    }
    i += length;
    return QChar::toCaseFolded(cp);
}

// A folding buffer grown past this is given back after the operation that
// grew it, so that one huge text does not keep its size in memory.
constexpr size_t kKeptFoldCapacity = size_t{64} << 10;

} // namespace

// One item. Its text and a NUL follow it in the same allocation. gl and gr
// form the treap of the item's group (items with equal folded text) ordered by
// position, by the random priority.
struct ListItems::Item {
    Leaf* leaf;    // the leaf that holds the item
    intptr_t data; // the caller's value for the item
    Item* gl;      // group treap: earlier items of equal text
    Item* gr;      // group treap: later items of equal text
    uint32_t prio; // random treap priority
    uint32_t hash; // hash of the folded text
    uint32_t len;  // text length in bytes
};

// A node of the counted B+-tree: a leaf of items, or an inner node of children.
struct ListItems::NodeBase {
    Inner* parent;
    int32_t count; // items of a leaf, or children of an inner node
    uint16_t slot; // place in the parent
    bool isLeaf;
};

// Leaves are chained in list order, for sequential reads. heads[j] holds the
// first four bytes of item j's text (see HeadOf), so that a prefix search
// passes over the items that cannot match without reading them.
struct ListItems::Leaf : NodeBase {
    Leaf* prev;
    Leaf* next;
    Item* items[kFanout];
    uint32_t heads[kFanout];
};

// sizes[j] is the number of items under children[j].
struct ListItems::Inner : NodeBase {
    int32_t sizes[kFanout];
    NodeBase* children[kFanout];
};

ListItems::ListItems() : m_slots(16) {}

ListItems::~ListItems() {
    FreeAll();
}

std::string_view ListItems::TextOf(const Item* item) {
    return {reinterpret_cast<const char*>(item + 1), item->len};
}

void ListItems::FoldInto(std::string_view text, std::string& out) {
    out.clear();
    if (IsAscii(text)) {
        out.assign(text);
        for (char& c : out) {
            c = LowerAscii(c);
        }
        return;
    }
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(s + i, n - i, cp);
        if (length == 0) {
            // A byte that starts no valid sequence stands for itself, so that
            // texts of different invalid bytes never compare equal.
            out.push_back(static_cast<char>(s[i]));
            ++i;
            continue;
        }
        AppendUtf8(out, cp < 0x80 ? static_cast<char32_t>(LowerAscii(static_cast<char>(cp)))
                                  : QChar::toCaseFolded(cp));
        i += length;
    }
}

std::string ListItems::Fold(std::string_view text) {
    std::string out;
    FoldInto(text, out);
    return out;
}

uint32_t ListItems::HashOf(std::string_view folded) {
    const size_t h = std::hash<std::string_view>{}(folded);
    if constexpr (sizeof(size_t) > sizeof(uint32_t)) {
        return static_cast<uint32_t>(h ^ (static_cast<uint64_t>(h) >> 32));
    } else {
        return static_cast<uint32_t>(h);
    }
}

void ListItems::ReleaseFold() const {
    if (m_fold.capacity() > kKeptFoldCapacity) {
        std::string().swap(m_fold);
    }
}

bool ListItems::EqualsFolded(const Item* item, std::string_view folded) {
    const std::string_view text = TextOf(item);
    if (IsAscii(text)) {
        if (text.size() != folded.size()) {
            return false;
        }
        for (size_t i = 0; i < text.size(); ++i) {
            if (LowerAscii(text[i]) != folded[i]) {
                return false;
            }
        }
        return true;
    }
    return Fold(text) == folded;
}

int ListItems::SlotOf(const Item* item) {
    // Items keep no place of their own, so that shifting a leaf touches only
    // the leaf, not the items that move within it.
    const Leaf* leaf = item->leaf;
    int slot = 0;
    while (leaf->items[slot] != item) {
        ++slot;
    }
    return slot;
}

int32_t ListItems::Rank(const Item* item) {
    int32_t rank = SlotOf(item);
    const NodeBase* node = item->leaf;
    while (node->parent != nullptr) {
        const Inner* parent = node->parent;
        for (int j = 0; j < node->slot; ++j) {
            rank += parent->sizes[j];
        }
        node = parent;
    }
    return rank;
}

ListItems::Item* ListItems::At(int32_t index) const {
    const Place place = Locate(index);
    return place.leaf != nullptr ? place.leaf->items[place.slot] : nullptr;
}

ListItems::Place ListItems::Locate(int32_t index) const {
    if (!IsValid(index)) {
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
    const Place place = Descend(index);
    m_cachedLeaf = place.leaf;
    m_cachedSlot = place.slot;
    m_cachedIndex = index;
    return place;
}

ListItems::Place ListItems::Descend(int32_t index) const {
    Q_ASSERT(IsValid(index));
    NodeBase* node = m_root;
    while (!node->isLeaf) {
        const Inner* inner = static_cast<const Inner*>(node);
        int j = 0;
        while (index >= inner->sizes[j]) {
            index -= inner->sizes[j];
            ++j;
        }
        node = inner->children[j];
    }
    return {static_cast<Leaf*>(node), static_cast<int>(index)};
}

ListItems::Leaf* ListItems::FindLeaf(int32_t position, int32_t& offset) const {
    NodeBase* node = m_root;
    while (!node->isLeaf) {
        Inner* inner = static_cast<Inner*>(node);
        int j = 0;
        while (j < inner->count - 1 && position > inner->sizes[j]) {
            position -= inner->sizes[j];
            ++j;
        }
        node = inner->children[j];
    }
    offset = position;
    return static_cast<Leaf*>(node);
}

void ListItems::GroupSplit(Item* t, int32_t rank, Item*& left, Item*& right) {
    if (t == nullptr) {
        left = right = nullptr;
        return;
    }
    if (Rank(t) < rank) {
        GroupSplit(t->gr, rank, t->gr, right);
        left = t;
    } else {
        GroupSplit(t->gl, rank, left, t->gl);
        right = t;
    }
}

ListItems::Item* ListItems::GroupMerge(Item* left, Item* right) {
    if (left == nullptr) {
        return right;
    }
    if (right == nullptr) {
        return left;
    }
    if (left->prio > right->prio) {
        left->gr = GroupMerge(left->gr, right);
        return left;
    }
    right->gl = GroupMerge(left, right->gl);
    return right;
}

ListItems::Item* ListItems::GroupInsert(Item* t, Item* item, int32_t rank) {
    if (t == nullptr) {
        return item;
    }
    if (item->prio > t->prio) {
        GroupSplit(t, rank, item->gl, item->gr);
        return item;
    }
    if (rank < Rank(t)) {
        t->gl = GroupInsert(t->gl, item, rank);
    } else {
        t->gr = GroupInsert(t->gr, item, rank);
    }
    return t;
}

ListItems::Item* ListItems::GroupErase(Item* t, Item* item, int32_t rank) {
    if (t == item) {
        return GroupMerge(t->gl, t->gr);
    }
    if (rank < Rank(t)) {
        t->gl = GroupErase(t->gl, item, rank);
    } else {
        t->gr = GroupErase(t->gr, item, rank);
    }
    return t;
}

ListItems::Item* ListItems::NewItem(std::string_view text, uint32_t hash) {
    void* memory = std::malloc(sizeof(Item) + text.size() + 1);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    Item* item = static_cast<Item*>(memory);
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    *item = Item{nullptr, 0, nullptr, nullptr, m_seed, hash, static_cast<uint32_t>(text.size())};
    char* bytes = reinterpret_cast<char*>(item + 1);
    if (!text.empty()) {
        std::memcpy(bytes, text.data(), text.size());
    }
    bytes[text.size()] = '\0';
    return item;
}

void ListItems::AddRoot(NodeBase* left, int32_t leftSize, NodeBase* right, int32_t rightSize) {
    Inner* root = new Inner{};
    root->isLeaf = false;
    root->count = 2;
    root->children[0] = left;
    root->children[1] = right;
    root->sizes[0] = leftSize;
    root->sizes[1] = rightSize;
    left->parent = root;
    left->slot = 0;
    right->parent = root;
    right->slot = 1;
    m_root = root;
}

// Adds child, holding size items, to parent at position at; parent has room.
void ListItems::InsertChild(Inner* parent, int at, NodeBase* child, int32_t size) {
    Q_ASSERT(parent->count < kFanout && at >= 0 && at <= parent->count);
    for (int j = parent->count; j > at; --j) {
        parent->children[j] = parent->children[j - 1];
        parent->sizes[j] = parent->sizes[j - 1];
        parent->children[j]->slot = static_cast<uint16_t>(j);
    }
    parent->children[at] = child;
    parent->sizes[at] = size;
    child->parent = parent;
    child->slot = static_cast<uint16_t>(at);
    ++parent->count;
}

// Moves the second half of a full inner node into a new sibling. A full
// parent is split first, so every count stays right at every step.
void ListItems::SplitInner(Inner* inner) {
    if (inner->parent != nullptr && inner->parent->count == kFanout) {
        SplitInner(inner->parent);
    }
    Inner* right = new Inner{};
    right->isLeaf = false;
    const int keep = inner->count / 2;
    int32_t moved = 0;
    int32_t kept = 0;
    for (int j = 0; j < keep; ++j) {
        kept += inner->sizes[j];
    }
    for (int j = keep; j < inner->count; ++j) {
        const int k = j - keep;
        right->children[k] = inner->children[j];
        right->sizes[k] = inner->sizes[j];
        right->children[k]->parent = right;
        right->children[k]->slot = static_cast<uint16_t>(k);
        moved += inner->sizes[j];
    }
    right->count = inner->count - keep;
    inner->count = keep;
    if (inner->parent == nullptr) {
        AddRoot(inner, kept, right, moved);
        return;
    }
    inner->parent->sizes[inner->slot] -= moved;
    InsertChild(inner->parent, inner->slot + 1, right, moved);
}

ListItems::Leaf* ListItems::SplitLeaf(Leaf* leaf, int keep) {
    Q_ASSERT(leaf->count == kFanout && keep > 0 && keep <= kFanout);
    if (leaf->parent != nullptr && leaf->parent->count == kFanout) {
        SplitInner(leaf->parent);
    }
    Leaf* right = new Leaf{};
    right->isLeaf = true;
    for (int j = keep; j < leaf->count; ++j) {
        Item* item = leaf->items[j];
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
        leaf->parent->sizes[leaf->slot] -= right->count;
        InsertChild(leaf->parent, leaf->slot + 1, right, right->count);
    }
    return right;
}

void ListItems::RemoveNode(NodeBase* node) {
    if (node->isLeaf) {
        Leaf* leaf = static_cast<Leaf*>(node);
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
    for (int j = slot; j + 1 < parent->count; ++j) {
        parent->children[j] = parent->children[j + 1];
        parent->sizes[j] = parent->sizes[j + 1];
        parent->children[j]->slot = static_cast<uint16_t>(j);
    }
    --parent->count;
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
// parent when both fit in half a node, so that depth and memory follow the
// count as items go; the half-node bound keeps a merge from being split again
// by the next few inserts.
void ListItems::MergeIfUnderfull(NodeBase* node) {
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
        auto* into = static_cast<Leaf*>(left);
        auto* from = static_cast<Leaf*>(right);
        for (int j = 0; j < from->count; ++j) {
            into->items[into->count + j] = from->items[j];
            into->heads[into->count + j] = from->heads[j];
            from->items[j]->leaf = into;
        }
    } else {
        auto* into = static_cast<Inner*>(left);
        auto* from = static_cast<Inner*>(right);
        for (int j = 0; j < from->count; ++j) {
            const int k = into->count + j;
            into->children[k] = from->children[j];
            into->sizes[k] = from->sizes[j];
            into->children[k]->parent = into;
            into->children[k]->slot = static_cast<uint16_t>(k);
        }
    }
    left->count += right->count;
    right->count = 0;
    parent->sizes[at] += parent->sizes[at + 1];
    parent->sizes[at + 1] = 0;
    m_cachedLeaf = nullptr;
    RemoveNode(right);
}

size_t ListItems::FindSlot(uint32_t hash, std::string_view folded) const {
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].root != nullptr) {
        if (m_slots[i].hash == hash && EqualsFolded(m_slots[i].root, folded)) {
            return i;
        }
        i = (i + 1) & mask;
    }
    return i;
}

void ListItems::EraseSlot(size_t slot) {
    const size_t mask = m_slots.size() - 1;
    m_slots[slot] = Slot{};
    --m_groups;
    size_t hole = slot;
    size_t j = slot;
    while (true) {
        j = (j + 1) & mask;
        if (m_slots[j].root == nullptr) {
            return;
        }
        const size_t home = m_slots[j].hash & mask;
        // The entry at j may move into the hole when its home does not lie
        // cyclically in (hole, j].
        const bool stays = (hole <= j) ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!stays) {
            m_slots[hole] = m_slots[j];
            m_slots[j] = Slot{};
            hole = j;
        }
    }
}

void ListItems::Grow() {
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& entry : old) {
        if (entry.root != nullptr) {
            size_t i = entry.hash & mask;
            while (m_slots[i].root != nullptr) {
                i = (i + 1) & mask;
            }
            m_slots[i] = entry;
        }
    }
}

ListItems::Item* ListItems::GroupAppend(Item* t, Item* item) {
    if (t == nullptr) {
        return item;
    }
    if (item->prio > t->prio) {
        item->gl = t;
        return item;
    }
    t->gr = GroupAppend(t->gr, item);
    return t;
}

bool ListItems::Insert(int32_t position, std::string_view text) {
    if (position < 0 || position > Count() || Count() == INT32_MAX || text.size() > kMaxText) {
        return false;
    }
    FoldInto(text, m_fold);
    Link(position, NewItem(text, HashOf(m_fold)));
    ReleaseFold();
    return true;
}

bool ListItems::Put(int32_t position, Taken& item) {
    if (!item || position < 0 || position > Count() || Count() == INT32_MAX) {
        return false;
    }
    FoldInto(TextOf(item.get()), m_fold);
    Link(position, item.release());
    ReleaseFold();
    return true;
}

// Links item, whose folded text is in m_fold, in at position.
void ListItems::Link(int32_t position, Item* item) {
    Q_ASSERT(position >= 0 && position <= m_count && item != nullptr && item->leaf == nullptr);
    m_cachedLeaf = nullptr;
    const std::string_view text = TextOf(item);
    const uint32_t hash = item->hash;
    item->gl = item->gr = nullptr;
    if (m_root == nullptr) {
        Leaf* leaf = new Leaf{};
        leaf->isLeaf = true;
        m_root = leaf;
        m_last = leaf;
    }
    int32_t offset = 0;
    // Appending, the commonest insert, goes straight to the last leaf.
    Leaf* leaf = position == m_count ? m_last : FindLeaf(position, offset);
    if (position == m_count) {
        offset = leaf->count;
    }
    if (leaf->count == kFanout) {
        // An append starts a new leaf, so that a loaded list has full leaves;
        // an insert elsewhere splits the leaf in half.
        const bool append = position == m_count;
        Leaf* right = SplitLeaf(leaf, append ? kFanout : kFanout / 2);
        if (offset > leaf->count || (append && offset == leaf->count)) {
            offset -= leaf->count;
            leaf = right;
        }
    }
    std::memmove(&leaf->items[offset + 1], &leaf->items[offset],
                 sizeof(Item*) * static_cast<size_t>(leaf->count - offset));
    std::memmove(&leaf->heads[offset + 1], &leaf->heads[offset],
                 sizeof(uint32_t) * static_cast<size_t>(leaf->count - offset));
    leaf->items[offset] = item;
    leaf->heads[offset] = HeadOf(text);
    item->leaf = leaf;
    ++leaf->count;
    for (NodeBase* node = leaf; node->parent != nullptr; node = node->parent) {
        ++node->parent->sizes[node->slot];
    }
    ++m_count;
    m_textBytes += text.size();
    if (m_selected >= position) {
        ++m_selected;
    }
    if (m_caret >= position) {
        ++m_caret;
    }

    const size_t slot = FindSlot(hash, m_fold);
    Slot& entry = m_slots[slot];
    if (entry.root == nullptr) {
        entry = Slot{item, hash};
        if (++m_groups * 2 > m_slots.size()) {
            Grow();
        }
    } else if (position == m_count - 1) {
        // The last item follows every other of its group.
        entry.root = GroupAppend(entry.root, item);
    } else {
        entry.root = GroupInsert(entry.root, item, position);
    }
}

bool ListItems::Remove(int32_t index) {
    Taken item = Take(index);
    return static_cast<bool>(item);
}

ListItems::Taken ListItems::Take(int32_t index) {
    const Place place = Locate(index);
    if (place.leaf == nullptr) {
        return Taken();
    }
    Leaf* leaf = place.leaf;
    const int at = place.slot;
    Item* item = leaf->items[at];
    m_cachedLeaf = nullptr;
    FoldInto(TextOf(item), m_fold);
    const size_t slot = FindSlot(item->hash, m_fold);
    Item* group = GroupErase(m_slots[slot].root, item, index);
    if (group == nullptr) {
        EraseSlot(slot);
    } else {
        m_slots[slot].root = group;
    }

    std::memmove(&leaf->items[at], &leaf->items[at + 1],
                 sizeof(Item*) * static_cast<size_t>(leaf->count - at - 1));
    std::memmove(&leaf->heads[at], &leaf->heads[at + 1],
                 sizeof(uint32_t) * static_cast<size_t>(leaf->count - at - 1));
    --leaf->count;
    for (NodeBase* node = leaf; node->parent != nullptr; node = node->parent) {
        --node->parent->sizes[node->slot];
    }
    --m_count;
    m_textBytes -= item->len;
    if (leaf->count == 0) {
        RemoveNode(leaf);
    } else {
        MergeIfUnderfull(leaf);
    }
    m_selected = Shifted(m_selected, index);
    m_caret = Shifted(m_caret, index);
    item->leaf = nullptr;
    ReleaseFold();
    return Taken(item);
}

void ListItems::FreeItem::operator()(Item* item) const {
    std::free(item);
}

size_t ListItems::TextSize(const Taken& item) {
    return item ? item->len : 0;
}

void ListItems::FreeNode(NodeBase* node) {
    if (node->isLeaf) {
        delete static_cast<Leaf*>(node);
    } else {
        delete static_cast<Inner*>(node);
    }
}

void ListItems::FreeAll() {
    std::vector<NodeBase*> stack;
    if (m_root != nullptr) {
        stack.push_back(m_root);
    }
    while (!stack.empty()) {
        NodeBase* node = stack.back();
        stack.pop_back();
        if (node->isLeaf) {
            Leaf* leaf = static_cast<Leaf*>(node);
            for (int j = 0; j < leaf->count; ++j) {
                std::free(leaf->items[j]);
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
    m_cachedLeaf = nullptr;
    m_count = 0;
    m_textBytes = 0;
    m_selected = -1;
    m_caret = -1;
}

void ListItems::Clear() {
    FreeAll();
    std::string().swap(m_fold);
    m_slots.assign(16, Slot{});
    m_groups = 0;
}

std::string_view ListItems::Text(int32_t index) const {
    const Item* item = At(index);
    return item != nullptr ? TextOf(item) : std::string_view();
}

int32_t ListItems::FindExact(int32_t start, std::string_view text) const {
    FoldInto(text, m_fold);
    const size_t slot = FindSlot(HashOf(m_fold), m_fold);
    ReleaseFold();
    const Item* t = m_slots[slot].root;
    if (t == nullptr) {
        return -1;
    }
    if (!IsValid(start)) {
        start = -1;
    }
    int32_t after = -1;
    while (t != nullptr) {
        const int32_t rank = Rank(t);
        if (rank > start) {
            after = rank;
            t = t->gl;
        } else {
            t = t->gr;
        }
    }
    if (after >= 0) {
        return after;
    }
    t = m_slots[slot].root;
    while (t->gl != nullptr) {
        t = t->gl;
    }
    return Rank(t);
}

int32_t ListItems::Shifted(int32_t mark, int32_t removed) {
    if (mark == removed) {
        return -1;
    }
    return mark > removed ? mark - 1 : mark;
}

bool ListItems::Select(int32_t index) {
    if (index != -1 && !IsValid(index)) {
        return false;
    }
    m_selected = index;
    if (index != -1) {
        m_caret = index;
    }
    return true;
}

bool ListItems::SetCaret(int32_t index) {
    if (!IsValid(index)) {
        return false;
    }
    m_caret = index;
    return true;
}

intptr_t ListItems::Data(int32_t index) const {
    const Item* item = At(index);
    return item != nullptr ? item->data : 0;
}

bool ListItems::SetData(int32_t index, intptr_t data) {
    Item* item = At(index);
    if (item == nullptr) {
        return false;
    }
    item->data = data;
    return true;
}

bool ListItems::StartsWithKey(std::string_view text, std::u32string_view key) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    for (const char32_t wanted : key) {
        if (i == n || FoldedUnit(s, n, i) != wanted) {
            return false;
        }
    }
    return true;
}

int32_t ListItems::FindPrefix(int32_t start, std::string_view prefix) const {
    if (m_count == 0) {
        return -1;
    }
    // The prefix as folded characters, each byte that starts no valid
    // sequence as a unit of its own, so that a prefix matches whole
    // characters only; each item is then read only as far as the prefix goes.
    std::u32string key;
    const auto* p = reinterpret_cast<const unsigned char*>(prefix.data());
    for (size_t i = 0; i < prefix.size();) {
        key.push_back(FoldedUnit(p, prefix.size(), i));
    }
    if (!IsValid(start)) {
        start = -1;
    }
    // From the item after start to the last, then from item 0 up to start.
    int32_t found = -1;
    if (start + 1 < m_count) {
        found = ScanPrefix(start + 1, m_count - start - 1, key);
    }
    if (found < 0) {
        found = ScanPrefix(0, start + 1, key);
    }
    return found;
}

int32_t ListItems::ScanPrefix(int32_t first, int32_t count, std::u32string_view key) const {
    const Item* start = At(first);
    if (start == nullptr) {
        return -1;
    }
    const Leaf* leaf = start->leaf;
    int slot = SlotOf(start);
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
            if (candidate(leaf->heads[slot]) && StartsWithKey(TextOf(leaf->items[slot]), key)) {
                return index;
            }
        }
        leaf = leaf->next;
        slot = 0;
    }
    return -1;
}

void ListItems::Visit(int32_t first, int32_t count,
                      const std::function<bool(int32_t, std::string_view)>& visit) const {
    const Item* item = At(first);
    if (item == nullptr) {
        return;
    }
    const Leaf* leaf = item->leaf;
    int slot = SlotOf(item);
    for (int32_t i = 0; leaf != nullptr && i < count; ++i) {
        if (!visit(first + i, TextOf(leaf->items[slot]))) {
            return;
        }
        if (++slot == leaf->count) {
            leaf = leaf->next;
            slot = 0;
        }
    }
}

bool ListItems::CheckInvariants(std::string* why) const {
    auto fail = [&](const std::string& what) {
        if (why != nullptr) {
            *why = what;
        }
        return false;
    };
    // The counted tree: every size is the items under its child, every child
    // knows its parent and place, and the leaves, in order, are the chain.
    std::vector<const Leaf*> leaves;
    int32_t counted = 0;
    uint64_t bytes = 0;
    std::function<int32_t(const NodeBase*, int)> walk = [&](const NodeBase* node,
                                                            int depth) -> int32_t {
        if (node->count <= 0 || node->count > kFanout) {
            return -1;
        }
        if (node->isLeaf) {
            const auto* leaf = static_cast<const Leaf*>(node);
            for (int j = 0; j < leaf->count; ++j) {
                const Item* item = leaf->items[j];
                if (item->leaf != leaf || leaf->heads[j] != HeadOf(TextOf(item))) {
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
            if (child->parent != inner || child->slot != j) {
                return -1;
            }
            const int32_t under = walk(child, depth + 1);
            if (under < 0 || under != inner->sizes[j]) {
                return -1;
            }
            total += under;
        }
        return total;
    };
    if (m_root != nullptr) {
        if (m_root->parent != nullptr) {
            return fail("the root has a parent");
        }
        counted = walk(m_root, 0);
        if (counted < 0) {
            return fail("a size, a parent or a slot is wrong");
        }
        if (!m_root->isLeaf && m_root->count < 2) {
            return fail("an inner root with one child");
        }
    }
    if (counted != m_count || bytes != m_textBytes) {
        return fail("the count or the text bytes are wrong");
    }
    const Leaf* expected = leaves.empty() ? nullptr : leaves.front();
    if (expected != nullptr && expected->prev != nullptr) {
        return fail("the first leaf has a predecessor");
    }
    for (size_t k = 0; k < leaves.size(); ++k) {
        const Leaf* next = k + 1 < leaves.size() ? leaves[k + 1] : nullptr;
        if (leaves[k]->next != next || (next != nullptr && next->prev != leaves[k])) {
            return fail("the leaf chain is not the leaves in order");
        }
    }
    if (m_last != (leaves.empty() ? nullptr : leaves.back())) {
        return fail("the last leaf is wrong");
    }
    // The text index: each group's items share one folded text and its hash,
    // in list order in a treap by priority, each reachable from its home.
    size_t groups = 0;
    int64_t grouped = 0;
    const size_t mask = m_slots.size() - 1;
    std::string folded;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& entry = m_slots[i];
        if (entry.root == nullptr) {
            continue;
        }
        ++groups;
        for (size_t k = entry.hash & mask; k != i; k = (k + 1) & mask) {
            if (m_slots[k].root == nullptr) {
                return fail("a group lies beyond an empty slot from its home");
            }
        }
        const std::string key = Fold(TextOf(entry.root));
        int32_t previous = -1;
        std::function<bool(const Item*, uint32_t)> order = [&](const Item* t, uint32_t prio) {
            if (t == nullptr) {
                return true;
            }
            if (t->prio > prio || t->hash != entry.hash) {
                return false;
            }
            if (!order(t->gl, t->prio)) {
                return false;
            }
            const int32_t rank = Rank(t);
            FoldInto(TextOf(t), folded);
            if (rank <= previous || folded != key) {
                return false;
            }
            previous = rank;
            ++grouped;
            return order(t->gr, t->prio);
        };
        if (!order(entry.root, UINT32_MAX)) {
            return fail("a group is out of order or mixes texts");
        }
    }
    if (groups != m_groups || grouped != m_count) {
        return fail("the groups do not hold every item once");
    }
    if (m_selected < -1 || m_selected >= m_count || m_caret < -1 || m_caret >= m_count) {
        return fail("the selection or the caret is outside the list");
    }
    return true;
}
