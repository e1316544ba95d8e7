// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// The list document on its own: what its signals announce and the work it
// leaves to event-loop passes. Links only the document, the store and the
// queue of that work.

#include "Platform/Document/ListDocument.h"
#include "Platform/Document/StoreDisposal.h"
#include "Platform/Store/StoreTuning.h"
#include "SmallTuning.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Edit = std::function<void(ListDocument&)>;

void Append(ListDocument& document, int count) {
    for (int i = 0; i < count; ++i) {
        document.Insert(document.Count(), "item");
    }
}

} // namespace

class tst_Document : public QObject {
    Q_OBJECT

private slots:
    void oneSignalABlock_data();
    void oneSignalABlock();
    void eachChangeOutsideABlockIsAnnounced();
    void restoreIsOneReset();
    void appendIsOneRun_data();
    void appendIsOneRun();
    void largeClearIsFreedBetweenPasses();
    void largeRemovalIsTidiedBetweenPasses_data();
    void largeRemovalIsTidiedBetweenPasses();
    void largeDroppedIndexIsFreedBetweenPasses();
    void searchLeavesTheIndexToPasses_data();
    void searchLeavesTheIndexToPasses();
    void removalFromTheFrontReadiesTheIndexOnceASearchScans();
};

void tst_Document::oneSignalABlock_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::newRow("appends") << Edit([](ListDocument& d) { Append(d, 3); })
                             << QStringLiteral("inserted") << 5 << 3;
    QTest::newRow("inserts within the run") << Edit([](ListDocument& d) {
        d.Insert(2, "a");
        d.Insert(3, "b");
        d.Insert(2, "c");
    }) << QStringLiteral("inserted") << 2 << 3;
    QTest::newRow("removals at one index") << Edit([](ListDocument& d) {
        d.Remove(1);
        d.Remove(1);
    }) << QStringLiteral("removed") << 1 << 2;
    QTest::newRow("removals backwards") << Edit([](ListDocument& d) {
        d.Remove(3);
        d.Remove(2);
        d.Remove(1);
    }) << QStringLiteral("removed") << 1 << 3;
    QTest::newRow("an insert and a removal") << Edit([](ListDocument& d) {
        d.Insert(0, "a");
        d.Remove(3);
    }) << QStringLiteral("reset") << 0 << 0;
    QTest::newRow("removals apart") << Edit([](ListDocument& d) {
        d.Remove(0);
        d.Remove(2);
    }) << QStringLiteral("reset") << 0
                                    << 0;
    QTest::newRow("a clear") << Edit([](ListDocument& d) {
        d.Insert(0, "a");
        d.Clear();
    }) << QStringLiteral("reset")
                             << 0 << 0;
    QTest::newRow("nothing") << Edit([](ListDocument& d) { d.Remove(99); }) << QString() << 0 << 0;
}

// Every change of a block is announced in one signal as the block ends.
void tst_Document::oneSignalABlock() {
    QFETCH(Edit, edit);
    QFETCH(QString, signal);
    QFETCH(int, first);
    QFETCH(int, count);
    ListDocument document;
    Append(document, 5);
    QSignalSpy inserted(&document, &ListDocument::itemsInserted);
    QSignalSpy removed(&document, &ListDocument::itemsRemoved);
    QSignalSpy reset(&document, &ListDocument::reset);
    document.BeginChange();
    document.BeginChange();
    edit(document);
    document.EndChange();
    QCOMPARE(inserted.size() + removed.size() + reset.size(), 0);
    document.EndChange();
    QCOMPARE(inserted.size(), signal == QLatin1String("inserted") ? 1 : 0);
    QCOMPARE(removed.size(), signal == QLatin1String("removed") ? 1 : 0);
    QCOMPARE(reset.size(), signal == QLatin1String("reset") ? 1 : 0);
    const QSignalSpy& ranged = signal == QLatin1String("inserted") ? inserted : removed;
    if (!ranged.isEmpty()) {
        QCOMPARE(ranged.at(0).at(0).toInt(), first);
        QCOMPARE(ranged.at(0).at(1).toInt(), count);
    }
}

