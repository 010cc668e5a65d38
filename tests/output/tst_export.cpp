/*
 * Tests the spreadsheet export of the contract register. Each test builds a register through
 * RegisterFixture, runs an export and reads the written .xls back through
 * ExternalReaders::readXls. That book is JSON: a "sheets" array whose rows are arrays of cells,
 * and the helpers below pick sheets, rows, cells and captions out of it. Shell::RecordingOpener
 * collects the paths an export opens, and the fixture's dialogs list holds the messages shown.
 * Together these check captions, values, formats, sheet splitting, shortened texts, failure
 * handling and the .xlsx twin.
 */
#include "common/externalreaders.h"
#include "common/filesizelimit.h"
#include "common/registerfixture.h"
#include "common/testregistry.h"
#include "components/xlswriter.h"
#include "output/spreadsheetexport.h"
#include "platform/gui/shellopen.h"
#include "platform/paths.h"
#include "register/import/sheetfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>

namespace {

// The text mixes CJK characters, a newline, a tab, quotes, an ampersand and angle brackets, so a
// round trip through the file shows whether any of them were altered or escaped in the stored
// cell.
const QString ContractText = QStringLiteral("第一条 供方按期交付钢材。\n第二条 需方验收后付款，"
                                            "逾期按日万分之五计。\n\tTabs, \"quotes\" & <tags>");

// The index is looked up with QJsonValue's operator[], so a missing sheet gives an empty object
// rather than a crash.
QJsonObject sheetAt(const QJsonObject& book, int sheet) {
    return book[QStringLiteral("sheets")][sheet].toObject();
}

// Row 0 of every sheet is the caption row, so data row n of the list is found at index n.
QJsonArray rowAt(const QJsonObject& book, int sheet, int row) {
    return sheetAt(book, sheet)[QStringLiteral("rows")][row].toArray();
}

// What the reader gives for one cell: its text, its number, or its date text; "" when empty.
QVariant value(const QJsonArray& row, int col) {
    // A cell is an array of kind, value, number format and a flag that the tests expect to be set
    // on caption cells. A cell with fewer than two entries or a null value yields an empty
    // QString, so an empty cell compares equal to "".
    const QJsonArray c = row.at(col).toArray();
    if (c.size() < 2 || c.at(1).isNull())
        return QString();
    return c.at(1).toVariant();
}

// The first entry names the cell's kind, such as "number", "date" or "empty" as checked below.
QString kind(const QJsonArray& row, int col) {
    return row.at(col).toArray().at(0).toString();
}

// Gives the second entry of each cell in row 0. The tests compare the headers with this list and
// also find a column's index by caption in it.
QStringList captions(const QJsonObject& book, int sheet) {
    QStringList out;
    for (const QJsonValue& c : rowAt(book, sheet, 0))
        out << c.toArray().at(1).toString();
    return out;
}

// The names come back in the order of the "sheets" array, which is the order of the worksheets in
// the file.
QStringList sheetNames(const QJsonObject& book) {
    QStringList out;
    for (const QJsonValue& s : book[QStringLiteral("sheets")].toArray())
        out << s.toObject()[QStringLiteral("name")].toString();
    return out;
}

// The same cell of the two formats: a number in an .xlsx file carries 16 significant digits
// (libxlsxwriter writes no more), one more than a spreadsheet shows; everything else alike.
bool sameCell(const QVariant& xlsx, const QVariant& xls) {
    // The tolerance is relative to the .xls value: for 12345.67 it is about 1.2e-11, and for 0 it
    // is 0, so zeros must match exactly. Cells that are not both doubles use QVariant equality, so
    // text against a number fails.
    if (xlsx.typeId() == QMetaType::Double && xls.typeId() == QMetaType::Double)
        return std::abs(xlsx.toDouble() - xls.toDouble()) <= 1e-15 * std::abs(xls.toDouble());
    return xlsx == xls;
}

// An unreadable file yields an empty array, which still differs from any written file when
// contents are compared.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// QtTest calls init before each test function and cleanup after it, so every test starts from the
// same freshly built register.
class TestSpreadsheetExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Builds the register that the tests rely on: one supplier and one customer, a stamp tax rate
    // for the supplier, three contracts and three instalments.
    void init() {
        m_fx = std::make_unique<RegisterFixture>();
        RegisterFixture& fx = *m_fx;
        fx.addPartner(QStringLiteral("S01"), QStringLiteral("北方钢铁"), false, true);
        fx.addPartner(QStringLiteral("C01"), QStringLiteral("南方电子"), true, false);
        // The rate 0.0003 for S01 is what makes the 印花税 column of HT001 come out as 12345.67 ×
        // 0.0003.
        fx.exec(QStringLiteral("INSERT INTO StampTax (SCNum, 印花税率) VALUES ('S01', 0.0003)"));
        m_steel = fx.addContract(QStringLiteral("HT001"), QStringLiteral("钢材采购"),
                                 QStringLiteral("S01"), QStringLiteral("付款"), 12345.67);
        // The placeholders are bound in order: the contract text first, then the id of HT001.
        fx.exec(QStringLiteral("UPDATE Compact SET 签订日期 = '2024-03-05', 合同内容 = ?, "
                               "所属部门 = '采购部' WHERE CompactID = ?"),
                {ContractText, m_steel});
        // HT002 is the only receivable contract, and its instalment of 500 with 100 received
        // leaves 400 open.
        const int sale = fx.addContract(QStringLiteral("HT002"), QStringLiteral("设备销售"),
                                        QStringLiteral("C01"), QStringLiteral("收款"), 1000);
        // HT003 is given no amount and no instalments.
        fx.addContract(QStringLiteral("HT003"), QStringLiteral("办公用品"), QStringLiteral("S01"),
                       QStringLiteral("其它"));
        fx.addPayable(m_steel, QDate(2024, 4, 1), 1000, 1000); // settled: cc is 0
        fx.addPayable(m_steel, QDate(2024, 5, 1), 2000, 0);
        fx.addReceivable(sale, QDate(2024, 6, 1), 500, 100);
        // The module is opened after all rows exist, so its datasets read them.
        fx.openModule();
    }
    void cleanup() { m_fx.reset(); }

