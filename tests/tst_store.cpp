// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// The item store on its own, against plain containers: links only the store.

#include "Platform/Store/CaseFolding.h"
#include "Platform/Store/CountedTree.h"
#include "Platform/Store/FreeIds.h"
#include "Platform/Store/GrowingArray.h"
#include "Platform/Store/LeafPool.h"
#include "Platform/Store/ListItems.h"
#include "Platform/Store/PagedArray.h"
#include "Platform/Store/SelectionRuns.h"
#include "Platform/Store/StoreTuning.h"
#include "Platform/Store/TextIndex.h"
#include "SmallTuning.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The reference: the texts in a vector, and the positions of each folded
// text in a multimap, searched as the store searches.
struct Model {
    std::vector<std::string> texts;
    std::vector<intptr_t> values;
    int32_t selected = -1;

    void Insert(int32_t position, const std::string& text) {
        texts.insert(texts.begin() + position, text);
        values.insert(values.begin() + position, 0);
        if (selected >= position) {
            ++selected;
        }
    }
    void Remove(int32_t index) {
        texts.erase(texts.begin() + index);
        values.erase(values.begin() + index);
        if (selected == index) {
            selected = -1;
        } else if (selected > index) {
            --selected;
        }
    }
    int32_t Count() const { return static_cast<int32_t>(texts.size()); }

    // The first item from the one after start on, then from 0 up to start,
    // whose text starts with prefix by whole folded characters.
    int32_t FindPrefix(int32_t start, const std::string& prefix) const {
        const std::u32string key = CaseFolding::KeyOf(prefix);
        if (start < 0 || start >= Count()) {
            start = -1;
        }
        for (int32_t k = 1; k <= Count(); ++k) {
            const int32_t i = static_cast<int32_t>((int64_t{start} + k) % Count());
            if (CaseFolding::StartsWithKey(texts[static_cast<size_t>(i)], key)) {
                return i;
            }
        }
        return -1;
    }

    // From the item after start to the end, then from 0 up to start.
    int32_t FindExact(int32_t start, const std::string& text) const {
        std::multimap<std::string, int32_t> byFold;
        for (int32_t i = 0; i < Count(); ++i) {
            byFold.emplace(CaseFolding::Fold(texts[static_cast<size_t>(i)]), i);
        }
        const auto [first, last] = byFold.equal_range(CaseFolding::Fold(text));
        if (start < 0 || start >= Count()) {
            start = -1;
        }
        int32_t best = -1;
        int64_t bestDistance = INT64_MAX;
        for (auto it = first; it != last; ++it) {
            const int64_t distance = (int64_t(it->second) - start - 1 + Count()) % Count();
            if (distance < bestDistance) {
                bestDistance = distance;
                best = it->second;
            }
        }
        return best;
    }
};

std::string RandomText(QRandomGenerator& random) {
    static const char* const pool[] = {"a",      "A",       "b",    "ab",      "AB",
                                       "Straße", "STRASSE", "\xFF", "caf\xE9", "CAF\xC9",
                                       "",       "x y",     "xy"};
    std::string text = pool[random.bounded(int(std::size(pool)))];
    if (random.bounded(4) == 0) {
        text += pool[random.bounded(int(std::size(pool)))];
    }
    return text;
}

// Fills items and model with 6,000 texts of the pool, each ending in one of
// kinds numbers, builds the index whole and takes out 2,500 items at random,
// leaving the renumbering to the caller: a quarter of the ids and more are
// free, with indexed items to move down.
void MakeSparse(ListItems& items, Model& model, QRandomGenerator& random, int kinds) {
    items.LeaveRenumberingToOwner(true);
    for (int32_t i = 0; i < 6000; ++i) {
        const std::string text = RandomText(random) + std::to_string(i % kinds);
        QVERIFY(items.Insert(i, text));
        model.Insert(i, text);
    }
    while (!items.IndexSome(1 << 16)) {
    }
    QCOMPARE(items.FindExact(-1, "b1"), model.FindExact(-1, "b1"));
    for (int k = 0; k < 2500; ++k) {
        const int32_t index = random.bounded(model.Count());
        QVERIFY(items.Remove(index));
        model.Remove(index);
    }
}

// Checks that items hold the model's texts and values, and that a search
// for each of texts, from the first item, the middle and the last, answers
// as the model's.
void AnswersAsTheModel(ListItems& items, const Model& model,
                       std::initializer_list<const char*> texts) {
    QCOMPARE(items.Count(), model.Count());
    for (int32_t i = 0; i < model.Count(); ++i) {
        QCOMPARE(std::string(items.Text(i)), model.texts[size_t(i)]);
        QCOMPARE(items.Data(i), model.values[size_t(i)]);
    }
    for (const char* text : texts) {
        for (const int32_t start : {-1, 0, model.Count() / 2, model.Count() - 1}) {
            QCOMPARE(items.FindExact(start, text), model.FindExact(start, text));
        }
    }
}

} // namespace

class tst_Store : public QObject {
    Q_OBJECT

private slots:
    void fold_data();
    void fold();
    void foldAndHashAgree_data();
    void foldAndHashAgree();
    void treeDifferential_data();
    void treeDifferential();
    void scanTestsEveryHead_data();
    void scanTestsEveryHead();
    void differential_data();
    void differential();
    void blockBoundaries_data();
    void blockBoundaries();
    void groupOutlivesItsFirstTexts_data();
    void groupOutlivesItsFirstTexts();
    void compareFollowsFoldedCharacters();
    void upperBoundFindsThePlaceInOrder();
    void releaseSomeFreesATreeInParts();
    void takenIndexIsFreedInParts();
    void indexSplitsAndShrinksItsTables();
    void staleRanksStayOutOfSweptSlots();
    void rankMovedBehindTheSweepIsTakenOut();
    void leafPoolGivesBackEmptySlabs();
    void leafPoolNumbersOutliveOtherSlabs();
    void pagedArrayHoldsEntriesAcrossPages_data();
    void pagedArrayHoldsEntriesAcrossPages();
    void growingArrayAddsZeroes_data();
    void growingArrayAddsZeroes();
    void freeIdsAgainstASet_data();
    void freeIdsAgainstASet();
    void renumberingInParts_data();
    void renumberingInParts();
    void appendsGoOnBesideRenumbering_data();
    void appendsGoOnBesideRenumbering();
    void appendOfATextFoundNowhere_data();
    void appendOfATextFoundNowhere();
    void writesGoOnBesideRenumbering();
    void searchScansManyItemsBeyondTheIndex_data();
    void searchScansManyItemsBeyondTheIndex();
    void renumberingKeepsUnsearchedItemsApart_data();
    void renumberingKeepsUnsearchedItemsApart();
    void selectionRuns_data();
    void selectionRuns();
    void selectionRunsDifferential_data();
    void selectionRunsDifferential();
    void selectionFollowsItems();
};

void tst_Store::fold_data() {
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("ASCII letter case") << QByteArray("Hello") << QByteArray("hELLO") << true;
    QTest::newRow("a capital as the ninth byte")
        << QByteArray("abcdefghI") << QByteArray("abcdefghi") << true;
    QTest::newRow("trailing space differs") << QByteArray("a") << QByteArray("a ") << false;
    QTest::newRow("Latin-1 letter case") << QByteArray("café") << QByteArray("CAFÉ") << true;
    QTest::newRow("simple folding keeps sharp s")
        << QByteArray("Straße") << QByteArray("STRASSE") << false;
    QTest::newRow("Greek final sigma") << QByteArray("ς") << QByteArray("Σ") << true;
    QTest::newRow("distinct invalid bytes") << QByteArray("\xFF") << QByteArray("\xFE") << false;
    QTest::newRow("an invalid byte is not its Latin-1 letter")
        << QByteArray("caf\xE9") << QByteArray("café") << false;
}

void tst_Store::fold() {
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    const std::string_view x(a.constData(), a.size());
    const std::string_view y(b.constData(), b.size());
    QCOMPARE(CaseFolding::Fold(x) == CaseFolding::Fold(y), equal);
    QCOMPARE(CaseFolding::EqualsFolded(x, CaseFolding::Fold(y)), equal);
}

void tst_Store::foldAndHashAgree_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("shorter than a word") << QByteArray("AbC");
    QTest::newRow("one word") << QByteArray("ABCDEFGH");
    QTest::newRow("a word and a tail") << QByteArray("ABCDEFGHiJ");
    QTest::newRow("beyond ASCII") << QByteArray("Ünïcödé TEXT");
    QTest::newRow("invalid bytes") << QByteArray("AB\xFF\xC3Z");
}

