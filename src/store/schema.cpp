#include "store/schema.h"

#include "core/dataerror.h"
#include "store/backend.h"
#include "store/database.h"
#include "store/storeschema.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <utility>

namespace {

// cc is the instalment's open amount, so cc > 0 means "still to be settled". The contract's
// number, name and partner come from the contracts as the store joins them for lists (on a
// file, the contract list's index: the rows themselves carry the long texts, and reading them
// for a hundred thousand instalments costs more than the scan).
QString receivableDetail(const QString& contracts) {
    return QStringLiteral(R"(CREATE VIEW 合同应收款表_明细 AS
        SELECT r.应收日期, r.应收金额, r.实收金额, c.合同编号, c.合同名称, s.ScName AS 客户名称,
               c.CompactID, coalesce(r.应收金额, 0) - coalesce(r.实收金额, 0) AS cc
        FROM AccountReceive r
        JOIN %1 ON c.CompactID = r.CompactID
        LEFT JOIN server s ON s.ScNum = c.SCNum
        ORDER BY r.ID)")
        .arg(contracts);
}
QString payableDetail(const QString& contracts) {
    return QStringLiteral(R"(CREATE VIEW 合同应付款表_明细 AS
        SELECT p.应付日期, p.应付金额, p.实付金额, c.合同编号, c.合同名称, s.ScName AS 供应商,
               c.CompactID, coalesce(p.应付金额, 0) - coalesce(p.实付金额, 0) AS cc
        FROM AccountPayable p
        JOIN %1 ON c.CompactID = p.CompactID
        LEFT JOIN server s ON s.ScNum = c.SCNum
        ORDER BY p.ID)")
        .arg(contracts);
}

const char* const OtherViews[] = {
    R"(CREATE VIEW 合同统计_客户及供应商 AS
        SELECT s.ScNum AS "客户/供应商编号", s.ScName AS "客户/供应商名称", s.简称,
               (SELECT count(*) FROM Compact c WHERE c.SCNum = s.ScNum) AS 合同数量,
               s.客户, s.供应商
        FROM server s
        ORDER BY s.ID)",
    R"(CREATE VIEW 合同_印花税 AS
        SELECT SCNum, 印花税率 FROM StampTax ORDER BY ID)",
};

const StoreSchema& storeSchema(const QSqlDatabase& db) {
    return Backend::of(db).schema();
}

// Columns the history gained after registers were first made with it.
const char* const LaterHistoryColumns[] = {"原值名称", "新值名称", "款项日期", "款项金额"};

// A history table of an earlier version gets the later columns, all or none; quietly nothing
// without the right to change it.
bool addHistoryColumns(QSqlDatabase& db, const QString& table) {
    const QStringList have = storeSchema(db).columnsOf(db, table);
    if (have.isEmpty())
        return false;
    QStringList statements;
    for (const char* column : LaterHistoryColumns)
        if (!have.contains(QString::fromUtf8(column), Qt::CaseInsensitive))
            statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT")
                              .arg(table, QString::fromUtf8(column));
    return statements.isEmpty() || SchemaSteps::allOrNothing(db, statements);
}

void execAll(QSqlDatabase& db, const QStringList& statements) {
    for (const QString& statement : statements)
        SchemaSteps::exec(db, statement);
}

void makeRowVersions(QSqlDatabase& db) {
    for (const QString& table : Schema::versionedTables())
        execAll(db, Backend::of(db).rowVersionStatements(table));
}

void makeReferences(QSqlDatabase& db) {
    execAll(db, Backend::of(db).referenceStatements(db));
}

} // namespace

namespace SchemaSteps {

void exec(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DataError(q.lastError().text());
}

// A savepoint, inside a transaction or not.
bool allOrNothing(QSqlDatabase& db, const QStringList& statements) {
    try {
        Database::Savepoint savepoint(db);
        QSqlQuery q(db);
        for (const QString& statement : statements)
            if (!q.exec(statement))
                return false;
        savepoint.release();
        return true;
    } catch (const DataError&) {
        return false;
    }
}

bool yieldsRow(QSqlDatabase& db, const QString& sql, const QVariant& value) {
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(value);
    return q.exec() && q.next();
}

} // namespace SchemaSteps

namespace Schema {

int storedVersion(QSqlDatabase& db) {
    return storeSchema(db).storedVersion(db);
}

void recordVersion(QSqlDatabase& db) {
    if (storedVersion(db) < Version)
        SchemaSteps::allOrNothing(db, storeSchema(db).versionRecord());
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
    const bool versioned = storeSchema(db)
                               .columnsOf(db, versionedTables().first())
                               .contains(RowVersion, Qt::CaseInsensitive);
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
const QList<InstalmentColumns>& instalmentTables() {
    static const QList<InstalmentColumns> tables{
        {QStringLiteral("AccountReceive"), QStringLiteral("应收日期"), QStringLiteral("应收金额"),
         QStringLiteral("实收金额"), QStringLiteral("实收日期")},
        {QStringLiteral("AccountPayable"), QStringLiteral("应付日期"), QStringLiteral("应付金额"),
         QStringLiteral("实付金额"), QStringLiteral("实付日期")}};
    return tables;
}

const QString HistoryTable = QStringLiteral("CompactHistory");

const QStringList& optionalTables() {
    static const QStringList names{HistoryTable};
    return names;
}

bool addHistory(QSqlDatabase& db) {
    return SchemaSteps::allOrNothing(db, storeSchema(db).history()) &&
           addHistoryColumns(db, HistoryTable);
}

QList<View> moneyViews(QSqlDatabase& db) {
    const StoreSchema& schema = storeSchema(db);
    QList<View> views{
        {QStringLiteral("合同应收款表_明细"), receivableDetail(schema.contractsJoined())},
        {QStringLiteral("合同应付款表_明细"), payableDetail(schema.contractsJoined())}};
    for (const PartnerTotals& t : partnerTotals())
        views.append({t.view, schema.partnerTotals(t)});
    return views;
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
    const StoreSchema& schema = storeSchema(db);
    schema.upgradeFirst(db);
    addHistory(db);
    addRowGuards(db);
    schema.upgradeLast(db);
}

void create(QSqlDatabase& db) {
    const StoreSchema& schema = storeSchema(db);
    execAll(db, schema.prerequisites());
    if (!db.transaction())
        throw DataError(db.lastError().text());
    try {
        execAll(db, schema.tables());
        for (const View& view : moneyViews(db))
            SchemaSteps::exec(db, view.statement);
        for (const char* statement : OtherViews)
            SchemaSteps::exec(db, QString::fromUtf8(statement));
        makeRowVersions(db);
        makeReferences(db);
        execAll(db, schema.finishing());
        addTextIndex(db);
        if (!addHistory(db))
            throw DataError(QStringLiteral("无法建立合同修改记录表"));
        execAll(db, schema.versionRecord());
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
    return storeSchema(db).objectsQuery();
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
    return storeSchema(db).hasTextIndex(db);
}

bool addTextIndex(QSqlDatabase& db) {
    return hasTextIndex(db) || SchemaSteps::allOrNothing(db, storeSchema(db).textIndex());
}

void dropTextIndex(QSqlDatabase& db) {
    execAll(db, storeSchema(db).dropTextIndex());
}

} // namespace Schema
