#pragma once
// The statements of a register's archive as pg_restore prints them, taken one at a time and
// only of the kinds such an archive holds, so that a crafted archive runs nothing else on the
// operator's connection (a COMMIT would break the restore's one transaction).
#include <QByteArray>
#include <QList>

namespace ArchiveStatements {

// The statements of one entry's text: each ends with a line ending in ";" outside a
// dollar-quoted body. Empty ones are left out.
QList<QByteArray> split(const QByteArray& text);

// Whether a statement is one a register's archive holds: session settings, the register's
// tables, views, indexes, sequences, triggers and functions, their keys and comments.
bool allowed(const QByteArray& statement);

} // namespace ArchiveStatements