// The hash made while folding is the hash of the folded text.
void tst_Store::foldAndHashAgree() {
    QFETCH(QByteArray, text);
    std::string folded;
    const uint32_t hash =
        CaseFolding::FoldInto(std::string_view(text.constData(), text.size()), folded);
    QCOMPARE(folded, CaseFolding::Fold(std::string_view(text.constData(), text.size())));
    QCOMPARE(hash, CaseFolding::HashOf(folded));
}

void tst_Store::treeDifferential_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("growFor");
    QTest::newRow("small, seed 1") << 1u << 3000 << 1500;
    // Thousands of items, two levels of inner nodes, then back down.
    QTest::newRow("deep, seed 2") << 2u << 30000 << 18000;
}

// The order tree alone against a vector: inserts and erases anywhere, reads
// by index and by id, scans, renumbering, with its invariants after every
// step. Its head is a text's first byte, whatever its owner's would be.
void tst_Store::treeDifferential() {
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QFETCH(int, growFor);
    QRandomGenerator random(seed);
    CountedTree tree(
        [](std::string_view text) -> uint32_t {
            return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
        },
        &CaseFolding::OrderKey);
    std::vector<std::string> model;
    bool renumbering = false;
    const std::string longText(CountedTree::kInlineText + 5, 'L');
    for (int step = 0; step < steps; ++step) {
        const int32_t count = static_cast<int32_t>(model.size());
        const bool growing = step < growFor;
        if (count == 0 || random.bounded(100) < (growing ? 70 : 30)) {
            const int32_t position = random.bounded(count + 1);
            std::string text = random.bounded(50) == 0 ? longText : std::to_string(step);
            const CountedTree::Id id = tree.Insert(position, text);
            QVERIFY(tree.Holds(id));
            QCOMPARE(tree.Rank(id), position);
            model.insert(model.begin() + position, std::move(text));
        } else {
            const int32_t index = random.bounded(count);
            const CountedTree::Id id = tree.IdAt(index);
            tree.Erase(index);
            QVERIFY(!tree.Holds(id));
            model.erase(model.begin() + index);
        }
        QCOMPARE(tree.Count(), int32_t(model.size()));
        if (!model.empty()) {
            const int32_t probe = random.bounded(static_cast<quint32>(model.size()));
            QCOMPARE(std::string(tree.Text(probe)), model[static_cast<size_t>(probe)]);
            QCOMPARE(tree.Rank(tree.IdAt(probe)), probe);
        }
        // Once a quarter of the ids are free, the last ones are given back
        // and their items moved down, a few a step, until none is free.
        renumbering = renumbering || tree.IdsSparse();
        for (int k = 0; k < 3 && renumbering && tree.HasFreeIds(); ++k) {
            if (!tree.ShedFreeId()) {
                const CountedTree::Id from = tree.IdBound() - 1;
                const CountedTree::Id to = tree.LowestFreeId();
                const int32_t rank = tree.Rank(from);
                tree.MoveLastItem(to);
                QVERIFY(!tree.Holds(from) && tree.IdBound() == from);
                QCOMPARE(tree.Rank(to), rank);
                QCOMPARE(tree.IdAt(rank), to);
            }
        }
        if (renumbering && !tree.HasFreeIds()) {
            renumbering = false;
            QVERIFY(tree.ShrinkIds(SIZE_MAX));
            QCOMPARE(tree.IdBound(), static_cast<CountedTree::Id>(tree.Count()));
        }
        if (step % 97 == 0) {
            uint64_t bytes = 0;
            std::string why;
            QVERIFY2(tree.CheckInvariants(&why, &bytes), why.c_str());
        }
    }
    // A visit and a scan that every head passes give every item in order;
    // a scan for heads of '1' gives exactly the items that start with it.
    int32_t visited = 0;
    tree.Visit(0, tree.Count(), [&](int32_t index, CountedTree::Id, std::string_view text) {
        return index == visited++ && text == model[static_cast<size_t>(index)];
    });
    QCOMPARE(visited, tree.Count());
    CountedTree::Scanner all = tree.Scan(0, tree.Count(), CountedTree::HeadTest{});
    std::vector<std::string> scanned;
    int32_t index = -1;
    std::string_view text;
    while (all.Next(index, text)) {
        scanned.emplace_back(text);
    }
    QVERIFY(scanned == model);
    CountedTree::Scanner ones = tree.Scan(0, tree.Count(), CountedTree::HeadTest{'1', 0xFF, false});
    size_t found = 0;
    while (ones.Next(index, text)) {
        QCOMPARE(text.substr(0, 1), std::string_view("1"));
        ++found;
    }
    QCOMPARE(found, size_t(std::count_if(model.begin(), model.end(), [](const std::string& t) {
                 return !t.empty() && t[0] == '1';
             })));
    QCOMPARE(tree.Text(tree.Count()), std::string_view());
    QCOMPARE(tree.IdAt(-1), CountedTree::kNoId);
}

void tst_Store::scanTestsEveryHead_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<quint32>("wanted");
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<bool>("leadAboveAscii");
    // Walks that start and end inside a run of heads tested together, on
    // one, and across leaves; the heads are the texts' first four bytes.
    QTest::newRow("all, every head") << 0 << 1000 << 0u << 0u << false;
    QTest::newRow("all, two bytes") << 0 << 1000 << 0x6261u << 0xFFFFu << false;
    QTest::newRow("all, four bytes") << 0 << 1000 << 0x64636261u << 0xFFFFFFFFu << false;
    QTest::newRow("all, a lead above ASCII") << 0 << 1000 << 0u << 0u << true;
    QTest::newRow("inside a run") << 5 << 7 << 0x6261u << 0xFFFFu << false;
    QTest::newRow("from a run's start") << 16 << 16 << 0x61u << 0xFFu << false;
    QTest::newRow("across a leaf's end") << 60 << 9 << 0x61u << 0xFFu << false;
    QTest::newRow("to the end, from inside") << 333 << 1000 << 0x6261u << 0xFFFFu << false;
    QTest::newRow("one item") << 999 << 1 << 0u << 0u << false;
}

// A scan gives exactly the items from first whose heads pass, however the
// matches lie in the runs of heads a scan tests together: most items start
// "zz" and fail, the rest start "ab", "abcd" or with a byte above ASCII.
void tst_Store::scanTestsEveryHead() {
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(quint32, wanted);
    QFETCH(quint32, mask);
    QFETCH(bool, leadAboveAscii);
    const auto headOf = [](std::string_view text) -> uint32_t {
        uint32_t head = 0;
        std::memcpy(&head, text.data(), std::min<size_t>(text.size(), sizeof head));
        return head;
    };
    CountedTree tree(headOf);
    std::vector<std::string> texts;
    QRandomGenerator random(11);
    static const char* const starts[] = {"ab", "abcd", "a\xC3\xA9", "\xC3\xA9zz", "\xFF"};
    for (int i = 0; i < 1000; ++i) {
        const quint32 draw = random.bounded(16);
        // Every eighth starts "ab", so that each walk has a match.
        std::string text = i % 8 == 3 ? "ab" : draw < std::size(starts) ? starts[draw] : "zz";
        text += std::to_string(i);
        tree.Insert(i, text);
        texts.push_back(std::move(text));
    }
    const CountedTree::HeadTest test{wanted, mask, leadAboveAscii};
    std::vector<int32_t> expected;
    for (int i = first; i < std::min(first + count, 1000); ++i) {
        if (test.Passes(headOf(texts[static_cast<size_t>(i)]))) {
            expected.push_back(i);
        }
    }
    QVERIFY(expected.size() >= 1);
    std::vector<int32_t> found;
    CountedTree::Scanner scanner = tree.Scan(first, count, test);
    int32_t index = -1;
    std::string_view text;
    while (scanner.Next(index, text)) {
        QCOMPARE(std::string(text), texts[static_cast<size_t>(index)]);
        found.push_back(index);
    }
    QCOMPARE(found, expected);
}

void tst_Store::differential_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    // With the sizes of StoreTuning::Small, renumbering in parts, a few
    // steps a pass.
    QTest::addColumn<bool>("small");
    for (quint32 seed = 1; seed <= 6; ++seed) {
        QTest::addRow("seed %u", seed) << seed << 1500 << false;
    }
    for (quint32 seed = 7; seed <= 12; ++seed) {
        QTest::addRow("small sizes, seed %u", seed) << seed << 1500 << true;
    }
}

