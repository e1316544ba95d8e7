// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "ModelList.h"
#include "Platform/ListBox.h"
#include "TestLists.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

LRESULT Send(const ListBox& box, UINT msg, std::intptr_t wParam, LPARAM lParam = 0) {
    return SendMessageA(box.hWnd(), msg, static_cast<WPARAM>(wParam), lParam);
}

LRESULT SendText(const ListBox& box, UINT msg, std::intptr_t wParam, const std::string& text) {
    return Send(box, msg, wParam, reinterpret_cast<LPARAM>(text.c_str()));
}

LPARAM MakeLParam(int low, int high) {
    return static_cast<LPARAM>((static_cast<uint32_t>(high) << 16) | (low & 0xFFFF));
}

// A shown list of count items, its viewport height rows and a half.
std::unique_ptr<ListBox> ShownList(int count, double rows) {
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        texts << QStringLiteral("hi%1").arg(i);
    }
    auto box = MakeList(texts);
    box->show();
    const int height = box->RowHeight();
    box->resize(200, box->height() - box->viewport()->height() + int(height * rows));
    return box;
}

} // namespace

class tst_ClassicMessages : public QObject {
    Q_OBJECT

private slots:
    void findString_data();
    void findString();
    void nullTextsAreRefused();
    void valuesAndGroupsOutliveMostRemovals_data();
    void valuesAndGroupsOutliveMostRemovals();
    void invalidIndexes_data();
    void invalidIndexes();
    void topIndexAndItemRect();
    void caretIndex();
    void currentRowChanged();
    // Facts of the classic control that its conformance tests record.
    void setItemHeight_data();
    void setItemHeight();
    void setCountAndInitStorage_data();
    void setCountAndInitStorage();
    void listBoxInfoCountsWholeRows();
    void itemFromPointBelowTheShownRows();
    void curSelOfAListThatSelectsMany_data();
    void curSelOfAListThatSelectsMany();
};

void tst_ClassicMessages::findString_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("start");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("found");
    const QStringList fruit{"apple", "banana", "Apricot", "cherry"};
    QTest::newRow("start 0 finds the next match") << fruit << 0 << QByteArray("ap") << 2;
    QTest::newRow("start at the last match wraps") << fruit << 2 << QByteArray("ap") << 0;
    QTest::newRow("start -1 from item 0") << fruit << -1 << QByteArray("ap") << 0;
    QTest::newRow("start beyond the list") << fruit << 9 << QByteArray("ap") << 0;
    QTest::newRow("start at the only match finds it") << fruit << 1 << QByteArray("ban") << 1;
    QTest::newRow("whole text matches") << fruit << -1 << QByteArray("CHERRY") << 3;
    QTest::newRow("longer than the item") << fruit << -1 << QByteArray("cherry pie") << -1;
    QTest::newRow("no match") << fruit << -1 << QByteArray("z") << -1;
    QTest::newRow("empty prefix matches the next item") << fruit << 1 << QByteArray() << 2;
    QTest::newRow("empty list") << QStringList{} << -1 << QByteArray("a") << -1;
    QTest::newRow("Unicode case folding")
        << QStringList{"x", "ÄRGER"} << 0 << QByteArray("är") << 1;
    QTest::newRow("Kelvin sign folds to k")
        << QStringList{"x", "\u212Aelvin"} << 0 << QByteArray("ke") << 1;
    QTest::newRow("half a character is no prefix of it")
        << QStringList{"x", "Ärger"} << 0 << QByteArray("\xC3") << -1;
}

void tst_ClassicMessages::findString() {
    QFETCH(QStringList, items);
    QFETCH(int, start);
    QFETCH(QByteArray, prefix);
    QFETCH(int, found);
    auto box = MakeList(items);
    QCOMPARE(SendText(*box, LB_FINDSTRING, start, prefix.toStdString()), LRESULT(found));
    // The same search, then a selection of what it found.
    QCOMPARE(SendText(*box, LB_SELECTSTRING, start, prefix.toStdString()), LRESULT(found));
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(found));
}

void tst_ClassicMessages::nullTextsAreRefused() {
    auto box = MakeList({"a"});
    Send(*box, LB_SETCURSEL, 0);
    QCOMPARE(Send(*box, LB_ADDSTRING, 0, 0), LB_ERR);
    QCOMPARE(Send(*box, LB_FINDSTRING, -1, 0), LB_ERR);
    QCOMPARE(Send(*box, LB_SELECTSTRING, -1, 0), LB_ERR);
    QCOMPARE(Send(*box, LB_GETITEMRECT, 0, 0), LB_ERR);
    QCOMPARE(ItemsOf(*box), QStringList{"a"});
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(0));
}

