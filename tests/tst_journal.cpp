// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "ModelList.h"
#include "Platform/Document/StoreDisposal.h"
#include "Platform/ListBox.h"
#include "Platform/ListChange.h"
#include "Platform/ListJournal.h"
#include "TestLists.h"

#include <QAction>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QUndoView>

#include <malloc.h>
#include <optional>
#include <string>
#include <vector>

namespace {

LRESULT Send(const ListBox& box, UINT msg, std::intptr_t wParam, LPARAM lParam = 0) {
    return SendMessageA(box.hWnd(), msg, static_cast<WPARAM>(wParam), lParam);
}

LRESULT SendText(const ListBox& box, UINT msg, std::intptr_t wParam, const std::string& text) {
    return Send(box, msg, wParam, reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT Selected(const ListBox& box) {
    return Send(box, LB_GETCURSEL, 0);
}

// What undo must bring back: the items, their values and the selection.
struct State {
    QStringList items;
    QList<qint64> data;
    LRESULT selected;
    bool operator==(const State&) const = default;
};

State StateOf(const ListBox& box) {
    State state{ItemsOf(box), {}, Selected(box)};
    for (qsizetype i = 0; i < state.items.size(); ++i) {
        state.data << Send(box, LB_GETITEMDATA, i);
    }
    return state;
}

char* toString(const State& state) {
    return qstrdup(qPrintable(
        QStringLiteral("%1 items, selected %2").arg(state.items.size()).arg(state.selected)));
}

std::unique_ptr<ListBox> JournaledList(const QStringList& items) {
    auto box = MakeList(items);
    box->SetJournal(true);
    return box;
}

// The memory a command that removed one item of text holds.
int64_t BytesOfOneRemoval(const QString& text) {
    auto box = JournaledList({text});
    {
        ListChange change(box.get(), QStringLiteral("Remove"));
        Send(*box, LB_DELETESTRING, 0);
    }
    return static_cast<int64_t>(box->Journal()->HeldBytes());
}

} // namespace

class tst_Journal : public QObject {
    Q_OBJECT

private slots:
    void offByDefault();
    void differential_data();
    void differential();
    void clearMovesTheStore();
    void valueSetWhileUndoneSurvivesRedo();
    void runsOfInserts_data();
    void runsOfInserts();
    void selectionAfterUndoAndRedo();
    void changesOutsideAGroupAreOnePerEventLoopPass();
    void groupThatChangesNothingLeavesNoCommand();
    void undoIsRefusedWhileAGroupIsOpen();
    void undoActionRefusedBeforeTheFirstChange();
    void groupThatChangesNothingKeepsTheRedoHistory();
    void largeCommandIsFreedBetweenPasses();
    void oldestCommandsAreDropped_data();
    void oldestCommandsAreDropped();
    void commandThatChangesNothingAtTheLimit_data();
    void commandThatChangesNothingAtTheLimit();
    void clearAndReloadStaysWithinTheLimit();
    void cleanStateSurvivesDropping();
    void deletingTheListWithAHistory();
    void undoViewMovesThroughTheHistory();
    void removalsInAChangeKeepValuesAndSearches_data();
    void removalsInAChangeKeepValuesAndSearches();
    void searchesAfterUndoingALargeRemoval();
    void undoAndRedoReportProgress();
    void changesDuringAnUndoAreRefused_data();
    void changesDuringAnUndoAreRefused();
    void removedTextsAtChunkBoundaries_data();
    void removedTextsAtChunkBoundaries();
};

void tst_Journal::offByDefault() {
    auto box = MakeList({"a"});
    QCOMPARE(box->Journal(), nullptr);
    box->SetJournal(true);
    QVERIFY(box->Journal() != nullptr);
    QCOMPARE(box->Journal()->CommandLimit(), 100);
    QCOMPARE(box->Journal()->ByteLimit(), int64_t{1} << 30);
    box->SetJournal(false);
    QCOMPARE(box->Journal(), nullptr);
    // A group without a journal is harmless.
    ListChange change(box.get(), QStringLiteral("Nothing"));
    QCOMPARE(SendText(*box, LB_ADDSTRING, 0, "b"), LRESULT(1));
}

void tst_Journal::differential_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("commands");
    QTest::addColumn<int>("stepsPerCommand");
    // A history of this many commands (0 for all of them), with the sizes
    // from which work is done in parts set small (SmallTuning).
    QTest::addColumn<int>("commandLimit");
    QTest::newRow("small, seed 1") << 1u << 5 << 60 << 6 << 0;
    QTest::newRow("small, seed 2") << 2u << 0 << 60 << 12 << 0;
    QTest::newRow("100,000 items") << 3u << 100000 << 40 << 400 << 0;
    for (quint32 seed = 4; seed <= 9; ++seed) {
        QTest::addRow("small sizes, limit 3, seed %u", seed) << seed << 300 << 80 << 60 << 3;
    }
}

// Random commands of every kind of change, each its own group (or, now and
// then, left to the event-loop pass), undone to the start and redone to the
// end, comparing the list with what it was at each command's boundary.
void tst_Journal::differential() {
    QFETCH(quint32, seed);
    QFETCH(int, initial);
    QFETCH(int, commands);
    QFETCH(int, stepsPerCommand);
    QFETCH(int, commandLimit);
    // Checked after every change, but on the list of 100,000 items.
    std::optional<StoreSelfCheck> selfCheck;
    if (initial < 1000) {
        selfCheck.emplace();
    }
    std::optional<SmallTuning> small;
    if (commandLimit > 0) {
        small.emplace();
    }
    QRandomGenerator random(seed);
    const std::vector<std::string> words = {"apple",  "Apple",   "pear", "",
                                            "Straße", "STRASSE", "\xFF", "kiwi"};
    QStringList start;
    for (int i = 0; i < initial; ++i) {
        start << QStringLiteral("item %1").arg(i % 997);
    }
    auto box = JournaledList(start);
    box->Journal()->SetLimits(commandLimit > 0 ? commandLimit : commands + 1, int64_t{1} << 40);
    Send(*box, LB_SETCURSEL, initial / 2);
    QUndoStack* stack = box->Journal()->Stack();
    // The state before each command that changed items, newest last.
    std::vector<State> before;
    std::intptr_t nextData = 1;
    for (int c = 0; c < commands; ++c) {
        // Changes outside a group form a command from their first change on,
        // so those commands change items only.
        const bool grouped = random.bounded(5) != 0;
        const State start = StateOf(*box);
        const int pushed = stack->index();
        // Marked clean, so that a command pushed shows even at the limit,
        // where the oldest one goes.
        stack->setClean();
        std::optional<ListChange> change;
        if (grouped) {
            change.emplace(box.get(), QStringLiteral("Command %1").arg(c));
        }
        const int steps =
            1 + static_cast<int>(random.bounded(static_cast<quint32>(stepsPerCommand)));
        // With the small sizes, a grouped command is now and then one of a
        // kind: searches only (a command that changes nothing), appends of
        // texts no search has seen, or a removal of every other item.
        const quint32 kind = grouped && commandLimit > 0 ? random.bounded(5) : 0;
        for (int s = 0; s < steps; ++s) {
            const auto count = static_cast<quint32>(Send(*box, LB_GETCOUNT, 0));
            const std::intptr_t at = count == 0 ? 0 : random.bounded(count);
            const quint32 op = kind == 1   ? 100
                               : kind == 2 ? 101
                               : kind == 3 ? 102
                                           : random.bounded(grouped ? 103 : 80);
            if (op == 100) {
                const std::string& word = words[random.bounded(quint32(words.size()))];
                const std::intptr_t from = std::intptr_t(random.bounded(count + 2)) - 1;
                QCOMPARE(SendText(*box, LB_FINDSTRINGEXACT, from, word),
                         ModelList::Read(box->hWnd()).Find(from, word));
            } else if (op == 101) {
                SendText(*box, LB_ADDSTRING, 0, "new " + std::to_string(nextData++));
            } else if (op == 102) {
                for (LRESULT i = (LRESULT(count) - 1) / 2 * 2; i >= 0 && s == 0; i -= 2) {
                    Send(*box, LB_DELETESTRING, i);
                }
            } else if (op < 35) {
                SendText(*box, LB_INSERTSTRING, random.bounded(count + 1),
                         words[random.bounded(static_cast<quint32>(words.size()))]);
            } else if (op < 50) {
                SendText(*box, LB_ADDSTRING, 0, words[random.bounded(3)]);
            } else if (op < 78) {
                Send(*box, LB_DELETESTRING, at);
            } else if (op < 79) {
                box->Clear();
            } else if (op < 80) {
                Send(*box, LB_RESETCONTENT, 0);
            } else if (op < 90) {
                Send(*box, LB_SETCURSEL, at);
            } else {
                Send(*box, LB_SETITEMDATA, at, nextData++);
            }
        }
        change.reset();
        if (!grouped || (commandLimit > 0 && random.bounded(2) == 0)) {
            // Ungrouped changes end with the event-loop pass, which also
            // runs the work done in parts.
            QCoreApplication::processEvents();
        }
        if (commandLimit > 0) {
            std::string why;
            QVERIFY2(box->CheckInvariants(&why), why.c_str());
        }
        if (!stack->isClean()) {
            QCOMPARE(stack->index(),
                     commandLimit > 0 ? std::min(pushed + 1, commandLimit) : pushed + 1);
            before.push_back(start);
        } else {
            QCOMPARE(stack->index(), pushed);
        }
    }
    const State end = StateOf(*box);
    if (commandLimit > 0 && int(before.size()) > commandLimit) {
        before.erase(before.begin(), before.end() - commandLimit);
    }
    QCOMPARE(stack->count(), int(before.size()));
    // Undo brings back each command's start: its items and its selection.
    // (A value set is no change of the list: each item keeps its latest.)
    while (!before.empty()) {
        QVERIFY(box->Journal()->Undo());
        const State now = StateOf(*box);
        QCOMPARE(now.items, before.back().items);
        QCOMPARE(now.selected, before.back().selected);
        std::string why;
        QVERIFY2(box->CheckInvariants(&why), why.c_str());
        before.pop_back();
    }
    QVERIFY(!box->Journal()->Undo());
    while (box->Journal()->Redo()) {
    }
    QCOMPARE(StateOf(*box).items, end.items);
    QCOMPARE(StateOf(*box).data, end.data);
    // What the history dropped is freed over the passes that follow.
    QTRY_COMPARE(StoreDisposal::Pending(), 0);
}

void tst_Journal::runsOfInserts_data() {
    QTest::addColumn<QList<int>>("positions");
    // -1 appends; a run is an insert right after the one before it.
    QTest::newRow("appends") << QList<int>{-1, -1, -1, -1};
    QTest::newRow("a run in the middle") << QList<int>{1, 2, 3};
    QTest::newRow("the same place again, no run") << QList<int>{1, 1, 1};
    QTest::newRow("runs broken and started again") << QList<int>{1, 2, 2, 3, -1, 0, 1};
    QTest::newRow("a run, a removal, a run") << QList<int>{-1, -1, -100, -1, -1};
}

// Inserts that follow one another are kept as one step; undo takes each of
// them out and redo puts each back, with its value, however runs and other
// changes interleave. -100 stands for removing item 0.
void tst_Journal::runsOfInserts() {
    QFETCH(QList<int>, positions);
    auto box = JournaledList({"a", "b", "c"});
    const State before = StateOf(*box);
    {
        ListChange change(box.get(), QStringLiteral("Inserts"));
        int n = 0;
        for (const int position : positions) {
            if (position == -100) {
                Send(*box, LB_DELETESTRING, 0);
                continue;
            }
            const std::string text = "new " + std::to_string(n++);
            const LRESULT at = SendText(*box, LB_INSERTSTRING, position, text);
            Send(*box, LB_SETITEMDATA, at, 100 + n);
        }
    }
    const State after = StateOf(*box);
    QCOMPARE(box->Journal()->Stack()->count(), 1);
    for (int round = 0; round < 2; ++round) {
        QVERIFY(box->Journal()->Undo());
        QCOMPARE(StateOf(*box), before);
        QVERIFY(box->Journal()->Redo());
        QCOMPARE(StateOf(*box), after);
        std::string why;
        QVERIFY2(box->CheckInvariants(&why), why.c_str());
    }
}

// Redoing a removal takes the item's value afresh: a value set while the
// removal was undone survives the redo and the next undo.
void tst_Journal::valueSetWhileUndoneSurvivesRedo() {
    auto box = JournaledList({"a", "b", "c"});
    Send(*box, LB_SETITEMDATA, 1, 7);
    {
        ListChange change(box.get(), QStringLiteral("Remove"));
        Send(*box, LB_DELETESTRING, 1);
    }
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(Send(*box, LB_GETITEMDATA, 1), LRESULT(7));
    Send(*box, LB_SETITEMDATA, 1, 9);
    QVERIFY(box->Journal()->Redo());
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "c"}));
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b", "c"}));
    QCOMPARE(Send(*box, LB_GETITEMDATA, 1), LRESULT(9));
}

