/*
 * Implements the Backend interface for a register kept on a PostgreSQL server. Most methods either
 * return fixed pieces of SQL in the server's dialect or pass the work to ServerConnection,
 * ServerBackup, ServerRestore and ServerRows. Whether a connection is alive or inside a
 * transaction is read from libpq through the Qt driver's handle. connect needs an address that
 * RegisterAddress::server can parse. The row-version and foreign-key upgrades come back as lists
 * of statements for the caller to run.
 */
#include "store/postgres/postgresbackend.h"

#include "store/postgres/postgresschema.h"
#include "store/postgres/serverbackup.h"
#include "store/postgres/serverconnection.h"
#include "store/postgres/serverrestore.h"
#include "store/postgres/serverrows.h"
#include "store/registeraddress.h"
#include "store/schema.h"
#include "store/sqldialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>

namespace {

// PostgreSQL's ILIKE folds every letter the locale knows (Ä as ä); it only narrows, through
// the trigram index, and the LIKE over ASCII-folded text decides.
const QString ServerLike = QStringLiteral(
    "(%1 ILIKE ? ESCAPE '' AND translate(%1, '%2', '%3') LIKE translate(?, '%2', '%3') "
    "ESCAPE '')");

} // namespace

namespace {

// Yields null when db is invalid or its handle is not a pg_conn*, for example a connection of
// another driver. isAlive and inTransaction then both answer false.
PGconn* connectionOf(const QSqlDatabase& db) {
    const QVariant handle = db.isValid() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    // The variant holds the PGconn pointer itself; data() points at that pointer, so one
    // dereference gives the connection.
    return *static_cast<PGconn* const*>(handle.data());
}

} // namespace

bool PostgresBackend::raisedBy(const QSqlError& error) {
    return error.nativeErrorCode().size() == 5 ||
           error.driverText().startsWith(QLatin1String("QPSQL"));
}

QString PostgresBackend::driverName() const {
    return QStringLiteral("QPSQL");
}

// An address that does not parse is refused with the shown form of the address.
// ServerConnection::open throws its own DataError when the server cannot be reached.
void PostgresBackend::connect(QSqlDatabase& db, const QString& address) const {
    const auto server = RegisterAddress::server(address);
    if (!server)
        throw DataError(QStringLiteral("数据库地址 %1 无效").arg(RegisterAddress::shown(address)));
    ServerConnection::open(db, *server);
}

// Unlike connect, an address that does not parse is passed over silently here.
void PostgresBackend::makeRoom(const QString& address) const {
    if (const auto server = RegisterAddress::server(address))
        ServerConnection::ensureDatabase(*server);
}

// Nothing is removed: the database on the server stays as it is.
void PostgresBackend::discard(const QString&) const {}

bool PostgresBackend::exists(const QString&) const {
    return true; // the connection tells what is missing
}

QString PostgresBackend::openingPlace(const QString& address) const {
    return QStringLiteral("服务器数据库 ") + RegisterAddress::shown(address);
}

QString PostgresBackend::registerPlace(const QString& address) const {
    return openingPlace(address);
}

QString PostgresBackend::unreadable(const QString& address, const QSqlError& error) const {
    return QStringLiteral("无法读取%1：%2").arg(openingPlace(address), error.databaseText());
}

bool PostgresBackend::isAlive(const QSqlDatabase& db) const {
    PGconn* c = connectionOf(db);
    return c && PQstatus(c) == CONNECTION_OK;
}

// Every status other than idle counts, including a transaction that is active, failed or in an
// unknown state.
bool PostgresBackend::inTransaction(const QSqlDatabase& db) const {
    PGconn* c = connectionOf(db);
    return c && PQtransactionStatus(c) != PQTRANS_IDLE;
}

bool PostgresBackend::announcesChanges() const {
    return true;
}

// The schema's unquoted ASCII names were folded to lower case by the server.
QString PostgresBackend::quoted(const QString& name) const {
    // Only ASCII letters are lowered, so "CompactFile" becomes compactfile while Chinese column
    // names such as 大小 stay unchanged. The result is then quoted, so it matches the folded name
    // exactly.
    QString spelled = name;
    for (QChar& c : spelled)
        if (c.unicode() < 128)
            c = c.toLower();
    return SqlDialect::identifier(spelled);
}

// Appended to an INSERT, so the statement's result row carries the new row's key.
QString PostgresBackend::returningKey(const QString& quotedKey) const {
    return QStringLiteral(" RETURNING ") + quotedKey;
}

QString PostgresBackend::utf8Bytes(const QString& expression) const {
    return QStringLiteral("convert_to(%1, 'UTF8')").arg(expression);
}

QString PostgresBackend::dayType() const {
    return QStringLiteral("timestamp(0)"); // compared with the schema's timestamp columns
}

// Appended to a SELECT, so the rows read stay locked until the transaction ends.
QString PostgresBackend::lockingRead() const {
    return QStringLiteral(" FOR UPDATE");
}

// The lost-connection test must come first. Codes such as 57P01 or the 08 class fall through to
// Other in ServerConnection::meaning.
DataError::Category PostgresBackend::meaning(const QSqlError& error) const {
    if (ServerConnection::connectionLost(error))
        return DataError::Category::Lost;
    if (const QString state = error.nativeErrorCode(); state.size() == 5)
        return ServerConnection::meaning(state);
    return DataError::Category::Other;
}

