/*
 * These tests cover the contract register's main window. They check how the tabs link the partner
 * list (TBMarst) to the contract list (TBCompacter), the name lookup, and adding, viewing and
 * deleting contracts. They also check the proposed contract number, the status panels and the
 * fixed layout. Each test fills a ShellFixture with partners and contracts, starts it, and drives
 * widgets or menu actions. Editors shown as modal dialogs are handled by actions queued with
 * f.modal.then before the triggering click. Message boxes are recorded by f.dialogs(), which can
 * also be given an answer in advance. Results are read back from dataset fields, grid models,
 * panel texts and row counts in the database.
 */
#include "common/testregistry.h"
#include "common/userinput.h"
#include "components/dbgrid.h"
#include "contracts/tformaddcom.h"
#include "platform/clock.h"
#include "register/tdmod.h"
#include "shell/appcontext.h"
#include "shell/tcloseform.h"
#include "shell/tfrmcompactmanager.h"
#include "shellfixture.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Three suppliers (the third also a customer), two customers, contracts spread over them.
void addPartners(ShellFixture& f) {
    // The two flags mark customer and supplier, in that order. Per the tab tests below, the
    // supplier tab lists S01, S02, S03 and the customer tab lists C01, S03.
    f.addPartner(QStringLiteral("C01"), QStringLiteral("东方电子"), true, false);
    f.addPartner(QStringLiteral("S01"), QStringLiteral("北方 钢铁"), false, true);
    f.addPartner(QStringLiteral("S02"), QStringLiteral("南方水泥"), false, true);
    f.addPartner(QStringLiteral("S03"), QStringLiteral("西部钢材"), true, true);
    // Contracts are added out of number order. S01 owns two of them, HT-005 before HT-002, so the
    // linked lists show insertion order while the all-contracts tab sorts by number.
    f.addContract(QStringLiteral("HT-005"), QStringLiteral("S01"));
    f.addContract(QStringLiteral("HT-002"), QStringLiteral("S01"));
    f.addContract(QStringLiteral("HT-003"), QStringLiteral("S02"));
    f.addContract(QStringLiteral("HT-004"), QStringLiteral("S03"));
    f.addContract(QStringLiteral("HT-001"), QStringLiteral("C01"));
}

// Walks the dataset from first to eof, collecting one field as text, then puts the cursor back on
// the record it started from. This lets callers assert recNo() after the call, as tabLinks does
// with TBMarst.
QStringList column(Dataset* ds, const QString& field) {
    QStringList values;
    const int keep = ds->recNo();
    for (ds->first(); !ds->eof(); ds->next())
        values << ds->fieldByName(field)->asString();
    ds->setRecNo(keep);
    return values;
}

QString title(DBGrid* grid, int section) {
    // Reads the horizontal header text for one grid column from the grid's model.
    return grid->model()->headerData(section, Qt::Horizontal).toString();
}

} // namespace

