#pragma once
// What a dataset needs of the store that keeps its rows: names as its SQL spells them, rows
// read into column storage, single rows written by key, and writes that stand or fall
// together. The store implements it; datasets never learn which store it is.
#include "core/fieldtypes.h"
#include "dataset/columnstore.h"

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

class TableStore {
public:
    struct Value {
        QString column;
        QVariant stored; // as the store takes it; a null QVariant writes NULL
    };

    // Writes that stand or fall together: undone unless released.
    class Writes {
    public:
        virtual ~Writes() = default;
        // Throws DataError when the writes cannot be kept.
        virtual void release() = 0;
    };

    virtual ~TableStore() = default;

    // A table or column name as the store's SQL spells it.
    virtual QString quoted(const QString& name) const = 0;
    // The type the register gives a column of this name, where it gives one.
    virtual std::optional<FieldType> columnType(const QString& column) const = 0;

    // The columns a query yields, learnt without computing its rows where the store allows it.
    virtual QSqlRecord columnsOf(const QString& sql, const QVariantList& binds) = 0;
    // Appends every row of the query to the columns (which match the query's columns in number
    // and order). Columns not wanted stay empty: their values are read on demand.
    virtual void readRows(const QString& sql, const QVariantList& binds,
                          std::vector<StoredColumn>& columns, const std::vector<bool>& wanted) = 0;
    // One column of the row with this key, as stored; null for a row that is gone.
    virtual QVariant readValue(const QString& table, const QString& keyColumn, const QVariant& key,
                               const QString& column) = 0;

    // Returns the key the store gave the new row.
    virtual QVariant insertRow(const QString& table, const QString& keyColumn,
                               const std::vector<Value>& values) = 0;
    // The column holding the version the store raises on every change of a row of the table;
    // empty for a table without one.
    virtual QString versionColumn(const QString& table) const = 0;
    // Sets the columns of the row with this key, or deletes it, provided the row still has the
    // version it was read with (null: a table without versions); otherwise nothing changes and
    // a DataError of category Conflict (the row changed) or Gone (it is no more) is thrown.
    virtual void updateRow(const QString& table, const QString& keyColumn, const QVariant& key,
                           const std::vector<Value>& values, const QVariant& version) = 0;
    virtual void removeRow(const QString& table, const QString& keyColumn, const QVariant& key,
                           const QVariant& version) = 0;

    virtual std::unique_ptr<Writes> beginWrites() = 0;
};
