// qintara-db: creates, fills and checks register files from the command line.
#include "generator.h"
#include "importcommand.h"

#include "platform/buildinfo.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "register/contractfiles.h"
#include "store/database.h"
#include "store/postgres/serverschema.h"
#include "store/registeraddress.h"
#include "store/sqlite/registercheck.h"
#include "store/sqlite/settledcopy.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// The main commands' help; printUsage appends the import command's text after it.
const char* const Usage =
    "usage:\n"
    "PATH is a file, or a database on a PostgreSQL server given as\n"
    "postgresql://user@host:port/dbname (made when missing); the password comes from\n"
    "PGPASSWORD or ~/.pgpass, as with psql, so that it is not seen on the command line.\n"
    "  qintara-db init PATH       a new empty register\n"
    "  qintara-db demo PATH       a register with demo data around today\n"
    "  qintara-db bench PATH --contracts N --instalments M [--partners P]\n"
    "                             a large register for measurements (P defaults to 500)\n"
    "  qintara-db check PATH      prints \"ok\" or why the file is not a usable register\n"
    "  qintara-db files PATH --files N --size BYTES\n"
    "                             stores a file of BYTES with each of the first N contracts\n"
    "                             of an existing register, for measurements\n"
    "  qintara-db --version       prints the version\n"
    "Creating commands never overwrite an existing file or server register.\n";

// Goes to stdout for --help and to stderr after a misuse.
void printUsage(FILE* to) {
    std::fputs(Usage, to);
    std::fputs(ImportCommand::Usage, to);
}

// Always returns 2, the code for misuse; a given problem is printed before the usage text.
int usage(const QString& problem = {}) {
    if (!problem.isEmpty())
        std::fprintf(stderr, "qintara-db: %s\n", qUtf8Printable(problem));
    printUsage(stderr);
    return 2;
}

// Exit code 1, for failures after the arguments were accepted.
int fail(const QString& message) {
    std::fprintf(stderr, "qintara-db: %s\n", qUtf8Printable(message));
    return 1;
}

// The program's own check, on a private copy with the file's journal or log applied, so that
// the file and what lies beside it stay as they are.
QString checkRegister(const QString& path) {
    // A server register is checked in place; a file goes through a settled copy first. An empty
    // result means the register is usable, and any other text is the reason printed after its
    // name.
    if (RegisterAddress::isServer(path))
        return Database::checkFile(path);
    if (!QFileInfo(path).isFile())
        return QStringLiteral("文件不存在");
    // The temporary folder and the copy in it are deleted when dir goes out of scope on return.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("check.mdb"));
    try {
        if (const QString why = SettledCopy::make(path, copy); !why.isEmpty())
            return why;
    } catch (const DurableFile::FileError& e) {
        return e.reason();
    }
    return RegisterCheck::problem(copy);
}

// A file as given, a server without its password.
QString named(const QString& path) {
    // Used in every message that names the register, so a server password never reaches the
    // output.
    return RegisterAddress::isServer(path) ? RegisterAddress::shown(path)
                                           : QDir::toNativeSeparators(path);
}

void report(const QString& path, const Generator::Counts& c, qint64 ms) {
    std::printf(
        "%s: %d partners, %d departments, %d contracts, %d receivable and %d payable instalments, "
        "%d stamp-tax rates, %d operators (%.1f s)\n",
        qUtf8Printable(named(path)), c.partners, c.departments, c.contracts, c.receivable,
        c.payable, c.stampTax, c.operators, double(ms) / 1000.0);
}

// A register at the program's own place gets its backup folder, where the backup window
// proposes the copies; without it the window would propose them beside the register.
void makeBackupFolder(const QString& path) {
    const QString folder = Paths::backupFolderFor(path);
    // An empty folder name means none is needed for this path. Failing to create it only warns and
    // leaves the exit code at 0.
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        std::fprintf(stderr, "qintara-db: cannot create the backup folder %s\n",
                     qUtf8Printable(QDir::toNativeSeparators(folder)));
}

