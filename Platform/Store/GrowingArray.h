// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/Store/StoreTuning.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

// An array of plain values whose large blocks are mapped pages of their own,
// which grow by remapping (mremap) instead of copying: doubling an array of
// millions of entries costs about a millisecond, where std::vector's copy of
// 128 MB keeps the caller busy for over 100 ms at once. Entries that Resize
// adds are zero bytes, which a large block gets from fresh pages as they
// are first touched, not written all at once; an allocation that fails
// throws std::bad_alloc and changes nothing.
//
// Kept for memory: the mapped blocks keep the twenty-million table's bound on
// the peak of Remove All Dups, 1.10 times the list before it
// (`list-extension-bench --twenty`: 1.07, and 1.32 with the arrays grown by
// realloc from the heap, StoreTuning::mappedFromBytes out of reach).
template <typename T> class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    GrowingArray() = default;
    ~GrowingArray() { Release(); }
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }

    void push_back(const T& value) {
        if (m_size == m_capacity) {
            Reserve(m_capacity == 0 ? 16 : m_capacity * 2);
        }
        m_data[m_size++] = value;
    }

    // Makes the array size entries long, new entries zero bytes; growing
    // past the capacity at least doubles it.
    void Resize(size_t size) {
        const size_t capacity = m_capacity;
        if (size > capacity) {
            Reserve(std::max(size, capacity * 2));
        }
        if (size > m_size) {
            // Fresh pages are zero already; a block from the heap is not.
            const size_t dirty = m_mapped ? std::min(size, capacity) : size;
            if (dirty > m_size) {
                std::memset(static_cast<void*>(m_data + m_size), 0, (dirty - m_size) * sizeof(T));
            }
        }
        m_size = size;
    }

    // Makes the array size entries long, at most its size now, and gives
    // back the memory beyond them. Without the memory to move a small block,
    // keeps its room.
    void ShrinkTo(size_t size) {
        if (size >= m_size) {
            return;
        }
        ShrinkSome(size, SIZE_MAX);
    }

    // Makes the array at most size entries long at once, and gives back the
    // memory of a mapping beyond them part bytes at a time (a page at
    // least), so that freeing hundreds of megabytes can be spread over
    // several calls; a block from the heap shrinks at once. Returns true
    // once nothing beyond size is left but the rest of its last page.
    bool ShrinkSome(size_t size, size_t part) {
        m_size = std::min(m_size, size);
        if (size == 0 && (!m_mapped || m_capacity * sizeof(T) <= part)) {
            Release();
            return true;
        }
        const size_t bytes = size * sizeof(T);
        if (!m_mapped) {
            if (size < m_capacity) {
                if (void* shrunk = std::realloc(m_data, bytes); shrunk != nullptr) {
                    m_data = static_cast<T*>(shrunk);
                    m_capacity = size;
                }
            }
            return true;
        }
        // Shrinking a mapping keeps it where it is, to the end of its last
        // page, whose bytes beyond size stay in the capacity so that a
        // Resize clears them.
        static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const size_t target = (bytes + page - 1) / page * page;
        const size_t mapped = (m_capacity * sizeof(T) + page - 1) / page * page;
        if (mapped <= target) {
            return true;
        }
        const size_t step = std::max(part / page * page, page);
        const size_t kept = mapped - target > step ? mapped - step : target;
        if (kept == 0) {
            Release();
            return true;
        }
        if (::mremap(m_data, mapped, kept, 0) == MAP_FAILED) {
            return true;
        }
        m_capacity = kept / sizeof(T);
        return kept == target;
    }

    // Gives back every entry and the memory.
    void Release() {
        if (m_mapped) {
            ::munmap(m_data, m_capacity * sizeof(T));
        } else {
            std::free(m_data);
        }
        m_data = nullptr;
        m_size = m_capacity = 0;
        m_mapped = false;
    }

    void swap(GrowingArray& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_mapped, other.m_mapped);
    }

private:
    // Blocks from StoreTuning::mappedFromBytes on are mapped pages of their
    // own; a mapped block stays one.
    void Reserve(size_t capacity) {
        const size_t bytes = capacity * sizeof(T);
        if (!m_mapped && bytes < StoreTuning::Current().mappedFromBytes) {
            void* grown = std::realloc(m_data, bytes);
            if (grown == nullptr) {
                throw std::bad_alloc();
            }
            m_data = static_cast<T*>(grown);
        } else if (m_mapped) {
            void* grown = ::mremap(m_data, m_capacity * sizeof(T), bytes, MREMAP_MAYMOVE);
            if (grown == MAP_FAILED) {
                throw std::bad_alloc();
            }
            m_data = static_cast<T*>(grown);
        } else {
            void* mapped =
                ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED) {
                throw std::bad_alloc();
            }
            if (m_size > 0) {
                std::memcpy(mapped, m_data, m_size * sizeof(T));
            }
            std::free(m_data);
            m_data = static_cast<T*>(mapped);
            m_mapped = true;
        }
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    bool m_mapped = false;
};
