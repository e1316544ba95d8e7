// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Classic/CommonDialog.h"
#include "Platform/Classic/NumberConversion.h"
#include "Platform/EventLoop/TimeSlicedYield.h"
#include "Platform/Files/ReadOnlyFile.h"
#include "Platform/Form.h"
#include "Platform/Screen.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <thread>

#include <vector>

#include <stdexcept>

class tst_Platform : public QObject {
    Q_OBJECT

private slots:
    void toInt32_data();
    void toInt32();
    void toInt32InCommaLocale();
    void roundToInt32();
    void twipsPerPixel();
    void scaleX_data();
    void scaleX();
    void nameFilters();
    void readGivesWhatTheFileHeldAtOpen();
    void readOfAShrunkFileFails();
    void readOfAnUnsizedFileIsBounded();
    void yieldPassesAtTheFirstCall();
    void yieldSkipsPassesWithinASlice();
    void yieldRunsAPostedEventOnceASliceHasGoneBy_data();
    void yieldRunsAPostedEventOnceASliceHasGoneBy();
    void yieldRunsAnEventPostedFromAnotherThread();
    void yieldRunsATimerOnceASliceAfterItIsDue_data();
    void yieldRunsATimerOnceASliceAfterItIsDue();
};

namespace {

// Reads file to its end or failure; the bytes read, and whether it failed.
QByteArray ReadToEnd(ReadOnlyFile& file, bool& failed) {
    QByteArray bytes;
    std::vector<char> buffer(1 << 16);
    while (true) {
        const int64_t got = file.Read(buffer.data(), buffer.size());
        if (got <= 0) {
            failed = got < 0;
            return bytes;
        }
        bytes.append(buffer.data(), static_cast<qsizetype>(got));
    }
}

bool Append(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size();
}

// Runs a function when an event posted to it arrives.
class Receiver : public QObject {
public:
    explicit Receiver(std::function<void()> onEvent) : m_onEvent(std::move(onEvent)) {}
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            m_onEvent();
            return true;
        }
        return QObject::event(event);
    }

private:
    std::function<void()> m_onEvent;
};

} // namespace

// Regression: a file written while it loaded drove the load on for as long as
// the writer wrote.
void tst_Platform::readGivesWhatTheFileHeldAtOpen() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("growing.txt"));
    QVERIFY(WriteBytes(path, "first\r\n"));
    ReadOnlyFile file(path);
    QVERIFY(file.Open());
    QVERIFY(Append(path, QByteArray("later\r\n").repeated(1000)));
    bool failed = true;
    QCOMPARE(ReadToEnd(file, failed), QByteArray("first\r\n"));
    QVERIFY(!failed);
}

// Regression: a file cut short while it loaded reported a whole load.
void tst_Platform::readOfAShrunkFileFails() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shrinking.txt"));
    QVERIFY(WriteBytes(path, QByteArray("line\r\n").repeated(100)));
    ReadOnlyFile file(path);
    QVERIFY(file.Open());
    QVERIFY(QFile::resize(path, 60));
    bool failed = false;
    QCOMPARE(ReadToEnd(file, failed).size(), 60);
    QVERIFY(failed);
    QVERIFY(!file.ErrorString().isEmpty());
}

// A file that reports size 0 yet gives bytes is read up to the bound only.
void tst_Platform::readOfAnUnsizedFileIsBounded() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unsized.txt"));
    QVERIFY(WriteBytes(path, QByteArray()));
    ReadOnlyFile file(path);
    QVERIFY(file.Open());
    QVERIFY(QFile::resize(path, ReadOnlyFile::kUnsizedLimit + 1));
    bool failed = false;
    QCOMPARE(ReadToEnd(file, failed).size(), ReadOnlyFile::kUnsizedLimit);
    QVERIFY(failed);

    QVERIFY(WriteBytes(path, QByteArray()));
    ReadOnlyFile small(path);
    QVERIFY(small.Open());
    QVERIFY(Append(path, "a\r\n"));
    QCOMPARE(ReadToEnd(small, failed), QByteArray("a\r\n"));
    QVERIFY(!failed);
}

void tst_Platform::toInt32_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("integer") << "2" << true << 2;
    QTest::newRow("negative") << "-1" << true << -1;
    QTest::newRow("surrounding spaces") << "  7 " << true << 7;
    QTest::newRow("half to even down") << "2.5" << true << 2;
    QTest::newRow("half to even up") << "3.5" << true << 4;
    QTest::newRow("negative half") << "-2.5" << true << -2;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("spaces only") << "   " << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("above range") << "2147483648" << false << 0;
    QTest::newRow("rounds above range") << "2147483647.5" << false << 0;
    QTest::newRow("infinity") << "inf" << false << 0;
    QTest::newRow("nan") << "nan" << false << 0;
}

void tst_Platform::toInt32() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const auto result = ToInt32(text, QLocale::c());
    QCOMPARE(result.has_value(), ok);
    if (ok) {
        QCOMPARE(*result, value);
    }
}

void tst_Platform::toInt32InCommaLocale() {
    const QLocale german(QLocale::German, QLocale::Germany);
    QCOMPARE(ToInt32(QStringLiteral("3,5"), german), std::optional<int32_t>(4));
    QCOMPARE(ToInt32(QStringLiteral("2,5"), german), std::optional<int32_t>(2));
}

void tst_Platform::roundToInt32() {
    QCOMPARE(RoundToInt32(66.53), 67);
    QCOMPARE(RoundToInt32(2.5), 2);
    QCOMPARE(RoundToInt32(-22.5 / 15 * 10), -15);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, RoundToInt32(3e9));
}

