// qintara-db import: a file LibreOffice saved goes into the register as the program's import
// would put it; refused rows are printed and the exit code says so; a dry run writes nothing;
// a file that is no table is refused in words.
#include "common/calcsheets.h"
#include "common/registerfixture.h"
#include "common/testregistry.h"
#include "output/spreadsheetexport.h"
#include "register/tdmod.h"
#include "toolrun.h"

#include <QSqlQuery>

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

using CalcSheets::Cell;

namespace {

// Contracts with a refused row, and their instalments on a second sheet.
QString workbook(const QString& folder) {
    const auto t = [](const char* s) { return Cell{QString::fromUtf8(s)}; };
    return CalcSheets::saved(
        {{QStringLiteral("合同"),
          {{t("合同编号"), t("合同名称"), t("往来单位"), t("合同金额"), t("收付类型")},
           {t("HT-1"), t("供货"), t("甲公司"), Cell{100.0}, t("收款")},
           {t("HT-2"), t("坏"), t("甲公司"), t("一百"), t("收款")},
           {t("HT-3"), t("采购"), t("乙公司"), Cell{50.5}, t("付款")}}},
         {QStringLiteral("收付款"),
          {{t("合同编号"), t("应收日期"), t("应收金额")},
           {t("HT-1"), Cell{QDate(2025, 1, 31)}, Cell{100.0}}}}},
        CalcSheets::Format::Xlsx, folder, QStringLiteral("合同"));
}

// Every contract with every stored column, as the register holds it.
QStringList contractsOf(const QString& address) {
    Database db;
    db.open(address);
    QSqlQuery q = db.prepare(QStringLiteral(
        "SELECT 合同编号, 合同名称, 合同金额, 签订日期, 收付类型, 所属部门, 责任人, 合同类型, "
        "SCNum, 录入, 修改, 开始日期, 截止日期, 录入日期, 执行情况, 合同内容, 文件位置 "
        "FROM Compact ORDER BY 合同编号"));
    Database::exec(q);
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << RegisterFixture::asStored(q.value(i)).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

class TestImportCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importsAndReportsRefusedRows() {
        RegisterFixture f;
        f.addPartner(QStringLiteral("K01"), QStringLiteral("甲公司"), true, false);
        QTemporaryDir dir;
        const QString file = workbook(dir.path());

        const Run dry =
            tool({QStringLiteral("import"), f.databasePath(), file, QStringLiteral("--dry-run")});
        QCOMPARE(dry.code, 3);
        QCOMPARE(f.count(QStringLiteral("Compact")), 0);
        QCOMPARE(f.count(QStringLiteral("server")), 1);

        const Run done = tool({QStringLiteral("import"), f.databasePath(), file,
                               QStringLiteral("--operator"), QStringLiteral("李四")});
        QCOMPARE(done.code, 3);
        QCOMPARE(done.out,
                 QStringLiteral(
                     "第 3 行 HT-2：合同金额：金额“一百”无法识别\n"
                     "新增 2 份，更新 0 份，跳过 0 份，拒绝 1 份；新往来单位 1 个，新部门 0 个\n"));
        QCOMPARE(f.firstColumn(QStringLiteral("SELECT 合同编号 || '/' || SCNum || '/' || 录入 "
                                              "FROM Compact ORDER BY 合同编号")),
                 QStringList({"HT-1/K01/李四", "HT-3/K02/李四"}));
        QCOMPARE(f.count(QStringLiteral("AccountReceive")), 1);
        QCOMPARE(f.count(QStringLiteral("CompactHistory"), QStringLiteral("操作员 = '李四'")) > 0,
                 true);

        // the same file again: every number is there already
        const Run again = tool({QStringLiteral("import"), f.databasePath(), file});
        QCOMPARE(again.code, 3);
        QVERIFY2(again.out.contains(QStringLiteral("新增 0 份，更新 0 份，跳过 2 份，拒绝 1 份")),
                 qPrintable(again.out));
    }

    // The demo register's contract list, exported as the main window exports it, comes back
    // into an empty register as the same contracts, partners made under their numbers.
    void exportedListComesBack() {
        QTemporaryDir dir;
        const QString demo = dir.filePath(QStringLiteral("demo.db"));
        QCOMPARE(tool({QStringLiteral("demo"), demo}).code, 0);
        const QString exported = dir.filePath(QStringLiteral("合同表.xls"));
        {
            TDMod dm(demo);
            dm.TBCompacter->open();
            QVERIFY(
                SpreadsheetExport::write(SpreadsheetExport::contractList(dm), exported).isEmpty());
        }
        RegisterFixture f;
        const Run run = tool({QStringLiteral("import"), f.databasePath(), exported});
        QCOMPARE(run.code, 0);
        const QStringList expected = contractsOf(demo);
        QVERIFY(expected.size() > 10);
        QCOMPARE(contractsOf(f.databasePath()), expected);
        QCOMPARE(f.scalar(QStringLiteral("SELECT sum(合同金额) FROM Compact")).toLongLong(), [&] {
            Database db;
            db.open(demo);
            QSqlQuery q = db.prepare(QStringLiteral("SELECT sum(合同金额) FROM Compact"));
            Database::exec(q);
            return q.next() ? q.value(0).toLongLong() : -1;
        }());
    }

    void fileThatIsNoTable() {
        RegisterFixture f;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("扫描件.xlsx"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("PK\x03\x04 not really a zip", 22));
        out.close();
        const Run run = tool({QStringLiteral("import"), f.databasePath(), file});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err,
                 QStringLiteral("qintara-db: %1：文件已损坏，无法读取（.xlsx 文件内容不完整）\n")
                     .arg(file));
        QCOMPARE(f.count(QStringLiteral("Compact")), 0);
    }
};

QINTARA_TEST(TestImportCommand)
#include "tst_importcommand.moc"
