/*
 * Declares the SQLite implementation of every StoreSchema step: the DDL a new register gets, the
 * views that differ by store, the upgrade of an older register, the version record, catalogue
 * queries and the contract-text index. Schema reaches these only through the base class, and the
 * class keeps no state of its own.
 */
#pragma once
// The register's schema in a SQLite file.
#include "store/storeschema.h"

class SqliteSchema : public StoreSchema {
public:
    QStringList prerequisites() const override;
    QStringList tables() const override;
    QString contractsJoined() const override;
    QString partnerTotals(const Schema::PartnerTotals& totals) const override;
    QStringList finishing() const override;
    QStringList history() const override;
    void upgradeFirst(QSqlDatabase& db) const override;
    void upgradeLast(QSqlDatabase& db) const override;
    int storedVersion(QSqlDatabase& db) const override;
    QStringList versionRecord() const override;
    QString objectsQuery() const override;
    QStringList columnsOf(QSqlDatabase& db, const QString& table) const override;
    bool hasTextIndex(QSqlDatabase& db) const override;
    QStringList textIndex() const override;
    QStringList dropTextIndex() const override;
};