// Creates the register (and its folder), fills it, and removes it again when filling fails.
int create(const QString& path, const std::function<Generator::Counts(Database&)>& fill) {
    const QFileInfo info(path);
    const bool server = RegisterAddress::isServer(path);
    // Servers skip the existence and folder steps, since a missing server database is made by
    // create.
    if (!server && info.exists())
        return fail(QStringLiteral("%1 already exists; it is not overwritten").arg(path));
    if (!server && !QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    QElapsedTimer timer;
    timer.start();
    Generator::Counts counts;
    {
        // The database lives only in this block, so it is closed before the backup folder is made
        // and the report printed.
        Database db;
        try {
            // A failed create returns without removing anything.
            db.create(path);
        } catch (const DataError& e) {
            return fail(e.text());
        }
        try {
            // init passes no fill and gets an empty register.
            if (fill)
                counts = fill(db);
            if (server) // the loader wrote its own keys
                ServerSchema::resyncIdentities(db.connection());
        } catch (const DataError& e) {
            // Closed before the file is removed. After a failed fill only a file register is
            // deleted; a server register stays as it is.
            db.close();
            if (!server)
                QFile::remove(path);
            return fail(e.text());
        }
    }
    if (!server)
        makeBackupFolder(path);
    // init gets no counts from a fill; its one operator is set here only for the report.
    if (!fill)
        counts.operators = 1;
    report(path, counts, timer.elapsed());
    return 0;
}

// A whole number >= 0 from an option's argument.
bool number(const QString& text, int& out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    // Text that is not a number, or is negative, returns false and leaves out untouched.
    if (!ok || v < 0)
        return false;
    out = v;
    return true;
}

int bench(const QStringList& args) {
    Generator::BenchSize size;
    bool haveContracts = false, haveInstalments = false;
    QString path;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Every argument starting with -- takes the next one as its number; the only other
        // argument allowed is PATH.
        if (a.startsWith(QLatin1String("--"))) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("%1 needs a number").arg(a));
            const QString& v = args[++i];
            int* target = a == QLatin1String("--contracts")     ? &size.contracts
                          : a == QLatin1String("--instalments") ? &size.instalments
                          : a == QLatin1String("--partners")    ? &size.partners
                                                                : nullptr;
            if (!target)
                return usage(QStringLiteral("unknown option %1").arg(a));
            if (!number(v, *target))
                return usage(QStringLiteral("%1 needs a whole number, not \"%2\"").arg(a, v));
            // Tracks which required options were given; --partners is optional and keeps
            // BenchSize's default.
            haveContracts |= target == &size.contracts;
            haveInstalments |= target == &size.instalments;
        } else if (path.isEmpty()) {
            path = a;
        } else {
            return usage(QStringLiteral("unexpected argument %1").arg(a));
        }
    }
    if (path.isEmpty() || !haveContracts || !haveInstalments)
        return usage(QStringLiteral("bench needs PATH, --contracts and --instalments"));
    if (size.partners < 1)
        return usage(QStringLiteral("--partners must be at least 1"));
    // Instalments are dealt out over contracts, so they need at least one; contracts without
    // instalments are allowed.
    if (size.instalments > 0 && size.contracts == 0)
        return usage(QStringLiteral("instalments need contracts"));
    // Read once, so the whole load is built around a single day.
    const QDate today = Clock::today();
    return create(path, [&](Database& db) { return Generator::fillBench(db, size, today); });
}

// Different bytes in every file, so that no two files share their pages.
QByteArray fileBytes(int size, quint32 seed) {
    // A linear congruential generator; each byte is the top 8 bits of the next state. With seed 1
    // the first state is 1,015,568,748 and the first byte 60.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = char(seed >> 24);
    }
    return bytes;
}