    void contractListColumnsAndValues() {
        TDMod& dm = m_fx->module();
        // write is given the path directly here, so the folder above the mapped path is created
        // first.
        const QString path = Paths::mapped(QStringLiteral("C:\\合同表.xls"));
        QDir().mkpath(QFileInfo(path).path());
        SpreadsheetExport::write(SpreadsheetExport::contractList(dm), path);
        const QJsonObject book = ExternalReaders::readXls(path);
        QCOMPARE(sheetNames(book), QStringList{QStringLiteral("Sheet 1")});
        const QStringList expected =
            QStringLiteral("合同编号 合同名称 往来单位 合同金额 签订日期 收付类型 "
                           "所属部门 责任人 CompactID 合同类型 SCNum 录入 修改 "
                           "开始日期 截止日期 录入日期 执行情况 印花税率 印花税 "
                           "合同内容 文件位置")
                .split(QLatin1Char(' '));
        QCOMPARE(captions(book, 0), expected);
        // Every caption cell carries its fourth entry set.
        for (const QJsonValue& c : rowAt(book, 0, 0))
            QVERIFY(c.toArray().at(3).toBool());
        // Four rows: one caption row plus the three contracts.
        QCOMPARE(sheetAt(book, 0)[QStringLiteral("nrows")].toInt(), 4);
        // &P and &N are the spreadsheet footer codes for the page number and the page count.
        QCOMPARE(sheetAt(book, 0)[QStringLiteral("footer")].toString(),
                 QStringLiteral("Page &P of &N"));

        // rows in the dataset's order
        Dataset* c = dm.TBCompacter;
        const Field* number = c->fieldByName(QStringLiteral("合同编号"));
        // The row of HT001 is found by number rather than assumed, because the file follows the
        // dataset's order and the test checks that order instead of fixing it.
        int steelRow = -1;
        for (int pos = 0; pos < c->recordCount(); ++pos) {
            QCOMPARE(value(rowAt(book, 0, pos + 1), 0).toString(),
                     c->valueAt(pos, number).toString());
            if (c->valueAt(pos, number).toString() == QLatin1String("HT001"))
                steelRow = pos + 1;
        }
        const QJsonArray steel = rowAt(book, 0, steelRow);
        // Looks up a column by its caption in the expected list, so the checks below don't depend
        // on column positions.
        auto at = [&expected](const char* name) {
            return int(expected.indexOf(QString::fromUtf8(name)));
        };
        QCOMPARE(value(steel, at("合同名称")).toString(), QStringLiteral("钢材采购"));
        QCOMPARE(value(steel, at("往来单位")).toString(), QStringLiteral("北方钢铁"));
        QCOMPARE(kind(steel, at("合同金额")), QStringLiteral("number"));
        QCOMPARE(value(steel, at("合同金额")).toDouble(), 12345.67);
        // The third entry of a cell is its number format; money columns use a thousands separator
        // and two decimals.
        QCOMPARE(steel.at(at("合同金额")).toArray().at(2).toString(), QStringLiteral("#,##0.00"));
        QCOMPARE(kind(steel, at("签订日期")), QStringLiteral("date"));
        QCOMPARE(value(steel, at("签订日期")).toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(kind(steel, at("CompactID")), QStringLiteral("number"));
        QCOMPARE(value(steel, at("CompactID")).toInt(), m_steel);
        QCOMPARE(value(steel, at("印花税率")).toDouble(), 0.0003);
        // 12345.67 × 0.0003 is about 3.703701. The check allows 1e-9 so it doesn't depend on how
        // the product was rounded before it was written.
        QVERIFY(qAbs(value(steel, at("印花税")).toDouble() - 12345.67 * 0.0003) < 1e-9);
        QCOMPARE(steel.at(at("印花税")).toArray().at(2).toString(), QStringLiteral("#,##0.00"));
        QCOMPARE(value(steel, at("合同内容")).toString(), ContractText);
        QCOMPARE(value(steel, at("所属部门")).toString(), QStringLiteral("采购部"));
        // No responsible person was ever set for HT001, so its cell is written as empty rather
        // than as an empty string.
        QCOMPARE(kind(steel, at("责任人")), QStringLiteral("empty"));
    }

    // The two rows run the same test for the payable and the receivable side, with their own file,
    // sheet names, captions and partner.
    void moneyExports_data() {
        QTest::addColumn<bool>("payables");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("byDate");
        QTest::addColumn<QStringList>("byPartner");
        QTest::addColumn<QString>("partner");
        QTest::newRow("payables")
            << true << QStringLiteral("C:\\应付款表.xls")
            << QStringList{QStringLiteral("按时间"), QStringLiteral("按供应商"),
                           QStringLiteral("账龄分析")}
            << QStringLiteral("应付日期 应付金额 实付金额 合同编号 合同名称 供应商 CompactID")
                   .split(QLatin1Char(' '))
            << QStringLiteral("供应商编号 供应商名称 合同数 应付金额 实付金额 欠款")
                   .split(QLatin1Char(' '))
            << QStringLiteral("北方钢铁");
        QTest::newRow("receivables")
            << false << QStringLiteral("C:\\应收款表.xls")
            << QStringList{QStringLiteral("按时间"), QStringLiteral("按客户"),
                           QStringLiteral("账龄分析")}
            << QStringLiteral("应收日期 应收金额 实收金额 合同编号 合同名称 客户名称 CompactID")
                   .split(QLatin1Char(' '))
            << QStringLiteral("客户编号 客户名称 合同数 应收金额 实收金额 欠款")
                   .split(QLatin1Char(' '))
            << QStringLiteral("南方电子");
    }
    // The window's show-all box unchecked: only open instalments by date, every partner's
    // totals all the same.
    void moneyExports() {
        QFETCH(bool, payables);
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        QFETCH(QStringList, byDate);
        QFETCH(QStringList, byPartner);
        QFETCH(QString, partner);
        TDMod& dm = m_fx->module();
        Dataset* detail = payables ? dm.TBFukuan : dm.TBShoukuan;
        // cc > 0 hides instalments with nothing outstanding, here the settled payable of
        // 2024-04-01.
        detail->setFilter(QStringLiteral("cc > 0"));
        detail->setFiltered(true);
        dm.readInstalments(detail); // as the money window does when it shows
        // The totals table is read again so the partner sheet sees the current instalments.
        TDMod::reread(payables ? dm.TBFuKuanZong : dm.TBShouKuanZong);
        Shell::RecordingOpener opener;
        const auto def =
            payables ? SpreadsheetExport::payables(dm) : SpreadsheetExport::receivables(dm);
        // def.file keeps the unmapped Windows-style path; the file on disk and the path opened are
        // the mapped one.
        QCOMPARE(def.file, file);
        QVERIFY(payables ? SpreadsheetExport::exportPayables(dm)
                         : SpreadsheetExport::exportReceivables(dm));
        const QString path = Paths::mapped(file);
        QCOMPARE(opener.opened, QStringList{path});
        // A successful export shows no message.
        QCOMPARE(m_fx->dialogs().count(), 0);

        const QJsonObject book = ExternalReaders::readXls(path);
        QCOMPARE(sheetNames(book), names);
        QCOMPARE(captions(book, 0), byDate);
        QCOMPARE(captions(book, 1), byPartner);
        // The partner sheet leaves out the CompactID column that the date sheet has.
        QVERIFY(!captions(book, 1).contains(QStringLiteral("CompactID")));

        // by date: the open instalment only
        QCOMPARE(sheetAt(book, 0)[QStringLiteral("nrows")].toInt(), 2);
        const QJsonArray open = rowAt(book, 0, 1);
        QCOMPARE(value(open, 0).toString(),
                 payables ? QStringLiteral("2024-05-01") : QStringLiteral("2024-06-01"));
        QCOMPARE(value(open, 1).toDouble(), payables ? 2000.0 : 500.0);
        QCOMPARE(value(open, 5).toString(), partner);
        // Column 6 is CompactID and is written as a number.
        QCOMPARE(kind(open, 6), QStringLiteral("number"));

        // by partner: the totals include the settled instalment
        QCOMPARE(sheetAt(book, 1)[QStringLiteral("nrows")].toInt(), 2);
        const QJsonArray totals = rowAt(book, 1, 1);
        QCOMPARE(value(totals, 1).toString(), partner);
        // Payables: 1000 + 2000 = 3000 due, 1000 paid and 2000 owed. Receivables: 500 due, 100
        // received and 400 owed. This holds although the date sheet hid the settled payable.
        QCOMPARE(value(totals, 3).toDouble(), payables ? 3000.0 : 500.0);
        QCOMPARE(value(totals, 4).toDouble(), payables ? 1000.0 : 100.0);
        QCOMPARE(value(totals, 5).toDouble(), payables ? 2000.0 : 400.0);
        for (const QJsonValue& c : rowAt(book, 1, 0))
            QVERIFY(c.toArray().at(3).toBool());
    }

    // The .xlsx twin of each export holds the same sheets and values, and LibreOffice shows
    // them as it shows the .xls file: the same formats.
    void xlsxTwinHoldsTheSame_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("contract list") << 0;
        QTest::newRow("payables") << 1;
    }
    // Both files are written from one definition, so any difference comes from the two writers and
    // not from the data.
    void xlsxTwinHoldsTheSame() {
        QFETCH(int, which);
        TDMod& dm = m_fx->module();
        // The payables definition reads the totals and instalment datasets, so both are filled
        // before it is built.
        TDMod::reread(dm.TBFuKuanZong);
        dm.readInstalments(dm.TBFukuan);
        const auto def =
            which == 0 ? SpreadsheetExport::contractList(dm) : SpreadsheetExport::payables(dm);
        Shell::RecordingOpener opener;
        QVERIFY(SpreadsheetExport::run(def));
        // The default run writes the .xls file and the Xlsx run writes its twin; the opener
        // records them in that order.
        QVERIFY(SpreadsheetExport::run(def, SpreadsheetExport::Format::Xlsx));
        const QString xls = Paths::mapped(def.file);
        const QString xlsx = SpreadsheetExport::xlsxPath(xls);
        QCOMPARE(opener.opened, QStringList({xls, xlsx}));
        QVERIFY(xlsx.endsWith(QLatin1String(".xlsx")));
        // SheetFile::read reads either format into sheets whose rows hold one QVariant per cell,
        // so the two files can be compared cell by cell.
        const QList<Sheet> old = SheetFile::read(xls);
        const QList<Sheet> twin = SheetFile::read(xlsx);
        QCOMPARE(twin.size(), old.size());
        for (qsizetype i = 0; i < old.size(); ++i) {
            QCOMPARE(twin.at(i).name, old.at(i).name);
            QCOMPARE(twin.at(i).rows.size(), old.at(i).rows.size());
            for (qsizetype r = 0; r < old.at(i).rows.size(); ++r) {
                QCOMPARE(twin.at(i).rows.at(r).size(), old.at(i).rows.at(r).size());
                for (qsizetype c = 0; c < old.at(i).rows.at(r).size(); ++c)
                    QVERIFY2(sameCell(twin.at(i).rows.at(r).at(c), old.at(i).rows.at(r).at(c)),
                             qPrintable(QStringLiteral("sheet %1 row %2 column %3: %4 / %5")
                                            .arg(i)
                                            .arg(r)
                                            .arg(c)
                                            .arg(twin.at(i).rows.at(r).at(c).toString(),
                                                 old.at(i).rows.at(r).at(c).toString())));
            }
        }
        // Both files are saved as CSV with the same filter options through calcSaved, so the
        // comparison checks the text a spreadsheet shows, formats included, and not only the
        // stored values.
        const QString csv = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76");
        QCOMPARE(QString::fromUtf8(ExternalReaders::calcSaved(xlsx, csv, QStringLiteral("csv"))),
                 QString::fromUtf8(ExternalReaders::calcSaved(xls, csv, QStringLiteral("csv"))));
    }

