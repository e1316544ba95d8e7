// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>

struct TreeInner;

// The sizes that the counted tree and its leaves share.
namespace TreeLimits {
constexpr int kLeafFanout = 64;
constexpr size_t kInlineText = 256;
using Id = uint32_t;
constexpr Id kNoId = UINT32_MAX;
} // namespace TreeLimits

// A node: a leaf of items, or an inner node of children.
struct TreeNode {
    TreeInner* parent;
    int32_t count; // items of a leaf, or children of an inner node
    uint16_t slot; // place in the parent
    bool isLeaf;
    // Whether an inner node's children are leaves (every leaf lies at the same
    // depth), so that a descent never reads a leaf's header.
    bool leafChildren;
};

// A text longer than kInlineText, kept in an allocation of its own; the
// leaf's buffer holds this record in its place.
struct OutsideText {
    char* data;
    size_t size;
};

// A leaf's records fit in the sixteen bits of its ends, however its buffer
// grows.
static_assert(TreeLimits::kLeafFanout * TreeLimits::kInlineText * 2 <= UINT16_MAX);

// Leaves are chained in list order, for sequential reads. The texts of the
// items lie side by side in bytes, in list order: item j's record runs from
// the end of item j - 1's to ends[j]. Bit j of outside says that the record
// is an OutsideText. heads[j] holds the head of item j's text (the tree
// owner's HeadFunction), so that a scan passes over the items that cannot
// match without reading their texts.
struct TreeLeaf : TreeNode {
    TreeLeaf* prev;
    TreeLeaf* next;
    char* bytes;
    uint32_t capacity;
    // The leaf's number in its tree's pool (LeafPool).
    uint32_t number;
    uint64_t outside;
    TreeLimits::Id ids[TreeLimits::kLeafFanout];
    uint16_t ends[TreeLimits::kLeafFanout];
    uint32_t heads[TreeLimits::kLeafFanout];

    TreeLeaf()
        : TreeNode{nullptr, 0, 0, true, false}, prev(nullptr), next(nullptr), bytes(nullptr),
          capacity(0), number(0), outside(0) {
        std::fill(std::begin(ids), std::end(ids), TreeLimits::kNoId);
    }
    ~TreeLeaf() {
        for (int j = 0; j < count; ++j) {
            FreeOutside(j);
        }
        std::free(bytes);
    }
    TreeLeaf(const TreeLeaf&) = delete;
    TreeLeaf& operator=(const TreeLeaf&) = delete;

    uint32_t Start(int j) const { return j == 0 ? 0 : ends[j - 1]; }
    uint32_t Used() const { return count == 0 ? 0 : ends[count - 1]; }
    bool IsOutside(int j) const { return (outside >> j) & 1u; }

    std::string_view TextAt(int j) const {
        const char* record = bytes + Start(j);
        if (IsOutside(j)) {
            OutsideText text;
            std::memcpy(&text, record, sizeof text);
            return {text.data, text.size};
        }
        return {record, ends[j] - Start(j)};
    }

    void FreeOutside(int j) {
        if (IsOutside(j)) {
            OutsideText text;
            std::memcpy(&text, bytes + Start(j), sizeof text);
            std::free(text.data);
        }
    }

    // Makes room for need bytes in all, and gives every leaf a buffer, so
    // that even an empty text lies somewhere; throws std::bad_alloc, changing
    // nothing, when out of memory.
    void Reserve(size_t need) {
        if (need <= capacity && bytes != nullptr) {
            return;
        }
        const size_t grown = std::max<size_t>({need, size_t{capacity} + capacity / 4, 256});
        void* moved = std::realloc(bytes, grown);
        if (moved == nullptr) {
            throw std::bad_alloc();
        }
        bytes = static_cast<char*>(moved);
        capacity = static_cast<uint32_t>(grown);
    }

    // Gives back the room of a buffer that fell below three quarters full.
    // A buffer grows by a quarter when full, so that between growing and
    // shrinking a twentieth of its bytes at least come or go.
    void ShrinkIfSparse();

    // Gives back the buffer's room beyond its records.
    void ShrinkToFit();

    // Makes the buffer size bytes, at least Used(); when out of memory the
    // buffer stays as it is.
    void Resize(uint32_t size);

    // Places a record of size bytes for item id at j; Reserve made room.
    void InsertRecord(int j, TreeLimits::Id id, const void* record, uint32_t size, bool isOutside,
                      uint32_t head) {
        Q_ASSERT(count < TreeLimits::kLeafFanout && j >= 0 && j <= count &&
                 Used() + size <= capacity);
        const uint32_t start = Start(j);
        if (size != 0) {
            std::memmove(bytes + start + size, bytes + start, Used() - start);
            std::memcpy(bytes + start, record, size);
        }
        // Apart, so that each is a plain move or a vector add.
        const auto after = static_cast<size_t>(count - j);
        std::memmove(&ids[j + 1], &ids[j], sizeof ids[0] * after);
        std::memmove(&ends[j + 1], &ends[j], sizeof ends[0] * after);
        std::memmove(&heads[j + 1], &heads[j], sizeof heads[0] * after);
        for (int k = j + 1; k <= count; ++k) {
            ends[k] = static_cast<uint16_t>(ends[k] + size);
        }
        ids[j] = id;
        ends[j] = static_cast<uint16_t>(start + size);
        heads[j] = head;
        const uint64_t low = (uint64_t{1} << j) - 1;
        outside = (outside & low) | ((outside & ~low) << 1) | (uint64_t{isOutside} << j);
        ++count;
    }

    // Removes item j's record, freeing a text kept outside.
    void EraseRecord(int j) {
        Q_ASSERT(j >= 0 && j < count);
        FreeOutside(j);
        const uint32_t start = Start(j);
        const uint32_t size = ends[j] - start;
        if (size != 0) {
            std::memmove(bytes + start, bytes + ends[j], Used() - ends[j]);
        }
        const auto after = static_cast<size_t>(count - j - 1);
        std::memmove(&ids[j], &ids[j + 1], sizeof ids[0] * after);
        std::memmove(&ends[j], &ends[j + 1], sizeof ends[0] * after);
        std::memmove(&heads[j], &heads[j + 1], sizeof heads[0] * after);
        for (int k = j; k + 1 < count; ++k) {
            ends[k] = static_cast<uint16_t>(ends[k] - size);
        }
        const uint64_t low = (uint64_t{1} << j) - 1;
        outside = (outside & low) | ((outside >> 1) & ~low);
        --count;
        ids[count] = TreeLimits::kNoId;
    }

    // Moves the records from j on to the end of into, which has room for them
    // in its entries; throws std::bad_alloc, changing nothing, when out of
    // memory.
    void MoveTail(int j, TreeLeaf* into);
};
