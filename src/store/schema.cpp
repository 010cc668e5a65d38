#include "store/schema.h"

#include "core/dataerror.h"
#include "store/backend.h"
#include "store/database.h"
#include "store/postgres/serverschema.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <utility>

namespace {

const char* const ReceivableSums = "CREATE INDEX IF NOT EXISTS AccountReceive_Sums ON "
                                   "AccountReceive (CompactID, 应收金额, 实收金额)";
const char* const PayableSums = "CREATE INDEX IF NOT EXISTS AccountPayable_Sums ON AccountPayable "
                                "(CompactID, 应付金额, 实付金额)";

// Every column the contract list reads, so that SQLite answers the list from this index alone
// instead of reading each contract's long text with it.
const char* const ContractList =
    "CREATE INDEX IF NOT EXISTS Compact_List ON Compact (CompactID, 合同编号, 合同名称, "
    "合同金额, 签订日期, 收付类型, 所属部门, 责任人, 合同类型, SCNum, 录入, 修改, 开始日期, "
    "截止日期, 录入日期, 执行情况, 文件位置)";

// cc is the instalment's open amount, so cc > 0 means "still to be settled". The contract's
// number, name and partner come from the contract list's index: the rows themselves carry the
// long texts, and reading them for a hundred thousand instalments costs more than the scan.
const char* const ReceivableDetail = R"(CREATE VIEW 合同应收款表_明细 AS
        SELECT r.应收日期, r.应收金额, r.实收金额, c.合同编号, c.合同名称, s.ScName AS 客户名称,
               c.CompactID, coalesce(r.应收金额, 0) - coalesce(r.实收金额, 0) AS cc
        FROM AccountReceive r
        JOIN Compact c INDEXED BY Compact_List ON c.CompactID = r.CompactID
        LEFT JOIN server s ON s.ScNum = c.SCNum
        ORDER BY r.ID)";
const char* const PayableDetail = R"(CREATE VIEW 合同应付款表_明细 AS
        SELECT p.应付日期, p.应付金额, p.实付金额, c.合同编号, c.合同名称, s.ScName AS 供应商,
               c.CompactID, coalesce(p.应付金额, 0) - coalesce(p.实付金额, 0) AS cc
        FROM AccountPayable p
        JOIN Compact c INDEXED BY Compact_List ON c.CompactID = p.CompactID
        LEFT JOIN server s ON s.ScNum = c.SCNum
        ORDER BY p.ID)";

// One row per partner of the side and per partner with its instalments, in the partner list's
// order, then the row for the rest; sums stay NULL without rows. The sums are taken per
// contract first, walking the amounts' index in contract order, so that the contracts are then
// met once each and in order rather than a million times at random. A contract meets its
// partner as the partner list compares numbers (the column's own collation).
QString fileTotals(const Schema::PartnerTotals& t) {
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

QString totalsStatement(QSqlDatabase& db, const Schema::PartnerTotals& t) {
    return Database::onServer(db) ? ServerSchema::partnerTotals(t) : fileTotals(t);
}

// Each statement on its own; SQLite through Qt runs one statement per exec. Unique text keys
// compare without regard to case, so "HT-7" and "ht-7" cannot both be stored; registers made
// before keep their case-sensitive keys, and their rows, as they are.
const char* const Statements[] = {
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
    R"(CREATE TABLE AccountReceive (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        应收日期 TEXT,
        应收金额 INTEGER,
        实收金额 INTEGER,
        实收日期 TEXT,
        发票额 INTEGER,
        备注 TEXT CHECK (length(备注) <= 30),
        c1 TEXT CHECK (length(c1) <= 50),
        CompactID INTEGER))",
    R"(CREATE TABLE AccountPayable (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        应付日期 TEXT,
        应付金额 INTEGER,
        实付金额 INTEGER,
        实付日期 TEXT,
        发票额 INTEGER,
        备注 TEXT CHECK (length(备注) <= 30),
        c1 TEXT CHECK (length(c1) <= 50),
        CompactID INTEGER))",
    // The partner totals read the amounts from these alone, not from the instalment rows; led
    // by the contract, they also find a contract's instalments.
    ReceivableSums,
    PayableSums,
    ContractList,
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
    ReceivableDetail,
    PayableDetail,
    R"(CREATE VIEW 合同统计_客户及供应商 AS
        SELECT s.ScNum AS "客户/供应商编号", s.ScName AS "客户/供应商名称", s.简称,
               (SELECT count(*) FROM Compact c WHERE c.SCNum = s.ScNum) AS 合同数量,
               s.客户, s.供应商
        FROM server s
        ORDER BY s.ID)",
    R"(CREATE VIEW 合同_印花税 AS
        SELECT SCNum, 印花税率 FROM StampTax ORDER BY ID)",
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

