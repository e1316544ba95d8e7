// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Store/TreeLeaf.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <new>

void TreeLeaf::ShrinkIfSparse() {
    const uint32_t used = Used();
    if (capacity > 256 && used < capacity / 4 * 3) {
        Resize(std::max<uint32_t>(used, 256));
    }
}

void TreeLeaf::ShrinkToFit() {
    const uint32_t used = Used();
    if (used == capacity || used == 0) {
        return;
    }
    Resize(used);
}

void TreeLeaf::Resize(uint32_t size) {
    if (void* moved = std::realloc(bytes, size); moved != nullptr) {
        bytes = static_cast<char*>(moved);
        capacity = size;
    }
}

void TreeLeaf::MoveTail(int j, TreeLeaf* into) {
    Q_ASSERT(j >= 0 && j <= count && into->count + count - j <= TreeLimits::kLeafFanout);
    const uint32_t start = Start(j);
    const uint32_t size = Used() - start;
    const uint32_t base = into->Used();
    into->Reserve(size_t{base} + size);
    if (size != 0) {
        std::memcpy(into->bytes + base, bytes + start, size);
    }
    for (int k = j; k < count; ++k) {
        const int at = into->count + k - j;
        into->ids[at] = ids[k];
        into->heads[at] = heads[k];
        into->ends[at] = static_cast<uint16_t>(base + ends[k] - start);
        if (IsOutside(k)) {
            into->outside |= uint64_t{1} << at;
        }
    }
    into->count += count - j;
    outside &= j == TreeLimits::kLeafFanout ? outside : (uint64_t{1} << j) - 1;
    std::fill(ids + j, ids + count, TreeLimits::kNoId);
    count = j;
}