void tst_ClassicMessages::invalidIndexes_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("valid");
    QTest::newRow("-2") << -2 << false;
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("0") << 0 << true;
    QTest::newRow("middle") << 1 << true;
    QTest::newRow("last") << 2 << true;
    QTest::newRow("count") << 3 << false;
    QTest::newRow("beyond count") << 4 << false;
}

void tst_ClassicMessages::valuesAndGroupsOutliveMostRemovals_data() {
    QTest::addColumn<int>("keepEvery");
    QTest::addColumn<bool>("fromTheFront");
    QTest::newRow("every other item goes") << 2 << false;
    QTest::newRow("all but every fifth go, from the front") << 5 << true;
    QTest::newRow("all but one go") << 0 << false;
}

// Once most items went, the store gives its items new names inside: each item
// keeps its value, and each search still finds the first copy of its text.
void tst_ClassicMessages::valuesAndGroupsOutliveMostRemovals() {
    QFETCH(int, keepEvery);
    QFETCH(bool, fromTheFront);
    constexpr int kItems = 6000;
    auto box = MakeList({});
    std::vector<std::string> texts;
    std::vector<std::intptr_t> values;
    for (int k = 0; k < kItems; ++k) {
        // Every third text repeats an earlier one in capitals.
        texts.push_back(k % 3 == 2 ? "TEXT " + std::to_string(k / 3) : "text " + std::to_string(k));
        values.push_back(k % 7 == 0 ? 0 : 1000 + k);
        QCOMPARE(SendText(*box, LB_ADDSTRING, 0, texts.back()), LRESULT(k));
        Send(*box, LB_SETITEMDATA, k, values.back());
    }
    QCOMPARE(SendText(*box, LB_FINDSTRINGEXACT, -1, "text 1"), LRESULT(1));
    auto keep = [&](int k) { return keepEvery == 0 ? k == kItems - 1 : k % keepEvery == 0; };
    std::intptr_t keptBefore = 0;
    for (int k = 0; k < kItems; ++k) {
        // From the front, the items before are the kept ones; from the back,
        // every item before is still there.
        const int at = fromTheFront ? k : kItems - 1 - k;
        if (keep(at)) {
            ++keptBefore;
        } else {
            QVERIFY(Send(*box, LB_DELETESTRING, fromTheFront ? keptBefore : at) >= 0);
        }
    }
    std::vector<std::string> keptTexts;
    std::vector<std::intptr_t> keptValues;
    for (int k = 0; k < kItems; ++k) {
        if (keep(k)) {
            keptTexts.push_back(texts[static_cast<size_t>(k)]);
            keptValues.push_back(values[static_cast<size_t>(k)]);
        }
    }
    QCOMPARE(Send(*box, LB_GETCOUNT, 0), LRESULT(keptTexts.size()));
    std::string why;
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
    // The kept items of each text, which is ASCII: folding lowers it.
    std::map<std::string, std::vector<std::intptr_t>> copies;
    for (size_t k = 0; k < keptTexts.size(); ++k) {
        std::string folded = keptTexts[k];
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        copies[folded].push_back(static_cast<std::intptr_t>(k));
    }
    for (const auto& [folded, at] : copies) {
        for (size_t c = 0; c < at.size(); ++c) {
            const std::string& text = keptTexts[static_cast<size_t>(at[c])];
            QCOMPARE(Send(*box, LB_GETITEMDATA, at[c]), keptValues[static_cast<size_t>(at[c])]);
            QCOMPARE(SendText(*box, LB_FINDSTRINGEXACT, -1, text), LRESULT(at.front()));
            QCOMPARE(SendText(*box, LB_FINDSTRINGEXACT, at[c], text),
                     LRESULT(at[(c + 1) % at.size()]));
        }
    }
    // New items take names again, and carry no value of an item that went.
    for (int k = 0; k < 100; ++k) {
        QVERIFY(SendText(*box, LB_ADDSTRING, 0, "new") >= 0);
    }
    QCOMPARE(Send(*box, LB_GETITEMDATA, Send(*box, LB_GETCOUNT, 0) - 1), LRESULT(0));
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
}

