/*
 * Runs the PostgreSQL client tools as child processes and vets an archive before it is restored.
 * start puts the server's connection arguments first and sets an English message locale, and
 * finish waits in short steps, calling busy between them. list reads pg_restore's table of
 * contents and refuses the archive at the first object foreignObject rejects, or when a required
 * table or view is missing. archivedVersion reads the archive's own schema version, so an archive
 * from a newer program is reported as such.
 */
#include "store/postgres/servertools.h"

#include "store/schema.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// How long each wait for the program lasts before busy is called.
constexpr int WaitStepMs = 50;

// Host, port and user are passed only when set, and --no-password keeps the tool from prompting,
// since start supplies the password through PGPASSWORD. Database reg with options
// "sslmode=require;connect_timeout=5" gives --dbname=dbname='reg' sslmode='require'
// connect_timeout='5'.
QStringList connectionArguments(const ServerAddress& server) {
    QStringList args;
    if (!server.host.isEmpty())
        args << QStringLiteral("--host=") + server.host;
    if (server.port > 0)
        args << QStringLiteral("--port=") + QString::number(server.port);
    if (!server.user.isEmpty())
        args << QStringLiteral("--username=") + server.user;
    // the database as a connection string, so that the URL's options (sslmode...) go along
    QStringList conninfo{QStringLiteral("dbname=") + ServerTools::quotedValue(server.database)};
    for (const QString& pair : server.options.split(u';', Qt::SkipEmptyParts))
        conninfo << pair.section(u'=', 0, 0) + u'=' +
                        ServerTools::quotedValue(pair.section(u'=', 1));
    args << QStringLiteral("--dbname=") + conninfo.join(u' ') << QStringLiteral("--no-password");
    return args;
}

// What a register's archive may hold: its own tables, views and functions by name, the
// extensions it uses, and what belongs to those (indexes, keys, triggers, sequences, their
// rows). Anything else would run on the operator's connection as the archive says: the
// object, in words, or empty when it belongs.
QString foreignObject(const QString& kind, const QString& name) {
    static const QStringList owned{
        QStringLiteral("TABLE DATA"),   QStringLiteral("INDEX"),
        QStringLiteral("CONSTRAINT"),   QStringLiteral("FK CONSTRAINT"),
        QStringLiteral("TRIGGER"),      QStringLiteral("SEQUENCE"),
        QStringLiteral("SEQUENCE SET"), QStringLiteral("SEQUENCE OWNED BY"),
        QStringLiteral("DEFAULT"),      QStringLiteral("SCHEMA"),
        QStringLiteral("COMMENT"),      QStringLiteral("ENCODING"),
        QStringLiteral("STDSTRINGS"),   QStringLiteral("SEARCHPATH")};
    static const QStringList functions{QStringLiteral("qintara_notify"),
                                       QStringLiteral("qintara_row_version")};
    static const QStringList extensions{QStringLiteral("citext"), QStringLiteral("pg_trgm")};
    static const QStringList ownTables{QStringLiteral("compactfile"),
                                       QStringLiteral("compactfilepart"),
                                       QStringLiteral("compacthistory"),
                                       QStringLiteral("schemaversion"), QStringLiteral("stamptax")};
    // Names are compared without regard to case; a function is matched by the part of its name
    // before "(", so "qintara_notify()" belongs.
    const auto among = [&name](const QStringList& names) {
        return names.contains(name, Qt::CaseInsensitive);
    };
    // Kinds in owned pass whatever their name, while tables, views, functions and extensions pass
    // only by name.
    const bool belongs =
        owned.contains(kind) ||
        (kind == QLatin1String("TABLE") && (among(Schema::requiredTables()) || among(ownTables))) ||
        (kind == QLatin1String("VIEW") && among(Schema::requiredViews())) ||
        (kind == QLatin1String("FUNCTION") && functions.contains(name.section(u'(', 0, 0))) ||
        (kind == QLatin1String("EXTENSION") && among(extensions));
    return belongs ? QString() : kind + u' ' + name;
}

} // namespace

