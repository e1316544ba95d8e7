// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Store/TextIndex.h"

#include "Platform/Store/CaseFolding.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <new>

TextIndex::TextIndex(const CountedTree& tree) : m_tree(tree) {
    Clear();
}

void TextIndex::GroupSplit(Id t, int32_t rank, Link& left, Link& right) {
    if (t == kNone) {
        left = right = kNone;
        return;
    }
    if (m_tree.Rank(t) < rank) {
        GroupSplit(m_nodes[t].right, rank, m_nodes[t].right, right);
        left = t;
    } else {
        GroupSplit(m_nodes[t].left, rank, left, m_nodes[t].left);
        right = t;
    }
}

TextIndex::Id TextIndex::GroupMerge(Id left, Id right) {
    if (left == kNone) {
        return right;
    }
    if (right == kNone) {
        return left;
    }
    if (Priority(left) > Priority(right)) {
        m_nodes[left].right = GroupMerge(m_nodes[left].right, right);
        return left;
    }
    m_nodes[right].left = GroupMerge(left, m_nodes[right].left);
    return right;
}

TextIndex::Id TextIndex::GroupInsert(Id t, Id item, int32_t rank) {
    if (t == kNone) {
        return item;
    }
    if (Priority(item) > Priority(t)) {
        GroupSplit(t, rank, m_nodes[item].left, m_nodes[item].right);
        return item;
    }
    if (rank < m_tree.Rank(t)) {
        m_nodes[t].left = GroupInsert(m_nodes[t].left, item, rank);
    } else {
        m_nodes[t].right = GroupInsert(m_nodes[t].right, item, rank);
    }
    return t;
}

TextIndex::Id TextIndex::GroupErase(Id t, Id item, int32_t rank) {
    Q_ASSERT(t != kNone);
    if (t == item) {
        return GroupMerge(m_nodes[t].left, m_nodes[t].right);
    }
    if (rank < m_tree.Rank(t)) {
        m_nodes[t].left = GroupErase(m_nodes[t].left, item, rank);
    } else {
        m_nodes[t].right = GroupErase(m_nodes[t].right, item, rank);
    }
    return t;
}

bool TextIndex::GroupUnlinkEarly(Link* link, Id item) {
    // Down the left spine to the group's first item...
    while (*link != item && *link != kNone && m_nodes[*link].left != kNone) {
        link = &m_nodes[*link].left;
    }
    if (*link == kNone) {
        return false;
    }
    if (*link != item) {
        // ...then down the left side of its right subtree, where the second
        // ends.
        for (link = &m_nodes[*link].right; *link != kNone && *link != item;
             link = &m_nodes[*link].left) {
        }
        if (*link == kNone) {
            return false;
        }
    }
    *link = GroupMerge(m_nodes[item].left, m_nodes[item].right);
    return true;
}

TextIndex::Id TextIndex::GroupAppend(Id t, Id item) {
    if (t == kNone) {
        return item;
    }
    if (Priority(item) > Priority(t)) {
        m_nodes[item].left = t;
        return item;
    }
    m_nodes[t].right = GroupAppend(m_nodes[t].right, item);
    return t;
}

size_t TextIndex::FindSlot(uint32_t hash, std::string_view folded) const {
    const size_t table = TableIndexOf(hash);
    const Slots& entries = m_tables[table].entries;
    const size_t mask = entries.size() - 1;
    size_t i = hash & mask;
    while (entries[i].root != kNone) {
        if (entries[i].hash == hash &&
            CaseFolding::EqualsFolded(m_tree.TextOf(entries[i].root), folded)) {
            return At(table, i);
        }
        i = (i + 1) & mask;
    }
    return At(table, i);
}

void TextIndex::EraseSlot(size_t at) {
    ++m_version;
    Table& table = m_tables[at >> 32];
    Slots& entries = table.entries;
    const size_t slot = at & 0xFFFFFFFFu;
    const size_t mask = entries.size() - 1;
    entries[slot] = Slot{};
    --m_groups;
    --table.groups;
    size_t hole = slot;
    for (size_t j = (slot + 1) & mask; entries[j].root != kNone; j = (j + 1) & mask) {
        const size_t home = entries[j].hash & mask;
        // The entry at j may move into the hole when its home does not lie
        // cyclically in (hole, j].
        const bool stays = (hole <= j) ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!stays) {
            entries[hole] = entries[j];
            // A stale rank keeps out of the slots the sweep passed.
            if (table.rankEpoch != m_rankEpoch) {
                entries[hole].firstRank = -1;
            }
            entries[j] = Slot{};
            hole = j;
        }
    }
    // A table that fell below three eighths full halves, so that its memory
    // follows the count; only after a sixteenth of its size in groups went
    // since it last changed size, so that groups coming and going at the
    // bound cost O(1) amortised.
    ++table.erased;
    if (entries.size() > kMinSlots && table.groups * 8 < entries.size() * 3 &&
        table.erased * 16 >= entries.size()) {
        try {
            ResizeTable(at >> 32, entries.size() / 2);
        } catch (const std::bad_alloc&) {
            // A smaller table only saves memory: without the memory for
            // it, a removal keeps the table as it is.
        }
    }
}

