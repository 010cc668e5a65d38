#pragma once
// Where the register is: a file, or a database on a PostgreSQL server named by a URL
// "postgresql://user:password@host:port/dbname?option=value" (user, password, host, port and
// name may each be left out; libpq then takes them from PG* variables and ~/.pgpass).
#include <QString>
#include <optional>

struct ServerAddress {
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString database;
    QString options; // "key=value;key=value", as Qt's driver takes them

    // host:port/dbname as the user knows the server, never the password.
    QString shown() const;
    // The same server with another database on it.
    ServerAddress withDatabase(const QString& name) const;
    // Back to a URL, password left out unless asked for.
    QString url(bool withPassword = true) const;
};

namespace RegisterAddress {

bool isServer(const QString& address);
// The server a URL names; nothing when the text is not a usable postgresql:// URL.
std::optional<ServerAddress> server(const QString& address);
// The address as messages show it: a file as it is, a server without its password.
QString shown(const QString& address);

} // namespace RegisterAddress
