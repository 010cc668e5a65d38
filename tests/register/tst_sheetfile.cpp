// The spreadsheets an office brings are read as LibreOffice wrote them: the same cells from
// .xlsx, .xls and .csv (UTF-8 or GB18030), days as days under either date system, merged
// header cells, quoted texts with separators and line breaks; damaged or foreign files are
// refused with the reason.
#include "common/calcsheets.h"
#include "common/testregistry.h"
#include "register/import/sheetfile.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using CalcSheets::Cell;
using CalcSheets::Format;

namespace {

// Expected once for each cell the merge covers.
const QString Title = QStringLiteral("合同台账");
// Holds a separator, quotes and a line break, so a CSV keeps it as one cell only if the writer
// quotes it and the reader honours the quoting.
const QString Awkward = QStringLiteral("甲方, \"乙方\"\n第二行");

// A title merged over three columns, then a header row, a blank row and two contracts.
QList<CalcSheets::Sheet> workbook() {
    // Only the first sheet survives a CSV; the second lets workbooks show they keep sheet order
    // and names. The trailing space in "HT-001 " must come back, and -0.01 is a small negative
    // amount.
    return {
        {QStringLiteral("合同"),
         {{Cell{Title, 3}},
          {Cell{QStringLiteral("合同编号")}, Cell{QStringLiteral("签订日期")},
           Cell{QStringLiteral("合同金额")}, Cell{QStringLiteral("合同内容")}},
          {},
          {Cell{QStringLiteral("HT-001 ")}, Cell{QDate(2024, 5, 6)}, Cell{1234.5}, Cell{Awkward}},
          {Cell{QStringLiteral("HT-002")}, Cell{QDate(1999, 12, 31)}, Cell{-0.01}, Cell{}}}},
        {QStringLiteral("收付款"),
         {{Cell{QStringLiteral("合同编号")}, Cell{QStringLiteral("应收金额")}},
          {Cell{QStringLiteral("HT-001")}, Cell{100.0}}}}};
}

// The rows that are not blank, each without the empty cells it ends with.
QList<QVariantList> filled(const QList<QVariantList>& rows) {
    QList<QVariantList> kept;
    // Each row is taken by value, so trimming never touches the rows read from the file; the
    // HT-002 row, read with an empty last cell, keeps its first three.
    for (QVariantList row : rows) {
        // A cell counts as empty when it holds no value or its text is empty; a number such as 0
        // still has the text "0" and stays.
        while (!row.isEmpty() &&
               (!row.constLast().isValid() || row.constLast().toString().isEmpty()))
            row.removeLast();
        // A row trimmed down to nothing was blank, however wide it was in the file.
        if (!row.isEmpty())
            kept << row;
    }
    return kept;
}

} // namespace

// Lets the Format enum travel through the QTest data column and QFETCH.
Q_DECLARE_METATYPE(Format)

class TestSheetFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The four rows run the same checks on the same workbook saved in each format.
    void sameCellsFromEveryKindOfFile_data() {
        QTest::addColumn<Format>("format");
        QTest::newRow("xlsx") << Format::Xlsx;
        QTest::newRow("xls") << Format::Xls;
        QTest::newRow("csv utf-8") << Format::CsvUtf8;
        QTest::newRow("csv gb18030") << Format::CsvGb18030;
    }
    void sameCellsFromEveryKindOfFile() {
        QFETCH(Format, format);
        QTemporaryDir dir;
        const QString path =
            CalcSheets::saved(workbook(), format, dir.path(), QStringLiteral("合同"));
        QVERIFY(!path.isEmpty());
        const QList<Sheet> sheets = SheetFile::read(path);
        const bool csv = format == Format::CsvUtf8 || format == Format::CsvGb18030;
        // A CSV holds one sheet, so only the first sheet is compared.
        QCOMPARE(sheets.size(), csv ? 1 : 2);
        // a CSV holds what the cells show; a workbook their values
        const QVariant day1 =
            csv ? QVariant(QStringLiteral("2024-05-06")) : QVariant(QDate(2024, 5, 6));
        const QVariant day2 =
            csv ? QVariant(QStringLiteral("1999-12-31")) : QVariant(QDate(1999, 12, 31));
        const QVariant amount1 = csv ? QVariant(QStringLiteral("1234.5")) : QVariant(1234.5);
        const QVariant amount2 = csv ? QVariant(QStringLiteral("-0.01")) : QVariant(-0.01);
        // only .xlsx says which cells a merge covers
        QVariantList title{Title};
        if (format == Format::Xlsx)
            title << Title << Title;
        // The blank row and the empty last cell of HT-002 are absent because filled() drops them
        // before the compare.
        const QList<QVariantList> expected{title,
                                           {QStringLiteral("合同编号"), QStringLiteral("签订日期"),
                                            QStringLiteral("合同金额"), QStringLiteral("合同内容")},
                                           {QStringLiteral("HT-001 "), day1, amount1, Awkward},
                                           {QStringLiteral("HT-002"), day2, amount2}};
        QCOMPARE(filled(sheets.at(0).rows), expected);
        // Sheet names exist only in workbooks, so a CSV stops after the cells.
        if (csv)
            return;
        QCOMPARE(sheets.at(0).name, QStringLiteral("合同"));
        QCOMPARE(sheets.at(1).name, QStringLiteral("收付款"));
        QCOMPARE(filled(sheets.at(1).rows),
                 (QList<QVariantList>{{QStringLiteral("合同编号"), QStringLiteral("应收金额")},
                                      {QStringLiteral("HT-001"), 100.0}}));
    }

    // A workbook whose days count from 1904 gives the same days.
    void daysCountedFrom1904() {
        // CSV is left out, since it keeps dates as shown text and has no date system.
        for (const Format format : {Format::Xlsx, Format::Xls}) {
            QTemporaryDir dir;
            // The last argument saves the workbook with days counted from 1904: 1904-01-02 is
            // serial 1 there, the first day after its zero, and 2024-05-06 must come back
            // unchanged although its serial is 1462 lower than in the 1900 system.
            const QString path = CalcSheets::saved(
                {{QStringLiteral("S"), {{Cell{QDate(2024, 5, 6)}, Cell{QDate(1904, 1, 2)}}}}},
                format, dir.path(), QStringLiteral("d"), true);
            const QList<Sheet> sheets = SheetFile::read(path);
            QCOMPARE(sheets.at(0).rows.at(0), (QVariantList{QDate(2024, 5, 6), QDate(1904, 1, 2)}));
        }
    }

    void serialsOfTheTwoSystems() {
        // Serial 1 is the first day of the 1900 system.
        QCOMPARE(SheetFile::dayOfSerial(1, false), QVariant(QDate(1900, 1, 1)));
        // 59 and 61 are one day apart: the 1900 system counts a 29 February 1900, which never
        // existed, as serial 60.
        QCOMPARE(SheetFile::dayOfSerial(59, false), QVariant(QDate(1900, 2, 28)));
        QCOMPARE(SheetFile::dayOfSerial(61, false), QVariant(QDate(1900, 3, 1)));
        QCOMPARE(SheetFile::dayOfSerial(45418, false), QVariant(QDate(2024, 5, 6)));
        // The fraction is the time of day: half a day is 12:00, and the result becomes a date-time
        // instead of a date.
        QCOMPARE(SheetFile::dayOfSerial(45418.5, false),
                 QVariant(QDateTime(QDate(2024, 5, 6), QTime(12, 0))));
        // Serial 0 of the 1904 system yields the plain number 0.0, not a day.
        QCOMPARE(SheetFile::dayOfSerial(0, true), QVariant(0.0));
        // 45418 − 43956 = 1462, the gap between the two systems, so both serials give 2024-05-06.
        QCOMPARE(SheetFile::dayOfSerial(43956, true), QVariant(QDate(2024, 5, 6)));
    }

    // Files cut short on the disk, foreign files and empty ones are refused, saying which.
    void unreadableFilesAreRefused() {
        QTemporaryDir dir;
        const QString xlsx =
            CalcSheets::saved(workbook(), Format::Xlsx, dir.path(), QStringLiteral("a"));
        const QString xls =
            CalcSheets::saved(workbook(), Format::Xls, dir.path(), QStringLiteral("b"));
        // Keeps the first half of the bytes, so the file starts like a valid one but stops
        // partway; the copy closes when the lambda returns, before it is read.
        const auto cut = [&](const QString& path, const QString& name) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            const QString target = dir.filePath(name);
            QFile out(target);
            out.open(QIODevice::WriteOnly);
            out.write(bytes.left(bytes.size() / 2));
            return target;
        };
        // The QFile closes when the lambda returns, so the bytes are on disk before read() opens
        // the file; the name is taken just before that.
        const auto written = [&](const QString& name, const QByteArray& bytes) {
            QFile out(dir.filePath(name));
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            return out.fileName();
        };
        // Each case pairs a file with the exact refusal text: halves of the saved .xlsx and .xls,
        // a .csv name over bytes with NULs in them so the refusal comes from the content, an empty
        // file, and a path that is never written.
        const struct {
            QString path, reason;
        } cases[] = {
            {cut(xlsx, QStringLiteral("cut.xlsx")),
             QStringLiteral("文件已损坏，无法读取（.xlsx 文件内容不完整）")},
            {cut(xls, QStringLiteral("cut.xls")),
             QStringLiteral("文件已损坏，无法读取（.xls 文件结构有误）")},
            {written(QStringLiteral("scan.csv"), QByteArray("%PDF-1.4\n\0\0\x01\x02", 14)),
             QStringLiteral("不是可以导入的表格文件（应为 .xlsx、.xls 或 .csv 文件）")},
            {written(QStringLiteral("empty.csv"), {}), QStringLiteral("文件是空的")},
            {dir.filePath(QStringLiteral("missing.xlsx")), QStringLiteral("找不到文件")},
        };
        // A case passes only by throwing Refused with the exact text; any other exception escapes
        // the loop and fails the test.
        for (const auto& c : cases) {
            try {
                SheetFile::read(c.path);
                QFAIL(qPrintable(c.path + QStringLiteral(" was read")));
            } catch (const SheetFile::Refused& e) {
                QCOMPARE(e.text(), c.reason);
            }
        }
    }
};

QINTARA_FILE_TEST(TestSheetFile)
#include "tst_sheetfile.moc"
