/*
 * Checks Currency, which holds an amount as a whole number of ten-thousandths of a yuan: 12345
 * parses to 123450000 units. Data-driven rows cover parsing and formatting, and single cases cover
 * conversion from double and totals. A Currency::Sum carries totals beyond the 64-bit range of one
 * amount and turns back into a Currency only when the total fits; otherwise it throws a DataError.
 */
#include "common/testregistry.h"
#include "core/currency.h"
#include "core/dataerror.h"

#include <QTest>
#include <limits>

class TestCurrency : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("units");
        QTest::newRow("whole") << "12345" << true << qint64(123450000);
        QTest::newRow("decimals") << "12345.67" << true << qint64(123456700);
        QTest::newRow("four decimals") << "0.0001" << true << qint64(1);
        // 1.00005 is 10000.5 units, and the half unit rounds up to 10001.
        QTest::newRow("fifth decimal rounds") << "1.00005" << true << qint64(10001);
        QTest::newRow("negative") << "-2.5" << true << qint64(-25000);
        // Grouping commas and a leading full-width yuan sign are skipped while reading.
        QTest::newRow("separators and yen") << "￥1,234.50" << true << qint64(12345000);
        // Blank text, stray letters or a second point give no value at all, not zero.
        QTest::newRow("blank") << "  " << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, units);
        const auto c = Currency::parse(text);
        QCOMPARE(c.has_value(), ok);
        if (ok)
            QCOMPARE(c->units(), units);
    }

    void format_data() {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("yuan");
        QTest::newRow("zero") << qint64(0) << "0.00"
                              << "￥0.00";
        // 12345670 units is 1234.567, which shows as 1,234.57: two decimals, with the half rounded
        // up.
        QTest::newRow("rounds half up") << qint64(12345670) << "1,234.57"
                                        << "￥1,234.57";
        QTest::newRow("millions") << qint64(123456789000) << "12,345,678.90"
                                  << "￥12,345,678.90";
        // The minus sign comes before the yuan sign.
        QTest::newRow("negative") << qint64(-15000) << "-1.50"
                                  << "-￥1.50";
        // One negative unit rounds to zero and then shows without a minus sign.
        QTest::newRow("tiny negative shows zero") << qint64(-1) << "0.00"
                                                  << "￥0.00";
    }
    void format() {
        QFETCH(qint64, units);
        QFETCH(QString, plain);
        QFETCH(QString, yuan);
        QCOMPARE(Currency::fromUnits(units).format(), plain);
        QCOMPARE(Currency::fromUnits(units).formatYuan(), yuan);
    }

    void fromDoubleIsExactToFourDecimals() {
        // 0.1 * 12345.67 is not exactly 1234.567 as a double, yet it converts to exactly 12345670
        // units and prints its three real decimals.
        QCOMPARE(Currency::fromDouble(0.1 * 12345.67).units(), qint64(12345670));
        QCOMPARE(Currency::fromDouble(0.1 * 12345.67).toString(), QStringLiteral("1234.567"));
        Currency sum;
        // Ten conversions of 0.1 add up to exactly one yuan, 10000 units. Summing the doubles
        // themselves would carry binary error.
        for (int i = 0; i < 10; ++i)
            sum += Currency::fromDouble(0.1);
        QCOMPARE(sum, Currency::fromUnits(10000));
    }

    // A total beyond one amount's range keeps every digit, as text and as read from a store's
    // digits; taken as one amount it is refused with the range's message.
    void totalBeyondOneAmount() {
        // qint64's largest value is 9223372036854775807 units. Two of them make
        // 18446744073709551614, which is shown with four decimals as 1844674407370955.1614.
        const Currency most = Currency::fromUnits(std::numeric_limits<qint64>::max());
        Currency::Sum total;
        total += most;
        total += most;
        QCOMPARE(total.toString(), QStringLiteral("1844674407370955.1614"));
        QCOMPARE(total.format(), QStringLiteral("1,844,674,407,370,955.16"));
        // fromUnitsText reads a plain string of unit digits, with an optional sign. It gives no
        // value for exponent form.
        QCOMPARE(Currency::Sum::fromUnitsText(u"18446744073709551614"), total);
        QCOMPARE(Currency::Sum::fromUnitsText(u"-5")->toString(), QStringLiteral("-0.0005"));
        QVERIFY(!Currency::Sum::fromUnitsText(u"1.5E19"));
        QCOMPARE(Currency::Sum(most).toCurrency(), most);
        // Twice the largest amount no longer fits one Currency, so toCurrency must throw. The
        // message is the range message with the total in its two-decimal grouped form.
        try {
            total.toCurrency();
            QFAIL("a total beyond one amount was taken as one");
        } catch (const DataError& e) {
            QCOMPARE(e.text(), Currency::rangeMessage(QStringLiteral("1,844,674,407,370,955.16")));
        }
    }
};
QINTARA_TEST(TestCurrency)
#include "tst_currency.moc"
