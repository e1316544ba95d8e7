// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// The styles of the list control: the selection styles' messages in tables,
// the clicks and keys of each, a selection that moves with its items, and the
// sorted list against a plain model.

#include "ModelList.h"
#include "Platform/ListBox.h"
#include "Platform/ListChange.h"
#include "Platform/ListJournal.h"
#include "TestLists.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <string>
#include <vector>

namespace {

LRESULT Send(const ListBox& box, UINT msg, std::intptr_t wParam, LPARAM lParam = 0) {
    return SendMessageA(box.hWnd(), msg, static_cast<WPARAM>(wParam), lParam);
}

// A list of count items named "0", "1", ... in the given style.
std::unique_ptr<ListBox> StyledList(uint32_t style, int count = 6) {
    QStringList items;
    for (int i = 0; i < count; ++i) {
        items << QString::number(i);
    }
    auto box = MakeList(items);
    box->SetStyle(style);
    return box;
}

// The selection as a string of flags, "0110" for items 1 and 2 selected.
QString Flags(const ListBox& box) {
    QString flags;
    const auto count = static_cast<int>(Send(box, LB_GETCOUNT, 0));
    for (int i = 0; i < count; ++i) {
        flags += Send(box, LB_GETSEL, i) > 0 ? QLatin1Char('1') : QLatin1Char('0');
    }
    return flags;
}

// The selected indexes as LB_GETSELITEMS writes them, with room for all.
std::vector<int> SelItems(const ListBox& box) {
    std::vector<int> items(static_cast<size_t>(Send(box, LB_GETCOUNT, 0)) + 1, -7);
    const LRESULT written = Send(box, LB_GETSELITEMS, static_cast<std::intptr_t>(items.size()),
                                 reinterpret_cast<LPARAM>(items.data()));
    items.resize(written < 0 ? 0 : static_cast<size_t>(written));
    return items;
}

const uint32_t kSingle = 0;

} // namespace

class tst_ListStyles : public QObject {
    Q_OBJECT

private slots:
    // Sorted lists go by the case folding's order, which the C locale keeps,
    // whatever the language the tests run in.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void answersPerStyle_data();
    void answersPerStyle();
    void setSel_data();
    void setSel();
    void ranges_data();
    void ranges();
    void getSelItems_data();
    void getSelItems();
    void anchorIndex_data();
    void anchorIndex();
    void clicksAndKeys_data();
    void clicksAndKeys();
    void selectionFollowsItems();
    void undoAndRedoMoveTheSelection();
    void styleChangeClearsTheSelection();
    void signalsOncePerChange();
    void sortedAdd_data();
    void sortedAdd();
    void sortedByTheLanguage_data();
    void sortedByTheLanguage();
    void languageChangeSortsAListInOrder();
    void sortItemsReportsAndCancels_data();
    void sortItemsReportsAndCancels();
    void sortedAgainstModel_data();
    void sortedAgainstModel();
};

// Which messages a style answers, each on a fresh list of six items whose
// item 2 was selected by a click.
void tst_ListStyles::answersPerStyle_data() {
    QTest::addColumn<uint>("style");
    QTest::addColumn<uint>("msg");
    QTest::addColumn<qlonglong>("wParam");
    QTest::addColumn<qlonglong>("lParam");
    QTest::addColumn<qlonglong>("answer");
    QTest::addColumn<QString>("after");
    struct Style {
        const char* name;
        uint32_t bits;
    };
    for (const Style& style : {Style{"single", kSingle}, Style{"multiple", LBS_MULTIPLESEL},
                               Style{"extended", LBS_EXTENDEDSEL}}) {
        const bool many = style.bits != kSingle;
        const qlonglong err = LB_ERR;
        auto row = [&](const char* what) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(style.name, what)));
        };
        *row("LB_SETSEL 4") << style.bits << LB_SETSEL << 1LL << 4LL << (many ? 0LL : err)
                            << (many ? "001010" : "001000");
        *row("LB_GETSEL 2") << style.bits << LB_GETSEL << 2LL << 0LL << 1LL << "001000";
        *row("LB_GETSEL 3") << style.bits << LB_GETSEL << 3LL << 0LL << 0LL << "001000";
        *row("LB_GETSELCOUNT") << style.bits << LB_GETSELCOUNT << 0LL << 0LL << (many ? 1LL : err)
                               << "001000";
        *row("LB_SELITEMRANGE 3-4") << style.bits << LB_SELITEMRANGE << 1LL << 0x40003LL
                                    << (many ? 0LL : err) << (many ? "001110" : "001000");
        *row("LB_SELITEMRANGEEX 0-1") << style.bits << LB_SELITEMRANGEEX << 0LL << 1LL
                                      << (many ? 0LL : err) << (many ? "111000" : "001000");
        *row("LB_SETCURSEL 4") << style.bits << LB_SETCURSEL << 4LL << 0LL << (many ? err : 4LL)
                               << (many ? "001000" : "000010");
        *row("LB_GETCURSEL") << style.bits << LB_GETCURSEL << 0LL << 0LL << 2LL << "001000";
        *row("LB_SELECTSTRING") << style.bits << LB_SELECTSTRING << -1LL
                                << qlonglong(reinterpret_cast<LPARAM>("5")) << (many ? err : 5LL)
                                << (many ? "001000" : "000001");
        *row("LB_GETANCHORINDEX") << style.bits << LB_GETANCHORINDEX << 0LL << 0LL << 2LL
                                  << "001000";
    }
}