void tst_Document::eachChangeOutsideABlockIsAnnounced() {
    ListDocument document;
    QSignalSpy inserted(&document, &ListDocument::itemsInserted);
    QSignalSpy removed(&document, &ListDocument::itemsRemoved);
    QSignalSpy selection(&document, &ListDocument::selectionMoved);
    Append(document, 3);
    QCOMPARE(inserted.size(), 3);
    QVERIFY(document.Select(2));
    QCOMPARE(selection.size(), 1);
    QVERIFY(document.Remove(0));
    QCOMPARE(removed.size(), 1);
    // The selection followed its item.
    QCOMPARE(selection.size(), 2);
    QCOMPARE(selection.at(1).at(0).toInt(), 1);
    QVERIFY(!document.Remove(5));
    QCOMPARE(removed.size(), 1);
}

void tst_Document::restoreIsOneReset() {
    ListDocument document;
    Append(document, 4);
    QSignalSpy inserted(&document, &ListDocument::itemsInserted);
    QSignalSpy removed(&document, &ListDocument::itemsRemoved);
    QSignalSpy reset(&document, &ListDocument::reset);
    document.BeginRestore();
    std::string texts;
    intptr_t data = 0;
    QVERIFY(document.TakeItem(0, texts, data));
    QVERIFY(document.PutItem(3, texts, data));
    QCOMPARE(reset.size(), 0);
    document.EndRestore();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(inserted.size() + removed.size(), 0);
    QCOMPARE(document.Count(), 4);
}

void tst_Document::appendIsOneRun_data() {
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("restoring");
    QTest::newRow("unchecked") << false << false;
    QTest::newRow("checked") << true << false;
    QTest::newRow("during a restore") << false << true;
}

// A run of appends is watched and announced once, for the texts it added;
// checked, a text that an item or an earlier text of the run holds apart
// from letter case is left out; during a restore nothing is added.
void tst_Document::appendIsOneRun() {
    QFETCH(bool, checked);
    QFETCH(bool, restoring);
    ListDocument document;
    QVERIFY(document.Insert(0, "pear"));
    QSignalSpy inserted(&document, &ListDocument::itemsInserted);
    std::vector<std::pair<int32_t, int32_t>> watched;
    document.Watch([&](int32_t first, int32_t count) { watched.emplace_back(first, count); });
    const std::vector<std::string_view> texts = {"fig", "PEAR", "Fig", "kiwi"};
    std::vector<int32_t> places;
    if (restoring) {
        document.BeginRestore();
    }
    const size_t taken = document.Append(texts, checked ? &texts : nullptr, places);
    if (restoring) {
        document.EndRestore();
        QCOMPARE(taken, texts.size());
        QCOMPARE(places, std::vector<int32_t>(texts.size(), ListDocument::kNotAdded));
        QCOMPARE(document.Count(), 1);
        return;
    }
    QCOMPARE(taken, texts.size());
    const std::vector<int32_t> expected =
        checked ? std::vector<int32_t>{1, ListDocument::kLeftOut, ListDocument::kLeftOut, 2}
                : std::vector<int32_t>{1, 2, 3, 4};
    QCOMPARE(places, expected);
    const int32_t added = checked ? 2 : 4;
    QCOMPARE(document.Count(), 1 + added);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][0].value<int32_t>(), 1);
    QCOMPARE(inserted[0][1].value<int32_t>(), added);
    QCOMPARE(watched, (std::vector<std::pair<int32_t, int32_t>>{{1, added}}));
    QCOMPARE(document.FindExact(-1, "KIWI"), document.Count() - 1);
}

