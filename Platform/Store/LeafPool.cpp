// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Store/LeafPool.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LEAFPOOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define LEAFPOOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define LEAFPOOL_POISON(address, size) ((void)(address), (void)(size))
#define LEAFPOOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

constexpr size_t kLine = 64;
constexpr size_t kPage = 4096;

size_t RoundUp(size_t value, size_t to) {
    return (value + to - 1) / to * to;
}

} // namespace

// A slab's header lies in its first cache line; its slots follow. A freed
// slot holds the next free one.
struct LeafPool::Slab {
    // Its place in m_slabs.
    size_t index = 0;
    size_t slotSize = 0;
    // The free slots, each naming the next.
    void* freed = nullptr;
    // The slots in use, the slots ever used (the first ones), and all.
    uint32_t live = 0;
    uint32_t fresh = 0;
    uint32_t slots = 0;
    // Whether the slab is in m_withRoom.
    bool listed = false;

    // The slot at place at.
    char* Cell(uint32_t at) { return reinterpret_cast<char*>(this) + kLine + at * slotSize; }
    const char* Cell(uint32_t at) const {
        return reinterpret_cast<const char*>(this) + kLine + at * slotSize;
    }
    uint32_t PlaceOf(const void* slot) const {
        return static_cast<uint32_t>((static_cast<const char*>(slot) - Cell(0)) / slotSize);
    }
    bool HasRoom() const { return freed != nullptr || fresh < slots; }
};

LeafPool::LeafPool(size_t size) : m_size(RoundUp(size, kLine)) {
    static_assert(sizeof(Slab) <= kLine && kFirstCell == kLine);
    Q_ASSERT(m_size + kLine <= kSlabBytes);
}

LeafPool::~LeafPool() {
    for (char* slab : m_slabs) {
        if (slab != nullptr) {
            // The sanitizer's marks outlive a mapping; the next one here
            // starts clean.
            LEAFPOOL_UNPOISON(slab, kSlabBytes);
            ::munmap(slab, kSlabBytes);
        }
    }
}

LeafPool::Slab* LeafPool::NewSlab() {
    // Twice the room, so that a slab can start on a multiple of its size,
    // which finds a slot's slab from the slot alone.
    void* mapped = ::mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = RoundUp(start, kSlabBytes);
    if (aligned > start) {
        ::munmap(mapped, aligned - start);
    }
    ::munmap(reinterpret_cast<void*>(aligned + kSlabBytes), start + kSlabBytes - aligned);
    // Pages of 4 KiB, whatever the system's default: a huge page would cost
    // a small list 2 MiB, and asking for one can stall a load while the
    // kernel compacts memory for it.
    ::madvise(reinterpret_cast<void*>(aligned), kSlabBytes, MADV_NOHUGEPAGE);
    auto* slab = new (reinterpret_cast<void*>(aligned)) Slab;
    slab->slotSize = m_size;
    slab->slots =
        static_cast<uint32_t>(std::min<size_t>((kSlabBytes - kLine) / m_size, kCellMask + 1));
    try {
        m_withRoom.reserve(m_withRoom.size() + 1);
        if (m_freePlaces.empty()) {
            if (m_slabs.size() > (size_t{1} << (31 - kCellBits)) - 1) {
                throw std::bad_alloc();
            }
            m_slabs.push_back(nullptr);
            m_freePlaces.push_back(m_slabs.size() - 1);
        }
    } catch (...) {
        ::munmap(slab, kSlabBytes);
        throw;
    }
    slab->index = m_freePlaces.back();
    m_freePlaces.pop_back();
    m_slabs[slab->index] = reinterpret_cast<char*>(slab);
    ++m_slabCount;
    // The slots are out of bounds until allocated; marked only once the
    // slab is kept, so that a slab given back on failure leaves no marks.
    LEAFPOOL_POISON(slab->Cell(0), slab->slots * m_size);
    m_withRoom.push_back(slab);
    slab->listed = true;
    return slab;
}

void* LeafPool::Allocate() {
    Slab* slab = nullptr;
    while (!m_withRoom.empty()) {
        Slab* candidate = m_withRoom.back();
        if (candidate->HasRoom()) {
            slab = candidate;
            break;
        }
        candidate->listed = false;
        m_withRoom.pop_back();
    }
    if (slab == nullptr) {
        slab = NewSlab();
    }
    void* slot = nullptr;
    if (slab->freed != nullptr) {
        slot = slab->freed;
        LEAFPOOL_UNPOISON(slot, m_size);
        slab->freed = *static_cast<void**>(slot);
    } else {
        slot = slab->Cell(slab->fresh++);
        LEAFPOOL_UNPOISON(slot, m_size);
    }
    ++slab->live;
    return slot;
}

uint32_t LeafPool::NumberOf(const void* slot) const {
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(slot) & ~(kSlabBytes - 1));
    return static_cast<uint32_t>(slab->index << kCellBits) | slab->PlaceOf(slot);
}

void LeafPool::Free(void* slot) {
    if (slot == nullptr) {
        return;
    }
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(slot) & ~(kSlabBytes - 1));
    Q_ASSERT(slab->index < m_slabs.size() &&
             m_slabs[slab->index] == reinterpret_cast<char*>(slab) && slab->live > 0);
    *static_cast<void**>(slot) = slab->freed;
    slab->freed = slot;
    LEAFPOOL_POISON(slot, m_size);
    if (--slab->live == 0) {
        if (m_slabCount > 1) {
            DropSlab(slab);
            return;
        }
        EmptySlab(slab);
    }
    if (!slab->listed) {
        // Without memory to note it, the slab's room is noted when it frees
        // its next slot, or never: nothing is lost but room.
        try {
            m_withRoom.push_back(slab);
            slab->listed = true;
        } catch (const std::bad_alloc&) {
        }
    }
}

// Makes the pool's last slab as new, giving back the pages of its slots
// beyond the first few.
void LeafPool::EmptySlab(Slab* slab) {
    constexpr size_t kKept = size_t{64} << 10;
    const size_t used = size_t{slab->fresh} * m_size;
    const auto first = reinterpret_cast<uintptr_t>(slab->Cell(0));
    const uintptr_t from = RoundUp(first + kKept, kPage);
    if (first + used > from) {
        ::madvise(reinterpret_cast<void*>(from), first + used - from, MADV_DONTNEED);
    }
    slab->fresh = 0;
    slab->freed = nullptr;
}

void LeafPool::DropSlab(Slab* slab) {
    if (slab->listed) {
        m_withRoom.erase(std::find(m_withRoom.begin(), m_withRoom.end(), slab));
    }
    // Without the memory to note the free place, the place stays unused.
    try {
        m_freePlaces.push_back(slab->index);
    } catch (const std::bad_alloc&) {
    }
    m_slabs[slab->index] = nullptr;
    --m_slabCount;
    LEAFPOOL_UNPOISON(slab, kSlabBytes);
    ::munmap(slab, kSlabBytes);
}

uint64_t LeafPool::MemoryBytes() const {
    uint64_t bytes = 0;
    for (const char* slab : m_slabs) {
        if (slab != nullptr) {
            const size_t fresh = reinterpret_cast<const Slab*>(slab)->fresh;
            bytes += RoundUp(kLine + fresh * m_size, kPage);
        }
    }
    bytes += m_slabs.capacity() * sizeof(char*) + m_freePlaces.capacity() * sizeof(size_t);
    return bytes;
}
