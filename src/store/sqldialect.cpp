/*
 * name and utf8Bytes pass the work to the connection's backend. identifier doubles inner quotes,
 * so a"b becomes "a""b".
 */
#include "store/sqldialect.h"

#include "store/backend.h"

namespace SqlDialect {

QString name(const QSqlDatabase& db, const QString& name) {
    return Backend::of(db).quoted(name);
}

QString identifier(QString name) {
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString utf8Bytes(const QSqlDatabase& db, const QString& expression) {
    return Backend::of(db).utf8Bytes(expression);
}

} // namespace SqlDialect
