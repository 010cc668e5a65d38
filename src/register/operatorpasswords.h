#pragma once
// Where the register keeps operators' passwords: a hash in PasswordHash, never the text typed.
// Password, the column of earlier versions, holds a new password only between typing and
// saving, and in a register that could not be brought up to date.
#include "store/plainpasswords.h"

#include <QVariant>

class Dataset;

namespace OperatorPasswords {

using PlainPasswords::HashColumn;

// Before an operator's row is saved: a password typed since it was read becomes its hash.
// An untouched box keeps the stored one; a new operator without one gets the empty password.
void hashTyped(Dataset& operatorRow);

// Whether the typed password opens the operator's account: its hash, or in a register that
// could not be brought up to date, the text kept by an earlier version.
bool accepts(const Dataset& operatorRow, const QString& typed);

} // namespace OperatorPasswords