// Every message that takes an index, at the boundaries: an invalid one fails
// and changes nothing.
void tst_ClassicMessages::invalidIndexes() {
    QFETCH(int, index);
    QFETCH(bool, valid);
    {
        auto box = MakeList({"a", "b", "c"});
        char buffer[8] = "xxxxxxx";
        QCOMPARE(Send(*box, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer)) == LB_ERR, !valid);
        if (!valid) {
            QCOMPARE(QByteArray(buffer), QByteArray("xxxxxxx"));
        }
        QCOMPARE(Send(*box, LB_SETCURSEL, index) == LB_ERR, !valid);
        QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(valid ? index : -1));
        QCOMPARE(Send(*box, LB_DELETESTRING, index), LRESULT(valid ? 2 : LB_ERR));
        QCOMPARE(ItemsOf(*box).size(), valid ? 2 : 3);
        QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(-1));
    }
    auto box = MakeList({"a", "b", "c"});
    const LRESULT error = valid ? 0 : LB_ERR;
    QCOMPARE(Send(*box, LB_SETITEMDATA, index, 77), error);
    QCOMPARE(Send(*box, LB_GETITEMDATA, index), valid ? 77 : LB_ERR);
    QCOMPARE(Send(*box, LB_SETTOPINDEX, index), error);
    QCOMPARE(Send(*box, LB_SETCARETINDEX, index), error);
    int32_t rect[4] = {-5, -5, -5, -5};
    QCOMPARE(Send(*box, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(rect)), error);
    if (!valid) {
        QCOMPARE(rect[0], -5);
        QCOMPARE(rect[3], -5);
    }
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(Send(*box, LB_GETITEMDATA, k), LRESULT(k == index ? 77 : 0));
    }
    QCOMPARE(Send(*box, LB_GETCARETINDEX, 0), LRESULT(valid ? index : 0));
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(-1));
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b", "c"}));
}

void tst_ClassicMessages::topIndexAndItemRect() {
    QStringList texts;
    for (int i = 0; i < 200; ++i) {
        texts << QStringLiteral("line %1").arg(i);
    }
    auto box = MakeList(texts);
    box->resize(200, 100);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const int height = static_cast<int>(Send(*box, LB_GETITEMHEIGHT, 0));
    const int rows = box->viewport()->height() / height;
    QCOMPARE(Send(*box, LB_GETTOPINDEX, 0), LRESULT(0));
    QCOMPARE(Send(*box, LB_SETTOPINDEX, 50), LRESULT(0));
    QCOMPARE(Send(*box, LB_GETTOPINDEX, 0), LRESULT(50));
    int32_t rect[4] = {};
    QCOMPARE(Send(*box, LB_GETITEMRECT, 52, reinterpret_cast<LPARAM>(rect)), LRESULT(0));
    QCOMPARE(rect[0], 0);
    QCOMPARE(rect[1], 2 * height);
    QCOMPARE(rect[2], box->viewport()->width());
    QCOMPARE(rect[3], 3 * height);
    // Items above the top row lie above the client area.
    QCOMPARE(Send(*box, LB_GETITEMRECT, 49, reinterpret_cast<LPARAM>(rect)), LRESULT(0));
    QCOMPARE(rect[1], -height);
    // The last item cannot be the top row of a list that has more rows.
    QCOMPARE(Send(*box, LB_SETTOPINDEX, 199), LRESULT(0));
    QCOMPARE(Send(*box, LB_GETTOPINDEX, 0), LRESULT(200 - rows));
    QCOMPARE(Send(*box, LB_GETITEMRECT, 199, reinterpret_cast<LPARAM>(rect)), LRESULT(0));
    QVERIFY(rect[3] <= box->viewport()->height());
}

void tst_ClassicMessages::caretIndex() {
    QStringList texts;
    for (int i = 0; i < 100; ++i) {
        texts << QString::number(i);
    }
    auto box = MakeList(texts);
    box->resize(200, 100);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QCOMPARE(Send(*box, LB_GETCARETINDEX, 0), LRESULT(0));
    Send(*box, LB_SETTOPINDEX, 30);
    QCOMPARE(Send(*box, LB_GETCARETINDEX, 0), LRESULT(30));
    // The caret scrolls into view and leaves the selection alone.
    Send(*box, LB_SETCURSEL, 5);
    QCOMPARE(Send(*box, LB_SETCARETINDEX, 90), LRESULT(0));
    QCOMPARE(Send(*box, LB_GETCARETINDEX, 0), LRESULT(90));
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(5));
    QVERIFY(box->TopIndex() > 5);
    // It moves with its item, and a selection makes its item the caret.
    SendText(*box, LB_INSERTSTRING, 0, "new");
    QCOMPARE(Send(*box, LB_GETCARETINDEX, 0), LRESULT(91));
    Send(*box, LB_SETCURSEL, 7);
    QCOMPARE(Send(*box, LB_GETCARETINDEX, 0), LRESULT(7));
}

