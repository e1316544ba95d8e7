// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/ListBox.h"
#include "Platform/ListJournal.h"
#include "TestLists.h"

#include <QApplication>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

LRESULT Send(const ListBox& box, UINT msg, std::intptr_t wParam, LPARAM lParam = 0) {
    return SendMessageA(box.hWnd(), msg, static_cast<WPARAM>(wParam), lParam);
}

// A shown list of a to h with drag reorder and the journal on, in style.
std::unique_ptr<ListBox> ReorderedList(uint32_t style) {
    auto box = FocusedList({"a", "b", "c", "d", "e", "f", "g", "h"});
    box->SetStyle(style);
    box->SetJournal(true);
    box->SetDragReorder(true);
    box->resize(200, box->height() - box->viewport()->height() + 8 * box->RowHeight());
    for (int i = 0; i < 8; ++i) {
        Send(*box, LB_SETITEMDATA, i, 100 + i);
    }
    return box;
}

// The middle of row, and the line between row - 1 and row.
QPoint RowAt(const ListBox& box, int row) {
    return QPoint(20, row * box.RowHeight() + box.RowHeight() / 2);
}
QPoint GapAt(const ListBox& box, int gap) {
    return QPoint(20, gap * box.RowHeight());
}

// A press on from's row, moves of the pointer past the start distance to
// the gap, and a release there (or Esc first).
void Drag(ListBox& box, int from, int gap, bool escape = false) {
    QWidget* viewport = box.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, RowAt(box, from));
    const QPoint start = RowAt(box, from);
    QTest::mouseMove(viewport, start + QPoint(0, QApplication::startDragDistance() + 1));
    QTest::mouseMove(viewport, GapAt(box, gap));
    if (escape) {
        QTest::keyClick(&box, Qt::Key_Escape);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, GapAt(box, gap));
}

} // namespace

class tst_ListReorder : public QObject {
    Q_OBJECT

private slots:
    void offByDefault();
    void drag_data();
    void drag();
    void pressOnTheSelectionClicksAtTheRelease();
    void altArrows_data();
    void altArrows();
};

void tst_ListReorder::offByDefault() {
    auto box = FocusedList({"a", "b", "c"});
    QVERIFY(!box->DragReorder());
    Drag(*box, 0, 3);
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b", "c"}));
    QTest::keyClick(box.get(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b", "c"}));
}

void tst_ListReorder::drag_data() {
    QTest::addColumn<uint>("style");
    // Items selected beforehand, on a list that selects many.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("after");
    QTest::newRow("one down") << 0u << QList<int>{} << 1 << 5 << false << "acdebfgh";
    QTest::newRow("one up to the top") << 0u << QList<int>{} << 6 << 0 << false << "gabcdefh";
    QTest::newRow("one to the end") << 0u << QList<int>{} << 2 << 8 << false << "abdefghc";
    QTest::newRow("onto its own place") << 0u << QList<int>{} << 3 << 4 << false << "abcdefgh";
    QTest::newRow("Esc ends it") << 0u << QList<int>{} << 1 << 5 << true << "abcdefgh";
    QTest::newRow("the selection, in order")
        << uint(LBS_EXTENDEDSEL) << QList<int>{1, 3, 6} << 3 << 5 << false << "acebdgfh";
    QTest::newRow("the selection to the top")
        << uint(LBS_MULTIPLESEL) << QList<int>{2, 5} << 5 << 0 << false << "cfabdegh";
    QTest::newRow("a sorted list keeps its order")
        << uint(LBS_SORT) << QList<int>{} << 1 << 5 << false << "abcdefgh";
}

// A drag moves the pressed item, or the selected items in their order, to the
// gap nearest the release, as one undoable command named Move; their values
// and selection go with them.
void tst_ListReorder::drag() {
    QFETCH(uint, style);
    QFETCH(QList<int>, selected);
    QFETCH(int, from);
    QFETCH(int, gap);
    QFETCH(bool, escape);
    QFETCH(QString, after);
    auto box = ReorderedList(style);
    for (const int item : selected) {
        Send(*box, LB_SELITEMRANGEEX, item, item);
    }
    Drag(*box, from, gap, escape);
    QCOMPARE(ItemsOf(*box).join(QString()), after);
    const bool moved = after != QStringLiteral("abcdefgh");
    QCOMPARE(box->Journal()->Stack()->count(), moved ? 1 : 0);
    if (!moved) {
        return;
    }
    QCOMPARE(box->Journal()->Stack()->undoText(), QStringLiteral("Move"));
    // Each item keeps its value, and the moved ones their selection.
    for (int i = 0; i < 8; ++i) {
        const int was = after.at(i).unicode() - 'a';
        QCOMPARE(Send(*box, LB_GETITEMDATA, i), LRESULT(100 + was));
        if (!selected.isEmpty()) {
            QCOMPARE(Send(*box, LB_GETSEL, i) > 0, selected.contains(was));
        }
    }
    if (selected.isEmpty()) {
        QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(after.indexOf(QChar(u'a' + from))));
    }
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(ItemsOf(*box).join(QString()), QStringLiteral("abcdefgh"));
}

// With drag reorder on, a plain press on a selected item of a list that
// selects many leaves the selection for a drag; released without one, it
// clicks: the item alone is selected.
void tst_ListReorder::pressOnTheSelectionClicksAtTheRelease() {
    auto box = ReorderedList(LBS_EXTENDEDSEL);
    Send(*box, LB_SELITEMRANGEEX, 1, 4);
    QWidget* viewport = box->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, RowAt(*box, 2));
    QCOMPARE(Send(*box, LB_GETSELCOUNT, 0), LRESULT(4));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, RowAt(*box, 2));
    QCOMPARE(Send(*box, LB_GETSELCOUNT, 0), LRESULT(1));
    QCOMPARE(Send(*box, LB_GETSEL, 2), LRESULT(1));
    // A press on an item not selected selects it at once.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, RowAt(*box, 6));
    QCOMPARE(Send(*box, LB_GETSEL, 6), LRESULT(1));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, RowAt(*box, 6));
}