// Random inserts, removals, selections and searches give what the plain
// containers give, and the store's invariants hold after every step.
void tst_Store::differential() {
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QFETCH(bool, small);
    std::optional<SmallTuning> sizes;
    if (small) {
        sizes.emplace();
    }
    QRandomGenerator random(seed);
    ListItems items;
    Model model;
    // Half the rows with small sizes renumber as an owner does, a few steps
    // between the operations; the others as they are written to.
    items.LeaveRenumberingToOwner(small && seed % 2 == 0);
    for (int step = 0; step < steps; ++step) {
        const int kind = random.bounded(small ? 12 : 10);
        if (kind >= 10) {
            // Runs of appends, then of removals, as a load and a removal
            // of many items in one block make.
            const int run = random.bounded(1, 60);
            for (int k = 0; k < run; ++k) {
                if (kind == 10 || model.Count() == 0) {
                    const std::string text =
                        "run " + std::to_string(step) + "." + std::to_string(k);
                    QVERIFY(items.Insert(model.Count(), text));
                    model.Insert(model.Count(), text);
                } else {
                    const int32_t index = random.bounded(model.Count());
                    QVERIFY(items.Remove(index));
                    model.Remove(index);
                }
            }
        } else if (kind < 5 || model.Count() == 0) {
            const int32_t position = random.bounded(model.Count() + 1);
            const std::string text = RandomText(random);
            QVERIFY(items.Insert(position, text));
            model.Insert(position, text);
        } else if (kind < 7) {
            const int32_t index = random.bounded(model.Count());
            QVERIFY(items.Remove(index));
            model.Remove(index);
        } else if (kind < 8) {
            const int32_t index = random.bounded(model.Count() + 1) - 1;
            QVERIFY(items.Select(index));
            model.selected = index;
        } else if (small && kind == 9 && random.bounded(2) == 0) {
            // Searches by position, which a renumbering under way leaves to
            // go on: a prefix, and the place of a text in order.
            const int32_t start = random.bounded(model.Count() + 2) - 1;
            const std::string prefix = RandomText(random);
            const bool underWay = items.RenumberingUnderWay();
            QCOMPARE(items.FindPrefix(start, prefix), model.FindPrefix(start, prefix));
            const int32_t place = items.SortedPosition(prefix);
            QVERIFY(place >= 0 && place <= model.Count());
            QCOMPARE(items.RenumberingUnderWay(), underWay);
        } else {
            const int32_t start = random.bounded(model.Count() + 2) - 1;
            const std::string text = RandomText(random);
            QCOMPARE(items.FindExact(start, text), model.FindExact(start, text));
        }
        if (small) {
            items.RenumberSome(3);
        }
        QCOMPARE(items.Count(), model.Count());
        QCOMPARE(items.Selection(), model.selected);
        std::string why;
        QVERIFY2(items.CheckInvariants(&why), why.c_str());
    }
    items.FinishRenumbering();
    for (int32_t i = 0; i < model.Count(); ++i) {
        QCOMPARE(std::string(items.Text(i)), model.texts[static_cast<size_t>(i)]);
    }
    // Out of range reads and changes.
    QVERIFY(!items.Insert(-1, "x"));
    QVERIFY(!items.Insert(model.Count() + 1, "x"));
    QVERIFY(!items.Remove(model.Count()));
    QCOMPARE(items.Text(model.Count()), std::string_view());
}

void tst_Store::blockBoundaries_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("earlier");
    QTest::addColumn<bool>("compact");
    // The sizes around each buffer of the store: a text kept in its leaf or in
    // an allocation of its own (256), the search's kept text (256), the kept
    // fold buffer (64 KiB) and a mebibyte less 16 bytes, a block of the store
    // of folded texts that the text index kept before it compared the
    // items' own texts.
    const struct {
        const char* name;
        int size;
    } bounds[] = {{"leaf text", 256}, {"fold buffer", 64 << 10}, {"key block", (1 << 20) - 16}};
    for (const auto& bound : bounds) {
        for (int delta = -1; delta <= 1; ++delta) {
            for (int earlier : {0, 3}) {
                for (bool compact : {false, true}) {
                    QTest::addRow("%s%+d %s%s", bound.name, delta, earlier == 0 ? "first" : "later",
                                  compact ? " compacted" : "")
                        << bound.size + delta << earlier << compact;
                }
            }
        }
    }
}

// A text at a buffer's size, one below or one above, first or after others,
// is found and removed like any other, also after many distinct texts came
// and went (which once compacted the index's store of folded texts); a record
// larger than a block of that store once took the next small one's place.
void tst_Store::blockBoundaries() {
    QFETCH(int, size);
    QFETCH(int, earlier);
    QFETCH(bool, compact);
    ListItems items;
    std::vector<std::string> texts;
    for (int i = 0; i < earlier; ++i) {
        texts.push_back("early " + std::to_string(i));
    }
    texts.push_back(std::string(static_cast<size_t>(size), 'a'));
    texts.push_back("x");
    for (const std::string& text : texts) {
        QVERIFY(items.Insert(items.Count(), text));
    }
    if (compact) {
        // Distinct texts come and go.
        for (int i = 0; i < 64; ++i) {
            const std::string text(static_cast<size_t>(size) / 4 + 32, char('b' + i % 20));
            QVERIFY(items.Insert(items.Count(), text + std::to_string(i)));
            QVERIFY(items.Remove(items.Count() - 1));
        }
    }
    std::string why;
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
    for (size_t i = 0; i < texts.size(); ++i) {
        QCOMPARE(items.FindExact(-1, texts[i]), static_cast<int32_t>(i));
        QCOMPARE(items.Text(static_cast<int32_t>(i)).size(), texts[i].size());
    }
    QVERIFY(items.Remove(earlier));
    QCOMPARE(items.FindExact(-1, texts[static_cast<size_t>(earlier)]), -1);
    QCOMPARE(items.FindExact(-1, "x"), earlier);
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
}

namespace {

// Compares runs with a plain vector of flags, through every read.
void CompareRuns(const SelectionRuns& runs, const std::vector<bool>& model) {
    std::string why;
    QVERIFY2(runs.CheckInvariants(&why), why.c_str());
    QCOMPARE(runs.Count(), int32_t(model.size()));
    std::vector<int32_t> selected;
    for (int32_t i = 0; i < int32_t(model.size()); ++i) {
        if (model[size_t(i)]) {
            selected.push_back(i);
        }
    }
    QCOMPARE(runs.SelectedCount(), int32_t(selected.size()));
    std::vector<int32_t> visited;
    runs.VisitSelected(0, [&](int32_t first, int32_t length) {
        for (int32_t i = 0; i < length; ++i) {
            visited.push_back(first + i);
        }
        return true;
    });
    QCOMPARE(visited, selected);
    for (int32_t i = -1; i <= int32_t(model.size()); ++i) {
        const bool expected = i >= 0 && i < int32_t(model.size()) && model[size_t(i)];
        QCOMPARE(runs.IsSelected(i), expected);
    }
    for (int32_t k = 0; k < int32_t(selected.size()); k += 1 + int32_t(selected.size()) / 16) {
        QCOMPARE(runs.NthSelected(k), selected[size_t(k)]);
        QCOMPARE(runs.SelectedBefore(selected[size_t(k)]), k);
        QCOMPARE(runs.NextSelected(selected[size_t(k)]), selected[size_t(k)]);
    }
    QCOMPARE(runs.NthSelected(int32_t(selected.size())), -1);
}

} // namespace

void tst_Store::groupOutlivesItsFirstTexts_data() {
    QTest::addColumn<std::vector<std::string>>("copies");
    QTest::addColumn<std::string>("wanted");
    const std::string outside = std::string(300, 'L') + "ong";
    QTest::newRow("ASCII") << std::vector<std::string>{"Apple", "APPLE", "apple", "aPPle"}
                           << std::string("apple");
    QTest::newRow("beyond ASCII") << std::vector<std::string>{"Ärger", "ÄRGER", "ärger"}
                                  << std::string("äRGER");
    QTest::newRow("kept outside its leaf")
        << std::vector<std::string>{outside, "l" + outside.substr(1),
                                    outside.substr(0, 300) + "ONG"}
        << std::string("l") + std::string(299, 'l') + "ONG";
    QTest::newRow("invalid bytes")
        << std::vector<std::string>{"\xff\xfeX", "\xff\xfex"} << std::string("\xff\xfeX");
}