void TextIndex::ResizeTable(size_t table, size_t size) {
    Table& resized = m_tables[table];
    Q_ASSERT(size >= kMinSlots && size <= kMaxTableSlots && std::has_single_bit(size) &&
             resized.groups * 4 <= size * 3);
    ++m_version;
    resized.erased = 0;
    Slots old(size);
    old.swap(resized.entries);
    const bool stale = resized.rankEpoch != m_rankEpoch;
    for (size_t k = 0; k < old.size(); ++k) {
        Slot& entry = old[k];
        if (entry.root != kNone) {
            if (stale) {
                entry.firstRank = -1;
            }
            Place(resized.entries, entry);
        }
    }
    RanksCurrent(resized);
}

void TextIndex::Place(Slots& entries, const Slot& entry) {
    const size_t mask = entries.size() - 1;
    size_t i = entry.hash & mask;
    while (entries[i].root != kNone) {
        i = (i + 1) & mask;
    }
    entries[i] = entry;
}

void TextIndex::GrowTable(size_t table) {
    if (m_tables[table].entries.size() < kMaxTableSlots) {
        ResizeTable(table, m_tables[table].entries.size() * 2);
    } else {
        SplitTable(table);
    }
}

// The groups of the table whose hashes have the next bit set go to a new
// table; both get the largest size, at most three eighths full.
void TextIndex::SplitTable(size_t table) {
    Q_ASSERT(m_tables[table].depth < 32);
    ++m_version;
    if (m_tables[table].depth == m_depth) {
        std::vector<uint32_t> doubled(m_directory.size() * 2);
        for (size_t i = 0; i < doubled.size(); ++i) {
            doubled[i] = m_directory[i >> 1];
        }
        m_directory.swap(doubled);
        ++m_depth;
    }
    const uint32_t depth = m_tables[table].depth;
    Table high;
    high.entries = Slots(kMaxTableSlots);
    high.depth = depth + 1;
    Slots old(kMaxTableSlots);
    old.swap(m_tables[table].entries);
    m_tables.push_back(std::move(high));
    const size_t highIndex = m_tables.size() - 1;
    Table& low = m_tables[table];
    low.depth = depth + 1;
    low.groups = 0;
    low.erased = 0;
    const uint32_t bit = 31 - depth;
    const bool stale = low.rankEpoch != m_rankEpoch;
    for (size_t k = 0; k < old.size(); ++k) {
        Slot& entry = old[k];
        if (entry.root != kNone) {
            if (stale) {
                entry.firstRank = -1;
            }
            Table& to = ((entry.hash >> bit) & 1) != 0 ? m_tables[highIndex] : low;
            Place(to.entries, entry);
            ++to.groups;
        }
    }
    RanksCurrent(low);
    RanksCurrent(m_tables[highIndex]);
    // The directory's entries for the hashes with that bit set.
    const uint32_t shift = m_depth - depth - 1;
    for (size_t i = 0; i < m_directory.size(); ++i) {
        if (m_directory[i] == table && ((i >> shift) & 1) != 0) {
            m_directory[i] = static_cast<uint32_t>(highIndex);
        }
    }
}

void TextIndex::Add(Id id, uint32_t hash, std::string_view folded, int32_t rank, bool last) {
    Add(id, Probe{FindSlot(hash, folded), hash, m_version}, rank, last);
}

void TextIndex::Add(Id id, const Probe& probe, int32_t rank, bool last) {
    Q_ASSERT(Current(probe));
    if (id >= m_nodes.size()) {
        m_nodes.Resize(std::max<size_t>(m_tree.IdBound(), size_t{id} + 1));
    }
    Slot& entry = SlotAt(probe.slot);
    if (entry.root == kNone) {
        // The node of a group's only item is left as it is: without links,
        // since every item leaves its group without them.
        const bool current = m_tables[probe.slot >> 32].rankEpoch == m_rankEpoch;
        entry = Slot{id, probe.hash, current ? rank : -1};
        ++m_version;
        ++m_groups;
        const size_t table = probe.slot >> 32;
        if (++m_tables[table].groups * 4 > m_tables[table].entries.size() * 3) {
            GrowTable(table);
        }
        return;
    }
    // A group's only item gets its priority with the second, as if it had
    // been drawn when the group was made.
    if (Node& root = m_nodes[entry.root]; root.left == kNone && root.right == kNone) {
        root.priority = NewPriority();
    }
    m_nodes[id] = Node{kNone, kNone, NewPriority()};
    if (last) {
        // The last item follows every other of its group.
        entry.root = GroupAppend(entry.root, id);
    } else {
        entry.root = GroupInsert(entry.root, id, rank);
    }
}

