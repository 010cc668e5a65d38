// Files kept with contracts in the register, through backup and restore.
#include "common/damagedregister.h"
#include "common/testregistry.h"
#include "platform/clock.h"
#include "register/contractfiles.h"
#include "register/tdmod.h"
#include "safetyfixture.h"

#include <QListWidget>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs sql on the register file at path and returns the first column of its first row as an int.
// It stays -1 when the query fails, when there is no row, or when the callback is never run, so a
// failure can never pass for a real count.
int countIn(const QString& path, const QString& sql) {
    int n = -1;
    DamagedRegister::onItsOwn(path, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            n = q.value(0).toInt();
    });
    return n;
}

} // namespace

class TestStoredFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fixes the clock to one day and time for every test. The backup checked below is expected
    // under a name that carries this day, 20240506.
    void init() { Clock::setNow(QDateTime(QDate(2024, 5, 6), QTime(9, 30))); }

    // Files kept with contracts travel with the register: the backup holds them, and a restore
    // brings back the backup's files byte for byte, whatever the live register held since.
    void restoreBringsStoredFilesBack() {
        SafetyFixture f;
        f.addContracts();
        const int id =
            f.scalar(QStringLiteral("SELECT CompactID FROM Compact WHERE 合同编号 = 'HT-001'"))
                .toInt();
        // 1,500,000 bytes, each the low byte of i*31 + i/977. For example i=1 gives 31 and i=977
        // gives 30288. An equal copy then has to match in content, not only in length.
        QByteArray signedCopy(1500000, Qt::Uninitialized);
        for (int i = 0; i < signedCopy.size(); ++i)
            signedCopy[i] = char(i * 31 + i / 977);
        const qint64 file = f.addStoredFile(id, QStringLiteral("签字版.pdf"), signedCopy);
        QVERIFY(f.start());
        f.backupNow();
        f.dialogs().clear();
        const QString backup =
            SafetyFixture::real(QStringLiteral("D:\\ZanbookBack\\Hestrel20240506.mdb"));
        const QString files = QStringLiteral("SELECT count(*) FROM CompactFile");
        const QString bytes = QStringLiteral("SELECT sum(length(Bytes)) FROM CompactFilePart");
        // The backup must hold exactly one stored file with all of its bytes, summed over
        // CompactFilePart.
        QCOMPARE(countIn(backup, files), 1);
        QCOMPARE(countIn(backup, bytes), 1500000);
        // The live register now drifts from the backup: the signed copy is removed and a 5-byte
        // draft is added. The live count of 5 proves the two differ before the restore.
        ContractFiles::Store(f.dm().database()).remove(file);
        f.addStoredFile(id, QStringLiteral("草稿.doc"), "draft");
        QCOMPARE(countIn(f.databasePath(), bytes), 5);

        f.restoreFile(QStringLiteral("Hestrel20240506.mdb"));
        QCOMPARE(f.dialogs().texts(), QStringList(QStringLiteral("数据已成功恢复！")));
        QCOMPARE(countIn(f.databasePath(), files), 1);
        QCOMPARE(countIn(f.databasePath(), bytes), 1500000);
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("签字版.pdf"));
        // The id taken before the removal still names the file after the restore.
        ContractFiles::Store(f.dm().database()).extract(file, target);
        QCOMPARE(SafetyFixture::bytes(target), signedCopy);
    }
};

QINTARA_FILE_TEST(TestStoredFiles)
#include "tst_storedfiles.moc"
