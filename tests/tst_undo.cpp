// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/Form1.h"
#include "ModalScript.h"
#include "Platform/ListChange.h"
#include "Platform/ListJournal.h"
#include "TestFiles.h"
#include "TestLists.h"
#include "TestWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <functional>

class tst_Undo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void eachCommandUndoesAndRedoes_data();
    void eachCommandUndoesAndRedoes();
    void commandsThatChangeNoItemAreNotUndone();
    void keysAndActionTexts();
    void pasteAddsLinesAsOneCommand_data();
    void pasteAddsLinesAsOneCommand();
    void copyPutsTheSelectionOnTheClipboard();
    void undoIsRefusedDuringAYieldingRemoval();
    void yieldingRemovalFromCodeIsOneCommand();
    void everyPathUndoneAndRedone_data();
    void everyPathUndoneAndRedone();
};

void tst_Undo::eachCommandUndoesAndRedoes_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("Insert Item") << "Insert Item" << (QStringList{"new"} + kInitial);
    QTest::newRow("Modify Item") << "Modify Item"
                                 << (kInitial.mid(0, 2) + QStringList{"changed"} + kInitial.mid(3));
    QTest::newRow("Remove Selected") << "Remove Selected" << (kInitial.mid(0, 2) + kInitial.mid(3));
    // Which copy of each text stays is the removal's own business: the result
    // is compared by its size, then as it was.
    QTest::newRow("Remove All Dups") << "Remove All Dups" << QStringList{"<8 items>"};
    QTest::newRow("Load List") << "Load List"
                               << (kInitial +
                                   QStringList{"This IS a normal listbox.", "first", "FIRST"});
    QTest::newRow("Clear List") << "Clear List" << QStringList{};
}

// Each command is one step: undone, the list and the selection are as before
// it; redone, as after it.
void tst_Undo::eachCommandUndoesAndRedoes() {
    QFETCH(QString, command);
    QFETCH(QStringList, after);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("more.txt"));
    QVERIFY(WriteBytes(file, "This IS a normal listbox.\r\nfirst\r\nFIRST\r\n"));
    auto window = MakeWindow();
    if (command == QLatin1String("Remove All Dups")) {
        // Duplicates to remove, made before the command.
        window->LoadFiles({file});
        window->List1->Journal()->Stack()->clear();
    }
    window->cLB().ListIndex(2);
    const QStringList before = ItemsOf(*window->List1);
    ModalScript script;
    QPushButton* button = nullptr;
    for (QPushButton* candidate : window->findChildren<QPushButton*>()) {
        if (candidate->text() == command) {
            button = candidate;
        }
    }
    QVERIFY(button != nullptr);
    if (command == QLatin1String("Insert Item")) {
        script.Type(QStringLiteral("new")).Type(QStringLiteral("0"));
    } else if (command == QLatin1String("Modify Item")) {
        script.Type(QStringLiteral("changed"));
    } else if (command == QLatin1String("Load List")) {
        script.Choose(file);
    }
    button->click();
    QVERIFY(script.Done());
    if (after == QStringList{"<8 items>"}) {
        after = ItemsOf(*window->List1);
        QCOMPARE(after.size(), 8);
    }
    QCOMPARE(ItemsOf(*window->List1), after);
    QUndoStack* history = window->List1->Journal()->Stack();
    QCOMPARE(history->count(), 1);
    QCOMPARE(window->actUndo->text(), QStringLiteral("Undo ") + command);
    QVERIFY(window->List1->Journal()->Undo());
    QCOMPARE(ItemsOf(*window->List1), before);
    QCOMPARE(window->cLB().ListIndex(), 2);
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("Count: %1").arg(before.size()));
    QCOMPARE(window->actRedo->text(), QStringLiteral("Redo ") + command);
    QVERIFY(window->List1->Journal()->Redo());
    QCOMPARE(ItemsOf(*window->List1), after);
    QTRY_COMPARE(window->lblCount->text(), QStringLiteral("Count: %1").arg(after.size()));
}

void tst_Undo::commandsThatChangeNoItemAreNotUndone() {
    QTemporaryDir dir;
    auto window = MakeWindow();
    ModalScript script;
    script.Type(QStringLiteral("3"))
        .Type(QStringLiteral("1"))
        .Press(QStringLiteral("OK"))
        .Choose(dir.filePath(QStringLiteral("saved.txt")));
    window->Command1->click();
    window->Command2->click();
    window->Command7->click();
    QVERIFY(script.Done());
    QCOMPARE(window->cLB().ListIndex(), 3);
    QCOMPARE(window->List1->Journal()->Stack()->count(), 0);
    QVERIFY(!window->actUndo->isEnabled());
}

