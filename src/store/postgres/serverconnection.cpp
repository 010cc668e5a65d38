/*
 * Opens connections to a PostgreSQL server and puts libpq's errors into the user's words. open
 * applies the address, adds timeout and keepalive options unless the user set a connect timeout,
 * then sets the session's message level, lock timeout and search path. Creating or dropping the
 * register's database goes through a separate connection to the maintenance database "postgres".
 * SQLSTATE codes are mapped to DataError categories, and refusals are cut down to a single line.
 */
#include "store/postgres/serverconnection.h"

#include "store/postgres/serverschema.h"
#include "store/sqldialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// A server that does not answer is reported after this many seconds, not after libpq's default
// of waiting for ever.
// keepalives: a connection the network dropped is noticed within seconds, not hours
const QString ConnectTimeout = QStringLiteral(
    "connect_timeout=5;keepalives=1;keepalives_idle=5;keepalives_interval=2;keepalives_count=2");
// The lock_timeout given to each session in open.
const int LockTimeoutMs = 4000;

// A user's own connect_timeout keeps their options unchanged, with no keepalives added. Otherwise
// the defaults are appended: "sslmode=require" becomes
// "sslmode=require;connect_timeout=5;keepalives=1;...".
QString connectOptions(const ServerAddress& server) {
    return server.options.contains(QLatin1String("connect_timeout"))
               ? server.options
               : (server.options.isEmpty() ? ConnectTimeout
                                           : server.options + u';' + ConnectTimeout);
}

// A connection of its own to the server's maintenance database, for the few commands that
// cannot run inside the register's own database.
class MaintenanceConnection {
public:
    // A fresh UUID in the name keeps this connection apart from the register's own and from any
    // other maintenance connection open at the same time.
    explicit MaintenanceConnection(const ServerAddress& server)
        : m_name(QStringLiteral("qintara-admin-") + QUuid::createUuid().toString(QUuid::Id128)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        ServerConnection::open(db, server.withDatabase(QStringLiteral("postgres")));
    }
    // Closes the connection, then drops it from Qt's list of connections.
    ~MaintenanceConnection() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlQuery query() const { return QSqlQuery(QSqlDatabase::database(m_name, false)); }

private:
    QString m_name;
};

} // namespace

namespace ServerConnection {

QString connectReason(const QString& text) {
    const QString known = knownConnectReason(text);
    return known.isEmpty() ? QStringLiteral("服务器拒绝连接：%1").arg(text.trimmed()) : known;
}

// Order matters: authentication failures are tested first, and "does not exist" counts as a
// missing database only when the text also contains "database"; otherwise "role" decides. Text
// that matches nothing gives an empty string.
QString knownConnectReason(const QString& text) {
    const QString t = text.toLower();
    if (t.contains(QLatin1String("password authentication failed")) ||
        t.contains(QLatin1String("no password supplied")) ||
        t.contains(QLatin1String("authentication failed")))
        return QStringLiteral("用户名或密码错误");
    if (t.contains(QLatin1String("does not exist")) && t.contains(QLatin1String("database")))
        return QStringLiteral("服务器上没有这个数据库");
    if (t.contains(QLatin1String("role")) && t.contains(QLatin1String("does not exist")))
        return QStringLiteral("服务器上没有这个用户");
    if (t.contains(QLatin1String("could not translate host name")))
        return QStringLiteral("找不到服务器（主机名无法解析）");
    if (t.contains(QLatin1String("timeout")))
        return QStringLiteral("服务器没有应答（连接超时）");
    if (t.contains(QLatin1String("connection refused")) ||
        t.contains(QLatin1String("could not connect")) ||
        t.contains(QLatin1String("no such file or directory")))
        return QStringLiteral("服务器无法连接（服务器未运行或地址、端口有误）");
    if (t.contains(QLatin1String("no pg_hba.conf entry")) ||
        t.contains(QLatin1String("permission denied")))
        return QStringLiteral("服务器拒绝了此连接（没有访问权限）");
    if (t.contains(QLatin1String("too many")))
        return QStringLiteral("服务器连接数已满，请稍后再试");
    return {};
}

// The address is applied before the validity test, and an invalid db means no QPSQL driver could
// be loaded. The three session statements below run without checking their results.
void open(QSqlDatabase& db, const ServerAddress& server) {
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(server.user);
    db.setPassword(server.password);
    db.setDatabaseName(server.database);
    db.setConnectOptions(connectOptions(server));
    if (!db.isValid())
        throw DataError(QStringLiteral("无法连接数据库服务器 %1：本机缺少 PostgreSQL 数据库驱动")
                            .arg(server.shown()));
    if (!db.open())
        throw DataError(
            QStringLiteral("无法连接数据库服务器 %1：%2")
                .arg(server.shown(), connectReason(db.lastError().databaseText() + u' ' +
                                                   db.lastError().driverText())));
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET client_min_messages = warning"));
    // a row another operator holds is waited for a few seconds, not for as long as he holds it
    q.exec(QStringLiteral("SET lock_timeout = '%1ms'").arg(LockTimeoutMs));
    // the types and operators of the extensions, found after the register's own names
    q.exec(QStringLiteral("SELECT set_config('search_path', current_setting('search_path') || "
                          "', %1', false)")
               .arg(ServerSchema::ExtensionSchema));
}

// An empty database name means nothing to create. An existing database is left as it is.
void ensureDatabase(const ServerAddress& server) {
    if (server.database.isEmpty())
        return;
    MaintenanceConnection admin(server);
    QSqlQuery q = admin.query();
    q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    q.addBindValue(server.database);
    if (q.exec() && q.next())
        return;
    // template0 with UTF-8, so that the Chinese names and texts are stored whatever the
    // server's default encoding
    if (!q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'")
                    .arg(SqlDialect::identifier(server.database))))
        throw DataError(QStringLiteral("无法在服务器 %1 上建立数据库：%2")
                            .arg(server.shown(), q.lastError().databaseText()));
}