void tst_Journal::clearMovesTheStore() {
    auto box = JournaledList({"a", "b", "c"});
    Send(*box, LB_SETITEMDATA, 1, 42);
    Send(*box, LB_SETCURSEL, 2);
    const State before = StateOf(*box);
    box->Clear();
    QCOMPARE(Send(*box, LB_GETCOUNT, 0), LRESULT(0));
    QCoreApplication::processEvents();
    QCOMPARE(box->Journal()->RemovedBytes(), uint64_t{3});
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(StateOf(*box), before);
    QVERIFY(box->Journal()->Redo());
    QCOMPARE(Send(*box, LB_GETCOUNT, 0), LRESULT(0));
    QCOMPARE(Selected(*box), LRESULT(-1));
    // Clearing an empty list changes nothing and records nothing.
    const int commands = box->Journal()->Stack()->count();
    box->Clear();
    QCoreApplication::processEvents();
    QCOMPARE(box->Journal()->Stack()->count(), commands);
}

void tst_Journal::selectionAfterUndoAndRedo() {
    auto box = JournaledList({"a", "b", "c", "d"});
    Send(*box, LB_SETCURSEL, 2);
    {
        ListChange change(box.get(), QStringLiteral("Shuffle"));
        Send(*box, LB_DELETESTRING, 0);
        SendText(*box, LB_INSERTSTRING, 3, "e");
        Send(*box, LB_SETCURSEL, 0);
    }
    QCOMPARE(ItemsOf(*box), (QStringList{"b", "c", "d", "e"}));
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(Selected(*box), LRESULT(2));
    // Redone, the selection before the command follows its item "c".
    QVERIFY(box->Journal()->Redo());
    QCOMPARE(ItemsOf(*box), (QStringList{"b", "c", "d", "e"}));
    QCOMPARE(Selected(*box), LRESULT(1));
    // An item the command removed leaves no selection when redone.
    {
        ListChange change(box.get(), QStringLiteral("Remove"));
        Send(*box, LB_DELETESTRING, 1);
    }
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(Selected(*box), LRESULT(1));
    QVERIFY(box->Journal()->Redo());
    QCOMPARE(Selected(*box), LRESULT(-1));
}

