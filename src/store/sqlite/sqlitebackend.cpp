/*
 * Adapts the store's backend interface to one SQLite file reached through Qt's QSQLITE driver.
 * Connecting opens the file, turns on extended result codes and installs the exact sums. The raw
 * sqlite3 handle, taken from the driver by handle(), is what inTransaction, readRows and the error
 * mapping build on. readRows steps a statement itself and fills StoredColumn vectors directly,
 * returning false so the caller reads through Qt SQL instead. Result codes become DataError
 * categories and user words through SqliteReason, and one shared SqliteSchema supplies the
 * statements.
 */
#include "store/sqlite/sqlitebackend.h"

#include "store/schema.h"
#include "store/sqldialect.h"
#include "store/sqlite/exactsum.h"
#include "store/sqlite/fileswap.h"
#include "store/sqlite/sqlitereason.h"
#include "store/sqlite/sqliteschema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>
#include <sqlite3.h>

namespace {

// The value Qt's SQLite driver yields for a column of the current row.
QVariant driverValue(sqlite3_stmt* st, int i) {
    // Mirrors the driver: integers as qlonglong, NULL as a null QString-typed QVariant, text as
    // UTF-16, where the byte count over sizeof(QChar) gives the code units (10 bytes, 5 QChars).
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                          sqlite3_column_bytes(st, i));
    default:
        return QString(static_cast<const QChar*>(sqlite3_column_text16(st, i)),
                       sqlite3_column_bytes16(st, i) / qsizetype(sizeof(QChar)));
    }
}

// List index i binds SQLite parameter i + 1, since SQLite counts parameters from 1.
bool bindAll(sqlite3_stmt* st, const QVariantList& binds) {
    for (int i = 0; i < int(binds.size()); ++i) {
        const QVariant& v = binds[i];
        int rc;
        // Only null, int, long long and QString bind here; any other type returns false. Text is
        // bound SQLITE_TRANSIENT so that SQLite copies it before the temporary from toString()
        // goes away.
        if (v.isNull())
            rc = sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::QString)
            rc = sqlite3_bind_text16(st, i + 1, v.toString().utf16(),
                                     int(v.toString().size() * sizeof(QChar)), SQLITE_TRANSIENT);
        else
            return false;
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// One value of the current row into its column, without a QVariant for the common cases.
void appendValue(sqlite3_stmt* st, int i, StoredColumn& c) {
    // An integer in an integer-like field and text in a text field go straight in, text as its
    // UTF-8 bytes and length. Anything else, such as a REAL in a Currency column or a NULL, passes
    // through driverValue so that the column gets what the driver would give.
    const int type = sqlite3_column_type(st, i);
    const FieldType ft = c.type();
    if (type == SQLITE_INTEGER &&
        (ft == FieldType::Integer || ft == FieldType::AutoInc || ft == FieldType::Currency ||
         ft == FieldType::Boolean || ft == FieldType::Total)) {
        c.appendStoredInteger(sqlite3_column_int64(st, i));
    } else if (type == SQLITE_TEXT &&
               (ft == FieldType::String || ft == FieldType::Memo || ft == FieldType::DateTime)) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        c.appendStoredText(text, sqlite3_column_bytes(st, i));
    } else {
        c.appendStored(driverValue(st, i));
    }
}

} // namespace

