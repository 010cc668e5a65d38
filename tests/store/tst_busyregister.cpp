// A register another program holds is reported as busy, in the user's words, not as a file
// that is no register.
#include "common/testregistry.h"
#include "store/database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestBusyRegister : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Creates a register, then opens it through a second, raw SQLite connection that holds an
    // exclusive transaction, so Database::open meets a locked file.
    void busyIsBusy() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Hestrel.mdb"));
        {
            // This scope closes the creating Database before the other connection opens the same
            // file.
            Database db;
            db.create(path);
        }
        const QString name = QStringLiteral("other program");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery q(other);
            // The lock is held until the rollback, and open must report that state with the busy
            // message rather than as a wrong file.
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QString text;
            // If open throws nothing, text stays empty and the comparison fails.
            try {
                Database db;
                db.open(path);
            } catch (const DataError& e) {
                text = e.text();
            }
            QCOMPARE(text,
                     QStringLiteral("无法打开数据库文件 %1：数据库正被另一个程序使用，请稍后再试")
                         .arg(path));
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        }
        // removeDatabase runs after the block, once other and q are gone and no handle still uses
        // the name.
        QSqlDatabase::removeDatabase(name);
    }
};

QINTARA_FILE_TEST(TestBusyRegister)
#include "tst_busyregister.moc"
