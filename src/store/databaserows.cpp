// The dataset's side of the connection: its rows read and written through RowLoader and
// RowWriter, which speak each store's SQL.
#include "store/database.h"
#include "store/rowloader.h"
#include "store/rowwriter.h"
#include "store/schema.h"

#include <QSqlError>
#include <QSqlQuery>

std::optional<FieldType> Database::columnType(const QString& column) const {
    return Schema::columnType(column);
}

QSqlRecord Database::columnsOf(const QString& sql, const QVariantList& binds) {
    // A RowLoader is made for each call on this Database and holds nothing between calls.
    return RowLoader(*this).columnsOf(sql, binds);
}

void Database::readRows(const QString& sql, const QVariantList& binds,
                        std::vector<StoredColumn>& columns, const std::vector<bool>& wanted) {
    RowLoader(*this).read(sql, binds, columns, wanted);
}

QVariant Database::readValue(const QString& table, const QString& keyColumn, const QVariant& key,
                             const QString& column) {
    // connection() reopens a dropped server connection before the query is built.
    QSqlQuery q(connection());
    // Only the first row is read, so the result need not be scrollable.
    q.setForwardOnly(true);
    // Names are quoted as the back end spells them so that PostgreSQL's lower-cased names match,
    // and the key is bound rather than written into the text.
    if (!q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                       .arg(quoted(column), quoted(table), quoted(keyColumn))))
        raise(q.lastError());
    q.addBindValue(key);
    exec(q);
    // No matching row gives an invalid QVariant rather than an error.
    return q.next() ? q.value(0) : QVariant();
}

QVariant Database::insertRow(const QString& table, const QString& keyColumn,
                             const std::vector<Value>& values) {
    return RowWriter(*this, table, keyColumn).insert(values);
}

QString Database::versionColumn(const QString& table) const {
    // Table names compare without regard to case; a table not in the list gets empty text.
    return Schema::versionedTables().contains(table, Qt::CaseInsensitive) ? Schema::RowVersion
                                                                          : QString();
}

void Database::updateRow(const QString& table, const QString& keyColumn, const QVariant& key,
                         const std::vector<Value>& values, const QVariant& version) {
    RowWriter(*this, table, keyColumn).update(key, values, version);
}

void Database::removeRow(const QString& table, const QString& keyColumn, const QVariant& key,
                         const QVariant& version) {
    RowWriter(*this, table, keyColumn).remove(key, version);
}

std::unique_ptr<TableStore::Writes> Database::beginWrites() {
    // Each batch of writes becomes a Savepoint, nested inside a transaction already open on the
    // connection.
    return std::make_unique<Savepoint>(*this);
}
