/*
 * Builds and inspects what a PostgreSQL register needs beside its tables: a shared schema for the
 * citext and pg_trgm extensions, a trigger function that publishes row changes on ChangeChannel, a
 * single-row version table, and identity sequences realigned after a bulk load. The statement
 * lists are built once in function-local statics. Each statement is written so it can run again
 * without harm.
 */
#include "store/postgres/serverschema.h"

#include "store/database.h"
#include "store/sqldialect.h"

#include <QSqlQuery>
#include <QStringList>

namespace ServerSchema {

const QString ExtensionSchema = QStringLiteral("qintara_ext");

// The extensions in a schema of their own: the register's schema can then be set aside and
// replaced whole (a restore) without taking the types its columns use along.
const QStringList& prerequisites() {
    static const QStringList statements{
        QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + ExtensionSchema,
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA ") + ExtensionSchema,
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm WITH SCHEMA ") + ExtensionSchema};
    return statements;
}

// Lists citext and pg_trgm when they are installed outside ExtensionSchema; if none are found, or
// the lookup fails, nothing changes.
void moveExtensions(QSqlDatabase& db) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT e.extname FROM pg_extension e JOIN pg_namespace n ON n.oid = "
                             "e.extnamespace WHERE e.extname IN ('citext', 'pg_trgm') AND "
                             "n.nspname <> ?"));
    q.addBindValue(ExtensionSchema);
    QStringList misplaced;
    if (q.exec())
        while (q.next())
            misplaced << q.value(0).toString();
    if (misplaced.isEmpty())
        return;
    // The savepoint is released only when creating the schema and every move succeeded. A
    // DataError thrown inside is swallowed, so the caller goes on either way.
    try {
        Database::Savepoint savepoint(db);
        bool moved = q.exec(prerequisites().first());
        for (const QString& extension : misplaced)
            moved = moved && q.exec(QStringLiteral("ALTER EXTENSION %1 SET SCHEMA %2")
                                        .arg(extension, ExtensionSchema));
        if (moved)
            savepoint.release();
    } catch (const DataError&) {
    }
}

const QString ChangeChannel = QStringLiteral("qintara_changes");

const QStringList& notificationStatements() {
    static const QStringList statements = [] {
        // An unset qintara.quiet reads as null (missing_ok is true), so only a session that set it
        // to "on" is silenced. The payload is the lowered table name, the operation's first letter
        // and the first key, plus the second key when one is given. An update of accountreceive
        // with id 7 and compactid 3 sends "accountreceive:U:7:3".
        QStringList list{
            QStringLiteral(R"(CREATE OR REPLACE FUNCTION qintara_notify() RETURNS trigger
LANGUAGE plpgsql AS $body$
DECLARE
    row jsonb;
    payload text;
BEGIN
    IF current_setting('qintara.quiet', true) = 'on' THEN
        RETURN NULL;
    END IF;
    row := to_jsonb(CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END);
    payload := lower(TG_TABLE_NAME) || ':' || left(TG_OP, 1) || ':' || (row ->> TG_ARGV[0]);
    IF TG_NARGS > 1 THEN
        payload := payload || ':' || coalesce(row ->> TG_ARGV[1], '');
    END IF;
    PERFORM pg_notify('qintara_changes', payload);
    RETURN NULL;
END
$body$)")};
        const struct {
            const char* table;
            const char* keys;
        } announced[] = {{"compact", "'compactid'"},
                         {"accountreceive", "'id', 'compactid'"},
                         {"accountpayable", "'id', 'compactid'"},
                         {"server", "'id'"},
                         {"department", "'id'"},
                         {"operator", "'operatorid'"}};
        // Each trigger passes its key column names as literal arguments, which the function reads
        // as TG_ARGV[0] and TG_ARGV[1].
        for (const auto& t : announced)
            list << QStringLiteral("CREATE OR REPLACE TRIGGER %1_changes AFTER INSERT OR UPDATE OR "
                                   "DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION qintara_notify(%2)")
                        .arg(QLatin1String(t.table), QLatin1String(t.keys));
        return list;
    }();
    return statements;
}

// Six is the number of tables in announced above.
bool announcesChanges(QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT count(*) FROM pg_trigger t JOIN pg_proc p ON p.oid = "
                                 "t.tgfoid WHERE p.proname = 'qintara_notify'")) &&
           q.next() && q.value(0).toInt() >= 6;
}

const QStringList& versionStatements() {
    static const QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS SchemaVersion (Version integer NOT NULL)"),
        // one row: every row holds the same key
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS schemaversion_single ON SchemaVersion "
                       "((true))")};
    return statements;
}

int storedVersion(QSqlDatabase& db, const QString& schema) {
    // asked first, so that a transaction the caller is in survives a register without the table
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema "
                             "= ? AND table_name = ?"));
    q.addBindValue(schema);
    q.addBindValue(QStringLiteral("schemaversion")); // the unquoted name, folded
    // A failed lookup also counts as version 0.
    if (!q.exec() || !q.next() || q.value(0).toInt() == 0)
        return 0;
    // The count's result is released before the same query object runs the next statement.
    q.finish();
    const bool read = q.exec(QStringLiteral("SELECT max(version) FROM %1.schemaversion")
                                 .arg(SqlDialect::identifier(schema)));
    // max over an empty table is NULL, which reads as 0.
    return read && q.next() ? q.value(0).toInt() : 0;
}

// Every identity column in the current schema is read in full before any setval runs. setval with
// false makes the next value max+1: a table whose largest key is 41 next hands out 42, and an
// empty table hands out 1.
void resyncIdentities(QSqlDatabase& db) {
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT c.table_name, c.column_name FROM information_schema.columns c "
                          "WHERE c.table_schema = current_schema() AND c.is_identity = 'YES'"));
    QList<std::pair<QString, QString>> identities;
    while (q.next())
        identities.append({q.value(0).toString(), q.value(1).toString()});
    for (const auto& [table, column] : identities) {
        QSqlQuery set(db);
        set.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                "coalesce((SELECT max(%2) FROM %1), 0) + 1, false)")
                     .arg(table, column));
    }
}

} // namespace ServerSchema
