// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "ModelList.h"
#include "Platform/Classic/CodePage.h"
#include "Platform/Document/ListDocument.h"
#include "Platform/ListBox.h"
#include "Platform/ListJournal.h"
#include "Platform/Store/CaseFolding.h"
#include "Platform/Store/CountedTree.h"
#include "TestLists.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <cstring>
#include <sys/mman.h>

namespace {

HWND H(const ListBox& box) {
    return box.hWnd();
}

LRESULT Insert(const ListBox& box, std::intptr_t position, const std::string& text) {
    return SendMessageA(H(box), LB_INSERTSTRING, static_cast<WPARAM>(position),
                        reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT Find(const ListBox& box, std::intptr_t start, const std::string& text) {
    return SendMessageA(H(box), LB_FINDSTRINGEXACT, static_cast<WPARAM>(start),
                        reinterpret_cast<LPARAM>(text.c_str()));
}

LPARAM Point(int x, int y) {
    return static_cast<LPARAM>(static_cast<int64_t>(y) * 65536 + x);
}

std::string Text(const ListBox& box, std::intptr_t index) {
    const LRESULT length = SendMessageA(H(box), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) {
        return "<invalid>";
    }
    std::string buffer(static_cast<size_t>(length) + 1, '\x7F');
    const LRESULT got = SendMessageA(H(box), LB_GETTEXT, static_cast<WPARAM>(index),
                                     reinterpret_cast<LPARAM>(buffer.data()));
    if (got != length || buffer[static_cast<size_t>(length)] != '\0') {
        return "<bad read>";
    }
    buffer.resize(static_cast<size_t>(length));
    return buffer;
}

} // namespace

class tst_ListBox : public QObject {
    Q_OBJECT

private slots:
    // Sorted lists go by the case folding's order, which the C locale keeps,
    // whatever the language the tests run in.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void differential_data();
    void differential();
    void findStringExact_data();
    void findStringExact();
    void deadHandleAnswersZero();
    void itemFromPoint_data();
    void itemFromPoint();
    void itemFromPointBeyond16Bits();
    void selectionScrollsIntoView();
    void clickAndKeysSelect();
    void horizontalExtent();
    void invalidBytesCompareAsThemselves_data();
    void invalidBytesCompareAsThemselves();
    void textOf4GiBIsRefused();
    void findsSeeEveryAppend_data();
    void findsSeeEveryAppend();
    void searchThenChangeTheSameText_data();
    void searchThenChangeTheSameText();
    void searchAfterAHugeFoldKeepsItsFoldedText();
    void searchesToldAheadAnswerAsOthers_data();
    void searchesToldAheadAnswerAsOthers();
    void addStringsAddsAsEachMessageWould_data();
    void addStringsAddsAsEachMessageWould();
    void searchForTheTextJustReadAmongEqualHashes();
    void removalStepsAnswerAsTheModel_data();
    void removalStepsAnswerAsTheModel();
};

void tst_ListBox::differential_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("growThenShrink");
    QTest::addColumn<int>("fullCompareEvery");
    QTest::newRow("seed 1") << 1u << 6000 << false << 1;
    QTest::newRow("seed 2") << 2u << 6000 << false << 1;
    QTest::newRow("seed 3, long") << 3u << 20000 << false << 1;
    QTest::newRow("seed 5") << 5u << 5000 << false << 1;
    QTest::newRow("seed 6, long") << 6u << 20000 << false << 1;
    // Deep trees: nodes split on the way up to about 12,000 items, then
    // empty out and go away on the way down.
    QTest::newRow("grow then shrink") << 4u << 60000 << true << 997;
}

// Random messages of both sets, the list's own and those for ported code,
// against the vector model, comparing every answer, and the whole list (its
// texts and values) after each step, or every few steps on large lists.
void tst_ListBox::differential() {
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QFETCH(bool, growThenShrink);
    QFETCH(int, fullCompareEvery);
    // Checked after every change, but on the deep trees of the long row.
    std::optional<StoreSelfCheck> selfCheck;
    if (!growThenShrink) {
        selfCheck.emplace();
    }
    QRandomGenerator random(seed);
    const std::vector<std::string> words = {
        "apple",   "Apple",   "APPLE",    "apple ",   " apple",      "",       "  ",
        "pear",    "Straße",  "STRASSE",  "straße",   "Ärger",       "ärger",  "\xE2\x84\xAA",
        "k",       "K",       "\xC7\x85", "\xC7\x86", "zz",          "\xFF",   "\xFE",
        "caf\xE9", "CAF\xE9", "caf\xE8",  "\xC3",     "\xE2\x82",    "apples", "ap",
        "a",       "kelvin",  "\xC3\x84", "\xFF\xFE", "\xC3\x84rger"};
    // Texts at and past the length that a leaf keeps among its own bytes,
    // in both letter cases: longer ones are kept apart, and must move, match
    // and go with their items as the short ones do.
    const std::string longest = std::string(CountedTree::kInlineText - 7, 'a') + "Straße";
    const std::vector<std::string> longWords = {
        longest, "STRASSE" + std::string(CountedTree::kInlineText, 'A'),
        "strasse" + std::string(CountedTree::kInlineText, 'a'), longest + "s"};
    auto word = [&] {
        const quint32 pick = random.bounded(static_cast<quint32>(words.size() + longWords.size()));
        return pick < words.size() ? words[pick] : longWords[pick - words.size()];
    };
    auto index = [&](const ModelList& m) -> std::intptr_t {
        // Mostly valid indexes, with the boundaries and a few far off.
        switch (random.bounded(8)) {
        case 0:
            return -1;
        case 1:
            return m.Count();
        case 2:
            return m.Count() + 1 + random.bounded(5);
        case 3:
            return -2 - static_cast<std::intptr_t>(random.bounded(5));
        default:
            return m.Count() == 0 ? 0 : random.bounded(static_cast<quint32>(m.Count()));
        }
    };
    auto box = MakeList({});
    auto send = [&](UINT msg, std::intptr_t wParam, LPARAM lParam = 0) {
        return SendMessageA(H(*box), msg, static_cast<WPARAM>(wParam), lParam);
    };
    auto sendText = [&](UINT msg, std::intptr_t wParam, const std::string& text) {
        return send(msg, wParam, reinterpret_cast<LPARAM>(text.c_str()));
    };

    ClassicModel model;
    std::intptr_t nextData = 1000;
    std::intptr_t peak = 0;
    for (int step = 0; step < steps; ++step) {
        peak = std::max(peak, model.Count());
        quint32 op = random.bounded(100);
        if (growThenShrink) {
            // Inserts or deletes, in the proportion of the phase, and the
            // reads that follow the sequence of draws.
            const bool growing = step < steps * 2 / 5;
            if (op < 60) {
                op = random.bounded(100) < (growing ? 85 : 8) ? 0 : 30;
            } else {
                op = op < 65 ? 45 : op < 90 ? 50 : 65;
            }
        }
        const std::intptr_t i = index(model);
        if (op < 17) {
            const std::string text = word();
            QCOMPARE(Insert(*box, i, text), model.InsertAt(i, text));
        } else if (op < 27) {
            const std::string text = word();
            QCOMPARE(sendText(LB_ADDSTRING, i, text), model.Add(text));
        } else if (op < 45) {
            QCOMPARE(send(LB_DELETESTRING, i), model.DeleteAt(i));
        } else if (op < 50) {
            QCOMPARE(send(LB_SETCURSEL, i), model.Select(i));
        } else if (op < 65) {
            // Some searches are told ahead, some after other texts told
            // ahead, and some look for the text of an item just read, as a
            // load and a duplicate removal do (not while growing and
            // shrinking, whose phases follow the sequence of draws).
            std::string text = word();
            const quint32 how = growThenShrink ? 3 : random.bounded(4);
            if (how == 0) {
                HintSearch(*box, random.bounded(2) == 0 ? text : word());
                HintSearch(*box, text);
            } else if (how == 1 && model.Count() > 0) {
                text = Text(*box, random.bounded(static_cast<quint32>(model.Count())));
            }
            QCOMPARE(Find(*box, i, text), model.Find(i, text));
        } else if (op < 70) {
            QCOMPARE(send(LB_GETTEXTLEN, i), model.TextLen(i));
        } else if (op < 75) {
            const std::intptr_t value = nextData++;
            QCOMPARE(send(LB_SETITEMDATA, i, value), model.Valid(i) ? 0 : LB_ERR);
            if (model.Valid(i)) {
                model.data[static_cast<size_t>(i)] = value;
            }
        } else if (op < 82) {
            const std::string text = word();
            QCOMPARE(sendText(LB_FINDSTRING, i, text), model.FindPrefix(i, text));
        } else if (op < 86) {
            const std::string text = word();
            const LRESULT found = model.FindPrefix(i, text);
            QCOMPARE(sendText(LB_SELECTSTRING, i, text), found);
            if (found >= 0) {
                model.Select(found);
            }
        } else if (op < 90) {
            QCOMPARE(send(LB_SETCARETINDEX, i), model.Valid(i) ? 0 : LB_ERR);
            if (model.Valid(i)) {
                model.caret = i;
            }
        } else if (op < 98) {
            QCOMPARE(send(LB_GETITEMDATA, i),
                     model.Valid(i) ? model.data[static_cast<size_t>(i)] : LB_ERR);
        } else if (op < 99) {
            QCOMPARE(send(LB_RESETCONTENT, 0), LRESULT(0));
            model.Reset();
        } else {
            box->Clear();
            model.Reset();
        }
        QCOMPARE(send(LB_GETCOUNT, 0), model.Count());
        QCOMPARE(send(LB_GETCURSEL, 0), model.selected);
        // Without a caret the top row stands in.
        QCOMPARE(send(LB_GETCARETINDEX, 0),
                 model.caret >= 0 ? model.caret : LRESULT(box->TopIndex()));
        if (step % fullCompareEvery == 0 || step == steps - 1) {
            for (std::intptr_t k = 0; k < model.Count(); ++k) {
                QCOMPARE(Text(*box, k), model.items[static_cast<size_t>(k)]);
                QCOMPARE(send(LB_GETITEMDATA, k), model.data[static_cast<size_t>(k)]);
            }
            std::string why;
            QVERIFY2(box->CheckInvariants(&why), why.c_str());
        }
    }
    QCOMPARE(ItemsOf(*box).size(), qsizetype(model.Count()));
    if (growThenShrink) {
        QVERIFY(peak > 64 * 64 * 2);
        QVERIFY(model.Count() < 1000);
    }
}

void tst_ListBox::findStringExact_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");
    const QStringList fourWithCopies{"red", "blue", "green", "RED"};
    QTest::newRow("start 0 finds the later copy") << fourWithCopies << 0 << "red" << 3;
    QTest::newRow("start 0 wraps to item 0") << QStringList{"red", "blue"} << 0 << "red" << 0;
    QTest::newRow("start -1 from item 0") << fourWithCopies << -1 << "red" << 0;
    QTest::newRow("start at the copy wraps") << fourWithCopies << 3 << "red" << 0;
    QTest::newRow("start beyond the list") << fourWithCopies << 9 << "red" << 0;
    QTest::newRow("empty list") << QStringList{} << 0 << "red" << -1;
    QTest::newRow("letter case ignored") << QStringList{"x", "Apple"} << 0 << "aPPLE" << 1;
    QTest::newRow("extra character is no match") << QStringList{"apple"} << 0 << "apples" << -1;
    QTest::newRow("trailing space is no match") << QStringList{"apple"} << 0 << "apple " << -1;
    QTest::newRow("Unicode case folding")
        << QStringList{"x", "STRASSE", "Straße"} << 0 << "straße" << 2;
    QTest::newRow("Kelvin sign folds to k") << QStringList{"x", "\u212A"} << 0 << "k" << 1;
    QTest::newRow("empty text finds an empty item") << QStringList{"a", ""} << 0 << "" << 1;
    // Texts are folded and compared eight bytes at a time: the letters at the
    // bounds of the capitals, and a difference or a non-ASCII character in
    // the second word or the tail.
    QTest::newRow("bounds of the capitals")
        << QStringList{"x", "@AZ[`az{@AZ[`az{"} << 0 << "@az[`az{@az[`AZ{" << 1;
    QTest::newRow("second word differs")
        << QStringList{"ABCDEFGHIJKLMNOP"} << 0 << "abcdefghijklmnoq" << -1;
    QTest::newRow("tail differs") << QStringList{"ABCDEFGHIJ"} << 0 << "abcdefghik" << -1;
    QTest::newRow("non-ASCII in the second word")
        << QStringList{"x", "ABCDEFGHÄRGER"} << 0 << "abcdefghärger" << 1;
    QTest::newRow("non-ASCII folding to another length")
        << QStringList{"x", "ABCDEFGHSTRAẞE"} << 0 << "abcdefghstraße" << 1;
    QTest::newRow("Kelvin sign in the tail")
        << QStringList{"x", "ABCDEFGH\u212A"} << 0 << "abcdefghk" << 1;
    QTest::newRow("capitals in a text shorter than a word")
        << QStringList{"x", "ABCDEFG"} << 0 << "abcdefG" << 1;
    QTest::newRow("capital as the tail's last byte")
        << QStringList{"x", "abcdefghijklmnO"} << 0 << "ABCDEFGHIJKLMNo" << 1;
    QTest::newRow("tail differs in its last byte")
        << QStringList{"abcdefghijklmnO"} << 0 << "abcdefghijklmnp" << -1;
}

