// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/ListJournal.h"

#include "Platform/Document/ListRecorder.h"
#include "Platform/Journal/ListEditCommand.h"

#include <QTimer>

#include <utility>

#include <algorithm>
#include <vector>

// Records each change of the document in the open command.
class ListJournal::Recorder : public ListRecorder {
public:
    explicit Recorder(ListJournal& journal) : m_journal(journal) {}

    void Changing() override { m_command = m_journal.Recording(); }
    void Inserted(int32_t position, int32_t count) override {
        m_command->RecordInsert(position, count);
    }
    void TakeRemoved(ListDocument& document, int32_t index) override {
        m_command->RecordRemove(index, document);
    }
    void Cleared(std::unique_ptr<ListItems> store) override {
        m_command->RecordClear(std::move(store));
    }

private:
    ListJournal& m_journal;
    // The command that Changing opened for the change that follows.
    ListEditCommand* m_command = nullptr;
};

ListJournal::ListJournal(ListDocument& document)
    : m_document(document), m_recorder(std::make_unique<Recorder>(*this)) {
    // The stack keeps no limit of its own: it would drop the oldest command
    // as a macro closes, even one that changed nothing (Trim drops them).
    m_document.SetRecorder(m_recorder.get());
}

ListJournal::~ListJournal() {
    m_document.SetRecorder(nullptr);
    // The commands forget themselves here while the list of them lives.
    m_recording = nullptr;
    if (m_macro) {
        m_stack.endMacro();
    }
    m_stack.clear();
}

void ListJournal::SetLimits(int commands, int64_t bytes) {
    CloseRecording();
    m_commandLimit = std::max(commands, 1);
    m_byteLimit = std::max<int64_t>(bytes, 0);
    int keepFrom = std::max(0, m_stack.index() - m_commandLimit);
    uint64_t total = 0;
    for (int i = keepFrom; i < m_stack.index(); ++i) {
        total += m_commands[static_cast<size_t>(i)]->HeldBytes();
    }
    while (total > static_cast<uint64_t>(m_byteLimit) && keepFrom < m_stack.index() - 1) {
        total -= m_commands[static_cast<size_t>(keepFrom)]->HeldBytes();
        ++keepFrom;
    }
    Rebuild(keepFrom, m_stack.index(), {}, m_stack.cleanIndex());
}

void ListJournal::Begin(const QString& text) {
    if (m_depth++ > 0) {
        return;
    }
    CloseRecording();
    m_text = text;
    m_selectionBefore = m_document.Selection();
    // The undo stack refuses undo and redo, whoever asks and through its own
    // actions too, while a macro is open: opened now, it refuses them from
    // the command's first moment. Opening it drops the undone commands, so
    // they are kept aside, to come back should the command change nothing.
    m_doneBefore = m_stack.index();
    m_cleanBefore = m_stack.cleanIndex();
    for (size_t i = static_cast<size_t>(m_doneBefore); i < m_commands.size(); ++i) {
        std::unique_ptr<ListEditCommand> copy(NewCommand(m_commands[i]->text(), -1));
        m_commands[i]->MoveTo(*copy);
        m_undoneAside.push_back(std::move(copy));
    }
    m_stack.beginMacro(text);
    m_macro = true;
    emit OpenChanged(true);
}

void ListJournal::End() {
    if (m_depth == 0) {
        return;
    }
    if (--m_depth == 0) {
        CloseRecording();
        emit OpenChanged(false);
    }
}

bool ListJournal::Undo() {
    if (IsOpen()) {
        return false;
    }
    CloseRecording();
    if (!m_stack.canUndo()) {
        return false;
    }
    m_stack.undo();
    return true;
}

bool ListJournal::Redo() {
    if (IsOpen()) {
        return false;
    }
    CloseRecording();
    if (!m_stack.canRedo()) {
        return false;
    }
    m_stack.redo();
    return true;
}

uint64_t ListJournal::HeldBytes() const {
    uint64_t total = 0;
    for (const ListEditCommand* command : m_commands) {
        total += command->HeldBytes();
    }
    return total;
}

uint64_t ListJournal::RemovedBytes() const {
    uint64_t total = 0;
    for (const ListEditCommand* command : m_commands) {
        total += command->RemovedBytes();
    }
    return total;
}

ListEditCommand* ListJournal::Recording() {
    if (m_recording != nullptr) {
        return m_recording;
    }
    const bool open = IsOpen();
    ListEditCommand* command = NewCommand(open ? m_text : QStringLiteral("Change"),
                                          open ? m_selectionBefore : m_document.Selection());
    if (open && !m_macro) {
        // The limits were set while the command was open, which closed its
        // macro: the rest of it is a command of its own.
        m_stack.beginMacro(m_text);
        m_macro = true;
    } else if (!open) {
        // The oldest commands go before this one joins them, as they went
        // when it is pushed: a command of its own outside a macro.
        if (const int done = m_stack.index(); done >= m_commandLimit) {
            Rebuild(done + 1 - m_commandLimit, done, {}, m_stack.cleanIndex());
        }
    }
    if (!open && !m_closeQueued) {
        m_closeQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_closeQueued = false;
            if (!IsOpen()) {
                CloseRecording();
            }
        });
    }
    m_commands.push_back(command);
    m_stack.push(command);
    m_recording = command;
    return command;
}

