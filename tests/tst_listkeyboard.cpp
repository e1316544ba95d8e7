// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Document/ListDocument.h"
#include "Platform/ListBox.h"
#include "Platform/Screen.h"
#include "TestLists.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

LRESULT Selected(const ListBox& box) {
    return SendMessageA(box.hWnd(), LB_GETCURSEL, 0, 0);
}

// Types one character, as a key press of a keyboard layout that has it.
void TypeCharacter(QWidget* widget, const QString& character) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, character, Qt::NoModifier);
}

} // namespace

class tst_ListKeyboard : public QObject {
    Q_OBJECT

private slots:
    void init() { QApplication::setKeyboardInputInterval(60000); }
    void focusFrameShowsOnlyWithFocus_data();
    void focusFrameShowsOnlyWithFocus();
    void typeAhead_data();
    void typeAhead();
    void typeAheadStartsAfresh();
    void keysTypedTogetherMakeOneSearch();
    void typeAheadLeavesShortcutsAlone();
    void activated();
    void contextMenuKeyIsARightClickOnTheSelection_data();
    void contextMenuKeyIsARightClickOnTheSelection();
};

void tst_ListKeyboard::focusFrameShowsOnlyWithFocus_data() {
    QTest::addColumn<int>("selected");
    QTest::newRow("nothing selected") << -1;
    QTest::newRow("item 1 selected") << 1;
}

// Regression: with the focus and nothing selected the list looked exactly as
// without the focus.
void tst_ListKeyboard::focusFrameShowsOnlyWithFocus() {
    QFETCH(int, selected);
    auto box = FocusedList({"alpha", "beta", "gamma"});
    QVERIFY(box);
    SendMessageA(box->hWnd(), LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    QTest::qWait(40);
    QVERIFY(box->hasFocus());
    const QImage focused = box->viewport()->grab().toImage();
    box->clearFocus();
    QVERIFY(!box->hasFocus());
    const QImage unfocused = box->viewport()->grab().toImage();
    QVERIFY(focused != unfocused);
    // The frame lies on the focus row only: the row below is the same.
    const int height = box->RowHeight();
    const int frameRow = selected < 0 ? 0 : selected;
    const QRect below(0, (frameRow + 1) * height + 2, box->viewport()->width(), height - 4);
    QCOMPARE(focused.copy(below), unfocused.copy(below));
    box->setFocus();
    QCOMPARE(box->viewport()->grab().toImage(), focused);
}

void tst_ListKeyboard::typeAhead_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("after");
    const QStringList words{"apple", "banana", "Avocado", "blueberry", "apricot", "cherry"};
    QTest::newRow("one letter from nothing selected") << words << -1 << "b" << QList<int>{1};
    QTest::newRow("one letter after the current item") << words << 1 << "a" << QList<int>{2};
    QTest::newRow("a repeated letter cycles and wraps")
        << words << -1 << "aaaa" << QList<int>{0, 2, 4, 0};
    QTest::newRow("a prefix narrows") << words << -1 << "apr" << QList<int>{0, 0, 4};
    QTest::newRow("the current item still matches a longer prefix")
        << words << -1 << "bl" << QList<int>{1, 3};
    QTest::newRow("letter case is folded") << words << -1 << "AV" << QList<int>{0, 2};
    QTest::newRow("no match keeps the selection") << words << 5 << "z" << QList<int>{5};
    QTest::newRow("a prefix that stops matching keeps the selection")
        << words << -1 << "chx" << QList<int>{5, 5, 5};
    QTest::newRow("Unicode letters")
        << QStringList{"x", "Ärger", "ärmel"} << 0 << "ä" << QList<int>{1};
}