void tst_ListStyles::answersPerStyle() {
    QFETCH(uint, style);
    QFETCH(uint, msg);
    QFETCH(qlonglong, wParam);
    QFETCH(qlonglong, lParam);
    QFETCH(qlonglong, answer);
    QFETCH(QString, after);
    auto box = StyledList(style);
    box->resize(200, 200);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->ItemRect(2).center());
    QCOMPARE(Flags(*box), QStringLiteral("001000"));
    QCOMPARE(Send(*box, msg, static_cast<std::intptr_t>(wParam), static_cast<LPARAM>(lParam)),
             LRESULT(answer));
    QCOMPARE(Flags(*box), after);
    std::string why;
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
}

// LB_SETSEL at the boundaries of a list of six, on item 1 selected.
void tst_ListStyles::setSel_data() {
    QTest::addColumn<qlonglong>("select");
    QTest::addColumn<int>("index");
    QTest::addColumn<qlonglong>("answer");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::newRow("select -1: every item") << 1LL << -1 << 0LL << "111111" << -1 << 1;
    QTest::newRow("deselect -1: none") << 0LL << -1 << 0LL << "000000" << 1 << 1;
    QTest::newRow("select 0") << 1LL << 0 << 0LL << "110000" << 0 << 0;
    QTest::newRow("select the middle") << 1LL << 3 << 0LL << "010100" << 3 << 3;
    QTest::newRow("deselect 1 keeps the anchor") << 0LL << 1 << 0LL << "000000" << 1 << 1;
    QTest::newRow("select the last") << 1LL << 5 << 0LL << "010001" << 5 << 5;
    QTest::newRow("count") << 1LL << 6 << qlonglong(LB_ERR) << "010000" << 1 << 1;
    QTest::newRow("beyond") << 1LL << 99 << qlonglong(LB_ERR) << "010000" << 1 << 1;
    QTest::newRow("below -1") << 1LL << -2 << qlonglong(LB_ERR) << "010000" << 1 << 1;
}

void tst_ListStyles::setSel() {
    QFETCH(qlonglong, select);
    QFETCH(int, index);
    QFETCH(qlonglong, answer);
    QFETCH(QString, after);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    auto box = StyledList(LBS_MULTIPLESEL);
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LB_ERR);
    QCOMPARE(Send(*box, LB_SETSEL, 1, 1), LRESULT(0));
    QCOMPARE(Send(*box, LB_SETSEL, static_cast<std::intptr_t>(select), index), LRESULT(answer));
    QCOMPARE(Flags(*box), after);
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LRESULT(anchor));
    QCOMPARE(Send(*box, LB_GETCARETINDEX, 0), LRESULT(caret));
    QCOMPARE(Send(*box, LB_GETSELCOUNT, 0), LRESULT(after.count(QLatin1Char('1'))));
}

