/*
 * Sets up one register per test, either as a file under a temporary root or, when TestServer is
 * active, as a fresh server database, and points the global Paths at it. Tests fill it through the
 * fixture's own Database connection with exec, insert and the add helpers, which write money as
 * units and dates as stored text. They read it back with scalar, count and firstColumn, and only
 * then call openModule to open TDMod over the same path. The destructor resets the globals and
 * drops a server database, so no fixture leaves state for the next.
 */
#include "registerfixture.h"

#include "testserver.h"

#include "platform/clock.h"
#include "platform/paths.h"
#include "register/contractfiles.h"
#include "store/schema.h"
#include "store/sqldialect.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

// The root and settings file are set first. On a file the register path is then taken from
// Paths::databaseFile, and its folder is made before the database is created.
RegisterFixture::RegisterFixture() {
    Paths::setRoot(m_dir.path());
    Paths::setSettingsFile(m_dir.filePath(QStringLiteral("Settings.ini")));
    // A server register comes from newRegister as a copy of the template that already holds the
    // schema, so it is only opened, not created.
    if (TestServer::active()) {
        m_path = TestServer::newRegister();
        Paths::setRegisterAddress(m_path);
        m_db.open(m_path);
        return;
    }
    m_path = Paths::databaseFile();
    QDir().mkpath(QFileInfo(m_path).path());
    m_db.create(m_path);
}

RegisterFixture::~RegisterFixture() {
    // The module is released before the fixture's own connection is closed and a server database
    // dropped.
    m_module.reset();
    if (TestServer::active()) {
        m_db.close();
        TestServer::drop(m_path);
        Paths::setRegisterAddress({});
    }
    // Global paths and the clock are reset so the next fixture starts without this one's settings.
    // The temporary directory, and with it a register file, goes when m_dir is destroyed.
    Paths::setSettingsFile({});
    Paths::setRoot({});
    Clock::reset();
}

QString RegisterFixture::settingsPath() const {
    return m_dir.filePath(QStringLiteral("Settings.ini"));
}

void RegisterFixture::removeContracts(const QString& where, const QVariantList& values) {
    // Each DELETE takes this subquery as its list of contracts, so every statement holds the
    // condition once and binds the same values. CompactFilePart goes before CompactFile because it
    // selects through it, and Compact goes last because all the others select through it.
    const QString chosen = QStringLiteral("SELECT CompactID FROM Compact WHERE ") + where;
    for (const QString& statement :
         {QStringLiteral("DELETE FROM AccountReceive WHERE CompactID IN (%1)"),
          QStringLiteral("DELETE FROM AccountPayable WHERE CompactID IN (%1)"),
          QStringLiteral("DELETE FROM CompactFilePart WHERE FileID IN "
                         "(SELECT ID FROM CompactFile WHERE CompactID IN (%1))"),
          QStringLiteral("DELETE FROM CompactFile WHERE CompactID IN (%1)"),
          QStringLiteral("DELETE FROM Compact WHERE CompactID IN (%1)")})
        exec(statement.arg(chosen), values);
}

void RegisterFixture::exec(const QString& sql, const QVariantList& values) {
    if (values.isEmpty()) { // not prepared: a server prepares no CREATE or DROP
        QSqlQuery q(m_db.connection());
        if (!q.exec(sql))
            Database::raise(q.lastError());
        return;
    }
    // With values, the statement is prepared and they are bound in order to its ? placeholders.
    QSqlQuery q = m_db.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    Database::exec(q);
}

// Used by addPartner and addContract, whose SQL ends in Database::returningKey; the key
// Database::insert gives back is returned as an int.
int RegisterFixture::insert(const QString& sql, const QVariantList& values) {
    QSqlQuery q = m_db.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    return Database::insert(q).toInt();
}

QVariant RegisterFixture::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery q = m_db.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    Database::exec(q);
    // Only the first column of the first row is read. No row gives an invalid QVariant, which
    // count turns into 0.
    return q.next() ? asStored(q.value(0)) : QVariant();
}

QVariant RegisterFixture::asStored(const QVariant& value) {
    // A null date-time is passed through unchanged rather than formatted.
    if (value.typeId() == QMetaType::QDateTime && !value.isNull())
        return FieldValues::storedDate(value.toDateTime());
    return value;
}

QStringList RegisterFixture::firstColumn(const QString& sql, const QVariantList& values) {
    QSqlQuery q = m_db.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    Database::exec(q);
    QStringList texts;
    while (q.next())
        texts << asStored(q.value(0)).toString();
    return texts;
}

qint64 RegisterFixture::addStoredFile(int compactId, const QString& name, const QByteArray& bytes) {
    // QBuffer needs a modifiable QByteArray, so the const bytes are copied; copy and buffer both
    // live until add returns.
    QByteArray copy = bytes;
    QBuffer source(&copy);
    source.open(QIODevice::ReadOnly);
    return ContractFiles::Store(m_db)
        .add(compactId, source, name, QStringLiteral("管理员"))
        .value();
}