void TextIndex::Remove(Id id, uint32_t hash, std::string_view folded, int32_t rank) {
    Remove(id, Probe{FindSlot(hash, folded), hash, m_version}, rank);
}

void TextIndex::Remove(Id id, const Probe& probe, int32_t rank) {
    Q_ASSERT(Current(probe) && SlotAt(probe.slot).root != kNone &&
             SlotAt(probe.slot).hash == probe.hash);
    const size_t slot = probe.slot;
    // The group's first and second items, which a scan that removes the later
    // items of each group takes, go without a rank to read: the search that
    // found them walked that way.
    Link group = SlotAt(slot).root;
    if (!GroupUnlinkEarly(&group, id)) {
        group = GroupErase(group, id, rank);
    }
    m_nodes[id].left = m_nodes[id].right = kNone;
    if (group == kNone) {
        EraseSlot(slot);
    } else {
        SlotAt(slot).root = group;
    }
}

int32_t TextIndex::Find(const Probe& probe, int32_t start, bool wrap) {
    Q_ASSERT(Current(probe));
    Id t = SlotAt(probe.slot).root;
    if (t == kNone) {
        return -1;
    }
    // The group's first item answers most searches (from the start, or from
    // an item before the group): one rank to read instead of one a level,
    // or none while the group keeps it.
    Table& table = m_tables[probe.slot >> 32];
    Slot& slot = SlotAt(probe.slot);
    int32_t firstRank = slot.firstRank;
    if (!Ranked(table, slot)) {
        Id first = t;
        while (m_nodes[first].left != kNone) {
            first = m_nodes[first].left;
        }
        firstRank = m_tree.Rank(first);
        if (table.rankEpoch == m_rankEpoch) {
            slot.firstRank = firstRank;
        } else if (m_staleFinds < kFindsBeforeSweep) {
            ++m_staleFinds;
        } else {
            SweepSome(table);
        }
    }
    if (firstRank > start) {
        return firstRank;
    }
    int32_t after = -1;
    while (t != kNone) {
        const int32_t rank = m_tree.Rank(t);
        if (rank > start) {
            after = rank;
            t = m_nodes[t].left;
        } else {
            t = m_nodes[t].right;
        }
    }
    return after >= 0 || !wrap ? after : firstRank;
}

void TextIndex::Rename(Id from, Id to, uint32_t hash, std::string_view folded, int32_t rank) {
    Slot& entry = SlotAt(FindSlot(hash, folded));
    Q_ASSERT(entry.root != kNone && from < m_nodes.size() && to < from);
    // A node never written that lands on one never written is left alone,
    // so that their pages stay unused: a duplicate removal's groups are all
    // of one item.
    if (const Node node = m_nodes[from]; !IsBlank(node)) {
        m_nodes[to] = node;
        m_nodes[from] = Node{};
    } else if (!IsBlank(m_nodes[to])) {
        m_nodes[to] = Node{};
    }
    if (entry.root == from) {
        entry.root = to;
        return;
    }
    for (Id t = entry.root;;) {
        Q_ASSERT(t != kNone);
        Link& link = rank < m_tree.Rank(t) ? m_nodes[t].left : m_nodes[t].right;
        if (link == from) {
            link = to;
            return;
        }
        t = link;
    }
}

bool TextIndex::ShrinkNodes(size_t bound, size_t part) {
    return m_nodes.ShrinkSome(bound, part);
}

void TextIndex::RanksShifted() {
    m_staleFinds = 0;
    if (++m_rankEpoch == 0) {
        // Epoch 0 is no table's current one: each sweeps from its start.
        for (Table& table : m_tables) {
            table.rankEpoch = 0;
            table.sweep = 0;
        }
        m_rankEpoch = 1;
    }
}

void TextIndex::SweepSome(Table& table) {
    const size_t end = std::min(table.entries.size(), table.sweep + kSweptPerFind);
    for (size_t i = table.sweep; i < end; ++i) {
        table.entries[i].firstRank = -1;
    }
    table.sweep = end;
    if (end == table.entries.size()) {
        RanksCurrent(table);
    }
}