    void theCurrentRecordStays() {
        TDMod& dm = m_fx->module();
        Dataset* c = dm.TBCompacter;
        // The handler is connected after this move, so only changes caused by the export are
        // counted.
        c->setRecNo(2);
        const QString before = c->value(QStringLiteral("合同编号")).toString();
        int moves = 0;
        connect(c, &Dataset::currentChanged, this, [&moves] { ++moves; });
        Shell::RecordingOpener opener;
        QVERIFY(SpreadsheetExport::exportContracts(dm));
        QCOMPARE(c->recNo(), 2);
        QCOMPARE(c->value(QStringLiteral("合同编号")).toString(), before);
        // No currentChanged at all shows the export never moved the record, not even for a moment.
        QCOMPARE(moves, 0);
    }

    void anEmptyListStillHasItsCaptions() {
        TDMod& dm = m_fx->module();
        // No receivable has more than 1,000,000 outstanding; the largest is 400, so nothing passes
        // the filter.
        dm.TBShoukuan->setFilter(QStringLiteral("cc > 1000000"));
        dm.TBShoukuan->setFiltered(true);
        const QString path = QDir(Paths::root()).filePath(QStringLiteral("empty.xls"));
        SpreadsheetExport::write(SpreadsheetExport::receivables(dm), path);
        const QJsonObject book = ExternalReaders::readXls(path);
        // Only the caption row is written, and the date sheet keeps all seven captions.
        QCOMPARE(sheetAt(book, 0)[QStringLiteral("nrows")].toInt(), 1);
        QCOMPARE(captions(book, 0).size(), 7);
    }