namespace ServerTools {

// Backslashes are doubled before quotes are escaped, so the quote escapes added next are not
// doubled again: O'Brien becomes 'O\'Brien'.
QString quotedValue(QString value) {
    value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

void start(QProcess& process, const QString& program, const QStringList& arguments,
           const ServerAddress* server) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList args = arguments;
    if (server) {
        if (!server->password.isEmpty())
            env.insert(QStringLiteral("PGPASSWORD"), server->password);
        // The connection arguments go before the caller's, so the caller's archive path stays
        // last.
        args = connectionArguments(*server) + args;
    }
    // their messages are read below in English, whatever the user's language
    env.remove(QStringLiteral("LC_ALL"));
    // LC_ALL would take precedence over LC_MESSAGES, hence its removal first.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.start(program, args);
}

bool finish(QProcess& process, const std::function<void()>& busy) {
    // A program that never starts returns false here, and list tells that case apart through
    // QProcess::FailedToStart.
    if (!process.waitForStarted())
        return false;
    // busy is called after each 50 ms step without an end, so the caller's window keeps answering
    // however long the tool runs. Success needs a normal exit with code 0.
    while (!process.waitForFinished(WaitStepMs))
        if (busy)
            busy();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// pg_restore's English messages are matched in order: "end of file" means an incomplete archive,
// and "valid archive" or "too short" means a file that is not an archive. Anything else is
// reported as a damaged file.
QString archiveReason(const QByteArray& errors) {
    const QString text = QString::fromUtf8(errors);
    if (text.contains(QLatin1String("end of file")))
        return QStringLiteral("文件不完整（备份数据不全）");
    if (text.contains(QLatin1String("valid archive")) || text.contains(QLatin1String("too short")))
        return QStringLiteral("不是服务器数据库的备份文件");
    return QStringLiteral("文件已损坏");
}

// The schema version the archive's register recorded, read from its rows alone; 0 when it
// holds none.
int archivedVersion(const QString& archive, const std::function<void()>& busy) {
    QProcess process;
    start(process, QStringLiteral("pg_restore"),
          {QStringLiteral("--data-only"), QStringLiteral("--table=schemaversion"),
           QStringLiteral("--file=-"), archive});
    if (!finish(process, busy))
        return 0;
    // "COPY ... FROM stdin;", the version on a line of its own, "\."
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    // The line after the first COPY line holds the version: "COPY public.schemaversion (version)
    // FROM stdin;" followed by "12" gives 12.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].startsWith("COPY "))
            return lines[i + 1].trimmed().toInt();
    return 0;
}

Listing list(const QString& archive, const std::function<void()>& busy) {
    Listing listing;
    // An empty file is refused before pg_restore runs.
    if (QFileInfo(archive).size() == 0) {
        listing.problem = QStringLiteral("文件是空的");
        return listing;
    }
    QProcess process;
    start(process, QStringLiteral("pg_restore"), {QStringLiteral("--list"), archive});
    if (!finish(process, busy)) {
        listing.problem = process.error() == QProcess::FailedToStart
                              ? QStringLiteral("本机缺少 PostgreSQL 的 pg_restore 程序")
                              : archiveReason(process.readAllStandardError());
        return listing;
    }
    // "<id>; <catalog> <oid> <kind> <schema> <name> <owner>"
    static const QRegularExpression entry(
        QStringLiteral("^\\d+; \\d+ \\d+ ([A-Z]+(?: [A-Z]+)*) (\\S+) (\\S+)"));
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QStringList schemas;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = entry.match(line);
        if (!m.hasMatch())
            continue;
        const QString kind = m.captured(1);
        const QString name = m.captured(3).toLower();
        // The first foreign object ends the scan. The archive's version is read only then, and a
        // newer-version reason takes precedence over naming the object.
        if (const QString foreign = foreignObject(kind, name); !foreign.isEmpty()) {
            // a newer program's register is told as such, before what it added
            listing.problem = Schema::newerProblem(archivedVersion(archive, busy));
            if (listing.problem.isEmpty())
                listing.problem =
                    QStringLiteral("备份文件中含有合同数据库以外的对象（%1），不予恢复")
                        .arg(foreign);
            return listing;
        }
        // A SCHEMA entry's name is taken from the third capture with its case kept, so it can be
        // compared with the compact table's schema.
        if (kind == QLatin1String("SCHEMA"))
            schemas << m.captured(3);
        else if (kind == QLatin1String("TABLE DATA"))
            listing.data << name;
        else if (kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW"))
            (kind == QLatin1String("VIEW") ? listing.views : listing.tables) << name;
        // The schema holding the compact table is taken as the register's schema; createsSchema
        // records whether the archive also creates that schema.
        if (kind == QLatin1String("TABLE") && name == QLatin1String("compact"))
            listing.schema = m.captured(2);
    }
    listing.createsSchema = schemas.contains(listing.schema);
    // Required names are lowered to match the listing; the first missing table or view is named in
    // the reason.
    for (const QString& object : Schema::requiredTables() + Schema::requiredViews()) {
        const QString name = object.toLower();
        if (!listing.tables.contains(name) && !listing.views.contains(name)) {
            listing.problem = QStringLiteral("不是合同数据库（缺少 %1）").arg(object);
            break;
        }
    }
    return listing;
}

} // namespace ServerTools
