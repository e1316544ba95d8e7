// SPDX-FileCopyrightText: 2027 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <bit>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// An array of values in pages of kPage entries (a power of two), each page
// an allocation of its own from the heap, reached through a table of the
// pages. A large array then needs no block of its own size: its pages fit
// in the room that the frees of small blocks leave between the blocks still
// used, which a removal of millions of texts leaves in the store's leaves.
// Entries are value-initialised; an allocation that fails throws
// std::bad_alloc.
template <typename T, size_t kPage> class PagedArray {
    static_assert(std::has_single_bit(kPage));

public:
    PagedArray() = default;
    // An array of size entries: one page of size entries when size is less
    // than a page, else whole pages.
    explicit PagedArray(size_t size) : m_size(size) {
        const size_t page = size < kPage ? size : kPage;
        m_pages.reserve((size + kPage - 1) / kPage);
        for (size_t at = 0; at < size; at += page) {
            m_pages.push_back(std::make_unique<T[]>(page));
        }
    }
    PagedArray(PagedArray&& other) noexcept
        : m_pages(std::move(other.m_pages)), m_size(std::exchange(other.m_size, 0)) {}
    PagedArray& operator=(PagedArray&& other) noexcept {
        m_pages = std::move(other.m_pages);
        m_size = std::exchange(other.m_size, 0);
        return *this;
    }
    PagedArray(const PagedArray&) = delete;
    PagedArray& operator=(const PagedArray&) = delete;

    void swap(PagedArray& other) noexcept {
        m_pages.swap(other.m_pages);
        std::swap(m_size, other.m_size);
    }

    size_t size() const { return m_size; }
    T& operator[](size_t i) { return m_pages[i / kPage][i % kPage]; }
    const T& operator[](size_t i) const { return m_pages[i / kPage][i % kPage]; }

    // The bytes of the entries and of the table of pages.
    size_t MemoryBytes() const {
        return m_size * sizeof(T) + m_pages.capacity() * sizeof(std::unique_ptr<T[]>);
    }

private:
    std::vector<std::unique_ptr<T[]>> m_pages;
    size_t m_size = 0;
};
