/*
 * Backs the server run of the tests, chosen by a non-empty QINTARA_TEST_DATABASE. Each newRegister
 * call copies a template database that Database::create built once, and drop removes any register
 * given by its address. Names carry the process ID and a counter, so concurrent test processes and
 * successive fixtures get distinct databases.
 */
#include "testserver.h"

#include "store/database.h"
#include "store/postgres/serverconnection.h"
#include "store/registeraddress.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cstdlib>

namespace {

// The process ID keeps databases of parallel test processes apart.
QString prefix() {
    return QStringLiteral("qintara_t%1_").arg(QCoreApplication::applicationPid());
}

QString url(const QString& database) {
    return QStringLiteral("postgresql:///") + database;
}

// CREATE and DROP DATABASE run on their own connection to the postgres database. The inner scope
// ends before removeDatabase so no QSqlDatabase copy still uses the name. Any failure ends the
// run.
void runOnServer(const QString& sql) {
    const QString name = QStringLiteral("qintara-test-admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        ServerAddress admin;
        admin.database = QStringLiteral("postgres");
        ServerConnection::open(db, admin);
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("test server: %s", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The template every fixture copies: made on first use, dropped when the program ends. The
// drop is registered once the name is made, so that it runs before the name is destroyed.
const QString& templateName() {
    static const QString name = [] {
        const QString t = prefix() + QStringLiteral("template");
        // Any database of the same name left behind is dropped before the template is made anew.
        runOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(t));
        Database db;
        db.create(url(t));
        return t;
    }();
    // atexit runs handlers in reverse order of registration, so registering after the name exists
    // makes the drop run first.
    static const bool dropped = std::atexit([] { TestServer::drop(url(templateName())); }) == 0;
    Q_UNUSED(dropped);
    return name;
}

} // namespace

namespace TestServer {

bool active() {
    return !qEnvironmentVariableIsEmpty("QINTARA_TEST_DATABASE");
}

QString newRegister() {
    // Counts registers within this process, so each fixture gets a new name.
    static int counter = 0;
    const QString name = prefix() + QString::number(++counter);
    runOnServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, templateName()));
    return url(name);
}

void drop(const QString& address) {
    if (const auto server = RegisterAddress::server(address))
        ServerConnection::dropDatabase(*server);
}

} // namespace TestServer