void tst_ListBox::findStringExact() {
    QFETCH(QStringList, items);
    QFETCH(int, start);
    QFETCH(QString, text);
    QFETCH(int, found);
    auto box = MakeList(items);
    QCOMPARE(Find(*box, start, text.toStdString()), LRESULT(found));
}

void tst_ListBox::deadHandleAnswersZero() {
    HWND handle = 0;
    {
        auto box = MakeList({"a"});
        handle = box->hWnd();
        QVERIFY(handle > 0);
    }
    const std::string text = "b";
    QCOMPARE(SendMessageA(handle, LB_GETCOUNT, 0, 0), LRESULT(0));
    QCOMPARE(SendMessageA(handle, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())),
             LRESULT(0));
    auto other = MakeList({});
    QVERIFY(other->hWnd() != handle);
    QCOMPARE(SendMessageA(other->hWnd(), 0x7777, 1, 2), LRESULT(0));
    // A handle not given yet answers 0, and then its control once made.
    const HWND next = other->hWnd() + 1;
    QCOMPARE(SendMessageA(next, LB_GETCOUNT, 0, 0), LRESULT(0));
    auto third = MakeList({"x"});
    QCOMPARE(third->hWnd(), next);
    QCOMPARE(SendMessageA(next, LB_GETCOUNT, 0, 0), LRESULT(1));
}

