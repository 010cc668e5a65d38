/*
 * Tests the register store: Database refusing bad files on create and open, checkFile reporting on
 * a file, the DataError categories and texts raised by failed saves, case-insensitive names, and
 * the changes opening makes to registers of earlier schemas (version record, text index,
 * instalment and partner-total views, row versions), plus splitting and filtering of archive
 * scripts for a restore. Most tests build a register with RegisterFixture, reshape it with raw SQL
 * into an older or damaged form, then open it through Database::open or the fixture's openModule
 * and check rows, indexes and query plans. Tests that depend on the SQLite file or on a server
 * consult TestServer::active and skip with QSKIP when it does not apply. Each data-driven test
 * pairs a _data method that adds QTest rows with the test that fetches them by column name.
 */
#include "common/newerregister.h"
#include "common/registerfixture.h"
#include "common/testregistry.h"
#include "common/testserver.h"
#include "core/passwordhash.h"
#include "dataset/dataset.h"
#include "store/database.h"
#include "store/postgres/archivestatements.h"
#include "store/schema.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

class TestDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row names a way to spoil the file and a fragment the error text must contain; the newer
    // row takes its expected text from NewerRegister::told, so it follows that helper's wording.
    void openRefusesFilesThatAreNoRegister_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "missing"
                                 << "不存在";
        QTest::newRow("not a database") << "text"
                                        << "不是合同数据库";
        QTest::newRow("lacks a view") << "noview"
                                      << "缺少 合同_印花税";
        QTest::newRow("lacks a table") << "notable"
                                       << "缺少 Operator";
        QTest::newRow("made by a newer program") << "newer" << NewerRegister::told();
    }
    // missing writes nothing, text writes 4096 bytes of 'x' so the file is not SQLite at all, and
    // every other kind first creates a valid register and then alters it with SQL.
    void openRefusesFilesThatAreNoRegister() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.db"));
        if (kind == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (kind != QLatin1String("missing")) {
            // This Database goes out of scope at the end of the branch, closing the file before
            // the second one opens it.
            Database db;
            db.create(path);
            QSqlQuery q(db.connection());
            // Any kind other than newer and noview falls through to dropping Operator, so a new
            // kind needs its own branch in this chain.
            const QStringList statements =
                kind == QLatin1String("newer") ? NewerRegister::statements(false)
                : kind == QLatin1String("noview")
                    ? QStringList(QStringLiteral("DROP VIEW 合同_印花税"))
                    : QStringList(QStringLiteral("DROP TABLE Operator"));
            for (const QString& statement : statements)
                QVERIFY2(q.exec(statement), qPrintable(statement));
        }
        // open must throw, since reaching QFAIL means a bad file was accepted; the message must
        // hold both the fragment and the path, the Database must stay closed, and checkFile must
        // return a non-empty problem for the same file.
        Database db;
        try {
            db.open(path);
            QFAIL("opened");
        } catch (const DataError& e) {
            QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
            QVERIFY(e.text().contains(path));
        }
        QVERIFY(!db.isOpen());
        QVERIFY(!Database::checkFile(path).isEmpty());
    }

    // The first create runs in its own scope so its file is closed; the second create on the same
    // path must throw DataError and leave the register still passing checkFile, where an empty
    // string means no problem.
    void createRefusesToOverwrite() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.db"));
        {
            Database db;
            db.create(path);
        }
        QVERIFY(Database::checkFile(path).isEmpty());
        Database again;
        QVERIFY_THROWS_EXCEPTION(DataError, again.create(path));
        QVERIFY(Database::checkFile(path).isEmpty());
    }

    // A new register holds 11 contract types whose names, in ID order, equal
    // Schema::contractTypes, and exactly one administrator row with a null Password and all six
    // rights set to 1; the first PasswordHash read must match an empty password.
    void newRegisterHoldsTypesAndTheAdministrator() {
        RegisterFixture f;
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM CompactType")).toInt(), 11);
        QCOMPARE(f.firstColumn(QStringLiteral("SELECT 类型名称 FROM CompactType ORDER BY ID")),
                 Schema::contractTypes());
        QCOMPARE(
            f.scalar(QStringLiteral(
                         "SELECT count(*) FROM Operator WHERE OperatorName = '管理员' AND Password "
                         "IS NULL "
                         "AND 增加 = 1 AND 删除 = 1 AND 修改 = 1 AND 用户权限设置 = 1 AND "
                         "数据备份 = 1 AND 数据恢复 = 1"))
                .toInt(),
            1);
        QVERIFY(PasswordHash::matches(
            f.scalar(QStringLiteral("SELECT PasswordHash FROM Operator")).toString(), QString()));
    }

    // Each row is an insert that must fail against the rows the test seeds, with the DataError
    // category expected. Rows such as 'ht1' against seeded 'HT1' or 'ADMIN' against seeded 'Admin'
    // expect DuplicateKey, so uniqueness on these columns ignores letter case; the 21-character
    // department name must be refused with category Other.
    void saveErrorsAreClassified_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("category");
        QTest::newRow("duplicate contract number")
            << "INSERT INTO Compact (合同编号) VALUES ('HT1')"
            << int(DataError::Category::DuplicateKey);
        QTest::newRow("duplicate partner number")
            << "INSERT INTO server (ScNum, ScName) VALUES ('P1', 'x')"
            << int(DataError::Category::DuplicateKey);
        QTest::newRow("duplicate department")
            << "INSERT INTO Department (部门名称) VALUES ('财务部')"
            << int(DataError::Category::DuplicateKey);
        QTest::newRow("duplicate operator")
            << "INSERT INTO Operator (OperatorName) VALUES ('管理员')"
            << int(DataError::Category::DuplicateKey);
        QTest::newRow("contract number in another case")
            << "INSERT INTO Compact (合同编号) VALUES ('ht1')"
            << int(DataError::Category::DuplicateKey);
        QTest::newRow("partner number in another case")
            << "INSERT INTO server (ScNum, ScName) VALUES ('p1', 'y')"
            << int(DataError::Category::DuplicateKey);
        QTest::newRow("department in another case")
            << "INSERT INTO Department (部门名称) VALUES ('it部')"
            << int(DataError::Category::DuplicateKey);
        QTest::newRow("operator in another case")
            << "INSERT INTO Operator (OperatorName) VALUES ('ADMIN')"
            << int(DataError::Category::DuplicateKey);
        QTest::newRow("contract type in another case")
            << "INSERT INTO CompactType (类型名称) VALUES ('ict合同')"
            << int(DataError::Category::DuplicateKey);
        QTest::newRow("partner without name") << "INSERT INTO server (ScNum) VALUES ('P2')"
                                              << int(DataError::Category::MissingRequired);
        QTest::newRow("text too long") << "INSERT INTO Department (部门名称) VALUES "
                                          "('一二三四五六七八九十一二三四五六七八九十一')"
                                       << int(DataError::Category::Other);
    }
    // The seeded rows give each duplicate row something to collide with; the '管理员' operator
    // already exists in every new register. Categories compare as int because the data column
    // stores the enum that way, and the text must be non-empty whatever the category.
    void saveErrorsAreClassified() {
        QFETCH(QString, sql);
        QFETCH(int, category);
        RegisterFixture f;
        f.exec(QStringLiteral("INSERT INTO Compact (合同编号) VALUES ('HT1')"));
        f.exec(QStringLiteral("INSERT INTO server (ScNum, ScName) VALUES ('P1', 'x')"));
        f.exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('财务部')"));
        f.exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('IT部')"));
        f.exec(QStringLiteral("INSERT INTO Operator (OperatorName) VALUES ('Admin')"));
        f.exec(QStringLiteral("INSERT INTO CompactType (类型名称) VALUES ('ICT合同')"));
        try {
            f.exec(sql);
            QFAIL("accepted");
        } catch (const DataError& e) {
            QCOMPARE(int(e.category()), category);
            QVERIFY(!e.text().isEmpty());
        }
    }

    // A register that cannot take a change just now refuses it by meaning, in Chinese.
    void registerStatesAreClassified_data() {
        QTest::addColumn<QString>("state"); // set on the saving connection
        QTest::addColumn<bool>("otherWriting");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("text");
        // query_only makes the saving connection refuse writes, max_page_count = 1 leaves the file
        // no room to grow, and busy_timeout = 0 while another connection holds BEGIN IMMEDIATE
        // makes the write fail at once instead of waiting.
        QTest::newRow("read-only")
            << "PRAGMA query_only = ON" << false << int(DataError::Category::ReadOnly)
            << "数据库文件不可写入，无法保存。";
        QTest::newRow("full") << "PRAGMA max_page_count = 1" << false
                              << int(DataError::Category::Full) << "磁盘空间不足，无法保存。";
        QTest::newRow("another program writing")
            << "PRAGMA busy_timeout = 0" << true << int(DataError::Category::Busy)
            << "数据库正被其他程序使用，暂时无法保存，请稍后再试。";
    }
    void registerStatesAreClassified() {
        QFETCH(QString, state);
        QFETCH(bool, otherWriting);
        QFETCH(int, category);
        QFETCH(QString, text);
        if (TestServer::active())
            QSKIP("states of the register file");
        RegisterFixture f;
        Database other;
        other.open(f.databasePath());
        QSqlQuery hold(other.connection());
        if (otherWriting)
            QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        f.exec(state);
        try {
            f.exec(QStringLiteral("INSERT INTO Compact (合同编号, 合同内容) VALUES ('HT1', ?)"),
                   {QString(100000, u'字')});
            QFAIL("accepted");
        } catch (const DataError& e) {
            QCOMPARE(int(e.category()), category);
            QCOMPARE(e.text(), text);
        }
    }

    // Names match whatever their case, as the search and reminder SQL rely on.
    void namesMatchWithoutRegardToCase() {
        // The join spells the same column as scnum, Scnum and SCNUM and the table as Server;
        // getting P1 back shows names resolve whatever their case, and the operator dataset must
        // also find its field by the lower-case name.
        RegisterFixture f;
        f.addPartner(QStringLiteral("P1"), QStringLiteral("甲公司"), true, false);
        f.addContract(QStringLiteral("HT1"), QStringLiteral("合同"), QStringLiteral("P1"),
                      QStringLiteral("收款"));
        QCOMPARE(
            f
                .scalar(QStringLiteral(
                    "Select Server.Scnum From Compact, Server where Compact.scnum = Server.SCNUM"))
                .toString(),
            QStringLiteral("P1"));
        TDMod& dm = f.openModule();
        QCOMPARE(dm.TBOperator->fieldByName(QStringLiteral("operatorname"))->asString(),
                 QStringLiteral("管理员"));
    }

    // A register records the version of its schema. One made before versions were recorded is
    // brought up to date when opened and then records it, its rows as they were.
    void registerRecordsItsVersion() {
        RegisterFixture f;
        const QString recorded = TestServer::active()
                                     ? QStringLiteral("SELECT max(Version) FROM SchemaVersion")
                                     : QStringLiteral("PRAGMA user_version");
        QCOMPARE(f.scalar(recorded).toInt(), Schema::Version);
        f.exec(TestServer::active() ? QStringLiteral("DROP TABLE SchemaVersion")
                                    : QStringLiteral("PRAGMA user_version = 0"));
        f.addContract(QStringLiteral("HT-001"), QStringLiteral("旧合同"), {},
                      QStringLiteral("收款"));
        // Opening must record Schema::Version again, keep the one contract, and leave a file that
        // checkFile accepts.
        TDMod& dm = f.openModule();
        QCOMPARE(f.scalar(recorded).toInt(), Schema::Version);
        QCOMPARE(dm.TBCompacter->recordCount(), 1);
        QCOMPARE(Database::checkFile(f.databasePath()), QString());
    }

    // A register made before the contract-text index: opening it adds the index filled from the
    // texts, and the triggers keep it in step from then on.
    void olderRegisterGetsTheTextIndexOnOpening() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        // indexed lists, in rowid order, the CompactText rows whose 合同内容 contains word through
        // LIKE; a query that fails yields an empty list rather than an error.
        auto indexed = [](Database& db, const QString& word) {
            QSqlQuery q(db.connection());
            q.prepare(QStringLiteral("SELECT rowid FROM CompactText WHERE 合同内容 LIKE ? "
                                     "ORDER BY rowid"));
            q.addBindValue(u'%' + word + u'%');
            QStringList ids;
            if (q.exec())
                while (q.next())
                    ids << q.value(0).toString();
            return ids;
        };
        {
            Database db;
            db.create(path);
            QVERIFY(Schema::hasTextIndex(db.connection()));
            QSqlQuery q(db.connection());
            for (const char* sql :
                 {"INSERT INTO Compact (合同编号, 合同内容) VALUES ('A', '钢材采购违约金')",
                  "INSERT INTO Compact (合同编号, 合同内容) VALUES ('B', 'Steel 违约')",
                  "DROP TRIGGER CompactText_insert", "DROP TRIGGER CompactText_delete",
                  "DROP TRIGGER CompactText_update", "DROP TABLE CompactText"})
                QVERIFY2(q.exec(QString::fromUtf8(sql)), sql);
            QVERIFY(!Schema::hasTextIndex(db.connection()));
        }
        Database db;
        // Opening must rebuild CompactText from the existing contracts: '违约金' finds only row 1,
        // and 'STEEL' finds row 2 because SQLite's LIKE ignores ASCII letter case.
        db.open(path);
        QVERIFY(Schema::hasTextIndex(db.connection()));
        QCOMPARE(indexed(db, QStringLiteral("违约金")), QStringList{QStringLiteral("1")});
        QCOMPARE(indexed(db, QStringLiteral("STEEL")), QStringList{QStringLiteral("2")});
        QSqlQuery q(db.connection());
        // The recreated triggers must follow later edits: B's text becomes '无违约金', A is deleted
        // and C is inserted, so '违约金' now finds rows 2 and 3 and 'steel' finds none.
        QVERIFY(q.exec(
            QStringLiteral("UPDATE Compact SET 合同内容 = '无违约金' WHERE 合同编号 = 'B'")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM Compact WHERE 合同编号 = 'A'")));
        QVERIFY(q.exec(
            QStringLiteral("INSERT INTO Compact (合同编号, 合同内容) VALUES ('C', '违约金')")));
        QCOMPARE(indexed(db, QStringLiteral("违约金")),
                 (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(indexed(db, QStringLiteral("steel")), QStringList());
        // The full-text integrity-check command is written into the table's own-named column and
        // must be accepted by the rebuilt index.
        QVERIFY(q.exec(
            QStringLiteral("INSERT INTO CompactText (CompactText) VALUES ('integrity-check')")));
    }

    // The instalment views as an earlier version made them, which read the contracts' rows, in
    // a register without the contract-list index: opening it adds the index and views that read
    // the contracts from it, with the rows the earlier views gave; the partner totals add the
    // row for contracts without a listed partner, which the earlier ones left out.
    void olderRegisterGetsTheInstalmentViewsOnOpening_data() {
        // Each row names an instalment view, the SELECT an earlier version defined it with, and
        // the rows the new view must return beyond that SELECT's result. Only the partner totals
        // add a row: the contract without a partner appears with a NULL number, the placeholder
        // name and one contract, with sums taken from that contract's instalments as the view
        // returns them.
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("receivable detail")
            << "合同应收款表_明细"
            << "SELECT r.应收日期, r.应收金额, r.实收金额, c.合同编号, c.合同名称, "
               "s.ScName AS 客户名称, c.CompactID, "
               "coalesce(r.应收金额, 0) - coalesce(r.实收金额, 0) AS cc "
               "FROM AccountReceive r JOIN Compact c ON c.CompactID = r.CompactID "
               "LEFT JOIN server s ON s.ScNum = c.SCNum ORDER BY r.ID"
            << QStringList();
        QTest::newRow("payable detail")
            << "合同应付款表_明细"
            << "SELECT p.应付日期, p.应付金额, p.实付金额, c.合同编号, c.合同名称, "
               "s.ScName AS 供应商, c.CompactID, "
               "coalesce(p.应付金额, 0) - coalesce(p.实付金额, 0) AS cc "
               "FROM AccountPayable p JOIN Compact c ON c.CompactID = p.CompactID "
               "LEFT JOIN server s ON s.ScNum = c.SCNum ORDER BY p.ID"
            << QStringList();
        QTest::newRow("per customer")
            << "合同应收款表"
            << "SELECT s.ScNum AS 客户编号, s.ScName AS 客户名称, coalesce(a.n, 0) AS 合同数, "
               "a.due AS 应收金额, a.done AS 实收金额 FROM server s "
               "LEFT JOIN (SELECT c.SCNum AS k, count(DISTINCT c.CompactID) AS n, "
               "sum(r.应收金额) AS due, sum(r.实收金额) AS done "
               "FROM Compact c JOIN AccountReceive r ON r.CompactID = c.CompactID "
               "GROUP BY c.SCNum) a ON a.k = s.ScNum "
               "WHERE s.客户 = 1 OR a.k IS NOT NULL ORDER BY s.ID"
            << QStringList("NULL|（无往来单位）|1|1000000|400000");
        QTest::newRow("per supplier")
            << "合同应付款表"
            << "SELECT s.ScNum AS 供应商编号, s.ScName AS 供应商名称, coalesce(a.n, 0) AS 合同数, "
               "a.due AS 应付金额, a.done AS 实付金额 FROM server s "
               "LEFT JOIN (SELECT c.SCNum AS k, count(DISTINCT c.CompactID) AS n, "
               "sum(p.应付金额) AS due, sum(p.实付金额) AS done "
               "FROM Compact c JOIN AccountPayable p ON p.CompactID = c.CompactID "
               "GROUP BY c.SCNum) a ON a.k = s.ScNum "
               "WHERE s.供应商 = 1 OR a.k IS NOT NULL ORDER BY s.ID"
            << QStringList("NULL|（无往来单位）|1|300000|0");
    }
    // Skipped on a server. Each of the four contracts gets one receivable dated on day id with 100
    // due and 40 received, and two payables, one undated with 30 due and one dated with no
    // amounts, so the views meet nulls in both dates and amounts; G2 has no contracts.
    void olderRegisterGetsTheInstalmentViewsOnOpening() {
        QFETCH(QString, view);
        QFETCH(QString, earlier);
        QFETCH(QStringList, added);
        if (TestServer::active())
            QSKIP("registers on a server are all made by this version");
        RegisterFixture f;
        f.addPartner(QStringLiteral("K1"), QStringLiteral("客户一"), true, false);
        f.addPartner(QStringLiteral("G1"), QStringLiteral("供方一"), false, true);
        f.addPartner(QStringLiteral("G2"), QStringLiteral("供方二"), true, true); // no contracts
        const int sale = f.addContract(QStringLiteral("HT-R"), QStringLiteral("销售"),
                                       QStringLiteral("K1"), QStringLiteral("收款"));
        const int buy = f.addContract(QStringLiteral("HT-P"), QStringLiteral("采购"),
                                      QStringLiteral("G1"), QStringLiteral("付款"));
        const int more = f.addContract(QStringLiteral("HT-P2"), QStringLiteral("采购二"),
                                       QStringLiteral("G1"), QStringLiteral("付款"));
        const int stray = f.addContract(QStringLiteral("HT-X"), QStringLiteral("无单位"), {},
                                        QStringLiteral("其它"));
        for (int id : {sale, buy, more, stray}) {
            f.addReceivable(id, QDate(2026, 1, id), 100, 40);
            f.addPayable(id, QVariant(), 30, 0);
            f.addPayable(id, QDate(2026, 3, id), QVariant(), QVariant());
        }
        // Contract 999 does not exist, so the inner joins of every view must drop this receivable.
        f.addReceivable(999, QDate(2026, 1, 9), 5); // no contract: in no view
        // Dropping Compact_List and putting back the earlier SELECT reproduces a register from
        // before the index; openModule must recreate both.
        f.exec(QStringLiteral("DROP INDEX Compact_List"));
        f.exec(QStringLiteral("DROP VIEW ") + view);
        f.exec(QStringLiteral("CREATE VIEW %1 AS %2").arg(view, earlier));

        QSqlDatabase& db = f.openModule().database().connection();
        // rows turns each result row into its columns joined by '|', with SQL NULL written as
        // NULL; a failing query returns its error text as the only element, so a comparison shows
        // the error.
        auto rows = [&db](const QString& sql) {
            QSqlQuery q(db);
            QStringList out;
            if (!q.exec(sql))
                return QStringList(q.lastError().text());
            while (q.next()) {
                QStringList row;
                for (int c = 0; c < q.record().count(); ++c)
                    row << (q.isNull(c) ? QStringLiteral("NULL") : q.value(c).toString());
                out << row.join(u'|');
            }
            return out;
        };
        // The new view must give at least three rows and exactly the earlier SELECT's rows on the
        // same data followed by the added ones, in that order; its plan must read Compact through
        // the covering index Compact_List, and checkFile must accept the file.
        const QStringList now = rows(QStringLiteral("SELECT * FROM ") + view);
        QVERIFY(now.size() >= 3);
        QCOMPARE(now, rows(earlier) + added);
        const QString plan =
            rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM ") + view).join(u'\n');
        QVERIFY2(plan.contains(QStringLiteral("COVERING INDEX Compact_List")), qPrintable(plan));
        QCOMPARE(Database::checkFile(f.databasePath()), QString());
    }

    // The partner totals as an earlier version made them on a server, summed into bigint and
    // without contracts that name no partner, and without the index of the contracts by their
    // partner's number: opening the register brings both.
    void olderServerRegisterGetsThePartnerTotalsOnOpening_data() {
        // earlier is one CREATE VIEW template whose seven placeholders each row fills: view name,
        // number and name headings, the due and done column names, the instalment table and the
        // partner flag column. Expected rows are the module's display texts joined by '|', so a
        // partner-less contract shows an empty number.
        QTest::addColumn<bool>("payables");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QStringList>("rows");
        const QString earlier = QStringLiteral(
            "CREATE VIEW %1 AS SELECT s.ScNum AS %2, s.ScName AS %3, coalesce(a.n, 0) AS 合同数, "
            "a.due AS %4, a.done AS %5 FROM server s LEFT JOIN (SELECT t.k, count(*) AS n, "
            "sum(t.due)::bigint AS due, sum(t.done)::bigint AS done FROM (SELECT c.SCNum AS k, "
            "sum(r.%4)::bigint AS due, sum(r.%5)::bigint AS done FROM Compact c JOIN %6 r ON "
            "r.CompactID = c.CompactID GROUP BY c.SCNum, c.CompactID) t GROUP BY t.k) a ON a.k = "
            "s.ScNum WHERE s.%7 = 1 OR a.k IS NOT NULL ORDER BY s.ID");
        QTest::newRow("per customer")
            << false
            << earlier.arg("合同应收款表", "客户编号", "客户名称", "应收金额", "实收金额",
                           "AccountReceive", "客户")
            << QStringList({"K1|客户一|1|100.00|40.00|60.00", "|（无往来单位）|1|5.00|0.00|5.00"});
        QTest::newRow("per supplier")
            << true
            << earlier.arg("合同应付款表", "供应商编号", "供应商名称", "应付金额", "实付金额",
                           "AccountPayable", "供应商")
            << QStringList({"G1|供方一|1|30.00|0.00|30.00", "|（无往来单位）|1|7.00|0.00|7.00"});
    }
    // Runs only on a server. Without the partner, the earlier view left out the stray contract's
    // receivable of 5 and payable of 7; after dropping compact_partner_key and restoring the
    // earlier view, openModule must show them under the placeholder row and recreate the index.
    void olderServerRegisterGetsThePartnerTotalsOnOpening() {
        QFETCH(bool, payables);
        QFETCH(QString, earlier);
        QFETCH(QStringList, rows);
        if (!TestServer::active())
            QSKIP("the file's views are brought up to date by another test");
        RegisterFixture f;
        f.addPartner(QStringLiteral("K1"), QStringLiteral("客户一"), true, false);
        f.addPartner(QStringLiteral("G1"), QStringLiteral("供方一"), false, true);
        const int sale = f.addContract(QStringLiteral("HT-R"), QStringLiteral("销售"),
                                       QStringLiteral("K1"), QStringLiteral("收款"));
        const int buy = f.addContract(QStringLiteral("HT-P"), QStringLiteral("采购"),
                                      QStringLiteral("G1"), QStringLiteral("付款"));
        const int stray = f.addContract(QStringLiteral("HT-X"), QStringLiteral("无单位"), {},
                                        QStringLiteral("其它"));
        f.addReceivable(sale, QDate(2026, 1, 1), 100, 40);
        f.addPayable(buy, QDate(2026, 1, 1), 30, 0);
        f.addReceivable(stray, QDate(2026, 1, 1), 5, 0);
        f.addPayable(stray, QDate(2026, 1, 1), 7, 0);
        const QString view =
            payables ? QStringLiteral("合同应付款表") : QStringLiteral("合同应收款表");
        f.exec(QStringLiteral("DROP INDEX compact_partner_key"));
        f.exec(QStringLiteral("DROP VIEW ") + view);
        f.exec(earlier);

        TDMod& dm = f.openModule();
        Dataset* totals = payables ? dm.TBFuKuanZong : dm.TBShouKuanZong;
        // The totals dataset is reread before its rows are read, and each visible field is turned
        // into display text by FieldValues::displayText from the field's type and value.
        TDMod::reread(totals);
        QStringList shown;
        for (int r = 0; r < totals->recordCount(); ++r) {
            QStringList cells;
            for (const Field* field : totals->visibleFields())
                cells << FieldValues::displayText(field->type(), totals->valueAt(r, field));
            shown << cells.join(u'|');
        }
        QCOMPARE(shown, rows);
        // pg_indexes is PostgreSQL's catalog of indexes; exactly one entry shows the index was
        // recreated.
        QCOMPARE(f.count(QStringLiteral("pg_indexes"), QStringLiteral("indexname = ?"),
                         {QStringLiteral("compact_partner_key")}),
                 1);
    }

    // A register made before rows carried versions: opening it gives every written table its
    // version, and a save of a row read before another program's change is refused.
    void olderRegisterGetsRowVersionsOnOpening() {
        // Every versioned table loses its version trigger, whose DROP needs ON table on a server,
        // and its RowVersion column, so rows are left without versions.
        RegisterFixture f;
        f.addPartner(QStringLiteral("K1"), QStringLiteral("客户一"), true, false);
        f.addContract(QStringLiteral("HT1"), QStringLiteral("旧"), QStringLiteral("K1"),
                      QStringLiteral("收款"));
        if (!TestServer::active()) { // the contract list's index of that version
            f.exec(QStringLiteral("DROP INDEX Compact_List"));
            f.exec(QStringLiteral(
                "CREATE INDEX Compact_List ON Compact (CompactID, 合同编号, 合同名称, 合同金额)"));
        }
        for (const QString& table : Schema::versionedTables()) {
            f.exec(
                QStringLiteral("DROP TRIGGER %1_version%2")
                    .arg(table, TestServer::active() ? QStringLiteral(" ON ") + table : QString()));
            f.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN RowVersion").arg(table));
        }
        // Opening must give every row of every versioned table a non-null RowVersion, and on a
        // file Compact_List must be rebuilt to include RowVersion.
        TDMod& dm = f.openModule();
        for (const QString& table : Schema::versionedTables())
            QCOMPARE(f.count(table, QStringLiteral("RowVersion IS NULL")), 0);
        if (!TestServer::active()) // the list is read from the index, its version too
            QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM pragma_index_info('Compact_List') "
                                             "WHERE name = 'RowVersion'"))
                         .toInt(),
                     1);
        // The contract is read and edited in the module, then the raw UPDATE through the fixture
        // changes the same row before the post; post must return false and the stored name stay
        // '旧'.
        QVERIFY(dm.TBCompacter->locate(QStringLiteral("合同编号"), QStringLiteral("HT1")));
        dm.TBCompacter->edit();
        dm.TBCompacter->fieldByName(QStringLiteral("合同名称"))->setValue(QStringLiteral("我的"));
        f.exec(QStringLiteral("UPDATE Compact SET 责任人 = '王五'"));
        QVERIFY(!dm.TBCompacter->post());
        QCOMPARE(f.scalar(QStringLiteral("SELECT 合同名称 FROM Compact")).toString(),
                 QStringLiteral("旧"));
    }

    // A restore runs an archive's script a statement at a time, and only statements of the
    // kinds a register's archive holds: one hidden after another, or a transaction's end, is
    // refused; a function's body stays whole.
    void archiveStatements_data() {
        // Each row is a script and, for each statement split out of it, whether allowed accepts
        // it. The function row has semicolons inside its $$ body yet must split as one statement;
        // COMMIT, DROP TABLE and pg_terminate_backend are refused while SET, CREATE TABLE, CREATE
        // FUNCTION and setval pass.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<bool>>("allowed");
        QTest::newRow("settings") << QByteArray(
                                         "SET lock_timeout = 0;\nSET client_encoding = 'UTF8';\n")
                                  << QList<bool>{true, true};
        QTest::newRow("table, then a commit")
            << QByteArray("CREATE TABLE public.compact (\n    id integer\n);\nCOMMIT;\n")
            << QList<bool>{true, false};
        QTest::newRow("function body")
            << QByteArray(
                   "CREATE FUNCTION public.qintara_row_version() RETURNS trigger\n    LANGUAGE "
                   "plpgsql\n"
                   "    AS $$\nBEGIN\n    NEW.rowversion := OLD.rowversion + 1;\n    RETURN NEW;\n"
                   "END\n$$;\n")
            << QList<bool>{true};
        QTest::newRow("other statements")
            << QByteArray("DROP TABLE public.operator;\nSELECT pg_terminate_backend(1);\n"
                          "SELECT pg_catalog.setval('public.compact_compactid_seq', 3, true);\n")
            << QList<bool>{false, false, true};
    }
    void archiveStatements() {
        QFETCH(QByteArray, text);
        QFETCH(QList<bool>, allowed);
        QList<bool> found;
        // found gets one entry per piece split returns, so a wrong number of pieces also fails the
        // comparison.
        for (const QByteArray& statement : ArchiveStatements::split(text))
            found << ArchiveStatements::allowed(statement);
        QCOMPARE(found, allowed);
    }

    // Checking a file never changes it: an older register stays without the index.
    void checkLeavesAnOlderRegisterAsItIs() {
        // Removing the text index table and its triggers gives an older-shaped register; checkFile
        // must report no problem and still leave the index absent.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        {
            Database db;
            db.create(path);
            QSqlQuery q(db.connection());
            for (const char* sql :
                 {"DROP TRIGGER CompactText_insert", "DROP TRIGGER CompactText_delete",
                  "DROP TRIGGER CompactText_update", "DROP TABLE CompactText"})
                QVERIFY(q.exec(QString::fromUtf8(sql)));
        }
        QCOMPARE(Database::checkFile(path), QString());
        // The result is read through a separate raw SQLite connection because Database::open adds
        // the index, as olderRegisterGetsTheTextIndexOnOpening shows.
        QSqlDatabase raw =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        const bool has = Schema::hasTextIndex(raw);
        // raw is closed and replaced by an empty handle before removeDatabase so no handle still
        // holds the name; has is checked only after that, so a failure cannot leave the connection
        // registered.
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        QVERIFY(!has);
    }
};
QINTARA_TEST(TestDatabase)
#include "tst_database.moc"
