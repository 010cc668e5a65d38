#pragma once
// Passwords that registers of earlier versions kept as text, replaced by their hash when the
// register is opened (and in one made anew, whose first operator is written with none).
#include <QSqlDatabase>
#include <QString>

namespace PlainPasswords {

extern const QString HashColumn;  // "PasswordHash"
extern const QString PlainColumn; // "Password": a new password between typing and saving

// Gives a register of an earlier version the hash column and replaces every password kept
// as text by its hash, all at once. A register that cannot be written stays as it is.
void hashAll(QSqlDatabase& db);

} // namespace PlainPasswords
