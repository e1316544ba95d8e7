// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "BoundList.h"
#include "DemoWindow/Form1.h"
#include "ListExtension/clsLB.h"
#include "Platform/Document/ListDocument.h"
#include "Platform/ListJournal.h"
#include "Platform/Screen.h"
#include "TestWindows.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QToolTip>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>

namespace {

// Counts the passes of the event loop: an event that posts itself again is
// handled once by every pass. Each pass it handles lasts longer than the
// removal's time slice, so that a removal that yields at every step makes a
// pass at every step.
class YieldCounter : public QObject {
public:
    YieldCounter() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            ++count;
            QThread::usleep(1500);
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            return true;
        }
        return QObject::event(event);
    }
    int count = 0;
};

// A window that records its popup menus instead of opening them.
class RecordingForm : public Form {
public:
    void PopupMenu(QMenu& Menu) override {
        menus << &Menu;
        selectedAtPopup = selection ? selection() : -2;
    }
    QList<QMenu*> menus;
    std::function<int()> selection;
    int selectedAtPopup = -2;
};

class RecordingForm1 : public Form1 {
public:
    void PopupMenu(QMenu& Menu) override { menus << &Menu; }
    QList<QMenu*> menus;
};

float RowCenterTwips(const ListBox& box, int row) {
    return static_cast<float>((row * box.RowHeight() + box.RowHeight() / 2) *
                              Screen::TwipsPerPixelY());
}

// Calls pressed on each key press that reaches the object it filters.
class KeyRecorder : public QObject {
public:
    explicit KeyRecorder(std::function<void()> pressed) : m_pressed(std::move(pressed)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            m_pressed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_pressed;
};

QStringList WithDuplicates(int count) {
    QStringList items;
    for (int i = 0; i < count; ++i) {
        items << (i % 2 == 0 ? QStringLiteral("line %1").arg(i / 2)
                             : QStringLiteral("LINE %1").arg(i / 4));
    }
    return items;
}

} // namespace

class tst_Extension : public QObject {
    Q_OBJECT

private slots:
    void removeDuplicates_data();
    void removeDuplicates();
    void removalOfAListTwiceOverIndexesItOnce();
    void removalYieldsAtEveryStep_data();
    void removalYieldsAtEveryStep();
    void removalSurvivesReentrantHandlers();
    void removalReportsProgressAndCancels_data();
    void removalReportsProgressAndCancels();
    void closingTheWindowStopsTheRemoval();
    void deletingTheWindowStopsTheRemoval();
    void yieldingRemovalKeepsTheWindowAlive();
    void removalKeepsTextsOfDifferentInvalidBytes();
    void removeAllDupsButton();

    void extendToolTip_data();
    void extendToolTip();
    void toolTipOnEmptyList();
    void toolTipOverflowThrows();
    void toolTipIsPlainTextAndFollowsThePointer();

    void rightClickMenu_data();
    void rightClickMenu();
    void rightButtonOpensTheRealMenu();
    void mouseUpCallsOnlyForTheRightButton_data();
    void mouseUpCallsOnlyForTheRightButton();

    void horizontalScroll_data();
    void horizontalScroll();
    void horizontalScrollIsNotRemeasured();
    void horizontalExtentOfAHugeItemSumsItsAdvances();
    void horizontalScrollCheckBox();
};

