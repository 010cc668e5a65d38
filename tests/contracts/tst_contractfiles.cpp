// Files kept in the register with their contract, driven through the editor's tab "合同附件":
// added, listed, opened, saved elsewhere, removed; refused when too large; a stopped add.
#include "common/testregistry.h"
#include "components/dbgrid.h"
#include "contracts/contractfilestab.h"
#include "contracts/tformaddcom.h"
#include "editorfixture.h"
#include "platform/gui/shellopen.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The three notes the tab shows beside its buttons, compared whole: one before the contract's
// first save, one in add or modify mode once it is saved, and one when only viewing.
const QString NotSaved = QStringLiteral("合同保存后才能添加文件。");
const QString AtOnce =
    QStringLiteral("添加或删除文件立即存入数据库，不必按“保存”，按“取消”也不会撤销。");
const QString ViewOnly = QStringLiteral("按“修改”后可以添加或删除文件。");

// Fills size bytes whose value depends on their position, so a reordered, shifted or truncated
// part fails the byte comparison. With seed 'a', byte 0 is 'a' and byte 1 is 'h' ((7 + 0) % 26 =
// 7). Byte 1000 is 'h' again ((7000 + 1) % 26 = 7), because the i / 1000 term moves the cycle on
// every thousand bytes. Qt::Uninitialized skips the zero fill, since every byte is written below.
QByteArray pattern(qint64 size, char seed = 'a') {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + (i * 7 + i / 1000) % 26);
    return bytes;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be read gives a marker instead of an empty array, so the failure text
    // tells a missing target apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The display text of every column of one grid row, in column order, for comparing with what a
// user sees.
QStringList row(const DBGrid* grid, int r) {
    QStringList cells;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        cells << grid->model()->index(r, c).data().toString();
    return cells;
}

void clickRow(DBGrid* grid, int row) {
    // Scrolling first brings the row into the viewport; the visualRect of a row scrolled out of
    // view would put the click outside it.
    grid->scrollTo(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, 0)).center());
}

// Clicks 停止 on the progress dialog once it is up, from inside the add.
void stopWhenShown(int tries = 1000) {
    // A zero-delay timer fires only when the event loop runs, which during the add happens inside
    // the progress dialog's own event processing. Each shot that finds no visible dialog schedules
    // the next, up to tries more times. After that it gives up silently, so the later checks fail
    // instead.
    QTimer::singleShot(0, [tries] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                for (QPushButton* b : p->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("停止"))
                        QTest::mouseClick(b, Qt::LeftButton);
                // Polling stops at the first visible progress dialog, whether or not a 停止 button
                // was found on it.
                return;
            }
        if (tries > 0)
            stopWhenShown(tries - 1);
    });
}

} // namespace

