// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/Form1.h"
#include "Platform/Classic/CodePage.h"
#include "Platform/Control/ListBoxAccessible.h"
#include "Platform/ListBox.h"
#include "TestLists.h"
#include "TestWindows.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <string>
#include <vector>

namespace {

// One event as a screen reader would get it.
struct Seen {
    QAccessible::Event type;
    QObject* object;
    int child;
};

std::vector<Seen>& Events() {
    static std::vector<Seen> events;
    return events;
}

void Record(QAccessibleEvent* event) {
    Events().push_back({event->type(), event->object(), event->child()});
}

// The events of type raised for object since the last call, as their children.
QList<int> Take(QAccessible::Event type, QObject* object) {
    QList<int> children;
    for (const Seen& seen : Events()) {
        if (seen.type == type && seen.object == object) {
            children << seen.child;
        }
    }
    return children;
}

LRESULT Send(const ListBox& box, UINT msg, std::intptr_t wParam, LPARAM lParam = 0) {
    return SendMessageA(box.hWnd(), msg, static_cast<WPARAM>(wParam), lParam);
}

QAccessibleInterface* Face(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class tst_Accessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { Events().clear(); }
    void itemsAreChildren();
    void listIsAOneColumnTable();
    void multipleSelectionAsATable();
    void descriptionIsNotTheToolTip();
    void millionItemsCostOnlyWhatIsAsked();
    void selectionMovesRaiseEvents();
    void bulkChangesAreOneResetPerRefresh();
    void backgroundLabelIsHidden();
};

void tst_Accessibility::initTestCase() {
    // What the desktop's bridge does when a screen reader runs.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    QVERIFY(QAccessible::isActive());
    QAccessible::installUpdateHandler(&Record);
}

void tst_Accessibility::itemsAreChildren() {
    auto box = FocusedList({"alpha", "beta", "gamma"});
    QVERIFY(box);
    Send(*box, LB_SETCURSEL, 1);
    QAccessibleInterface* list = Face(box.get());
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 3);
    for (int k = 0; k < 3; ++k) {
        QAccessibleInterface* item = list->child(k);
        QVERIFY(item != nullptr);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name), ItemsOf(*box).at(k));
        QCOMPARE(list->indexOfChild(item), k);
        QCOMPARE(item->parent(), list);
        const QAccessible::State state = item->state();
        QVERIFY(state.selectable);
        QCOMPARE(bool(state.selected), k == 1);
        QCOMPARE(bool(state.focused), k == 1);
        QVERIFY(!state.offscreen);
        QVERIFY(box->viewport()
                    ->rect()
                    .translated(box->viewport()->mapToGlobal(QPoint(0, 0)))
                    .intersects(item->rect()));
        QCOMPARE(list->childAt(item->rect().center().x(), item->rect().center().y()), item);
    }
    QCOMPARE(list->child(-1), nullptr);
    QCOMPARE(list->child(3), nullptr);
    QCOMPARE(list->text(QAccessible::Value), QStringLiteral("beta"));
    QCOMPARE(list->focusChild(), list->child(1));
}

void tst_Accessibility::listIsAOneColumnTable() {
    auto box = FocusedList({"a", "b", "c", "d"});
    QVERIFY(box);
    QAccessibleTableInterface* table = Face(box.get())->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->cellAt(2, 1), nullptr);
    QCOMPARE(table->selectedCellCount(), 0);
    QVERIFY(table->selectRow(2));
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(2));
    QCOMPARE(table->selectedCellCount(), 1);
    QCOMPARE(table->selectedCells(), QList<QAccessibleInterface*>{table->cellAt(2, 0)});
    QCOMPARE(table->selectedRows(), QList<int>{2});
    QAccessibleTableCellInterface* cell = table->cellAt(2, 0)->tableCellInterface();
    QVERIFY(cell != nullptr);
    QCOMPARE(cell->rowIndex(), 2);
    QCOMPARE(cell->columnIndex(), 0);
    QVERIFY(cell->isSelected());
    QVERIFY(!table->unselectRow(1));
    QVERIFY(table->unselectRow(2));
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(-1));
    QVERIFY(!table->selectRow(4));
}

// A list that selects many items: the state says so, the count is the whole
// selection, the cells listed stop at kMostSelectedCells.
void tst_Accessibility::multipleSelectionAsATable() {
    QStringList items;
    for (int i = 0; i < 30000; ++i) {
        items << QString::number(i);
    }
    auto box = MakeList(items);
    QVERIFY(!Face(box.get())->state().multiSelectable);
    box->SetStyle(LBS_EXTENDEDSEL);
    QAccessibleInterface* list = Face(box.get());
    QVERIFY(list->state().multiSelectable);
    QVERIFY(list->state().extSelectable);
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table->selectRow(5));
    QVERIFY(table->selectRow(7));
    QCOMPARE(table->selectedRows(), (QList<int>{5, 7}));
    QVERIFY(table->cellAt(7, 0)->tableCellInterface()->isSelected());
    QVERIFY(list->child(7)->state().selected);
    QVERIFY(table->unselectRow(5));
    QVERIFY(!table->unselectRow(5));
    QCOMPARE(table->selectedCells(), QList<QAccessibleInterface*>{table->cellAt(7, 0)});
    QCOMPARE(Send(*box, LB_SETSEL, 1, -1), LRESULT(0));
    QCOMPARE(table->selectedCellCount(), 30000);
    QCOMPARE(table->selectedRowCount(), 30000);
    const QList<QAccessibleInterface*> cells = table->selectedCells();
    QCOMPARE(cells.size(), ListBoxAccessible::kMostSelectedCells);
    // Every cell listed is alive, the first one too.
    QCOMPARE(cells.first()->tableCellInterface()->rowIndex(), 0);
    QCOMPARE(cells.last(), table->cellAt(ListBoxAccessible::kMostSelectedCells - 1, 0));
    QCOMPARE(cells.first(), table->cellAt(0, 0));
    QVERIFY(!table->selectRow(30000));
    // One SelectionWithin for a change of many items, and no Selection
    // event naming one item as the selection.
    Events().clear();
    QCOMPARE(Send(*box, LB_SELITEMRANGEEX, 100, 10), LRESULT(0));
    QCOMPARE(Send(*box, LB_SETCARETINDEX, 3), LRESULT(0));
    QCOMPARE(Take(QAccessible::SelectionWithin, box.get()).size(), 1);
    QCOMPARE(Take(QAccessible::Selection, box.get()), QList<int>{});
}