void tst_Extension::removeDuplicates_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty list") << QStringList{} << QStringList{};
    QTest::newRow("no duplicates") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
    QTest::newRow("a A a keeps the last") << QStringList{"a", "A", "a"} << QStringList{"a"};
    QTest::newRow("worked example") << QStringList{"red", "green", "Red", "blue", "green", "red"}
                                    << QStringList{"blue", "green", "red"};
    QTest::newRow("first copies stay from position 1")
        << QStringList{"x", "a", "", "b", "A", "b"} << QStringList{"x", "a", "", "b"};
    QTest::newRow("trailing space differs") << QStringList{"a", "a "} << QStringList{"a", "a "};
    QTest::newRow("empty items stay")
        << QStringList{"", "", "x", ""} << QStringList{"", "", "x", ""};
    QTest::newRow("spaces at position 0")
        << QStringList{"   ", "x", "   "} << QStringList{"x", "   "};
    QTest::newRow("spaces later") << QStringList{"y", "   ", "x", "   "}
                                  << QStringList{"y", "   ", "x"};
    const QString longText(300, QLatin1Char('q'));
    QTest::newRow("long items compared whole")
        << QStringList{"z", longText + "1", longText + "2", longText + "1"}
        << QStringList{"z", longText + "1", longText + "2"};
    // A text over a mebibyte, the block of the store of folded texts that the
    // search once kept, first and later.
    const QString mebibyte((1 << 20) - 15, QLatin1Char('m'));
    QTest::newRow("text over a key block first")
        << QStringList{mebibyte, "x", "X"} << QStringList{mebibyte, "x"};
    QTest::newRow("text over a key block later")
        << QStringList{"x", mebibyte, "y", mebibyte.toUpper(), "X"}
        << QStringList{"y", mebibyte.toUpper(), "X"};
    QTest::newRow("Unicode case folding")
        << QStringList{"k", "Straße", "STRASSE", "straße"} << QStringList{"k", "Straße", "STRASSE"};
    // Each step takes the second item of a group of hundreds, whose first
    // item stays: the index's fast path for the front of a group.
    QStringList interleaved{"x"};
    for (int k = 0; k < 300; ++k) {
        interleaved << (k % 2 == 0 ? "gG" : "Gg") << (k % 3 == 0 ? "hh" : "HH");
    }
    QTest::newRow("large groups, the front kept") << interleaved << QStringList{"x", "gG", "hh"};
}

void tst_Extension::removeDuplicates() {
    QFETCH(QStringList, items);
    QFETCH(QStringList, expected);
    for (const bool fastLag : {true, false}) {
        BoundList list(items);
        list.lb.RemoveDuplicateEntries(fastLag);
        QCOMPARE(list.Items(), expected);
        std::string why;
        QVERIFY2(list.box->CheckInvariants(&why), why.c_str());
        list.lb.RemoveDuplicateEntries(fastLag);
        QCOMPARE(list.Items(), expected);
    }
    // A removal of a list searched before and appended to since, which at
    // small sizes builds its search index as the start of its progress (it
    // once did so in one search, for seconds at millions of items), removes
    // what a removal of the same items in a fresh list removes.
    const SmallTuning small;
    BoundList fresh(expected + items);
    fresh.lb.RemoveDuplicateEntries(true);
    BoundList again(items);
    again.lb.RemoveDuplicateEntries(true);
    for (const QString& item : items) {
        again.lb.AddItem(item);
    }
    again.lb.RemoveDuplicateEntries(true);
    QCOMPARE(again.Items(), fresh.Items());
    std::string why;
    QVERIFY2(again.box->CheckInvariants(&why), why.c_str());
}

// Regression: each item of the first copy of a list held twice over is
// removed in turn from the front, and the search for each scanned the list
// as far as its copy, minutes at a million items. The removal builds the
// index once one of them scans, as a part of its progress: between the
// yields that follow, while the first copy goes, the index holds every item.
void tst_Extension::removalOfAListTwiceOverIndexesItOnce() {
    const SmallTuning small;
    constexpr int kOnce = 5000;
    QStringList once;
    for (int i = 0; i < kOnce; ++i) {
        once << QStringLiteral("item %1").arg(i);
    }
    for (const bool fastLag : {true, false}) {
        BoundList list(once + once);
        const ListDocument& document = list.box->Document();
        bool indexedWhileRemoving = false;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] {
            indexedWhileRemoving =
                indexedWhileRemoving ||
                (document.Count() > kOnce && document.IndexedCount() == document.Count());
        });
        sample.start(0);
        list.lb.RemoveDuplicateEntries(fastLag);
        sample.stop();
        QCOMPARE(list.Items(), once);
        QCOMPARE(document.IndexedCount(), int32_t(kOnce));
        QCOMPARE(indexedWhileRemoving, !fastLag);
        std::string why;
        QVERIFY2(list.box->CheckInvariants(&why), why.c_str());
    }
}

void tst_Extension::removalYieldsAtEveryStep_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("fastLag");
    QTest::addColumn<int>("yields");
    QTest::newRow("empty list, no yield") << QStringList{} << false << 0;
    QTest::newRow("one per item, when each pass outlasts a slice")
        << QStringList{"a", "b", "A", "c"} << false << 4;
    QTest::newRow("FastLag never yields") << QStringList{"a", "b", "A", "c"} << true << 0;
}

void tst_Extension::removalYieldsAtEveryStep() {
    QFETCH(QStringList, items);
    QFETCH(bool, fastLag);
    QFETCH(int, yields);
    BoundList list(items);
    YieldCounter counter;
    list.lb.RemoveDuplicateEntries(fastLag);
    QCOMPARE(counter.count, yields);
}