void tst_ClassicMessages::currentRowChanged() {
    auto box = MakeList({"a", "b", "c", "d"});
    QSignalSpy rows(box.get(), &ListBox::currentRowChanged);
    auto last = [&] { return rows.isEmpty() ? -99 : rows.takeLast().at(0).toInt(); };
    Send(*box, LB_SETCURSEL, 2);
    QCOMPARE(last(), 2);
    Send(*box, LB_SETCURSEL, 2);
    QCOMPARE(rows.size(), 0);
    Send(*box, LB_DELETESTRING, 0);
    QCOMPARE(last(), 1);
    SendText(*box, LB_INSERTSTRING, 0, "z");
    QCOMPARE(last(), 2);
    SendText(*box, LB_SELECTSTRING, -1, "d");
    QCOMPARE(last(), 3);
    Send(*box, LB_DELETESTRING, 3);
    QCOMPARE(last(), -1);
    Send(*box, LB_SETCURSEL, 0);
    QCOMPARE(last(), 0);
    box->Clear();
    QCOMPARE(last(), -1);
    QCOMPARE(rows.size(), 0);
}

void tst_ClassicMessages::setItemHeight_data() {
    QTest::addColumn<LPARAM>("lParam");
    QTest::addColumn<bool>("taken");
    QTest::newRow("20") << MakeLParam(20, 0) << true;
    QTest::newRow("1") << MakeLParam(1, 0) << true;
    QTest::newRow("255") << MakeLParam(0xff, 0) << true;
    QTest::newRow("0") << MakeLParam(0, 0) << false;
    QTest::newRow("0 in the low word, 30 in the high") << MakeLParam(0, 30) << false;
    QTest::newRow("256") << MakeLParam(0x100, 0) << false;
}

// Heights of 1 to 255 answer 0 and take effect for the layout, the item
// rectangles and the hit test; others answer LB_ERR and change nothing.
void tst_ClassicMessages::setItemHeight() {
    QFETCH(LPARAM, lParam);
    QFETCH(bool, taken);
    auto box = ShownList(40, 4.5);
    const LRESULT before = Send(*box, LB_GETITEMHEIGHT, 0);
    QCOMPARE(Send(*box, LB_SETITEMHEIGHT, 0, lParam), taken ? LRESULT(0) : LB_ERR);
    const int height = taken ? int(lParam & 0xFFFF) : int(before);
    QCOMPARE(Send(*box, LB_GETITEMHEIGHT, 0), LRESULT(height));
    int32_t rect[4] = {};
    QCOMPARE(Send(*box, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(rect)), LRESULT(0));
    QCOMPARE(rect[1], 2 * height);
    QCOMPARE(rect[3], 3 * height);
    if (box->viewport()->height() > 2 * height) {
        QCOMPARE(Send(*box, LB_ITEMFROMPOINT, 0, MakeLParam(5, 2 * height)), LRESULT(2));
    }
    QCOMPARE(Send(*box, LB_GETLISTBOXINFO, 0),
             LRESULT(std::max(1, box->viewport()->height() / height)));
}

void tst_ClassicMessages::setCountAndInitStorage_data() {
    QTest::addColumn<uint>("msg");
    QTest::addColumn<qlonglong>("wParam");
    QTest::addColumn<qlonglong>("lParam");
    QTest::addColumn<qlonglong>("answer");
    QTest::newRow("LB_SETCOUNT without LBS_NODATA") << LB_SETCOUNT << 10LL << 0LL << -1LL;
    QTest::newRow("LB_INITSTORAGE room for 100 more") << LB_INITSTORAGE << 100LL << 4000LL << 103LL;
    QTest::newRow("LB_INITSTORAGE none") << LB_INITSTORAGE << 0LL << 0LL << 3LL;
    QTest::newRow("LB_INITSTORAGE beyond a list")
        << LB_INITSTORAGE << (1LL << 40) << 0LL << qlonglong(LB_ERRSPACE);
    QTest::newRow("LB_INITSTORAGE -1") << LB_INITSTORAGE << -1LL << 0LL << qlonglong(LB_ERRSPACE);
    QTest::newRow("LB_INITSTORAGE beyond the memory")
        << LB_INITSTORAGE << 1000LL << (1LL << 60) << qlonglong(LB_ERRSPACE);
}

