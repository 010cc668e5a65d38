/*
 * Drives the backup and restore windows and reads back what they leave on disk, for the safety
 * tests. inBackup and inRestore hand an action to modal and then trigger a main-window action, so
 * the action runs against the window that opens; the helpers below click drives, folders, files
 * and buttons in that window much as a user would. numbersIn, operatorsIn, bytes and
 * besideRegister then check the results through Windows-style paths turned into real paths by
 * Paths::mapped.
 */
#include "safetyfixture.h"

#include "platform/paths.h"
#include "register/tdmod.h"
#include "safety/thfu.h"
#include "shell/tfrmcompactmanager.h"
#include "store/database.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

SafetyFixture::SafetyFixture() {
    QDir().mkpath(Paths::mapped(QStringLiteral("D:\\")));
}

void SafetyFixture::addContracts() {
    // Added out of order, so a sorted result such as numbersIn's shows the order comes from the
    // query and not from insertion; each contract gets a receivable of 100.
    for (const char* number : {"HT-002", "HT-001", "HT-003"})
        addReceivable(addContract(QString::fromUtf8(number)), 100);
}

QString SafetyFixture::real(const QString& windowsPath) {
    return Paths::mapped(windowsPath);
}

namespace {
// Opens its own Database on path rather than the program's connection, so it reads what is in that
// file, such as a backup copy, and returns column 0 of each row as a string.
QStringList valuesIn(const QString& path, const QString& sql) {
    Database db;
    db.open(path);
    QSqlQuery q = db.prepare(sql);
    Database::exec(q);
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}
} // namespace

QStringList SafetyFixture::numbersIn(const QString& path) {
    return valuesIn(path, QStringLiteral("SELECT 合同编号 FROM Compact ORDER BY 合同编号"));
}

QStringList SafetyFixture::operatorsIn(const QString& path) {
    return valuesIn(path, QStringLiteral("SELECT OperatorName FROM Operator ORDER BY OperatorID"));
}

// Lists the files, hidden ones included, in the register's folder sorted by name, without the
// register itself; a test expecting only the lock file proves nothing else was left there.
QStringList SafetyFixture::besideRegister() const {
    const QFileInfo live(databasePath());
    QStringList names = QDir(live.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    names.removeAll(live.fileName());
    return names;
}

QByteArray SafetyFixture::bytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened and an empty file both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SafetyFixture::inBackup(const std::function<void(QDialog*)>& action) {
    // The action is handed over before the trigger, so it is already in place when the window that
    // the trigger opens comes up.
    modal.then(action);
    main().N10->trigger();
}

void SafetyFixture::inRestore(const std::function<void(QDialog*)>& action) {
    modal.then(action);
    main().N11->trigger();
}

void SafetyFixture::backupNow() {
    inBackup([](QDialog* window) { press(window); });
}

bool SafetyFixture::restoreFile(const QString& file, const QString& folder) {
    bool open = false;
    inRestore([&](QDialog* window) {
        auto* w = qobject_cast<THFu*>(window);
        // QVERIFY returns only from this lambda, so a failed cast skips the clicks and leaves open
        // false.
        QVERIFY(w);
        if (!folder.isEmpty()) {
            chooseDrive(w->DriveComboBox1, folder.left(2));
            activateFolder(w->DirectoryListBox1, folder);
        }
        clickFile(w->FileListBox1, file);
        press(w);
        // Read right after pressing: a window still visible means the restore stopped and kept it
        // open.
        open = w->isVisible();
    });
    return open;
}

QStringList SafetyFixture::column(Dataset* ds, const QString& field) {
    QStringList values;
    // Walks from the first record to eof and reads the field at each record.
    for (ds->first(); !ds->eof(); ds->next())
        values << ds->fieldByName(field)->asString();
    // Rewinds so the dataset is left on its first record and not at eof after this walk.
    ds->first();
    return values;
}

QStringList SafetyFixture::contractsShown() const {
    return column(dm().TBCompacter, QStringLiteral("合同编号"));
}

// With the keyboard, as a user does without opening the list.
void SafetyFixture::chooseDrive(QComboBox* drives, const QString& drive) {
    drives->setFocus();
    // Goes up to index 0 first, then down until the text matches or the last entry is reached;
    // with C: and D: and D: current, one Up gives C: and one Down gives D:.
    while (drives->currentIndex() > 0)
        QTest::keyClick(drives, Qt::Key_Up);
    while (drives->currentText() != drive && drives->currentIndex() < drives->count() - 1)
        QTest::keyClick(drives, Qt::Key_Down);
    // Fails when the drive was never in the list, since the loop then ends on the last entry.
    QCOMPARE(drives->currentText(), drive);
}

void SafetyFixture::activateFolder(QTreeWidget* folders, const QString& windowsPath) {
    QTreeWidgetItem* found = nullptr;
    // Folder items keep their Windows path in Qt::UserRole; the loop runs over every item, so the
    // last match wins.
    for (QTreeWidgetItemIterator it(folders); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == windowsPath)
            found = *it;
    QVERIFY2(found, qPrintable(windowsPath));
    const QPoint at = folders->visualItemRect(found).center();
    // A click selects the folder and the double click opens it, the same pair a user makes.
    QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, at);
}

void SafetyFixture::clickFile(QListWidget* files, const QString& name) {
    const QList<QListWidgetItem*> items = files->findItems(name, Qt::MatchExactly);
    // Exactly one item must carry the name, so a missing or doubled file fails here before any
    // click.
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                      files->visualItemRect(items.first()).center());
}

QStringList SafetyFixture::names(QListWidget* files) {
    QStringList result;
    for (int i = 0; i < files->count(); ++i)
        result << files->item(i)->text();
    return result;
}

void SafetyFixture::press(QDialog* window, const char* button) {
    // Finds the button by object name among all of the window's children and fails the test when
    // none has that name.
    auto* b = window->findChild<QPushButton*>(QString::fromUtf8(button));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}
