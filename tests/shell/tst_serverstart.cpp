// Starting on a register on a server: the address as the user writes it, and what the user is
// told when the server cannot be used. A refused connection needs no server; the other cases
// run in the server run of the tests.
#include "common/testregistry.h"
#include "common/testserver.h"
#include "platform/paths.h"
#include "platform/profilefile.h"
#include "shell/appcontext.h"
#include "shell/tfrmcompactmanager.h"
#include "shellfixture.h"
#include "store/registeraddress.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// The cluster the server run uses, as a URL with the parts given.
QString serverUrl(const QString& database, const QString& password = {}) {
    const QString user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    const QString host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    const QString port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    return QStringLiteral("postgresql://%1%2@%3:%4/%5")
        .arg(user, password.isEmpty() ? QString() : u':' + password, host, port, database);
}

// The program started on the address in Settings.ini; the one message it shows.
QStringList startOn(ShellFixture& f, const QString& address) {
    Paths::setRegisterAddress({});
    ProfileFile(f.settingsPath())
        .writeString(QStringLiteral("Settings"), QStringLiteral("Database"), address);
    [&] { QVERIFY(!f.start()); }();
    [&] { QVERIFY(f.modal.seen.isEmpty()); }(); // no login on a register that is not there
    [&] { QVERIFY(!app().DMod); }();
    return f.dialogs().texts();
}

} // namespace

class TestServerStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full") << "postgresql://kim:s3cret@db.example:5433/contracts" << true
                              << "db.example" << 5433 << "kim"
                              << "s3cret"
                              << "contracts"
                              << "db.example:5433/contracts";
        QTest::newRow("postgres scheme, no port")
            << "postgres://kim@10.0.0.5/合同" << true << "10.0.0.5" << -1 << "kim"
            << ""
            << "合同"
            << "10.0.0.5/合同";
        QTest::newRow("escaped password")
            << "postgresql://kim:p%40ss%2Fw@h/db" << true << "h" << -1 << "kim"
            << "p@ss/w"
            << "db"
            << "h/db";
        QTest::newRow("all from PG variables")
            << "postgresql:///contracts" << true << "" << -1 << ""
            << ""
            << "contracts"
            << "localhost/contracts";
        QTest::newRow("a file") << "/home/kim/Hestrel.mdb" << false << "" << -1 << ""
                                << ""
                                << ""
                                << "/home/kim/Hestrel.mdb";
    }
    void addresses() {
        QFETCH(QString, address);
        QFETCH(bool, server);
        QFETCH(QString, shown);
        QCOMPARE(RegisterAddress::isServer(address), server);
        QCOMPARE(RegisterAddress::shown(address), shown);
        QVERIFY(!RegisterAddress::shown(address).contains(QLatin1String("s3cret")));
        if (!server)
            return;
        const auto s = RegisterAddress::server(address);
        QVERIFY(s);
        QTEST(s->host, "host");
        QTEST(s->port, "port");
        QTEST(s->user, "user");
        QTEST(s->password, "password");
        QTEST(s->database, "database");
    }

    // Nothing listens on port 1: the user is told which server and why, in Chinese.
    void serverNotReachable() {
        ShellFixture f;
        QCOMPARE(startOn(f, QStringLiteral("postgresql://kim:pw@127.0.0.1:1/contracts")),
                 QStringList(QStringLiteral("无法连接数据库服务器 127.0.0.1:1/contracts："
                                            "服务器无法连接（服务器未运行或地址、端口有误）")));
        QCOMPARE(f.dialogs().last().caption, QStringLiteral("警告"));
    }

    void serverRefuses_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected"); // after "<host>:<port>/<database>"
        QTest::newRow("wrong password") << "postgres"
                                        << "wrong"
                                        << "：用户名或密码错误";
        QTest::newRow("no such database") << "qintara_nowhere"
                                          << ""
                                          << "：服务器上没有这个数据库";
        QTest::newRow("database without a register") << "postgres"
                                                     << ""
                                                     << " 不是合同数据库：缺少 Compact";
    }
    void serverRefuses() {
        if (!TestServer::active())
            QSKIP("needs the server run");
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        ShellFixture f;
        const QString url = serverUrl(database, password);
        const QString where = RegisterAddress::shown(url);
        const QString prefix = expected.startsWith(u' ') ? QStringLiteral("服务器数据库 ")
                                                         : QStringLiteral("无法连接数据库服务器 ");
        QCOMPARE(startOn(f, url), QStringList(prefix + where + expected));
    }

    // The register on the server opens from Settings.ini as the file does, with its contracts.
    void registerOnServerFromSettings() {
        if (!TestServer::active())
            QSKIP("needs the server run");
        ShellFixture f;
        f.addContract(QStringLiteral("HT-1"));
        const QString url = f.databasePath();
        Paths::setRegisterAddress({});
        ProfileFile(f.settingsPath())
            .writeString(QStringLiteral("Settings"), QStringLiteral("Database"), url);
        QCOMPARE(Paths::registerAddress(), url);
        QVERIFY(f.start());
        QCOMPARE(f.dm().database().path(), url);
        QCOMPARE(f.dm().TBCompacter->recordCount(), 1);
        QCOMPARE(f.dialogs().count(), 0);
    }
};

QINTARA_TEST(TestServerStart)
#include "tst_serverstart.moc"