    void exportingTwiceOverwrites() {
        TDMod& dm = m_fx->module();
        Shell::RecordingOpener opener;
        QVERIFY(SpreadsheetExport::exportContracts(dm));
        // The name of HT001 is changed between the two exports so the second file can be told
        // apart from the first.
        m_fx->exec(QStringLiteral("UPDATE Compact SET 合同名称 = '改过的名称' WHERE CompactID = ?"),
                   {m_steel});
        // refresh makes the dataset read the changed name before the second export.
        dm.TBCompacter->refresh();
        QVERIFY(SpreadsheetExport::exportContracts(dm));
        const QString path = Paths::mapped(QStringLiteral("C:\\合同表.xls"));
        QCOMPARE(opener.opened, (QStringList{path, path}));
        QCOMPARE(m_fx->dialogs().count(), 0);
        const QJsonObject book = ExternalReaders::readXls(path);
        bool found = false;
        // Rows 1 to 3 are all searched because the position of HT001 is not fixed; column 1 is
        // 合同名称.
        for (int r = 1; r < 4; ++r)
            found |= value(rowAt(book, 0, r), 1).toString() == QStringLiteral("改过的名称");
        QVERIFY(found);
    }

    // The file cannot be written: the general error display, nothing opened, the previous
    // file as it was.
    void aFailedExportKeepsThePreviousFile() {
        TDMod& dm = m_fx->module();
        Shell::RecordingOpener opener;
        QVERIFY(SpreadsheetExport::exportContracts(dm));
        const QString path = Paths::mapped(QStringLiteral("C:\\合同表.xls"));
        // The bytes of the first, successful export are kept to prove that the failed one leaves
        // them unchanged.
        const QByteArray before = readAll(path);
        m_fx->exec(QStringLiteral("UPDATE Compact SET 合同内容 = ? WHERE CompactID = ?"),
                   {QString(40000, QChar(0x5408)), m_steel});
        dm.TBCompacter->refresh();
        {
            // The export is expected to fail while this limit object lives; the block ends it
            // before the file is read back.
            FileSizeLimit limit(16 * 1024);
            QVERIFY(!SpreadsheetExport::exportContracts(dm));
        }
        // The only path opened is the one from the first export.
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(readAll(path), before);
        QCOMPARE(m_fx->dialogs().count(), 1);
        const Dialogs::Message& shown = m_fx->dialogs().last();
        QCOMPARE(shown.icon, Dialogs::Icon::Error);
        QCOMPARE(shown.caption, Dialogs::programTitle());
        // The error names the file that could not be written.
        QVERIFY2(shown.text.startsWith(QStringLiteral("无法写入文件 ")), qPrintable(shown.text));
        QVERIFY(shown.text.contains(QFileInfo(path).fileName()));
    }