// Regression: the list's description was the tooltip of the item last under
// the pointer.
void tst_Accessibility::descriptionIsNotTheToolTip() {
    auto box = FocusedList({"a"});
    QVERIFY(box);
    box->ToolTipText(QStringLiteral("a"));
    QCOMPARE(Face(box.get())->text(QAccessible::Description), QString());
    box->setAccessibleDescription(QStringLiteral("Items of the list"));
    QCOMPARE(Face(box.get())->text(QAccessible::Description), QStringLiteral("Items of the list"));
}

void tst_Accessibility::millionItemsCostOnlyWhatIsAsked() {
    auto box = MakeList({});
    const std::string text = "item";
    for (int i = 0; i < 1000000; ++i) {
        Send(*box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    QAccessibleInterface* list = Face(box.get());
    QCOMPARE(list->childCount(), 1000000);
    QAccessibleInterface* last = list->child(999999);
    QVERIFY(last != nullptr);
    QCOMPARE(list->indexOfChild(last), 999999);
    QVERIFY(last->state().offscreen);
    // Only a bounded number of item interfaces is kept: the first asked for
    // is gone once that many more were.
    const QAccessible::Id first = QAccessible::uniqueId(list->child(0));
    for (int k = 1; k <= ListBoxAccessible::kKeptItems; ++k) {
        QVERIFY(list->child(k * 3000) != nullptr);
    }
    QCOMPARE(QAccessible::accessibleInterface(first), nullptr);
    QCOMPARE(list->indexOfChild(list->child(0)), 0);
}

void tst_Accessibility::selectionMovesRaiseEvents() {
    auto box = FocusedList({"a", "b", "c", "d"});
    QVERIFY(box);
    Events().clear();
    QTest::keyClick(box.get(), Qt::Key_Down);
    QTest::keyClick(box.get(), Qt::Key_Down);
    Send(*box, LB_SETCURSEL, 3);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(5, box->RowHeight() * 2 + 2));
    QCOMPARE(Take(QAccessible::Selection, box.get()), (QList<int>{0, 1, 3, 2}));
    QCOMPARE(Take(QAccessible::Focus, box.get()), (QList<int>{0, 1, 3, 2}));
    // Regression: a value change at each move, which the list's interfaces
    // cannot answer (it has no value interface), made the bridge warn.
    QCOMPARE(Take(QAccessible::ValueChanged, box.get()), QList<int>{});
    QVERIFY(Face(box.get())->valueInterface() == nullptr);
    QCOMPARE(Face(box.get())->text(QAccessible::Value), QStringLiteral("c"));
    // A removal before the selected item moves it: announced at the refresh.
    Events().clear();
    Send(*box, LB_DELETESTRING, 0);
    QTRY_COMPARE(Take(QAccessible::Selection, box.get()), QList<int>{1});
    // Without the focus there is no focus event.
    box->clearFocus();
    Events().clear();
    Send(*box, LB_SETCURSEL, 0);
    QCOMPARE(Take(QAccessible::Selection, box.get()), QList<int>{0});
    QCOMPARE(Take(QAccessible::Focus, box.get()), QList<int>{});
}

void tst_Accessibility::bulkChangesAreOneResetPerRefresh() {
    auto box = FocusedList({"a"});
    QVERIFY(box);
    QAccessibleInterface* list = Face(box.get());
    QAccessibleInterface* kept = list->child(0);
    const QAccessible::Id id = QAccessible::uniqueId(kept);
    Events().clear();
    const std::string text = "more";
    for (int i = 0; i < 10000; ++i) {
        Send(*box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    QVERIFY(Events().empty());
    QTRY_COMPARE(Take(QAccessible::TableModelChanged, box.get()).size(), 1);
    // The items' interfaces were dropped with the reset and are made anew.
    QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
    QCOMPARE(list->childCount(), 10001);
    QCOMPARE(list->child(10000)->text(QAccessible::Name), QStringLiteral("more"));
    Events().clear();
    box->Clear();
    QTRY_COMPARE(Take(QAccessible::TableModelChanged, box.get()).size(), 1);
    QCOMPARE(list->childCount(), 0);
}

void tst_Accessibility::backgroundLabelIsHidden() {
    auto window = MakeWindow();
    QAccessibleInterface* face = Face(window.get());
    QVERIFY(face->childCount() > 0);
    QList<QObject*> children;
    for (int k = 0; k < face->childCount(); ++k) {
        QCOMPARE(face->indexOfChild(face->child(k)), k);
        children << face->child(k)->object();
    }
    QVERIFY(!children.contains(window->Label1));
    QVERIFY(children.contains(window->List1));
    QVERIFY(children.contains(window->lblCount));
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
