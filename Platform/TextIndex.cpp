// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/TextIndex.h"

#include "Platform/CaseFolding.h"
#include "Platform/CountedTree.h"

#include <QtGlobal>

#include <bit>
#include <functional>

TextIndex::TextIndex(const CountedTree& tree) : m_tree(tree), m_slots(kMinSlots) {}

void TextIndex::GroupSplit(StoredItem* t, int32_t rank, StoredItem*& left,
                           StoredItem*& right) const {
    if (t == nullptr) {
        left = right = nullptr;
        return;
    }
    if (m_tree.RankOf(t) < rank) {
        GroupSplit(t->gr, rank, t->gr, right);
        left = t;
    } else {
        GroupSplit(t->gl, rank, left, t->gl);
        right = t;
    }
}

StoredItem* TextIndex::GroupMerge(StoredItem* left, StoredItem* right) {
    if (left == nullptr) {
        return right;
    }
    if (right == nullptr) {
        return left;
    }
    if (left->Priority() > right->Priority()) {
        left->gr = GroupMerge(left->gr, right);
        return left;
    }
    right->gl = GroupMerge(left, right->gl);
    return right;
}

StoredItem* TextIndex::GroupInsert(StoredItem* t, StoredItem* item, int32_t rank) const {
    if (t == nullptr) {
        return item;
    }
    if (item->Priority() > t->Priority()) {
        GroupSplit(t, rank, item->gl, item->gr);
        return item;
    }
    if (rank < m_tree.RankOf(t)) {
        t->gl = GroupInsert(t->gl, item, rank);
    } else {
        t->gr = GroupInsert(t->gr, item, rank);
    }
    return t;
}

StoredItem* TextIndex::GroupErase(StoredItem* t, StoredItem* item, int32_t rank) const {
    if (t == item) {
        return GroupMerge(t->gl, t->gr);
    }
    if (rank < m_tree.RankOf(t)) {
        t->gl = GroupErase(t->gl, item, rank);
    } else {
        t->gr = GroupErase(t->gr, item, rank);
    }
    return t;
}

bool TextIndex::GroupUnlinkEarly(StoredItem** link, StoredItem* item) {
    auto unlink = [item](StoredItem** at) {
        *at = GroupMerge(item->gl, item->gr);
        return true;
    };
    // Down the left spine to the group's first item...
    while (*link != item && *link != nullptr && (*link)->gl != nullptr) {
        link = &(*link)->gl;
    }
    if (*link == item) {
        return unlink(link);
    }
    if (*link == nullptr) {
        return false;
    }
    // ...then down the left side of its right subtree, where the second ends.
    for (link = &(*link)->gr; *link != nullptr; link = &(*link)->gl) {
        if (*link == item) {
            return unlink(link);
        }
    }
    return false;
}

StoredItem* TextIndex::GroupAppend(StoredItem* t, StoredItem* item) {
    if (t == nullptr) {
        return item;
    }
    if (item->Priority() > t->Priority()) {
        item->gl = t;
        return item;
    }
    t->gr = GroupAppend(t->gr, item);
    return t;
}

size_t TextIndex::FindSlot(uint32_t hash, std::string_view folded) const {
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].root != nullptr) {
        if (m_slots[i].hash == hash && CaseFolding::EqualsFolded(m_slots[i].root->Text(), folded)) {
            return i;
        }
        i = (i + 1) & mask;
    }
    return i;
}