// The index keeps no copy of a group's text: it compares with the text of an
// item the group still holds, so that a group is found in every case of its
// text until its last item goes, whichever went first, and a text that an
// invalid byte sets apart stays apart.
void tst_Store::groupOutlivesItsFirstTexts() {
    QFETCH(std::vector<std::string>, copies);
    QFETCH(std::string, wanted);
    const auto count = static_cast<int32_t>(copies.size());
    for (const bool fromFront : {true, false}) {
        ListItems items;
        QVERIFY(items.Insert(0, "other"));
        for (const std::string& copy : copies) {
            QVERIFY(items.Insert(items.Count(), copy));
        }
        QVERIFY(items.Insert(items.Count(), copies.front() + "\xc3"));
        QCOMPARE(items.FindExact(-1, wanted), 1);
        for (int32_t gone = 0; gone < count; ++gone) {
            QVERIFY(items.Remove(fromFront ? 1 : count - gone));
            QCOMPARE(items.FindExact(-1, wanted), gone + 1 == count ? -1 : 1);
            std::string why;
            QVERIFY2(items.CheckInvariants(&why), why.c_str());
        }
        QCOMPARE(items.FindExact(-1, wanted + "\xc3"), 1);
    }
}

// The order of Compare is that of the folded characters (KeyOf's units),
// then of the bytes, and CompareStart agrees with it: random texts across the
// eight-byte steps of the ASCII path, with capitals, characters beyond ASCII
// and stray bytes at any place.
void tst_Store::compareFollowsFoldedCharacters() {
    QRandomGenerator random(17);
    const std::vector<std::string> pieces{"a", "A",    "b",    "z", "Z", "0",       "ä",
                                          "Ä", "\xC3", "\xFF", "é", "ß", "aaaaaaa", "AAAAAAA"};
    auto text = [&] {
        std::string made;
        const int length = random.bounded(6);
        for (int i = 0; i < length; ++i) {
            made += pieces[random.bounded(int(pieces.size()))];
        }
        return made;
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (int k = 0; k < 20000; ++k) {
        const std::string a = text();
        const std::string b = random.bounded(4) == 0 ? a : text();
        const std::u32string ka = CaseFolding::KeyOf(a);
        const std::u32string kb = CaseFolding::KeyOf(b);
        const int expected = ka != kb ? (ka < kb ? -1 : 1) : sign(a.compare(b));
        QCOMPARE(sign(CaseFolding::Compare(a, b)), expected);
        const int start =
            kb.size() <= ka.size() && ka.compare(0, kb.size(), kb) == 0 ? 0 : (ka < kb ? -1 : 1);
        QCOMPARE(sign(CaseFolding::CompareStart(a, kb)), start);
    }
}

// Texts put where UpperBound says, and removed at random, stay in the order
// of Compare, over a tree of three levels: texts that share their first
// eight bytes, or have a character beyond ASCII there, are told apart by
// their texts, the others by the keys of the inner nodes.
void tst_Store::upperBoundFindsThePlaceInOrder() {
    QRandomGenerator random(23);
    CountedTree tree(&CaseFolding::HeadOf, &CaseFolding::OrderKey);
    std::vector<std::string> model;
    const std::vector<std::string> starts{"prefix12", "PREFIX12",     "ab", "é",
                                          "K",        "\xE2\x84\xAA", ""};
    auto before = [](const std::string& a, const std::string& b) {
        return CaseFolding::Compare(a, b) < 0;
    };
    for (int step = 0; step < 30000; ++step) {
        if (model.empty() || random.bounded(10) < 7) {
            std::string text =
                starts[random.bounded(int(starts.size()))] + std::to_string(random.bounded(100000));
            const int32_t at = tree.UpperBound(text, &CaseFolding::Compare);
            const auto expected = std::upper_bound(model.begin(), model.end(), text, before);
            QCOMPARE(at, int32_t(expected - model.begin()));
            tree.Insert(at, text);
            model.insert(expected, std::move(text));
        } else {
            const int32_t index = random.bounded(int(model.size()));
            tree.Erase(index);
            model.erase(model.begin() + index);
        }
        if (step % 1000 == 0) {
            uint64_t bytes = 0;
            std::string why;
            QVERIFY2(tree.CheckInvariants(&why, &bytes), why.c_str());
        }
    }
    QVERIFY(model.size() > 64 * 64);
    for (int32_t i = 0; i < int32_t(model.size()); i += 97) {
        QCOMPARE(std::string(tree.Text(i)), model[size_t(i)]);
    }
}

// ReleaseSome frees a tree of three levels a few leaves at a time, and a
// tree destroyed half-way frees the rest (the sanitizer build's leak check).
void tst_Store::releaseSomeFreesATreeInParts() {
    for (const bool whole : {true, false}) {
        ListItems items;
        const std::string longText(CountedTree::kInlineText + 1, 'x');
        for (int32_t i = 0; i < 64 * 64 * 3; ++i) {
            items.Insert(i, i % 100 == 0 ? longText : std::to_string(i));
        }
        QCOMPARE(items.FindExact(-1, "7"), 7);
        int passes = 0;
        while (!items.ReleaseSome(50)) {
            ++passes;
            if (!whole && passes == 3) {
                break;
            }
        }
        if (whole) {
            QVERIFY(passes >= 64 * 3 / 50);
            QCOMPARE(items.Count(), 0);
            QVERIFY(items.Insert(0, "again"));
            QCOMPARE(items.FindExact(-1, "AGAIN"), 0);
            std::string why;
            QVERIFY2(items.CheckInvariants(&why), why.c_str());
        }
    }
}

// The pool's slots are distinct cache lines of their own; freed ones are
// used again, and a slab whose slots are all freed goes back, but the last,
// which gives back its pages.
void tst_Store::leafPoolGivesBackEmptySlabs() {
    constexpr size_t kSize = 700;
    LeafPool pool(kSize);
    QCOMPARE(pool.MemoryBytes(), uint64_t(0));
    const size_t perSlab = LeafPool::kSlabBytes / 704;
    std::vector<char*> taken;
    for (size_t i = 0; i < perSlab + 10; ++i) {
        auto* slot = static_cast<char*>(pool.Allocate());
        QCOMPARE(reinterpret_cast<uintptr_t>(slot) % 64, uintptr_t(0));
        std::memset(slot, int(i % 251), kSize);
        taken.push_back(slot);
    }
    std::vector<char*> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) {
        QVERIFY(sorted[i] - sorted[i - 1] >= std::ptrdiff_t(kSize));
    }
    const uint64_t two = pool.MemoryBytes();
    QVERIFY(two >= taken.size() * kSize);
    // The second slab's taken freed: it goes back.
    for (size_t i = perSlab - 5; i < taken.size(); ++i) {
        pool.Free(taken[i]);
    }
    taken.resize(perSlab - 5);
    QVERIFY(pool.MemoryBytes() < two);
    QCOMPARE(taken[3][0], char(3));
    // Freed room is used again before a new slab.
    const uint64_t one = pool.MemoryBytes();
    for (int i = 0; i < 5; ++i) {
        taken.push_back(static_cast<char*>(pool.Allocate()));
    }
    QCOMPARE(pool.MemoryBytes(), one);
    for (char* slot : taken) {
        pool.Free(slot);
    }
    pool.Free(nullptr);
    // The last slab stays, with its pages given back.
    QVERIFY(pool.MemoryBytes() < one / 100);
    QVERIFY(pool.Allocate() != nullptr);
}

// A slot's number finds it while it is in use, whichever other slabs went
// back or came since; a slab given back once took another's place and so
// renumbered that one's slots.
void tst_Store::leafPoolNumbersOutliveOtherSlabs() {
    LeafPool pool(700);
    const size_t perSlab = LeafPool::kSlabBytes / 704;
    std::vector<void*> taken;
    std::vector<uint32_t> numbers;
    auto take = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) {
            taken.push_back(pool.Allocate());
            numbers.push_back(pool.NumberOf(taken.back()));
        }
    };
    take(3 * perSlab);
    // The first slab goes back; a new one takes its place.
    for (size_t i = 0; i < perSlab; ++i) {
        pool.Free(taken[i]);
    }
    taken.erase(taken.begin(), taken.begin() + std::ptrdiff_t(perSlab));
    numbers.erase(numbers.begin(), numbers.begin() + std::ptrdiff_t(perSlab));
    take(perSlab + 1);
    std::vector<uint32_t> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    QVERIFY(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    for (size_t i = 0; i < taken.size(); ++i) {
        QCOMPARE(pool.NumberOf(taken[i]), numbers[i]);
        QCOMPARE(pool.At(numbers[i]), taken[i]);
        QVERIFY(numbers[i] < (uint32_t{1} << 31));
    }
    for (void* slot : taken) {
        pool.Free(slot);
    }
}