// LB_SELITEMRANGE and LB_SELITEMRANGEEX on a list of six whose items 2 and 3
// are selected: clipped, reversed, outside the list.
void tst_ListStyles::ranges_data() {
    QTest::addColumn<uint>("msg");
    QTest::addColumn<qlonglong>("wParam");
    QTest::addColumn<qlonglong>("lParam");
    QTest::addColumn<QString>("after");
    QTest::newRow("range 0-1") << LB_SELITEMRANGE << 1LL << 0x10000LL << "111100";
    QTest::newRow("range reversed") << LB_SELITEMRANGE << 1LL << 0x10004LL << "011110";
    QTest::newRow("range clipped at the end") << LB_SELITEMRANGE << 1LL << 0xFFFF0004LL << "001111";
    QTest::newRow("range off") << LB_SELITEMRANGE << 0LL << 0x50003LL << "001000";
    QTest::newRow("range beyond the list") << LB_SELITEMRANGE << 1LL << 0x80007LL << "001100";
    QTest::newRow("ex selects 4-5") << LB_SELITEMRANGEEX << 4LL << 5LL << "001111";
    QTest::newRow("ex one item") << LB_SELITEMRANGEEX << 0LL << 0LL << "101100";
    QTest::newRow("ex last < first deselects") << LB_SELITEMRANGEEX << 3LL << 0LL << "000000";
    QTest::newRow("ex last -1 deselects from item 0")
        << LB_SELITEMRANGEEX << 3LL << -1LL << "000000";
    QTest::newRow("ex beyond the list clipped") << LB_SELITEMRANGEEX << 4LL << 99LL << "001111";
    QTest::newRow("ex first -5 clipped") << LB_SELITEMRANGEEX << -5LL << 0LL << "101100";
    QTest::newRow("ex -1 to -1 outside") << LB_SELITEMRANGEEX << -1LL << -1LL << "001100";
    QTest::newRow("ex -7 to -1 outside") << LB_SELITEMRANGEEX << -7LL << -1LL << "001100";
    QTest::newRow("ex deselect -2 to -1 outside") << LB_SELITEMRANGEEX << -1LL << -2LL << "001100";
    QTest::newRow("ex beyond the list outside") << LB_SELITEMRANGEEX << 6LL << 9LL << "001100";
    QTest::newRow("ex last beyond 32 bits clipped")
        << LB_SELITEMRANGEEX << 0LL << (1LL << 40) << "111111";
    QTest::newRow("ex first below 32 bits clipped")
        << LB_SELITEMRANGEEX << -(1LL << 40) << 1LL << "111100";
}

void tst_ListStyles::ranges() {
    QFETCH(uint, msg);
    QFETCH(qlonglong, wParam);
    QFETCH(qlonglong, lParam);
    QFETCH(QString, after);
    auto box = StyledList(LBS_EXTENDEDSEL);
    QCOMPARE(Send(*box, LB_SELITEMRANGEEX, 2, 3), LRESULT(0));
    QCOMPARE(Send(*box, LB_SETANCHORINDEX, 5), LRESULT(0));
    QCOMPARE(Send(*box, msg, static_cast<std::intptr_t>(wParam), static_cast<LPARAM>(lParam)),
             LRESULT(0));
    QCOMPARE(Flags(*box), after);
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LRESULT(5));
    auto empty = StyledList(LBS_EXTENDEDSEL, 0);
    QCOMPARE(Send(*empty, msg, static_cast<std::intptr_t>(wParam), static_cast<LPARAM>(lParam)),
             LRESULT(0));
}

void tst_ListStyles::getSelItems_data() {
    QTest::addColumn<qlonglong>("room");
    QTest::addColumn<bool>("buffer");
    QTest::addColumn<qlonglong>("answer");
    QTest::newRow("room for all") << 8LL << true << 3LL;
    QTest::newRow("room for two") << 2LL << true << 2LL;
    QTest::newRow("no room") << 0LL << true << 0LL;
    QTest::newRow("negative room") << -1LL << true << 0LL;
    QTest::newRow("null buffer") << 8LL << false << qlonglong(LB_ERR);
}

void tst_ListStyles::getSelItems() {
    QFETCH(qlonglong, room);
    QFETCH(bool, buffer);
    QFETCH(qlonglong, answer);
    auto box = StyledList(LBS_MULTIPLESEL);
    Send(*box, LB_SETSEL, 1, 5);
    Send(*box, LB_SELITEMRANGEEX, 0, 1);
    std::vector<int> out(8, -7);
    const LPARAM at = buffer ? reinterpret_cast<LPARAM>(out.data()) : 0;
    QCOMPARE(Send(*box, LB_GETSELITEMS, static_cast<std::intptr_t>(room), at), LRESULT(answer));
    const std::vector<int> all{0, 1, 5};
    for (size_t i = 0; i < out.size(); ++i) {
        QCOMPARE(out[i], qlonglong(i) < answer ? all[i] : -7);
    }
}

// The anchor: none until set, then set by LB_SETANCHORINDEX, a click or a
// key in every style; -1 clears it and other indexes are refused.
void tst_ListStyles::anchorIndex_data() {
    QTest::addColumn<uint>("style");
    QTest::newRow("single") << kSingle;
    QTest::newRow("multiple") << LBS_MULTIPLESEL;
    QTest::newRow("extended") << LBS_EXTENDEDSEL;
}