// Each test drives a TFormAddCom through EditorFixture and checks both the widgets and the
// CompactFile and CompactFilePart tables.
class TestContractFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt calls init before every test function and every data row, so each one starts with a new
    // fixture; cleanup destroys it, and the editor with it.
    void init() { f = std::make_unique<EditorFixture>(); }
    void cleanup() { f.reset(); }

    // A new contract takes files once saved; they stay with it under a new number, and every
    // later opening lists them with their size, date and the operator who added them.
    void addSaveReopen() {
        const QString source = write(QStringLiteral("合同扫描件.pdf"), pattern(100000));
        f->start();
        f->openAdd(QStringLiteral("HT001"));
        f->fillRequired();
        ContractFilesTab& t = tab();
        // Adding is refused until the contract has a row in the database.
        QVERIFY(!t.AddFileButton->isEnabled());
        QCOMPARE(t.FilesNote->text(), NotSaved);
        // Button2 saves; after it the add button is enabled and the note changes, all while still
        // in add mode.
        EditorFixture::click(f->editor().Button2);
        QVERIFY(t.AddFileButton->isEnabled());
        QCOMPARE(t.FilesNote->text(), AtOnce);

        f->dialogs().nextFileName(source);
        EditorFixture::click(t.AddFileButton);
        // No message at all, so the add met no refusal.
        QCOMPARE(f->dialogs().count(), 0);
        // The stored contract's key, which each CompactFile row refers to.
        const int id = f->stored(QStringLiteral("HT001"), QStringLiteral("CompactID")).toInt();
        QCOMPARE(fileRows(), QStringList{QStringLiteral("%1|合同扫描件.pdf|100000|2024-03-15 "
                                                        "09:30:00|管理员")
                                             .arg(id)});
        // The parts together hold exactly the file's bytes.
        QCOMPARE(f->scalar(QStringLiteral("SELECT sum(length(Bytes)) FROM CompactFilePart"))
                     .toLongLong(),
                 qint64(100000));
        // 100000 bytes are shown as 97.7 KB: 100000 / 1024 = 97.66, rounded to one decimal.
        QCOMPARE(row(t.FilesGrid, 0),
                 QStringList({QStringLiteral("合同扫描件.pdf"), QStringLiteral("97.7 KB"),
                              QStringLiteral("2024-03-15 09:30"), QStringLiteral("管理员")}));

        // a new number: the files stay with the contract
        EditorFixture::type(f->editor().DBEdit1, QStringLiteral("HT001-改"));
        // Saved under the new number; Button5 and a fresh view by that number then check that the
        // file followed the contract.
        EditorFixture::click(f->editor().Button2);
        EditorFixture::click(f->editor().Button5);
        f->openView(QStringLiteral("HT001-改"));
        QCOMPARE(t.FilesGrid->model()->rowCount(), 1);
        QCOMPARE(row(t.FilesGrid, 0).value(0), QStringLiteral("合同扫描件.pdf"));
        // In view mode add and remove are off; open and save-elsewhere are still offered.
        QCOMPARE(t.FilesNote->text(), ViewOnly);
        QVERIFY(!t.AddFileButton->isEnabled());
        QVERIFY(!t.RemoveFileButton->isEnabled());

        // saved elsewhere, byte for byte, while viewing
        const QString target = m_dir.filePath(QStringLiteral("另存.pdf"));
        f->dialogs().nextFileName(target);
        EditorFixture::click(t.SaveFileButton);
        // The save dialog is offered the stored file name as its starting path.
        QCOMPARE(f->dialogs().fileRequests.last().caption, QStringLiteral("另存合同文件"));
        QCOMPARE(f->dialogs().fileRequests.last().dir, QStringLiteral("合同扫描件.pdf"));
        // The written file equals the source byte for byte.
        QCOMPARE(readAll(target), pattern(100000));
        QCOMPARE(f->dialogs().count(), 0);
    }

    // The viewer gets a copy of the stored bytes, which goes when the editor does.
    void openShowsACopy() {
        // The contract and its file go into the database before start, so the editor reads them as
        // stored rows.
        const int id = f->addContract(QStringLiteral("HT002"), QStringLiteral("租赁"),
                                      QStringLiteral("KH001"), QStringLiteral("收款"), 10);
        f->addStoredFile(id, QStringLiteral("图纸.png"), pattern(3000, 'k'));
        f->start();
        f->openView(QStringLiteral("HT002"));
        // Collects the paths given to it for opening, which the checks below read.
        Shell::RecordingOpener opener;
        EditorFixture::click(tab().OpenFileButton);
        QCOMPARE(opener.opened.size(), 1);
        const QString copy = opener.opened.first();
        QVERIFY(copy.endsWith(QStringLiteral("/图纸.png")));
        // The opened path is a separate file, not the database itself.
        QVERIFY(copy != f->databasePath());
        QCOMPARE(readAll(copy), pattern(3000, 'k'));
        // A second open, over the existing copy, must still hand over a file with the same bytes.
        EditorFixture::click(tab().OpenFileButton); // again, over the first copy
        QCOMPARE(opener.opened.size(), 2);
        QCOMPARE(readAll(opener.opened.last()), pattern(3000, 'k'));
        QCOMPARE(f->dialogs().count(), 0);
        // Destroying the fixture destroys the editor, and the copy must go with it.
        f.reset();
        QVERIFY(!QFile::exists(copy));
    }

    // Removing asks first, No being the default; only Yes removes the file with its bytes.
    void removeAsks_data() {
        // answer holds a Dialogs::Button as an int; None stands for pressing Enter instead of
        // choosing a button.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("否") << int(Dialogs::Button::No) << false;
        // Enter takes the default button, No, so it must keep the file just as an explicit No
        // does.
        QTest::newRow("Enter") << int(Dialogs::Button::None) << false;
        QTest::newRow("是") << int(Dialogs::Button::Yes) << true;
    }
    void removeAsks() {
        QFETCH(int, answer);
        QFETCH(bool, removed);
        const int id = f->addContract(QStringLiteral("HT003"), QStringLiteral("采购"),
                                      QStringLiteral("KH001"), QStringLiteral("收款"), 10);
        // Two files with three parts between them. After removal one file and one part are left,
        // so by the counts below 报价.xlsx takes two parts and 合同.pdf one.
        f->addStoredFile(id, QStringLiteral("报价.xlsx"), pattern(1500000));
        f->addStoredFile(id, QStringLiteral("合同.pdf"), pattern(2000));
        f->start();
        f->openView(QStringLiteral("HT003"));
        // Button6 enters modify mode, where the note says changes are stored at once.
        EditorFixture::click(f->editor().Button6);
        ContractFilesTab& t = tab();
        QCOMPARE(t.FilesNote->text(), AtOnce);
        // Row 0 is 报价.xlsx, as the question's text below confirms.
        clickRow(t.FilesGrid, 0);
        // The reply is queued before the click, because the question is asked inside it.
        if (answer == int(Dialogs::Button::None))
            f->dialogs().pressEnter();
        else
            f->dialogs().answer(Dialogs::Button(answer));
        EditorFixture::click(t.RemoveFileButton);
        QCOMPARE(f->dialogs().count(), 1);
        const Dialogs::Message& asked = f->dialogs().last();
        QCOMPARE(asked.caption, QStringLiteral("删除文件"));
        QCOMPARE(asked.text,
                 QStringLiteral("确实要从数据库中删除文件“报价.xlsx”吗？删除后无法恢复。"));
        QCOMPARE(asked.icon, Dialogs::Icon::Question);
        QCOMPARE(asked.defaultButton, Dialogs::Button::No);
        // Yes removes the file row and both of its parts, leaving only 合同.pdf and its one part.
        QCOMPARE(f->count(QStringLiteral("CompactFile")), removed ? 1 : 2);
        QCOMPARE(f->count(QStringLiteral("CompactFilePart")), removed ? 1 : 3);
        QCOMPARE(t.FilesGrid->model()->rowCount(), removed ? 1 : 2);
        // taken at once: cancelling the contract's change does not bring it back
        EditorFixture::click(f->editor().Button3);
        f->openView(QStringLiteral("HT003"));
        QCOMPARE(t.FilesGrid->model()->rowCount(), removed ? 1 : 2);
        QCOMPARE(row(t.FilesGrid, 0).value(0),
                 removed ? QStringLiteral("合同.pdf") : QStringLiteral("报价.xlsx"));
    }

    // A file over 50 MB is refused with its size, in the units the list shows sizes in and in
    // bytes beside the limit's; nothing is stored.
    void tooLargeRefused_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("shown");
        // 50 MiB + 1 = 52,428,801 bytes still rounds to 50.0 MB, so only the exact byte count
        // shows that it is over the limit.
        QTest::newRow("a byte over")
            << 50LL * 1024 * 1024 + 1 << QStringLiteral("50.0 MB（52,428,801 字节）");
        // 63,333,990 / 1,048,576 = 60.40, shown as 60.4 MB.
        QTest::newRow("60.4 MB") << 63333990LL << QStringLiteral("60.4 MB（63,333,990 字节）");
    }
    void tooLargeRefused() {
        QFETCH(qint64, size);
        QFETCH(QString, shown);
        const QString big = m_dir.filePath(QStringLiteral("扫描全本.pdf"));
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize only sets the length, so a file this size costs no time to write.
        QVERIFY(file.resize(size)); // sparse: nothing written
        file.close();
        openForModify();
        f->dialogs().nextFileName(big);
        EditorFixture::click(tab().AddFileButton);
        // Exactly one message, giving the file's name, its shown size and the limit in both forms.
        QCOMPARE(f->dialogs().texts(),
                 QStringList{QStringLiteral("文件“扫描全本.pdf”有 %1，超过 50 MB（52,428,800 "
                                            "字节），不能存入数据库。")
                                 .arg(shown)});
        QCOMPARE(f->dialogs().last().caption, QStringLiteral("提示信息"));
        // Nothing was stored: no file row, no part and no list row.
        QCOMPARE(f->count(QStringLiteral("CompactFile")), 0);
        QCOMPARE(f->count(QStringLiteral("CompactFilePart")), 0);
        QCOMPARE(tab().FilesGrid->model()->rowCount(), 0);
    }

    // A large add shows its progress; 停止 leaves nothing in the register, and the same file
    // can then be added whole.
    void stoppedAddLeavesNothing() {
        // 6 MiB + 5 bytes is large enough for the add to show a progress dialog.
        const QString source = write(QStringLiteral("图纸全套.pdf"), pattern(6 * 1024 * 1024 + 5));
        openForModify();
        f->dialogs().nextFileName(source);
        // The poll is set up before the click, because the click does not return until the add
        // ends.
        stopWhenShown();
        EditorFixture::click(tab().AddFileButton);
        QCOMPARE(f->dialogs().count(), 0);
        QCOMPARE(f->count(QStringLiteral("CompactFile")), 0);
        QCOMPARE(f->count(QStringLiteral("CompactFilePart")), 0);
        QCOMPARE(tab().FilesGrid->model()->rowCount(), 0);
        // The progress dialog is gone, whether it was parented to the tab or to the editor.
        QVERIFY(!tab().findChild<QProgressDialog*>() && !f->editor().findChild<QProgressDialog*>());

        // After the stop, the same source can be added again.
        f->dialogs().nextFileName(source);
        EditorFixture::click(tab().AddFileButton);
        QCOMPARE(f->count(QStringLiteral("CompactFile")), 1);
        QCOMPARE(f->scalar(QStringLiteral("SELECT 大小 FROM CompactFile")).toLongLong(),
                 qint64(6 * 1024 * 1024 + 5));
        // The stopped add left no parts behind, so all 7 parts counted here belong to this file.
        QCOMPARE(f->count(QStringLiteral("CompactFilePart")), 7);
        // 6 MiB + 5 bytes is shown as 6.0 MB.
        QCOMPARE(row(tab().FilesGrid, 0).value(1), QStringLiteral("6.0 MB"));
    }