QString PostgresBackend::refusal(const QSqlError& error) const {
    return ServerConnection::refusal(error);
}

namespace {

// Binds db and target so that the caller's write and check calls reach ServerBackup with the name
// used in errors. It keeps a reference to db, so db must outlive it.
class ServerBackupCopy : public Backend::BackupCopy {
public:
    ServerBackupCopy(Database& db, const QString& target) : m_db(db), m_target(target) {}
    void write(const QString& copy, const DurableFile::Progress& progress) override {
        ServerBackup::write(m_db, copy, m_target, progress);
    }
    void check(const QString& copy, const DurableFile::Progress& progress) override {
        ServerBackup::check(copy, m_target, progress);
    }

private:
    Database& m_db;
    QString m_target;
};

} // namespace

std::unique_ptr<Backend::BackupCopy> PostgresBackend::backup(Database& db,
                                                             const QString& target) const {
    return std::make_unique<ServerBackupCopy>(db, target);
}

void PostgresBackend::restore(Database& db, const QString& picked, RegisterSwap::Host& host,
                              const DurableFile::Progress& progress) const {
    ServerRestore::swap(db, picked, host, progress);
}

bool PostgresBackend::readRows(const QSqlDatabase& db, const QString& sql,
                               const QVariantList& binds, std::vector<StoredColumn>& columns,
                               const std::vector<bool>& wanted) const {
    return ServerRows::read(db, sql, binds, columns, wanted);
}

const StoreSchema& PostgresBackend::schema() const {
    // Built on the first call and shared by every later call.
    static const PostgresSchema schema;
    return schema;
}

// Three statements: a trigger function that sets the new row version to the old one plus one on
// every update, the column with default 1 for rows already present, and the BEFORE UPDATE trigger.
// For table "Compact" the trigger is compact_version on compact. The function's name is fixed, so
// CREATE OR REPLACE lets the list be run for each table in turn.
QStringList PostgresBackend::rowVersionStatements(const QString& table) const {
    const QString name = table.toLower();
    const QString column = Schema::RowVersion.toLower();
    return {
        QStringLiteral(R"(CREATE OR REPLACE FUNCTION qintara_row_version() RETURNS trigger
LANGUAGE plpgsql AS $body$
BEGIN
    NEW.%1 := OLD.%1 + 1;
    RETURN NEW;
END
$body$)")
            .arg(column),
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 bigint NOT NULL DEFAULT 1").arg(name, column),
        QStringLiteral("CREATE OR REPLACE TRIGGER %1_version BEFORE UPDATE ON %1 FOR EACH ROW "
                       "EXECUTE FUNCTION qintara_row_version()")
            .arg(name)};
}

// NOT VALID: a register kept by an earlier version may hold rows of contracts long gone;
// the references hold for every row written from now on.
QStringList PostgresBackend::referenceStatements(QSqlDatabase& db) const {
    static const struct {
        const char *table, *column, *parent, *parentKey;
    } references[] = {{"accountreceive", "compactid", "compact", "compactid"},
                      {"accountpayable", "compactid", "compact", "compactid"},
                      {"compactfile", "compactid", "compact", "compactid"},
                      {"compactfilepart", "fileid", "compactfile", "id"}};
    // The names of the foreign keys already in the current schema. Each constraint is proposed
    // only when its name is missing, so a second run yields an empty list. If this query fails,
    // nothing is found and all four statements are returned.
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT conname FROM pg_constraint WHERE contype = 'f' AND "
                          "connamespace = current_schema()::regnamespace"));
    QStringList have, statements;
    while (q.next())
        have << q.value(0).toString();
    for (const auto& r : references) {
        // For example accountreceive_compactid_ref.
        const QString name =
            QStringLiteral("%1_%2_ref").arg(QLatin1String(r.table), QLatin1String(r.column));
        if (!have.contains(name))
            statements << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) "
                                         "REFERENCES %4 (%5) NOT VALID")
                              .arg(QLatin1String(r.table), name, QLatin1String(r.column),
                                   QLatin1String(r.parent), QLatin1String(r.parentKey));
    }
    return statements;
}

// The server keeps no pages in a file the user can copy.
std::unique_ptr<Backend::ErasingWrites> PostgresBackend::eraseFreedPages(QSqlDatabase&) const {
    // Hands back a plain ErasingWrites and touches nothing on the server.
    return std::make_unique<ErasingWrites>();
}

QString PostgresBackend::busyText() const {
    return QStringLiteral("该记录正被其他操作员修改，暂时无法保存，请稍后再试。");
}

// The pattern is bound twice: once for ILIKE and once for the LIKE over translated text. ESCAPE ''
// leaves no escape character, so every % and _ in the pattern is a wildcard. Example: the value
// "ABC-x" and the pattern '%abc%' pass both tests. The value "ä" against the pattern "Ä" passes
// ILIKE but fails the LIKE, because translate changes only A to Z.
SqlCondition PostgresBackend::like(const QString& column, const QString& pattern) const {
    return {ServerLike.arg(column, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                           QStringLiteral("abcdefghijklmnopqrstuvwxyz")),
            {pattern, pattern}};
}

bool PostgresBackend::hasTextIndexTable(QSqlDatabase&) const {
    return false;
}