// A clear of a store of millions of items gives it back a part each
// event-loop pass: the list is empty at once, the memory goes over a few
// passes, and a document destroyed meanwhile leaves nothing behind.
void tst_Document::largeClearIsFreedBetweenPasses() {
    const int32_t count = StoreTuning::Current().deferredFrom + 1000;
    {
        ListDocument document;
        document.BeginChange();
        for (int32_t i = 0; i < count; ++i) {
            document.Insert(i, "an item of the list");
        }
        document.EndChange();
        document.Clear();
        QCOMPARE(document.Count(), 0);
        QCOMPARE(StoreDisposal::Pending(), 1);
        QVERIFY(document.Insert(0, "new"));
        QCOMPARE(document.Text(0), std::string_view("new"));
        QTRY_COMPARE(StoreDisposal::Pending(), 0);
        std::string why;
        QVERIFY2(document.CheckInvariants(&why), why.c_str());
        // A document dropped with its large store, and the application's
        // disposal ending with stores pending, free everything (the
        // sanitizer build's leak check).
        for (int32_t i = 1; i < count; ++i) {
            document.Insert(i, "again");
        }
    }
    QCOMPARE(StoreDisposal::Pending(), 1);
}

void tst_Document::largeRemovalIsTidiedBetweenPasses_data() {
    QTest::addColumn<QString>("midway");
    QTest::newRow("no edit") << QString();
    QTest::newRow("an insert at the start") << QStringLiteral("insert");
    QTest::newRow("a removal") << QStringLiteral("remove");
    QTest::newRow("an append") << QStringLiteral("append");
    QTest::newRow("searches readied") << QStringLiteral("prepare");
}

// The renumbering after a change block that removed a third of a list's
// items runs a part each event-loop pass, and edits and searches meanwhile
// go on beside it and find the list as it should be.
void tst_Document::largeRemovalIsTidiedBetweenPasses() {
    QFETCH(QString, midway);
    const SmallTuning small;
    const int32_t count = 303;
    ListDocument document;
    document.BeginChange();
    for (int32_t i = 0; i < count; ++i) {
        document.Insert(i, std::to_string(i));
    }
    document.EndChange();
    QVERIFY(!document.RenumberingUnderWay());
    document.BeginChange();
    // Every third item, the last first.
    for (int32_t i = (count - 1) / 3 * 3; i >= 0; i -= 3) {
        document.Remove(i);
    }
    document.EndChange();
    QCOMPARE(document.Count(), 202);
    QVERIFY(document.RenumberingUnderWay());
    QCOMPARE(document.Text(0), std::string_view("1"));
    QCoreApplication::processEvents();
    QVERIFY(document.RenumberingUnderWay());
    int32_t seven = 4;
    if (midway == QLatin1String("insert")) {
        QVERIFY(document.Insert(0, "0"));
        QVERIFY(document.RenumberingUnderWay());
        seven = 5;
    } else if (midway == QLatin1String("remove")) {
        QVERIFY(document.Remove(0));
        QVERIFY(document.RenumberingUnderWay());
        seven = 3;
    } else if (midway == QLatin1String("append")) {
        QVERIFY(document.Insert(document.Count(), "appended"));
        QVERIFY(document.RenumberingUnderWay());
    } else if (midway == QLatin1String("prepare")) {
        while (!document.PrepareSearches(false, 1 << 16)) {
        }
        QVERIFY(document.RenumberingUnderWay());
        QCOMPARE(document.IndexedCount(), document.Count());
    }
    QTRY_VERIFY(!document.RenumberingUnderWay());
    QCOMPARE(document.FindExact(-1, "7"), seven);
    if (midway == QLatin1String("append")) {
        QCOMPARE(document.FindExact(-1, "APPENDED"), document.Count() - 1);
    }
    std::string why;
    QVERIFY2(document.CheckInvariants(&why), why.c_str());
}