private:
    // The tab, brought to the front as a user clicks it.
    ContractFilesTab& tab() {
        QTabWidget* tabs = f->editor().PageControl1;
        const int index = tabs->indexOf(f->editor().files);
        // The tab is clicked only when it is not already current; every call returns the same
        // files page.
        if (tabs->currentIndex() != index)
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                              tabs->tabBar()->tabRect(index).center());
        return *f->editor().files;
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // A failed or short write aborts the whole run, since every later comparison rests on the
        // source file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A stored contract in modify mode.
    void openForModify() {
        // The contract is stored before start so the editor opens it as a saved row; Button6 then
        // switches from view to modify.
        f->addContract(QStringLiteral("HT009"), QStringLiteral("图纸"), QStringLiteral("KH001"),
                       QStringLiteral("收款"), 10);
        f->start();
        f->openView(QStringLiteral("HT009"));
        EditorFixture::click(f->editor().Button6);
    }

    // CompactID|文件名|大小|添加日期|添加人 of every stored file.
    QStringList fileRows() {
        QStringList rows;
        // Each row takes its own scalar query with ORDER BY ID and OFFSET i, because scalar
        // returns a single value; rows come out in the order the files were stored.
        const int n = f->count(QStringLiteral("CompactFile"));
        for (int i = 0; i < n; ++i)
            rows << f->scalar(QStringLiteral("SELECT CompactID || '|' || 文件名 || '|' || 大小 || "
                                             "'|' || 添加日期 || '|' || 添加人 FROM CompactFile "
                                             "ORDER BY ID LIMIT 1 OFFSET ?"),
                              {i})
                        .toString();
        return rows;
    }

    std::unique_ptr<EditorFixture> f;
    // Shared by every test of the object and removed with it, so files written by one test remain
    // for later ones. tooLargeRefused reopens its path with WriteOnly, which truncates the file
    // first.
    QTemporaryDir m_dir;
};

QINTARA_TEST(TestContractFiles)
#include "tst_contractfiles.moc"
