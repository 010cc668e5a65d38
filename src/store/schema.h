#pragma once
// The register's tables, views and fixed rows.
#include "core/fieldtypes.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <optional>

namespace Schema {

// The eleven contract types, in the order the editor lists them.
const QStringList& contractTypes();
// Names every register must hold: the seven tables and the six views.
const QStringList& requiredTables();
const QStringList& requiredViews();
// Tables that registers made by earlier versions lack: a register without them is usable, and
// opening it adds them; where present they hold every column this version gives them.
const QStringList& optionalTables();

// Columns that registers of earlier versions get only when this version opens them, by
// table; a check must not ask for them.
const QHash<QString, QStringList>& columnsAddedOnOpen();

// The instalment table of one side, which the two stores write alike but for their types.
struct InstalmentColumns {
    QString table;
    QString dueDate;
    QString due;
    QString settled;
    QString settledDate;
};
const QList<InstalmentColumns>& instalmentTables();

// The partner totals of one side (the views 合同应收款表 and 合同应付款表): one row per partner
// of the side or with instalments of the side, then one row for the instalments of contracts
// whose partner number is empty or names no partner, "（无往来单位）". A contract's partner is
// the one whose number equals its partner number as the partner list's numbers compare.
struct PartnerTotals {
    QString view;
    QString table; // the instalments
    QString due;   // amount columns, in the table and in the view
    QString settled;
    QString number; // the view's partner columns
    QString name;
    QString flag; // the partner's column that marks the side
};
const QList<PartnerTotals>& partnerTotals();
// The instalment views and the partner totals, as the connection's store makes them: the views
// a register of an earlier version may hold in an older form.
struct View {
    QString name;
    QString statement;
};
QList<View> moneyViews(QSqlDatabase& db);
// The name of the row for contracts without a listed partner.
extern const QString NoPartner;

// The row version every table that operators write carries, raised by the store itself on
// every change of a row; a save or delete states the version it read.
extern const QString RowVersion;
const QStringList& versionedTables();
// Gives the tables of a register of an earlier version their row versions and the references
// the store holds, all or none.
void addRowGuards(QSqlDatabase& db);

// The type of the money, date, rate and memo columns, whatever table or view yields them; the
// store cannot tell money or dates from plain numbers and text. nullopt for other names.
std::optional<FieldType> columnType(const QString& column);

// The version of the schema this program makes and works on, recorded in the register
// (SQLite's user_version; a one-row table on a server). Raised with every change of the schema
// that an earlier program would not keep whole: a register recording a higher version comes
// from a newer program and is refused. A register made before versions were recorded has 0.
inline constexpr int Version = 2;
// The version a register records; 0 when it records none.
int storedVersion(QSqlDatabase& db);
// Records Version in a register that records a lower one, once opening has brought it up to
// date; leaves a register that cannot be written as it is.
void recordVersion(QSqlDatabase& db);
// Why a register recording version stored is not used, naming both versions in the user's
// words and without the register's name; empty when this program knows that version.
QString newerProblem(int stored);

// Creates every table, index and view and the contract types in an empty database.
void create(QSqlDatabase& db);
// The query that lists "type, name" of every table and view of the register.
QString objectsQuery(QSqlDatabase& db);
// Whether the database already holds a register's contract table.
bool holdsRegister(QSqlDatabase& db);
// Adds the indexes that registers made by earlier versions lack and brings their instalment
// views up to date; leaves a register that cannot be written as it is.
void upgrade(QSqlDatabase& db);

// The substring index over the contract texts (SQLite FTS5, trigram tokenizer), kept in step
// with Compact by triggers; on a server a trigram index that the LIKE itself uses. It only
// narrows a search: the LIKE on Compact stays the judge.
// Name of the index table.
extern const QString TextIndex;
bool hasTextIndex(QSqlDatabase& db);
// Creates and fills the index when the register lacks it (a register made before it existed).
// False, with the register unchanged, when the store cannot hold it (no FTS5, a read-only file).
bool addTextIndex(QSqlDatabase& db);
// Drops the index with its triggers, so that a bulk load writes the texts once and
// addTextIndex then builds the index in one pass.
void dropTextIndex(QSqlDatabase& db);

// The contracts' change history, which nobody edits: one row per field that an add, save or
// delete of a contract or of an instalment changed.
extern const QString HistoryTable;
// Creates the table where it is missing; false, with the register unchanged, when it cannot.
bool addHistory(QSqlDatabase& db);

} // namespace Schema
