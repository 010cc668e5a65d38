/*
 * Stores a typed operator password as its hash just before the row is saved, and checks a typed
 * password against the stored hash, or against the old plain column when the row holds no hash.
 */
#include "register/operatorpasswords.h"

#include "core/passwordhash.h"
#include "dataset/dataset.h"

using PlainPasswords::PlainColumn;

namespace OperatorPasswords {

void hashTyped(Dataset& row) {
    Field* typed = row.fieldByName(PlainColumn);
    Field* hash = row.fieldByName(HashColumn);
    if (typed->isNull() && !hash->isNull())
        return;
    hash->setValue(PasswordHash::make(typed->asString()));
    typed->clear();
}

bool accepts(const Dataset& row, const QString& typed) {
    const Field* hash = row.findField(HashColumn);
    if (hash && !hash->isNull())
        return PasswordHash::matches(hash->asString(), typed);
    return row.value(PlainColumn).toString() == typed;
}

} // namespace OperatorPasswords