void tst_Document::largeDroppedIndexIsFreedBetweenPasses() {
    // The stores of the tests before.
    QTRY_COMPARE(StoreDisposal::Pending(), 0);
    ListDocument document;
    document.BeginChange();
    for (int32_t i = 0; i < StoreTuning::Current().deferredFrom; ++i) {
        document.Insert(i, std::to_string(i));
    }
    document.EndChange();
    QCOMPARE(document.FindExact(-1, "12"), 12);
    document.DropIndex();
    QCOMPARE(StoreDisposal::Pending(), 1);
    QCOMPARE(document.FindExact(12, "12"), 12);
    QTRY_COMPARE(StoreDisposal::Pending(), 0);
    std::string why;
    QVERIFY2(document.CheckInvariants(&why), why.c_str());
}

void tst_Document::searchLeavesTheIndexToPasses_data() {
    QTest::addColumn<int>("indexed");
    QTest::newRow("none indexed") << 0;
    QTest::newRow("some indexed") << 20;
}

// Regression: the first search after many appends added every one of them
// to the search index in one call, for seconds at millions of items. It
// scans them instead, and the index is built a part each pass, none while a
// change block is open; a run of searches readies it first, a part a call.
void tst_Document::searchLeavesTheIndexToPasses() {
    QFETCH(int, indexed);
    const SmallTuning small;
    ListDocument document;
    for (int i = 0; i < indexed; ++i) {
        document.Insert(i, "early " + std::to_string(i));
    }
    QCOMPARE(document.FindExact(-1, "early 3"), indexed > 3 ? 3 : -1);
    QCOMPARE(document.IndexedCount(), indexed);
    for (int i = 0; i < 200; ++i) {
        document.Insert(document.Count(), "late " + std::to_string(i));
    }
    QCOMPARE(document.FindExact(-1, "LATE 150"), indexed + 150);
    QCOMPARE(document.IndexedCount(), indexed);
    document.BeginChange();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    QCOMPARE(document.IndexedCount(), indexed);
    document.EndChange();
    QTRY_COMPARE(document.IndexedCount(), document.Count());
    QCOMPARE(document.FindExact(0, "late 0"), indexed);

    // A run of searches of the items' own texts from the first on needs no
    // index while none is built; any other is built a part a call.
    ListDocument other;
    for (int i = 0; i < 100; ++i) {
        other.Insert(i, std::to_string(i));
    }
    QVERIFY(other.PrepareSearches(true, 16));
    QCOMPARE(other.IndexedCount(), 0);
    int calls = 1;
    while (!other.PrepareSearches(false, 16)) {
        ++calls;
    }
    QCOMPARE(calls, 7);
    QCOMPARE(other.IndexedCount(), 100);
}

// Regression: a duplicate removal of a list never searched that holds its
// items twice over removes each item of the first copy in turn from the
// front, and each of those searches scanned the list as far as the copy:
// minutes at a million items. Once one of them scans, readying the searches
// builds the index, and the rest find the copies through it.
void tst_Document::removalFromTheFrontReadiesTheIndexOnceASearchScans() {
    const SmallTuning small;
    constexpr int32_t kHalf = 150;
    ListDocument document;
    for (int copy = 0; copy < 2; ++copy) {
        for (int32_t i = 0; i < kHalf; ++i) {
            document.Insert(document.Count(), "item " + std::to_string(i));
        }
    }
    QVERIFY(document.PrepareSearches(true, 16));
    QCOMPARE(document.IndexedCount(), 0);
    int32_t readyAt = -1;
    for (int32_t step = 0; step < kHalf; ++step) {
        // As a duplicate removal steps: the first item read, its text searched
        // for from item 0 on, found further on, and the item removed.
        const std::string text(document.Text(0));
        QCOMPARE(document.FindExact(0, text), kHalf);
        QVERIFY(document.Remove(0));
        while (!document.PrepareSearches(true, 16)) {
        }
        if (readyAt < 0 && document.IndexedCount() == document.Count()) {
            readyAt = step;
        }
    }
    QVERIFY2(readyAt >= 0 && readyAt < kHalf / 2, std::to_string(readyAt).c_str());
    std::string why;
    QVERIFY2(document.CheckInvariants(&why), why.c_str());
}

QTEST_GUILESS_MAIN(tst_Document)
#include "tst_document.moc"
