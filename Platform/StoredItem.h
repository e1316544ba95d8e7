// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string_view>

struct TreeLeaf;

// One item of a list's store, in one allocation with its text and a NUL
// after it. The counted tree places it (leaf); the text index groups it with
// the items of equal folded text (hash, and the group treap gl, gr, prio,
// ordered by position).
struct StoredItem {
    TreeLeaf* leaf; // the leaf that holds the item, or nullptr while it is out
    intptr_t data;  // the caller's value for the item
    StoredItem* gl; // group treap: earlier items of equal text
    StoredItem* gr; // group treap: later items of equal text
    uint32_t prio;  // random treap priority
    uint32_t hash;  // hash of the folded text
    uint32_t len;   // text length in bytes

    std::string_view Text() const { return {reinterpret_cast<const char*>(this + 1), len}; }
};
