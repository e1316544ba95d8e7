// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Room for a tree's leaves, side by side in slabs of their own rather than
// one to a page of the heap between their text buffers, so that a walk along
// the leaves reads a new page every few leaves instead of at each one: a
// slab of 2 MiB holds about three thousand leaves, and its pages are taken
// from the system as its slots are first used. A slab whose leaves are all
// freed goes back to the system, but for the last one, which keeps only its
// first pages until the pool's destructor gives it back. Each slot has a
// number of 31 bits, half the room of a pointer, by which it is found again
// (At).
class LeafPool {
public:
    // A pool of slots of size bytes each (at most a slab's room).
    explicit LeafPool(size_t size);
    ~LeafPool();
    LeafPool(const LeafPool&) = delete;
    LeafPool& operator=(const LeafPool&) = delete;

    // Room for one leaf, aligned to a cache line; throws std::bad_alloc when
    // the system has no room.
    void* Allocate();

    // The number of a slot from Allocate, while it is in use.
    uint32_t NumberOf(const void* slot) const;

    // The slot of a number that NumberOf gave, while the slot is in use.
    [[gnu::always_inline]] void* At(uint32_t number) const {
        return m_slabs[number >> kCellBits] + kFirstCell + (number & kCellMask) * m_size;
    }

    // Gives back room from Allocate(); null does nothing.
    void Free(void* slot);

    // The memory of the slabs' slots that were ever used, by whole pages.
    uint64_t MemoryBytes() const;

    static constexpr size_t kSlabBytes = size_t{2} << 20;

private:
    struct Slab;
    // A number is its slab's place in m_slabs, then the slot's place there.
    static constexpr uint32_t kCellBits = 12;
    static constexpr uint32_t kCellMask = (uint32_t{1} << kCellBits) - 1;
    // A slab's header takes its first cache line.
    static constexpr size_t kFirstCell = 64;
    Slab* NewSlab();
    void EmptySlab(Slab* slab);
    void DropSlab(Slab* slab);

    size_t m_size;
    // The slabs by their place, which stays theirs while they last; a slab
    // given back leaves a null place for the next new one.
    std::vector<char*> m_slabs;
    std::vector<size_t> m_freePlaces;
    size_t m_slabCount = 0;
    // Slabs that may have room, most recent last; a slab may appear twice,
    // or be full or gone, and is checked when taken.
    std::vector<Slab*> m_withRoom;
};