int files(const QStringList& args) {
    QString path;
    int count = -1, size = -1;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // --files and --size each take the next argument; anything else must be the one PATH.
        int* target = a == QLatin1String("--files")  ? &count
                      : a == QLatin1String("--size") ? &size
                                                     : nullptr;
        if (target) {
            if (i + 1 >= args.size() || !number(args[i + 1], *target))
                return usage(QStringLiteral("%1 needs a whole number").arg(a));
            ++i;
        } else if (path.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            path = a;
        } else {
            return usage(QStringLiteral("unexpected argument %1").arg(a));
        }
    }
    // -1 marks an option that was not given; the size may not exceed ContractFiles::MaxBytes.
    if (path.isEmpty() || count < 0 || size < 0 || size > ContractFiles::MaxBytes)
        return usage(QStringLiteral("files needs PATH, --files and --size (at most 50 MB)"));
    QElapsedTimer timer;
    timer.start();
    try {
        Database db;
        db.open(path);
        // For a local file, synchronous writes are turned off to speed up the load; a server
        // register is left as it is.
        if (!RegisterAddress::isServer(path)) {
            QSqlQuery fast = db.prepare(QStringLiteral("PRAGMA synchronous = OFF"));
            Database::exec(fast);
        }
        // The first N contracts by id. A register with fewer contracts gets fewer files, and the
        // printed count is the number actually stored.
        QSqlQuery ids =
            db.prepare(QStringLiteral("SELECT CompactID FROM Compact ORDER BY CompactID LIMIT ?"));
        ids.addBindValue(count);
        Database::exec(ids);
        QList<qint64> contracts;
        while (ids.next())
            contracts << ids.value(0).toLongLong();
        // The id query is finished before the writes start.
        ids.finish();
        ContractFiles::Store store(db);
        // All files go into one transaction, committed once at the end.
        db.transaction();
        for (qsizetype i = 0; i < contracts.size(); ++i) {
            // Seed i + 1 gives each file bytes of its own.
            QByteArray bytes = fileBytes(size, quint32(i + 1));
            QBuffer source(&bytes);
            source.open(QIODevice::ReadOnly);
            store.add(contracts[i], source, QStringLiteral("扫描件-%1.pdf").arg(i + 1),
                      QStringLiteral("管理员"));
        }
        db.commit();
        std::printf("%s: %lld files of %d bytes (%.1f s)\n", qUtf8Printable(named(path)),
                    static_cast<long long>(contracts.size()), size,
                    double(timer.elapsed()) / 1000.0);
    } catch (const DataError& e) {
        return fail(e.text());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The program name is dropped, so args.first() is the command.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    if (args.first() == QLatin1String("-h") || args.first() == QLatin1String("--help")) {
        printUsage(stdout);
        return 0;
    }
    if (args.first() == QLatin1String("--version")) {
        std::printf("qintara-db %s\n", BuildInfo::version);
        return 0;
    }
    const QString& command = args.first();
    // bench, files and import parse their own arguments; the other commands take exactly one PATH.
    if (command == QLatin1String("bench"))
        return bench(args.mid(1));
    if (command == QLatin1String("files"))
        return files(args.mid(1));
    if (command == QLatin1String("import"))
        return ImportCommand::run(args.mid(1));
    if (args.size() != 2)
        return usage(QStringLiteral("wrong number of arguments"));
    const QString& path = args[1];
    if (command == QLatin1String("init"))
        return create(path, nullptr);
    if (command == QLatin1String("demo")) {
        const QDate today = Clock::today();
        return create(path, [&](Database& db) { return Generator::fillDemo(db, today); });
    }
    if (command == QLatin1String("check")) {
        const QString problem = checkRegister(path);
        if (!problem.isEmpty())
            return fail(QStringLiteral("%1: %2").arg(named(path), problem));
        std::puts("ok");
        return 0;
    }
    // Reached only with exactly two arguments and a command none of the branches above knows.
    return usage(QStringLiteral("unknown command %1").arg(command));
}
