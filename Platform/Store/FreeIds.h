// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A set of free ids, as one bit an id with levels of summaries above it: a
// bit of each level is set while the 64-bit word below it holds one, so
// that the lowest free id is found reading a word a level. Add, Remove and
// Lowest are O(log n / 6); the set takes about an eighth of a byte an id up
// to the highest one added, and gives the words above it back (ShrinkTo).
class FreeIds {
public:
    using Id = uint32_t;

    bool Empty() const { return m_count == 0; }
    size_t Count() const { return m_count; }

    // Whether id is in the set.
    bool Contains(Id id) const {
        const size_t word = id / 64;
        return !m_levels.empty() && word < m_levels[0].size() &&
               (m_levels[0][word] >> (id % 64) & 1) != 0;
    }

    // Makes room for the ids below bound, so that adding them allocates
    // nothing. Throws std::bad_alloc, changing nothing, when out of memory.
    void Reserve(size_t bound) {
        if (bound > m_reserved) {
            Grow(bound);
        }
    }

    // Puts id in the set, which must not hold it. Below a reserved bound it
    // allocates nothing; else it may throw std::bad_alloc, changing nothing.
    void Add(Id id);

    // Takes id out of the set, which must hold it.
    void Remove(Id id);

    // The lowest id in the set, which must not be empty.
    Id Lowest() const;

    // Gives back the room of the ids from bound on, which the set must not
    // hold.
    void ShrinkTo(size_t bound);

    // Empties the set and gives back its memory.
    void Clear();

    uint64_t MemoryBytes() const;

private:
    // Level 0 holds a bit an id; level k + 1 a bit a word of level k, up to
    // a level of one word.
    std::vector<std::vector<uint64_t>> m_levels;
    size_t m_count = 0;
    // The ids that level 0 has room for.
    size_t m_reserved = 0;
    void Grow(size_t bound);
};