void tst_ListBox::itemFromPoint_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("yRows");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("row 0") << 20 << 5 << 0 << qint64(0);
    QTest::newRow("row 2") << 20 << 5 << 2 << qint64(2);
    QTest::newRow("below the last row") << 3 << 5 << 5 << qint64(2);
    QTest::newRow("left of the control") << 20 << -3 << 1 << qint64(0x10000 | 1);
    QTest::newRow("right of the control") << 20 << 5000 << 1 << qint64(0x10000 | 1);
    QTest::newRow("empty list inside") << 0 << 5 << 1 << qint64(0);
    QTest::newRow("empty list outside") << 0 << -3 << 1 << qint64(0x10000);
}

void tst_ListBox::itemFromPoint() {
    QFETCH(int, items);
    QFETCH(int, x);
    QFETCH(int, yRows);
    QFETCH(qint64, expected);
    QStringList texts;
    for (int i = 0; i < items; ++i) {
        texts << QString::number(i);
    }
    auto box = MakeList(texts);
    box->resize(200, 150);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const int rowHeight = static_cast<int>(SendMessageA(H(*box), LB_GETITEMHEIGHT, 0, 0));
    const int y = yRows * rowHeight + rowHeight / 2;
    QCOMPARE(qint64(SendMessageA(H(*box), LB_ITEMFROMPOINT, 0, Point(x, y))), expected);
}