void tst_ListKeyboard::typeAhead() {
    QFETCH(QStringList, items);
    QFETCH(int, selected);
    QFETCH(QString, typed);
    QFETCH(QList<int>, after);
    auto box = MakeList(items);
    SendMessageA(box->hWnd(), LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    for (qsizetype k = 0; k < typed.size(); ++k) {
        TypeCharacter(box.get(), typed.mid(k, 1));
        // The search runs in the next event-loop pass.
        QTRY_COMPARE(Selected(*box), LRESULT(after.at(k)));
    }
}

void tst_ListKeyboard::typeAheadStartsAfresh() {
    auto box = MakeList({"apple", "banana", "berry"});
    QApplication::setKeyboardInputInterval(1);
    QTest::keyClicks(box.get(), "b");
    QTRY_COMPARE(Selected(*box), LRESULT(1));
    QTest::qWait(20);
    // Typed after the interval, "e" is a new prefix rather than "be".
    QTest::keyClicks(box.get(), "e");
    QTRY_COMPARE(Selected(*box), LRESULT(1));
    QTest::qWait(20);
    QTest::keyClicks(box.get(), "a");
    QTRY_COMPARE(Selected(*box), LRESULT(0));
}

// Regression: a flood of typed keys during a yielding removal stretched it
// many times over, as each key searched the list on its own. Keys that arrive
// in one event-loop pass make one search with the prefix typed so far.
void tst_ListKeyboard::keysTypedTogetherMakeOneSearch() {
    auto box = MakeList({"aa", "ab", "abc"});
    QSignalSpy moved(&box->Document(), &ListDocument::selectionMoved);
    for (const char* key : {"a", "b", "c"}) {
        TypeCharacter(box.get(), QString::fromLatin1(key));
    }
    QCOMPARE(Selected(*box), LRESULT(-1));
    QTRY_COMPARE(Selected(*box), LRESULT(2));
    QCOMPARE(moved.size(), 1);
}

void tst_ListKeyboard::typeAheadLeavesShortcutsAlone() {
    auto box = MakeList({"apple", "copy"});
    QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Selected(*box), LRESULT(-1));
    QTest::keyClick(box.get(), Qt::Key_Down);
    QCOMPARE(Selected(*box), LRESULT(0));
}

void tst_ListKeyboard::activated() {
    auto box = FocusedList({"a", "b", "c"});
    QVERIFY(box);
    QSignalSpy activated(box.get(), &ListBox::activated);
    QTest::keyClick(box.get(), Qt::Key_Return);
    QCOMPARE(activated.size(), 0);
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, QPoint(10, box->RowHeight() + 2));
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.takeFirst().at(0).toInt(), 1);
    QCOMPARE(Selected(*box), LRESULT(1));
    QTest::keyClick(box.get(), Qt::Key_Down);
    QTest::keyClick(box.get(), Qt::Key_Enter);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.takeFirst().at(0).toInt(), 2);
    // Below the last item there is nothing to activate.
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, QPoint(10, box->RowHeight() * 4));
    QCOMPARE(activated.size(), 0);
}

void tst_ListKeyboard::contextMenuKeyIsARightClickOnTheSelection_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("row");
    QTest::newRow("Menu key, item 2 selected") << int(Qt::Key_Menu) << 0 << 2 << 2;
    QTest::newRow("Shift+F10, item 2 selected")
        << int(Qt::Key_F10) << int(Qt::ShiftModifier) << 2 << 2;
    QTest::newRow("Menu key, nothing selected: the top row") << int(Qt::Key_Menu) << 0 << -1 << 0;
}

void tst_ListKeyboard::contextMenuKeyIsARightClickOnTheSelection() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, selected);
    QFETCH(int, row);
    auto box = FocusedList({"a", "b", "c", "d"});
    QVERIFY(box);
    SendMessageA(box->hWnd(), LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    QSignalSpy down(box.get(), &ListBox::MouseDown);
    QSignalSpy up(box.get(), &ListBox::MouseUp);
    QTest::keyClick(box.get(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(down.size(), 1);
    QCOMPARE(up.size(), 1);
    QCOMPARE(up.at(0).at(0).toInt(), 2);
    QCOMPARE(Selected(*box), LRESULT(row));
    // The position, in twips, lies on the row, which the list reads back.
    const float x = up.at(0).at(2).toFloat();
    const float y = up.at(0).at(3).toFloat();
    QCOMPARE(down.at(0).at(2).toFloat(), x);
    const auto pixelX = static_cast<int>(x / Screen::TwipsPerPixelX());
    const auto pixelY = static_cast<int>(y / Screen::TwipsPerPixelY());
    const auto point = static_cast<LPARAM>(static_cast<int64_t>(pixelY) * 65536 + pixelX);
    QCOMPARE(SendMessageA(box->hWnd(), LB_ITEMFROMPOINT, 0, point), LRESULT(row));
}

QTEST_MAIN(tst_ListKeyboard)
#include "tst_listkeyboard.moc"
