// Contracts brought in from spreadsheets: every row checked by the editor's rules before
// anything is written, refused rows with their reasons, the rest written all or nothing with
// their instalments, partners, departments and history; the register then holds exactly what
// the plan said.
#include "common/calcsheets.h"
#include "common/registerfixture.h"
#include "common/testregistry.h"
#include "common/testserver.h"
#include "platform/clock.h"
#include "register/import/contractimport.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using CalcSheets::Cell;
using CalcSheets::Format;
using Action = ContractImport::Row::Action;

namespace {

// The nine headings of a contract sheet, in the order `sheetOf` writes them as its first row; a
// data row may be shorter, and its missing trailing columns are then simply absent.
const QStringList Headers{"合同编号", "合同名称", "客户",     "金额",    "签约日期",
                          "收付类型", "部门",     "开始日期", "截止日期"};

Sheet sheetOf(const QList<QVariantList>& rows, const QStringList& headers = Headers) {
    Sheet sheet{QStringLiteral("合同"), {}};
    QVariantList header;
    for (const QString& h : headers)
        header << h;
    sheet.rows << header << rows;
    return sheet;
}

// Every row of a table as "a|b|c" over the columns, in the order of the first.
QStringList rowsOf(RegisterFixture& f, const QString& table, const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns)
        quoted << f.quoted(c);
    QStringList rows;
    QSqlQuery q(QSqlDatabase::database());
    // Reads through its own `Database` opened on the fixture's file, apart from the module's
    // connection, so it sees only what the import actually wrote.
    Database db;
    db.open(f.databasePath());
    // Rows come back sorted by the first requested column, which keeps the expected lists
    // independent of insertion order.
    QSqlQuery read = db.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                    .arg(quoted.join(u','), f.quoted(table), quoted.first()));
    Database::exec(read);
    while (read.next()) {
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i)
            cells << RegisterFixture::asStored(read.value(i)).toString().left(10);
        rows << cells.join(u'|');
    }
    return rows;
}

// Amounts are compared in stored units, ten thousand to one: 1234.5 in the sheet is expected as
// 12345000. 录入 and 录入日期 are expected to carry the operator set in `run` and the fixed clock's day.
const QStringList ContractColumns{"合同编号", "合同名称", "SCNum", "合同金额", "签订日期",
                                  "收付类型", "所属部门", "录入",  "录入日期"};

// The plan as computed before writing, and whether `write` reported the whole plan written.
struct Imported {
    ContractImport::Plan plan;
    bool written = false;
};

// Finds the contract columns by their headings and the instalment columns only when a second sheet
// is given, otherwise passing an empty layout. It then plans and writes in that order, since
// `write` takes the finished plan.
Imported run(RegisterFixture& f, const Sheet& contracts, const Sheet* instalments = nullptr,
             const ContractImport::Options& options = {},
             const ContractImport::Progress& progress = {}) {
    TDMod& dm = f.module();
    ContractImport import(dm.database());
    const ImportColumns::Layout layout = ImportColumns::find(ImportColumns::contracts(), contracts);
    const ImportColumns::Layout instalmentLayout =
        instalments ? ImportColumns::find(ImportColumns::instalments(), *instalments)
                    : ImportColumns::Layout{};
    Imported result;
    result.plan = import.plan(contracts, layout, instalments, &instalmentLayout, options);
    // Set between planning and writing, so every 录入, 修改 and history row of the write carries 张三.
    dm.history().setOperatorName(QStringLiteral("张三"));
    result.written = import.write(result.plan, dm.history(), progress);
    return result;
}

// One line per planned row: line number, contract number, action and reason. For example, a
// refused row with no number gives "3 refuse 合同编号不可为空！".
QStringList outcome(const ContractImport::Plan& plan) {
    QStringList lines;
    for (const ContractImport::Row& row : plan.rows) {
        // Indexed by `int(row.action)`, so this list must follow the order of the `Action`
        // enumerators.
        static const char* actions[] = {"add", "update", "skip", "refuse"};
        QStringList parts{QString::number(row.line), row.number,
                          QLatin1String(actions[int(row.action)]), row.reason};
        // Drops an empty number or reason, so an added row reads "2 HT-1 add" with no trailing
        // space.
        parts.removeAll(QString());
        lines << parts.join(u' ');
    }
    return lines;
}

} // namespace

class TestContractImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fixed now makes every 录入日期 2026-12-13; `cleanup` puts the real clock back for whatever
    // runs next.
    void init() { Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    // A workbook as an office keeps it, saved by LibreOffice: a title over the headers, a
    // blank line, spaces around values, days in Chinese forms, the instalments on a second
    // sheet. Partners are found by name, a new one and a new department are made.
    void workbookWithInstalments_data() {
        // The same workbook is saved and read back once as xlsx and once as xls.
        QTest::addColumn<Format>("format");
        QTest::newRow("xlsx") << Format::Xlsx;
        QTest::newRow("xls") << Format::Xls;
    }
    void workbookWithInstalments() {
        QFETCH(Format, format);
        RegisterFixture f;
        // K01 is a customer and not a supplier, matching its expected server row "K01|甲公司|1|0".
        f.addPartner(QStringLiteral("K01"), QStringLiteral("甲公司"), true, false);
        f.exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('财务部')"));
        f.openModule();
        const auto text = [](const char* s) { return Cell{QString::fromUtf8(s)}; };
        QList<QList<Cell>> contracts{{Cell{QStringLiteral("合同台账"), 4}}, {}};
        QList<Cell> header;
        for (const QString& h : Headers)
            header << Cell{h};
        // HT-002 names an unknown partner with a trailing space and an unknown department, and
        // stops after seven cells, so it has no start or end date.
        contracts << header << QList<Cell>{}
                  << QList<Cell>{text(" HT-001 "), text("供货合同"),        text("甲公司"),
                                 Cell{1234.5},     Cell{QDate(2024, 5, 6)}, text("收款"),
                                 text("财务部"),   text("2024年5月6日"),    text("2025/5/5")}
                  << QList<Cell>{text("HT-002"),    text("采购合同"), text("乙公司 "),
                                 text("¥2,000.00"), text("2024.6.1"), text("付款"),
                                 text("采购部")};
        // The schedule's amounts go to AccountReceive for the 收款 contract and to AccountPayable
        // for the 付款 one: 1000 becomes 10000000 and 500 becomes 5000000.
        const QList<QList<Cell>> schedule{
            {text("合同编号"), text("应收日期"), text("应收金额"), text("实收金额"), text("备注")},
            {text("HT-001"), Cell{QDate(2024, 6, 30)}, Cell{1000.0}, Cell{500.0}, text("首期")},
            {text("HT-001"), Cell{QDate(2024, 12, 31)}, Cell{234.5}},
            {text("HT-002"), Cell{QDate(2024, 7, 1)}, Cell{2000.0}}};
        QTemporaryDir dir;
        const QString path = CalcSheets::saved(
            {{QStringLiteral("合同"), contracts}, {QStringLiteral("收付款"), schedule}}, format,
            dir.path(), QStringLiteral("台账"));
        const QList<Sheet> sheets = SheetFile::read(path);
        // The first sheet holds the contracts and the second holds their instalments.
        const Imported done = run(f, sheets.at(0), &sheets.at(1));
        QCOMPARE(outcome(done.plan), QStringList({"5 HT-001 add", "6 HT-002 add"}));
        QVERIFY(done.written);
        // "¥2,000.00" is read as 2000, stored as 20000000. 乙公司 gets the new number K02, and 采购部 is
        // created.
        QCOMPARE(
            rowsOf(f, QStringLiteral("Compact"), ContractColumns),
            QStringList({"HT-001|供货合同|K01|12345000|2024-05-06|收款|财务部|张三|2026-12-13",
                         "HT-002|采购合同|K02|20000000|2024-06-01|付款|采购部|张三|2026-12-13"}));
        // The new partner is marked as a supplier only, since its contract is 付款.
        QCOMPARE(rowsOf(f, QStringLiteral("server"), {"ScNum", "ScName", "客户", "供应商"}),
                 QStringList({"K01|甲公司|1|0", "K02|乙公司|0|1"}));
        QCOMPARE(rowsOf(f, QStringLiteral("Department"), {"部门名称"}),
                 QStringList({"财务部", "采购部"}));
        QCOMPARE(rowsOf(f, QStringLiteral("AccountReceive"),
                        {"应收日期", "应收金额", "实收金额", "发票额", "备注"}),
                 QStringList({"2024-06-30|10000000|5000000|0|首期", "2024-12-31|2345000|0|0|"}));
        QCOMPARE(rowsOf(f, QStringLiteral("AccountPayable"), {"应付日期", "应付金额"}),
                 QStringList({"2024-07-01|20000000"}));
        // The text "2024年5月6日" in the start-date column is stored as the same day as the typed
        // date.
        QCOMPARE(f.scalar(QStringLiteral("SELECT 开始日期 FROM Compact WHERE 合同编号 = 'HT-001'"))
                     .toString()
                     .left(10),
                 QStringLiteral("2024-05-06"));
        // each contract's add is in its history, under the operator
        QCOMPARE(f.count(QStringLiteral("CompactHistory"),
                         QStringLiteral("操作 = '增加' AND 字段 = '合同名称' AND 操作员 = '张三'")),
                 2);
        QCOMPARE(f.count(QStringLiteral("CompactHistory"), QStringLiteral("对象 = '应收款'")) > 0,
                 true);
    }

    // A CSV as a Chinese Excel saves it (GB18030) reads the same.
    void chineseCsv() {
        // The contract name holds a full-width comma and double quotes, which the GB18030 CSV must
        // keep through quoting.
        RegisterFixture f;
        f.addPartner(QStringLiteral("K01"), QStringLiteral("甲公司"), true, false);
        f.openModule();
        QList<Cell> header;
        for (const QString& h : Headers)
            header << Cell{h};
        QTemporaryDir dir;
        // This row has no department column, which is why the expected 所属部门 is empty. "1234.5元"
        // still reads as 1234.5.
        const QString path = CalcSheets::saved(
            {{QStringLiteral("合同"),
              {header,
               {Cell{QStringLiteral("HT-1")}, Cell{QStringLiteral("维护，含\"备件\"")},
                Cell{QStringLiteral("甲公司")}, Cell{QStringLiteral("1234.5元")},
                Cell{QStringLiteral("2024年5月6日")}, Cell{QStringLiteral("收款")}}}}},
            Format::CsvGb18030, dir.path(), QStringLiteral("合同"));
        const Imported done = run(f, SheetFile::read(path).at(0));
        QCOMPARE(outcome(done.plan), QStringList({"2 HT-1 add"}));
        QCOMPARE(
            rowsOf(f, QStringLiteral("Compact"), ContractColumns),
            QStringList({"HT-1|维护，含\"备件\"|K01|12345000|2024-05-06|收款||张三|2026-12-13"}));
    }

    // Rows the editor would refuse are refused with its reason, and the others go in; nothing
    // is made for a refused row.
    void refusedRowsAndTheirReasons() {
        RegisterFixture f;
        f.addPartner(QStringLiteral("K01"), QStringLiteral("甲公司"), true, false);
        // Two partners share the name 同名, so a row naming it cannot be matched by name.
        f.addPartner(QStringLiteral("K02"), QStringLiteral("同名"), true, false);
        f.addPartner(QStringLiteral("K03"), QStringLiteral("同名"), true, false);
        f.openModule();
        const QString a = QStringLiteral("甲公司");
        const Sheet sheet = sheetOf({
            {"HT-1", "好", a, "100", "2024-05-06", "收款"},
            {"", "无编号", a, "100", "", "收款"},
            {"HT-2", " ", a, "100", "", "收款"},
            {"HT-3", "金额", a, "1.234,50", "", "收款"},
            {"HT-4", "日期", a, "100", "2024-02-30", "收款"},
            {"HT-5", "方向", a, "100", "", "收入"},
            {"HT-6", "同名", QStringLiteral("同名"), "100", "", "收款"},
            {"ht-1", "重复", a, "100", "", "收款"},
            {"HT-7", "期限", a, "100", "", "收款", "", "2025-01-01", "2024-12-31"},
            {"HT-8", "新单位", QStringLiteral("丙公司"), "100", "", "付款", "新部门"},
            {"HT-九九九九九九九九九九", "太长", a, "100", "", "收款"},
        });
        // Existing numbers are skipped and unknown partners refused rather than made, which is
        // what refuses HT-8's 丙公司.
        const Imported done = run(
            f, sheet, nullptr, {ContractImport::Existing::Skip, ContractImport::Missing::Refuse});
        QCOMPARE(outcome(done.plan),
                 QStringList({"2 HT-1 add", "3 refuse 合同编号不可为空！",
                              "4 HT-2 refuse 合同名称不可为空！",
                              "5 HT-3 refuse 合同金额：金额“1.234,50”无法识别",
                              "6 HT-4 refuse 签订日期：日期“2024-02-30”不存在",
                              "7 HT-5 refuse 收付类型“收入”应为“收款”、“付款”或“其它”",
                              "8 HT-6 refuse 往来单位“同名”有 2 个，请填写往来单位编号",
                              "9 ht-1 refuse 合同编号“ht-1”与第 2 行重复",
                              "10 HT-7 refuse 合同截止日期早于合同开始日期，请检查这两个日期！",
                              "11 HT-8 refuse 往来单位“丙公司”不在往来单位列表中",
                              "12 refuse 合同编号“HT-九九九九九九九九九九”"
                              "太长（最多 18 个字节，汉字占 2 个）"}));
        // Only HT-1 was written. The partner count stays at the fixture's 3 and no department is
        // made, because every other row was refused.
        QCOMPARE(f.firstColumn(QStringLiteral("SELECT 合同编号 FROM Compact")),
                 QStringList(QStringLiteral("HT-1")));
        QCOMPARE(f.count(QStringLiteral("server")), 3);
        QCOMPARE(f.count(QStringLiteral("Department")), 0);
    }

    // A number the register holds is skipped, or its fields are set from the row, the change
    // in the history like a save's.
    void numbersTheRegisterHolds() {
        // Each mode runs on a fresh fixture, so the two modes cannot see each other's writes.
        for (const auto existing :
             {ContractImport::Existing::Skip, ContractImport::Existing::Update}) {
            RegisterFixture f;
            f.addPartner(QStringLiteral("K01"), QStringLiteral("甲公司"), true, false);
            f.addContract(QStringLiteral("HT-1"), QStringLiteral("旧名"), QStringLiteral("K01"),
                          QStringLiteral("收款"), 100);
            f.openModule();
            // The lower-case number matches the stored HT-1. An update keeps the stored spelling,
            // as the expected "HT-1|新名" shows.
            const Imported done = run(f, sheetOf({{"ht-1", "新名", "甲公司", "200", "", "收款"}}),
                                      nullptr, {existing, ContractImport::Missing::Make});
            const bool update = existing == ContractImport::Existing::Update;
            QCOMPARE(outcome(done.plan),
                     QStringList(update ? QStringLiteral("2 ht-1 update")
                                        : QStringLiteral("2 ht-1 skip 合同编号已存在，跳过")));
            QCOMPARE(
                rowsOf(f, QStringLiteral("Compact"), {"合同编号", "合同名称", "合同金额", "修改"}),
                QStringList(update ? QStringLiteral("HT-1|新名|2000000|张三")
                                   : QStringLiteral("HT-1|旧名|1000000|")));
            // An update writes one history row per changed field, including the 修改 operator field,
            // sorted here by 字段. A skip writes none.
            QCOMPARE(rowsOf(f, QStringLiteral("CompactHistory"), {"字段", "原值", "新值", "操作"}),
                     update ? QStringList({"修改||张三|修改", "合同名称|旧名|新名|修改",
                                           "合同金额|1000000|2000000|修改"})
                            : QStringList());
        }
    }

    // An update may not turn a contract with receivable instalments into a payable one: the
    // editor refuses that too, since the instalments would be out of sight.
    void updateThatWouldHideInstalments() {
        RegisterFixture f;
        f.addPartner(QStringLiteral("K01"), QStringLiteral("甲公司"), true, false);
        const int id = f.addContract(QStringLiteral("HT-1"), QStringLiteral("旧名"),
                                     QStringLiteral("K01"), QStringLiteral("收款"), 100);
        // A receivable instalment on the contract is what makes a switch to 付款 refused.
        f.addReceivable(id, QDate(2025, 1, 1), 100);
        f.openModule();
        const Imported done =
            run(f, sheetOf({{"HT-1", "新名", "甲公司", "200", "", "付款"}}), nullptr,
                {ContractImport::Existing::Update, ContractImport::Missing::Make});
        QCOMPARE(
            outcome(done.plan),
            QStringList(QStringLiteral("2 HT-1 refuse 该合同已有收款记录，收付类型不能改为“付款”。"
                                       "如需修改，请先改回“收款”并删除全部收款记录。")));
        // The refused update leaves the stored row as it was, name included.
        QCOMPARE(rowsOf(f, QStringLiteral("Compact"), {"合同编号", "合同名称", "收付类型"}),
                 QStringList(QStringLiteral("HT-1|旧名|收款")));
    }

    // Another operator's open list shows the imported contracts as live updates.
    void anotherOperatorSeesTheImport() {
        if (!TestServer::active())
            QSKIP("a register file has one program at a time");
        RegisterFixture f;
        f.addPartner(QStringLiteral("K01"), QStringLiteral("甲公司"), true, false);
        f.openModule();
        // A second data module on the same register, standing in for another operator's program.
        TDMod other(f.databasePath());
        other.TBCompacter->open();
        QCOMPARE(other.TBCompacter->recordCount(), 0);
        run(f, sheetOf({{"HT-1", "一", "甲公司", "100", "", "收款"},
                        {"HT-2", "二", "甲公司", "200", "", "收款"}}));
        // `QTRY_COMPARE` keeps the event loop turning until the server's announcements reach the
        // other list.
        QTRY_COMPARE(other.TBCompacter->recordCount(), 2);
        QVERIFY(other.TBCompacter->locate(QStringLiteral("合同编号"), QStringLiteral("HT-2")));
        QCOMPARE(other.TBCompacter->value(QStringLiteral("合同名称")).toString(),
                 QStringLiteral("二"));
    }

    // A cancel part-way leaves the register exactly as it was: no contract, partner,
    // department, instalment or history row of the import.
    void cancelledImportChangesNothing() {
        RegisterFixture f;
        f.openModule();
        QList<QVariantList> rows;
        // Each row needs a new partner and a new department, so the cancel must also undo those.
        for (int i = 1; i <= 5; ++i)
            rows << QVariantList{QStringLiteral("HT-%1").arg(i),
                                 "合同",
                                 QStringLiteral("新单位%1").arg(i),
                                 "100",
                                 "",
                                 "收款",
                                 QStringLiteral("部门%1").arg(i)};
        int calls = 0;
        // Progress returns false on its third call, cancelling the write midway.
        const Imported done =
            run(f, sheetOf(rows), nullptr, {}, [&](int, int) { return ++calls < 3; });
        QVERIFY(!done.written);
        QCOMPARE(calls, 3);
        for (const char* table :
             {"Compact", "server", "Department", "CompactHistory", "AccountReceive"})
            QCOMPARE(f.count(QString::fromUtf8(table)), 0);
        // and the same plan goes through afterwards
        const Imported again = run(f, sheetOf(rows));
        QVERIFY(again.written);
        QCOMPARE(f.count(QStringLiteral("Compact")), 5);
    }

    // Instalments of a contract whose direction has none, or that cannot be read, refuse the
    // contract with the line that failed.
    void instalmentsThatCannotGoIn() {
        RegisterFixture f;
        f.addPartner(QStringLiteral("K01"), QStringLiteral("甲公司"), true, false);
        f.openModule();
        const Sheet contracts = sheetOf({{"HT-1", "其它", "甲公司", "100", "", "其它"},
                                         {"HT-2", "坏金额", "甲公司", "100", "", "收款"},
                                         {"HT-3", "好", "甲公司", "100", "", "收款"}});
        // Instalment lines count from the heading row, so HT-2's unreadable "十元" is reported as
        // 收付款第 3 行.
        Sheet schedule{QStringLiteral("收付款"),
                       {{"合同编号", "应收日期", "应收金额"},
                        {"HT-1", "2024-01-01", "10"},
                        {"HT-2", "2024-01-01", "十元"},
                        {"HT-3", "2024-01-01", "10"}}};
        const Imported done = run(f, contracts, &schedule);
        QCOMPARE(outcome(done.plan),
                 QStringList({"2 HT-1 refuse 收付类型为“其它”的合同没有收付款记录",
                              "3 HT-2 refuse 收付款第 3 行：应收金额：金额“十元”无法识别",
                              "4 HT-3 add"}));
        QCOMPARE(f.firstColumn(QStringLiteral("SELECT 合同编号 FROM Compact")),
                 QStringList(QStringLiteral("HT-3")));
        // Only HT-3's instalment is stored. The refused contracts leave none behind.
        QCOMPARE(f.count(QStringLiteral("AccountReceive")), 1);
    }
};

QINTARA_TEST(TestContractImport)
#include "tst_contractimport.moc"
