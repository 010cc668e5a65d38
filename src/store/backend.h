#pragma once
// What differs between the stores a register can live in, a SQLite file or a PostgreSQL
// server: each implements this once (store/sqlite, store/postgres), and nothing outside the
// store asks which one it stands on. The back end of an open connection is found from the
// connection itself, so that code holding only the connection is served alike.
#include "core/dataerror.h"
#include "dataset/columnstore.h"
#include "platform/durablefile.h"
#include "store/registerswap.h"
#include "store/sqlcondition.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

class Database;
class QSqlError;
class StoreSchema;

class Backend {
public:
    virtual ~Backend() = default;

    // The back end of a register address (a postgresql:// URL or a file) and of an open
    // connection.
    static const Backend& forAddress(const QString& address);
    static const Backend& of(const QSqlDatabase& db);
    // The back end that refused, from the refusal alone.
    static const Backend& ofRefusal(const QSqlError& error);

    // Qt's driver for it.
    virtual QString driverName() const = 0;
    // Opens db (made with driverName()) on the address; throws DataError naming the address and
    // why it failed.
    virtual void connect(QSqlDatabase& db, const QString& address) const = 0;
    // Readies the place a new register goes: refuses a file that is there, makes a server's
    // database when it is missing. Throws DataError.
    virtual void makeRoom(const QString& address) const = 0;
    // Takes away what a failed creation left (a new file; a server's database stays).
    virtual void discard(const QString& address) const = 0;
    // False for a file that is not there.
    virtual bool exists(const QString& address) const = 0;
    // The register in messages: "数据库文件 X" or "服务器数据库 X" when it cannot be opened,
    // "文件 X" or "服务器数据库 X" when it is no register.
    virtual QString openingPlace(const QString& address) const = 0;
    virtual QString registerPlace(const QString& address) const = 0;
    // Why a register cannot be read at all, in the user's words.
    virtual QString unreadable(const QString& address, const QSqlError& error) const = 0;

    // False when the connection was open and is gone (a server that dropped it).
    virtual bool isAlive(const QSqlDatabase& db) const = 0;
    // Whether a transaction is open on the connection, whoever began it.
    virtual bool inTransaction(const QSqlDatabase& db) const = 0;

    // Whether the program itself looks after the register before it opens it: the lock that
    // keeps a second program away, the register made at the first start, a restore stopped
    // half-way. A server keeps all of that itself.
    virtual bool preparedAtStart() const = 0;
    // Whether other programs' changes are announced on the connection (one program works on a
    // file at a time).
    virtual bool announcesChanges() const = 0;
    // A table or column name of the schema as the store spells it.
    virtual QString quoted(const QString& name) const = 0;
    // What an INSERT appends so that the store hands back the key it gave the row.
    virtual QString returningKey(const QString& quotedKey) const = 0;
    // A text expression as its UTF-8 bytes, with no conversion by the store.
    virtual QString utf8Bytes(const QString& expression) const = 0;
    // The column type of a day in a table of the session's own.
    virtual QString dayType() const = 0;
    // What a SELECT appends to hold the rows it read until the transaction ends; empty where one
    // writer holds the whole register.
    virtual QString lockingRead() const = 0;

    // What a refusal of the store means, from its own codes.
    virtual DataError::Category meaning(const QSqlError& error) const = 0;
    // The refusal in words, where no text of the category says more.
    virtual QString refusal(const QSqlError& error) const = 0;

    // Appends every row of the query to the columns, straight from the store's own client
    // library. False (columns left partly filled) when it cannot, and Qt SQL is to read;
    // throws DataError when the store refuses the query.
    virtual bool readRows(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                          std::vector<StoredColumn>& columns,
                          const std::vector<bool>& wanted) const = 0;

    // A backup being made: the register written to a part file beside the target, then checked
    // there; both throw DurableFile::FileError naming the target.
    class BackupCopy {
    public:
        virtual ~BackupCopy() = default;
        virtual void write(const QString& copy, const DurableFile::Progress& progress) = 0;
        virtual void check(const QString& copy, const DurableFile::Progress& progress) = 0;
    };
    // Refuses (FileError) when the open register cannot be copied now.
    virtual std::unique_ptr<BackupCopy> backup(Database& db, const QString& target) const = 0;
    // Puts the register of picked (a file, an archive) in the place of the one open on db,
    // closing and opening again the program's side through host; throws as
    // RegisterRestore::run.
    virtual void restore(Database& db, const QString& picked, RegisterSwap::Host& host,
                         const DurableFile::Progress& progress) const = 0;

    // The register's tables, views and upgrades as this store writes them.
    virtual const StoreSchema& schema() const = 0;
    // What gives a table the row version that the store raises on every change of a row
    // (Schema::RowVersion, 1 for a new row), for a table that has none yet.
    virtual QStringList rowVersionStatements(const QString& table) const = 0;
    // What makes the store refuse a row whose contract (or file) is gone, for a register that
    // lacks it; rows stored before stay as they are. Empty where one program at a time
    // writes the register and its own deletes hold the references.
    virtual QStringList referenceStatements(QSqlDatabase& db) const = 0;
    // While it lives, what the connection deletes or overwrites is erased from the store's
    // pages rather than merely freed; nothing where the user cannot copy those pages.
    class ErasingWrites {
    public:
        virtual ~ErasingWrites() = default;
    };
    virtual std::unique_ptr<ErasingWrites> eraseFreedPages(QSqlDatabase& db) const = 0;
    // A row held by another session (or the whole file by another program), in words.
    virtual QString busyText() const = 0;

    // "column matches the pattern" as SQLite's LIKE matches (see TextMatch).
    virtual SqlCondition like(const QString& column, const QString& pattern) const = 0;
    // Whether a text-index table of its own names candidate contracts (SQLite's FTS5); a
    // server's trigram index serves the condition itself.
    virtual bool hasTextIndexTable(QSqlDatabase& db) const = 0;
};
