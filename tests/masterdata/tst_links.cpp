// What contracts name stays named: a partner or department that contracts use is not deleted, a
// new partner number or department name reaches its contracts and their history, and the
// logged-in operator keeps his rights and his name in the status bar through a rename.
#include "common/testregistry.h"
#include "components/dbgrid.h"
#include "contracts/tformaddcom.h"
#include "masterdata/tbumengli.h"
#include "masterdata/tquanxfrm.h"
#include "masterdata/twldanwei.h"
#include "masterdatafixture.h"
#include "money/moneywindow.h"
#include "register/tdmod.h"
#include "shell/tcloseform.h"
#include "shell/tfrmcompactmanager.h"
#include "shell/tlogin.h"

#include <QDate>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using State = MasterDataWindow::State;

namespace {

// Column indices in the main window's contract list (wwDBGrid1). They are used to read the partner
// name and department shown for each contract after a change.
const int PartnerColumn = 2;    // 往来单位 in the main window's list
const int DepartmentColumn = 6; // 所属部门

// The money window's partner page, one "number|name|count|amounts..." line per row.
QStringList partnerPage(QToolButton* opener, ShellFixture& f) {
    // rows is captured by reference and filled by the handler while the window opened by the click
    // below is up.
    QStringList rows;
    // The handler is registered before the click, so it is ready when the modal window opens.
    f.modal.then([&rows](QDialog* dialog) {
        auto* w = static_cast<MoneyWindow*>(dialog);
        QTabBar* bar = w->PageControl1->tabBar();
        // Clicking the center of tab 1 switches the money window to its partner page before the
        // grid is read.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        const QAbstractItemModel* m = w->wwDBGrid2->model();
        // Each cell is read through its display data and joined with '|', so two page readings can
        // be compared as plain strings.
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            rows << cells.join(u'|');
        }
        // SpeedButton2 ends the modal window, so the click on opener below can return.
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
    });
    // By the time this click returns, the handler has filled rows.
    QTest::mouseClick(opener, Qt::LeftButton);
    return rows;
}

// The sum of the page's amounts due (its fourth column).
double pageDue(const QStringList& rows) {
    double sum = 0;
    for (const QString& row : rows)
        sum += row.split(u'|').value(3).remove(u',').toDouble();
    return sum;
}

} // namespace

class TestMasterLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { f = std::make_unique<MasterDataFixture>(); }
    void cleanup() { f.reset(); }

    // KH001 with three contracts stays, with its contracts and the customer page's total; a
    // partner no contract names is deleted as before.
    void partnerInUseIsNotDeleted() {
        // Two customers, with the flags set the same way; only KH001 gets contracts.
        f->addPartner(QStringLiteral("KH001"), QStringLiteral("华东客户"), true, false);
        f->addPartner(QStringLiteral("KH002"), QStringLiteral("华南客户"), true, false);
        // Contracts HT-1 to HT-3 have amounts 100, 200 and 300, each with a receivable of the same
        // amount, so the page's due total is 100+200+300 = 600.
        for (int i = 1; i <= 3; ++i) {
            const int id = f->RegisterFixture::addContract(
                QStringLiteral("HT-%1").arg(i), QStringLiteral("销售"), QStringLiteral("KH001"),
                QStringLiteral("收款"), 100 * i);
            f->RegisterFixture::addReceivable(id, QDate(2026, 1, i), 100 * i, 10);
        }
        QVERIFY(f->start());
        // The page is read before any deletion, so it can be compared with the page afterwards.
        const QStringList before = partnerPage(f->main().SpeedButton4, *f);
        QCOMPARE(pageDue(before), 600.0);
        partners([this](TWLDanWei& w) {
            // Row 0 is KH001. Even with Yes queued, the only message is the refusal, so no delete
            // question is asked.
            ShellFixture::clickRow(w.wwDBGrid1, 0);
            f->dialogs().answer(Dialogs::Button::Yes);
            MasterDataFixture::click(w.Button2);
            QCOMPARE(
                f->dialogs().texts(),
                QStringList{QStringLiteral("编号为KH001的往来单位已被3份合同使用，不能删除！")});
            QCOMPARE(f->dialogs().last().caption, QStringLiteral("信息提示"));
            QCOMPARE(f->dialogs().last().icon, Dialogs::Icon::Information);
            QCOMPARE(MasterDataFixture::column(w.wwDBGrid1, 0),
                     QStringList({QStringLiteral("KH001"), QStringLiteral("KH002")}));
            QCOMPARE(w.state(), State::List);
            // The dialog log is cleared, so texts and last() below reflect only the second delete.
            f->dialogs().clear();
            ShellFixture::clickRow(w.wwDBGrid1, 1);
            f->dialogs().answer(Dialogs::Button::Yes);
            MasterDataFixture::click(w.Button2);
            // KH002 is used by no contract, so the delete question appears and the queued Yes
            // deletes it.
            QCOMPARE(f->dialogs().last().text, QStringLiteral("确定删除编号为：\r\nKH002记录吗？"));
            QCOMPARE(MasterDataFixture::column(w.wwDBGrid1, 0),
                     QStringList{QStringLiteral("KH001")});
        });
        // Only KH001 remains in the server table, and all three of its contracts still point to
        // it.
        QCOMPARE(f->count(QStringLiteral("server")), 1);
        QCOMPARE(f->count(QStringLiteral("Compact"), QStringLiteral("SCNum = 'KH001'")), 3);
        // Every contract in the main list still shows KH001's name.
        QCOMPARE(MasterDataFixture::column(f->main().wwDBGrid1, PartnerColumn),
                 QStringList(3, QStringLiteral("华东客户")));
        // KH002 had no instalments: the page keeps KH001's row as it was
        QVERIFY(before.first().startsWith(QStringLiteral("KH001|")));
        QCOMPARE(partnerPage(f->main().SpeedButton4, *f), QStringList{before.first()});
    }

    // GY005 with eleven contracts becomes GY005X: a number already taken is refused and
    // changes nothing; the new one reaches the contracts and the stamp-tax rate, and every
    // supplier keeps its count and totals.
    void renumberedPartnerKeepsItsContracts() {
        // Two suppliers. HT-01 to HT-11 go to GY005 and HT-12 to GY001, with zero-padded two-digit
        // numbers.
        f->addPartner(QStringLiteral("GY001"), QStringLiteral("北方钢铁"), false, true);
        f->addPartner(QStringLiteral("GY005"), QStringLiteral("南方铜业"), false, true);
        // Amounts are 1000*i for i from 1 to 12, so the due total is 1000*78 = 78000.
        for (int i = 1; i <= 12; ++i) {
            const QString partner = i == 12 ? QStringLiteral("GY001") : QStringLiteral("GY005");
            const int id = f->RegisterFixture::addContract(
                QStringLiteral("HT-%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("采购"), partner,
                QStringLiteral("付款"), 1000 * i);
            f->RegisterFixture::addPayable(id, QDate(2026, 3, i), 1000 * i, 100 * i);
        }
        // The stamp-tax row is keyed by partner number, so it must follow the renumbering.
        f->exec(QStringLiteral("INSERT INTO StampTax (SCNum, 印花税率) VALUES ('GY005', 0.0003)"));
        QVERIFY(f->start());
        // This list is not const, because its numbers are rewritten before the final comparison.
        QStringList before = partnerPage(f->main().SpeedButton6, *f);
        QCOMPARE(pageDue(before), 78000.0);
        // the supplier tab stands on GY005 meanwhile
        ShellFixture::chooseTab(f->main(), 1);
        ShellFixture::clickRow(f->main().DBGrid1, 1);
        QCOMPARE(f->main().panelText(3), QStringLiteral("共有  11  条记录"));
        partners([this](TWLDanWei& w) {
            // Row 1 is GY005. Button4 starts the change and Button5 confirms it.
            ShellFixture::clickRow(w.wwDBGrid1, 1);
            MasterDataFixture::click(w.Button4);
            // GY001 is already taken, so the change is refused. The window stays in Modifying and
            // GY005's contracts keep the old number.
            MasterDataFixture::type(w.DBEdit1, QStringLiteral("GY001"));
            MasterDataFixture::click(w.Button5);
            QCOMPARE(f->dialogs().texts(), QStringList{QStringLiteral("编号不可重名")});
            QCOMPARE(w.state(), State::Modifying);
            QCOMPARE(f->count(QStringLiteral("Compact"), QStringLiteral("SCNum = 'GY005'")), 11);
            // The corrected number is accepted without a new message, so the count stays at the
            // single refusal.
            MasterDataFixture::type(w.DBEdit1, QStringLiteral("GY005X"));
            MasterDataFixture::click(w.Button5);
            QCOMPARE(f->dialogs().count(), 1);
            QCOMPARE(w.state(), State::List);
            QCOMPARE(MasterDataFixture::column(w.wwDBGrid1, 0),
                     QStringList({QStringLiteral("GY001"), QStringLiteral("GY005X")}));
        });
        // All 11 contracts move to GY005X, and none is left on GY005.
        QCOMPARE(f->count(QStringLiteral("Compact"), QStringLiteral("SCNum = 'GY005X'")), 11);
        QCOMPARE(f->count(QStringLiteral("Compact"), QStringLiteral("SCNum = 'GY005'")), 0);
        QCOMPARE(f->stored(QStringLiteral("SELECT SCNum FROM StampTax")),
                 QVariant(QStringLiteral("GY005X")));
        // The main window's supplier list shows the new number, and the detail grid, DBGrid2,
        // still follows the selection: 1 contract for GY001, 11 for GY005X.
        QCOMPARE(MasterDataFixture::column(f->main().DBGrid1, 0),
                 QStringList({QStringLiteral("GY001"), QStringLiteral("GY005X")}));
        QCOMPARE(f->main().DBGrid2->model()->rowCount(), 11);
        QCOMPARE(f->main().panelText(3), QStringLiteral("共有  11  条记录"));
        ShellFixture::clickRow(f->main().DBGrid1, 0);
        QCOMPARE(f->main().DBGrid2->model()->rowCount(), 1);
        ShellFixture::clickRow(f->main().DBGrid1, 1);
        QCOMPARE(f->main().DBGrid2->model()->rowCount(), 11);
        // In the contract list, 11 rows still show 南方铜业 and 1 shows 北方钢铁.
        ShellFixture::chooseTab(f->main(), 0);
        const QStringList names = MasterDataFixture::column(f->main().wwDBGrid1, PartnerColumn);
        QCOMPARE(names.count(QStringLiteral("南方铜业")), 11);
        QCOMPARE(names.count(QStringLiteral("北方钢铁")), 1);
        // HT-03 belongs to GY005X, and its stamp-tax rate 0.0003 is still found through the new
        // number.
        Dataset* contracts = f->dm().TBCompacter;
        QVERIFY(contracts->locate(QStringLiteral("合同编号"), QStringLiteral("HT-03")));
        QCOMPARE(contracts->value(QStringLiteral("印花税率")).toDouble(), 0.0003);
        // Only the number part of GY005's row is rewritten. The page must otherwise match, so
        // counts and totals are unchanged.
        before.replaceInStrings(QStringLiteral("GY005|"), QStringLiteral("GY005X|"));
        QCOMPARE(partnerPage(f->main().SpeedButton6, *f), before);
    }

    // From a contract being edited, the partner's number that contracts use waits for that
    // contract: its pending row could not follow the new number.
    void renumberWhileAContractIsEdited() {
        // One customer with one contract, which makes KH001 a number in use.
        f->addPartner(QStringLiteral("KH001"), QStringLiteral("华东客户"), true, false);
        f->addContract(QStringLiteral("HT-1"), QStringLiteral("KH001"));
        QVERIFY(f->start());
        // A new contract is open in TFormAddCom, and its Button10 opens the partner window from
        // there.
        f->inNewContract([this](TFormAddCom& e) {
            f->inWindow<TWLDanWei>(e.Button10, [this](TWLDanWei& w) {
                ShellFixture::clickRow(w.wwDBGrid1, 0);
                MasterDataFixture::click(w.Button4);
                MasterDataFixture::type(w.DBEdit1, QStringLiteral("KH001X"));
                MasterDataFixture::click(w.Button5);
                // The renumbering is refused with this message, and the window stays in Modifying.
                QCOMPARE(f->dialogs().texts(),
                         QStringList{QStringLiteral("合同正在编辑，请先保存或取消该合同，再修改合"
                                                    "同所用的往来单位编号。")});
                QCOMPARE(w.state(), State::Modifying);
                // Button6 cancels the change. Then the partner window and the contract form are
                // closed.
                MasterDataFixture::click(w.Button6);
                w.close();
            });
            e.close();
        });
        // Both the partner and its contract keep the old number KH001.
        QCOMPARE(f->count(QStringLiteral("server"), QStringLiteral("ScNum = 'KH001'")), 1);
        QCOMPARE(f->count(QStringLiteral("Compact"), QStringLiteral("SCNum = 'KH001'")), 1);
    }

    // A department named by contracts is not deleted; its new name reaches them.
    void departmentInUse() {
        // addContract(number) takes no department, so both contracts are set to 销售部 afterwards by
        // UPDATE.
        f->exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('财务部'), ('销售部')"));
        for (const char* number : {"HT-1", "HT-2"}) {
            const int id = f->addContract(QString::fromUtf8(number));
            f->exec(QStringLiteral("UPDATE Compact SET 所属部门 = '销售部' WHERE CompactID = ?"),
                    {id});
        }
        QVERIFY(f->start());
        departments([this](TBuMenGLi& w) {
            // Row 1 is 销售部. Despite the queued Yes, only the refusal appears, and it names the 2
            // contracts.
            ShellFixture::clickRow(w.DBGrid1, 1);
            f->dialogs().answer(Dialogs::Button::Yes);
            MasterDataFixture::click(w.Button2);
            QCOMPARE(f->dialogs().texts(),
                     QStringList{QStringLiteral("名为销售部的部门已被2份合同使用，不能删除！")});
            QCOMPARE(f->dialogs().last().caption, QStringLiteral("信息提示"));
            QCOMPARE(w.dataset()->recordCount(), 2);
            // The dialog log is cleared, so the rename below can be checked to show no message.
            f->dialogs().clear();
            // Button5 renames 销售部 to 市场部, which keeps its place after 财务部 in the grid.
            MasterDataFixture::click(w.Button5);
            MasterDataFixture::type(w.Edit1, QStringLiteral("市场部"));
            MasterDataFixture::click(w.Button4);
            QCOMPARE(f->dialogs().count(), 0);
            QCOMPARE(w.state(), State::List);
            QCOMPARE(MasterDataFixture::column(w.DBGrid1, 0),
                     QStringList({QStringLiteral("财务部"), QStringLiteral("市场部")}));
        });
        // Both contracts now store 市场部, and the history check below expects one row per contract.
        QCOMPARE(f->count(QStringLiteral("Compact"), QStringLiteral("所属部门 = '市场部'")), 2);
        // each contract's history says so
        QCOMPARE(f->count(QStringLiteral("CompactHistory"),
                          QStringLiteral("操作 = '修改' AND 字段 = '所属部门' AND 原值 = '销售部' "
                                         "AND 新值 = '市场部' AND 操作员 = '管理员'")),
                 2);
        // The main contract list shows the new department name on both contracts.
        QCOMPARE(MasterDataFixture::column(f->main().wwDBGrid1, DepartmentColumn),
                 QStringList(2, QStringLiteral("市场部")));
        // the department no contract names goes as before
        departments([this](TBuMenGLi& w) {
            // Row 0, 财务部, is not used by any contract, so the queued Yes deletes it.
            ShellFixture::clickRow(w.DBGrid1, 0);
            f->dialogs().answer(Dialogs::Button::Yes);
            MasterDataFixture::click(w.Button2);
            QCOMPARE(MasterDataFixture::column(w.DBGrid1, 0),
                     QStringList{QStringLiteral("市场部")});
        });
        QCOMPARE(f->count(QStringLiteral("Department")), 1);
    }

    // 管理员 renamed to 管理员2 while logged in: the status bar follows at once, the guarded
    // commands stay open to him, and he logs in again under the new name.
    void renamedOperatorKeepsHisRights() {
        // One contract gives the guarded delete command something to act on.
        f->addContract(QStringLiteral("HT-1"));
        QVERIFY(f->start());
        operators([this](Tquanxfrm& w) {
            ShellFixture::clickRow(w.wwDBGrid1, 0);
            // In the operator window, Button2 starts the change and Button5 confirms it.
            MasterDataFixture::click(w.Button2);
            MasterDataFixture::type(w.DBEdit1, QStringLiteral("管理员2"));
            MasterDataFixture::click(w.Button5);
            QCOMPARE(w.state(), State::List);
        });
        // The Operator table's only row now stores 管理员2.
        QCOMPARE(f->stored(QStringLiteral("SELECT OperatorName FROM Operator")),
                 QVariant(QStringLiteral("管理员2")));
        // A delete question appearing, answered No, shows the guarded command is still open to
        // him. The contract stays.
        f->dialogs().answer(Dialogs::Button::No);
        MasterDataFixture::click(f->main().DelCompSBtn);
        QCOMPARE(f->dialogs().texts(),
                 QStringList{QStringLiteral("确定删除编号为：\r\nHT-1记录吗？")});
        QCOMPARE(f->count(QStringLiteral("Compact")), 1);
        QCOMPARE(f->main().panelText(2), QStringLiteral("操作员：管理员2"));
        // seen is cleared so only the next modal window is recorded. The handler closes it, and N6
        // must still open quanxfrm.
        f->modal.seen.clear();
        f->modal.then([](QDialog* dialog) { dialog->close(); });
        f->main().N6->trigger();
        QCOMPARE(f->modal.seen, QStringList{QStringLiteral("quanxfrm")});

        // Closing the main window first shows TCloseForm, whose Button2 is clicked. The login
        // dialog is then answered as 管理员2 with an empty password.
        f->modal
            .then([](QDialog* dialog) {
                MasterDataFixture::click(static_cast<TCloseForm*>(dialog)->Button2);
            })
            .then(ShellFixture::login(QStringLiteral("管理员2"), QString()));
        f->main().close();
        // After the new login, the status bar and CurUserName show 管理员2. The single dialog is
        // still the earlier delete question.
        QCOMPARE(f->main().panelText(2), QStringLiteral("操作员：管理员2"));
        QCOMPARE(f->loginDialog().CurUserName, QStringLiteral("管理员2"));
        QCOMPARE(f->dialogs().count(), 1);
    }

private:
    // Each helper opens its window through the main menu: N7 for partners, N8 for departments, N6
    // for operators.
    void partners(const MasterDataFixture::Steps<TWLDanWei>& steps) {
        f->inWindow<TWLDanWei>(f->main().N7, steps);
    }
    void departments(const MasterDataFixture::Steps<TBuMenGLi>& steps) {
        f->inWindow<TBuMenGLi>(f->main().N8, steps);
    }
    void operators(const MasterDataFixture::Steps<Tquanxfrm>& steps) {
        f->inWindow<Tquanxfrm>(f->main().N6, steps);
    }

    // Owned fixture: created in init, destroyed in cleanup.
    std::unique_ptr<MasterDataFixture> f;
};

QINTARA_TEST(TestMasterLinks)
#include "tst_links.moc"