void tst_ListStyles::anchorIndex() {
    QFETCH(uint, style);
    auto box = StyledList(style);
    box->resize(200, 200);
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LB_ERR);
    QCOMPARE(Send(*box, LB_SETANCHORINDEX, 3), LRESULT(0));
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LRESULT(3));
    QCOMPARE(Send(*box, LB_SETANCHORINDEX, 6), LB_ERR);
    QCOMPARE(Send(*box, LB_SETANCHORINDEX, -2), LB_ERR);
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LRESULT(3));
    QCOMPARE(Send(*box, LB_SETANCHORINDEX, -1), LRESULT(0));
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LB_ERR);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->ItemRect(4).center());
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LRESULT(4));
    // A removed anchor is none.
    QCOMPARE(Send(*box, LB_DELETESTRING, 4), LRESULT(5));
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LB_ERR);
}

// Clicks and keys, each a step "c3" (click item 3), "s3" (Shift+click),
// "k3" (Ctrl+click), or a key: "Down", "S-Down" (with Shift), "C-Down" (with
// Ctrl), "Space", "C-Space", "End", "S-End", "C-A".
void tst_ListStyles::clicksAndKeys_data() {
    QTest::addColumn<uint>("style");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("anchor");
    const uint m = LBS_MULTIPLESEL;
    const uint e = LBS_EXTENDEDSEL;
    QTest::newRow("single click") << kSingle << QStringList{"c1", "c3"} << "000100" << 3 << 3;
    QTest::newRow("single Down") << kSingle << QStringList{"c1", "Down"} << "001000" << 2 << 2;
    QTest::newRow("multiple clicks toggle")
        << m << QStringList{"c1", "c3", "c1"} << "000100" << 1 << 1;
    QTest::newRow("multiple Down moves the caret")
        << m << QStringList{"c1", "Down", "Down"} << "010000" << 3 << 1;
    QTest::newRow("multiple Space toggles the caret")
        << m << QStringList{"c1", "Down", "Space"} << "011000" << 2 << 1;
    QTest::newRow("extended click selects one")
        << e << QStringList{"c1", "c3"} << "000100" << 3 << 3;
    QTest::newRow("extended Ctrl+click toggles")
        << e << QStringList{"c1", "k3", "k1"} << "000100" << 1 << 1;
    QTest::newRow("extended Shift+click extends")
        << e << QStringList{"c1", "s4", "s2"} << "011000" << 2 << 1;
    QTest::newRow("extended Shift+click backwards")
        << e << QStringList{"c3", "s0"} << "111100" << 0 << 3;
    QTest::newRow("extended Down moves the selection")
        << e << QStringList{"c1", "Down"} << "001000" << 2 << 2;
    QTest::newRow("extended Shift+Down extends")
        << e << QStringList{"c1", "S-Down", "S-Down"} << "011100" << 3 << 1;
    QTest::newRow("extended Ctrl+Down moves the caret only")
        << e << QStringList{"c1", "C-Down", "C-Down"} << "010000" << 3 << 1;
    QTest::newRow("extended Ctrl+Space toggles the caret")
        << e << QStringList{"c1", "C-Down", "C-Space"} << "011000" << 2 << 2;
    QTest::newRow("extended Shift+End") << e << QStringList{"c2", "S-End"} << "001111" << 5 << 2;
    QTest::newRow("extended Ctrl+A") << e << QStringList{"c2", "C-A"} << "111111" << 2 << 2;
    QTest::newRow("extended Shift+click after Ctrl+click")
        << e << QStringList{"c0", "k2", "s4"} << "001110" << 4 << 2;
}

void tst_ListStyles::clicksAndKeys() {
    QFETCH(uint, style);
    QFETCH(QStringList, steps);
    QFETCH(QString, after);
    QFETCH(int, caret);
    QFETCH(int, anchor);
    QStringList items;
    for (int i = 0; i < 6; ++i) {
        items << QString::number(i);
    }
    auto box = FocusedList(items);
    QVERIFY(box);
    box->SetStyle(style);
    for (const QString& step : steps) {
        const QChar kind = step.at(0);
        const bool click = step.size() == 2 && step.at(1).isDigit();
        if (click) {
            const Qt::KeyboardModifiers modifiers = kind == QLatin1Char('s')   ? Qt::ShiftModifier
                                                    : kind == QLatin1Char('k') ? Qt::ControlModifier
                                                                               : Qt::NoModifier;
            const QPoint at = box->ItemRect(step.at(1).digitValue()).center();
            QTest::mouseClick(box->viewport(), Qt::LeftButton, modifiers, at);
            continue;
        }
        Qt::KeyboardModifiers modifiers;
        QString key = step;
        if (key.startsWith(QLatin1String("S-"))) {
            modifiers = Qt::ShiftModifier;
            key = key.mid(2);
        } else if (key.startsWith(QLatin1String("C-"))) {
            modifiers = Qt::ControlModifier;
            key = key.mid(2);
        }
        const Qt::Key code = key == QLatin1String("Down")    ? Qt::Key_Down
                             : key == QLatin1String("End")   ? Qt::Key_End
                             : key == QLatin1String("Space") ? Qt::Key_Space
                                                             : Qt::Key_A;
        QTest::keyClick(box.get(), code, modifiers);
    }
    QCOMPARE(Flags(*box), after);
    QCOMPARE(Send(*box, LB_GETCARETINDEX, 0), LRESULT(caret));
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LRESULT(anchor));
    if (style != kSingle) {
        QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(caret));
    }
}

