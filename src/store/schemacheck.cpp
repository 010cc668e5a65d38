/*
 * Learns once, from an in-memory SQLite database built by Schema::create, the lower-case column
 * names of every required table and view and of each optional table, less the columns added on
 * open. problem then asks the caller's lookup for each of those objects in turn and returns the
 * first gap it finds. It skips an optional table that is wholly absent, and otherwise reports a
 * missing object or a missing column. When nothing is missing it returns an empty string.
 */
#include "store/schemacheck.h"

#include "store/schema.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace {

using Columns = QHash<QString, QSet<QString>>; // table or view -> lower-case column names

QStringList requiredNames() {
    return Schema::requiredTables() + Schema::requiredViews();
}

// What a register made by this program holds: learnt once from the schema code itself.
const Columns& reference() {
    // A function-local static, built on first use and shared by every later call. A fresh UUID in
    // the connection name keeps it clear of any other Qt connection.
    static const Columns columns = [] {
        Columns result;
        const QString name = QStringLiteral("qintara-reference-") + QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (db.open()) {
                Schema::create(db);
                QSqlQuery q(db);
                for (const QString& object : requiredNames() + Schema::optionalTables()) {
                    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
                    q.addBindValue(object);
                    q.exec();
                    while (q.next())
                        result[object].insert(q.value(0).toString().toLower());
                    // A register made before these columns existed lacks them until it is opened,
                    // so they are left out of what is required.
                    for (const QString& later : Schema::columnsAddedOnOpen().value(object))
                        result[object].remove(later.toLower());
                }
            }
        }
        // The braces above destroy db and q first. Qt's removeDatabase expects no QSqlDatabase or
        // query still using the connection.
        QSqlDatabase::removeDatabase(name);
        return result;
    }();
    return columns;
}

} // namespace

namespace SchemaCheck {

QString problem(const std::function<QSet<QString>(const QString& object)>& columnsOf) {
    const Columns& need = reference();
    const QStringList optional = Schema::optionalTables();
    for (const QString& object : requiredNames() + optional) {
        const QSet<QString> have = columnsOf(object);
        // Only a wholly absent optional table is skipped. One that exists is held to its full
        // column list below.
        if (have.isEmpty() && optional.contains(object))
            continue; // a register from before the table; opening it adds the table
        if (have.isEmpty())
            return QStringLiteral("不是合同数据库（缺少 %1）").arg(object);
        // If the reference database failed to open, need holds no columns, so only each object's
        // presence is checked.
        for (const QString& column : need.value(object))
            if (!have.contains(column))
                return QStringLiteral("不是合同数据库（%1 缺少列 %2）").arg(object, column);
    }
    return {};
}

} // namespace SchemaCheck
