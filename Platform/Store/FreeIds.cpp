// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Store/FreeIds.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>

// Keeps a set of ids as a tree of bits: Add sets bits upwards until it meets a word that was
// already in use, Remove clears them upwards until a word stays in use, and Lowest walks down from
// the single top word. Grow runs through Reserve before a bit is set, and it alone adds levels.
void FreeIds::Grow(size_t bound) {
    const size_t levels = m_levels.size();
    try {
        // At least doubling, so that reserving one id more each time costs
        // O(1) amortised.
        size_t words = std::max((bound + 63) / 64, levels == 0 ? 1 : 2 * m_levels[0].size());
        for (size_t level = 0;; ++level) {
            if (level == m_levels.size()) {
                m_levels.emplace_back();
            }
            if (m_levels[level].size() < words) {
                m_levels[level].resize(words);
            }
            if (words == 1) {
                break;
            }
            words = (words + 63) / 64;
        }
    } catch (...) {
        // Older levels may stay longer, by zero words only; m_reserved keeps its old value, so a
        // later Reserve past it comes here again.
        m_levels.resize(levels);
        throw;
    }
    m_reserved = m_levels[0].size() * 64;
    // A new level summarises the one below it.
    for (size_t level = std::max<size_t>(levels, 1); level < m_levels.size(); ++level) {
        const std::vector<uint64_t>& below = m_levels[level - 1];
        for (size_t word = 0; word < below.size(); ++word) {
            // Without this, Add would stop at a word already in use and the new level would never
            // show it.
            if (below[word] != 0) {
                m_levels[level][word / 64] |= uint64_t{1} << (word % 64);
            }
        }
    }
}

void FreeIds::Add(Id id) {
    Q_ASSERT(!Contains(id));
    Reserve(size_t{id} + 1);
    size_t at = id;
    for (std::vector<uint64_t>& level : m_levels) {
        const bool wasEmpty = level[at / 64] == 0;
        level[at / 64] |= uint64_t{1} << (at % 64);
        // A word already in use has its bits set above.
        if (!wasEmpty) {
            break;
        }
        at /= 64;
    }
    ++m_count;
}

void FreeIds::Remove(Id id) {
    Q_ASSERT(Contains(id));
    size_t at = id;
    for (std::vector<uint64_t>& level : m_levels) {
        level[at / 64] &= ~(uint64_t{1} << (at % 64));
        if (level[at / 64] != 0) {
            break;
        }
        at /= 64;
    }
    --m_count;
}

FreeIds::Id FreeIds::Lowest() const {
    Q_ASSERT(m_count > 0);
    size_t at = 0;
    for (size_t level = m_levels.size(); level-- > 0;) {
        // A word's place becomes a bit's place, which is the word's place one level down: bit 2 on
        // top, then bit 2 of word 2, gives 2 * 64 + 2 = 130.
        at = at * 64 + static_cast<size_t>(std::countr_zero(m_levels[level][at]));
    }
    return static_cast<Id>(at);
}

void FreeIds::ShrinkTo(size_t bound) {
    size_t words = (bound + 63) / 64;
    for (std::vector<uint64_t>& level : m_levels) {
        if (level.size() > words) {
            Q_ASSERT(std::all_of(level.begin() + static_cast<ptrdiff_t>(words), level.end(),
                                 [](uint64_t word) { return word == 0; }));
            level.resize(words);
            level.shrink_to_fit();
        }
        words = (words + 63) / 64;
    }
    m_reserved = m_levels.empty() ? 0 : m_levels[0].size() * 64;
    // Every level now has no words; Grow must start from no levels, or empty ones could stay above
    // its one-word level.
    if (bound == 0) {
        Clear();
    }
}

void FreeIds::Clear() {
    std::vector<std::vector<uint64_t>>().swap(m_levels);
    m_count = 0;
    m_reserved = 0;
}

uint64_t FreeIds::MemoryBytes() const {
    // sizeof does not evaluate m_levels[0], so having no levels is fine.
    uint64_t bytes = m_levels.capacity() * sizeof(m_levels[0]);
    for (const std::vector<uint64_t>& level : m_levels) {
        bytes += level.capacity() * sizeof(uint64_t);
    }
    return bytes;
}