// Selected items and the anchor move with inserts and deletions; a deleted
// selected item leaves the selection.
void tst_ListStyles::selectionFollowsItems() {
    StoreSelfCheck check;
    auto box = StyledList(LBS_EXTENDEDSEL);
    Send(*box, LB_SELITEMRANGEEX, 1, 2);
    Send(*box, LB_SETSEL, 1, 4);
    Send(*box, LB_SETANCHORINDEX, 4);
    QCOMPARE(Send(*box, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("new")), LRESULT(0));
    QCOMPARE(Flags(*box), QStringLiteral("0011010"));
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LRESULT(5));
    QCOMPARE(Send(*box, LB_DELETESTRING, 2), LRESULT(6));
    QCOMPARE(Flags(*box), QStringLiteral("001010"));
    QCOMPARE(SelItems(*box), (std::vector<int>{2, 4}));
    QCOMPARE(Send(*box, LB_GETSELCOUNT, 0), LRESULT(2));
    QCOMPARE(Send(*box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("end")), LRESULT(6));
    QCOMPARE(Flags(*box), QStringLiteral("0010100"));
    Send(*box, LB_RESETCONTENT, 0);
    QCOMPARE(Send(*box, LB_GETSELCOUNT, 0), LRESULT(0));
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LB_ERR);
}

void tst_ListStyles::undoAndRedoMoveTheSelection() {
    StoreSelfCheck check;
    auto box = StyledList(LBS_MULTIPLESEL);
    box->SetJournal(true);
    Send(*box, LB_SETSEL, 1, 3);
    Send(*box, LB_SETSEL, 1, 5);
    Send(*box, LB_DELETESTRING, 1);
    QCOMPARE(Flags(*box), QStringLiteral("00101"));
    box->Journal()->Undo();
    QCOMPARE(Flags(*box), QStringLiteral("000101"));
    box->Journal()->Redo();
    QCOMPARE(Flags(*box), QStringLiteral("00101"));
    // A cleared list comes back with its selection on undo.
    box->Clear();
    QCOMPARE(Send(*box, LB_GETSELCOUNT, 0), LRESULT(0));
    box->Journal()->Undo();
    QCOMPARE(Flags(*box), QStringLiteral("00101"));
    // Deleting a selected item and undoing it gives the item back unselected.
    Send(*box, LB_DELETESTRING, 2);
    box->Journal()->Undo();
    QCOMPARE(Flags(*box), QStringLiteral("00001"));
}

void tst_ListStyles::styleChangeClearsTheSelection() {
    auto box = StyledList(kSingle);
    Send(*box, LB_SETCURSEL, 2);
    box->SetStyle(LBS_EXTENDEDSEL | LBS_SORT);
    QCOMPARE(box->Style(), LBS_EXTENDEDSEL | LBS_SORT);
    QCOMPARE(Send(*box, LB_GETSELCOUNT, 0), LRESULT(0));
    Send(*box, LB_SETSEL, 1, -1);
    QCOMPARE(Send(*box, LB_GETSELCOUNT, 0), LRESULT(6));
    // The sort bit alone leaves the selection.
    box->SetStyle(LBS_EXTENDEDSEL);
    QCOMPARE(Send(*box, LB_GETSELCOUNT, 0), LRESULT(6));
    box->SetStyle(LBS_MULTIPLESEL);
    QCOMPARE(Send(*box, LB_GETSELCOUNT, 0), LRESULT(0));
    box->SetStyle(kSingle);
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LB_ERR);
    QCOMPARE(Flags(*box), QStringLiteral("000000"));
}

