// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/Document/ListDocument.h"

#include <QPointer>
#include <QUndoCommand>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One undoable command of a list document's journal: the changes to its items
// in order, each kept as the smallest step that reverses it. An insert is its
// position; a removal its position, its value and its text, which the command
// keeps with the texts of its other removals in one buffer; a clear the whole
// item store, moved here in O(1). Undo and redo move the items back and
// forth, and leave the selection that was before the command where its item
// still exists.
class ListEditCommand : public QUndoCommand {
public:
    // Texts taken out of the list, side by side in chunks, each twice the
    // one before up to 1 MiB, so that the buffer grows without moving or
    // touching again what it holds (a longer text has a chunk of its own). A
    // text's place is its chunk and its offset there, (chunk << 32) | offset.
    struct Texts {
        static constexpr size_t kChunk = size_t{1} << 20;
        std::vector<std::string> chunks;

        std::string_view At(uint64_t at, uint32_t size) const {
            return std::string_view(chunks[at >> 32]).substr(at & 0xFFFFFFFFu, size);
        }
        // The chunk that a text of size bytes is to be appended to, with room
        // for it. Throws std::bad_alloc, adding no room, when out of memory.
        std::string& Room(size_t size);
    };

    // An item taken out of the list: its text (size bytes at its place in one
    // of the command's texts) and its value; nothing when not taken.
    struct Kept {
        uint64_t at = 0;
        intptr_t data = 0;
        uint32_t size = 0;
        bool taken = false;
    };

    // One change: count items inserted from position on (a run of inserts,
    // each right after the one before, as a load appends, is one step), an
    // item removed from position, whose text lies in the command's texts
    // while the step is done (the fields of its Kept), or a clear, whose
    // count names the store that is not the list's (in m_stores). 32 bytes.
    struct Step {
        enum Kind : uint8_t { Insert, Remove, Clear };
        uint64_t at = 0;
        intptr_t data = 0;
        int32_t position = 0;
        int32_t count = 0;
        uint32_t size = 0;
        Kind kind = Insert;
        bool taken = false;

        Kept Removed() const { return {at, data, size, taken}; }
        void SetRemoved(const Kept& kept) {
            at = kept.at;
            data = kept.data;
            size = kept.size;
            taken = kept.taken;
        }
    };

    // What the history that holds a command learns of it: that it is being
    // undone, so that it records nothing more, that it ends, and how far an
    // undo or redo is (items put back or taken out of those in all, called
    // every few thousand items and at the end; none needed).
    struct Hooks {
        std::function<void(ListEditCommand*)> undoing;
        std::function<void(ListEditCommand*)> ending;
        std::function<void(qint64, qint64)> progress;
    };

    ListEditCommand(const Hooks& hooks, ListDocument* document, const QString& text,
                    int32_t selectionBefore);
    ~ListEditCommand() override;

    void undo() override;
    void redo() override;

    // Records a change made to the document: count items inserted from
    // position on, or the whole store that a clear replaced.
    void RecordInsert(int32_t position, int32_t count);
    void RecordClear(std::unique_ptr<ListItems> store);
    // Takes the item at position out of document and records its removal;
    // an invalid position takes nothing. Without the memory to record it,
    // throws std::bad_alloc and takes nothing.
    void RecordRemove(int32_t position, ListDocument& document);

    // The bytes of text that the command's removals and clears took out.
    uint64_t RemovedBytes() const { return m_removedBytes; }

    // The memory the command holds: the removed texts, a step for each
    // change and the whole stores that clears replaced.
    uint64_t HeldBytes() const { return m_heldBytes; }

    // Moves the steps into another command, done or undone, which then
    // stands for this one.
    void MoveTo(ListEditCommand& other);

    // While quiet, undo and redo change nothing: the history calls them when
    // it puts commands back into the undo stack in the state they are in.
    void SetQuiet(bool quiet) { m_quiet = quiet; }

private:
    static Kept TakeInto(ListDocument& document, int32_t index, Texts& texts);
    static void PutFrom(ListDocument& document, int32_t position, const Texts& texts,
                        const Kept& kept);
    // Steps and texts freed a part each event-loop pass (StoreDisposal), so
    // that dropping a command of millions of removals keeps the window
    // painting: from StoreTuning::disposedSteps steps or disposedChunks
    // chunks of text.
    struct Leftover;
    static void Dispose(std::deque<Step> steps, Texts texts);
    void Finish();
    // Counts one item moved, reporting every kReportSteps.
    void Moved(qint64& done, qint64 total) const;
    static constexpr qint64 kReportSteps = 4096;

    Hooks m_hooks;
    QPointer<ListDocument> m_document;
    // In blocks that are never moved, so that a long command's steps are
    // neither copied nor faulted in twice as they grow.
    std::deque<Step> m_steps;
    // The stores that the clears replaced, while the command is done; the
    // list's, while it is undone.
    std::vector<std::unique_ptr<ListItems>> m_stores;
    // The texts of the removals, while the command is done.
    Texts m_texts;
    // The inserted items while the command is undone, and their texts: undo
    // takes them out last step first, redo puts them back first step first,
    // so a stack.
    std::vector<Kept> m_undoneInserts;
    Texts m_undoneTexts;
    int32_t m_selectionBefore;
    uint64_t m_removedBytes = 0;
    uint64_t m_heldBytes = 0;
    // The items an undo or redo moves (the progress's total), and the steps
    // that removed one, counted as they are recorded.
    qint64 m_work = 0;
    qint64 m_removals = 0;
    // The changes were made before the command was pushed: its first redo,
    // which the undo stack calls on a push, does nothing.
    bool m_done = true;
    bool m_quiet = false;
};