// Columns the history gained after registers were first made with it.
const char* const LaterHistoryColumns[] = {"原值名称", "新值名称", "款项日期", "款项金额"};

QStringList columnsOf(QSqlDatabase& db, const QString& table) {
    QSqlQuery q(db);
    if (Database::onServer(db)) {
        q.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                 "table_schema = current_schema() AND table_name = ?"));
        q.addBindValue(table.toLower()); // unquoted names were folded
    } else {
        q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        q.addBindValue(table);
    }
    QStringList names;
    if (q.exec())
        while (q.next())
            names << q.value(0).toString();
    return names;
}

// A history table of an earlier version gets the later columns, all or none; quietly nothing
// without the right to change it.
bool addHistoryColumns(QSqlDatabase& db, const QString& table) {
    const QStringList have = columnsOf(db, table);
    if (have.isEmpty())
        return false;
    QStringList missing;
    for (const char* column : LaterHistoryColumns)
        if (!have.contains(QString::fromUtf8(column), Qt::CaseInsensitive))
            missing << QString::fromUtf8(column);
    if (missing.isEmpty())
        return true;
    try {
        Database::Savepoint savepoint(db);
        QSqlQuery q(db);
        for (const QString& column : missing)
            if (!q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(table, column)))
                return false;
        savepoint.release();
        return true;
    } catch (const DataError&) {
        return false;
    }
}

void exec(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DataError(q.lastError().text());
}

void makeRowVersions(QSqlDatabase& db) {
    for (const QString& table : Schema::versionedTables())
        for (const QString& statement : Backend::of(db).rowVersionStatements(table))
            exec(db, statement);
}

void makeReferences(QSqlDatabase& db) {
    for (const QString& statement : Backend::of(db).referenceStatements(db))
        exec(db, statement);
}

// A view whose stored text differs is dropped and made again, both or neither.
void replaceView(QSqlDatabase& db, const QString& name, const QString& statement) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?"));
    q.addBindValue(name);
    if (!q.exec() || !q.next() || q.value(0).toString() == statement)
        return;
    q.finish();
    try {
        Database::Savepoint savepoint(db);
        if (q.exec(QStringLiteral("DROP VIEW \"%1\"").arg(name)) && q.exec(statement))
            savepoint.release();
    } catch (const DataError&) {
    }
}

// The statement as the connection's store takes it.
QString dialect(QSqlDatabase& db, const char* statement) {
    const QString sql = QString::fromUtf8(statement);
    return Database::onServer(db) ? ServerSchema::translated(sql) : sql;
}

bool hasServerIndex(QSqlDatabase& db, const QString& name) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() "
                             "AND indexname = ?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

// Whether the server's partner totals are this version's: those of earlier versions summed
// into bigint, which a partner's sums may leave, and left out contracts without a partner.
bool hasCurrentTotals(QSqlDatabase& db) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM pg_views WHERE schemaname = current_schema() "
                             "AND definition LIKE ?"));
    q.addBindValue(u'%' + Schema::NoPartner + u'%');
    return q.exec() && q.next() && q.value(0).toInt() == Schema::partnerTotals().size();
}