// selectionChanged once for each change of which items are selected, however
// many it touched; currentRowChanged follows LB_GETCURSEL, the caret.
void tst_ListStyles::signalsOncePerChange() {
    auto box = StyledList(LBS_EXTENDEDSEL, 1000);
    QSignalSpy changed(box.get(), &ListBox::selectionChanged);
    QSignalSpy current(box.get(), &ListBox::currentRowChanged);
    Send(*box, LB_SETSEL, 1, -1);
    QCOMPARE(changed.count(), 1);
    Send(*box, LB_SETSEL, 1, -1);
    QCOMPARE(changed.count(), 1);
    Send(*box, LB_SELITEMRANGEEX, 900, 10);
    QCOMPARE(changed.count(), 2);
    // Selected items that only move change nothing.
    Send(*box, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("x"));
    QCOMPARE(changed.count(), 2);
    Send(*box, LB_DELETESTRING, 1);
    QCOMPARE(changed.count(), 3);
    Send(*box, LB_SETSEL, 1, 7);
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.last().at(0).toInt(), 7);
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(7));
    QCOMPARE(Send(*box, LB_SETCARETINDEX, 9), LRESULT(0));
    QCOMPARE(current.count(), 2);
    QCOMPARE(current.last().at(0).toInt(), 9);
    QCOMPARE(changed.count(), 3);
    {
        ListChange change(box.get(), QStringLiteral("Remove"));
        for (int i = 0; i < 5; ++i) {
            Send(*box, LB_DELETESTRING, 900);
        }
    }
    QCOMPARE(changed.count(), 4);
    // The single selection: a change of the selected item, not its moves.
    auto single = StyledList(kSingle);
    QSignalSpy singleChanged(single.get(), &ListBox::selectionChanged);
    Send(*single, LB_SETCURSEL, 2);
    Send(*single, LB_SETCURSEL, 2);
    Send(*single, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("x"));
    QCOMPARE(singleChanged.count(), 1);
    Send(*single, LB_DELETESTRING, 3);
    QCOMPARE(singleChanged.count(), 2);
    // Regression: with the journal on, removing a selected item and clearing
    // a list with a selection each raised the signal twice.
    for (const uint32_t style : {kSingle, uint32_t(LBS_EXTENDEDSEL)}) {
        auto journaled = StyledList(style);
        journaled->SetJournal(true);
        QSignalSpy spy(journaled.get(), &ListBox::selectionChanged);
        const UINT select = style == kSingle ? LB_SETCURSEL : LB_SELITEMRANGEEX;
        Send(*journaled, select, 1, 2);
        QCOMPARE(spy.count(), 1);
        Send(*journaled, LB_DELETESTRING, 1);
        QCOMPARE(spy.count(), 2);
        Send(*journaled, select, 1, 2);
        QCOMPARE(spy.count(), 3);
        journaled->Clear();
        QCOMPARE(spy.count(), 4);
    }
}

// LB_ADDSTRING on a list of LBS_SORT: the order of the case folding, equal
// folded texts by their bytes, and LB_INSERTSTRING where it is told.
void tst_ListStyles::sortedAdd_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<int>>("answers");
    QTest::newRow("empty list") << QStringList{} << QStringList{"b", "A", "a", "B", "é", "E"}
                                << QStringList{"A", "a", "B", "b", "E", "é"}
                                << QList<int>{0, 0, 1, 2, 4, 4};
    QTest::newRow("equal texts after the equal ones")
        << QStringList{} << QStringList{"x", "x", "X"} << QStringList{"X", "x", "x"}
        << QList<int>{0, 1, 0};
    QTest::newRow("a prefix first")
        << QStringList{} << QStringList{"ab", "a", "abc", "Ab"}
        << QStringList{"a", "Ab", "ab", "abc"} << QList<int>{0, 0, 2, 1};
    QTest::newRow("present items stay where they are")
        << QStringList{"z", "a"} << QStringList{"m"} << QStringList{"z", "a", "m"} << QList<int>{2};
    QTest::newRow("case folding beyond ASCII")
        << QStringList{} << QStringList{"Ärger", "ärger", "zebra", "apfel"}
        << QStringList{"apfel", "zebra", "Ärger", "ärger"} << QList<int>{0, 1, 0, 0};
}

