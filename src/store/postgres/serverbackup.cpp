/*
 * Writes and checks the backup of a register on a PostgreSQL server by running pg_dump and listing
 * the archive it made. write finds the register's schema through the open connection and dumps
 * only that schema. When pg_dump fails, its English error text is turned into a reason for the
 * user, and the failure is thrown as a FileError that names the target. check then looks for each
 * required table's data in the listing.
 */
#include "store/postgres/serverbackup.h"

#include "store/database.h"
#include "store/postgres/serverconnection.h"
#include "store/postgres/servertools.h"
#include "store/registeraddress.h"
#include "store/schema.h"
#include "store/sqldialect.h"

#include <QSqlQuery>

using DurableFile::FileError;

namespace {

// Empty when there is no progress callback; otherwise each call reports (0, 0), a sign of work
// going on with no measure of how far.
std::function<void()> busyOf(const DurableFile::Progress& progress) {
    if (!progress)
        return {};
    return [progress] { progress(0, 0); };
}

// Empty when the query fails or returns no row; write takes an empty schema to mean the database
// is not open.
QString registerSchema(Database& db) {
    QSqlQuery q(db.connection());
    return q.exec(QStringLiteral("SELECT current_schema()")) && q.next() ? q.value(0).toString()
                                                                         : QString();
}

// What pg_dump's (English) complaint means for the user.
QString dumpReason(const QString& errors) {
    // Order matters. "connection to server was lost" also contains "connection to server", so the
    // cut-off texts must be tested before the general connect case. "version mismatch" is tested
    // first of all.
    const QString text = errors.toLower();
    if (text.contains(QLatin1String("version mismatch")))
        return QStringLiteral("本机的 pg_dump 程序版本低于数据库服务器的版本");
    // cut off half-way: a server stopped or the session ended by an administrator
    for (const char* cut : {"terminating connection", "server closed the connection",
                            "connection to server was lost", "pqgetcopydata() failed"})
        if (text.contains(QLatin1String(cut)))
            return QStringLiteral("备份时与服务器的连接中断");
    if (text.contains(QLatin1String("connection to server"))) {
        const QString reason = ServerConnection::knownConnectReason(errors);
        return reason.isEmpty() ? QStringLiteral("服务器无法连接") : reason;
    }
    if (text.contains(QLatin1String("permission denied")))
        return QStringLiteral("没有读取全部合同数据的权限");
    return QStringLiteral("服务器数据库无法导出");
}

} // namespace

namespace ServerBackup {

void write(Database& db, const QString& copy, const QString& target,
           const DurableFile::Progress& progress) {
    const auto server = RegisterAddress::server(db.path());
    const QString schema = db.isOpen() ? registerSchema(db) : QString();
    if (!server || schema.isEmpty())
        throw FileError(target, QStringLiteral("数据库没有打开"));
    QProcess dump;
    ServerTools::start(dump, QStringLiteral("pg_dump"),
                       {QStringLiteral("--format=custom"),
                        // quoted, pg_dump takes the name as it is rather than as a pattern
                        QStringLiteral("--schema=") + SqlDialect::identifier(schema),
                        QStringLiteral("--file=") + copy},
                       &*server);
    // A true result from finish means the dump completed, and the archive at copy is left in
    // place.
    if (ServerTools::finish(dump, busyOf(progress)))
        return;
    // FailedToStart: pg_dump could not be found or run on this machine.
    if (dump.error() == QProcess::FailedToStart)
        throw FileError(target, QStringLiteral("本机缺少 PostgreSQL 的 pg_dump 程序"));
    const QString errors = QString::fromUtf8(dump.readAllStandardError());
    qWarning("pg_dump failed: %s", qPrintable(errors));
    throw FileError(target, dumpReason(errors));
}

// The listing's own problem takes precedence. Otherwise only the first required table missing from
// the listing's data is reported, compared in lower case because the server folded the names.
void check(const QString& copy, const QString& target, const DurableFile::Progress& progress) {
    const ServerTools::Listing listing = ServerTools::list(copy, busyOf(progress));
    QString problem = listing.problem;
    for (const QString& table : Schema::requiredTables())
        if (problem.isEmpty() && !listing.data.contains(table.toLower()))
            problem = QStringLiteral("缺少 %1 的数据").arg(table);
    if (!problem.isEmpty())
        throw FileError(target, QStringLiteral("备份文件校验未通过（%1）").arg(problem));
}

} // namespace ServerBackup
