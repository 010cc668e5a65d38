#pragma once
// The register's schema as one store writes it: its own DDL for the tables, what it gives the
// views that differ, and how it brings a register of an earlier version up to date. Schema
// runs these in the same order on either store (store/sqlite, store/postgres).
#include "store/schema.h"

#include <QSqlDatabase>
#include <QStringList>

class StoreSchema {
public:
    virtual ~StoreSchema() = default;

    // Run before a new register's transaction (a server's extensions).
    virtual QStringList prerequisites() const = 0;
    // The tables of a new register with their indexes, before rows have versions.
    virtual QStringList tables() const = 0;
    // The contracts as the instalment views join them.
    virtual QString contractsJoined() const = 0;
    // The view of one side's partner totals.
    virtual QString partnerTotals(const Schema::PartnerTotals& totals) const = 0;
    // What a new register gets once its rows have versions and references.
    virtual QStringList finishing() const = 0;
    // The history table with its indexes; each statement may run again.
    virtual QStringList history() const = 0;

    // A register of an earlier version brought up to date, before the history and the row
    // guards are added and after; quietly nothing without the right to change it.
    virtual void upgradeFirst(QSqlDatabase& db) const = 0;
    virtual void upgradeLast(QSqlDatabase& db) const = 0;

    // The version the register records (0 for none) and what records Schema::Version.
    virtual int storedVersion(QSqlDatabase& db) const = 0;
    virtual QStringList versionRecord() const = 0;
    // "type, name" of every table and view; the column names of a table.
    virtual QString objectsQuery() const = 0;
    virtual QStringList columnsOf(QSqlDatabase& db, const QString& table) const = 0;

    // The substring index over the contract texts: whether it is there, what makes it (all
    // or nothing), what takes it away.
    virtual bool hasTextIndex(QSqlDatabase& db) const = 0;
    virtual QStringList textIndex() const = 0;
    virtual QStringList dropTextIndex() const = 0;
};

// Small steps both stores' schemas take.
namespace SchemaSteps {

// Runs a statement; throws DataError when the store refuses it.
void exec(QSqlDatabase& db, const QString& sql);
// Runs every statement, or leaves the register as it was when one fails.
bool allOrNothing(QSqlDatabase& db, const QStringList& statements);
// Whether a query with one bound value yields a row.
bool yieldsRow(QSqlDatabase& db, const QString& sql, const QVariant& value);

} // namespace SchemaSteps
