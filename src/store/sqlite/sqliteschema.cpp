#include "store/sqlite/sqliteschema.h"

#include "core/dataerror.h"
#include "store/database.h"

#include <QSqlQuery>

namespace {

QString instalmentTable(const Schema::InstalmentColumns& t) {
    return QStringLiteral(R"(CREATE TABLE %1 (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        %2 TEXT,
        %3 INTEGER,
        %4 INTEGER,
        %5 TEXT,
        发票额 INTEGER,
        备注 TEXT CHECK (length(备注) <= 30),
        c1 TEXT CHECK (length(c1) <= 50),
        CompactID INTEGER))")
        .arg(t.table, t.dueDate, t.due, t.settled, t.settledDate);
}

// The partner totals read the amounts from these alone, not from the instalment rows; led by
// the contract, they also find a contract's instalments.
QString sumsIndex(const Schema::InstalmentColumns& t) {
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1_Sums ON %1 (CompactID, %2, %3)")
        .arg(t.table, t.due, t.settled);
}

// Every column the contract list reads, the row version among them, so that SQLite answers the
// list from this index alone instead of reading each contract's long text with it.
const char* const ContractList =
    "CREATE INDEX IF NOT EXISTS Compact_List ON Compact (CompactID, 合同编号, 合同名称, "
    "合同金额, 签订日期, 收付类型, 所属部门, 责任人, 合同类型, SCNum, 录入, 修改, 开始日期, "
    "截止日期, 录入日期, 执行情况, 文件位置, RowVersion)";

// Each statement on its own; SQLite through Qt runs one statement per exec. Unique text keys
// compare without regard to case, so "HT-7" and "ht-7" cannot both be stored; registers made
// before keep their case-sensitive keys, and their rows, as they are.
const char* const Tables[] = {
    R"(CREATE TABLE Compact (
        合同编号 TEXT COLLATE NOCASE UNIQUE CHECK (length(合同编号) <= 18),
        合同名称 TEXT CHECK (length(合同名称) <= 50),
        合同金额 INTEGER,
        签订日期 TEXT,
        收付类型 TEXT CHECK (length(收付类型) <= 10),
        所属部门 TEXT CHECK (length(所属部门) <= 20),
        责任人 TEXT CHECK (length(责任人) <= 20),
        CompactID INTEGER PRIMARY KEY AUTOINCREMENT,
        合同类型 TEXT CHECK (length(合同类型) <= 20),
        SCNum TEXT CHECK (length(SCNum) <= 20),
        录入 TEXT CHECK (length(录入) <= 10),
        修改 TEXT CHECK (length(修改) <= 10),
        开始日期 TEXT,
        截止日期 TEXT,
        录入日期 TEXT,
        执行情况 TEXT CHECK (length(执行情况) <= 10),
        合同内容 TEXT,
        文件位置 TEXT))",
    "CREATE INDEX Compact_SCNum ON Compact (SCNum)",
    // ScName is the one required column: empty text is stored as NULL, so NOT NULL catches it.
    R"(CREATE TABLE server (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        ScNum TEXT COLLATE NOCASE UNIQUE CHECK (length(ScNum) <= 18),
        ScName TEXT NOT NULL CHECK (ScName <> '' AND length(ScName) <= 30),
        联系人 TEXT CHECK (length(联系人) <= 30),
        联系电话 TEXT CHECK (length(联系电话) <= 30),
        地址邮编 TEXT CHECK (length(地址邮编) <= 50),
        简称 TEXT CHECK (length(简称) <= 10),
        客户 INTEGER,
        供应商 INTEGER))",
    R"(CREATE TABLE Department (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        部门名称 TEXT COLLATE NOCASE UNIQUE CHECK (length(部门名称) <= 20)))",
    R"(CREATE TABLE Operator (
        OperatorName TEXT COLLATE NOCASE UNIQUE CHECK (length(OperatorName) <= 10),
        增加 INTEGER,
        删除 INTEGER,
        修改 INTEGER,
        用户权限设置 INTEGER,
        数据备份 INTEGER,
        数据恢复 INTEGER,
        k1 INTEGER,
        OperatorID INTEGER PRIMARY KEY AUTOINCREMENT,
        Password TEXT CHECK (length(Password) <= 10),
        审核 INTEGER,
        收款管理 INTEGER,
        付款管理 INTEGER,
        PasswordHash TEXT))",
    R"(CREATE TABLE CompactType (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        类型名称 TEXT COLLATE NOCASE UNIQUE CHECK (length(类型名称) <= 20)))",
    // Stamp-tax rates by partner; a partner may have several rows, the first one counts.
    R"(CREATE TABLE StampTax (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        SCNum TEXT CHECK (length(SCNum) <= 20),
        印花税率 REAL))",
};

