#include "Platform/CommonDialog.h"
#include "Platform/Form.h"
#include "Platform/NumberConversion.h"
#include "Platform/Screen.h"

#include <QTest>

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
};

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

QTEST_MAIN(tst_Platform)
#include "tst_platform.moc"
