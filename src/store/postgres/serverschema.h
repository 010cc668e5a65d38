#pragma once
// What a register on PostgreSQL has beyond its tables: the extensions' schema, the version
// table, the announcements of changes, the identities after a bulk load.

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace ServerSchema {

// Statements run before the tables: the extensions the schema uses, in ExtensionSchema.
const QStringList& prerequisites();
// Where the extensions live; every connection has it on its search path after the register's.
extern const QString ExtensionSchema;
// A register made when the extensions lived in its own schema gets them moved to
// ExtensionSchema, so that a restore can set its schema aside; quietly nothing without the
// right to move them.
void moveExtensions(QSqlDatabase& db);

// The name of the channel every change of a contract, an instalment, a partner, a department or
// an operator is announced on, as "table:I|U|D:key" (instalments add ":CompactID"); a whole
// register put back is announced as "*:restore:0".
extern const QString ChangeChannel;
// The function and triggers that announce the changes; each statement may run again. A bulk
// writer that announces its work once itself sets "qintara.quiet" to "on" for its session.
const QStringList& notificationStatements();
// Whether the register has every trigger those statements make.
bool announcesChanges(QSqlDatabase& db);

// The statements that make the one-row table SchemaVersion, which records the schema's version
// (Schema::Version) on a server; each may run again.
const QStringList& versionStatements();
// The version the register in schema records; 0 when it has no such table.
int storedVersion(QSqlDatabase& db, const QString& schema);

// Moves every identity past the largest key a bulk load wrote itself.
void resyncIdentities(QSqlDatabase& db);

} // namespace ServerSchema