void tst_Store::pagedArrayHoldsEntriesAcrossPages_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("less than a page") << 16;
    QTest::newRow("one page") << 64;
    QTest::newRow("pages and a part") << 64 * 3 + 5;
    QTest::newRow("a thousand pages") << 64 * 1024;
}

// Every entry starts value-initialised and keeps what is written to it,
// whichever page it lies in; a swap and a move take the pages along.
void tst_Store::pagedArrayHoldsEntriesAcrossPages() {
    QFETCH(int, size);
    struct Entry {
        int32_t value = -1;
        uint32_t other = 7;
    };
    PagedArray<Entry, 64> array(static_cast<size_t>(size));
    QCOMPARE(array.size(), size_t(size));
    QVERIFY(array.MemoryBytes() >= size_t(size) * sizeof(Entry));
    for (int i = 0; i < size; ++i) {
        QCOMPARE(array[size_t(i)].value, -1);
        QCOMPARE(array[size_t(i)].other, 7u);
        array[size_t(i)].value = i;
    }
    PagedArray<Entry, 64> other(16);
    other.swap(array);
    QCOMPARE(array.size(), size_t(16));
    QCOMPARE(array[15].value, -1);
    const PagedArray<Entry, 64> moved(std::move(other));
    QCOMPARE(other.size(), size_t(0));
    QCOMPARE(moved.size(), size_t(size));
    for (int i = 0; i < size; ++i) {
        QCOMPARE(moved[size_t(i)].value, i);
    }
}

void tst_Store::growingArrayAddsZeroes_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("shrunk");
    QTest::addColumn<bool>("giveBack");
    QTest::addColumn<int>("grown");
    // Bytes given back a call (ShrinkSome), or 0 for all at once (ShrinkTo).
    QTest::addColumn<int>("part");
    // A block of 1 MiB (262,144 entries of four bytes) or more is mapped.
    constexpr int kMapped = 1 << 18;
    QTest::newRow("on the heap") << 100 << 40 << true << 200 << 0;
    QTest::newRow("on the heap, room kept") << 100 << 40 << false << 90 << 0;
    QTest::newRow("heap to pages") << 1000 << 10 << true << kMapped + 1 << 0;
    QTest::newRow("pages") << kMapped * 2 << kMapped + 5 << true << kMapped * 4 << 0;
    QTest::newRow("pages, room kept") << kMapped * 2 << 7 << false << kMapped * 2 << 0;
    QTest::newRow("pages to nothing") << kMapped * 2 << 0 << true << 3 << 0;
    QTest::newRow("pages, 64 KiB a call")
        << kMapped * 2 << kMapped + 5 << true << kMapped * 4 << (64 << 10);
    QTest::newRow("pages to nothing, a page a call") << kMapped * 2 << 0 << true << 3 << 4096;
    QTest::newRow("on the heap, a page a call") << 100 << 40 << true << 200 << 4096;
}

// What Resize adds reads as zero, whether it comes from the heap, from fresh
// pages or from room used before; what stays keeps its values, also while a
// mapping is given back a part at a time.
void tst_Store::growingArrayAddsZeroes() {
    QFETCH(int, first);
    QFETCH(int, shrunk);
    QFETCH(bool, giveBack);
    QFETCH(int, grown);
    QFETCH(int, part);
    GrowingArray<uint32_t> array;
    array.Resize(size_t(first));
    QVERIFY(std::all_of(array.data(), array.data() + first, [](uint32_t v) { return v == 0; }));
    std::fill(array.data(), array.data() + first, 0xFFFFFFFFu);
    if (giveBack && part == 0) {
        array.ShrinkTo(size_t(shrunk));
    } else if (giveBack) {
        int calls = 1;
        size_t capacity = array.capacity();
        while (!array.ShrinkSome(size_t(shrunk), size_t(part))) {
            QVERIFY(array.capacity() < capacity);
            capacity = array.capacity();
            QCOMPARE(array.size(), size_t(shrunk));
            ++calls;
        }
        // A mapping gives back at most part bytes a call.
        const size_t given = (size_t(first) - size_t(shrunk)) * sizeof(uint32_t);
        QVERIFY(first * sizeof(uint32_t) < (1u << 20) || calls >= int(given / size_t(part)));
    } else {
        array.Resize(size_t(shrunk));
    }
    if (giveBack) {
        // A mapping keeps the rest of its last page.
        QVERIFY(array.capacity() >= size_t(shrunk) && array.capacity() < size_t(shrunk) + 4096);
    }
    QCOMPARE(array.size(), size_t(shrunk));
    array.Resize(size_t(grown));
    QCOMPARE(array.size(), size_t(grown));
    QVERIFY(std::all_of(array.data(), array.data() + shrunk,
                        [](uint32_t v) { return v == 0xFFFFFFFFu; }));
    QVERIFY(std::all_of(array.data() + shrunk, array.data() + grown,
                        [](uint32_t v) { return v == 0; }));
}

void tst_Store::freeIdsAgainstASet_data() {
    QTest::addColumn<quint32>("bound");
    QTest::addColumn<bool>("reserved");
    // One level, two, and four (64^3 ids and more), with room made first
    // or by the adds themselves, which then build levels over bits set.
    QTest::newRow("one word") << 64u << false;
    QTest::newRow("two levels, reserved") << 4096u << true;
    QTest::newRow("four levels") << 300000u << false;
    QTest::newRow("four levels, reserved") << 300000u << true;
}

// Adds, removals, the lowest id and the room given back answer as a set
// does, however many levels the ids span.
void tst_Store::freeIdsAgainstASet() {
    QFETCH(quint32, bound);
    QFETCH(bool, reserved);
    QRandomGenerator random(bound);
    FreeIds ids;
    std::set<FreeIds::Id> model;
    if (reserved) {
        ids.Reserve(bound);
    }
    for (int step = 0; step < 4000; ++step) {
        // Rising ids first, so that new levels come above bits set.
        const auto id =
            static_cast<FreeIds::Id>(step < 9 ? step * (bound / 9) : random.bounded(bound));
        QCOMPARE(ids.Contains(id), model.count(id) == 1);
        if (model.count(id) == 1 && random.bounded(3) == 0) {
            ids.Remove(id);
            model.erase(id);
        } else if (model.count(id) == 0) {
            ids.Add(id);
            model.insert(id);
        }
        QCOMPARE(ids.Count(), model.size());
        if (!model.empty()) {
            QCOMPARE(ids.Lowest(), *model.begin());
        }
    }
    // Emptied from the top, the room beyond the highest is given back.
    while (!model.empty()) {
        const FreeIds::Id highest = *model.rbegin();
        ids.Remove(highest);
        model.erase(highest);
        ids.ShrinkTo(highest);
        if (!model.empty()) {
            QCOMPARE(ids.Lowest(), *model.begin());
            QVERIFY(ids.Contains(*model.rbegin()));
        }
    }
    QVERIFY(ids.Empty());
    ids.ShrinkTo(0);
    QCOMPARE(ids.MemoryBytes(), uint64_t(0));
}

using StoreEdit = std::function<void(ListItems&, Model&)>;
Q_DECLARE_METATYPE(StoreEdit)