void tst_Extension::removalReportsProgressAndCancels_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("to the end") << false;
    QTest::newRow("cancelled at the first call") << true;
}

// The removal reports the items passed of those there were; a cancel stops
// it at its next step and keeps what it removed, as one undoable change.
void tst_Extension::removalReportsProgressAndCancels() {
    QFETCH(bool, cancel);
    // Long enough that the first call comes before the end.
    const QStringList items = WithDuplicates(400000);
    BoundList list(items);
    list.box->SetJournal(true);
    QList<QPair<qint64, qint64>> calls;
    list.lb.OnProgress([&](qint64 done, qint64 total) {
        calls.append({done, total});
        return !cancel;
    });
    list.lb.RemoveDuplicateEntries(true);
    QVERIFY(!calls.isEmpty());
    QCOMPARE(calls.first().second, qint64(items.size()));
    QCOMPARE(list.lb.Cancelled(), cancel);
    const qsizetype left = list.Items().size();
    if (cancel) {
        QCOMPARE(calls.size(), 1);
        QVERIFY(left < items.size());
        QVERIFY(left > items.size() / 2);
        QCoreApplication::processEvents();
        QVERIFY(list.box->Journal()->Undo());
        QCOMPARE(list.Items(), items);
    } else {
        QCOMPARE(calls.last(), qMakePair(qint64(items.size()), qint64(items.size())));
        QCOMPARE(left, items.size() / 2);
    }
}

// Handlers that run during the yields (another removal, inserts, removals,
// a clear-and-refill) neither crash the removal nor lose a text.
void tst_Extension::removalSurvivesReentrantHandlers() {
    const QStringList items = WithDuplicates(400);
    BoundList list(items);
    int step = 0;
    QTimer meddler;
    meddler.setInterval(0);
    QObject::connect(&meddler, &QTimer::timeout, [&] {
        ++step;
        if (step == 5) {
            list.lb.RemoveDuplicateEntries(false);
        } else if (step % 7 == 0) {
            list.lb.AddItem(QStringLiteral("line 3"), 0);
        } else if (step % 11 == 0) {
            list.lb.RemoveItem(list.lb.ListCount() - 1);
        }
    });
    meddler.start();
    list.lb.RemoveDuplicateEntries(false);
    meddler.stop();
    const QStringList after = list.Items();
    // Only the meddler's own removals from the end may take a text away.
    QVERIFY(FoldedTexts(after).size() >= FoldedTexts(items).size() - step / 11);
    list.lb.RemoveDuplicateEntries(true);
    QCOMPARE(FoldedTexts(list.Items()).size(), list.Items().size());
}

// Regression: closing the window while a removal yielded went on working on
// a window that was gone.
void tst_Extension::closingTheWindowStopsTheRemoval() {
    auto window = std::make_unique<Form1>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->cLB().Clear();
    const QStringList items = WithDuplicates(40000);
    for (const QString& item : items) {
        window->cLB().AddItem(item);
    }
    // Closed at the first yield of the removal.
    QTimer::singleShot(0, window.get(), [&] { window->close(); });
    window->Command4->click();
    QVERIFY(!window->isVisible());
    const QStringList after = ItemsOf(*window->List1);
    QVERIFY(after.size() >= items.size() - 2);
    QCOMPARE(FoldedTexts(after), FoldedTexts(items));
}

// Regression: deleting the window that owns the component from a handler
// during a yielding removal left the removal reading the freed component. The
// removal stops at the pass that deleted it: no pass follows.
void tst_Extension::deletingTheWindowStopsTheRemoval() {
    auto* window = new Form1;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (const QString& item : WithDuplicates(2000)) {
        window->cLB().AddItem(item);
    }
    const QPointer<Form1> watched(window);
    int yields = 0;
    QTimer deleter;
    deleter.setInterval(0);
    QObject::connect(&deleter, &QTimer::timeout, [&] {
        // Each pass outlasts the removal's time slice, so that every step
        // after it makes a pass.
        QThread::usleep(1500);
        if (++yields == 3) {
            delete window;
        }
    });
    deleter.start();
    window->Command4->click();
    deleter.stop();
    QVERIFY(watched.isNull());
    QCOMPARE(yields, 3);
}

