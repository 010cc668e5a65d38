/*
 * Declares the Backend for a register on a PostgreSQL server. Each override is defined in
 * postgresbackend.cpp, and preparedAtStart answers false inline.
 */
#pragma once
// The register in a database on a PostgreSQL server, shared by several operators.
#include "store/backend.h"

// Holds no members and every method is const, so one instance can serve any number of connections.
// raisedBy is static and can classify an error before any backend is chosen.
class PostgresBackend : public Backend {
public:
    // Whether a refusal came from a server (its five-character SQLSTATE, or the driver's word
    // that the connection broke).
    static bool raisedBy(const QSqlError& error);

    QString driverName() const override;
    void connect(QSqlDatabase& db, const QString& address) const override;
    void makeRoom(const QString& address) const override;
    void discard(const QString& address) const override;
    bool exists(const QString& address) const override;
    QString openingPlace(const QString& address) const override;
    QString registerPlace(const QString& address) const override;
    QString unreadable(const QString& address, const QSqlError& error) const override;
    bool isAlive(const QSqlDatabase& db) const override;
    bool inTransaction(const QSqlDatabase& db) const override;

    bool announcesChanges() const override;
    QString quoted(const QString& name) const override;
    QString returningKey(const QString& quotedKey) const override;
    QString utf8Bytes(const QString& expression) const override;
    QString dayType() const override;
    QString lockingRead() const override;

    DataError::Category meaning(const QSqlError& error) const override;
    QString refusal(const QSqlError& error) const override;

    bool readRows(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                  std::vector<StoredColumn>& columns,
                  const std::vector<bool>& wanted) const override;

    bool preparedAtStart() const override { return false; }
    std::unique_ptr<BackupCopy> backup(Database& db, const QString& target) const override;
    void restore(Database& db, const QString& picked, RegisterSwap::Host& host,
                 const DurableFile::Progress& progress) const override;

    const StoreSchema& schema() const override;
    QStringList rowVersionStatements(const QString& table) const override;
    QStringList referenceStatements(QSqlDatabase& db) const override;
    std::unique_ptr<ErasingWrites> eraseFreedPages(QSqlDatabase& db) const override;
    QString busyText() const override;

    SqlCondition like(const QString& column, const QString& pattern) const override;
    bool hasTextIndexTable(QSqlDatabase& db) const override;
};
