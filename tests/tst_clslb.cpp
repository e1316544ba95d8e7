// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "BoundList.h"
#include "ListExtension/clsLB.h"
#include "Platform/ListJournal.h"

#include <QLocale>
#include <QTest>
#include <QUndoStack>

class tst_clsLB : public QObject {
    Q_OBJECT

private slots:
    // Sorted lists go by the case folding's order, which the C locale keeps,
    // whatever the language the tests run in.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void selectedItems();
    void removeSelected_data();
    void removeSelected();
    void sortedAddItem();
    void list_data();
    void list();
    void textFollowsSelection();
    void readsItemsWhole_data();
    void readsItemsWhole();
    void addItem_data();
    void addItem();
    void addItems_data();
    void addItems();
    void modifyItem_data();
    void modifyItem();
    void removeItem_data();
    void removeItem();
    void moveItem_data();
    void moveItem();
    void moveItemTakesItsValueAndSelection_data();
    void moveItemTakesItsValueAndSelection();
    void listIndex_data();
    void listIndex();
    void clear();
    void unboundAndGoneControl();
};

void tst_clsLB::list_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("-1") << -1 << "";
    QTest::newRow("0") << 0 << "first";
    QTest::newRow("middle") << 1 << "second";
    QTest::newRow("count") << 3 << "";
    QTest::newRow("beyond count") << 40 << "";
}

void tst_clsLB::list() {
    QFETCH(int, index);
    QFETCH(QString, expected);
    BoundList list({"first", "second", "third"});
    QCOMPARE(list.lb.List(index), expected);
    QCOMPARE(list.lb.ListCount(), 3);
}

void tst_clsLB::textFollowsSelection() {
    BoundList list({"first", "second"});
    QCOMPARE(list.lb.Text(), QString());
    list.lb.ListIndex(1);
    QCOMPARE(list.lb.Text(), QStringLiteral("second"));
}

void tst_clsLB::readsItemsWhole_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("empty") << QString();
    QTest::newRow("trailing spaces") << QStringLiteral("text   ");
    QTest::newRow("spaces only") << QStringLiteral("   ");
    QTest::newRow("254 bytes") << QString(253, QLatin1Char('a')) + QLatin1Char(' ');
    QTest::newRow("255 bytes ending in spaces")
        << QString(252, QLatin1Char('b')) + QStringLiteral("   ");
    QTest::newRow("256 bytes") << QString(256, QLatin1Char('c'));
    QTest::newRow("100000 bytes") << QString(100000, QLatin1Char('d'));
    QTest::newRow("multi-byte") << QStringLiteral("Grüße, 日本語 and 😀 ");
    QTest::newRow("multi-byte across 255 bytes") << QString(85, QChar(0x65E5));
}

// Regression: items of 255 bytes and more lost their trailing spaces and
// their last character, and longer ones were cut, in a fixed read buffer.
void tst_clsLB::readsItemsWhole() {
    QFETCH(QString, item);
    BoundList list({"before", item, "after"});
    QCOMPARE(list.lb.List(1), item);
    list.lb.ListIndex(1);
    QCOMPARE(list.lb.Text(), item);
}

void tst_clsLB::addItem_data() {
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("checkDup");
    QTest::addColumn<QStringList>("expected");
    const QStringList abc{"a", "b", "c"};
    QTest::newRow("append by default")
        << abc << "x" << -1 << false << QStringList{"a", "b", "c", "x"};
    QTest::newRow("at 0") << abc << "x" << 0 << false << QStringList{"x", "a", "b", "c"};
    QTest::newRow("in the middle") << abc << "x" << 1 << false << QStringList{"a", "x", "b", "c"};
    QTest::newRow("at the count") << abc << "x" << 3 << false << QStringList{"a", "b", "c", "x"};
    QTest::newRow("beyond the count") << abc << "x" << 4 << false << abc;
    QTest::newRow("below -1") << abc << "x" << -2 << false << abc;
    QTest::newRow("duplicate kept without check")
        << abc << "B" << -1 << false << QStringList{"a", "b", "c", "B"};
    QTest::newRow("duplicate apart from case refused") << abc << "B" << -1 << true << abc;
    QTest::newRow("check inserts a new text")
        << abc << "d" << 0 << true << QStringList{"d", "a", "b", "c"};
    QTest::newRow("check on an empty list")
        << QStringList{} << "a" << -1 << true << QStringList{"a"};
    QTest::newRow("check does not trim")
        << abc << "b " << -1 << true << QStringList{"a", "b", "c", "b "};
    QTest::newRow("empty item") << abc << "" << -1 << false << QStringList{"a", "b", "c", ""};
}