void tst_Journal::changesOutsideAGroupAreOnePerEventLoopPass() {
    auto box = JournaledList({});
    QUndoStack* stack = box->Journal()->Stack();
    SendText(*box, LB_ADDSTRING, 0, "a");
    SendText(*box, LB_ADDSTRING, 0, "b");
    QCoreApplication::processEvents();
    SendText(*box, LB_ADDSTRING, 0, "c");
    QCoreApplication::processEvents();
    QCOMPARE(stack->count(), 2);
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b"}));
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(ItemsOf(*box), QStringList{});
}

void tst_Journal::groupThatChangesNothingLeavesNoCommand() {
    auto box = JournaledList({"a"});
    {
        ListChange change(box.get(), QStringLiteral("Set Index"));
        Send(*box, LB_SETCURSEL, 0);
        Send(*box, LB_DELETESTRING, 5);
    }
    QCOMPARE(box->Journal()->Stack()->count(), 0);
    {
        ListChange outer(box.get(), QStringLiteral("Outer"));
        SendText(*box, LB_ADDSTRING, 0, "b");
        ListChange inner(box.get(), QStringLiteral("Inner"));
        SendText(*box, LB_ADDSTRING, 0, "c");
    }
    QCOMPARE(box->Journal()->Stack()->count(), 1);
    QCOMPARE(box->Journal()->Stack()->undoText(), QStringLiteral("Outer"));
}