void tst_ListReorder::altArrows_data() {
    QTest::addColumn<uint>("style");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    QTest::newRow("one down") << 0u << QList<int>{2} << int(Qt::Key_Down) << "abdcefgh";
    QTest::newRow("one up") << 0u << QList<int>{2} << int(Qt::Key_Up) << "acbdefgh";
    QTest::newRow("the first up") << 0u << QList<int>{0} << int(Qt::Key_Up) << "abcdefgh";
    QTest::newRow("the last down") << 0u << QList<int>{7} << int(Qt::Key_Down) << "abcdefgh";
    QTest::newRow("the selection down")
        << uint(LBS_EXTENDEDSEL) << QList<int>{1, 2, 5} << int(Qt::Key_Down) << "adbcegfh";
    QTest::newRow("the selection up")
        << uint(LBS_EXTENDEDSEL) << QList<int>{1, 2, 5} << int(Qt::Key_Up) << "bcadfegh";
    QTest::newRow("a selection at the end stays")
        << uint(LBS_MULTIPLESEL) << QList<int>{3, 7} << int(Qt::Key_Down) << "abcdefgh";
}

// Alt+Up and Alt+Down move the selected items by one row, as one command;
// at an end nothing moves.
void tst_ListReorder::altArrows() {
    QFETCH(uint, style);
    QFETCH(QList<int>, selected);
    QFETCH(int, key);
    QFETCH(QString, after);
    auto box = ReorderedList(style);
    for (const int item : selected) {
        if (style == 0) {
            Send(*box, LB_SETCURSEL, item);
        } else {
            Send(*box, LB_SELITEMRANGEEX, item, item);
        }
    }
    QTest::keyClick(box.get(), static_cast<Qt::Key>(key), Qt::AltModifier);
    QCOMPARE(ItemsOf(*box).join(QString()), after);
    const bool moved = after != QStringLiteral("abcdefgh");
    QCOMPARE(box->Journal()->Stack()->count(), moved ? 1 : 0);
    for (const int item : selected) {
        const int now = after.indexOf(QChar(u'a' + item));
        QCOMPARE(Send(*box, LB_GETSEL, now), LRESULT(1));
    }
}

QTEST_MAIN(tst_ListReorder)
#include "tst_listreorder.moc"
