// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include "Platform/PlatformExport.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class ListDocument;
class ListEditCommand;

// The undo history of one list document, kept in a QUndoStack (whose clean
// state, undo and redo texts and actions work as in any Qt program). Every
// change to the document's items is recorded here while the journal lives.
// Changes between Begin and End form one command named by Begin's text
// (nested pairs join the outermost); a change outside any pair forms a
// command of its own with the other changes of the same event-loop pass.
// A pair that changes no item leaves no command. At most CommandLimit()
// commands and ByteLimit() bytes of memory (HeldBytes) are kept; beyond
// either the oldest commands are dropped, while the newest stays even when it
// alone is beyond the bytes.
class LISTEXT_PLATFORM_EXPORT ListJournal : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultCommandLimit = 100;
    static constexpr int64_t kDefaultByteLimit = int64_t{1} << 30;

    // Records the changes of document from now on, until the journal ends.
    explicit ListJournal(ListDocument& document);
    ~ListJournal() override;

    // The history. Undo and redo it through Undo() and Redo(), or through
    // the stack itself while no command is open.
    QUndoStack* Stack() { return &m_stack; }

    int CommandLimit() const { return m_commandLimit; }
    int64_t ByteLimit() const { return m_byteLimit; }

    // Sets both limits (at least 1 command, at least 0 bytes) and drops the
    // oldest commands beyond them, and every redoable one.
    void SetLimits(int commands, int64_t bytes);

    // Opens a command named text, or joins the one already open.
    void Begin(const QString& text);

    // Ends the pair of the last Begin; the outermost one closes the command.
    // An End without a Begin does nothing.
    void End();

    // Whether a command is open (between Begin and End).
    bool IsOpen() const { return m_depth > 0; }

    // Undoes or redoes one command; false, changing nothing, while a
    // command is open or when there is nothing to undo or redo.
    bool Undo();
    bool Redo();

    // Sets the handler that Undo and Redo call with how far they are (Done
    // items moved of Total), from the calling thread, at least every 50 ms
    // of work and once at the end, so that a program can show the progress
    // of a long one; none for an empty function. An undo or redo runs to its
    // end: the handler's answer is ignored.
    void OnProgress(std::function<bool(qint64 Done, qint64 Total)> Handler);

    // The bytes of removed text that the history keeps.
    uint64_t RemovedBytes() const;

    // The memory the history holds, which ByteLimit() bounds: the removed
    // texts, a step for each change and the whole stores that clears
    // replaced, with what they keep for each item.
    uint64_t HeldBytes() const;

signals:
    // A command opened (true) or closed (false): undo and redo are refused
    // while one is open.
    void OpenChanged(bool open);

private:
    class Recorder;

    // The command that records the document's changes, opened on demand:
    // the document asks for it before each change, so that a new command
    // starts from the selection before the change.
    ListEditCommand* Recording();
    void CloseRecording();
    void Trim();
    void Rebuild(int keepFrom, int done, std::vector<std::unique_ptr<ListEditCommand>> undone,
                 int clean);
    ListEditCommand* NewCommand(const QString& text, int32_t selectionBefore);
    void Forget(ListEditCommand* command);
    void Stopped(ListEditCommand* command);
    void Progress(qint64 done, qint64 total);

    ListDocument& m_document;
    std::unique_ptr<Recorder> m_recorder;
    QUndoStack m_stack;
    int m_commandLimit = kDefaultCommandLimit;
    int64_t m_byteLimit = kDefaultByteLimit;
    int m_depth = 0;
    QString m_text;
    int32_t m_selectionBefore = -1;
    std::function<bool(qint64, qint64)> m_progress;
    std::chrono::steady_clock::time_point m_reported;
    bool m_macro = false;
    ListEditCommand* m_recording = nullptr;
    bool m_closeQueued = false;
    // Every command of the stack in order, one for each of its entries.
    std::deque<ListEditCommand*> m_commands;
    // While a command is open: the stack's index and clean index before it,
    // and the undone commands that its macro dropped.
    int m_doneBefore = 0;
    int m_cleanBefore = -1;
    std::vector<std::unique_ptr<ListEditCommand>> m_undoneAside;
};