    // A cell holds 32,767 characters: the file keeps the start of a longer text, and the user
    // is told which contracts' texts were shortened.
    void overlongTextsAreNamed() {
        TDMod& dm = m_fx->module();
        // the limit falls between the halves of 𠮷, which goes as a whole
        const QString longText = QStringLiteral("合同𠮷").repeated(9000);
        m_fx->exec(QStringLiteral("UPDATE Compact SET 合同内容 = ? WHERE 合同编号 IN "
                                  "('HT001', 'HT003')"),
                   {longText});
        // HT002 has exactly the maximum length, so it is kept whole and is not named in the
        // warning.
        m_fx->exec(QStringLiteral("UPDATE Compact SET 合同内容 = ? WHERE 合同编号 = 'HT002'"),
                   {QString(XlsWriter::MaxTextLength, QChar(0x5408))});
        dm.TBCompacter->refresh();
        Shell::RecordingOpener opener;
        QVERIFY(SpreadsheetExport::exportContracts(dm));
        const QString path = Paths::mapped(QStringLiteral("C:\\合同表.xls"));
        QCOMPARE(opener.opened, QStringList{path});
        QCOMPARE(m_fx->dialogs().count(), 1);
        const Dialogs::Message& shown = m_fx->dialogs().last();
        QCOMPARE(shown.icon, Dialogs::Icon::Warning);
        // The shortened contracts are listed by number, joined with 、.
        QCOMPARE(shown.text,
                 QStringLiteral("Excel 的一个单元格最多容纳 32767 个字符，下列合同的文字超出了"
                                "这个长度，导出的文件中只有前 32767 个字符：\nHT001、HT003"));
        const QJsonObject book = ExternalReaders::readXls(path);
        const int content = int(captions(book, 0).indexOf(QStringLiteral("合同内容")));
        for (int r = 1; r < 4; ++r) {
            const QString text = value(rowAt(book, 0, r), content).toString();
            QCOMPARE(text, value(rowAt(book, 0, r), 0).toString() == QStringLiteral("HT002")
                               ? QString(XlsWriter::MaxTextLength, QChar(0x5408))
                               : longText.left(XlsWriter::MaxTextLength - 1));
        }
    }