void tst_Journal::undoIsRefusedWhileAGroupIsOpen() {
    auto box = JournaledList({"a"});
    {
        ListChange change(box.get(), QStringLiteral("First"));
        SendText(*box, LB_ADDSTRING, 0, "b");
    }
    ListJournal* journal = box->Journal();
    QSignalSpy open(journal, &ListJournal::OpenChanged);
    auto change = std::make_unique<ListChange>(box.get(), QStringLiteral("Second"));
    QCOMPARE(open.size(), 1);
    QVERIFY(!journal->Undo());
    SendText(*box, LB_ADDSTRING, 0, "c");
    // The undo stack itself refuses too, whoever asks it.
    QVERIFY(!journal->Stack()->canUndo());
    QTest::ignoreMessage(QtWarningMsg, "QUndoStack::undo(): cannot undo in the middle of a macro");
    journal->Stack()->undo();
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b", "c"}));
    change.reset();
    QCOMPARE(open.size(), 2);
    QVERIFY(journal->Undo());
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b"}));
}

// Regression: between the start of a group and its first change the undo
// stack, and the actions made from it, undid the command before the group.
void tst_Journal::undoActionRefusedBeforeTheFirstChange() {
    auto box = JournaledList({"a"});
    SendText(*box, LB_ADDSTRING, 0, "b");
    QCoreApplication::processEvents();
    QUndoStack* stack = box->Journal()->Stack();
    std::unique_ptr<QAction> undo(stack->createUndoAction(nullptr));
    std::unique_ptr<QAction> redo(stack->createRedoAction(nullptr));
    QVERIFY(undo->isEnabled());
    {
        ListChange change(box.get(), QStringLiteral("Removal"));
        QVERIFY(!undo->isEnabled());
        QVERIFY(!stack->canUndo());
        undo->trigger();
        QTest::ignoreMessage(QtWarningMsg,
                             "QUndoStack::undo(): cannot undo in the middle of a macro");
        stack->undo();
        QCOMPARE(ItemsOf(*box), (QStringList{"a", "b"}));
        Send(*box, LB_DELETESTRING, 0);
    }
    QVERIFY(undo->isEnabled());
    QCOMPARE(stack->undoText(), QStringLiteral("Removal"));
    undo->trigger();
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b"}));
    QVERIFY(redo->isEnabled());
}

// A group that changes nothing (a window command that only reads) leaves the
// undone commands to redo, and the clean state where it was.
void tst_Journal::groupThatChangesNothingKeepsTheRedoHistory() {
    auto box = JournaledList({"a"});
    QUndoStack* stack = box->Journal()->Stack();
    for (const char* text : {"b", "c", "d"}) {
        ListChange change(box.get(), QStringLiteral("Add %1").arg(text));
        SendText(*box, LB_ADDSTRING, 0, text);
    }
    stack->setClean();
    QVERIFY(box->Journal()->Undo());
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b"}));
    {
        ListChange change(box.get(), QStringLiteral("Read"));
        QCOMPARE(Send(*box, LB_GETCOUNT, 0), LRESULT(2));
    }
    QCOMPARE(stack->count(), 3);
    QCOMPARE(stack->index(), 1);
    QCOMPARE(stack->redoText(), QStringLiteral("Add c"));
    QVERIFY(box->Journal()->Redo());
    QVERIFY(box->Journal()->Redo());
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b", "c", "d"}));
    QVERIFY(stack->isClean());
    QVERIFY(box->Journal()->Undo());
    QVERIFY(box->Journal()->Undo());
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(ItemsOf(*box), QStringList{"a"});
}