void tst_Undo::keysAndActionTexts() {
    auto window = ActiveWindow();
    window->Command9->click();
    window->cLB().AddItem(QStringLiteral("one"));
    QTest::qWait(1);
    QCOMPARE(window->List1->Journal()->Stack()->count(), 2);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ItemsOf(*window->List1), QStringList{});
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ItemsOf(*window->List1), kInitial);
    QCOMPARE(window->actRedo->text(), QStringLiteral("Redo Clear List"));
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ItemsOf(*window->List1), QStringList{});
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(ItemsOf(*window->List1), QStringList{"one"});
    // No caption changed.
    QCOMPARE(window->Command9->text(), QStringLiteral("Clear List"));
}

void tst_Undo::pasteAddsLinesAsOneCommand_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("checkDup");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("each line end") << "a\r\nb\nc\rd" << false << QStringList{"a", "b", "c", "d"};
    QTest::newRow("last empty line dropped") << "a\nb\n" << false << QStringList{"a", "b"};
    QTest::newRow("empty lines inside kept") << "a\n\nb" << false << QStringList{"a", "", "b"};
    QTest::newRow("CR LF is one line end") << "a\r\n\r\n" << false << QStringList{"a", ""};
    QTest::newRow("duplicates kept unchecked")
        << "x\nX\nshort" << false << QStringList{"x", "X", "short"};
    QTest::newRow("duplicates skipped when checked")
        << "x\nX\nhowever it can be limited.\ny" << true << QStringList{"x", "y"};
    QTest::newRow("empty clipboard") << "" << false << QStringList{};
    QTest::newRow("one empty line") << "\n" << false << QStringList{""};
    // Invalid UTF-16 splits as any text does; the lone surrogate is stored as
    // any character the code page lacks.
    QTest::newRow("lone surrogate still split")
        << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b\nc\r\nd") << false
        << QStringList{"a?b", "c", "d"};
}

// Ctrl+V adds the clipboard's lines at the end as one command named Paste,
// which one Ctrl+Z undoes; nothing to add makes no command.
void tst_Undo::pasteAddsLinesAsOneCommand() {
    QFETCH(QString, clipboard);
    QFETCH(bool, checkDup);
    QFETCH(QStringList, added);
    auto window = ActiveWindow();
    window->ckDup->setChecked(checkDup);
    QGuiApplication::clipboard()->setText(clipboard);
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ItemsOf(*window->List1), kInitial + added);
    QUndoStack* stack = window->List1->Journal()->Stack();
    QCOMPARE(stack->count(), added.isEmpty() ? 0 : 1);
    if (!added.isEmpty()) {
        QCOMPARE(stack->undoText(), QStringLiteral("Paste"));
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ItemsOf(*window->List1), kInitial);
    }
}

// Ctrl+C copies the selected item's text; on a list that selects many,
// every selected item, each ended by a line feed; without a selection the
// clipboard stays.
void tst_Undo::copyPutsTheSelectionOnTheClipboard() {
    auto window = ActiveWindow();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    window->cLB().ListIndex(2);
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), kInitial.at(2));
    window->List1->SetStyle(LBS_EXTENDEDSEL);
    SendMessageA(window->List1->hWnd(), LB_SELITEMRANGEEX, 1, 2);
    SendMessageA(window->List1->hWnd(), LB_SETSEL, 1, 4);
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             kInitial.at(1) + "\n" + kInitial.at(2) + "\n" + kInitial.at(4) + "\n");
    // What was copied pastes back as the same items.
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
    const QStringList copied{kInitial.at(1), kInitial.at(2), kInitial.at(4)};
    QCOMPARE(ItemsOf(*window->List1), kInitial + copied);
}

void tst_Undo::undoIsRefusedDuringAYieldingRemoval() {
    auto window = ActiveWindow();
    window->Command9->click();
    QStringList items;
    for (int i = 0; i < 3000; ++i) {
        items << QStringLiteral("item %1").arg(i % 1000);
    }
    for (const QString& item : items) {
        window->cLB().AddItem(item);
    }
    QTest::qWait(1);
    const int before = window->List1->Journal()->Stack()->count();
    bool enabledDuring = true;
    bool undoneDuring = true;
    int inserted = 0;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, [&] {
        probe.stop();
        enabledDuring = window->actUndo->isEnabled();
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        undoneDuring = window->List1->Journal()->Undo();
        // A change made by another handler meanwhile joins the removal.
        window->cLB().AddItem(QStringLiteral("during"));
        ++inserted;
    });
    probe.start();
    window->Command4->click();
    QCOMPARE(inserted, 1);
    QVERIFY(!enabledDuring);
    QVERIFY(!undoneDuring);
    QCOMPARE(ItemsOf(*window->List1).size(), 1001);
    QCOMPARE(window->List1->Journal()->Stack()->count(), before + 1);
    QVERIFY(window->actUndo->isEnabled());
    QVERIFY(window->List1->Journal()->Undo());
    QCOMPARE(ItemsOf(*window->List1), items);
}

