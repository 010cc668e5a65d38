#pragma once
// The register's schema on PostgreSQL, written as its own DDL: money as whole numbers of
// 1/10000 yuan in bigint, dates as timestamps, keys that ignore case as citext, identity keys;
// the views join the contracts without SQLite's index hints, the contract texts have a trigram
// index in place of SQLite's text index, and the partner totals are the server's own.
#include "store/storeschema.h"

class PostgresSchema : public StoreSchema {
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