// While a yielding removal runs, the window's status timer keeps ticking and
// a key press from the window system is handled, each at the step after it
// is due.
void tst_Extension::yieldingRemovalKeepsTheWindowAlive() {
    auto window = ActiveWindow();
    window->List1->setFocus();
    window->cLB().Clear();
    const QStringList items = WithDuplicates(40000);
    for (const QString& item : items) {
        window->cLB().AddItem(item);
    }
    QStringList shownAtTicks;
    int countAtKey = -1;
    // After the window's own handler, which brings the status labels up to
    // date; the second tick queues a key press as the window system does.
    QObject::connect(window->Timer1, &QTimer::timeout, window.get(), [&] {
        shownAtTicks << window->lblCount->text();
        if (shownAtTicks.size() == 2) {
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window->windowHandle(), QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
        }
    });
    KeyRecorder keys([&] { countAtKey = window->cLB().ListCount(); });
    window->List1->installEventFilter(&keys);
    window->Command4->click();
    const int after = window->cLB().ListCount();
    QCOMPARE(after, int(FoldedTexts(items).size()));
    const auto midway = [&](int count) { return count < items.size() && count > after; };
    QVERIFY2(std::any_of(shownAtTicks.cbegin(), shownAtTicks.cend(),
                         [&](const QString& shown) {
                             return midway(shown.mid(QStringLiteral("Count: ").size()).toInt());
                         }),
             qPrintable(shownAtTicks.join(QLatin1Char('|'))));
    QVERIFY2(midway(countAtKey), qPrintable(QString::number(countAtKey)));
}

// Regression: six distinct texts of invalid UTF-8 bytes left three items,
// since every invalid byte folded to U+FFFD.
void tst_Extension::removalKeepsTextsOfDifferentInvalidBytes() {
    const std::vector<std::string> six{"\xFF", "\xFE", "caf\xE9", "caf\xE8", "\xC3", "\xE2\x82"};
    for (const bool fastLag : {true, false}) {
        BoundList list({});
        for (const std::string& item : six) {
            SendMessageA(list.box->hWnd(), LB_INSERTSTRING, WPARAM(-1),
                         reinterpret_cast<LPARAM>(item.c_str()));
        }
        SendMessageA(list.box->hWnd(), LB_INSERTSTRING, WPARAM(-1),
                     reinterpret_cast<LPARAM>("CAF\xE9"));
        list.lb.RemoveDuplicateEntries(fastLag);
        QCOMPARE(list.lb.ListCount(), 6);
        // The last copy, equal to item 2 apart from case, is the one removed.
        for (size_t k = 0; k < six.size(); ++k) {
            std::string text(six[k].size() + 1, '\0');
            SendMessageA(list.box->hWnd(), LB_GETTEXT, WPARAM(k),
                         reinterpret_cast<LPARAM>(text.data()));
            text.resize(six[k].size());
            QCOMPARE(text, six[k]);
        }
    }
}

void tst_Extension::removeAllDupsButton() {
    auto window = std::make_unique<Form1>();
    window->show();
    const QStringList initial = ItemsOf(*window->List1);
    window->Command4->click();
    QCOMPARE(ItemsOf(*window->List1), initial);
    window->cLB().AddItem(QStringLiteral("THIS IS A NORMAL LISTBOX."));
    window->Command4->click();
    QCOMPARE(ItemsOf(*window->List1), initial.mid(1) + QStringList{"THIS IS A NORMAL LISTBOX."});
}

void tst_Extension::extendToolTip_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<float>("x");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("tip");
    QTest::newRow("item 0") << 0 << 30.0f << 0 << "first";
    QTest::newRow("trailing spaces kept") << 0 << 30.0f << 1 << "spaces  ";
    QTest::newRow("empty item gives empty text") << 0 << 30.0f << 2 << "";
    QTest::newRow("one character") << 0 << 30.0f << 3 << "c";
    QTest::newRow("long item whole") << 0 << 30.0f << 4 << QString(400, QLatin1Char('L'));
    QTest::newRow("button held changes nothing") << 1 << 30.0f << 0 << "before";
    QTest::newRow("left of the list") << 0 << -22.5f << 0 << "";
    QTest::newRow("-7.5 twips rounds to pixel 0") << 0 << -7.5f << 0 << "first";
}

void tst_Extension::extendToolTip() {
    QFETCH(int, button);
    QFETCH(float, x);
    QFETCH(int, row);
    QFETCH(QString, tip);
    BoundList list({"first", "spaces  ", "", "c", QString(400, QLatin1Char('L'))});
    list.box->ToolTipText(QStringLiteral("before"));
    list.lb.ExtendToolTip(static_cast<int16_t>(button), x, RowCenterTwips(*list.box, row));
    QCOMPARE(list.box->toolTip(), tip);
}