    void aPathThatIsAFolder() {
        const QString path = Paths::mapped(QStringLiteral("C:\\合同表.xls"));
        // A folder at the file's path makes writing fail before anything is opened.
        QVERIFY(QDir().mkpath(path));
        Shell::RecordingOpener opener;
        QVERIFY(!SpreadsheetExport::exportContracts(m_fx->module()));
        QVERIFY(opener.opened.isEmpty());
        QCOMPARE(m_fx->dialogs().count(), 1);
        QCOMPARE(m_fx->dialogs().last().icon, Dialogs::Icon::Error);
    }

    // A worksheet holds 65,536 rows: the list goes on in "Sheet 1 (2)" with its own captions.
    // Each contract's text, read for the whole list at once, stays on its contract's row.
    void moreRowsThanASheetHolds() {
        // The fixture from init is destroyed first, so the new register holds only the generated
        // contracts.
        m_fx.reset();
        m_fx = std::make_unique<RegisterFixture>();
        constexpr int Contracts = 65600;
        // The recursive query makes 65,600 contracts. Number i becomes 'N' plus i padded to six
        // digits, e.g. 7 gives N000007, and its text is '内容N000007', so each text is 内容 followed
        // by its own number.
        m_fx->exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO Compact (合同编号, 合同名称, 收付类型, 合同金额, 合同内容) "
                "SELECT 'N' || substr(CAST(1000000 + i AS TEXT), 2), '合同' || i, '其它', i * "
                "10000, "
                "'内容N' || substr(CAST(1000000 + i AS TEXT), 2) FROM n"),
            {Contracts});
        TDMod& dm = m_fx->openModule();
        Dataset* c = dm.TBCompacter;
        QCOMPARE(c->recordCount(), Contracts);
        const QString path = QDir(Paths::root()).filePath(QStringLiteral("large.xls"));
        SpreadsheetExport::write(SpreadsheetExport::contractList(dm), path);
        const QJsonObject book = ExternalReaders::readXls(path, 2);
        QCOMPARE(sheetNames(book),
                 (QStringList{QStringLiteral("Sheet 1"), QStringLiteral("Sheet 1 (2)")}));
        // With 65,536 rows per worksheet and one of them taken by captions, each sheet holds
        // 65,535 contracts.
        const int perSheet = SpreadsheetExport::rowsPerSheet();
        QCOMPARE(perSheet, XlsWriter::MaxRows - 1);
        QCOMPARE(sheetAt(book, 0)[QStringLiteral("nrows")].toInt(), XlsWriter::MaxRows);
        // The second sheet holds 65,600 − 65,535 = 65 contracts plus its caption row, which is 66
        // rows.
        QCOMPARE(sheetAt(book, 1)[QStringLiteral("nrows")].toInt(), Contracts - perSheet + 1);
        QCOMPARE(captions(book, 1), captions(book, 0));
        const Field* number = c->fieldByName(QStringLiteral("合同编号"));
        // Reads the "last" entry of a sheet in the book, which holds that sheet's last row.
        auto last = [&book](int sheet) {
            return sheetAt(book, sheet)[QStringLiteral("last")].toArray();
        };
        // Dataset records are counted from 0, so record perSheet − 1 ends the first sheet and
        // record perSheet opens the second.
        QCOMPARE(value(last(0), 0).toString(), c->valueAt(perSheet - 1, number).toString());
        QCOMPARE(value(rowAt(book, 1, 1), 0).toString(), c->valueAt(perSheet, number).toString());
        QCOMPARE(value(last(1), 0).toString(), c->valueAt(Contracts - 1, number).toString());
        const int content = int(captions(book, 0).indexOf(QStringLiteral("合同内容")));
        // The first and last rows of both sheets must each hold the text of their own contract,
        // which shows the texts stay aligned across the split.
        for (const QJsonArray& row : {rowAt(book, 0, 1), last(0), rowAt(book, 1, 1), last(1)})
            QCOMPARE(value(row, content).toString(),
                     QStringLiteral("内容") + value(row, 0).toString());
    }

private:
    // A unique_ptr, so cleanup can drop the fixture and moreRowsThanASheetHolds can replace it
    // with a fresh one.
    std::unique_ptr<RegisterFixture> m_fx;
    // Holds the CompactID of HT001 as given by init; tests use it to update that contract and to
    // check its id column.
    int m_steel = 0;
};

QINTARA_TEST(TestSpreadsheetExport)
#include "tst_export.moc"
