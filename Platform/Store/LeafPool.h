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
// first pages until the pool's destructor gives it back.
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

    // Gives back room from Allocate(); null does nothing.
    void Free(void* slot);

    // The memory of the slabs' slots that were ever used, by whole pages.
    uint64_t MemoryBytes() const;

    static constexpr size_t kSlabBytes = size_t{2} << 20;

private:
    struct Slab;
    Slab* NewSlab();
    void EmptySlab(Slab* slab);
    void DropSlab(Slab* slab);

    size_t m_size;
    std::vector<Slab*> m_slabs;
    // Slabs that may have room, most recent last; a slab may appear twice,
    // or be full or gone, and is checked when taken.
    std::vector<Slab*> m_withRoom;
};