void tst_Extension::toolTipOnEmptyList() {
    BoundList list({});
    list.box->ToolTipText(QStringLiteral("before"));
    list.lb.ExtendToolTip(0, 30, 30);
    QCOMPARE(list.box->toolTip(), QString());
}

void tst_Extension::toolTipOverflowThrows() {
    BoundList list({"a"});
    list.box->ToolTipText(QStringLiteral("before"));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, list.lb.ExtendToolTip(0, 1e12f, 0));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, list.lb.ExtendToolTip(0, 0, 40000 * 15.0f));
    QCOMPARE(list.box->toolTip(), QStringLiteral("before"));
}

void tst_Extension::toolTipIsPlainTextAndFollowsThePointer() {
    BoundList list({"<b>bold</b>", "second"});
    list.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.form.get()));
    list.lb.ExtendToolTip(0, 30, RowCenterTwips(*list.box, 0));
    QCOMPARE(list.box->toolTip(), QStringLiteral("<b>bold</b>"));
    const QPoint local(10, list.box->RowHeight() / 2);
    QHelpEvent help(QEvent::ToolTip, local, list.box->viewport()->mapToGlobal(local));
    QCoreApplication::sendEvent(list.box->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;")));
    list.lb.ExtendToolTip(0, 30, RowCenterTwips(*list.box, 1));
    QTRY_VERIFY(QToolTip::text().contains(QStringLiteral("second")));
    list.lb.ExtendToolTip(0, -300, 0);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void tst_Extension::rightClickMenu_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<float>("x");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("opened");
    const QStringList abc{"a", "b", "c"};
    QTest::newRow("over item 1") << abc << 30.0f << 1 << 1 << true;
    QTest::newRow("over item 0") << abc << 30.0f << 0 << 0 << true;
    QTest::newRow("left of the list") << abc << -60.0f << 1 << -1 << false;
    QTest::newRow("empty list") << QStringList{} << 30.0f << 0 << -1 << false;
}

void tst_Extension::rightClickMenu() {
    QFETCH(QStringList, items);
    QFETCH(float, x);
    QFETCH(int, row);
    QFETCH(int, selected);
    QFETCH(bool, opened);
    RecordingForm form;
    auto* box = MakeList(items).release();
    box->setParent(&form);
    box->setGeometry(0, 0, 200, 100);
    clsLB lb;
    lb.BindList(box);
    form.selection = [&] { return lb.ListIndex(); };
    QMenu menu;
    lb.RightClickMenu(form, menu, x, RowCenterTwips(*box, row));
    QCOMPARE(form.menus.size(), opened ? 1 : 0);
    QCOMPARE(lb.ListIndex(), selected);
    if (opened) {
        QCOMPARE(form.menus.at(0), &menu);
        QCOMPARE(form.selectedAtPopup, selected);
    }
}

void tst_Extension::rightButtonOpensTheRealMenu() {
    auto window = std::make_unique<Form1>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget* viewport = window->List1->viewport();
    const QPoint at(20, window->List1->RowHeight() * 2 + 2);
    QPointer<QWidget> shown;
    QTimer::singleShot(50, [&] {
        shown = QApplication::activePopupWidget();
        if (shown) {
            shown->close();
        }
    });
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QCOMPARE(window->cLB().ListIndex(), 2);
    QCOMPARE(shown.data(), window->mnuMenu);
    QCOMPARE(window->mnuMenu->actions().size(), 3);
    QCOMPARE(window->mnuM2->text(), QStringLiteral("Menu Item 2"));
}

void tst_Extension::mouseUpCallsOnlyForTheRightButton_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("menus");
    QTest::newRow("left") << 1 << 0;
    QTest::newRow("right") << 2 << 1;
    QTest::newRow("middle") << 4 << 0;
}

void tst_Extension::mouseUpCallsOnlyForTheRightButton() {
    QFETCH(int, button);
    QFETCH(int, menus);
    RecordingForm1 window;
    window.List1_MouseUp(static_cast<int16_t>(button), 0, 30, RowCenterTwips(*window.List1, 1));
    QCOMPARE(window.menus.size(), menus);
    QCOMPARE(window.cLB().ListIndex(), menus > 0 ? 1 : -1);
}