sqlite3* SqliteBackend::handle(const QSqlDatabase& db) {
    // The driver hands its connection over as a QVariant named "sqlite3*"; an invalid database or
    // another driver yields nullptr, which callers take as not SQLite.
    const QVariant handle = db.isValid() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

QString SqliteBackend::driverName() const {
    return QStringLiteral("QSQLITE");
}

// Extended result codes tell a unique violation from a NOT NULL one without reading texts;
// totals beyond 64 bits are summed exactly.
void SqliteBackend::connect(QSqlDatabase& db, const QString& path) const {
    db.setDatabaseName(path);
    // On failure the native error code holds SQLite's result code as text, turned into the user's
    // words.
    if (!db.open())
        throw DataError(
            QStringLiteral("无法打开数据库文件 %1：%2")
                .arg(path, SqliteReason::text(db.lastError().nativeErrorCode().toInt())));
    // Without a raw handle the connection works but gets neither extended codes nor the exact
    // sums.
    if (sqlite3* h = handle(db)) {
        sqlite3_extended_result_codes(h, 1);
        ExactSum::install(h);
    }
}

void SqliteBackend::makeRoom(const QString& path) const {
    if (QFileInfo::exists(path))
        throw DataError(QStringLiteral("文件 %1 已存在，不会覆盖").arg(path));
}

void SqliteBackend::discard(const QString& path) const {
    QFile::remove(path);
}

bool SqliteBackend::exists(const QString& path) const {
    return QFileInfo(path).isFile();
}

QString SqliteBackend::openingPlace(const QString& path) const {
    return QStringLiteral("数据库文件 ") + path;
}

QString SqliteBackend::registerPlace(const QString& path) const {
    return QStringLiteral("文件 ") + path;
}

// Only a file SQLite cannot read as a database is no register; busy is busy.
QString SqliteBackend::unreadable(const QString& path, const QSqlError& error) const {
    // The low byte of an extended code is its primary code, so every variant of a corrupt file
    // counts as damaged; busy, locked and other failures name the opening place instead.
    const int code = error.nativeErrorCode().toInt();
    const bool damaged = (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT;
    return (damaged ? QStringLiteral("%1 不是合同数据库：%2") : QStringLiteral("无法打开%1：%2"))
        .arg(damaged ? registerPlace(path) : openingPlace(path), SqliteReason::text(code));
}

bool SqliteBackend::isAlive(const QSqlDatabase&) const {
    return true; // a file does not go away under an open connection
}

bool SqliteBackend::inTransaction(const QSqlDatabase& db) const {
    sqlite3* h = handle(db);
    // SQLite reports autocommit off only while a transaction is open; with no handle this is
    // false.
    return h && sqlite3_get_autocommit(h) == 0;
}

bool SqliteBackend::announcesChanges() const {
    return false;
}

QString SqliteBackend::quoted(const QString& name) const {
    return SqlDialect::identifier(name);
}

QString SqliteBackend::returningKey(const QString&) const {
    return {}; // the driver reads the new rowid
}

QString SqliteBackend::utf8Bytes(const QString& expression) const {
    // Casting text to BLOB yields its stored bytes, so whatever works on the result sees bytes,
    // not characters.
    return QStringLiteral("CAST(%1 AS BLOB)").arg(expression);
}

QString SqliteBackend::dayType() const {
    return QStringLiteral("TEXT");
}

QString SqliteBackend::lockingRead() const {
    // SQLite has no row-locking clause for reads, so nothing is added.
    return {};
}

DataError::Category SqliteBackend::meaning(const QSqlError& error) const {
    using C = DataError::Category;
    bool isCode = false;
    // A code that is not a number cannot be sorted. The first switch matches whole extended codes,
    // which the driver reports only because connect turned them on.
    const int code = error.nativeErrorCode().toInt(&isCode);
    if (!isCode)
        return C::Other;
    switch (code) { // extended result codes first, then their primary code
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return C::DuplicateKey;
    case SQLITE_CONSTRAINT_NOTNULL:
        return C::MissingRequired;
    }
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return C::Busy;
    case SQLITE_FULL:
        return C::Full;
    case SQLITE_READONLY:
        return C::ReadOnly;
    }
    return C::Other;
}

QString SqliteBackend::refusal(const QSqlError& error) const {
    // The database's own message wins; Qt's composed text is used only when it is empty.
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// Text is taken as the UTF-8 the register holds and decoded by Qt, not by SQLite. False
// (columns left partly filled) when the connection is not SQLite, a value cannot be bound
// here, or SQLite refuses: Qt SQL then reads, and reports any error.
void SqliteBackend::restore(Database& db, const QString& picked, RegisterSwap::Host& host,
                            const DurableFile::Progress& progress) const {
    FileSwap::run(db, picked, host, progress);
}

bool SqliteBackend::readRows(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                             std::vector<StoredColumn>& columns,
                             const std::vector<bool>& wanted) const {
    sqlite3* h = handle(db);
    if (!h)
        return false;
    sqlite3_stmt* st = nullptr;
    const void* tail = nullptr;
    // Without the handle's statement there is nothing to read; a failed prepare leaves st null and
    // the guard has nothing to finalize.
    const int prepared =
        sqlite3_prepare16_v2(h, sql.utf16(), int(sql.size() * sizeof(QChar)), &st, &tail);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    // Qt SQL refuses a second statement after the first; so does this path, by leaving it.
    const qsizetype used =
        tail ? static_cast<const char16_t*>(tail) - reinterpret_cast<const char16_t*>(sql.utf16())
             : sql.size();
    if (prepared != SQLITE_OK || !st || !QStringView(sql).mid(used).trimmed().isEmpty())
        return false;
    const int n = int(columns.size());
    // The statement must yield exactly one column per vector and take exactly as many parameters
    // as binds holds.
    if (sqlite3_column_count(st) != n || sqlite3_bind_parameter_count(st) != int(binds.size()) ||
        !bindAll(st, binds))
        return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        for (int i = 0; i < n; ++i) {
            // An unwanted column still gets a null value per row, so all columns grow together and
            // stay aligned by row.
            if (wanted[size_t(i)])
                appendValue(st, i, columns[size_t(i)]);
            else
                columns[size_t(i)].appendStored(QVariant());
        }
    // Only a walk that ran to SQLITE_DONE counts; an error mid-way returns false with the columns
    // partly filled.
    return rc == SQLITE_DONE;
}

// Recursive triggers are off: the trigger's own update raises nothing more.
const StoreSchema& SqliteBackend::schema() const {
    // Built once on first use and shared by every call.
    static const SqliteSchema schema;
    return schema;
}

QStringList SqliteBackend::rowVersionStatements(const QString& table) const {
    // Existing rows get version 1; the trigger then raises it after each update, e.g. a row at 3
    // becomes 4.
    return {QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER NOT NULL DEFAULT 1")
                .arg(table, Schema::RowVersion),
            QStringLiteral("CREATE TRIGGER %1_version AFTER UPDATE ON %1 FOR EACH ROW BEGIN "
                           "UPDATE %1 SET %2 = OLD.%2 + 1 WHERE rowid = NEW.rowid; END")
                .arg(table, Schema::RowVersion)};
}

QStringList SqliteBackend::referenceStatements(QSqlDatabase&) const {
    return {};
}

namespace {

class SecureDelete : public Backend::ErasingWrites {
public:
    // Remembers the current secure_delete setting, keeping "1" when it cannot be read, and turns
    // it on; the destructor writes the remembered value back. The QSqlDatabase is held by
    // reference and must outlive this object.
    explicit SecureDelete(QSqlDatabase& db) : m_db(db) {
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("PRAGMA secure_delete")) && q.next())
            m_before = q.value(0).toString();
        q.exec(QStringLiteral("PRAGMA secure_delete = ON"));
    }
    ~SecureDelete() override {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("PRAGMA secure_delete = ") + m_before);
    }

private:
    QSqlDatabase& m_db;
    QString m_before = QStringLiteral("1");
};

} // namespace

std::unique_ptr<Backend::ErasingWrites> SqliteBackend::eraseFreedPages(QSqlDatabase& db) const {
    // The setting stays on for as long as the caller keeps the returned object.
    return std::make_unique<SecureDelete>(db);
}

QString SqliteBackend::busyText() const {
    return QStringLiteral("数据库正被其他程序使用，暂时无法保存，请稍后再试。");
}

SqlCondition SqliteBackend::like(const QString& column, const QString& pattern) const {
    // The pattern is bound, never pasted into the statement text.
    return {column + QStringLiteral(" LIKE ?"), {pattern}};
}

bool SqliteBackend::hasTextIndexTable(QSqlDatabase& db) const {
    return Schema::hasTextIndex(db);
}