void tst_clsLB::addItem() {
    QFETCH(QStringList, initial);
    QFETCH(QString, item);
    QFETCH(int, index);
    QFETCH(bool, checkDup);
    QFETCH(QStringList, expected);
    BoundList list(initial);
    list.lb.AddItem(item, index, checkDup);
    QCOMPARE(list.Items(), expected);
}

void tst_clsLB::addItems_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("checkDup");
    QTest::addColumn<bool>("sorted");
    QStringList many;
    for (int i = 0; i < 700; ++i) {
        many << QStringLiteral("line %1").arg(i % 300);
    }
    // A NUL ends an item's text, as in AddItem's message.
    const QString nul = QStringLiteral("plum") + QChar(0) + QStringLiteral("x");
    const QStringList odd{"b", "B", "",    "a", "b ", QStringLiteral("x") + QChar(0xD800),
                          "a", nul, "plum"};
    for (const bool sorted : {false, true}) {
        for (const bool checkDup : {false, true}) {
            const char* style = sorted ? "sorted" : "unsorted";
            const char* check = checkDup ? "checked" : "unchecked";
            QTest::addRow("odd texts, %s, %s", style, check) << odd << checkDup << sorted;
            QTest::addRow("batches with repeats, %s, %s", style, check)
                << many << checkDup << sorted;
        }
    }
    QTest::newRow("none") << QStringList{} << true << false;
}

// AddItems appends as AddItem does each item in turn, in batches: the same
// list, each checked against the items and the earlier ones of the call.
void tst_clsLB::addItems() {
    QFETCH(QStringList, items);
    QFETCH(bool, checkDup);
    QFETCH(bool, sorted);
    BoundList list({"b", "line 7", "m"});
    BoundList model({"b", "line 7", "m"});
    if (sorted) {
        list.box->SetStyle(LBS_SORT);
        model.box->SetStyle(LBS_SORT);
    }
    QVERIFY(list.lb.AddItems(items, checkDup));
    for (const QString& item : items) {
        model.lb.AddItem(item, -1, checkDup);
    }
    QCOMPARE(list.Items(), model.Items());
    QVERIFY(!list.lb.Cancelled());
    // A cancel at the end takes out exactly the items added.
    const QStringList before = list.Items();
    list.lb.OnProgress([](qint64 done, qint64 total) { return done < total; });
    QCOMPARE(list.lb.AddItems(items, checkDup), items.isEmpty());
    QCOMPARE(list.lb.Cancelled(), !items.isEmpty());
    QCOMPARE(list.Items(), before);
}

void tst_clsLB::moveItem_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("expected");
    const QStringList abcde{"a", "b", "c", "d", "e"};
    QTest::newRow("0 to the middle") << 0 << 2 << true << QStringList{"b", "c", "a", "d", "e"};
    QTest::newRow("the last to 0") << 4 << 0 << true << QStringList{"e", "a", "b", "c", "d"};
    QTest::newRow("the middle to the last")
        << 2 << 4 << true << QStringList{"a", "b", "d", "e", "c"};
    QTest::newRow("to the next") << 1 << 2 << true << QStringList{"a", "c", "b", "d", "e"};
    QTest::newRow("onto itself") << 1 << 1 << true << abcde;
    QTest::newRow("from -1") << -1 << 2 << false << abcde;
    QTest::newRow("from the count") << 5 << 2 << false << abcde;
    QTest::newRow("to -1") << 2 << -1 << false << abcde;
    QTest::newRow("to the count") << 2 << 5 << false << abcde;
}

// The item ends at index To; an invalid From or To changes nothing.
void tst_clsLB::moveItem() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, moved);
    QFETCH(QStringList, expected);
    BoundList list({"a", "b", "c", "d", "e"});
    QCOMPARE(list.lb.MoveItem(from, to), moved);
    QCOMPARE(list.Items(), expected);
}

void tst_clsLB::moveItemTakesItsValueAndSelection_data() {
    QTest::addColumn<uint>("style");
    QTest::newRow("one item selected") << 0u;
    QTest::newRow("LBS_EXTENDEDSEL") << uint(LBS_EXTENDEDSEL);
    QTest::newRow("LBS_SORT refuses moves") << uint(LBS_SORT);
}

