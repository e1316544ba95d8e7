// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "BoundList.h"
#include "Platform/ListBox.h"
#include "Platform/ListChange.h"
#include "Platform/ListItemModel.h"
#include "Platform/ListJournal.h"
#include "TestLists.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

LRESULT Send(const ListBox& box, UINT msg, std::intptr_t wParam, LPARAM lParam = 0) {
    return SendMessageA(box.hWnd(), msg, static_cast<WPARAM>(wParam), lParam);
}

// The texts the model's rows show.
QStringList RowsOf(const QAbstractItemModel& model) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        rows << model.data(model.index(row, 0)).toString();
    }
    return rows;
}

// A model of a list, checked by Qt's model tester (any fault ends the test)
// and shown in a view, as a program shows one.
struct ModelledList {
    explicit ModelledList(const QStringList& items) : box(MakeList(items)) {
        box->SetJournal(true);
        model = std::make_unique<ListItemModel>(box.get());
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        view.setUniformItemSizes(true);
        view.setModel(model.get());
        view.resize(200, 300);
        view.show();
    }
    std::unique_ptr<ListBox> box;
    std::unique_ptr<ListItemModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QListView view;
};

QStringList Numbered(int count) {
    QStringList items;
    for (int i = 0; i < count; ++i) {
        items << QStringLiteral("item %1").arg(i % 37);
    }
    return items;
}

} // namespace

class tst_ItemModel : public QObject {
    Q_OBJECT

private slots:
    void followsEveryChange_data();
    void followsEveryChange();
    void yieldingRemovalWithAViewOpen_data();
    void yieldingRemovalWithAViewOpen();
    void editsThroughTheModel();
    void moveRows_data();
    void moveRows();
    void refusals();
    void modelsComeAndGo();
    void movesOfTheControlAreMoves();
    void controlGone();
};

void tst_ItemModel::followsEveryChange_data() {
    QTest::addColumn<quint32>("seed");
    // How many runs of a block are announced before it becomes a reset.
    QTest::addColumn<int>("runs");
    for (const quint32 seed : {1u, 2u, 3u}) {
        QTest::addRow("seed %u, runs announced", seed) << seed << 64;
        QTest::addRow("seed %u, blocks become resets", seed) << seed << 2;
    }
}

// Differential: random inserts, removals and clears through the messages, in
// and out of change blocks, with undo and redo; after each step the rows are
// the items, and the model tester checks every signal on the way.
void tst_ItemModel::followsEveryChange() {
    QFETCH(quint32, seed);
    QFETCH(int, runs);
    const int kept = std::exchange(ListItemModel::RunsBeforeReset, runs);
    const auto restore = qScopeGuard([kept] { ListItemModel::RunsBeforeReset = kept; });
    QRandomGenerator random(seed);
    ModelledList list(Numbered(20));
    for (int step = 0; step < 150; ++step) {
        const int count = static_cast<int>(Send(*list.box, LB_GETCOUNT, 0));
        const int kind = static_cast<int>(random.bounded(10));
        if (kind == 0) {
            list.box->Journal()->Undo();
        } else if (kind == 1) {
            list.box->Journal()->Redo();
        } else if (kind == 2 && random.bounded(4) == 0) {
            Send(*list.box, LB_RESETCONTENT, 0);
        } else {
            // A block of a few edits, or one edit alone.
            const bool block = random.bounded(2) == 0;
            std::unique_ptr<ListChange> change;
            if (block) {
                change = std::make_unique<ListChange>(list.box.get(), QStringLiteral("Edits"));
            }
            const int edits = block ? 1 + static_cast<int>(random.bounded(8)) : 1;
            for (int k = 0; k < edits; ++k) {
                const int now = static_cast<int>(Send(*list.box, LB_GETCOUNT, 0));
                if (random.bounded(2) == 0 || now == 0) {
                    const auto at = static_cast<std::intptr_t>(random.bounded(now + 1));
                    const QByteArray text = QByteArray("new ") + QByteArray::number(step);
                    Send(*list.box, LB_INSERTSTRING, at, reinterpret_cast<LPARAM>(text.data()));
                } else {
                    Send(*list.box, LB_DELETESTRING,
                         static_cast<std::intptr_t>(random.bounded(now)));
                }
                if (block && random.bounded(3) == 0) {
                    // The views read the rows in the middle of the block.
                    QCoreApplication::processEvents();
                }
            }
        }
        Q_UNUSED(count);
        QCoreApplication::processEvents();
        QCOMPARE(RowsOf(*list.model), ItemsOf(*list.box));
    }
}