// A register on a server made before the partner indexes or the current partner totals gets
// them. Quietly nothing without the right to change the schema.
void upgradePartnerTotals(QSqlDatabase& db) {
    const QList<ServerSchema::Index>& indexes = ServerSchema::partnerIndexes();
    if (std::all_of(
            indexes.begin(), indexes.end(),
            [&db](const ServerSchema::Index& index) { return hasServerIndex(db, index.name); }) &&
        hasCurrentTotals(db))
        return;
    try {
        Database::Savepoint savepoint(db);
        QSqlQuery q(db);
        bool done = true;
        for (const ServerSchema::Index& index : indexes)
            done = done && q.exec(index.statement);
        // the columns change type: each view is made again, not replaced
        for (const Schema::PartnerTotals& t : Schema::partnerTotals())
            done = done && q.exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(t.view)) &&
                   q.exec(ServerSchema::partnerTotals(t));
        if (done)
            savepoint.release();
    } catch (const DataError&) {
    }
}

bool hasFileIndex(QSqlDatabase& db, const QString& name) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

// Earlier versions kept an index of the instalments by contract alone beside the sums' index,
// which starts with the contract too: every save wrote both and every check of the file read
// both. Each goes once the sums' index is there to stand in for it.
void dropNarrowInstalmentIndexes(QSqlDatabase& db) {
    const std::pair<const char*, const char*> pairs[] = {
        {"AccountReceive_Sums", "AccountReceive_CompactID"},
        {"AccountPayable_Sums", "AccountPayable_CompactID"}};
    for (const auto& [sums, narrow] : pairs)
        if (hasFileIndex(db, QString::fromUtf8(sums))) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromUtf8(narrow)));
        }
}

// Runs every statement, or leaves the register as it was when one fails: a savepoint, inside
// a transaction or not.
template <size_t N> bool allOrNothing(QSqlDatabase& db, const char* const (&statements)[N]) {
    try {
        Database::Savepoint savepoint(db);
        QSqlQuery q(db);
        for (const char* statement : statements)
            if (!q.exec(dialect(db, statement)))
                return false;
        savepoint.release();
        return true;
    } catch (const DataError&) {
        return false;
    }
}

QString currentSchema(QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT current_schema()")) && q.next() ? q.value(0).toString()
                                                                         : QString();
}

// The statements that record the version: on a file in its header, on a server in its table.
QStringList versionRecord(QSqlDatabase& db) {
    const QString version = QString::number(Schema::Version);
    if (!Database::onServer(db))
        return {QStringLiteral("PRAGMA user_version = ") + version};
    return ServerSchema::versionStatements() +
           QStringList{
               QStringLiteral("DELETE FROM SchemaVersion"),
               QStringLiteral("INSERT INTO SchemaVersion (Version) VALUES (%1)").arg(version)};
}

} // namespace

