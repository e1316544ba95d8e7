// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string_view>

struct TreeLeaf;

// One item of a list's store, in one allocation with its text and a NUL
// after it. The counted tree places it (leaf); the text index groups it with
// the items of equal folded text (hash, and the group treap gl, gr, ordered
// by position and heap-ordered by Priority). The caller's value for an item
// is kept beside the store (ListItems), since few items have one.
struct StoredItem {
    TreeLeaf* leaf; // the leaf that holds the item, or nullptr while it is out
    StoredItem* gl; // group treap: earlier items of equal text
    StoredItem* gr; // group treap: later items of equal text
    uint32_t hash;  // hash of the folded text
    uint32_t len;   // text length in bytes

    std::string_view Text() const { return {reinterpret_cast<const char*>(this + 1), len}; }

    // The item's treap priority, a mix of its address: as good as a random
    // number for a treap, stored nowhere and read without touching the item.
    uint32_t Priority() const {
        uint64_t x = reinterpret_cast<uintptr_t>(this);
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return static_cast<uint32_t>(x);
    }
};

static_assert(sizeof(StoredItem) == 32, "an item's header is four words");