void tst_ListStyles::sortedAdd() {
    QFETCH(QStringList, present);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, answers);
    auto box = MakeList(present);
    box->SetStyle(LBS_SORT);
    for (qsizetype i = 0; i < added.size(); ++i) {
        const QByteArray text = added.at(i).toUtf8();
        QCOMPARE(Send(*box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.constData())),
                 LRESULT(answers.at(i)));
    }
    QCOMPARE(ItemsOf(*box), expected);
    // An insert at a position is not sorted.
    QCOMPARE(Send(*box, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zz")), LRESULT(0));
    QCOMPARE(ItemsOf(*box).first(), QStringLiteral("zz"));
}

void tst_ListStyles::sortedByTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");
    // A prefix whose search scans, and the item it finds.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("found");
    QTest::newRow("English: accents after the letter")
        << "en_US" << QStringList{"zèbre", "Émile", "apple"}
        << QStringList{"apple", "Émile", "zèbre"} << QString::fromUtf8("é") << 1;
    QTest::newRow("Swedish: ö after z") << "sv_SE" << QStringList{"zebra", "örn", "apa"}
                                        << QStringList{"apa", "zebra", "örn"} << "Ö" << 2;
    QTest::newRow("German: ö with o") << "de_DE" << QStringList{"zebra", "örn", "apa"}
                                      << QStringList{"apa", "örn", "zebra"} << "z" << 2;
    QTest::newRow("Czech: ch after h") << "cs_CZ" << QStringList{"ivan", "chata", "hrad"}
                                       << QStringList{"hrad", "chata", "ivan"} << "ch" << 1;
    QTest::newRow("a soft hyphen counts as nothing")
        << "en_US" << QStringList{"coq", QString::fromUtf8("co\u00ADop"), "cop"}
        << QStringList{QString::fromUtf8("co\u00ADop"), "cop", "coq"} << "cop" << 1;
    QTest::newRow("letter case ignored, equal texts as before")
        << "en_US" << QStringList{"b", "a", "A", "B"} << QStringList{"A", "a", "B", "b"} << "B"
        << 2;
    QTest::newRow("the C locale: the case folding's order")
        << "C" << QStringList{"zèbre", "Émile", "apple"} << QStringList{"apple", "zèbre", "Émile"}
        << QString::fromUtf8("é") << 2;
}

// A sorted list puts items in the collation of its locale, letter case
// ignored; the prefix searches keep their answers, scanning where the
// language's order does not keep prefixes together.
void tst_ListStyles::sortedByTheLanguage() {
    QFETCH(QString, language);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    QFETCH(QString, prefix);
    QFETCH(int, found);
    auto box = MakeList({});
    box->setLocale(QLocale(language));
    box->SetStyle(LBS_SORT);
    for (const QString& item : added) {
        const QByteArray text = item.toUtf8();
        QVERIFY(Send(*box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.constData())) >= 0);
    }
    QCOMPARE(ItemsOf(*box), expected);
    const QByteArray wanted = prefix.toUtf8();
    QCOMPARE(Send(*box, LB_FINDSTRING, static_cast<std::intptr_t>(-1),
                  reinterpret_cast<LPARAM>(wanted.constData())),
             LRESULT(found));
    QCOMPARE(Send(*box, LB_SELECTSTRING, static_cast<std::intptr_t>(-1),
                  reinterpret_cast<LPARAM>(wanted.constData())),
             LRESULT(found));
}

// A sorted list whose items are in order takes the order of a new locale,
// its values and selection with its items, as one command; one out of order
// stays as it is.
void tst_ListStyles::languageChangeSortsAListInOrder() {
    auto box = MakeList({});
    box->setLocale(QLocale(QStringLiteral("de_DE")));
    box->SetStyle(LBS_SORT);
    box->SetJournal(true);
    for (const char* text : {"zebra", "örn", "apa"}) {
        Send(*box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    QCOMPARE(ItemsOf(*box), (QStringList{"apa", "örn", "zebra"}));
    Send(*box, LB_SETITEMDATA, 1, 7);
    Send(*box, LB_SETCURSEL, 1);
    const int commands = box->Journal()->Stack()->count();
    box->setLocale(QLocale(QStringLiteral("sv_SE")));
    QCOMPARE(ItemsOf(*box), (QStringList{"apa", "zebra", "örn"}));
    QCOMPARE(Send(*box, LB_GETITEMDATA, 2), LRESULT(7));
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(2));
    QCOMPARE(box->Journal()->Stack()->count(), commands + 1);
    QCOMPARE(box->Journal()->Stack()->undoText(), QStringLiteral("Sort"));
    // The control's handler hears of the re-sort, and may cancel it.
    int reports = 0;
    box->OnProgress([&](qint64, qint64) {
        ++reports;
        return false;
    });
    box->setLocale(QLocale(QStringLiteral("de_DE")));
    QVERIFY(reports > 0);
    QCOMPARE(ItemsOf(*box), (QStringList{"apa", "zebra", "örn"}));
    box->OnProgress({});
    // Out of order, the items stay where they are.
    Send(*box, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zz"));
    box->setLocale(QLocale(QStringLiteral("sv_SE")));
    QCOMPARE(ItemsOf(*box), (QStringList{"zz", "apa", "zebra", "örn"}));
}

void tst_ListStyles::sortItemsReportsAndCancels_data() {
    QTest::addColumn<int>("cancelAt");
    QTest::newRow("to the end") << 0;
    QTest::newRow("cancelled at the first report") << 1;
    QTest::newRow("cancelled at the third report") << 3;
}

// SortItems reports between its parts; a cancel while the items are sorted
// aside changes nothing, and to the end the list is in order.
void tst_ListStyles::sortItemsReportsAndCancels() {
    QFETCH(int, cancelAt);
    QStringList items;
    for (int i = 0; i < 200000; ++i) {
        items << QStringLiteral("item %1").arg((i * 7919) % 200000);
    }
    auto box = MakeList(items);
    int reports = 0;
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    const bool sorted = box->SortItems([&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
        return ++reports != cancelAt;
    });
    QVERIFY(reports >= (cancelAt == 0 ? 3 : cancelAt));
    QCOMPARE(sorted, cancelAt == 0);
    QVERIFY(lastDone <= lastTotal);
    if (cancelAt == 0) {
        QCOMPARE(lastDone, lastTotal);
    }
    const QStringList now = ItemsOf(*box);
    if (cancelAt != 0) {
        QCOMPARE(now, items);
        return;
    }
    QStringList expected = items;
    std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return ModelList::Key(a.toStdString()) != ModelList::Key(b.toStdString())
                   ? ModelList::Key(a.toStdString()) < ModelList::Key(b.toStdString())
                   : a.toUtf8() < b.toUtf8();
    });
    QCOMPARE(now, expected);
}