void tst_Extension::horizontalScroll_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("measured");
    QTest::newRow("empty list measures a space") << QStringList{} << "";
    QTest::newRow("most characters, not widest") << QStringList{"WWWWW", "iiiiii"} << "iiiiii";
    QTest::newRow("first of equal length") << QStringList{"iii", "WWW"} << "iii";
    QTest::newRow("longest in the middle") << QStringList{"ab", "abcdef", "abc"} << "abcdef";
    // Characters count, not bytes: only items with more bytes are counted.
    QTest::newRow("more bytes, fewer characters")
        << QStringList{"abcde", "\u00e4\u00e4\u00e4\u00e4"} << "abcde";
    QTest::newRow("as many characters in more bytes")
        << QStringList{"abcde", "\u00e4\u00e4\u00e4\u00e4\u00e4"} << "abcde";
    QTest::newRow("more UTF-16 units than the first")
        << QStringList{"abc", QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80")}
        << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
}

void tst_Extension::horizontalScroll() {
    QFETCH(QStringList, items);
    QFETCH(QString, measured);
    BoundList list(items);
    QFont font = list.form->font();
    font.setPointSize(13);
    list.form->setFont(font);
    QVERIFY(!list.lb.HorizontalScroll());
    list.lb.HorizontalScroll(true);
    QVERIFY(list.lb.HorizontalScroll());
    const double twips = std::nearbyint(QFontMetricsF(font).horizontalAdvance(measured + ' ') *
                                        Screen::TwipsPerPixelX());
    const auto expected = static_cast<LRESULT>(std::nearbyint(twips / Screen::TwipsPerPixelX()));
    QCOMPARE(SendMessageA(list.box->hWnd(), LB_GETHORIZONTALEXTENT, 0, 0), expected);
    list.lb.HorizontalScroll(false);
    QVERIFY(!list.lb.HorizontalScroll());
    QCOMPARE(SendMessageA(list.box->hWnd(), LB_GETHORIZONTALEXTENT, 0, 0), LRESULT(0));
}

// Regression: the extent of a 100,000,000-character item took 10.8 s and
// printed thousands of "Unable to allocate space for place-holder glyph"
// warnings. Over a million characters it is the sum of the characters'
// advances.
void tst_Extension::horizontalExtentOfAHugeItemSumsItsAdvances() {
    const QString huge = QStringLiteral("x\u00e9").repeated(1'000'000);
    BoundList list({"short", huge});
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    list.lb.HorizontalScroll(true);
    const QFontMetricsF metrics(list.form->font());
    const double width = 1'000'000 * (metrics.horizontalAdvance(QLatin1Char('x')) +
                                      metrics.horizontalAdvance(QChar(0xe9))) +
                         metrics.horizontalAdvance(QLatin1Char(' '));
    QCOMPARE(SendMessageA(list.box->hWnd(), LB_GETHORIZONTALEXTENT, 0, 0),
             static_cast<LRESULT>(std::nearbyint(width)));
}

void tst_Extension::horizontalScrollIsNotRemeasured() {
    BoundList list({"short", "a little longer"});
    list.lb.HorizontalScroll(true);
    const LRESULT extent = SendMessageA(list.box->hWnd(), LB_GETHORIZONTALEXTENT, 0, 0);
    list.lb.AddItem(QString(200, QLatin1Char('W')));
    QCOMPARE(SendMessageA(list.box->hWnd(), LB_GETHORIZONTALEXTENT, 0, 0), extent);
    list.lb.HorizontalScroll(true);
    QVERIFY(SendMessageA(list.box->hWnd(), LB_GETHORIZONTALEXTENT, 0, 0) > extent);
}

void tst_Extension::horizontalScrollCheckBox() {
    auto window = std::make_unique<Form1>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QScrollBar* bar = window->List1->horizontalScrollBar();
    QVERIFY(!bar->isVisible());
    QTest::mouseClick(window->ckHScroll, Qt::LeftButton);
    QCOMPARE(Form1::Value(window->ckHScroll), 1);
    QVERIFY(SendMessageA(window->List1->hWnd(), LB_GETHORIZONTALEXTENT, 0, 0) >
            window->List1->viewport()->width());
    QTRY_VERIFY(bar->isVisible());
    QTest::mouseClick(window->ckHScroll, Qt::LeftButton);
    QCOMPARE(SendMessageA(window->List1->hWnd(), LB_GETHORIZONTALEXTENT, 0, 0), LRESULT(0));
    QTRY_VERIFY(!bar->isVisible());
}

QTEST_MAIN(tst_Extension)
#include "tst_extension.moc"
