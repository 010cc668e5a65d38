/*
 * Counts the operators holding the 用户权限设置 right before and after an operator write. It throws when
 * a register that had holders is left with none, so beforeWrite must run on the same guard before
 * afterWrite.
 */
#include "register/managerguard.h"

#include "store/backend.h"
#include "store/database.h"

#include <QSqlQuery>

const QString ManagerGuard::LastManagerText =
    QStringLiteral("至少要保留一个拥有用户权限设置的用户！");

int ManagerGuard::holders(bool lock) {
    // Where several programs write, the rows stay taken until the write ends.
    QSqlQuery q =
        m_db.prepare(QStringLiteral("SELECT OperatorID FROM Operator WHERE \"用户权限设置\" <> 0") +
                     (lock ? Backend::of(m_db.connection()).lockingRead() : QString()));
    Database::exec(q);
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

void ManagerGuard::beforeWrite() {
    m_before = holders(true);
}

void ManagerGuard::afterWrite() {
    if (m_before > 0 && holders(false) == 0)
        throw DataError(DataError::Category::Other, LastManagerText);
}