void tst_Platform::twipsPerPixel() {
    QCOMPARE(Screen::TwipsPerPixelX(), 15.0f);
    QCOMPARE(Screen::TwipsPerPixelY(), 15.0f);
}

void tst_Platform::scaleX_data() {
    QTest::addColumn<float>("width");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<float>("expected");
    QTest::newRow("twips to pixels") << 998.0f << 1 << 3 << 998.0f / 15.0f;
    QTest::newRow("pixels to twips") << 2.0f << 3 << 1 << 30.0f;
    QTest::newRow("inches to twips") << 1.0f << 5 << 1 << 1440.0f;
    QTest::newRow("points to pixels") << 3.0f << 2 << 3 << 4.0f;
}

void tst_Platform::scaleX() {
    QFETCH(float, width);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(float, expected);
    Form form;
    QCOMPARE(form.ScaleX(width, static_cast<int16_t>(from), static_cast<int16_t>(to)), expected);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, form.ScaleX(1, 1, 42));
}

void tst_Platform::nameFilters() {
    QCOMPARE(CommonDialog::NameFilters(QStringLiteral("Text Files|*.txt")),
             QStringList{QStringLiteral("Text Files (*.txt)")});
    QCOMPARE(CommonDialog::NameFilters(QStringLiteral("Lists|*.txt;*.lst|All|*")),
             (QStringList{QStringLiteral("Lists (*.txt *.lst)"), QStringLiteral("All (*)")}));
}

void tst_Platform::yieldPassesAtTheFirstCall() {
    bool ran = false;
    Receiver receiver([&] { ran = true; });
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    TimeSlicedYield yield;
    yield.DoEvents();
    QVERIFY(ran);
    QCOMPARE(yield.Passes(), 1);
}

// Calls that all fall within one slice of the first pass make no other.
void tst_Platform::yieldSkipsPassesWithinASlice() {
    QElapsedTimer clock;
    clock.start();
    TimeSlicedYield yield;
    for (int i = 0; i < 100; ++i) {
        yield.DoEvents();
    }
    // The slice counts from the start of the first pass, after the clock started.
    if (clock.nsecsElapsed() < TimeSlicedYield::kSliceNs) {
        QCOMPARE(yield.Passes(), 1);
    }
    QVERIFY(yield.Passes() <= 1 + clock.nsecsElapsed() / TimeSlicedYield::kSliceNs);
}

void tst_Platform::yieldRunsAPostedEventOnceASliceHasGoneBy_data() {
    QTest::addColumn<qint64>("sliceNs");
    QTest::newRow("the default slice") << TimeSlicedYield::kSliceNs;
    QTest::newRow("a slice of 5 ms") << qint64(5000000);
}

// An event posted after a pass runs at the first call made a slice after
// that pass, never later.
void tst_Platform::yieldRunsAPostedEventOnceASliceHasGoneBy() {
    QFETCH(qint64, sliceNs);
    QElapsedTimer clock;
    clock.start();
    bool ran = false;
    Receiver receiver([&] { ran = true; });
    TimeSlicedYield yield(sliceNs);
    yield.DoEvents();
    const qint64 passEnded = clock.nsecsElapsed();
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    while (!ran) {
        const qint64 before = clock.nsecsElapsed();
        yield.DoEvents();
        QVERIFY2(ran || before < passEnded + sliceNs, "a call a slice after the pass did not pass");
    }
    QCOMPARE(yield.Passes(), 2);
}

// An event posted from another thread between calls runs within moments.
void tst_Platform::yieldRunsAnEventPostedFromAnotherThread() {
    bool ran = false;
    Receiver receiver([&] { ran = true; });
    TimeSlicedYield yield;
    yield.DoEvents();
    std::thread poster([&] { QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User)); });
    QElapsedTimer clock;
    clock.start();
    while (!ran && clock.elapsed() < 5000) {
        yield.DoEvents();
    }
    poster.join();
    QVERIFY(ran);
}

void tst_Platform::yieldRunsATimerOnceASliceAfterItIsDue_data() {
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("startedBetweenCalls");
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("under a millisecond's rounding") << 1 << false;
    QTest::newRow("3 ms") << 3 << false;
    QTest::newRow("18 ms") << 18 << false;
    QTest::newRow("5 ms, started between calls") << 5 << true;
}

// No call made a slice after a timer fell due returns without running it.
void tst_Platform::yieldRunsATimerOnceASliceAfterItIsDue() {
    QFETCH(int, interval);
    QFETCH(bool, startedBetweenCalls);
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.setInterval(interval);
    bool ran = false;
    connect(&timer, &QTimer::timeout, [&] { ran = true; });
    TimeSlicedYield yield;
    qint64 dueBy = 0;
    const auto start = [&] {
        timer.start();
        dueBy = clock.nsecsElapsed() + qint64(interval) * 1000000;
    };
    if (startedBetweenCalls) {
        yield.DoEvents();
        yield.DoEvents();
    }
    start();
    // When the last pass was seen to end: the yield counts its slice from
    // the pass's start, no later.
    qint64 passEnded = 0;
    while (!ran) {
        const qint64 before = clock.nsecsElapsed();
        const long long passes = yield.Passes();
        yield.DoEvents();
        QVERIFY2(ran || before < std::max(dueBy, passEnded) + TimeSlicedYield::kSliceNs,
                 "a call a slice after the timer fell due did not run it");
        if (yield.Passes() != passes) {
            passEnded = clock.nsecsElapsed();
        }
    }
}

QTEST_MAIN(tst_Platform)
#include "tst_platform.moc"
