// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

// The item store on its own, against plain containers: links only the store.

#include "Platform/Store/CaseFolding.h"
#include "Platform/Store/ListItems.h"

#include <QRandomGenerator>
#include <QTest>

#include <map>
#include <string>
#include <vector>

namespace {

// The reference: the texts in a vector, and the positions of each folded
// text in a multimap, searched as the store searches.
struct Model {
    std::vector<std::string> texts;
    int32_t selected = -1;

    void Insert(int32_t position, const std::string& text) {
        texts.insert(texts.begin() + position, text);
        if (selected >= position) {
            ++selected;
        }
    }
    void Remove(int32_t index) {
        texts.erase(texts.begin() + index);
        if (selected == index) {
            selected = -1;
        } else if (selected > index) {
            --selected;
        }
    }
    int32_t Count() const { return static_cast<int32_t>(texts.size()); }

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

} // namespace

class tst_Store : public QObject {
    Q_OBJECT

private slots:
    void fold_data();
    void fold();
    void foldAndHashAgree_data();
    void foldAndHashAgree();
    void differential_data();
    void differential();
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

void tst_Store::differential_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    for (quint32 seed = 1; seed <= 6; ++seed) {
        QTest::addRow("seed %u", seed) << seed << 1500;
    }
}

// Random inserts, removals, selections and searches give what the plain
// containers give, and the store's invariants hold after every step.
void tst_Store::differential() {
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QRandomGenerator random(seed);
    ListItems items;
    Model model;
    items.HoldRenumbering();
    for (int step = 0; step < steps; ++step) {
        const int kind = random.bounded(10);
        if (kind < 5 || model.Count() == 0) {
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
        } else {
            const int32_t start = random.bounded(model.Count() + 2) - 1;
            const std::string text = RandomText(random);
            QCOMPARE(items.FindExact(start, text), model.FindExact(start, text));
        }
        if (step % 500 == 250) {
            items.ReleaseRenumbering();
            items.HoldRenumbering();
        }
        QCOMPARE(items.Count(), model.Count());
        QCOMPARE(items.Selection(), model.selected);
        std::string why;
        QVERIFY2(items.CheckInvariants(&why), why.c_str());
    }
    items.ReleaseRenumbering();
    for (int32_t i = 0; i < model.Count(); ++i) {
        QCOMPARE(std::string(items.Text(i)), model.texts[static_cast<size_t>(i)]);
    }
    // Out of range reads and changes.
    QVERIFY(!items.Insert(-1, "x"));
    QVERIFY(!items.Insert(model.Count() + 1, "x"));
    QVERIFY(!items.Remove(model.Count()));
    QCOMPARE(items.Text(model.Count()), std::string_view());
}

QTEST_APPLESS_MAIN(tst_Store)
#include "tst_store.moc"