// A connection failure is swallowed, and so is a failing DROP. WITH (FORCE) ends any sessions
// still using the database.
void dropDatabase(const ServerAddress& server) {
    try {
        MaintenanceConnection admin(server);
        QSqlQuery q = admin.query();
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                   .arg(SqlDialect::identifier(server.database)));
    } catch (const DataError&) {
    }
}

// Standard SQLSTATE codes: unique, not-null and foreign-key violations; serialization failure and
// deadlock; lock not available; the whole 53 class of insufficient resources; and a write in a
// read-only transaction.
DataError::Category meaning(const QString& sqlState) {
    using C = DataError::Category;
    if (sqlState == QLatin1String("23505"))
        return C::DuplicateKey;
    if (sqlState == QLatin1String("23502"))
        return C::MissingRequired;
    if (sqlState == QLatin1String("23503"))
        return C::Gone;
    if (sqlState == QLatin1String("40001") || sqlState == QLatin1String("40P01"))
        return C::Conflict;
    if (sqlState == QLatin1String("55P03"))
        return C::Busy;
    if (sqlState.startsWith(QLatin1String("53")))
        return C::Full;
    if (sqlState == QLatin1String("25006"))
        return C::ReadOnly;
    return C::Other;
}

QString refusal(const QSqlError& error) {
    // Falls back to the whole error text when the server gave none.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (error.nativeErrorCode() == QLatin1String("23514")) {
        static const QRegularExpression name(QStringLiteral("check constraint \"([^\"]+)\""));
        if (const auto m = name.match(text); m.hasMatch())
            return QStringLiteral("CHECK constraint failed: ") + m.captured(1);
    }
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL):\\s+"));
    // Keeps the first line only and strips a leading severity: "ERROR:  duplicate key
    // value...\nDETAIL: ..." becomes "duplicate key value...".
    return text.section(u'\n', 0, 0).remove(severity).trimmed();
}

bool connectionLost(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    // Class 08 covers connection exceptions; 57P01, 57P02 and 57P03 mean the server was shut down
    // or cannot accept connections right now.
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
        code == QLatin1String("57P02") || code == QLatin1String("57P03"))
        return true;
    const QString text = error.databaseText().toLower();
    // Without a code, the driver's connection-error type or libpq's wording of a broken link
    // decides.
    return error.type() == QSqlError::ConnectionError ||
           text.contains(QLatin1String("server closed the connection")) ||
           text.contains(QLatin1String("no connection to the server")) ||
           text.contains(QLatin1String("connection to server was lost"));
}

} // namespace ServerConnection