void TextIndex::EraseSlot(size_t slot) {
    ++m_version;
    const size_t mask = m_slots.size() - 1;
    m_slots[slot] = Slot{};
    --m_groups;
    size_t hole = slot;
    for (size_t j = (slot + 1) & mask; m_slots[j].root != nullptr; j = (j + 1) & mask) {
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
    // A table that fell below three eighths full halves, so that its memory
    // follows the count; only after a sixteenth of its size in groups went
    // since it last changed size, so that groups coming and going at the
    // bound cost O(1) amortised.
    ++m_erasedSinceResize;
    if (m_slots.size() > kMinSlots && m_groups * 8 < m_slots.size() * 3 &&
        m_erasedSinceResize * 16 >= m_slots.size()) {
        Resize(m_slots.size() / 2);
    }
}

void TextIndex::Resize(size_t size) {
    Q_ASSERT(size >= kMinSlots && std::has_single_bit(size) && m_groups * 4 <= size * 3);
    ++m_version;
    m_erasedSinceResize = 0;
    std::vector<Slot> old(size);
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

TextIndex::Probe TextIndex::Locate(std::string_view folded) const {
    const uint32_t hash = CaseFolding::HashOf(folded);
    return Probe{FindSlot(hash, folded), hash, m_version};
}

void TextIndex::Add(StoredItem* item, std::string_view folded, int32_t rank, bool last) {
    Add(item, Probe{FindSlot(item->hash, folded), item->hash, m_version}, rank, last);
}

void TextIndex::Add(StoredItem* item, const Probe& probe, int32_t rank, bool last) {
    Q_ASSERT(Current(probe) && probe.hash == item->hash);
    item->gl = item->gr = nullptr;
    Slot& entry = m_slots[probe.slot];
    if (entry.root == nullptr) {
        entry = Slot{item, item->hash};
        ++m_version;
        if (++m_groups * 4 > m_slots.size() * 3) {
            Resize(m_slots.size() * 2);
        }
    } else if (last) {
        // The last item follows every other of its group.
        entry.root = GroupAppend(entry.root, item);
    } else {
        entry.root = GroupInsert(entry.root, item, rank);
    }
}

void TextIndex::Remove(StoredItem* item, std::string_view folded, int32_t rank) {
    Remove(item, Probe{FindSlot(item->hash, folded), item->hash, m_version}, rank);
}

void TextIndex::Remove(StoredItem* item, const Probe& probe, int32_t rank) {
    Q_ASSERT(Current(probe) && m_slots[probe.slot].root != nullptr &&
             m_slots[probe.slot].hash == item->hash);
    const size_t slot = probe.slot;
    // The group's first and second items, which a scan that removes the later
    // items of each group takes, go without a rank to read: the search that
    // found them walked that way.
    StoredItem* group = m_slots[slot].root;
    if (!GroupUnlinkEarly(&group, item)) {
        group = GroupErase(group, item, rank);
    }
    if (group == nullptr) {
        EraseSlot(slot);
    } else {
        m_slots[slot].root = group;
    }
}

int32_t TextIndex::Find(const Probe& probe, int32_t start) const {
    Q_ASSERT(Current(probe));
    const StoredItem* t = m_slots[probe.slot].root;
    const StoredItem* root = t;
    if (t == nullptr) {
        return -1;
    }
    // The group's first item answers most searches (from the start, or from
    // an item before the group): one rank to read instead of one a level.
    const StoredItem* first = root;
    while (first->gl != nullptr) {
        first = first->gl;
    }
    const int32_t firstRank = m_tree.RankOf(first);
    if (firstRank > start) {
        return firstRank;
    }
    int32_t after = -1;
    while (t != nullptr) {
        const int32_t rank = m_tree.RankOf(t);
        if (rank > start) {
            after = rank;
            t = t->gl;
        } else {
            t = t->gr;
        }
    }
    return after >= 0 ? after : firstRank;
}

void TextIndex::Clear() {
    m_slots.assign(kMinSlots, Slot{});
    m_groups = 0;
    m_erasedSinceResize = 0;
    ++m_version;
}

bool TextIndex::CheckInvariants(int32_t count, std::string* why) const {
    auto fail = [&](const std::string& what) {
        if (why != nullptr) {
            *why = what;
        }
        return false;
    };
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
        const std::string key = CaseFolding::Fold(entry.root->Text());
        if (CaseFolding::HashOf(key) != entry.hash) {
            return fail("a slot's hash is not its text's");
        }
        int32_t previous = -1;
        std::function<bool(const StoredItem*, uint32_t)> order = [&](const StoredItem* t,
                                                                     uint32_t prio) {
            if (t == nullptr) {
                return true;
            }
            if (t->Priority() > prio || t->hash != entry.hash || t->leaf == nullptr) {
                return false;
            }
            if (!order(t->gl, t->Priority())) {
                return false;
            }
            const int32_t rank = CountedTree::Rank(t);
            CaseFolding::FoldInto(t->Text(), folded);
            if (rank <= previous || folded != key) {
                return false;
            }
            previous = rank;
            ++grouped;
            return order(t->gr, t->Priority());
        };
        if (!order(entry.root, UINT32_MAX)) {
            return fail("a group is out of order or mixes texts");
        }
    }
    if (groups != m_groups || grouped != count) {
        return fail("the groups do not hold every item once");
    }
    if (m_groups * 4 > m_slots.size() * 3) {
        return fail("the table is more than three quarters full");
    }
    return true;
}