// The removed texts of a command that the history drops, and those that an
// undo gives back to the list, are freed a part each event-loop pass once
// they fill many chunks (64 or more, of a mebibyte at least).
void tst_Journal::largeCommandIsFreedBetweenPasses() {
    const int texts = 66;
    QStringList items;
    for (int i = 0; i < texts; ++i) {
        items << QString(1 << 20, QLatin1Char(char('a' + i % 26)));
    }
    auto box = JournaledList(items);
    {
        ListChange change(box.get(), QStringLiteral("Remove all"));
        for (int i = 0; i < texts; ++i) {
            Send(*box, LB_DELETESTRING, 0);
        }
    }
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(StoreDisposal::Pending(), 1);
    QCOMPARE(ItemsOf(*box), items);
    QTRY_COMPARE(StoreDisposal::Pending(), 0);
    QVERIFY(box->Journal()->Redo());
    QCOMPARE(Send(*box, LB_GETCOUNT, 0), 0);
    box->Journal()->SetLimits(1, int64_t{1} << 40);
    QCOMPARE(box->Journal()->Stack()->count(), 1);
    SendText(*box, LB_ADDSTRING, 0, "next");
    QCOMPARE(box->Journal()->Stack()->count(), 1);
    QCOMPARE(StoreDisposal::Pending(), 1);
    QTRY_COMPARE(StoreDisposal::Pending(), 0);
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(Send(*box, LB_GETCOUNT, 0), 0);
}

void tst_Journal::oldestCommandsAreDropped_data() {
    QTest::addColumn<int>("commandLimit");
    // The byte limit, in commands of one removal each.
    QTest::addColumn<double>("commandsOfBytes");
    QTest::addColumn<int>("undoable");
    QTest::newRow("3 commands") << 3 << 1e6 << 3;
    QTest::newRow("the bytes of two and a half removals") << 100 << 2.5 << 2;
    QTest::newRow("the newest stays when it alone is beyond") << 100 << 0.5 << 1;
}

void tst_Journal::oldestCommandsAreDropped() {
    QFETCH(int, commandLimit);
    QFETCH(double, commandsOfBytes);
    QFETCH(int, undoable);
    QStringList items;
    for (int i = 0; i < 6; ++i) {
        items << QStringLiteral("ten bytes%1").arg(i);
    }
    const int64_t one = BytesOfOneRemoval(items.first());
    const auto byteLimit = static_cast<int64_t>(commandsOfBytes * static_cast<double>(one));
    auto box = JournaledList(items);
    box->Journal()->SetLimits(commandLimit, byteLimit);
    for (int i = 0; i < 6; ++i) {
        ListChange change(box.get(), QStringLiteral("Remove %1").arg(i));
        Send(*box, LB_DELETESTRING, 0);
    }
    QCOMPARE(box->Journal()->Stack()->count(), undoable);
    QVERIFY(box->Journal()->HeldBytes() <= uint64_t(std::max(byteLimit, one)));
    for (int i = 0; i < undoable; ++i) {
        QVERIFY(box->Journal()->Undo());
    }
    QVERIFY(!box->Journal()->Undo());
    QCOMPARE(ItemsOf(*box), items.mid(6 - undoable));
    while (box->Journal()->Redo()) {
    }
    QCOMPARE(ItemsOf(*box), QStringList{});
}

void tst_Journal::commandThatChangesNothingAtTheLimit_data() {
    QTest::addColumn<int>("undone");
    QTest::newRow("none undone") << 0;
    QTest::newRow("one undone") << 1;
    QTest::newRow("all undone") << 3;
}

// Regression: once the history held as many commands as its limit, the
// stack dropped the oldest as a command that changed nothing closed, and
// putting the history back read past its end and crashed.
void tst_Journal::commandThatChangesNothingAtTheLimit() {
    QFETCH(int, undone);
    auto box = JournaledList({});
    box->Journal()->SetLimits(3, int64_t{1} << 40);
    for (const char* text : {"a", "b", "c"}) {
        ListChange change(box.get(), QStringLiteral("Add"));
        SendText(*box, LB_ADDSTRING, 0, text);
    }
    for (int i = 0; i < undone; ++i) {
        QVERIFY(box->Journal()->Undo());
    }
    const QStringList before = ItemsOf(*box);
    for (int i = 0; i < 2; ++i) {
        ListChange change(box.get(), QStringLiteral("Nothing"));
        Send(*box, LB_GETCOUNT, 0);
    }
    QCOMPARE(ItemsOf(*box), before);
    QCOMPARE(box->Journal()->Stack()->count(), 3);
    QCOMPARE(box->Journal()->Stack()->index(), 3 - undone);
    while (box->Journal()->Redo()) {
    }
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b", "c"}));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(box->Journal()->Undo());
    }
    QVERIFY(!box->Journal()->Undo());
    QCOMPARE(ItemsOf(*box), QStringList{});
}

