#include "store/rowwriter.h"

#include "core/dataerror.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/sqldialect.h"

#include <QSqlQuery>
#include <QStringList>

QVariant RowWriter::insert(const std::vector<Value>& values) {
    QStringList names, marks;
    for (const Value& v : values) {
        names << m_db.quoted(v.column);
        marks << QStringLiteral("?");
    }
    const QString table = m_db.quoted(m_table);
    const QString sql =
        (names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                         : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, names.join(u','), marks.join(u','))) +
        Database::returningKey(m_db.connection(), m_db.quoted(m_key));
    QSqlQuery q = m_db.prepare(sql);
    for (const Value& v : values)
        q.addBindValue(v.stored);
    return Database::insert(q);
}

void RowWriter::update(const QVariant& key, const std::vector<Value>& values,
                       const QVariant& version) {
    if (values.empty())
        return;
    QStringList sets;
    for (const Value& v : values)
        sets << m_db.quoted(v.column) + QStringLiteral(" = ?");
    QSqlQuery q =
        m_db.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                         .arg(m_db.quoted(m_table), sets.join(u','), rowCondition(version)));
    for (const Value& v : values)
        q.addBindValue(v.stored);
    runChecked(q, key, version);
}

void RowWriter::remove(const QVariant& key, const QVariant& version) {
    QSqlQuery q = m_db.prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_db.quoted(m_table), rowCondition(version)));
    runChecked(q, key, version);
}

QString RowWriter::rowCondition(const QVariant& version) const {
    const QString key = m_db.quoted(m_key) + QStringLiteral(" = ?");
    return version.isNull() ? key
                            : key + QStringLiteral(" AND ") + m_db.quoted(Schema::RowVersion) +
                                  QStringLiteral(" = ?");
}

void RowWriter::runChecked(QSqlQuery& query, const QVariant& key, const QVariant& version) {
    query.addBindValue(key);
    if (!version.isNull())
        query.addBindValue(version);
    Database::exec(query);
    if (query.numRowsAffected() == 1)
        return;
    QSqlQuery still = m_db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                                       .arg(m_db.quoted(m_table), m_db.quoted(m_key)));
    still.addBindValue(key);
    Database::exec(still);
    if (still.next())
        throw DataError(DataError::Category::Conflict,
                        QStringLiteral("该记录已被其他操作员修改，无法保存。"));
    throw DataError(DataError::Category::Gone, QStringLiteral("该记录已被其他操作员删除。"));
}