void tst_Store::renumberingInParts_data() {
    QTest::addColumn<qint64>("steps");
    QTest::addColumn<StoreEdit>("midway");
    // With the sizes of StoreTuning::Small, the arrays by id lie in pages
    // mapped for them, which the renumbering gives back a page a part.
    QTest::addColumn<bool>("small");
    for (const bool small : {false, true}) {
        const char* sizes = small ? ", small sizes" : "";
        QTest::addRow("a step a pass%s", sizes) << qint64(1) << StoreEdit() << small;
        QTest::addRow("a leaf a pass%s", sizes) << qint64(64) << StoreEdit() << small;
        QTest::addRow("1000 steps a pass%s", sizes) << qint64(1000) << StoreEdit() << small;
        QTest::addRow("one pass%s", sizes) << qint64(INT64_MAX) << StoreEdit() << small;
        QTest::addRow("an insert midway%s", sizes)
            << qint64(1000) << StoreEdit([](ListItems& items, Model& model) {
                   QVERIFY(items.Insert(5, "new"));
                   model.Insert(5, "new");
               })
            << small;
        QTest::addRow("a removal midway%s", sizes)
            << qint64(1000) << StoreEdit([](ListItems& items, Model& model) {
                   QVERIFY(items.Remove(0));
                   model.Remove(0);
               })
            << small;
        QTest::addRow("a search midway%s", sizes)
            << qint64(1000) << StoreEdit([](ListItems& items, Model& model) {
                   QCOMPARE(items.FindExact(7, "b1"), model.FindExact(7, "b1"));
               })
            << small;
        QTest::addRow("an append midway%s", sizes)
            << qint64(1000) << StoreEdit([](ListItems& items, Model& model) {
                   QVERIFY(items.Insert(items.Count(), "b1 appended"));
                   model.Insert(model.Count(), "b1 appended");
               })
            << small;
        QTest::addRow("a value midway%s", sizes)
            << qint64(1000) << StoreEdit([](ListItems& items, Model& model) {
                   QVERIFY(items.SetData(3, 99));
                   model.values[3] = 99;
               })
            << small;
        QTest::addRow("a clear midway%s", sizes)
            << qint64(1000) << StoreEdit([](ListItems& items, Model& model) {
                   items.Clear();
                   model = Model();
               })
            << small;
    }
}

// A renumbering done a part at a time, with an operation midway that goes on
// beside it, leaves the store as a renumbering at once does: the texts, the
// values and the searches as before, and the memory of the free ids given
// back. Reads by index and the values work between the parts.
void tst_Store::renumberingInParts() {
    QFETCH(qint64, steps);
    QFETCH(StoreEdit, midway);
    QFETCH(bool, small);
    std::optional<SmallTuning> sizes;
    if (small) {
        sizes.emplace();
    }
    QRandomGenerator random(5);
    ListItems items;
    Model model;
    MakeSparse(items, model, random, 40);
    if (QTest::currentTestFailed()) {
        return;
    }
    for (int32_t i = 0; i < model.Count(); i += 7) {
        QVERIFY(items.SetData(i, i + 1));
        model.values[size_t(i)] = i + 1;
    }
    QVERIFY(items.Select(11));
    model.selected = 11;
    const uint64_t sparse = items.MemoryBytes();
    QVERIFY(items.RenumberingUnderWay());
    int passes = 0;
    while (!items.RenumberSome(steps)) {
        ++passes;
        QCOMPARE(items.Count(), model.Count());
        const int32_t probe = random.bounded(model.Count());
        QCOMPARE(std::string(items.Text(probe)), model.texts[size_t(probe)]);
        QCOMPARE(items.Data(probe), model.values[size_t(probe)]);
        QCOMPARE(items.Selection(), model.selected);
        if (midway && passes == 1) {
            midway(items, model);
            if (model.Count() == 0) {
                break;
            }
            QVERIFY(items.RenumberingUnderWay());
        }
    }
    QVERIFY(!items.RenumberingUnderWay());
    // The memory of the ids gone is given back a part a call, however many
    // steps.
    QVERIFY(steps == INT64_MAX ? small || passes == 0 : passes > 0);
    std::string why;
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
    if (!midway) {
        QVERIFY(items.MemoryBytes() < sparse);
    }
    AnswersAsTheModel(items, model, {"a0", "B1", "straße2", "x y39", "none"});
    QCOMPARE(items.Selection(), model.selected);
}

// Writes of every kind between the parts of a renumbering go on beside it,
// without finishing it, and the store answers as the model does all along.
void tst_Store::writesGoOnBesideRenumbering() {
    QRandomGenerator random(17);
    ListItems items;
    Model model;
    MakeSparse(items, model, random, 30);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(items.RenumberingUnderWay());
    constexpr int64_t kSteps = 16;
    int parts = 0;
    do {
        ++parts;
        const int32_t position = random.bounded(model.Count() + 1);
        const std::string text = "w" + std::to_string(parts % 5);
        switch (random.bounded(5)) {
        case 0:
            QVERIFY(items.Insert(position, text));
            model.Insert(position, text);
            break;
        case 1:
            if (position < model.Count()) {
                QVERIFY(items.Remove(position));
                model.Remove(position);
            }
            break;
        case 2:
            if (position < model.Count()) {
                QVERIFY(items.SetData(position, 500 + parts));
                model.values[size_t(position)] = 500 + parts;
            }
            break;
        case 3:
            QVERIFY(items.Insert(model.Count(), text));
            model.Insert(model.Count(), text);
            break;
        default:
            QVERIFY(items.PutText(position, text, 700 + parts));
            model.Insert(position, text);
            model.values[size_t(position)] = 700 + parts;
            break;
        }
        QVERIFY(items.RenumberingUnderWay());
        const int32_t probe = random.bounded(model.Count());
        QCOMPARE(std::string(items.Text(probe)), model.texts[size_t(probe)]);
        QCOMPARE(items.Data(probe), model.values[size_t(probe)]);
        QCOMPARE(items.FindExact(probe, text), model.FindExact(probe, text));
        if (parts % 16 == 0) {
            std::string why;
            QVERIFY2(items.CheckInvariants(&why), why.c_str());
        }
    } while (!items.RenumberSome(kSteps));
    QVERIFY(parts > 100);
    std::string why;
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
    AnswersAsTheModel(items, model, {"w0", "W3", "w4", "a1", "none"});
}

void tst_Store::appendOfATextFoundNowhere_data() {
    QTest::addColumn<StoreEdit>("between");
    QTest::addColumn<std::string>("appended");
    QTest::addColumn<bool>("joins");
    const StoreEdit none = [](ListItems&, Model&) {};
    QTest::newRow("the text searched") << none << std::string("fresh") << true;
    QTest::newRow("another text") << none << std::string("other") << false;
    QTest::newRow("the text in other letter case") << none << std::string("FRESH") << false;
    QTest::newRow("an insert at the start between")
        << StoreEdit([](ListItems& items, Model& model) {
               QVERIFY(items.Insert(0, "fresh"));
               model.Insert(0, "fresh");
           })
        << std::string("fresh") << false;
    QTest::newRow("an append between") << StoreEdit([](ListItems& items, Model& model) {
        QVERIFY(items.Insert(items.Count(), "fresh"));
        model.Insert(model.Count(), "fresh");
    }) << std::string("fresh") << false;
    QTest::newRow("a removal between") << StoreEdit([](ListItems& items, Model& model) {
        QVERIFY(items.Remove(3));
        model.Remove(3);
    }) << std::string("fresh") << false;
    QTest::newRow("the index dropped between")
        << StoreEdit([](ListItems& items, Model&) { items.DropIndex(); }) << std::string("fresh")
        << false;
}

// A checked append, as a load without duplicates makes: the text that the
// search found in no item joins the index at once through the search's
// probe, and only that text, appended next; whatever comes between, the
// searches answer as the model does.
void tst_Store::appendOfATextFoundNowhere() {
    QFETCH(StoreEdit, between);
    QFETCH(std::string, appended);
    QFETCH(bool, joins);
    ListItems items;
    Model model;
    for (int32_t i = 0; i < 50; ++i) {
        const std::string text = "item " + std::to_string(i % 20);
        QVERIFY(items.Insert(i, text));
        model.Insert(i, text);
    }
    QCOMPARE(items.FindExact(-1, "fresh"), -1);
    QCOMPARE(items.IndexedCount(), items.Count());
    between(items, model);
    const int32_t indexed = items.IndexedCount();
    QVERIFY(items.Insert(items.Count(), appended));
    model.Insert(model.Count(), appended);
    QCOMPARE(items.IndexedCount(), joins ? items.Count() : indexed);
    std::string why;
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
    for (const char* text : {"fresh", "FRESH", "other", "item 3", "item 19"}) {
        for (const int32_t start : {-1, 0, model.Count() - 2, model.Count() - 1}) {
            QCOMPARE(items.FindExact(start, text), model.FindExact(start, text));
        }
    }
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
}

void tst_Store::appendsGoOnBesideRenumbering_data() {
    QTest::addColumn<qint64>("steps");
    QTest::addColumn<bool>("small");
    for (const bool small : {false, true}) {
        const char* sizes = small ? ", small sizes" : "";
        // Fewer steps a part than appends would never end.
        QTest::addRow("two steps a part%s", sizes) << qint64(2) << small;
        QTest::addRow("a leaf a part%s", sizes) << qint64(64) << small;
        QTest::addRow("1000 steps a part%s", sizes) << qint64(1000) << small;
    }
}