void tst_ListBox::itemFromPointBeyond16Bits() {
    auto box = MakeList({});
    const std::string text = "item";
    for (int i = 0; i < 70000; ++i) {
        Insert(*box, -1, text);
    }
    box->resize(200, 150);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    SendMessageA(H(*box), LB_SETCURSEL, 69999, 0);
    const int rowHeight = static_cast<int>(SendMessageA(H(*box), LB_GETITEMHEIGHT, 0, 0));
    const LRESULT top = box->TopIndex();
    QVERIFY(top > 65536);
    QCOMPARE(SendMessageA(H(*box), LB_ITEMFROMPOINT, 0, Point(5, rowHeight + 1)), top + 1);
    QVERIFY(SendMessageA(H(*box), LB_ITEMFROMPOINT, 0, Point(-4, 1)) >= 70000);
}

void tst_ListBox::selectionScrollsIntoView() {
    QStringList texts;
    for (int i = 0; i < 500; ++i) {
        texts << QStringLiteral("line %1").arg(i);
    }
    auto box = MakeList(texts);
    box->resize(200, 100);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QCOMPARE(box->TopIndex(), 0);
    SendMessageA(H(*box), LB_SETCURSEL, 400, 0);
    const int rows = box->viewport()->height() / box->RowHeight();
    QVERIFY(box->TopIndex() <= 400 && 400 < box->TopIndex() + rows);
    SendMessageA(H(*box), LB_SETCURSEL, 3, 0);
    QCOMPARE(box->TopIndex(), 3);
}