void tst_ListStyles::sortedAgainstModel_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("positional");
    QTest::newRow("in order") << 3u << false;
    QTest::newRow("with positional inserts") << 5u << true;
}

// Random additions, removals and prefix searches on a sorted list against a
// model that sorts by its own key: the binary search while the items are in
// order, the scan once a positional insert broke it, and in order again
// after a reset.
void tst_ListStyles::sortedAgainstModel() {
    QFETCH(quint32, seed);
    QFETCH(bool, positional);
    StoreSelfCheck check;
    QRandomGenerator random(seed);
    const std::vector<std::string> pieces{"a", "A", "b", "ä", "Ä", "\xC3", "é", "ß", "", "ab", "B"};
    auto text = [&] {
        std::string made;
        const int length = random.bounded(4);
        for (int i = 0; i < length; ++i) {
            made += pieces[random.bounded(int(pieces.size()))];
        }
        return made;
    };
    auto box = MakeList({});
    box->SetStyle(LBS_SORT);
    ClassicModel model;
    auto before = [](const std::string& a, const std::string& b) {
        const auto ka = ModelList::Key(a);
        const auto kb = ModelList::Key(b);
        return ka != kb ? ka < kb : a < b;
    };
    bool inOrder = true;
    for (int step = 0; step < 4000; ++step) {
        const int op = random.bounded(40);
        if (op < 16) {
            const std::string added = text();
            const LRESULT answer =
                Send(*box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(added.c_str()));
            if (inOrder) {
                const auto at =
                    std::upper_bound(model.items.begin(), model.items.end(), added, before);
                QCOMPARE(answer, LRESULT(at - model.items.begin()));
            }
            QVERIFY(answer >= 0 && answer <= model.Count());
            model.InsertAt(answer, added);
        } else if (op < 22 && model.Count() > 0) {
            const auto index = random.bounded(int(model.Count()));
            QCOMPARE(Send(*box, LB_DELETESTRING, index), model.DeleteAt(index));
        } else if (op < 23 && positional) {
            const std::string added = text();
            const auto index = random.bounded(int(model.Count()) + 1);
            QCOMPARE(Send(*box, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(added.c_str())),
                     model.InsertAt(index, added));
            inOrder = std::is_sorted(model.items.begin(), model.items.end(), before) && inOrder;
        } else if (op < 24 && random.bounded(8) == 0) {
            Send(*box, LB_RESETCONTENT, 0);
            model.Reset();
            inOrder = true;
        } else {
            const std::string prefix = text();
            const int start = random.bounded(int(model.Count()) + 2) - 1;
            QCOMPARE(Send(*box, LB_FINDSTRING, start, reinterpret_cast<LPARAM>(prefix.c_str())),
                     model.FindPrefix(start, prefix));
        }
        if (QTest::currentTestFailed()) {
            qWarning("at step %d", step);
            return;
        }
    }
    QCOMPARE(ItemsOf(*box).size(), qsizetype(model.Count()));
    if (inOrder) {
        QVERIFY(std::is_sorted(model.items.begin(), model.items.end(), before));
    }
}

QTEST_MAIN(tst_ListStyles)
#include "tst_liststyles.moc"