int RegisterFixture::count(const QString& table, const QString& where, const QVariantList& values) {
    // The where text is appended as is, so its ? placeholders take values; an empty where counts
    // the whole table.
    const QString sql = QStringLiteral("SELECT count(*) FROM ") + table +
                        (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    return scalar(sql, values).toInt();
}

QString RegisterFixture::quoted(const QString& name) const {
    return m_db.quoted(name);
}

bool RegisterFixture::hasTable(const QString& name) {
    // The name sits in the second column of each row of Schema::objectsQuery; rows are scanned
    // until one matches regardless of case.
    QSqlQuery q = m_db.prepare(Schema::objectsQuery(m_db.connection()));
    Database::exec(q);
    while (q.next())
        if (q.value(1).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void RegisterFixture::refuse(const QString& event, const QString& table, const QString& message,
                             const QString& condition) {
    // The condition is wrapped as WHEN (…) for either store; an empty one leaves every row
    // refused.
    const QString when =
        condition.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(condition);
    // On a file, a SQLite trigger aborts the statement with RAISE. PostgreSQL needs a trigger
    // function that raises the message, attached FOR EACH ROW. Both objects are named refuse, so a
    // second call on one register fails on the existing name.
    if (!TestServer::active()) {
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2%3 BEGIN SELECT RAISE(ABORT, "
                            "'%4'); END")
                 .arg(event, table, when, message));
        return;
    }
    exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "RAISE EXCEPTION '%1'; END $$")
             .arg(message));
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 FOR EACH ROW%3 EXECUTE FUNCTION "
                        "refuse()")
             .arg(event, table, when));
}

void RegisterFixture::makeKeysCaseSensitive() {
    // SQLite's writable_schema lets the stored CREATE TABLE texts be edited. Removing every '
    // COLLATE NOCASE' makes their columns compare case by case.
    exec(QStringLiteral("PRAGMA writable_schema = ON"));
    exec(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, ' COLLATE NOCASE', '') "
                        "WHERE type = 'table'"));
    exec(QStringLiteral("PRAGMA writable_schema = OFF"));
    // A new connection reads the changed schema; the key indexes are rebuilt in its order.
    m_db.close();
    m_db.open(m_path);
    exec(QStringLiteral("REINDEX"));
}

// The connection is closed first so the file can be removed or the server database dropped.
void RegisterFixture::removeDatabase() {
    m_db.close();
    if (TestServer::active())
        TestServer::drop(m_path);
    else
        QFile::remove(m_path);
}

int RegisterFixture::addPartner(const QString& number, const QString& name, bool customer,
                                bool supplier) {
    // Flags go in as 1 and 0; returningKey makes the insert give back the new ID on either store.
    return insert(
        QStringLiteral("INSERT INTO server (ScNum, ScName, 客户, 供应商) VALUES (?, ?, ?, ?)") +
            Database::returningKey(m_db.connection(), QStringLiteral("ID")),
        {number, name, customer ? 1 : 0, supplier ? 1 : 0});
}

int RegisterFixture::addContract(const QString& number, const QString& name, const QString& partner,
                                 const QString& direction, const QVariant& amount) {
    // An empty partner or amount is written as a typed NULL. An amount in yuan becomes units:
    // 12.34 gives 123399.99… + 0.5, truncated to 123400.
    return insert(
        QStringLiteral("INSERT INTO Compact (合同编号, 合同名称, SCNum, 收付类型, 合同金额) "
                       "VALUES (?, ?, ?, ?, ?)") +
            Database::returningKey(m_db.connection(), QStringLiteral("CompactID")),
        {number, name,
         partner.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(partner), direction,
         amount.isNull() ? QVariant(QMetaType(QMetaType::LongLong))
                         : QVariant(units(amount.toDouble()))});
}

namespace {
QVariant storedMoney(const QVariant& v) {
    // Same conversion as addContract: NULL stays a typed NULL, yuan become units.
    return v.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(units(v.toDouble()));
}
// A date-time keeps its time of day, as the store writes it.
QVariant storedDate(const QVariant& v) {
    if (v.isNull())
        return QVariant(QMetaType(QMetaType::QString));
    // A plain date goes in as ISO text, 2024-02-29; a QDateTime goes through
    // FieldValues::storedDate.
    if (v.typeId() == QMetaType::QDateTime)
        return FieldValues::storedDate(v.toDateTime());
    return v.toDate().toString(Qt::ISODate);
}
} // namespace

void RegisterFixture::addReceivable(int compactId, const QVariant& due, const QVariant& amount,
                                    const QVariant& settled) {
    // 发票额 is always 0; settled defaults to 0 in the header, which storedMoney turns into 0 units.
    exec(QStringLiteral("INSERT INTO AccountReceive (CompactID, 应收日期, 应收金额, 实收金额, "
                        "发票额) VALUES (?, ?, ?, ?, 0)"),
         {compactId, storedDate(due), storedMoney(amount), storedMoney(settled)});
}

void RegisterFixture::addPayable(int compactId, const QVariant& due, const QVariant& amount,
                                 const QVariant& settled) {
    exec(QStringLiteral("INSERT INTO AccountPayable (CompactID, 应付日期, 应付金额, 实付金额, "
                        "发票额) VALUES (?, ?, ?, ?, 0)"),
         {compactId, storedDate(due), storedMoney(amount), storedMoney(settled)});
}

TDMod& RegisterFixture::openModule() {
    // A second call replaces and destroys the earlier module. module() returns whichever was
    // opened last and needs one opened first.
    m_module = std::make_unique<TDMod>(m_path);
    return *m_module;
}