void tst_ListBox::clickAndKeysSelect() {
    auto box = MakeList({"a", "b", "c", "d"});
    box->resize(200, 150);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const int rowHeight = box->RowHeight();
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(10, rowHeight * 2 + 2));
    QCOMPARE(SendMessageA(H(*box), LB_GETCURSEL, 0, 0), LRESULT(2));
    QTest::keyClick(box.get(), Qt::Key_Down);
    QCOMPARE(SendMessageA(H(*box), LB_GETCURSEL, 0, 0), LRESULT(3));
    QTest::keyClick(box.get(), Qt::Key_Down);
    QCOMPARE(SendMessageA(H(*box), LB_GETCURSEL, 0, 0), LRESULT(3));
    QTest::keyClick(box.get(), Qt::Key_Home);
    QCOMPARE(SendMessageA(H(*box), LB_GETCURSEL, 0, 0), LRESULT(0));
    // Inserting before the selection moves it with its item.
    Insert(*box, 0, "new");
    QCOMPARE(SendMessageA(H(*box), LB_GETCURSEL, 0, 0), LRESULT(1));
}

void tst_ListBox::horizontalExtent() {
    auto box = MakeList({"short"});
    box->resize(200, 100);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QCOMPARE(SendMessageA(H(*box), LB_GETHORIZONTALEXTENT, 0, 0), LRESULT(0));
    QTRY_VERIFY(!box->horizontalScrollBar()->isVisible());
    SendMessageA(H(*box), LB_SETHORIZONTALEXTENT, 1000, 0);
    QCOMPARE(SendMessageA(H(*box), LB_GETHORIZONTALEXTENT, 0, 0), LRESULT(1000));
    QTRY_VERIFY(box->horizontalScrollBar()->isVisible());
    QCOMPARE(box->horizontalScrollBar()->maximum(), 1000 - box->viewport()->width());
    SendMessageA(H(*box), LB_SETHORIZONTALEXTENT, 50, 0);
    QTRY_VERIFY(!box->horizontalScrollBar()->isVisible());
}

void tst_ListBox::invalidBytesCompareAsThemselves_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<bool>("equal");
    QTest::newRow("FF and FE") << QByteArray("\xFF") << QByteArray("\xFE") << false;
    QTest::newRow("caf E9 and caf E8") << QByteArray("caf\xE9") << QByteArray("caf\xE8") << false;
    QTest::newRow("lone C3 and E2 82") << QByteArray("\xC3") << QByteArray("\xE2\x82") << false;
    QTest::newRow("invalid byte and U+FFFD")
        << QByteArray("\xFF") << QByteArray("\xEF\xBF\xBD") << false;
    QTest::newRow("same invalid byte") << QByteArray("\xFF") << QByteArray("\xFF") << true;
    QTest::newRow("letter case around an invalid byte")
        << QByteArray("caf\xE9 X") << QByteArray("CAF\xE9 x") << true;
}

// Regression: every invalid UTF-8 byte folded to U+FFFD, so that distinct
// texts compared equal.
void tst_ListBox::invalidBytesCompareAsThemselves() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, other);
    QFETCH(bool, equal);
    auto box = MakeList({});
    QCOMPARE(Insert(*box, -1, "x"), LRESULT(0));
    QCOMPARE(Insert(*box, -1, text.toStdString()), LRESULT(1));
    QCOMPARE(Find(*box, 0, other.toStdString()), equal ? LRESULT(1) : LB_ERR);
    QCOMPARE(Find(*box, 0, text.toStdString()), LRESULT(1));
}

// Regression: a text of 4 GiB and more was stored with its length cut to 32
// bits, answering success.
void tst_ListBox::textOf4GiBIsRefused() {
    if (QSysInfo::WordSize < 64) {
        QSKIP("needs a 64-bit address space");
    }
    const size_t length = (size_t{1} << 32) + 5;
    void* memory = ::mmap(nullptr, length + 1, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) {
        QSKIP("4 GiB could not be mapped");
    }
    auto* text = static_cast<char*>(memory);
    std::memset(text, 'a', length);
    text[length] = '\0';
    auto box = MakeList({"one"});
    const LRESULT answer =
        SendMessageA(H(*box), LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text));
    ::munmap(memory, length + 1);
    QCOMPARE(answer, LB_ERRSPACE);
    QCOMPARE(SendMessageA(H(*box), LB_GETCOUNT, 0, 0), LRESULT(1));
    QCOMPARE(Text(*box, 0), std::string("one"));
}

void tst_ListBox::findsSeeEveryAppend_data() {
    QTest::addColumn<int>("appends");
    QTest::newRow("1") << 1;
    QTest::newRow("15") << 15;
    QTest::newRow("16, one batch") << 16;
    QTest::newRow("17") << 17;
    QTest::newRow("1000") << 1000;
}

