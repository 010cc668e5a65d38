// The installed program's first start, when there is no register yet: the offer of the demo or
// an empty register, answered as a user answers it, and what the program stands on afterwards.
#include "common/testregistry.h"
#include "platform/buildinfo.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "safety/registeratstart.h"
#include "safety/tbfen.h"
#include "shell/tfrmcompactmanager.h"
#include "shell/tlogin.h"
#include "shellfixture.h"
#include "store/sqlite/registerlock.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

#ifndef QINTARA_DB_PATH
#error "tests/CMakeLists.txt passes the path of qintara-db as QINTARA_DB_PATH"
#endif

namespace {

// The program as a package installs it: its folder a "bin" whose share/applications holds its
// desktop entry, with the tool that makes registers beside it.
class InstalledProgram {
public:
    InstalledProgram() {
        const QDir prefix(m_dir.path());
        prefix.mkpath(QStringLiteral("bin"));
        prefix.mkpath(QStringLiteral("share/applications"));
        QFile entry(prefix.filePath(
            QStringLiteral("share/applications/%1.desktop").arg(QLatin1String(BuildInfo::appId))));
        entry.open(QIODevice::WriteOnly);
        QFile::link(QStringLiteral(QINTARA_DB_PATH),
                    prefix.filePath(QStringLiteral("bin/qintara-db")));
        Paths::setProgramFolder(prefix.filePath(QStringLiteral("bin")));
    }
    ~InstalledProgram() { Paths::setProgramFolder({}); }
    InstalledProgram(const InstalledProgram&) = delete;
    InstalledProgram& operator=(const InstalledProgram&) = delete;

private:
    QTemporaryDir m_dir;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

const QString Offer = QStringLiteral("还没有合同登记库：\n");

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Clock::setNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30))); }

    // Either answer makes a register that the program holds from the moment it opens it, so
    // that a second start on it is told and ends; the backup folder is made with it, and the
    // first backup goes there.
    void registerMade_data() {
        QTest::addColumn<int>("answer"); // Dialogs::Button
        QTest::addColumn<bool>("folderLeft");
        QTest::addColumn<QStringList>("operators");
        const QStringList demo{"管理员", "张三", "李四"};
        QTest::newRow("demo") << int(Dialogs::Button::Yes) << false << demo;
        QTest::newRow("empty") << int(Dialogs::Button::No) << false << QStringList{"管理员"};
        QTest::newRow("empty, register folder left")
            << int(Dialogs::Button::No) << true << QStringList{"管理员"};
    }
    void registerMade() {
        QFETCH(int, answer);
        QFETCH(bool, folderLeft);
        QFETCH(QStringList, operators);
        ShellFixture f;
        f.removeDatabase();
        if (!folderLeft) // the first start of all: no folder for the register either
            QVERIFY(QDir(Paths::mapped(QStringLiteral("C:\\"))).removeRecursively());
        InstalledProgram installed;
        f.dialogs().answer(Dialogs::Button(answer));
        QVERIFY(f.start());
        QCOMPARE(f.dialogs().count(), 1);
        QVERIFY2(f.dialogs().last().text.startsWith(
                     Offer + QDir::toNativeSeparators(Paths::databaseFile())),
                 qPrintable(f.dialogs().last().text));
        QCOMPARE(items(f.loginDialog().findChild<QComboBox*>(QStringLiteral("UserName"))),
                 operators);

        const QString lock = RegisterLock::lockName(Paths::databaseFile());
        QCOMPARE(readAll(lock), RegisterLock::identity(::getpid()));
        RegisterLock second; // another program started on the same register
        QVERIFY(!RegisterAtStart::prepare(second));
        QCOMPARE(f.dialogs().last().text,
                 QStringLiteral("数据库 C:\\Zanbook\\Hestrel.mdb 正由另一个合同管理程序使用"
                                "（计算机 %1，进程 %2）。\r\n同一个数据库只能由一个程序打开，"
                                "请先关闭那个程序。")
                     .arg(QSysInfo::machineHostName())
                     .arg(::getpid()));

        QVERIFY(QFileInfo(Paths::backupFolder()).isDir());
        QString proposed;
        f.modal.then([&proposed](QDialog* window) {
            auto* backup = qobject_cast<TBFen*>(window);
            QVERIFY(backup);
            proposed = backup->Edit1->text();
            QTest::mouseClick(backup->Button1, Qt::LeftButton);
        });
        f.main().N10->trigger();
        const QString copy = QStringLiteral("D:\\ZanbookBack\\Hestrel20240506.mdb");
        QCOMPARE(proposed, copy);
        QCOMPARE(f.dialogs().last().text, QStringLiteral("数据已成功备份至:\r\n") + copy);
        QVERIFY(QFileInfo(Paths::mapped(copy)).isFile());

        f.stop();
        QVERIFY(!QFileInfo::exists(lock));
        QVERIFY(f.start()); // the next start goes straight to the login
        QCOMPARE(f.dialogs().count(), 3);
    }

    // Declining the offer ends the program with nothing made.
    void offerDeclined() {
        ShellFixture f;
        f.removeDatabase();
        QVERIFY(QDir(Paths::mapped(QStringLiteral("C:\\"))).removeRecursively());
        InstalledProgram installed;
        f.dialogs().answer(Dialogs::Button::Cancel);
        QVERIFY(!f.start());
        QCOMPARE(f.dialogs().count(), 1);
        QVERIFY(f.dialogs().last().text.startsWith(Offer));
        QVERIFY(f.modal.seen.isEmpty());
        f.stop();
        QVERIFY(!QFileInfo::exists(Paths::databaseFile()));
        QVERIFY(!QFileInfo::exists(RegisterLock::lockName(Paths::databaseFile())));
        QVERIFY(!QFileInfo::exists(Paths::backupFolder()));
    }
};
QINTARA_FILE_TEST(TestFirstStart)
#include "tst_firststart.moc"
