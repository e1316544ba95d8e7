// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <cstddef>

// A buffer of bytes taken straight from the system's pages and given back
// whole. A large buffer asked of the C library's heap right after a big list
// was freed makes it first merge every small block that list left (about a
// fifth of a million-line load); pages of their own leave the heap alone.
class LISTEXT_PLATFORM_EXPORT PageBuffer {
public:
    PageBuffer() = default;
    // A buffer of size bytes (none for 0); throws std::bad_alloc when the
    // system has no pages to give.
    explicit PageBuffer(size_t size);
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    char* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
};
