// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <memory>

class ListDocument;
class ListItems;

// Receives every change made to a list document through its editing
// operations, so that it can be undone: the undo history implements it.
// The document calls Changing before each change, or run of appends, and
// one of the others after it (for a removal, instead of it).
class ListRecorder {
public:
    virtual ~ListRecorder() = default;

    // A change of the items follows; the selection is still as before it.
    virtual void Changing() = 0;

    // Count items were inserted from position on.
    virtual void Inserted(int32_t position, int32_t count) = 0;

    // Takes the item at index out of document (ListDocument::TakeItem) and
    // keeps it, to put back on undo. Without the memory to keep it, throws
    // std::bad_alloc and takes nothing.
    virtual void TakeRemoved(ListDocument& document, int32_t index) = 0;

    // A clear replaced store, the document's whole store, which the recorder
    // now owns.
    virtual void Cleared(std::unique_ptr<ListItems> store) = 0;
};