// Items appended between the parts of a renumbering read, keep their values
// and are found as any other once it is done: they take the free ids below,
// whose nodes in the index hold no links.
void tst_Store::appendsGoOnBesideRenumbering() {
    QFETCH(qint64, steps);
    QFETCH(bool, small);
    std::optional<SmallTuning> sizes;
    if (small) {
        sizes.emplace();
    }
    QRandomGenerator random(11);
    ListItems items;
    Model model;
    MakeSparse(items, model, random, 30);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(items.RenumberingUnderWay());
    int appended = 0;
    do {
        const std::string text = "b" + std::to_string(appended % 7);
        QVERIFY(items.Insert(items.Count(), text));
        model.Insert(model.Count(), text);
        QVERIFY(items.RenumberingUnderWay());
        if (appended % 3 == 0) {
            QVERIFY(items.SetData(items.Count() - 1, 1000 + appended));
            model.values.back() = 1000 + appended;
        }
        ++appended;
        const int32_t probe = random.bounded(model.Count());
        QCOMPARE(std::string(items.Text(probe)), model.texts[size_t(probe)]);
        QCOMPARE(items.Data(probe), model.values[size_t(probe)]);
    } while (!items.RenumberSome(steps));
    QVERIFY(appended > 2);
    std::string why;
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
    AnswersAsTheModel(items, model, {"b0", "B3", "b6", "a1", "none"});
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
}

void tst_Store::searchScansManyItemsBeyondTheIndex_data() {
    QTest::addColumn<int>("start");
    // 40 items indexed, then 100 appended: the boundaries of both parts.
    QTest::newRow("-1") << -1;
    QTest::newRow("first") << 0;
    QTest::newRow("within the index") << 17;
    QTest::newRow("last indexed") << 39;
    QTest::newRow("first beyond") << 40;
    QTest::newRow("beyond") << 93;
    QTest::newRow("last") << 139;
    QTest::newRow("count") << 140;
}

// Regression: the first search after millions of appends added them all to
// the index in one call, and froze the window for seconds. With many items
// beyond the index, a search scans them instead, answering as the index
// would, and adds nothing; IndexSome adds them a part at a time.
void tst_Store::searchScansManyItemsBeyondTheIndex() {
    QFETCH(int, start);
    const SmallTuning sizes;
    ListItems items;
    Model model;
    auto append = [&](const std::string& text) {
        QVERIFY(items.Insert(items.Count(), text));
        model.Insert(model.Count(), text);
    };
    // Texts in the index only, beyond it only, in both, and in neither.
    for (int i = 0; i < 40; ++i) {
        append(i % 4 == 0 ? "both" : "first " + std::to_string(i % 7));
    }
    while (!items.IndexSome(16)) {
    }
    QCOMPARE(items.IndexedCount(), 40);
    for (int i = 0; i < 100; ++i) {
        append(i % 9 == 0 ? "BOTH" : "later " + std::to_string(i % 11));
    }
    for (const char* text : {"first 5", "Later 4", "both", "neither", ""}) {
        bool scanned = false;
        QCOMPARE(items.FindExact(start, text, &scanned), model.FindExact(start, text));
        QVERIFY(scanned);
        QCOMPARE(items.IndexedCount(), 40);
    }
    int parts = 0;
    while (!items.IndexSome(StoreTuning::Current().indexStepsPerPass)) {
        ++parts;
    }
    QCOMPARE(parts, 6);
    std::string why;
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
    for (const char* text : {"first 5", "Later 4", "both", "neither"}) {
        bool scanned = true;
        QCOMPARE(items.FindExact(start, text, &scanned), model.FindExact(start, text));
        QVERIFY(!scanned);
    }
}

void tst_Store::renumberingKeepsUnsearchedItemsApart_data() {
    QTest::addColumn<int>("searched");
    QTest::addColumn<int>("appended");
    QTest::newRow("4000 searched, 2000 appended") << 4000 << 2000;
    QTest::newRow("none searched") << 0 << 3000;
    QTest::newRow("all searched") << 3000 << 0;
}

// Regression: items appended after a search and never searched took, once a
// removal of many items renumbered them, the ids of indexed items whose
// nodes still held links, and later searches answered items of another
// text.
void tst_Store::renumberingKeepsUnsearchedItemsApart() {
    QFETCH(int, searched);
    QFETCH(int, appended);
    ListItems items;
    Model model;
    auto append = [&](int32_t i) {
        const std::string text = "t" + std::to_string(i % 2 == 0 ? i : i % 1500);
        QVERIFY(items.Insert(items.Count(), text));
        model.Insert(model.Count(), text);
    };
    for (int32_t i = 0; i < searched; ++i) {
        append(i);
    }
    QCOMPARE(items.FindExact(-1, "t7"), model.FindExact(-1, "t7"));
    for (int32_t i = searched; i < searched + appended; ++i) {
        append(i);
    }
    items.LeaveRenumberingToOwner(true);
    for (int32_t i = model.Count() - 1; i >= 0; --i) {
        if (i % 3 == 0) {
            QVERIFY(items.Remove(i));
            model.Remove(i);
        }
    }
    items.FinishRenumbering();
    std::string why;
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
    for (int32_t i = 0; i < model.Count(); ++i) {
        const std::string& text = model.texts[size_t(i)];
        QCOMPARE(items.FindExact(i, text), model.FindExact(i, text));
    }
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
}

// An index of hundreds of thousands of texts spreads them over tables that
// split as they fill and halve as they empty, and finds every text all along.
void tst_Store::indexSplitsAndShrinksItsTables() {
    ListItems items;
    const int32_t count = 200000;
    for (int32_t i = 0; i < count; ++i) {
        items.Insert(i, "item " + std::to_string(i));
    }
    while (!items.IndexSome(1 << 16)) {
    }
    QCOMPARE(items.FindExact(-1, "ITEM 5"), 5);
    std::string why;
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
    const uint64_t full = items.MemoryBytes();
    for (int32_t i = count - 1; i >= count / 10; --i) {
        items.Remove(i);
    }
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
    QVERIFY(items.MemoryBytes() < full / 4);
    for (const int32_t i : {0, count / 20, count / 10 - 1}) {
        QCOMPARE(items.FindExact(-1, "Item " + std::to_string(i)), i);
    }
    QCOMPARE(items.FindExact(-1, "item " + std::to_string(count / 10)), -1);
    QCOMPARE(items.FindExact(-1, "item " + std::to_string(count - 1)), -1);
}

// After an edit before the end of the indexed items, a table's kept ranks
// are taken out a few slots a search before it keeps ranks again; a rank
// kept or moved behind that sweep while edits go on would outlive it. A
// table of 1024 slots takes eight searches to sweep, after the first few
// after an edit that do not, so bursts of searches between edits of every
// kind end in the middle of sweeps.
void tst_Store::staleRanksStayOutOfSweptSlots() {
    QRandomGenerator random(11);
    ListItems items;
    Model model;
    const auto textOf = [](int k) { return "t" + std::to_string(k); };
    for (int32_t i = 0; i < 1200; ++i) {
        QVERIFY(items.Insert(i, textOf(i % 600)));
        model.Insert(i, textOf(i % 600));
    }
    QCOMPARE(items.FindExact(-1, "T0"), 0);
    for (int round = 0; round < 150; ++round) {
        const int32_t at = random.bounded(model.Count());
        const int kind = random.bounded(3);
        if (kind == 0) {
            // A new group, searched for in later rounds.
            QVERIFY(items.Insert(at, textOf(1000 + round)));
            model.Insert(at, textOf(1000 + round));
        } else if (kind == 1) {
            const std::string text = textOf(random.bounded(600));
            QVERIFY(items.Insert(at, text));
            model.Insert(at, text);
        } else {
            QVERIFY(items.Remove(at));
            model.Remove(at);
        }
        const int finds = random.bounded(TextIndex::kFindsBeforeSweep + 24);
        for (int k = 0; k < finds; ++k) {
            const int known =
                random.bounded(2) == 0 ? random.bounded(600) : 1000 + random.bounded(round + 1);
            const int32_t start = random.bounded(model.Count() + 1) - 1;
            QCOMPARE(items.FindExact(start, textOf(known)), model.FindExact(start, textOf(known)));
        }
        std::string why;
        QVERIFY2(items.CheckInvariants(&why), why.c_str());
    }
}