namespace Schema {

int storedVersion(QSqlDatabase& db) {
    if (Database::onServer(db))
        return ServerSchema::storedVersion(db, currentSchema(db));
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : 0;
}

void recordVersion(QSqlDatabase& db) {
    if (storedVersion(db) >= Version)
        return;
    try {
        Database::Savepoint savepoint(db);
        QSqlQuery q(db);
        for (const QString& statement : versionRecord(db))
            if (!q.exec(statement))
                return;
        savepoint.release();
    } catch (const DataError&) {
    }
}

QString newerProblem(int stored) {
    if (stored <= Version)
        return {};
    return QStringLiteral("数据库来自较新版本的程序（数据库结构版本 %1，本程序支持的版本为 %2），"
                          "本程序不能使用")
        .arg(stored)
        .arg(Version);
}

const QString RowVersion = QStringLiteral("RowVersion");

const QStringList& versionedTables() {
    static const QStringList tables{
        QStringLiteral("Compact"),        QStringLiteral("AccountReceive"),
        QStringLiteral("AccountPayable"), QStringLiteral("server"),
        QStringLiteral("Department"),     QStringLiteral("Operator"),
        QStringLiteral("CompactType"),    QStringLiteral("StampTax"),
        QStringLiteral("CompactFile")};
    return tables;
}

void addRowGuards(QSqlDatabase& db) {
    const bool versioned =
        columnsOf(db, versionedTables().first()).contains(RowVersion, Qt::CaseInsensitive);
    if (versioned && Backend::of(db).referenceStatements(db).isEmpty())
        return;
    try {
        Database::Savepoint savepoint(db);
        if (!versioned)
            makeRowVersions(db);
        makeReferences(db);
        savepoint.release();
    } catch (const DataError&) {
        // a register that cannot be written stays as it is
    }
}

const QString TextIndex = QStringLiteral("CompactText");
const QString NoPartner = QStringLiteral("（无往来单位）");

const QList<PartnerTotals>& partnerTotals() {
    static const QList<PartnerTotals> views{
        {QStringLiteral("合同应收款表"), QStringLiteral("AccountReceive"),
         QStringLiteral("应收金额"), QStringLiteral("实收金额"), QStringLiteral("客户编号"),
         QStringLiteral("客户名称"), QStringLiteral("客户")},
        {QStringLiteral("合同应付款表"), QStringLiteral("AccountPayable"),
         QStringLiteral("应付金额"), QStringLiteral("实付金额"), QStringLiteral("供应商编号"),
         QStringLiteral("供应商名称"), QStringLiteral("供应商")}};
    return views;
}
const QString HistoryTable = QStringLiteral("CompactHistory");

const QStringList& optionalTables() {
    static const QStringList names{HistoryTable};
    return names;
}

bool addHistory(QSqlDatabase& db) {
    return allOrNothing(db, HistoryStatements) && addHistoryColumns(db, HistoryTable);
}

const QStringList& contractTypes() {
    static const QStringList types{
        QStringLiteral("购销合同"),         QStringLiteral("加工承揽"),
        QStringLiteral("建设工程勘察设计"), QStringLiteral("财产租赁"),
        QStringLiteral("货物运输"),         QStringLiteral("仓储保管"),
        QStringLiteral("借款合同"),         QStringLiteral("财产保险"),
        QStringLiteral("技术合同"),         QStringLiteral("产权转移书据"),
        QStringLiteral("营业帐薄")};
    return types;
}

const QStringList& requiredTables() {
    static const QStringList names{
        QStringLiteral("Compact"),        QStringLiteral("AccountReceive"),
        QStringLiteral("AccountPayable"), QStringLiteral("server"),
        QStringLiteral("Department"),     QStringLiteral("Operator"),
        QStringLiteral("CompactType")};
    return names;
}

const QStringList& requiredViews() {
    static const QStringList names{
        QStringLiteral("合同应收款表_明细"),     QStringLiteral("合同应付款表_明细"),
        QStringLiteral("合同应收款表"),          QStringLiteral("合同应付款表"),
        QStringLiteral("合同统计_客户及供应商"), QStringLiteral("合同_印花税")};
    return names;
}

const QHash<QString, QStringList>& columnsAddedOnOpen() {
    static const QHash<QString, QStringList> columns = [] {
        QHash<QString, QStringList> added;
        for (const QString& table : versionedTables())
            added[table] << RowVersion;
        added[QStringLiteral("Operator")] << QStringLiteral("PasswordHash");
        for (const char* column : LaterHistoryColumns)
            added[HistoryTable] << QString::fromUtf8(column);
        return added;
    }();
    return columns;
}

std::optional<FieldType> columnType(const QString& column) {
    static const QHash<QString, FieldType> types = [] {
        QHash<QString, FieldType> t;
        for (const char* name :
             {"合同金额", "应收金额", "实收金额", "应付金额", "实付金额", "发票额", "cc"})
            t.insert(QString::fromUtf8(name).toLower(), FieldType::Currency);
        for (const char* name : {"签订日期", "开始日期", "截止日期", "录入日期", "应收日期",
                                 "实收日期", "应付日期", "实付日期"})
            t.insert(QString::fromUtf8(name).toLower(), FieldType::DateTime);
        for (const char* name : {"CompactID", "OperatorID", "ID", "合同数", "合同数量"})
            t.insert(QString::fromUtf8(name).toLower(), FieldType::Integer);
        t.insert(QStringLiteral("印花税率"), FieldType::Float);
        t.insert(QStringLiteral("合同内容"), FieldType::Memo);
        t.insert(QStringLiteral("文件位置"), FieldType::Memo);
        return t;
    }();
    auto it = types.constFind(column.toLower());
    if (it == types.constEnd())
        return std::nullopt;
    return it.value();
}

void upgrade(QSqlDatabase& db) {
    if (Database::onServer(db)) {
        // registers on a server are made by this version, some before their extensions had
        // a schema of their own or before they announced changes
        ServerSchema::upgrade(db);
        addHistoryColumns(db, HistoryTable);
        addRowGuards(db);
        upgradePartnerTotals(db);
        if (!ServerSchema::announcesChanges(db))
            for (const QString& statement : ServerSchema::notificationStatements()) {
                QSqlQuery q(db);
                q.exec(statement);
            }
        return;
    }
    for (const char* statement : {ReceivableSums, PayableSums, ContractList}) {
        QSqlQuery q(db);
        q.exec(QString::fromUtf8(statement)); // a register that cannot be written stays as it is
    }
    dropNarrowInstalmentIndexes(db);
    addHistory(db);
    for (const char* statement : FileStatements) {
        QSqlQuery q(db);
        q.exec(QString::fromUtf8(statement));
    }
    addRowGuards(db);
    // The instalment views of earlier versions read the contracts' rows; these name the index,
    // so they change only once it is there.
    if (!hasFileIndex(db, QStringLiteral("Compact_List")))
        return;
    for (const auto& [name, statement] : {std::pair{"合同应收款表_明细", ReceivableDetail},
                                          std::pair{"合同应付款表_明细", PayableDetail}})
        replaceView(db, QString::fromUtf8(name), QString::fromUtf8(statement));
    for (const Schema::PartnerTotals& t : Schema::partnerTotals())
        replaceView(db, t.view, fileTotals(t));
}

void create(QSqlDatabase& db) {
    const bool server = Database::onServer(db);
    if (server)
        for (const QString& statement : ServerSchema::prerequisites())
            exec(db, statement);
    if (!db.transaction())
        throw DataError(db.lastError().text());
    try {
        for (const char* statement : Statements)
            if (!server || statement != ContractList) // a server has the partner indexes
                exec(db, dialect(db, statement));
        for (const Schema::PartnerTotals& t : Schema::partnerTotals())
            exec(db, totalsStatement(db, t));
        for (const ServerSchema::Index& index :
             server ? ServerSchema::partnerIndexes() : QList<ServerSchema::Index>())
            exec(db, index.statement);
        for (const char* statement : FileStatements)
            exec(db, dialect(db, statement));
        makeRowVersions(db);
        makeReferences(db);
        addTextIndex(db);
        for (const QString& statement :
             server ? ServerSchema::notificationStatements() : QStringList())
            exec(db, statement);
        if (!addHistory(db))
            throw DataError(QStringLiteral("无法建立合同修改记录表"));
        for (const QString& statement : versionRecord(db))
            exec(db, statement);
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO CompactType (类型名称) VALUES (?)"));
        for (const QString& type : contractTypes()) {
            insert.addBindValue(type);
            if (!insert.exec())
                throw DataError(insert.lastError().text());
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw DataError(db.lastError().text());
}

QString objectsQuery(QSqlDatabase& db) {
    return Database::onServer(db) ? ServerSchema::objectsQuery()
                                  : QStringLiteral("SELECT type, name FROM sqlite_master");
}

bool holdsRegister(QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(objectsQuery(db)))
        return false;
    while (q.next())
        if (q.value(1).toString().compare(QLatin1String("Compact"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool hasTextIndex(QSqlDatabase& db) {
    if (Database::onServer(db))
        return hasServerIndex(db, ServerSchema::TextIndexName);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(TextIndex);
    return q.exec() && q.next();
}

bool addTextIndex(QSqlDatabase& db) {
    if (hasTextIndex(db))
        return true;
    if (Database::onServer(db)) {
        QSqlQuery q(db);
        return q.exec(QString::fromUtf8(ServerSchema::TextIndexStatement));
    }
    return allOrNothing(db, TextIndexStatements);
}

void dropTextIndex(QSqlDatabase& db) {
    if (Database::onServer(db)) {
        exec(db, QStringLiteral("DROP INDEX IF EXISTS ") + ServerSchema::TextIndexName);
        return;
    }
    for (const char* statement :
         {"DROP TRIGGER IF EXISTS CompactText_insert", "DROP TRIGGER IF EXISTS CompactText_delete",
          "DROP TRIGGER IF EXISTS CompactText_update", "DROP TABLE IF EXISTS CompactText"})
        exec(db, QString::fromUtf8(statement));
}

} // namespace Schema