// Files kept with their contracts: the list row apart from the bytes, so that the file list
// never reads them; the bytes in parts, so that no file is ever held whole in memory.
const char* const FileStatements[] = {
    R"(CREATE TABLE IF NOT EXISTS CompactFile (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        CompactID INTEGER NOT NULL,
        文件名 TEXT NOT NULL CHECK (文件名 <> '' AND length(文件名) <= 255),
        大小 INTEGER NOT NULL CHECK (大小 >= 0),
        添加日期 TEXT,
        添加人 TEXT CHECK (length(添加人) <= 10),
        校验 TEXT))",
    "CREATE INDEX IF NOT EXISTS CompactFile_CompactID ON CompactFile (CompactID)",
    R"(CREATE TABLE IF NOT EXISTS CompactFilePart (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        FileID INTEGER NOT NULL,
        Part INTEGER NOT NULL,
        Bytes BLOB NOT NULL,
        UNIQUE (FileID, Part)))",
};

// Trigram postings without positions keep the index small; the LIKE confirms every hit.
const char* const TextIndexStatements[] = {
    R"(CREATE VIRTUAL TABLE CompactText USING fts5(合同内容, content='Compact',
        content_rowid='CompactID', tokenize='trigram', detail='none'))",
    R"(CREATE TRIGGER CompactText_insert AFTER INSERT ON Compact BEGIN
        INSERT INTO CompactText (rowid, 合同内容) VALUES (new.CompactID, new.合同内容);
    END)",
    R"(CREATE TRIGGER CompactText_delete AFTER DELETE ON Compact BEGIN
        INSERT INTO CompactText (CompactText, rowid, 合同内容)
            VALUES ('delete', old.CompactID, old.合同内容);
    END)",
    R"(CREATE TRIGGER CompactText_update AFTER UPDATE OF 合同内容, CompactID ON Compact BEGIN
        INSERT INTO CompactText (CompactText, rowid, 合同内容)
            VALUES ('delete', old.CompactID, old.合同内容);
        INSERT INTO CompactText (rowid, 合同内容) VALUES (new.CompactID, new.合同内容);
    END)",
    "INSERT INTO CompactText (CompactText) VALUES ('rebuild')",
};

// The change history of the contracts and their instalments: one row per field changed, its
// values as the store keeps them. Rows are only ever added. Beside the values, what they stood
// for when they were written, since the register may have changed it since: the partner's name
// of a partner number, and the due date and amount of the instalment changed.
const char* const HistoryStatements[] = {
    R"(CREATE TABLE IF NOT EXISTS CompactHistory (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        CompactID INTEGER NOT NULL,
        合同编号 TEXT COLLATE NOCASE,
        时间 TEXT NOT NULL,
        操作员 TEXT,
        操作 TEXT NOT NULL,
        对象 TEXT NOT NULL,
        记录ID INTEGER,
        字段 TEXT NOT NULL,
        原值,
        新值,
        原值名称 TEXT,
        新值名称 TEXT,
        款项日期 TEXT,
        款项金额 TEXT))",
    "CREATE INDEX IF NOT EXISTS CompactHistory_CompactID ON CompactHistory (CompactID)",
    "CREATE INDEX IF NOT EXISTS CompactHistory_Number ON CompactHistory (合同编号)",
};

template <size_t N> QStringList listOf(const char* const (&statements)[N]) {
    QStringList list;
    for (const char* statement : statements)
        list << QString::fromUtf8(statement);
    return list;
}

bool hasIndex(QSqlDatabase& db, const QString& name) {
    return SchemaSteps::yieldsRow(
        db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"), name);
}

// Earlier versions kept an index of the instalments by contract alone beside the sums' index,
// which starts with the contract too: every save wrote both and every check of the file read
// both. Each goes once the sums' index is there to stand in for it.
void dropNarrowInstalmentIndexes(QSqlDatabase& db) {
    for (const Schema::InstalmentColumns& t : Schema::instalmentTables())
        if (hasIndex(db, t.table + QStringLiteral("_Sums"))) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP INDEX IF EXISTS %1_CompactID").arg(t.table));
        }
}

// The contract list reads every column it shows from its index, the row version among them: an
// index made before rows had versions is made again.
void renewContractList(QSqlDatabase& db) {
    QSqlQuery q(db);
    bool exists = false, versioned = false;
    if (q.exec(QStringLiteral("SELECT name FROM pragma_index_info('Compact_List')")))
        while (q.next()) {
            exists = true;
            versioned = versioned || q.value(0).toString() == Schema::RowVersion;
        }
    q.finish();
    if (versioned)
        return;
    QStringList statements{QString::fromUtf8(ContractList)};
    if (exists)
        statements.prepend(QStringLiteral("DROP INDEX Compact_List"));
    SchemaSteps::allOrNothing(db, statements); // a register that cannot be written stays
}