// Appends reach the index only when it is next read: every find, removal and
// insert in the middle must see them all, in order.
void tst_ListBox::findsSeeEveryAppend() {
    QFETCH(int, appends);
    auto box = MakeList({"seed", "Item 3"});
    ModelList model;
    model.items = {"seed", "Item 3"};
    for (int i = 0; i < appends; ++i) {
        const std::string text = "item " + std::to_string(i % 7);
        QCOMPARE(Insert(*box, -1, text), model.Insert(-1, text));
    }
    for (const std::string text : {"ITEM 3", "item 6", "seed", "none"}) {
        for (const std::intptr_t start : {std::intptr_t{-1}, std::intptr_t{0}, std::intptr_t{5}}) {
            QCOMPARE(Find(*box, start, text), model.Find(start, text));
        }
    }
    // An insert in the middle and a removal after more appends.
    QCOMPARE(Insert(*box, -1, "tail"), model.Insert(-1, "tail"));
    QCOMPARE(Insert(*box, 1, "item 3"), model.Insert(1, "item 3"));
    QCOMPARE(SendMessageA(H(*box), LB_DELETESTRING, 0, 0), model.Delete(0));
    QCOMPARE(Find(*box, -1, "TAIL"), model.Find(-1, "TAIL"));
    QCOMPARE(Find(*box, 0, "item 3"), model.Find(0, "item 3"));
    std::string why;
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
}

void tst_ListBox::searchThenChangeTheSameText_data() {
    QTest::addColumn<bool>("sameCase");
    QTest::addColumn<int>("texts");
    QTest::newRow("same bytes, few texts") << true << 7;
    QTest::newRow("same bytes, the table grows") << true << 5000;
    QTest::newRow("other case, few texts") << false << 7;
    QTest::newRow("other case, the table grows") << false << 5000;
}

// A search remembers where its text's group lies; the insert, append or
// removal of that text right after it must land in the right group, also
// when other texts came and went or the table grew in between.
void tst_ListBox::searchThenChangeTheSameText() {
    QFETCH(bool, sameCase);
    QFETCH(int, texts);
    auto box = MakeList({});
    ModelList model;
    QRandomGenerator random(11);
    for (int step = 0; step < 1000; ++step) {
        const std::string searched = "text " + std::to_string(random.bounded(texts));
        std::string changed = searched;
        if (!sameCase) {
            changed[0] = 'T';
        }
        QCOMPARE(Find(*box, -1, searched), model.Find(-1, searched));
        // Two changes: often another text first, then the searched one.
        for (int change = 0; change < 2; ++change) {
            const quint32 op = random.bounded(10);
            if (op < 3) {
                QCOMPARE(Insert(*box, -1, changed), model.Insert(-1, changed));
            } else if (op < 5) {
                const auto at = static_cast<std::intptr_t>(
                    random.bounded(static_cast<quint32>(model.Count() + 1)));
                QCOMPARE(Insert(*box, at, changed), model.Insert(at, changed));
            } else if (op < 7) {
                const std::intptr_t found = model.Find(-1, searched);
                if (found >= 0) {
                    QCOMPARE(SendMessageA(H(*box), LB_DELETESTRING, static_cast<WPARAM>(found), 0),
                             model.Delete(found));
                }
            } else {
                // Another text, in the middle so that it is indexed at once.
                const std::string other = "other " + std::to_string(random.bounded(texts));
                const auto at = static_cast<std::intptr_t>(
                    random.bounded(static_cast<quint32>(model.Count() + 1)));
                QCOMPARE(Insert(*box, at, other), model.Insert(at, other));
            }
        }
        if (step % 500 == 0) {
            std::string why;
            QVERIFY2(box->CheckInvariants(&why), why.c_str());
        }
    }
    for (int t = 0; t < texts; t += std::max(1, texts / 50)) {
        const std::string text = "TEXT " + std::to_string(t);
        for (const std::intptr_t start : {std::intptr_t{-1}, std::intptr_t{0}, std::intptr_t{77}}) {
            QCOMPARE(Find(*box, start, text), model.Find(start, text));
        }
    }
    std::string why;
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
}

QTEST_MAIN(tst_ListBox)
// A huge text inserted in the middle leaves a large folding buffer behind;
// the search after it gives that buffer back, and must not give away the
// folded text its append right after uses for a new group.
void tst_ListBox::searchAfterAHugeFoldKeepsItsFoldedText() {
    auto box = MakeList({"first", "last"});
    QCOMPARE(Insert(*box, 1, std::string(size_t{1} << 17, 'h')), LRESULT(1));
    QCOMPARE(Find(*box, -1, "fresh"), LRESULT(LB_ERR));
    QCOMPARE(Insert(*box, -1, "fresh"), LRESULT(3));
    QCOMPARE(Find(*box, -1, "FRESH"), LRESULT(3));
    QCOMPARE(Find(*box, -1, "fresh"), LRESULT(3));
    std::string why;
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
}