void tst_ItemModel::yieldingRemovalWithAViewOpen_data() {
    QTest::addColumn<int>("runs");
    QTest::newRow("runs announced") << 100000;
    QTest::newRow("the block becomes a reset") << 4;
}

// Remove All Dups yields to the event loop inside its change block, where the
// view repaints: the rows read as the views last heard of them until the
// block's end, and then as the items.
void tst_ItemModel::yieldingRemovalWithAViewOpen() {
    QFETCH(int, runs);
    const int kept = std::exchange(ListItemModel::RunsBeforeReset, runs);
    const auto restore = qScopeGuard([kept] { ListItemModel::RunsBeforeReset = kept; });
    BoundList bound(Numbered(400));
    bound.box->SetJournal(true);
    ListItemModel model(bound.box);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QListView view;
    view.setModel(&model);
    view.show();
    bound.lb.RemoveDuplicateEntries(false);
    QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), 37);
    QCOMPARE(RowsOf(model), bound.Items());
    QVERIFY(bound.box->Journal()->Undo());
    QCOMPARE(RowsOf(model), Numbered(400));
}

// setData, insertRows, removeRows and moveRows change the list through the
// control, each one undoable command, with the signals Qt's views expect.
void tst_ItemModel::editsThroughTheModel() {
    ModelledList list({"a", "b", "c", "d"});
    Send(*list.box, LB_SETITEMDATA, 1, 42);
    QSignalSpy changed(list.model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy moved(list.model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(list.model.get(), &QAbstractItemModel::modelReset);
    QUndoStack* history = list.box->Journal()->Stack();

    QVERIFY(list.model->setData(list.model->index(1), QStringLiteral("B")));
    QCOMPARE(ItemsOf(*list.box), (QStringList{"a", "B", "c", "d"}));
    QCOMPARE(Send(*list.box, LB_GETITEMDATA, 1), LRESULT(42));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(history->undoText(), QStringLiteral("Edit"));

    QVERIFY(list.model->insertRows(2, 2));
    QCOMPARE(ItemsOf(*list.box), (QStringList{"a", "B", "", "", "c", "d"}));
    QCOMPARE(list.model->rowCount(), 6);
    QCOMPARE(history->undoText(), QStringLiteral("Insert"));

    QVERIFY(list.model->removeRows(2, 2));
    QCOMPARE(ItemsOf(*list.box), (QStringList{"a", "B", "c", "d"}));
    QCOMPARE(history->undoText(), QStringLiteral("Remove"));

    // MoveItem(0, 2) is moveRows(0, 1, 3).
    QVERIFY(list.model->moveRows(QModelIndex(), 0, 1, QModelIndex(), 3));
    QCOMPARE(ItemsOf(*list.box), (QStringList{"B", "c", "a", "d"}));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(history->undoText(), QStringLiteral("Move"));
    QCOMPARE(reset.count(), 0);

    // A block of scattered changes, told as its runs, without a reset.
    {
        const ListChange change(list.box.get(), QStringLiteral("Edits"));
        Send(*list.box, LB_DELETESTRING, 3);
        Send(*list.box, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("z"));
    }
    QCOMPARE(RowsOf(*list.model), (QStringList{"z", "B", "c", "a"}));
    QCOMPARE(reset.count(), 0);

    QCOMPARE(history->count(), 5);
    while (list.box->Journal()->Undo()) {
    }
    QCoreApplication::processEvents();
    QCOMPARE(RowsOf(*list.model), (QStringList{"a", "b", "c", "d"}));
    // Each undo, a restore, is one reset.
    QCOMPARE(reset.count(), 5);
}

void tst_ItemModel::moveRows_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QStringList>("expected");
    const QStringList abcde{"a", "b", "c", "d", "e"};
    QTest::newRow("one down") << 0 << 1 << 3 << QStringList{"b", "c", "a", "d", "e"};
    QTest::newRow("one to the end") << 1 << 1 << 5 << QStringList{"a", "c", "d", "e", "b"};
    QTest::newRow("one up") << 3 << 1 << 0 << QStringList{"d", "a", "b", "c", "e"};
    QTest::newRow("two down") << 0 << 2 << 4 << QStringList{"c", "d", "a", "b", "e"};
    QTest::newRow("two up") << 3 << 2 << 1 << QStringList{"a", "d", "e", "b", "c"};
    QTest::newRow("into itself") << 1 << 2 << 2 << abcde;
    QTest::newRow("beyond the list") << 4 << 2 << 0 << abcde;
    QTest::newRow("destination beyond") << 0 << 1 << 6 << abcde;
}

// Qt's destination row is the one before which the rows go; a move into the
// moved rows or beyond the list changes nothing.
void tst_ItemModel::moveRows() {
    QFETCH(int, source);
    QFETCH(int, count);
    QFETCH(int, destination);
    QFETCH(QStringList, expected);
    ModelledList list({"a", "b", "c", "d", "e"});
    const bool valid = expected != QStringList{"a", "b", "c", "d", "e"};
    QCOMPARE(list.model->moveRows(QModelIndex(), source, count, QModelIndex(), destination), valid);
    QCOMPARE(ItemsOf(*list.box), expected);
    QCOMPARE(RowsOf(*list.model), expected);
}

// A sorted list takes no edit that could break its order, and no edit goes
// through while an undo puts items back.
void tst_ItemModel::refusals() {
    ModelledList list({"a", "b", "c"});
    list.box->SetStyle(LBS_SORT);
    QVERIFY(!list.model->setData(list.model->index(0), QStringLiteral("z")));
    QVERIFY(!list.model->insertRows(0, 1));
    QVERIFY(!list.model->moveRows(QModelIndex(), 0, 1, QModelIndex(), 2));
    QVERIFY(!list.model->setData(list.model->index(0), QStringLiteral("z"), Qt::ToolTipRole));
    QVERIFY(!list.model->removeRows(2, 2));
    QVERIFY(list.model->removeRows(0, 1));
    QCOMPARE(RowsOf(*list.model), (QStringList{"b", "c"}));
    QCOMPARE(list.model->data(list.model->index(0), Qt::ToolTipRole), QVariant());
    QCOMPARE(list.model->rowCount(list.model->index(0)), 0);
}

// Models made and dropped leave nothing behind: the next one still follows
// every change, and a model outliving a later one too.
void tst_ItemModel::modelsComeAndGo() {
    auto box = MakeList({"a", "b"});
    for (int i = 0; i < 3; ++i) {
        ListItemModel passing(box.get());
    }
    ListItemModel first(box.get());
    {
        ListItemModel second(box.get());
        Send(*box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("c"));
        QCOMPARE(second.rowCount(), 3);
    }
    Send(*box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("d"));
    QCOMPARE(RowsOf(first), (QStringList{"a", "b", "c", "d"}));
    // Each model dropped took its watcher away.
    auto other = MakeList({"x"});
    { const ListItemModel passing(other.get()); }
    QVERIFY(!other->WatchItems({}));
}

// A move of the control's, by MoveItem or by a drag, reaches the views as a
// move, not as a removal and an insert.
void tst_ItemModel::movesOfTheControlAreMoves() {
    ModelledList list({"a", "b", "c", "d", "e"});
    QSignalSpy moved(list.model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy removed(list.model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(list.model.get(), &QAbstractItemModel::modelReset);
    QVERIFY(list.box->MoveItem(0, 3));
    QVERIFY(list.box->MoveItem(4, 1));
    QCOMPARE(RowsOf(*list.model), (QStringList{"b", "e", "c", "d", "a"}));
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.at(0).at(1).toInt(), 0);
    QCOMPARE(moved.at(0).at(4).toInt(), 4);
    // A run moves as one.
    QVERIFY(list.box->MoveItems(1, 2, 5));
    QCOMPARE(RowsOf(*list.model), (QStringList{"b", "d", "a", "e", "c"}));
    QCOMPARE(moved.count(), 3);
    QCOMPARE(moved.at(2).at(1).toInt(), 1);
    QCOMPARE(moved.at(2).at(2).toInt(), 2);
    QCOMPARE(moved.at(2).at(4).toInt(), 5);
    // Into itself, or outside the list: nothing.
    QVERIFY(list.box->MoveItems(1, 2, 2));
    QVERIFY(!list.box->MoveItems(4, 2, 0));
    QCOMPARE(moved.count(), 3);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(reset.count(), 0);
}

// Once the control is gone, the model has no rows.
void tst_ItemModel::controlGone() {
    auto box = MakeList({"a", "b"});
    ListItemModel model(box.get());
    QCOMPARE(model.rowCount(), 2);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    box.reset();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.insertRows(0, 1));
}

QTEST_MAIN(tst_ItemModel)
#include "tst_itemmodel.moc"
