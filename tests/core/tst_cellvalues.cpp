// Amounts and days as people type them in spreadsheets are read; anything that could mean
// two things, or is no amount or day at all, is refused with the reason.
#include "common/testregistry.h"
#include "core/cellvalues.h"

#include <QDateTime>
#include <QTest>

namespace {

// The value read, as text, or the reason.
template <class T> QString shown(const CellValues::Read<T>& read) {
    // A QString alternative is the reason for a refusal. Otherwise the value is shown as text: an
    // amount through Currency::toString, a day in ISO form, chosen at compile time from T.
    if (const QString* why = std::get_if<QString>(&read))
        return QStringLiteral("refused: ") + *why;
    if constexpr (std::is_same_v<T, Currency>)
        return std::get<Currency>(read).toString();
    else
        return std::get<QDate>(read).toString(Qt::ISODate);
}

} // namespace

class TestCellValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amounts_data() {
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("read");
        // Amounts show without trailing zeros, so 1,234.50 reads 1234.5. Grouping must come in
        // threes, and a comma after the point is refused. The binary noise in 0.1 + 0.2 does not
        // count as decimals, while a number cell really holding 1.23456 is refused like the text,
        // for its fifth decimal.
        const struct {
            const char* name;
            QVariant cell;
            const char* read;
        } cases[] = {
            {"plain", QStringLiteral("1234.5"), "1234.5"},
            {"grouped", QStringLiteral("1,234.50"), "1234.5"},
            {"yuan sign", QStringLiteral("¥1,234.50"), "1234.5"},
            {"full-width yuan sign", QStringLiteral("￥ 1,234,567.0001"), "1234567.0001"},
            {"yuan after", QStringLiteral("1234.5元"), "1234.5"},
            {"full-width digits", QStringLiteral("－１２３４．５"), "-1234.5"},
            {"spaces", QStringLiteral("  88  "), "88"},
            {"number cell", 1234.5, "1234.5"},
            {"number cell with binary noise", 0.1 + 0.2, "0.3"},
            {"european form", QStringLiteral("1.234,50"), "refused: 金额“1.234,50”无法识别"},
            {"bad grouping", QStringLiteral("12,34"), "refused: 金额“12,34”无法识别"},
            {"words", QStringLiteral("一千元"), "refused: 金额“一千元”无法识别"},
            {"five decimals", QStringLiteral("1.23456"), "refused: 金额“1.23456”超过四位小数"},
            {"five decimals in a number", 1.23456, "refused: 金额“1.23456”超过四位小数"},
            {"a day", QDate(2024, 5, 6), "refused: 金额“2024-05-06”无法识别"},
            {"empty", QString(), "refused: 金额“”无法识别"},
        };
        for (const auto& c : cases)
            QTest::newRow(c.name) << c.cell << QString::fromUtf8(c.read);
    }
    void amounts() {
        QFETCH(QVariant, cell);
        QFETCH(QString, read);
        // Each refusal quotes the cell as text, so an empty cell shows empty quotes and a day cell
        // shows its ISO form.
        QCOMPARE(shown(CellValues::amount(cell)), read);
    }

    void amountOutOfRange() {
        // The grouping here is valid, so only the size can refuse it. This test checks only that
        // it is refused, not the reason.
        const QString read = shown(CellValues::amount(QStringLiteral("9,999,999,999,999,999")));
        QVERIFY2(read.startsWith(QStringLiteral("refused: ")), qPrintable(read));
        // A double far beyond any amount is refused as well.
        QVERIFY(shown(CellValues::amount(1e300)).startsWith(QStringLiteral("refused: ")));
    }

    void days_data() {
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("read");
        // Days come as day cells, midnight date-times, year-first text with -, / or ., 年月日 signs,
        // full-width digits or eight plain digits. A time of day, mixed separators, day-first
        // text, a day that doesn't exist and a bare number are all refused.
        const struct {
            const char* name;
            QVariant cell;
            const char* read;
        } cases[] = {
            {"day cell", QDate(2024, 5, 6), "2024-05-06"},
            {"midnight", QDateTime(QDate(2024, 5, 6), QTime(0, 0)), "2024-05-06"},
            {"iso", QStringLiteral("2024-05-06"), "2024-05-06"},
            {"short iso", QStringLiteral("2024-5-6"), "2024-05-06"},
            {"slashes", QStringLiteral("2024/5/6"), "2024-05-06"},
            {"dots", QStringLiteral("2024.05.06"), "2024-05-06"},
            {"chinese", QStringLiteral("2024年5月6日"), "2024-05-06"},
            {"chinese without day sign", QStringLiteral("2024年05月06"), "2024-05-06"},
            {"full-width", QStringLiteral("２０２４年５月６日"), "2024-05-06"},
            {"digits", QStringLiteral("20240506"), "2024-05-06"},
            {"with a time", QDateTime(QDate(2024, 5, 6), QTime(9, 30)),
             "refused: 日期“2024-05-06T09:30:00”带有时刻"},
            {"mixed separators", QStringLiteral("2024-05/06"), "refused: 日期“2024-05/06”无法识别"},
            {"day first", QStringLiteral("06/05/2024"), "refused: 日期“06/05/2024”无法识别"},
            {"no such day", QStringLiteral("2023-02-29"), "refused: 日期“2023-02-29”不存在"},
            {"a serial", 45418.0, "refused: 日期“45418”无法识别"},
        };
        for (const auto& c : cases)
            QTest::newRow(c.name) << c.cell << QString::fromUtf8(c.read);
    }
    void days() {
        QFETCH(QVariant, cell);
        QFETCH(QString, read);
        // Each refusal quotes the cell: a date-time in ISO form with its time, and a number by its
        // shortest digits.
        QCOMPARE(shown(CellValues::day(cell)), read);
    }
};

QINTARA_TEST(TestCellValues)
#include "tst_cellvalues.moc"
