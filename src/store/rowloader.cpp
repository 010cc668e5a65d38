#include "store/rowloader.h"

#include "store/backend.h"
#include "store/database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

QSqlRecord RowLoader::columnsOf(const QString& sql, const QVariantList& binds) const {
    QSqlQuery probe(m_db.connection());
    probe.setForwardOnly(true);
    if (probe.prepare(QStringLiteral("SELECT * FROM (%1) AS probe LIMIT 0").arg(sql))) {
        for (const QVariant& v : binds)
            probe.addBindValue(v);
        if (probe.exec())
            return probe.record();
    }
    QSqlQuery q(m_db.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        Database::raise(q.lastError());
    for (const QVariant& v : binds)
        q.addBindValue(v);
    Database::exec(q);
    return q.record();
}

void RowLoader::read(const QString& sql, const QVariantList& binds,
                     std::vector<StoredColumn>& columns, const std::vector<bool>& wanted) const {
    if (Backend::of(m_db.connection()).readRows(m_db.connection(), sql, binds, columns, wanted))
        return;
    for (StoredColumn& c : columns)
        c.clear();
    readQtSql(sql, binds, columns, wanted);
}

void RowLoader::readQtSql(const QString& sql, const QVariantList& binds,
                          std::vector<StoredColumn>& columns,
                          const std::vector<bool>& wanted) const {
    QSqlQuery q(m_db.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        Database::raise(q.lastError());
    for (const QVariant& v : binds)
        q.addBindValue(v);
    Database::exec(q);
    const int n = int(columns.size());
    while (q.next())
        for (int i = 0; i < n; ++i)
            columns[size_t(i)].appendStored(wanted[size_t(i)] ? q.value(i) : QVariant());
}