void tst_ListBox::searchesToldAheadAnswerAsOthers_data() {
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("searched");
    QTest::addColumn<bool>("insertBetween");
    const QStringList three{"abc", "ABD", "new"};
    QTest::newRow("in the order told") << three << three << false;
    QTest::newRow("texts of one length, in another order")
        << three << QStringList{"abd", "ABC", "abd", "new"} << false;
    QTest::newRow("one told is never searched")
        << three << QStringList{"ABD", "new", "abc"} << false;
    QTest::newRow("searched, not told") << QStringList{"abc"} << QStringList{"x", "abc"} << false;
    QStringList many;
    for (int k = 0; k < 40; ++k) {
        many << QStringLiteral("text %1").arg(k % 13);
    }
    QTest::newRow("more than are kept") << many << many << false;
    const QString longText = QString(300, QLatin1Char('l'));
    QTest::newRow("a long text") << QStringList{longText, "abc"}
                                 << QStringList{longText.toUpper(), "abc"} << false;
    QTest::newRow("each text inserted once told") << three << three << true;
}

void tst_ListBox::addStringsAddsAsEachMessageWould_data() {
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("checked");
    QTest::newRow("appended") << false << false;
    QTest::newRow("appended, checked") << false << true;
    QTest::newRow("sorted") << true << false;
    QTest::newRow("sorted, checked") << true << true;
}

// A batch adds what an LB_FINDSTRINGEXACT and an LB_ADDSTRING for each line
// in turn add, each line checked against the items and the batch's earlier
// lines, and answers where each went; appended, the batch is one insert of
// a run, announced once and undone in one step.
void tst_ListBox::addStringsAddsAsEachMessageWould() {
    QFETCH(bool, sorted);
    QFETCH(bool, checked);
    const QStringList items{"pear", "Apple", "kiwi"};
    auto box = MakeList(items);
    auto reference = MakeList(items);
    box->SetJournal(true);
    QSignalSpy inserted(&box->Document(), &ListDocument::itemsInserted);
    if (sorted) {
        box->SetStyle(LBS_SORT);
        reference->SetStyle(LBS_SORT);
    }
    // Texts with the check of each: the items', a line's own earlier in the
    // batch apart from letter case, and new ones.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"apple ", "apple"}, {"fig", "fig"},   {"FIG", "FIG"},  {"Kiwi", "Kiwi"},
        {"plum", "plum"},    {"date", "date"}, {"plum", "PLUM"}};
    std::vector<ListBox::AddedLine> batch;
    for (const auto& [text, check] : lines) {
        batch.push_back({text, check});
    }
    std::vector<LRESULT> places;
    box->AddStrings(batch, checked, places);
    std::vector<LRESULT> expected;
    for (const auto& [text, check] : lines) {
        if (checked && Find(*reference, 0, check) != LB_ERR) {
            expected.push_back(-1);
        } else {
            expected.push_back(SendMessageA(H(*reference), LB_ADDSTRING, 0,
                                            reinterpret_cast<LPARAM>(text.c_str())));
        }
    }
    QCOMPARE(places, expected);
    QCOMPARE(ItemsOf(*box), ItemsOf(*reference));
    std::string why;
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
    const auto added =
        std::count_if(places.begin(), places.end(), [](LRESULT p) { return p >= 0; });
    if (!sorted) {
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted[0][0].value<int32_t>(), int32_t(items.size()));
        QCOMPARE(inserted[0][1].value<int32_t>(), int32_t(added));
    }
    QVERIFY(box->Journal()->Undo());
    QCOMPARE(ItemsOf(*box), items);
    QVERIFY(box->Journal()->Redo());
    QCOMPARE(ItemsOf(*box), ItemsOf(*reference));
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
}

// A search told ahead answers as any other, however the searches that follow
// keep or break the order told, and however the list changed in between.
void tst_ListBox::searchesToldAheadAnswerAsOthers() {
    QFETCH(QStringList, told);
    QFETCH(QStringList, searched);
    QFETCH(bool, insertBetween);
    const QStringList items{"x", "ABC", "abd", "text 3", "Text 5", "abc"};
    auto box = MakeList(items);
    ModelList model;
    for (const QString& item : items) {
        model.Insert(-1, item.toStdString());
    }
    for (const QString& text : told) {
        HintSearch(*box, text.toStdString());
    }
    for (const QString& text : searched) {
        const std::string bytes = text.toStdString();
        if (insertBetween) {
            QCOMPARE(Insert(*box, 1, bytes), model.Insert(1, bytes));
        }
        for (const std::intptr_t start : {std::intptr_t{0}, std::intptr_t{-1}}) {
            QCOMPARE(Find(*box, start, bytes), model.Find(start, bytes));
        }
    }
    std::string why;
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
}