class TestContractList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Lists that may be behind the register say so in a panel of their own, which goes once
    // they are read again; the other panels keep their texts.
    void stalePanel() {
        ShellFixture f;
        addPartners(f);
        QVERIFY(f.start());
        TfrmCompactManager& w = f.main();
        QLabel* panel = w.findChild<QLabel*>(QStringLiteral("StatusPanel4"));
        // The stale panel exists from the start but stays hidden until a list is marked stale.
        QVERIFY(panel && panel->isHidden());
        // Putting the contract list into edit before markStale covers the case where the lists
        // cannot be read again at once.
        f.dm().TBCompacter->edit();
        f.dm().watch().markStale();
        QCOMPARE(w.panelText(4), QStringLiteral("列表不是最新的：修改完成后重新读取"));
        QVERIFY(panel->isVisible());
        // While the stale panel is shown, the record-count panel keeps its text.
        QCOMPARE(w.panelText(3), QStringLiteral("共有  5  条记录"));
        f.dm().TBCompacter->cancel();
        f.dm().watch().look();
        // QTRY_COMPARE keeps processing events until the text clears, so the clearing may come
        // from a queued or timed step after look().
        QTRY_COMPARE(w.panelText(4), QString());
        QVERIFY(panel->isHidden());
    }

    void tabLinks_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("partners");
        QTest::addColumn<QStringList>("contracts");
        QTest::addColumn<QStringList>("titles");
        // On the supplier tab, the contracts are those of the first supplier, S01, in the order
        // they were added. On the customer tab, they are those of C01 only.
        QTest::newRow("suppliers")
            << 1 << QStringList{"S01", "S02", "S03"} << QStringList{"HT-005", "HT-002"}
            << QStringList{"供应商编号", "供应商名称"};
        QTest::newRow("customers") << 2 << QStringList{"C01", "S03"} << QStringList{"HT-001"}
                                   << QStringList{"客户编号", "客户名称"};
    }
    void tabLinks() {
        QFETCH(int, tab);
        QFETCH(QStringList, partners);
        QFETCH(QStringList, contracts);
        QFETCH(QStringList, titles);
        ShellFixture f;
        addPartners(f);
        QVERIFY(f.start());
        TfrmCompactManager& w = f.main();
        QCOMPARE(w.panelText(3), QStringLiteral("共有  5  条记录"));
        ShellFixture::chooseTab(w, tab);
        // Tab 1 pairs DBGrid1 with DBGrid2, and tab 2 pairs DBGrid3 with DBGrid4.
        DBGrid* partnerGrid = tab == 1 ? w.DBGrid1 : w.DBGrid3;
        DBGrid* contractGrid = tab == 1 ? w.DBGrid2 : w.DBGrid4;
        QCOMPARE(column(f.dm().TBMarst, QStringLiteral("客户/供应商编号")), partners);
        QCOMPARE(f.dm().TBMarst->recNo(), 1);
        QCOMPARE(column(f.dm().TBCompacter, QStringLiteral("合同编号")), contracts);
        QCOMPARE(contractGrid->model()->rowCount(), int(contracts.size()));
        QCOMPARE(QStringList({title(partnerGrid, 0), title(partnerGrid, 1)}), titles);
        // The count panel follows the linked list: for example, 2 on the supplier tab for S01's
        // two contracts.
        QCOMPARE(w.panelText(3), QStringLiteral("共有  %1  条记录").arg(contracts.size()));

        // back on the first tab: every contract, by number, and the partner filter off
        ShellFixture::chooseTab(w, 0);
        QCOMPARE(column(f.dm().TBCompacter, QStringLiteral("合同编号")),
                 QStringList({"HT-001", "HT-002", "HT-003", "HT-004", "HT-005"}));
        // Returning to tab 0 lifts the partner filter as well as re-sorting the contracts by
        // number.
        QVERIFY(!f.dm().TBMarst->isFiltered());
        QCOMPARE(w.panelText(3), QStringLiteral("共有  5  条记录"));
    }

    void partnerClick() {
        ShellFixture f;
        addPartners(f);
        QVERIFY(f.start());
        ShellFixture::chooseTab(f.main(), 1);
        // Row 2 of the supplier grid is S03, the third supplier. Its only contract is HT-004, so
        // the count panel drops to 1.
        ShellFixture::clickRow(f.main().DBGrid1, 2);
        QCOMPARE(f.dm().TBMarst->fieldByName(QStringLiteral("客户/供应商编号"))->asString(),
                 QStringLiteral("S03"));
        QCOMPARE(column(f.dm().TBCompacter, QStringLiteral("合同编号")), QStringList("HT-004"));
        QCOMPARE(f.main().panelText(3), QStringLiteral("共有  1  条记录"));
    }

    void lookupButton_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        // The button needs at least one non-blank character. A leading blank does not disable it,
        // as " ab" shows, but blanks alone do.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks only") << "   " << false;
        QTest::newRow("leading blank and letters") << " ab" << true;
        QTest::newRow("name") << "钢" << true;
    }
    void lookupButton() {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        ShellFixture f;
        QVERIFY(f.start());
        for (int tab : {1, 2}) {
            QLineEdit* edit = tab == 1 ? f.main().EdLookup : f.main().EdLookup2;
            QPushButton* button = tab == 1 ? f.main().SortBtn : f.main().SortBtn2;
            // Both buttons start disabled, before their tab is even chosen.
            QVERIFY(!button->isEnabled());
            ShellFixture::chooseTab(f.main(), tab);
            // Typing and then clearing first runs the button's update on an emptied edit, so each
            // row's value is typed into a field that has already been edited once.
            QTest::keyClicks(edit, QStringLiteral("x"));
            edit->clear();
            ShellFixture::typeText(edit, typed);
            QCOMPARE(button->isEnabled(), enabled);
        }
    }

    void lookupByName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found"); // empty: not found
        // The typed text is matched inside partner names, and blanks are not trimmed. " 钢" finds
        // S01 because its name holds a blank before 钢. "钢材" reaches S03, past S01. "西部 " with a
        // trailing blank finds nothing.
        QTest::newRow("inside the name") << "钢"
                                         << "S01";
        QTest::newRow("blank kept") << " 钢"
                                    << "S01";
        QTest::newRow("second match") << "钢材"
                                      << "S03";
        QTest::newRow("not there") << "铝"
                                   << "";
        QTest::newRow("blank kept, no match") << "西部 "
                                              << "";
    }
    void lookupByName() {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        ShellFixture f;
        addPartners(f);
        QVERIFY(f.start());
        ShellFixture::chooseTab(f.main(), 1);
        // The search starts from S02, so a failed search can be seen to leave the position where
        // it was.
        ShellFixture::clickRow(f.main().DBGrid1, 1); // S02
        const QString countBefore = f.main().panelText(3);
        ShellFixture::typeText(f.main().EdLookup, typed);
        QTest::mouseClick(f.main().SortBtn, Qt::LeftButton);
        const QString at =
            f.dm().TBMarst->fieldByName(QStringLiteral("客户/供应商编号"))->asString();
        if (found.isEmpty()) {
            QCOMPARE(f.dialogs().texts(), QStringList(QStringLiteral("很遗憾,没有找到相关记录!")));
            QCOMPARE(f.dialogs().last().caption, QStringLiteral("Qintara合同管理系统"));
            QCOMPARE(at, QStringLiteral("S02"));
        } else {
            QCOMPARE(f.dialogs().count(), 0);
            QCOMPARE(at, found);
            // The contract list follows the found partner: the current contract's SCNum is that
            // partner's code.
            QCOMPARE(f.dm().TBCompacter->fieldByName(QStringLiteral("SCNum"))->asString(), found);
        }
        // The count panel keeps the text from before the lookup even when the position moves. For
        // example, S02 has one contract and S01 has two.
        QCOMPARE(f.main().panelText(3), countBefore);
    }

    // On the supplier tab, after choosing the third supplier: the list goes back to the first
    // supplier and the new contract's partner is that one.
    void addOnSupplierTab() {
        ShellFixture f;
        addPartners(f);
        // A fixed clock makes the entry date predictable. The time of day is 14:30, but the
        // expected date is midnight UTC, so only the date part is kept.
        Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
        QVERIFY(f.start());
        ShellFixture::chooseTab(f.main(), 1);
        ShellFixture::clickRow(f.main().DBGrid1, 2);
        QMap<QString, QString> row;
        QString caption;
        QDateTime entered;
        f.modal.seen.clear();
        // The fields are read while the editor is showing, when TBCompacter must be in Insert
        // state.
        f.modal.then([&](QDialog* editor) {
            caption = editor->windowTitle();
            Dataset* c = f.dm().TBCompacter;
            QCOMPARE(c->state(), DatasetState::Insert);
            entered = c->fieldByName(QStringLiteral("录入日期"))->asDateTime();
            for (const char* name : {"合同编号", "SCNum", "录入"})
                row[QString::fromUtf8(name)] = c->fieldByName(QString::fromUtf8(name))->asString();
        });
        QTest::mouseClick(f.main().SpeedButton5, Qt::LeftButton);
        QCOMPARE(f.modal.seen, QStringList(QStringLiteral("FormAddCom")));
        QCOMPARE(caption, QStringLiteral("合同增加"));
        // HT-006 is HT-005, the greatest number, plus one. SCNum is S01, the first supplier, even
        // though S03 was chosen before the add. The entering operator is the one logged in.
        QCOMPARE(row.value(QStringLiteral("合同编号")), QStringLiteral("HT-006"));
        QCOMPARE(row.value(QStringLiteral("SCNum")), QStringLiteral("S01"));
        QCOMPARE(row.value(QStringLiteral("录入")), QStringLiteral("管理员"));
        QCOMPARE(entered, QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC));
        QCOMPARE(f.dm().TBMarst->recNo(), 1);
        // After the editor closes, the partner list is back on its first record and the contract
        // list's controls are enabled again.
        QVERIFY(!f.dm().TBCompacter->controlsDisabled());
    }

    // The greatest number in text order over all contracts, whatever the tab.
    void proposedNumber_data() {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("proposal");
        // A099 is greater than A010 as text; incremented with its width kept, it becomes A100.
        // HT-9 becomes HT-10 with the width growing. In text order HT9 sorts after HT10, so HT9 is
        // the greatest and its increment is HT10. With no contracts there is nothing to increment,
        // so the proposal is empty.
        QTest::newRow("all contracts") << QStringList{"A099", "A010"} << 0 << "A100";
        QTest::newRow("customer tab") << QStringList{"HT-2", "HT-9"} << 2 << "HT-10";
        QTest::newRow("text order") << QStringList{"HT9", "HT10"} << 0 << "HT10";
        QTest::newRow("no contracts") << QStringList{} << 0 << "";
    }
    void proposedNumber() {
        QFETCH(QStringList, numbers);
        QFETCH(int, tab);
        QFETCH(QString, proposal);
        ShellFixture f;
        f.addPartner(QStringLiteral("C01"), QStringLiteral("东方电子"), true, false);
        for (const QString& number : numbers)
            f.addContract(number, QStringLiteral("C01"));
        QVERIFY(f.start());
        ShellFixture::chooseTab(f.main(), tab);
        // The placeholder separates "editor never shown" from an empty proposal.
        QString proposed = QStringLiteral("(editor not shown)");
        f.modal.then([&](QDialog*) {
            proposed = f.dm().TBCompacter->fieldByName(QStringLiteral("合同编号"))->asString();
        });
        f.main().N13->trigger();
        QCOMPARE(proposed, proposal);
    }

    // A greatest number that cannot be counted on: the editor opens with an empty number, and
    // a typed one is saved; the list's display is not left frozen.
    void unincrementableNumber() {
        ShellFixture f;
        f.addPartner(QStringLiteral("C01"), QStringLiteral("东方电子"), true, false);
        // In text order this number sorts after HT-001, because '9' comes after '-'. It is
        // therefore the greatest, and the test expects a message before the editor instead of a
        // proposal.
        f.addContract(QStringLiteral("HT99999999999"));
        f.addContract(QStringLiteral("HT-001"));
        QVERIFY(f.start());
        f.modal.seen.clear();
        QString proposed = QStringLiteral("(editor not shown)");
        f.modal.then([&](QDialog*) {
            TFormAddCom* e = app().FormAddCom;
            proposed = e->DBEdit1->text();
            // A number is typed by hand and the other fields are filled in through UserInput,
            // after which Button2 and then Button5 are clicked. The asserts below expect the row
            // saved and the dataset back in Browse.
            UserInput::type(e->DBEdit1, QStringLiteral("HT-002"));
            UserInput::type(e->DBEdit2, QStringLiteral("新合同"));
            UserInput::choose(e->DBComboBox1, QStringLiteral("收款"));
            UserInput::choose(e->DBLookupComboBox1, QStringLiteral("东方电子"));
            UserInput::type(e->DBEdit5, QStringLiteral("100"));
            QTest::mouseClick(e->Button2, Qt::LeftButton);
            QTest::mouseClick(e->Button5, Qt::LeftButton);
        });
        QTest::mouseClick(f.main().SpeedButton5, Qt::LeftButton);
        QCOMPARE(f.dialogs().texts(),
                 QStringList(QStringLiteral("合同编号无法自动递增，请输入新合同的编号。")));
        QCOMPARE(f.dialogs().last().caption, QStringLiteral("Qintara合同管理系统"));
        QCOMPARE(f.modal.seen, QStringList{QStringLiteral("FormAddCom")});
        QCOMPARE(proposed, QString());
        QCOMPARE(f.count(QStringLiteral("Compact"), QStringLiteral("合同编号 = ? AND 合同名称 = ?"),
                         {QStringLiteral("HT-002"), QStringLiteral("新合同")}),
                 1);
        Dataset* c = f.dm().TBCompacter;
        QVERIFY(!c->controlsDisabled());
        QCOMPARE(c->state(), DatasetState::Browse);
        // Three rows: the two added before start plus the one saved through the editor.
        QCOMPARE(f.main().wwDBGrid1->model()->rowCount(), 3);
    }

    void view_data() {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("grid");
        QTest::newRow("empty list") << true << "wwDBGrid1";
        QTest::newRow("all contracts") << false << "wwDBGrid1";
        QTest::newRow("supplier contracts") << false << "DBGrid2";
        QTest::newRow("customer contracts") << false << "DBGrid4";
    }
    void view() {
        QFETCH(bool, empty);
        QFETCH(QString, grid);
        ShellFixture f;
        if (!empty)
            addPartners(f);
        QVERIFY(f.start());
        // DBGrid2 lives on the supplier tab and DBGrid4 on the customer tab. wwDBGrid1 is on the
        // all-contracts tab.
        ShellFixture::chooseTab(f.main(), grid == QLatin1String("DBGrid2")   ? 1
                                          : grid == QLatin1String("DBGrid4") ? 2
                                                                             : 0);
        f.modal.seen.clear();
        QString caption;
        f.modal.then([&](QDialog* editor) { caption = editor->windowTitle(); });
        auto* target = f.main().findChild<DBGrid*>(grid);
        if (empty) {
            // With no rows there is no row to aim at, so a fixed point inside the viewport is
            // double-clicked. The result must be a message and no editor.
            QTest::mouseDClick(target->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            QCOMPARE(f.dialogs().texts(), QStringList(QStringLiteral("对不起,记录为空.无法查看!")));
            QCOMPARE(f.dialogs().last().caption, QStringLiteral("Qintara合同管理系统"));
            QVERIFY(f.modal.seen.isEmpty());
            return;
        }
        ShellFixture::doubleClickRow(target, 0);
        QCOMPARE(f.modal.seen, QStringList(QStringLiteral("FormAddCom")));
        QCOMPARE(caption, QStringLiteral("合同查看"));
        QCOMPARE(f.dialogs().count(), 0);
    }

    void deleteContract_data() {
        QTest::addColumn<int>("answer");
        // The box is answered before the delete click. The Enter row shows that the default button
        // keeps the contract.
        QTest::newRow("yes") << int(Dialogs::Button::Yes);
        QTest::newRow("no") << int(Dialogs::Button::No);
        QTest::newRow("Enter keeps it") << int(Dialogs::Button::None);
    }
    void deleteContract() {
        QFETCH(int, answer);
        ShellFixture f;
        f.addContract(QStringLiteral("HT-001"));
        const int id = f.addContract(QStringLiteral("HT-002"));
        f.addContract(QStringLiteral("HT-003"));
        for (double amount : {100.0, 200.0, 300.0})
            f.addReceivable(id, amount);
        // The 3000-byte file is shown in the question as 3000 / 1024 ≈ 2.93, rounded to 2.9 KB
        // with one decimal.
        f.addStoredFile(id, QStringLiteral("合同.pdf"), QByteArray(3000, 'x'));
        QVERIFY(f.start());
        // Row 1 is HT-002, the contract that owns the receivables and the file, because the first
        // tab sorts by number.
        ShellFixture::clickRow(f.main().wwDBGrid1, 1);
        if (answer == int(Dialogs::Button::None))
            f.dialogs().pressEnter();
        else
            f.dialogs().answer(Dialogs::Button(answer));
        QTest::mouseClick(f.main().DelCompSBtn, Qt::LeftButton);
        QCOMPARE(f.dialogs().count(), 1);
        QCOMPARE(f.dialogs().last().caption, QStringLiteral("删除记录"));
        QCOMPARE(f.dialogs().last().text,
                 QStringLiteral("确定删除编号为：\r\nHT-002记录吗？\r\n“合同附件”中的 1 个文件（共 "
                                "2.9 KB）将一并删除，无法恢复。"));
        QCOMPARE(f.dialogs().last().icon, Dialogs::Icon::Question);
        QCOMPARE(f.dialogs().last().buttons, Dialogs::Button::Yes | Dialogs::Button::No);
        const bool deleted = answer == int(Dialogs::Button::Yes);
        // A confirmed delete also removes the contract's receivables, its file entry and the
        // file's parts. A refusal keeps all of them.
        QCOMPARE(f.count(QStringLiteral("AccountReceive"), QStringLiteral("CompactID = ?"), {id}),
                 deleted ? 0 : 3);
        QCOMPARE(f.count(QStringLiteral("CompactFile"), QStringLiteral("CompactID = ?"), {id}),
                 deleted ? 0 : 1);
        // Counted over the whole table, because only this contract has a stored file.
        QCOMPARE(f.count(QStringLiteral("CompactFilePart")), deleted ? 0 : 1);
        QCOMPARE(f.count(QStringLiteral("Compact"), QStringLiteral("合同编号 = 'HT-002'")),
                 deleted ? 0 : 1);
        QCOMPARE(f.count(QStringLiteral("Compact")), deleted ? 2 : 3);
        QCOMPARE(f.main().panelText(3), QStringLiteral("共有  %1  条记录").arg(deleted ? 2 : 3));
    }

    void deleteOnEmptyListAsksNothing() {
        ShellFixture f;
        QVERIFY(f.start());
        // With no contracts, the delete action asks nothing at all.
        f.main().N15->trigger();
        QCOMPARE(f.dialogs().count(), 0);
    }

    void downArrowOnLastRow() {
        ShellFixture f;
        for (const char* no : {"HT-001", "HT-002", "HT-003"})
            f.addContract(QString::fromUtf8(no));
        QVERIFY(f.start());
        DBGrid* grid = f.main().wwDBGrid1;
        ShellFixture::clickRow(grid, 2);
        // Down on the last row must not start a new record. The state stays Browse, the model
        // keeps three rows, and the current row stays on the last one.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(f.dm().TBCompacter->recNo(), 3);
        QCOMPARE(f.dm().TBCompacter->state(), DatasetState::Browse);
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->currentIndex().row(), 2);
    }

    // The list comes after each login on its first contract, scrolled to the top, whatever
    // contract the partners' order or the previous operator left it on.
    void loginStandsOnTheFirstContract() {
        ShellFixture f;
        f.addPartner(QStringLiteral("A01"), QStringLiteral("甲公司"), true, false);
        f.addPartner(QStringLiteral("B01"), QStringLiteral("乙公司"), true, false);
        // Padding to three digits (for example, 7 gives HT-007) makes text order match numeric
        // order. Only HT-040 belongs to A01, so the partners' order differs from the contracts'
        // order.
        for (int i = 1; i <= 80; ++i)
            f.addContract(QStringLiteral("HT-%1").arg(i, 3, 10, QLatin1Char('0')),
                          i == 40 ? QStringLiteral("A01") : QStringLiteral("B01"));
        QVERIFY(f.start());
        TfrmCompactManager& w = f.main();
        // the contract, the grid's current row, its top row, its scroll position
        const auto where = [&] {
            DBGrid* grid = w.wwDBGrid1;
            return QStringList{
                f.dm().TBCompacter->fieldByName(QStringLiteral("合同编号"))->asString(),
                QString::number(grid->currentIndex().row()), QString::number(grid->rowAt(0)),
                QString::number(grid->verticalScrollBar()->value())};
        };
        const QStringList first{"HT-001", "0", "0", "0"};
        QCOMPARE(where(), first);

        // Standing on row 70 before the switch of user gives the new login a position and scroll
        // to undo.
        ShellFixture::clickRow(w.wwDBGrid1, 70);
        f.modal.then([](QDialog* dialog) {
            QTest::mouseClick(static_cast<TCloseForm*>(dialog)->Button2, Qt::LeftButton);
        });
        f.modal.then(ShellFixture::login(QStringLiteral("管理员"), {}));
        QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        QCOMPARE(where(), first);
    }

    void refreshUnlinks() {
        ShellFixture f;
        addPartners(f);
        QVERIFY(f.start());
        ShellFixture::chooseTab(f.main(), 1);
        // Refreshing on the supplier tab brings back every contract in number order.
        f.main().N16->trigger();
        QCOMPARE(column(f.dm().TBCompacter, QStringLiteral("合同编号")),
                 QStringList({"HT-001", "HT-002", "HT-003", "HT-004", "HT-005"}));
        // The count panel keeps 2 from S01 on the supplier tab, although the list now holds five
        // contracts.
        QCOMPARE(f.main().panelText(3), QStringLiteral("共有  2  条记录")); // not rewritten
    }

    void gridsAsLaidOut() {
        ShellFixture f;
        QVERIFY(f.start());
        TfrmCompactManager& w = f.main();
        QStringList titles;
        for (int c = 0; c < w.wwDBGrid1->model()->columnCount(); ++c)
            titles << title(w.wwDBGrid1, c);
        QCOMPARE(titles, QStringList({"合同编号", "合同名称", "往来单位", "合同金额", "签订日期",
                                      "收付类型", "所属部门", "责任人"}));
        for (DBGrid* grid : {w.wwDBGrid1, w.DBGrid2, w.DBGrid4})
            QCOMPARE(grid->toolTip(), QStringLiteral("双击打开合同"));
        // Only the all-contracts grid uses a custom context menu. DBGrid2 keeps the default one.
        QCOMPARE(w.wwDBGrid1->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(w.DBGrid2->contextMenuPolicy(), Qt::DefaultContextMenu);
        QStringList tabs;
        for (int i = 0; i < w.PageControl1->count(); ++i)
            tabs << w.PageControl1->tabText(i);
        QCOMPARE(tabs, QStringList({"全部合同", "按供应商分类", "按客户分类", "在线产品信息"}));
        QStringList buttons;
        // Only actions shown as tool buttons are collected. Other toolbar actions add no entry to
        // the list.
        for (QAction* a : w.ToolBar1->actions())
            if (auto* b = qobject_cast<QToolButton*>(w.ToolBar1->widgetForAction(a)))
                buttons << b->text();
        QCOMPARE(buttons,
                 QStringList({"合同增加", "合同删除", "合同查找", "导出到Excel", "合同导入",
                              "应收款表", "应付款表", "合同提醒", "退出系统"}));
    }
};
QINTARA_TEST(TestContractList)
#include "tst_contractlist.moc"