// A view whose stored text differs is dropped and made again, both or neither.
void replaceView(QSqlDatabase& db, const QString& name, const QString& statement) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?"));
    q.addBindValue(name);
    if (!q.exec() || !q.next() || q.value(0).toString() == statement)
        return;
    q.finish();
    SchemaSteps::allOrNothing(db, {QStringLiteral("DROP VIEW \"%1\"").arg(name), statement});
}

} // namespace

QStringList SqliteSchema::prerequisites() const {
    return {};
}

QStringList SqliteSchema::tables() const {
    QStringList statements = listOf(Tables);
    for (const Schema::InstalmentColumns& t : Schema::instalmentTables())
        statements << instalmentTable(t) << sumsIndex(t);
    return statements + listOf(FileStatements);
}

QString SqliteSchema::contractsJoined() const {
    return QStringLiteral("Compact c INDEXED BY Compact_List");
}

// One row per partner of the side and per partner with its instalments, in the partner list's
// order, then the row for the rest; sums stay NULL without rows. The sums are taken per
// contract first, walking the amounts' index in contract order, so that the contracts are then
// met once each and in order rather than a million times at random. A contract meets its
// partner as the partner list compares numbers (the column's own collation).
QString SqliteSchema::partnerTotals(const Schema::PartnerTotals& t) const {
    return QStringLiteral(R"(CREATE VIEW %1 AS
        WITH a AS (SELECT s.ID AS id, count(*) AS n, sum(t.due) AS due, sum(t.done) AS done
                   FROM (SELECT CompactID, sum(%3) AS due, sum(%4) AS done
                         FROM %2 GROUP BY CompactID) t
                   JOIN Compact c INDEXED BY Compact_List ON c.CompactID = t.CompactID
                   LEFT JOIN server s ON s.ScNum = c.SCNum
                   GROUP BY s.ID)
        SELECT %5, %6, 合同数, %3, %4
        FROM (SELECT s.ID AS o, s.ScNum AS %5, s.ScName AS %6, coalesce(a.n, 0) AS 合同数,
                     a.due AS %3, a.done AS %4
              FROM server s LEFT JOIN a ON a.id = s.ID
              WHERE s.%7 = 1 OR a.id IS NOT NULL
              UNION ALL
              SELECT NULL, NULL, '%8', a.n, a.due, a.done FROM a WHERE a.id IS NULL)
        ORDER BY o IS NULL, o)")
        .arg(t.view, t.table, t.due, t.settled, t.number, t.name, t.flag, Schema::NoPartner);
}

QStringList SqliteSchema::finishing() const {
    return {QString::fromUtf8(ContractList)};
}

QStringList SqliteSchema::history() const {
    return listOf(HistoryStatements);
}

void SqliteSchema::upgradeFirst(QSqlDatabase& db) const {
    for (const Schema::InstalmentColumns& t : Schema::instalmentTables()) {
        QSqlQuery q(db);
        q.exec(sumsIndex(t)); // a register that cannot be written stays as it is
    }
    dropNarrowInstalmentIndexes(db);
    for (const char* statement : FileStatements) {
        QSqlQuery q(db);
        q.exec(QString::fromUtf8(statement));
    }
}

// The instalment views of earlier versions read the contracts' rows; these name the list's
// index, so they change only once it is there.
void SqliteSchema::upgradeLast(QSqlDatabase& db) const {
    renewContractList(db);
    if (!hasIndex(db, QStringLiteral("Compact_List")))
        return;
    for (const Schema::View& view : Schema::moneyViews(db))
        replaceView(db, view.name, view.statement);
}

int SqliteSchema::storedVersion(QSqlDatabase& db) const {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : 0;
}

// In the file's header.
QStringList SqliteSchema::versionRecord() const {
    return {QStringLiteral("PRAGMA user_version = %1").arg(Schema::Version)};
}

QString SqliteSchema::objectsQuery() const {
    return QStringLiteral("SELECT type, name FROM sqlite_master");
}

QStringList SqliteSchema::columnsOf(QSqlDatabase& db, const QString& table) const {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    q.addBindValue(table);
    QStringList names;
    if (q.exec())
        while (q.next())
            names << q.value(0).toString();
    return names;
}

bool SqliteSchema::hasTextIndex(QSqlDatabase& db) const {
    return SchemaSteps::yieldsRow(
        db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
        Schema::TextIndex);
}

QStringList SqliteSchema::textIndex() const {
    return listOf(TextIndexStatements);
}

QStringList SqliteSchema::dropTextIndex() const {
    return {QStringLiteral("DROP TRIGGER IF EXISTS CompactText_insert"),
            QStringLiteral("DROP TRIGGER IF EXISTS CompactText_delete"),
            QStringLiteral("DROP TRIGGER IF EXISTS CompactText_update"),
            QStringLiteral("DROP TABLE IF EXISTS CompactText")};
}