bool TextIndex::ReleaseSome(size_t part) {
    if (m_nodes.size() > 0) {
        const size_t nodes = std::max<size_t>(1, part / sizeof(Node));
        m_nodes.ShrinkTo(m_nodes.size() > nodes ? m_nodes.size() - nodes : 0);
        return false;
    }
    // The tables, the last first, and the directory with the last.
    size_t freed = 0;
    while (m_tables.size() > 1 && freed < part) {
        freed += m_tables.back().entries.MemoryBytes();
        m_tables.pop_back();
    }
    if (m_tables.size() > 1) {
        return false;
    }
    std::vector<Table>().swap(m_tables);
    std::vector<uint32_t>().swap(m_directory);
    return true;
}

void TextIndex::Clear() {
    std::vector<Table> tables(1);
    tables[0].entries = Slots(kMinSlots);
    m_tables.swap(tables);
    RanksCurrent(m_tables[0]);
    m_directory.assign(1, 0);
    m_depth = 0;
    m_groups = 0;
    m_nodes.Release();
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
    std::string key;
    std::string folded;
    if (m_directory.size() != size_t{1} << m_depth) {
        return fail("the directory is not of its depth");
    }
    for (size_t d = 0; d < m_directory.size(); ++d) {
        if (m_directory[d] >= m_tables.size() || m_tables[m_directory[d]].depth > m_depth) {
            return fail("the directory names no table, or one deeper than itself");
        }
    }
    for (size_t t = 0; t < m_tables.size(); ++t) {
        const Slots& entries = m_tables[t].entries;
        const size_t mask = entries.size() - 1;
        size_t tableGroups = 0;
        if (!std::has_single_bit(entries.size()) || entries.size() > kMaxTableSlots) {
            return fail("a table is not of a power of two entries up to the largest");
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            const Slot& entry = entries[i];
            if (entry.root == kNone) {
                continue;
            }
            ++groups;
            ++tableGroups;
            if (TableIndexOf(entry.hash) != t) {
                return fail("a group lies in another table than its hash's");
            }
            for (size_t k = entry.hash & mask; k != i; k = (k + 1) & mask) {
                if (entries[k].root == kNone) {
                    return fail("a group lies beyond an empty slot from its home");
                }
            }
            if (entry.root >= m_nodes.size() || !m_tree.Holds(entry.root)) {
                return fail("a group's root is no item of the list");
            }
            CaseFolding::FoldInto(m_tree.TextOf(entry.root), key);
            if (CaseFolding::HashOf(key) != entry.hash) {
                return fail("a slot's hash is not its text's");
            }
            int32_t previous = -1;
            int32_t first = -1;
            std::function<bool(Id, uint32_t)> order = [&](Id t, uint32_t prio) {
                if (t == kNone) {
                    return true;
                }
                if (t >= m_nodes.size() || !m_tree.Holds(t) || Priority(t) > prio) {
                    return false;
                }
                if (!order(m_nodes[t].left, Priority(t))) {
                    return false;
                }
                const int32_t rank = m_tree.Rank(t);
                CaseFolding::FoldInto(m_tree.TextOf(t), folded);
                if (rank <= previous || rank >= count || folded != key || m_tree.IdAt(rank) != t) {
                    return false;
                }
                previous = rank;
                if (first < 0) {
                    first = rank;
                }
                ++grouped;
                return order(m_nodes[t].right, Priority(t));
            };
            if (!order(entry.root, UINT32_MAX)) {
                return fail("a group is out of order or mixes texts");
            }
            if (m_tables[t].rankEpoch == m_rankEpoch
                    ? entry.firstRank >= 0 && entry.firstRank != first
                    : i < m_tables[t].sweep && entry.firstRank >= 0) {
                return fail("a group keeps a wrong rank for its first item");
            }
        }
        if (tableGroups != m_tables[t].groups) {
            return fail("a table miscounts its groups");
        }
        if (tableGroups * 4 > entries.size() * 3) {
            return fail("a table is more than three quarters full");
        }
    }
    if (groups != m_groups || grouped != count) {
        return fail("the groups do not hold every item once");
    }
    // An item that joins the index as its group's only one keeps its node.
    for (Id id = 0; id < m_nodes.size(); ++id) {
        const Node& node = m_nodes[id];
        if (m_tree.Holds(id) && m_tree.Rank(id) >= count &&
            (node.left != kNone || node.right != kNone)) {
            return fail("an item outside the index has links");
        }
    }
    return true;
}

uint64_t TextIndex::MemoryBytes() const {
    uint64_t bytes = m_nodes.capacity() * sizeof(Node) + m_tables.capacity() * sizeof(Table) +
                     m_directory.capacity() * sizeof(uint32_t);
    for (const Table& table : m_tables) {
        bytes += table.entries.MemoryBytes();
    }
    return bytes;
}
