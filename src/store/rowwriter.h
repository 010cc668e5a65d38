#pragma once
// Writes single rows of one table by their key: insert, and update or delete of the row as it
// was read, by its version.
#include "dataset/tablestore.h"

#include <QString>
#include <QVariant>
#include <vector>

class Database;
class QSqlQuery;

class RowWriter {
public:
    using Value = TableStore::Value;

    RowWriter(Database& db, const QString& table, const QString& keyColumn)
        : m_db(db), m_table(table), m_key(keyColumn) {}

    // Returns the key the store gave the new row.
    QVariant insert(const std::vector<Value>& values);
    // Sets the columns of the row with this key, or deletes it, provided it still has this
    // version (null: no check); otherwise nothing changes and a DataError of category Conflict
    // or Gone is thrown.
    void update(const QVariant& key, const std::vector<Value>& values, const QVariant& version);
    void remove(const QVariant& key, const QVariant& version);

private:
    QString rowCondition(const QVariant& version) const;
    // Runs a write of the row; refuses, by what became of the row, when it met none.
    void runChecked(QSqlQuery& query, const QVariant& key, const QVariant& version);

    Database& m_db;
    QString m_table;
    QString m_key;
};
