/*
 * Moves operators' passwords from the Password text column to a hash in PasswordHash. hashAll()
 * adds the hash column if it is missing and reads every operator whose hash is still NULL. It then
 * writes each hash while clearing the text, inside one Savepoint so that either every row changes
 * or none does. A failed ALTER, read or write leaves the register as it was, and no error is
 * passed to the caller.
 */
#include "store/plainpasswords.h"

#include "core/passwordhash.h"
#include "store/backend.h"
#include "store/database.h"
#include "store/storeschema.h"

#include <QSqlQuery>
#include <utility>
#include <vector>

namespace PlainPasswords {

const QString HashColumn = QStringLiteral("PasswordHash");
const QString PlainColumn = QStringLiteral("Password");

} // namespace PlainPasswords

using namespace PlainPasswords;

namespace {

bool hasHashColumn(QSqlDatabase& db) {
    return Backend::of(db)
        .schema()
        .columnsOf(db, QStringLiteral("Operator"))
        .contains(HashColumn, Qt::CaseInsensitive);
}

std::vector<std::pair<QVariant, QString>> plainPasswords(QSqlDatabase& db) {
    std::vector<std::pair<QVariant, QString>> rows;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT OperatorID, Password FROM Operator "
                              "WHERE PasswordHash IS NULL")))
        while (q.next())
            rows.emplace_back(q.value(0), q.value(1).toString());
    return rows;
}

bool store(QSqlDatabase& db, const std::vector<std::pair<QVariant, QString>>& rows) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "UPDATE Operator SET PasswordHash = ?, Password = NULL WHERE OperatorID = ?"));
    for (const auto& [id, password] : rows) {
        q.addBindValue(PasswordHash::make(password));
        q.addBindValue(id);
        if (!q.exec())
            return false;
    }
    return true;
}

} // namespace

namespace PlainPasswords {

void hashAll(QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!hasHashColumn(db) &&
        !q.exec(QStringLiteral("ALTER TABLE Operator ADD COLUMN PasswordHash TEXT")))
        return;
    const auto rows = plainPasswords(db);
    if (rows.empty())
        return;
    // the pages the texts leave are overwritten, not merely freed
    const auto erasing = Backend::of(db).eraseFreedPages(db);
    try {
        // all or nothing, inside a bulk load's transaction or on its own
        Database::Savepoint savepoint(db);
        // store() stops at the first row that fails; release is then skipped and the Savepoint's
        // destructor undoes the rows already written.
        if (store(db, rows))
            savepoint.release();
    } catch (const DataError&) {
    }
}

} // namespace PlainPasswords