// The moved item keeps its value, its selection and its being the caret;
// the others keep theirs; one undo step named Move puts it back.
void tst_clsLB::moveItemTakesItsValueAndSelection() {
    QFETCH(uint, style);
    BoundList list({"a", "b", "c", "d", "e"});
    list.box->SetStyle(style);
    list.box->SetJournal(true);
    const HWND h = list.box->hWnd();
    for (int i = 0; i < 5; ++i) {
        SendMessageA(h, LB_SETITEMDATA, WPARAM(i), LPARAM(100 + i));
    }
    const bool multiple = style == LBS_EXTENDEDSEL;
    if (multiple) {
        SendMessageA(h, LB_SETSEL, 1, 3);
        SendMessageA(h, LB_SELITEMRANGEEX, 0, 0);
    } else {
        list.lb.ListIndex(3);
    }
    QTest::qWait(1);
    const QStringList before = list.Items();
    const bool sorted = style == LBS_SORT;
    QCOMPARE(list.lb.MoveItem(3, 1), !sorted);
    if (sorted) {
        QCOMPARE(list.Items(), before);
        return;
    }
    QCOMPARE(list.Items(), (QStringList{"a", "d", "b", "c", "e"}));
    QCOMPARE(SendMessageA(h, LB_GETITEMDATA, 1, 0), LRESULT(103));
    QCOMPARE(SendMessageA(h, LB_GETITEMDATA, 2, 0), LRESULT(101));
    QCOMPARE(list.lb.Selected(1), true);
    QCOMPARE(list.lb.Selected(0), multiple);
    QCOMPARE(list.lb.ListIndex(), 1);
    if (multiple) {
        QCOMPARE(SendMessageA(h, LB_GETANCHORINDEX, 0, 0), LRESULT(1));
        QCOMPARE(list.lb.SelCount(), 2);
    }
    QCOMPARE(list.box->Journal()->Stack()->count(), 1);
    QCOMPARE(list.box->Journal()->Stack()->undoText(), QStringLiteral("Move"));
    QVERIFY(list.box->Journal()->Undo());
    QCOMPARE(list.Items(), before);
    QCOMPARE(SendMessageA(h, LB_GETITEMDATA, 3, 0), LRESULT(103));
}

void tst_clsLB::modifyItem_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("-1 appends") << -1 << QStringList{"a", "b", "c", "x"};
    QTest::newRow("0") << 0 << QStringList{"x", "b", "c"};
    QTest::newRow("middle") << 1 << QStringList{"a", "x", "c"};
    QTest::newRow("last") << 2 << QStringList{"a", "b", "x"};
    QTest::newRow("count appends") << 3 << QStringList{"a", "b", "c", "x"};
    QTest::newRow("beyond count") << 4 << QStringList{"a", "b", "c"};
}

void tst_clsLB::modifyItem() {
    QFETCH(int, index);
    QFETCH(QStringList, expected);
    BoundList list({"a", "b", "c"});
    list.lb.ModifyItem(index, QStringLiteral("x"));
    QCOMPARE(list.Items(), expected);
}

void tst_clsLB::removeItem_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("-1") << -1 << QStringList{"a", "b", "c"};
    QTest::newRow("0") << 0 << QStringList{"b", "c"};
    QTest::newRow("middle") << 1 << QStringList{"a", "c"};
    QTest::newRow("count") << 3 << QStringList{"a", "b", "c"};
    QTest::newRow("beyond count") << 9 << QStringList{"a", "b", "c"};
}

void tst_clsLB::removeItem() {
    QFETCH(int, index);
    QFETCH(QStringList, expected);
    BoundList list({"a", "b", "c"});
    list.lb.RemoveItem(index);
    QCOMPARE(list.Items(), expected);
}

void tst_clsLB::listIndex_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("selected");
    QTest::newRow("-1 clears") << -1 << -1;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("last") << 2 << 2;
    QTest::newRow("count changes nothing") << 3 << 1;
    QTest::newRow("below -1 changes nothing") << -5 << 1;
}

void tst_clsLB::listIndex() {
    QFETCH(int, index);
    QFETCH(int, selected);
    BoundList list({"a", "b", "c"});
    list.lb.ListIndex(1);
    list.lb.ListIndex(index);
    QCOMPARE(list.lb.ListIndex(), selected);
}

void tst_clsLB::clear() {
    BoundList list({"a", "b"});
    list.lb.ListIndex(1);
    list.lb.Clear();
    QCOMPARE(list.lb.ListCount(), 0);
    QCOMPARE(list.lb.ListIndex(), -1);
    list.lb.Clear();
    QCOMPARE(list.lb.ListCount(), 0);
}

void tst_clsLB::unboundAndGoneControl() {
    clsLB unbound;
    QVERIFY(!unbound.BindList(nullptr));
    QCOMPARE(unbound.ListCount(), 0);
    QCOMPARE(unbound.ListIndex(), -1);
    QCOMPARE(unbound.Text(), QString());
    unbound.AddItem(QStringLiteral("x"));
    unbound.RemoveDuplicateEntries();
    unbound.Clear();

    clsLB lb;
    {
        auto box = MakeList({"a"});
        QVERIFY(lb.BindList(box.get()));
        QCOMPARE(lb.ListCount(), 1);
    }
    QCOMPARE(lb.ListCount(), 0);
    QCOMPARE(lb.List(0), QString());
    lb.AddItem(QStringLiteral("x"));
    lb.HorizontalScroll(true);
    lb.ExtendToolTip(0, 10, 10);
    QCOMPARE(lb.ListIndex(), -1);
}