// Regression: a removal that emptied a group moved the next group of its
// cluster back into the emptied slot, behind the place a sweep had got to,
// with the stale rank it kept; once the sweep was done, that rank was taken
// as right. Two groups share a home at the last slot of a sweep's first
// part, in a table of 1024 slots (500 groups).
void tst_Store::rankMovedBehindTheSweepIsTakenOut() {
    const uint32_t home = TextIndex::kSweptPerFind - 1;
    const auto homeOf = [](const std::string& text) {
        return CaseFolding::HashOf(CaseFolding::Fold(text)) & 1023;
    };
    std::vector<std::string> fillers;
    std::vector<std::string> pair;
    for (int k = 0; fillers.size() < 500 || pair.size() < 2; ++k) {
        const std::string text = "g" + std::to_string(k);
        const uint32_t at = homeOf(text);
        if (at == home) {
            if (pair.size() < 2) {
                pair.push_back(text);
            }
        } else if ((at + 64 < home || at > home + 8) && fillers.size() < 500) {
            fillers.push_back(text);
        }
    }
    // The group of emptied, made first, takes the home slot; that of moved
    // the slot after, the first of the sweep's second part.
    const std::string& emptied = pair[0];
    const std::string& moved = pair[1];
    ListItems items;
    Model model;
    const auto insert = [&](int32_t at, const std::string& text) {
        QVERIFY(items.Insert(at, text));
        model.Insert(at, text);
    };
    const auto remove = [&](int32_t at) {
        QVERIFY(items.Remove(at));
        model.Remove(at);
    };
    // After the fillers, so that the table has its size when the two groups
    // come, in list order.
    for (const std::string& text : fillers) {
        insert(model.Count(), text);
    }
    insert(500, emptied);
    insert(501, moved);
    insert(502, emptied);
    QCOMPARE(items.FindExact(-1, moved), 501);
    // A shift stales the ranks, moved's kept 501 among them; the first
    // search that sweeps takes the first part.
    remove(500);
    for (int k = 0; k <= TextIndex::kFindsBeforeSweep; ++k) {
        QCOMPARE(items.FindExact(-1, fillers[1]), 1);
    }
    // Emptying the group in the home slot moves moved's group back.
    remove(501);
    std::string why;
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
    for (int k = 0; k < TextIndex::kFindsBeforeSweep + 10; ++k) {
        QCOMPARE(items.FindExact(-1, fillers[2 + k]), model.FindExact(-1, fillers[2 + k]));
    }
    QCOMPARE(items.FindExact(-1, moved), 500);
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
}

// An index taken from its store frees its memory in parts, even once the
// store is gone (the sanitizer build would catch a read of it), and the store
// builds a new one at its next search.
void tst_Store::takenIndexIsFreedInParts() {
    auto items = std::make_unique<ListItems>();
    for (int32_t i = 0; i < 64 * 64 * 3; ++i) {
        items->Insert(i, std::to_string(i % 1000));
    }
    QCOMPARE(items->FindExact(-1, "7"), 7);
    std::unique_ptr<TextIndex> index = items->TakeIndex();
    QVERIFY(index->MemoryBytes() > 0);
    QCOMPARE(items->FindExact(7, "7"), 1007);
    std::string why;
    QVERIFY2(items->CheckInvariants(&why), why.c_str());
    items.reset();
    // In parts of a page, so that the nodes (144 KiB) take 36 and the table
    // (24 KiB) several.
    int passes = 0;
    while (!index->ReleaseSome(4096)) {
        ++passes;
    }
    QVERIFY(passes >= 36);
    QCOMPARE(index->MemoryBytes(), uint64_t(0));
}

// Set at the edges of a run and of the list: one operation on a list of ten
// items whose items 3 to 6 are selected.
void tst_Store::selectionRuns_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("select before, touching") << 0 << 2 << true << true << "1111111000";
    QTest::newRow("select inside") << 4 << 5 << true << false << "0001111000";
    QTest::newRow("select over the end") << 5 << 9 << true << true << "0001111111";
    QTest::newRow("select all") << 0 << 9 << true << true << "1111111111";
    QTest::newRow("deselect the middle") << 4 << 5 << false << true << "0001001000";
    QTest::newRow("deselect the first") << 3 << 3 << false << true << "0000111000";
    QTest::newRow("deselect the run") << 3 << 6 << false << true << "0000000000";
    QTest::newRow("deselect outside") << 7 << 9 << false << false << "0001111000";
    QTest::newRow("first -1") << -1 << 2 << true << false << "0001111000";
    QTest::newRow("last at count") << 0 << 10 << true << false << "0001111000";
    QTest::newRow("reversed") << 5 << 4 << false << false << "0001111000";
}

void tst_Store::selectionRuns() {
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, selected);
    QFETCH(bool, changed);
    QFETCH(QString, expected);
    SelectionRuns runs;
    for (int i = 0; i < 10; ++i) {
        runs.Insert(i, false);
    }
    QVERIFY(runs.Set(3, 6, true));
    QCOMPARE(runs.Set(first, last, selected), changed);
    std::vector<bool> model;
    for (const QChar c : expected) {
        model.push_back(c == QLatin1Char('1'));
    }
    CompareRuns(runs, model);
}

void tst_Store::selectionRunsDifferential_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("size");
    QTest::newRow("small list") << 1u << 40;
    QTest::newRow("many runs") << 7u << 2000;
}

// Random inserts, removals and range changes against a vector of flags.
void tst_Store::selectionRunsDifferential() {
    QFETCH(quint32, seed);
    QFETCH(int, size);
    QRandomGenerator random(seed);
    SelectionRuns runs;
    std::vector<bool> model;
    for (int step = 0; step < 3000; ++step) {
        const int32_t count = int32_t(model.size());
        const int op = random.bounded(10);
        if (op < 3 || count < size / 2) {
            const int32_t at = random.bounded(count + 1);
            const bool selected = random.bounded(2) == 1;
            QVERIFY(runs.Insert(at, selected));
            model.insert(model.begin() + at, selected);
        } else if (op < 6) {
            const int32_t at = random.bounded(count);
            QCOMPARE(runs.Erase(at), bool(model[size_t(at)]));
            model.erase(model.begin() + at);
        } else if (op < 9) {
            int32_t a = random.bounded(count);
            int32_t b = std::min(count - 1, a + int32_t(random.bounded(size / 8 + 1)));
            const bool selected = random.bounded(2) == 1;
            bool changes = false;
            for (int32_t i = a; i <= b; ++i) {
                changes |= model[size_t(i)] != selected;
                model[size_t(i)] = selected;
            }
            QCOMPARE(runs.Set(a, b, selected), changes);
        } else {
            const bool selected = random.bounded(4) == 0;
            QVERIFY(runs.SetAll(selected) ||
                    std::all_of(model.begin(), model.end(), [&](bool f) { return f == selected; }));
            std::fill(model.begin(), model.end(), selected);
        }
        if (step % 97 == 0 || count < 64) {
            CompareRuns(runs, model);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
    }
    CompareRuns(runs, model);
}

// The selected runs and the anchor move with their items in the store, and
// a removed selected item counts as a change of the selection.
void tst_Store::selectionFollowsItems() {
    ListItems items;
    for (int i = 0; i < 6; ++i) {
        items.Insert(i, std::to_string(i));
    }
    QVERIFY(items.SetSelected(2, 3, true));
    QVERIFY(items.SetAnchor(3));
    const uint64_t before = items.SelectionChanges();
    items.Insert(0, "new");
    QVERIFY(items.IsSelected(3) && items.IsSelected(4) && !items.IsSelected(2));
    QCOMPARE(items.Anchor(), 4);
    QCOMPARE(items.SelectionChanges(), before);
    QVERIFY(items.Remove(4));
    QCOMPARE(items.Anchor(), -1);
    QCOMPARE(items.SelectedCount(), 1);
    QCOMPARE(items.SelectionChanges(), before + 1);
    QVERIFY(!items.IsSelected(-1));
    std::string why;
    QVERIFY2(items.CheckInvariants(&why), why.c_str());
    items.Clear();
    QCOMPARE(items.SelectedCount(), 0);
    QCOMPARE(items.SelectionChanges(), before + 2);
}

QTEST_APPLESS_MAIN(tst_Store)
#include "tst_store.moc"