void ListJournal::OnProgress(std::function<bool(qint64, qint64)> Handler) {
    m_progress = std::move(Handler);
}

// A call every 20 ms of work keeps within the 50 ms promised; the first
// comes 20 ms into the work, and the last at its end.
void ListJournal::Progress(qint64 done, qint64 total) {
    if (!m_progress) {
        return;
    }
    constexpr auto kInterval = std::chrono::milliseconds(20);
    const auto now = std::chrono::steady_clock::now();
    if (done == 0 || (done < total && now - m_reported < kInterval)) {
        if (done == 0) {
            m_reported = now;
        }
        return;
    }
    m_reported = now;
    const std::function<bool(qint64, qint64)> handler = m_progress;
    handler(done, total);
}

ListEditCommand* ListJournal::NewCommand(const QString& text, int32_t selectionBefore) {
    const ListEditCommand::Hooks hooks{
        [this](ListEditCommand* command) { Stopped(command); },
        [this](ListEditCommand* command) { Forget(command); },
        [this](qint64 done, qint64 total) { Progress(done, total); }};
    return new ListEditCommand(hooks, &m_document, text, selectionBefore);
}

void ListJournal::CloseRecording() {
    if (m_macro) {
        m_macro = false;
        m_stack.endMacro();
        if (m_recording == nullptr) {
            // The command changed nothing: its empty macro goes, and the
            // undone commands come back.
            Rebuild(0, m_doneBefore, std::move(m_undoneAside), m_cleanBefore);
            m_undoneAside.clear();
            return;
        }
        m_undoneAside.clear();
    }
    if (m_recording == nullptr) {
        return;
    }
    m_recording = nullptr;
    Trim();
}

void ListJournal::Stopped(ListEditCommand* command) {
    if (m_recording == command) {
        m_recording = nullptr;
    }
}

void ListJournal::Trim() {
    const int newest = static_cast<int>(m_commands.size()) - 1;
    int keepFrom = std::max(0, newest + 1 - m_commandLimit);
    uint64_t total = 0;
    for (size_t i = static_cast<size_t>(keepFrom); i < m_commands.size(); ++i) {
        total += m_commands[i]->HeldBytes();
    }
    while (total > static_cast<uint64_t>(m_byteLimit) && keepFrom < newest) {
        total -= m_commands[static_cast<size_t>(keepFrom)]->HeldBytes();
        ++keepFrom;
    }
    if (keepFrom > 0) {
        Rebuild(keepFrom, m_stack.index(), {}, m_stack.cleanIndex());
    }
}

// Keeps the done commands from keepFrom up to done, followed by the undone
// ones given, and drops the rest: the undo stack can drop neither its oldest
// commands nor an empty one, so it is refilled with copies, which take the
// steps over without applying them again. clean is the clean index of the
// stack before (-1 for none).
void ListJournal::Rebuild(int keepFrom, int done,
                          std::vector<std::unique_ptr<ListEditCommand>> undone, int clean) {
    std::vector<std::unique_ptr<ListEditCommand>> kept;
    for (int i = keepFrom; i < done; ++i) {
        ListEditCommand* old = m_commands[static_cast<size_t>(i)];
        std::unique_ptr<ListEditCommand> copy(NewCommand(old->text(), -1));
        old->MoveTo(*copy);
        kept.push_back(std::move(copy));
    }
    const int doneKept = static_cast<int>(kept.size());
    for (auto& command : undone) {
        command->SetQuiet(true);
        kept.push_back(std::move(command));
    }
    m_stack.clear();
    if (clean == keepFrom) {
        m_stack.setClean();
    }
    std::vector<ListEditCommand*> pushed;
    for (size_t i = 0; i < kept.size(); ++i) {
        ListEditCommand* command = kept[i].release();
        m_commands.push_back(command);
        m_stack.push(command);
        pushed.push_back(command);
        if (clean == keepFrom + static_cast<int>(i) + 1) {
            m_stack.setClean();
        }
    }
    // The undone ones go back below the stack's index, quietly: they are
    // undone already.
    m_stack.setIndex(doneKept);
    for (ListEditCommand* command : pushed) {
        command->SetQuiet(false);
    }
}

void ListJournal::Forget(ListEditCommand* command) {
    const auto found = std::find(m_commands.begin(), m_commands.end(), command);
    if (found != m_commands.end()) {
        m_commands.erase(found);
    }
    if (m_recording == command) {
        m_recording = nullptr;
    }
}
