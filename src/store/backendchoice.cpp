// Choosing the back end: by the address at start, by the connection or the refusal after.
#include "store/backend.h"

#include "store/postgres/postgresbackend.h"
#include "store/registeraddress.h"
#include "store/sqlite/sqlitebackend.h"

namespace {

const SqliteBackend File;
const PostgresBackend Server;

} // namespace

const Backend& Backend::forAddress(const QString& address) {
    return RegisterAddress::isServer(address) ? static_cast<const Backend&>(Server) : File;
}

const Backend& Backend::of(const QSqlDatabase& db) {
    return db.driverName() == Server.driverName() ? static_cast<const Backend&>(Server) : File;
}

const Backend& Backend::ofRefusal(const QSqlError& error) {
    return PostgresBackend::raisedBy(error) ? static_cast<const Backend&>(Server) : File;
}