// Two texts whose folded forms share a hash lie in one run of the index's
// slots; a search for the text of the item just read, which finds its group
// by the item's hash, must not take the other text's group, nor must the
// removal that follows.
void tst_ListBox::searchForTheTextJustReadAmongEqualHashes() {
    std::unordered_map<uint32_t, std::string> seen;
    std::string first;
    std::string second;
    for (int k = 0; first.empty() && k < (1 << 22); ++k) {
        std::string text = "text " + std::to_string(k);
        const auto [at, fresh] = seen.emplace(CaseFolding::HashOf(text), text);
        if (!fresh) {
            first = at->second;
            second = text;
        }
    }
    QVERIFY(!first.empty());
    // Each text's group is first in the run once.
    for (const bool firstAhead : {true, false}) {
        const std::string& a = firstAhead ? first : second;
        const std::string& b = firstAhead ? second : first;
        auto box = MakeList({"x", QString::fromStdString(a), QString::fromStdString(b), "y",
                             QString::fromStdString(b)});
        QCOMPARE(Text(*box, 2), b);
        QCOMPARE(Find(*box, 0, b), LRESULT(2));
        QCOMPARE(Text(*box, 1), a);
        QCOMPARE(Find(*box, 0, a), LRESULT(1));
        QCOMPARE(Text(*box, 4), b);
        QCOMPARE(Find(*box, 0, b), LRESULT(2));
        QCOMPARE(SendMessageA(H(*box), LB_DELETESTRING, 4, 0), LRESULT(4));
        std::string why;
        QVERIFY2(box->CheckInvariants(&why), why.c_str());
        QCOMPARE(Find(*box, 2, b), LRESULT(2));
        QCOMPARE(Find(*box, 2, a), LRESULT(1));
    }
}

void tst_ListBox::removalStepsAnswerAsTheModel_data() {
    QTest::addColumn<QStringList>("items");
    QStringList sameOrder;
    QStringList reversed;
    QStringList none;
    for (int k = 0; k < 200; ++k) {
        sameOrder << QStringLiteral("text %1").arg(k);
        reversed << QStringLiteral("text %1").arg(k);
        none << QStringLiteral("text %1").arg(k);
    }
    for (int k = 0; k < 200; ++k) {
        sameOrder << QStringLiteral("TEXT %1").arg(k);
        reversed << QStringLiteral("Text %1").arg(199 - k);
    }
    QTest::newRow("copies in the same order, beyond the scans' budget") << sameOrder;
    QTest::newRow("copies in reverse order") << reversed;
    QTest::newRow("no copies") << none;
    QStringList one;
    for (int k = 0; k < 50; ++k) {
        one << (k % 2 == 0 ? "a" : "A");
    }
    QTest::newRow("one text") << one;
    QRandomGenerator random(5);
    QStringList mixed;
    for (int k = 0; k < 400; ++k) {
        const quint32 pick = random.bounded(61);
        mixed << (pick == 60 ? QString() : QStringLiteral("Word %1").arg(pick));
    }
    QTest::newRow("random, empty items among them") << mixed;
}

// The steps of a duplicate removal, each a read of item i, a search for its
// text from item 0 and the deletion of item i when another holds it: every
// answer as the model's, however far the index has been built.
void tst_ListBox::removalStepsAnswerAsTheModel() {
    QFETCH(QStringList, items);
    auto box = MakeList(items);
    ModelList model;
    for (const QString& item : items) {
        model.Insert(-1, item.toStdString());
    }
    std::intptr_t count = model.Count();
    std::intptr_t i = 0;
    while (i < count) {
        const std::string text = Text(*box, i);
        QCOMPARE(text, model.items[static_cast<size_t>(i)]);
        if (text.empty()) {
            ++i;
            continue;
        }
        const LRESULT found = Find(*box, 0, text);
        QCOMPARE(found, model.Find(0, text));
        if (found == i) {
            ++i;
        } else {
            QCOMPARE(SendMessageA(H(*box), LB_DELETESTRING, static_cast<WPARAM>(i), 0),
                     model.Delete(i));
            --count;
        }
    }
    QCOMPARE(ItemsOf(*box).size(), model.items.size());
    std::string why;
    QVERIFY2(box->CheckInvariants(&why), why.c_str());
    for (const std::string& text : model.items) {
        QCOMPARE(Find(*box, -1, text), model.Find(-1, text));
    }
}

#include "tst_listbox.moc"