// LB_SETCOUNT is for lists without items of their own; LB_INITSTORAGE
// answers the room for the items, the present ones included. Neither
// changes the items.
void tst_ClassicMessages::setCountAndInitStorage() {
    QFETCH(uint, msg);
    QFETCH(qlonglong, wParam);
    QFETCH(qlonglong, lParam);
    QFETCH(qlonglong, answer);
    auto box = MakeList({"a", "b", "c"});
    QCOMPARE(
        qlonglong(Send(*box, msg, static_cast<std::intptr_t>(wParam), static_cast<LPARAM>(lParam))),
        answer);
    QCOMPARE(ItemsOf(*box), (QStringList{"a", "b", "c"}));
}

// The rows that fit wholly in the client area, at least 1, whatever the
// count.
void tst_ClassicMessages::listBoxInfoCountsWholeRows() {
    for (const double rows : {4.5, 0.5, 7.0}) {
        for (const int count : {0, 3, 40}) {
            auto box = ShownList(count, rows);
            QCOMPARE(Send(*box, LB_GETLISTBOXINFO, 0), LRESULT(std::max(1, int(rows))));
        }
    }
}

// Eight items with item 1 at the top and rows 1 to 5 shown, 5 in part:
// beside the rows, above and below them the answer is the nearest shown
// row with 1 in the high word; below, the last row shown, not the hidden
// one under the point.
void tst_ClassicMessages::itemFromPointBelowTheShownRows() {
    auto box = ShownList(8, 4.5);
    QCOMPARE(Send(*box, LB_SETTOPINDEX, 1), LRESULT(0));
    QCOMPARE(Send(*box, LB_GETTOPINDEX, 0), LRESULT(1));
    const int height = box->RowHeight();
    QCOMPARE(Send(*box, LB_ITEMFROMPOINT, 0, MakeLParam(10, 10)), LRESULT(1));
    QCOMPARE(Send(*box, LB_ITEMFROMPOINT, 0, MakeLParam(1000, 10)), LRESULT(0x10001));
    QCOMPARE(Send(*box, LB_ITEMFROMPOINT, 0, MakeLParam(10, -10)), LRESULT(0x10001));
    QCOMPARE(Send(*box, LB_ITEMFROMPOINT, 0, MakeLParam(10, 4 * height + 2)), LRESULT(5));
    QCOMPARE(Send(*box, LB_ITEMFROMPOINT, 0, MakeLParam(10, 6 * height)), LRESULT(0x10005));
    QCOMPARE(Send(*box, LB_ITEMFROMPOINT, 0, MakeLParam(10, 20 * height)), LRESULT(0x10005));
}

void tst_ClassicMessages::curSelOfAListThatSelectsMany_data() {
    QTest::addColumn<uint>("style");
    QTest::newRow("LBS_MULTIPLESEL") << uint(LBS_MULTIPLESEL);
    QTest::newRow("LBS_EXTENDEDSEL") << uint(LBS_EXTENDEDSEL);
}

// A list that selects many answers its caret, and 0 while it has items but no
// caret yet: at the start, after LB_SELITEMRANGE and after LB_SETSEL(FALSE,
// -1); LB_ERR when empty. currentRowChanged follows the answer.
void tst_ClassicMessages::curSelOfAListThatSelectsMany() {
    QFETCH(uint, style);
    auto empty = MakeList({});
    empty->SetStyle(style);
    QCOMPARE(Send(*empty, LB_GETCURSEL, 0), LB_ERR);
    auto box = MakeList({"First added", "Second added", "Third added", "Fourth added"});
    QSignalSpy styled(box.get(), &ListBox::currentRowChanged);
    box->SetStyle(style);
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(0));
    QCOMPARE(styled.count(), 1);
    QCOMPARE(styled.last().at(0).toInt(), 0);
    QSignalSpy current(box.get(), &ListBox::currentRowChanged);
    QCOMPARE(Send(*box, LB_GETANCHORINDEX, 0), LB_ERR);
    QCOMPARE(Send(*box, LB_GETCARETINDEX, 0), LRESULT(0));
    QCOMPARE(Send(*box, LB_SELITEMRANGE, 1, MakeLParam(1, 2)), LRESULT(0));
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(0));
    QCOMPARE(Send(*box, LB_GETSELCOUNT, 0), LRESULT(2));
    QCOMPARE(Send(*box, LB_SETSEL, 0, -1), LRESULT(0));
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(0));
    QCOMPARE(Send(*box, LB_SETCARETINDEX, 3), LRESULT(0));
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LRESULT(3));
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.last().at(0).toInt(), 3);
    Send(*box, LB_RESETCONTENT, 0);
    QCOMPARE(Send(*box, LB_GETCURSEL, 0), LB_ERR);
    QCOMPARE(current.last().at(0).toInt(), -1);
}

QTEST_MAIN(tst_ClassicMessages)
#include "tst_classicmessages.moc"