// SelCount and Selected read the selection in every style.
void tst_clsLB::selectedItems() {
    BoundList list({"a", "b", "c", "d"});
    QCOMPARE(list.lb.SelCount(), -1);
    list.lb.ListIndex(1);
    QVERIFY(list.lb.Selected(1));
    QVERIFY(!list.lb.Selected(0));
    QVERIFY(!list.lb.Selected(-1));
    QVERIFY(!list.lb.Selected(4));
    list.box->SetStyle(LBS_EXTENDEDSEL);
    QCOMPARE(list.lb.SelCount(), 0);
    SendMessageA(list.box->hWnd(), LB_SELITEMRANGEEX, 1, 3);
    QCOMPARE(list.lb.SelCount(), 3);
    QVERIFY(list.lb.Selected(3) && !list.lb.Selected(0));
    clsLB unbound;
    QCOMPARE(unbound.SelCount(), -1);
    QVERIFY(!unbound.Selected(0));
}

void tst_clsLB::removeSelected_data() {
    QTest::addColumn<int>("cancelAt");
    // The call whose handler cancels: 0 never, 1 the first, -1 the last.
    QTest::newRow("to the end") << 0;
    QTest::newRow("cancelled at the first call") << 1;
    QTest::newRow("cancelled at the last call") << -1;
}

// RemoveSelected takes every selected item out as one undoable change, with
// its progress; a cancel keeps what it removed.
void tst_clsLB::removeSelected() {
    QFETCH(int, cancelAt);
    // Long enough that the first call comes before the end.
    constexpr int kCount = 400000;
    QStringList items;
    for (int i = 0; i < kCount; ++i) {
        items << QString::number(i);
    }
    BoundList list(items);
    list.box->SetJournal(true);
    list.box->SetStyle(LBS_MULTIPLESEL);
    // Every even item of the first half, and the last quarter.
    for (int i = 0; i < kCount / 2; i += 2) {
        SendMessageA(list.box->hWnd(), LB_SETSEL, 1, i);
    }
    SendMessageA(list.box->hWnd(), LB_SELITEMRANGEEX, kCount / 4 * 3, kCount - 1);
    const int32_t selected = list.lb.SelCount();
    QCOMPARE(selected, kCount / 4 + kCount / 4);
    QList<QPair<qint64, qint64>> calls;
    list.lb.OnProgress([&](qint64 done, qint64 total) {
        calls.append({done, total});
        return !(cancelAt == 1 && calls.size() == 1) && !(cancelAt == -1 && done == total);
    });
    const int32_t removed = list.lb.RemoveSelected();
    QVERIFY(!calls.isEmpty());
    QCOMPARE(calls.first().second, qint64(selected));
    QCOMPARE(list.lb.Cancelled(), cancelAt != 0);
    if (cancelAt == 1) {
        QCOMPARE(calls.size(), 1);
        QVERIFY(removed > 0 && removed < selected);
    } else {
        QCOMPARE(removed, selected);
        QCOMPARE(calls.last(), qMakePair(qint64(selected), qint64(selected)));
        QCOMPARE(list.lb.List(0), QStringLiteral("1"));
        QCOMPARE(list.lb.List(list.lb.ListCount() - 1), QString::number(kCount / 4 * 3 - 1));
    }
    QCOMPARE(list.lb.ListCount(), kCount - removed);
    QCOMPARE(list.lb.SelCount(), selected - removed);
    // One undo step puts every removed item back where it was.
    list.box->Journal()->Undo();
    QCOMPARE(list.Items(), items);
    // A list that selects one item removes nothing.
    list.box->SetStyle(0);
    list.lb.ListIndex(3);
    QCOMPARE(list.lb.RemoveSelected(), 0);
    QCOMPARE(list.lb.ListCount(), kCount);
}

// On a sorted list an append goes where it belongs; an insert at a position
// stays there.
void tst_clsLB::sortedAddItem() {
    BoundList list({});
    list.box->SetStyle(LBS_SORT);
    list.lb.AddItem(QStringLiteral("pear"));
    list.lb.AddItem(QStringLiteral("Apple"));
    list.lb.AddItem(QStringLiteral("apple"), -1, true);
    list.lb.AddItem(QStringLiteral("fig"));
    list.lb.AddItem(QStringLiteral("zucchini"), 0);
    QCOMPARE(list.Items(), (QStringList{"zucchini", "Apple", "fig", "pear"}));
}

QTEST_MAIN(tst_clsLB)
#include "tst_clslb.moc"