// Regression: a removal called from code, outside any window command, ended
// its command at each yield, leaving one command per removed item.
void tst_Undo::yieldingRemovalFromCodeIsOneCommand() {
    auto window = MakeWindow();
    clsLB& lb = window->cLB();
    for (int i = 0; i < 300; ++i) {
        lb.AddItem(QStringLiteral("item %1").arg(i % 100));
    }
    QTest::qWait(1);
    const QStringList before = ItemsOf(*window->List1);
    QUndoStack* history = window->List1->Journal()->Stack();
    const int commands = history->count();
    lb.RemoveDuplicateEntries(false);
    QTest::qWait(1);
    QCOMPARE(history->count(), commands + 1);
    QCOMPARE(history->undoText(), QStringLiteral("Remove Duplicate Entries"));
    QVERIFY(window->List1->Journal()->Undo());
    QCOMPARE(ItemsOf(*window->List1), before);
}

void tst_Undo::everyPathUndoneAndRedone_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("commands");
    QTest::newRow("small") << 1u << 0 << 40;
    QTest::newRow("small, another seed") << 2u << 20 << 40;
    QTest::newRow("100,000 items") << 3u << 100000 << 12;
}

// Random commands through every path that changes the list (the component's
// operations, a load, both duplicate removals, a clear, files from the desktop),
// undone to the start and redone to the end.
void tst_Undo::everyPathUndoneAndRedone() {
    QFETCH(quint32, seed);
    QFETCH(int, initial);
    QFETCH(int, commands);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lines.txt"));
    QVERIFY(WriteBytes(file, "alpha\r\nBeta\r\nalpha\r\nGAMMA\r\n"));
    auto window = MakeWindow();
    clsLB& lb = window->cLB();
    {
        // The starting list is no command.
        window->List1->SetJournal(false);
        lb.Clear();
        for (int i = 0; i < initial; ++i) {
            lb.AddItem(QStringLiteral("line %1").arg(i % 5000));
        }
        window->List1->SetJournal(true);
    }
    window->List1->Journal()->SetLimits(commands + 1, int64_t{1} << 40);
    QUndoStack* history = window->List1->Journal()->Stack();
    struct Before {
        QStringList items;
        int selected;
    };
    std::vector<Before> before;
    const QStringList words{"alpha", "ALPHA", "beta", "delta"};
    for (int c = 0; c < commands; ++c) {
        const Before start{ItemsOf(*window->List1), lb.ListIndex()};
        const int pushed = history->index();
        {
            ListChange change(window->List1, QStringLiteral("Command %1").arg(c));
            const int count = lb.ListCount();
            const int at = count == 0 ? 0 : static_cast<int>(random.bounded(quint32(count)));
            switch (random.bounded(9)) {
            case 0:
                lb.AddItem(words[random.bounded(4)], random.bounded(2) ? -1 : at,
                           random.bounded(2) == 0);
                break;
            case 1:
                if (count > 0) {
                    lb.ModifyItem(at, words[random.bounded(4)]);
                }
                break;
            case 2:
                if (count > 0) {
                    lb.RemoveItem(at);
                }
                break;
            case 3: {
                QString path = file;
                lb.LoadListFromFile(path, random.bounded(2) == 0);
                break;
            }
            case 4:
                lb.RemoveDuplicateEntries(true);
                break;
            case 5:
                lb.RemoveDuplicateEntries(false);
                break;
            case 6:
                if (random.bounded(3) == 0) {
                    lb.Clear();
                }
                break;
            case 7:
                window->LoadFiles({file, file});
                break;
            default:
                lb.ListIndex(at);
                lb.AddItem(words[random.bounded(4)], 0);
                break;
            }
        }
        if (history->index() > pushed) {
            QCOMPARE(history->index(), pushed + 1);
            before.push_back(start);
        }
    }
    const QStringList end = ItemsOf(*window->List1);
    QVERIFY2(before.size() >= size_t(commands) / 3, "most commands changed the list");
    while (!before.empty()) {
        QVERIFY(window->List1->Journal()->Undo());
        QCOMPARE(ItemsOf(*window->List1), before.back().items);
        QCOMPARE(lb.ListIndex(), before.back().selected);
        before.pop_back();
    }
    QVERIFY(!window->List1->Journal()->Undo());
    while (window->List1->Journal()->Redo()) {
    }
    QCOMPARE(ItemsOf(*window->List1), end);
    std::string why;
    QVERIFY2(window->List1->CheckInvariants(&why), why.c_str());
}

QTEST_MAIN(tst_Undo)
#include "tst_undo.moc"