// Regression: only removed texts counted toward the limit, so that clearing
// and reloading a list of one-character items kept every store whole, about
// 22 bytes an item beyond its text, until memory ran out.
void tst_Journal::clearAndReloadStaysWithinTheLimit() {
    constexpr int kItems = 300000;
    constexpr int64_t kLimit = int64_t{24} << 20;
    auto box = JournaledList({});
    box->Journal()->SetLimits(100, kLimit);
    const auto load = [&] {
        ListChange change(box.get(), QStringLiteral("Load"));
        for (int i = 0; i < kItems; ++i) {
            const char text[2] = {char('a' + i % 26), '\0'};
            Send(*box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
    };
    load();
    const uint64_t list = box->Document().MemoryBytes();
    QVERIFY(list > uint64_t{kItems} * 8);
    const auto inUse = [] {
        const struct mallinfo2 info = ::mallinfo2();
        return static_cast<uint64_t>(info.uordblks + info.hblkhd);
    };
    const uint64_t before = inUse();
    for (int round = 0; round < 12; ++round) {
        {
            ListChange change(box.get(), QStringLiteral("Clear"));
            box->Clear();
        }
        load();
        QVERIFY2(box->Journal()->HeldBytes() <= uint64_t{kLimit} + list,
                 qPrintable(QString::number(box->Journal()->HeldBytes())));
    }
    QVERIFY2(inUse() - before <= uint64_t{kLimit} + 2 * list,
             qPrintable(QStringLiteral("%1 MiB more").arg((inUse() - before) >> 20)));
    // The newest command stays, and undoes.
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(Send(*box, LB_GETCOUNT, 0), LRESULT(0));
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(Send(*box, LB_GETCOUNT, 0), LRESULT(kItems));
}

void tst_Journal::cleanStateSurvivesDropping() {
    auto box = JournaledList({"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "dddddddddd"});
    box->Journal()->SetLimits(100, BytesOfOneRemoval(QStringLiteral("aaaaaaaaaa")) * 2);
    QUndoStack* stack = box->Journal()->Stack();
    {
        ListChange change(box.get(), QStringLiteral("One"));
        Send(*box, LB_DELETESTRING, 0);
    }
    {
        ListChange change(box.get(), QStringLiteral("Two"));
        Send(*box, LB_DELETESTRING, 0);
    }
    stack->setClean();
    {
        ListChange change(box.get(), QStringLiteral("Three"));
        Send(*box, LB_DELETESTRING, 0);
    }
    QCOMPARE(stack->count(), 2);
    QVERIFY(!stack->isClean());
    QVERIFY(box->Journal()->Undo());
    QVERIFY(stack->isClean());
    QCOMPARE(stack->undoText(), QStringLiteral("Two"));
}

void tst_Journal::deletingTheListWithAHistory() {
    auto box = JournaledList({"a", "b"});
    {
        ListChange change(box.get(), QStringLiteral("Clear"));
        box->Clear();
        SendText(*box, LB_ADDSTRING, 0, "c");
    }
    auto open = std::make_unique<ListChange>(box.get(), QStringLiteral("Open"));
    Send(*box, LB_DELETESTRING, 0);
    const QPointer<ListJournal> journal(box->Journal());
    box.reset();
    QVERIFY(journal.isNull());
    // Ending the change touches nothing of the deleted list or its journal,
    // which AddressSanitizer checks in the sanitizer build.
    open.reset();
}

// The history works with Qt's own undo view: choosing an entry undoes or
// redoes down or up to it.
void tst_Journal::undoViewMovesThroughTheHistory() {
    auto box = JournaledList({"a"});
    for (const char* text : {"b", "c", "d"}) {
        ListChange change(box.get(), QStringLiteral("Add %1").arg(QLatin1String(text)));
        SendText(*box, LB_ADDSTRING, 0, text);
    }
    QUndoView view(box->Journal()->Stack());
    QCOMPARE(view.model()->rowCount(), 4);
    QCOMPARE(view.model()->index(2, 0).data().toString(), QStringLiteral("Add c"));
    view.setCurrentIndex(view.model()->index(1, 0));
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b"}));
    view.setCurrentIndex(view.model()->index(3, 0));
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b", "c", "d"}));
    view.setCurrentIndex(view.model()->index(0, 0));
    QCOMPARE(ItemsOf(*box), QStringList{"a"});
}

// Undo and redo report the items they move, growing to the total at the end,
// and run to the end whatever the handler answers.
void tst_Journal::undoAndRedoReportProgress() {
    auto box = JournaledList({});
    constexpr int kItems = 300000;
    {
        ListChange change(box.get(), QStringLiteral("Fill"));
        for (int i = 0; i < kItems; ++i) {
            SendMessageA(box->hWnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
        }
        for (int i = 0; i < kItems; i += 3) {
            SendMessageA(box->hWnd(), LB_DELETESTRING, static_cast<WPARAM>(kItems - 1 - i), 0);
        }
    }
    const int32_t remaining = static_cast<int32_t>(SendMessageA(box->hWnd(), LB_GETCOUNT, 0, 0));
    QList<QPair<qint64, qint64>> calls;
    box->Journal()->OnProgress([&](qint64 done, qint64 total) {
        calls.append({done, total});
        return false;
    });
    const qint64 work = kItems + kItems / 3;
    for (const bool undo : {true, false}) {
        calls.clear();
        QVERIFY(undo ? box->Journal()->Undo() : box->Journal()->Redo());
        QCOMPARE(SendMessageA(box->hWnd(), LB_GETCOUNT, 0, 0), LRESULT(undo ? 0 : remaining));
        QVERIFY(!calls.isEmpty());
        QCOMPARE(calls.last(), qMakePair(work, work));
        for (qsizetype k = 1; k < calls.size(); ++k) {
            QVERIFY(calls[k].first >= calls[k - 1].first);
            QCOMPARE(calls[k].second, work);
        }
    }
    box->Journal()->OnProgress({});
    QVERIFY(box->Journal()->Undo());
}

void tst_Journal::changesDuringAnUndoAreRefused_data() {
    QTest::addColumn<uint>("msg");
    QTest::addColumn<qlonglong>("wParam");
    QTest::newRow("LB_ADDSTRING") << LB_ADDSTRING << 0LL;
    QTest::newRow("LB_INSERTSTRING at 0") << LB_INSERTSTRING << 0LL;
    QTest::newRow("LB_DELETESTRING 0") << LB_DELETESTRING << 0LL;
    QTest::newRow("LB_RESETCONTENT") << LB_RESETCONTENT << 0LL;
}

// Regression: a change made while an undo or redo reported its progress (by
// a timer, say) was recorded inside it, so that no undo took it out and a
// later one removed another item. Now every message that would change the
// items answers LB_ERR meanwhile and changes nothing; the history stays
// whole, and undoing all of it restores the start.
void tst_Journal::changesDuringAnUndoAreRefused() {
    QFETCH(uint, msg);
    QFETCH(qlonglong, wParam);
    auto box = JournaledList({"start"});
    for (const char* text : {"one", "two", "three"}) {
        ListChange change(box.get(), QStringLiteral("Add"));
        SendText(*box, LB_ADDSTRING, 0, text);
        SendText(*box, LB_ADDSTRING, 0, text);
    }
    QList<LRESULT> answers;
    box->Journal()->OnProgress([&](qint64, qint64) {
        answers << SendMessageA(box->hWnd(), msg, static_cast<WPARAM>(wParam),
                                reinterpret_cast<LPARAM>("other"));
        return true;
    });
    QVERIFY(box->Journal()->Undo());
    QVERIFY(box->Journal()->Redo());
    QVERIFY(box->Journal()->Undo());
    QVERIFY(!answers.isEmpty());
    QVERIFY(std::all_of(answers.begin(), answers.end(),
                        [](LRESULT answer) { return answer == LB_ERR; }));
    QCOMPARE(ItemsOf(*box), (QStringList{"start", "one", "one", "two", "two"}));
    box->Journal()->OnProgress({});
    QCOMPARE(box->Journal()->Stack()->count(), 3);
    while (box->Journal()->Undo()) {
    }
    QCOMPARE(ItemsOf(*box), QStringList{"start"});
    QVERIFY(box->CheckInvariants());
}

QTEST_MAIN(tst_Journal)
// Undoing a removal of many items drops the text index, which the next
// search builds again: every search answers as before the removal, and after
// the redo as after it.
void tst_Journal::searchesAfterUndoingALargeRemoval() {
    QStringList start;
    for (int i = 0; i < 300; ++i) {
        start << (i % 3 == 0 ? QStringLiteral("WORD %1") : QStringLiteral("word %1")).arg(i % 50);
    }
    auto box = JournaledList(start);
    auto answers = [&] {
        std::vector<LRESULT> found;
        for (int t = 0; t <= 50; ++t) {
            const std::string text = "Word " + std::to_string(t);
            found.push_back(SendText(*box, LB_FINDSTRINGEXACT, -1, text));
            found.push_back(SendText(*box, LB_FINDSTRINGEXACT, 7, text));
        }
        return found;
    };
    const std::vector<LRESULT> before = answers();
    {
        ListChange change(box.get(), QStringLiteral("Remove the copies"));
        for (std::intptr_t i = Send(*box, LB_GETCOUNT, 0) - 1; i >= 50; --i) {
            Send(*box, LB_DELETESTRING, i);
        }
    }
    QCOMPARE(Send(*box, LB_GETCOUNT, 0), LRESULT(50));
    const std::vector<LRESULT> after = answers();
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(StateOf(*box).items, start);
    QCOMPARE(answers(), before);
    std::string why;
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
    QVERIFY(box->Journal()->Redo());
    QCOMPARE(answers(), after);
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
}

void tst_Journal::removalsInAChangeKeepValuesAndSearches_data() {
    QTest::addColumn<bool>("journal");
    QTest::newRow("journal off") << false;
    QTest::newRow("journal on") << true;
}

// A change that removes three items in four leaves the rest to be renumbered
// between passes once it ends; the values stay with their items, and the
// searches answer the same inside the change, while the renumbering is
// under way and after it. A store that a cleared list hands to the journal,
// and gets back by an undo, holds nothing once the change is over.
void tst_Journal::removalsInAChangeKeepValuesAndSearches() {
    QFETCH(bool, journal);
    QStringList items;
    for (int k = 0; k < 8000; ++k) {
        items << QStringLiteral("item %1").arg(k);
    }
    auto box = MakeList(items);
    box->SetJournal(journal);
    auto removeThreeInFour = [&] {
        for (std::intptr_t i = Send(*box, LB_GETCOUNT, 0) - 1; i >= 0; --i) {
            if (i % 4 != 0) {
                Send(*box, LB_DELETESTRING, i);
            }
        }
    };
    for (int k = 0; k < 8000; k += 8) {
        Send(*box, LB_SETITEMDATA, k, k + 1);
    }
    std::string why;
    {
        ListChange change(box.get(), QStringLiteral("Remove three in four"));
        removeThreeInFour();
        QVERIFY2(box->CheckInvariants(&why), why.c_str());
        QCOMPARE(SendText(*box, LB_FINDSTRINGEXACT, -1, "ITEM 7996"), LRESULT(1999));
    }
    for (const bool renumbered : {false, true}) {
        if (renumbered) {
            QTRY_VERIFY(!box->Document().RenumberingUnderWay());
        } else {
            QVERIFY(box->Document().RenumberingUnderWay());
        }
        QVERIFY2(box->CheckInvariants(&why), why.c_str());
        QCOMPARE(Send(*box, LB_GETCOUNT, 0), LRESULT(2000));
        QCOMPARE(SendText(*box, LB_FINDSTRINGEXACT, -1, "ITEM 7996"), LRESULT(1999));
        QCOMPARE(SendText(*box, LB_FINDSTRINGEXACT, -1, "item 7997"), LRESULT(LB_ERR));
        for (std::intptr_t i = 0; i < 2000; ++i) {
            QCOMPARE(Send(*box, LB_GETITEMDATA, i), i % 2 == 0 ? LRESULT(4 * i + 1) : LRESULT(0));
        }
    }
    if (!journal) {
        return;
    }
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(StateOf(*box).items, items);
    {
        ListChange change(box.get(), QStringLiteral("Clear List"));
        box->Clear();
    }
    QVERIFY(box->Journal()->Undo());
    QVERIFY(box->Journal()->Redo());
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(StateOf(*box).items, items);
    removeThreeInFour();
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
}

#include "tst_journal.moc"

void tst_Journal::removedTextsAtChunkBoundaries_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("later");
    // A command keeps the texts it removes in chunks of up to 1 MiB; the
    // first chunk holds 64 bytes.
    for (int bound : {64, 1 << 20}) {
        for (int delta = -1; delta <= 1; ++delta) {
            for (bool later : {false, true}) {
                QTest::addRow("%d%+d %s", bound, delta, later ? "later" : "first")
                    << bound + delta << later;
            }
        }
    }
}

// Texts of a chunk's size, one below and one above, removed first or after
// others in one command, come back whole with undo and go again with redo.
void tst_Journal::removedTextsAtChunkBoundaries() {
    QFETCH(int, size);
    QFETCH(bool, later);
    const QString big(size, QLatin1Char('q'));
    auto box = JournaledList({"a", big, "b", QString(size, QLatin1Char('r')), "c"});
    const State before = StateOf(*box);
    {
        ListChange change(box.get(), QStringLiteral("Remove"));
        if (later) {
            Send(*box, LB_DELETESTRING, 0);
        }
        // The big texts, then the small ones after them.
        Send(*box, LB_DELETESTRING, later ? 0 : 1);
        Send(*box, LB_DELETESTRING, later ? 1 : 2);
        Send(*box, LB_DELETESTRING, 0);
    }
    QCOMPARE(Send(*box, LB_GETCOUNT, 0), LRESULT(later ? 1 : 2));
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(StateOf(*box), before);
    QCOMPARE(Send(*box, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(big.toUtf8().constData())),
             LRESULT(1));
    QVERIFY(box->Journal()->Redo());
    QCOMPARE(Send(*box, LB_GETCOUNT, 0), LRESULT(later ? 1 : 2));
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(StateOf(*box), before);
}
