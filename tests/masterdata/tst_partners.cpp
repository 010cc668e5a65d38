// The partners window: proposals, the checks at 确定, cancel and close, delete, pick mode.
#include "common/testregistry.h"
#include "components/dbgrid.h"
#include "contracts/tformaddcom.h"
#include "masterdata/checkcolumndelegate.h"
#include "masterdata/twldanwei.h"
#include "masterdatafixture.h"
#include "register/tdmod.h"
#include "shell/appcontext.h"
#include "shell/tfrmcompactmanager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

using State = MasterDataWindow::State;

// Each slot drives TWLDanWei, opened from the main window or from a new contract's Button10, then
// checks the server table, the grids or the contract editor.
class TestPartners : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init before each test function and each data row, and cleanup after it, so every
    // case starts from a fresh fixture with its own queued answers and records.
    void init() { f = std::make_unique<MasterDataFixture>(); }
    void cleanup() { f.reset(); }

    void noPartnersAtAll() {
        QVERIFY(f->start());
        partners([this](TWLDanWei& w) {
            MasterDataFixture::click(w.Button2); // 删除: nothing to ask about
            QCOMPARE(f->dialogs().count(), 0);
            // With no partner stored, Button1 has nothing to propose from, so the number box stays
            // empty and the save fails on the number check, with focus sent back to DBEdit1.
            MasterDataFixture::click(w.Button1);
            QCOMPARE(w.DBEdit1->text(), QString());
            MasterDataFixture::type(w.DBEdit2, QStringLiteral("华东公司"));
            MasterDataFixture::click(w.Button5);
            QCOMPARE(f->dialogs().texts(), QStringList{QStringLiteral("往来单位编号不能为空！")});
            QCOMPARE(f->dialogs().last().caption, QStringLiteral("信息提示"));
            QCOMPARE(f->dialogs().last().icon, Dialogs::Icon::Information);
            QCOMPARE(w.state(), State::Adding);
            QCOMPARE(w.focusWidget(), w.DBEdit1);
            // Button6 cancels the failed add and returns to the list.
            MasterDataFixture::click(w.Button6);
            // 修改 with nothing to modify starts a new partner, without a proposal
            MasterDataFixture::click(w.Button4);
            QCOMPARE(w.state(), State::Adding);
            QCOMPARE(w.DBEdit1->text(), QString());
            MasterDataFixture::type(w.DBEdit1, QStringLiteral("KH01"));
            MasterDataFixture::type(w.DBEdit2, QStringLiteral("华东公司"));
            MasterDataFixture::click(w.Button5);
            QCOMPARE(w.state(), State::List);
        });
        // Only the second attempt is stored, as KH01 with its name.
        QCOMPARE(f->count(QStringLiteral("server")), 1);
        QCOMPARE(f->stored(QStringLiteral("SELECT ScName FROM server WHERE ScNum = 'KH01'")),
                 QVariant(QStringLiteral("华东公司")));
    }

    // Each row lists the stored numbers and the number Button1 must propose: the trailing digit
    // run of the last number in text order is raised by one, keeping its width, and a number with
    // no trailing digits gets 1 appended.
    void proposal_data() {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("proposed");
        // GY009 sorts last; 009 plus one keeps three digits and gives 010.
        QTest::newRow("GY009") << QStringList{"GY001", "GY009"} << "GY010";
        // As text GY100A sorts before GY99, so GY99 is taken and 99 grows to 100.
        QTest::newRow("GY99") << QStringList{"GY99", "GY100A"} << "GY100";
        QTest::newRow("华东") << QStringList{"华东"} << "华东1";
        // A7B12 sorts after A7B09; only the trailing run 12 counts, and the 7 inside the prefix is
        // kept.
        QTest::newRow("A7B12") << QStringList{"A7B12", "A7B09"} << "A7B13";
        QTest::newRow("GYS-") << QStringList{"GYS-"} << "GYS-1";
        // The largest run that is still raised; proposalBeyondTheRange shows that one more is
        // refused.
        QTest::newRow("largest run") << QStringList{"GY2147483646"} << "GY2147483647";
    }
    void proposal() {
        QFETCH(QStringList, numbers);
        QFETCH(QString, proposed);
        for (const QString& n : numbers)
            f->addPartner(n, QStringLiteral("单位") + n, true, false);
        QVERIFY(f->start());
        partners([&](TWLDanWei& w) {
            MasterDataFixture::click(w.Button1);
            // The proposal is in the number box as soon as Button1 is clicked, and saving it
            // raises no dialog.
            QCOMPARE(w.DBEdit1->text(), proposed);
            MasterDataFixture::type(w.DBEdit2, QStringLiteral("新单位"));
            MasterDataFixture::click(w.Button5);
            QCOMPARE(f->dialogs().count(), 0);
        });
        QCOMPARE(f->stored(QStringLiteral("SELECT ScName FROM server WHERE ScNum = ?"), {proposed}),
                 QVariant(QStringLiteral("新单位")));
    }

    // A digit run the rule cannot count on, or a next number too long for the field: the clear
    // message, and nothing starts.
    void proposalBeyondTheRange_data() {
        QTest::addColumn<QString>("last");
        QTest::newRow("beyond 2147483646") << "GY2147483647";
        // ABCDEFGHIJKLMN9999 is 18 characters; its next number, ending 10000, would be 19, one
        // more than the field holds.
        QTest::newRow("beyond 18 bytes") << "ABCDEFGHIJKLMN9999";
    }
    void proposalBeyondTheRange() {
        QFETCH(QString, last);
        f->addPartner(last, QStringLiteral("大号单位"), true, false);
        QVERIFY(f->start());
        partners([this](TWLDanWei& w) {
            // The refusal comes at Button1 itself: no edit layout appears, the dataset stays in
            // Browse, and only the one stored partner exists afterwards.
            MasterDataFixture::click(w.Button1);
            QCOMPARE(f->dialogs().texts(),
                     QStringList{
                         QStringLiteral("往来单位编号无法自动递增，请先修改最大的往来单位编号。")});
            QCOMPARE(w.state(), State::List);
            QVERIFY(!w.isEditLayout() && w.buttonBar()->isVisible());
            QCOMPARE(w.dataset()->state(), DatasetState::Browse);
        });
        QCOMPARE(f->count(QStringLiteral("server")), 1);
    }

    // Text order puts 9 after 10: the proposal 10 exists, the store refuses it, the user mends it.
    void textOrderProposesAnExistingNumber() {
        // Stored 10 and 9; as text 9 sorts last, so its run proposes 10, which already exists.
        f->addPartner(QStringLiteral("10"), QStringLiteral("十号"), true, false);
        f->addPartner(QStringLiteral("9"), QStringLiteral("九号"), true, false);
        QVERIFY(f->start());
        partners([this](TWLDanWei& w) {
            MasterDataFixture::click(w.Button1);
            QCOMPARE(w.DBEdit1->text(), QStringLiteral("10"));
            // the list still shows the partners as stored, the last one included, and the new
            // one after them
            QCOMPARE(MasterDataFixture::column(w.wwDBGrid1, 1),
                     QStringList({QStringLiteral("十号"), QStringLiteral("九号"), QString()}));
            MasterDataFixture::type(w.DBEdit2, QStringLiteral("新单位"));
            MasterDataFixture::click(w.Button5);
            // The duplicate is caught at the save, and the typed name is kept, so only the number
            // needs changing.
            QCOMPARE(f->dialogs().texts(), QStringList{QStringLiteral("编号不可重名")});
            QCOMPARE(f->dialogs().last().caption, QStringLiteral("Qintara合同管理系统"));
            QCOMPARE(w.state(), State::Adding);
            QVERIFY(w.isEditLayout());
            QCOMPARE(w.dataset()->state(), DatasetState::Insert);
            QCOMPARE(w.DBEdit2->text(), QStringLiteral("新单位"));
            // 11 is free; after the save the list is read again in text order, putting 11 between
            // 10 and 9.
            MasterDataFixture::type(w.DBEdit1, QStringLiteral("11"));
            MasterDataFixture::click(w.Button5);
            QCOMPARE(w.state(), State::List);
            // the list, re-read, shows the new partner in number order
            QCOMPARE(
                MasterDataFixture::column(w.wwDBGrid1, 0),
                QStringList({QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("9")}));
        });
        QCOMPARE(f->count(QStringLiteral("server")), 3);
    }

    // The boxes are checked without their blanks; the register gets the texts as typed.
    void blanks_data() {
        // Each row gives the typed number and name, the message expected, and the objectName of
        // the box that must get focus; an empty message means the save succeeds.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("number of blanks") << "   "
                                          << "甲公司"
                                          << "往来单位编号不能为空！"
                                          << "DBEdit1";
        QTest::newRow("name of blanks") << "A1"
                                        << "  "
                                        << "往来单位名称不能为空！"
                                        << "DBEdit2";
        QTest::newRow("no name") << "A1"
                                 << ""
                                 << "往来单位名称不能为空！"
                                 << "DBEdit2";
        // Blanks around both texts pass the checks; blanks() then finds the row under the number
        // as typed, ' A1 ', holding ' 甲公司 '.
        QTest::newRow("blanks around") << " A1 "
                                       << " 甲公司 "
                                       << ""
                                       << "";
    }
    void blanks() {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QVERIFY(f->start());
        partners([&](TWLDanWei& w) {
            MasterDataFixture::click(w.Button1);
            MasterDataFixture::type(w.DBEdit1, number);
            MasterDataFixture::type(w.DBEdit2, name);
            MasterDataFixture::click(w.Button5);
            if (message.isEmpty()) {
                QCOMPARE(f->dialogs().count(), 0);
                QCOMPARE(w.state(), State::List);
                return;
            }
            QCOMPARE(f->dialogs().texts(), QStringList{message});
            // Focus goes to the box whose check failed, compared by objectName so the data table
            // can name it as text.
            QCOMPARE(w.focusWidget()->objectName(), focus);
            QCOMPARE(w.state(), State::Adding);
        });
        // On success the row is found by the number exactly as typed; on failure the table must
        // hold no partner.
        if (message.isEmpty())
            QCOMPARE(
                f->stored(QStringLiteral("SELECT ScName FROM server WHERE ScNum = ?"), {number}),
                QVariant(name));
        else
            QCOMPARE(f->count(QStringLiteral("server")), 0);
    }

    // Each box stores what it shows: ticked 1, unticked 0, never a value left unset; the list
    // and the next 修改 show the same.
    void checkBoxesStoreWhatTheyShow_data() {
        QTest::addColumn<bool>("modify"); // the stored partner, whose flags were never set
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("stored"); // 客户/供应商
        // stored is the expected 客户/供应商 text; its first and last characters also give the ticks
        // expected in the grid and in the next 修改.
        QTest::newRow("added, none ticked") << false << QStringList() << "0/0";
        QTest::newRow("added, 客户") << false << QStringList{"客户"} << "1/0";
        QTest::newRow("added, 供应商") << false << QStringList{"供应商"} << "0/1";
        QTest::newRow("added, both") << false << QStringList{"客户", "供应商"} << "1/1";
        // Ticking a box twice leaves it unticked, and it must store 0, not leave the value unset.
        QTest::newRow("added, ticked and unticked")
            << false << QStringList{"供应商", "供应商"} << "0/0";
        QTest::newRow("modified, none ticked") << true << QStringList() << "0/0";
        QTest::newRow("modified, 客户") << true << QStringList{"客户"} << "1/0";
    }
    void checkBoxesStoreWhatTheyShow() {
        QFETCH(bool, modify);
        QFETCH(QStringList, clicks);
        QFETCH(QString, stored);
        // The raw INSERT leaves both flags unset on GY001, so the modified rows check that a save
        // writes 0 over them; when adding, Button1 proposes GY002 from GY001.
        f->exec(QStringLiteral("INSERT INTO server (ScNum, ScName) VALUES ('GY001', '北方钢铁')"));
        const QString number = modify ? QStringLiteral("GY001") : QStringLiteral("GY002");
        const bool customer = stored.startsWith(u'1');
        const bool supplier = stored.endsWith(u'1');
        QVERIFY(f->start());
        partners([&](TWLDanWei& w) {
            // Button4 modifies GY001 and Button1 adds; either way both boxes start unticked, even
            // with the stored flags unset.
            MasterDataFixture::click(modify ? w.Button4 : w.Button1);
            QCOMPARE(w.DBEdit1->text(), number);
            QVERIFY(!w.DBCheckBox1->isChecked() && !w.DBCheckBox2->isChecked());
            // Only the new partner needs a name; the modified one keeps 北方钢铁.
            if (!modify)
                MasterDataFixture::type(w.DBEdit2, QStringLiteral("华东客户"));
            for (const QString& box : clicks)
                MasterDataFixture::click(box == QStringLiteral("客户") ? w.DBCheckBox1
                                                                       : w.DBCheckBox2);
            MasterDataFixture::click(w.Button5);
            QCOMPARE(f->dialogs().count(), 0);
            QCOMPARE(w.state(), State::List);
            const QAbstractItemModel* model = w.wwDBGrid1->model();
            // The row is found by its number in column 0; grid columns 6 and 7 show the 客户 and 供应商
            // ticks.
            const int row = MasterDataFixture::column(w.wwDBGrid1, 0).indexOf(number);
            QCOMPARE(CheckColumnDelegate::isTicked(model->index(row, 6)), customer);
            QCOMPARE(CheckColumnDelegate::isTicked(model->index(row, 7)), supplier);
        });
        // coalesce spells an unset flag as NULL, so 0/0 proves that both flags were written.
        QCOMPARE(f->stored(QStringLiteral("SELECT coalesce(CAST(客户 AS TEXT), 'NULL') || '/' || "
                                          "coalesce(CAST(供应商 AS TEXT), 'NULL') FROM server "
                                          "WHERE ScNum = ?"),
                           {number}),
                 QVariant(stored));
        // A second opening selects the row with a real mouse click and enters 修改, checking that
        // the boxes reload the stored ticks; Button6 leaves without saving.
        partners([&](TWLDanWei& w) {
            DBGrid* grid = w.wwDBGrid1;
            const int row = MasterDataFixture::column(grid, 0).indexOf(number);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(row, 0)).center());
            MasterDataFixture::click(w.Button4);
            QCOMPARE(w.DBEdit1->text(), number);
            QCOMPARE(w.DBCheckBox1->isChecked(), customer);
            QCOMPARE(w.DBCheckBox2->isChecked(), supplier);
            MasterDataFixture::click(w.Button6);
        });
    }

    void cancelLeavesThePartners() {
        f->addPartner(QStringLiteral("GY001"), QStringLiteral("北方钢铁"), false, true);
        QVERIFY(f->start());
        partners([this](TWLDanWei& w) {
            // Cancel after Button1 drops the new row and leaves one record; cancel after 修改
            // restores both the name and the 客户 tick that the edit had changed.
            MasterDataFixture::click(w.Button1);
            MasterDataFixture::type(w.DBEdit2, QStringLiteral("新单位"));
            MasterDataFixture::click(w.Button6);
            QCOMPARE(w.state(), State::List);
            QCOMPARE(w.dataset()->recordCount(), 1);
            MasterDataFixture::click(w.Button4);
            QCOMPARE(w.state(), State::Modifying);
            MasterDataFixture::type(w.DBEdit2, QStringLiteral("改名"));
            MasterDataFixture::click(w.DBCheckBox1);
            MasterDataFixture::click(w.Button6);
            QCOMPARE(w.DBEdit2->text(), QStringLiteral("北方钢铁"));
            QVERIFY(!w.DBCheckBox1->isChecked());
            QCOMPARE(MasterDataFixture::column(w.wwDBGrid1, 1),
                     QStringList{QStringLiteral("北方钢铁")});
        });
        QCOMPARE(f->count(QStringLiteral("server")), 1);
        // coalesce reads an unset 客户 as 0, so this checks that the stored name and flag are
        // unchanged.
        QCOMPARE(f->stored(QStringLiteral("SELECT ScName || '/' || coalesce(客户, 0) FROM server")),
                 QVariant(QStringLiteral("北方钢铁/0")));
    }

    // The title-bar close while adding drops the row; the next showing starts with the list.
    void closingWhileAdding() {
        QVERIFY(f->start());
        partners([](TWLDanWei& w) {
            MasterDataFixture::click(w.Button1);
            MasterDataFixture::type(w.DBEdit1, QStringLiteral("KH9"));
            MasterDataFixture::type(w.DBEdit2, QStringLiteral("丢弃"));
            w.close();
        });
        // Nothing was stored for KH9.
        QCOMPARE(f->count(QStringLiteral("server")), 0);
        // The next opening must show the list layout, not resume the add that was closed.
        partners([](TWLDanWei& w) {
            QCOMPARE(w.state(), State::List);
            QVERIFY(w.buttonBar()->isVisible() && !w.editPanel()->isVisible());
            QVERIFY(w.wwDBGrid1->isEnabled());
            QCOMPARE(w.dataset()->state(), DatasetState::Browse);
        });
    }

    void deleteAsksWithTheNumberOnItsOwnLine() {
        f->addPartner(QStringLiteral("GY001"), QStringLiteral("北方钢铁"), false, true);
        f->addPartner(QStringLiteral("KH001"), QStringLiteral("华东客户"), true, false);
        // HT-1 belongs to KH001, not to GY001, which is deleted below.
        f->addContract(QStringLiteral("HT-1"), QStringLiteral("KH001"));
        QVERIFY(f->start());
        partners([this](TWLDanWei& w) {
            // locate selects GY001 by ScNum; the first answer, No, must show the question and keep
            // both records.
            w.dataset()->locate(QStringLiteral("ScNum"), QStringLiteral("GY001"));
            f->dialogs().answer(Dialogs::Button::No);
            MasterDataFixture::click(w.Button2);
            // The question puts \r\n before the number so that it stands on its own line, and
            // offers Yes and No only.
            QCOMPARE(f->dialogs().last().caption, QStringLiteral("删除记录"));
            QCOMPARE(f->dialogs().last().text, QStringLiteral("确定删除编号为：\r\nGY001记录吗？"));
            QCOMPARE(f->dialogs().last().icon, Dialogs::Icon::Question);
            QCOMPARE(f->dialogs().last().buttons, Dialogs::Button::Yes | Dialogs::Button::No);
            QCOMPARE(w.dataset()->recordCount(), 2);
            f->dialogs().answer(Dialogs::Button::Yes);
            MasterDataFixture::click(w.Button2);
            QCOMPARE(MasterDataFixture::column(w.wwDBGrid1, 0),
                     QStringList{QStringLiteral("KH001")});
        });
        // the other partner's contract keeps it
        f->dm().TBCompacter->first();
        QCOMPARE(f->dm().TBCompacter->value(QStringLiteral("往来单位")),
                 QVariant(QStringLiteral("华东客户")));
    }

    // Added and renamed partners show in the main window's partner tab at once.
    void partnerTabFollows() {
        f->addPartner(QStringLiteral("GY001"), QStringLiteral("北方钢铁"), false, true);
        QVERIFY(f->start());
        // Index 1 of PageControl1 is the partner tab, whose DBGrid1 is read at the end.
        f->main().PageControl1->setCurrentIndex(1);
        partners([](TWLDanWei& w) {
            // Button4 renames GY001, then Button1 adds a partner with DBCheckBox2, the 供应商 box,
            // ticked; the tab grid must show both names without being reopened.
            MasterDataFixture::click(w.Button4);
            MasterDataFixture::type(w.DBEdit2, QStringLiteral("北方特钢"));
            MasterDataFixture::click(w.Button5);
            MasterDataFixture::click(w.Button1);
            MasterDataFixture::type(w.DBEdit2, QStringLiteral("南方铜业"));
            MasterDataFixture::click(w.DBCheckBox2);
            MasterDataFixture::click(w.Button5);
        });
        QCOMPARE(MasterDataFixture::column(f->main().DBGrid1, 1),
                 QStringList({QStringLiteral("北方特钢"), QStringLiteral("南方铜业")}));
    }

    // A deleted supplier leaves the tab; the contracts and the count follow the next one.
    void partnerTabAfterADelete() {
        f->addPartner(QStringLiteral("GY001"), QStringLiteral("北方钢铁"), false, true);
        f->addPartner(QStringLiteral("GY002"), QStringLiteral("南方铜业"), false, true);
        f->addContract(QStringLiteral("HT-3"), QStringLiteral("GY002"));
        QVERIFY(f->start());
        f->main().PageControl1->setCurrentIndex(1);
        // Panel 3 reads zero before the delete; after it, the same panel reads one, matching HT-3.
        QCOMPARE(f->main().panelText(3), QStringLiteral("共有  0  条记录"));
        partners([this](TWLDanWei& w) {
            w.dataset()->locate(QStringLiteral("ScNum"), QStringLiteral("GY001"));
            f->dialogs().answer(Dialogs::Button::Yes);
            MasterDataFixture::click(w.Button2);
        });
        QCOMPARE(MasterDataFixture::column(f->main().DBGrid1, 0),
                 QStringList{QStringLiteral("GY002")});
        QCOMPARE(MasterDataFixture::column(f->main().DBGrid2, 0),
                 QStringList{QStringLiteral("HT-3")});
        QCOMPARE(f->main().panelText(3), QStringLiteral("共有  1  条记录"));
    }

    // Pick mode: the double-click writes the partner into the contract and focuses the box; a
    // partner added on the way can be picked at once.
    void pickIntoTheContract() {
        f->addPartner(QStringLiteral("GY001"), QStringLiteral("北方钢铁"), false, true);
        f->addPartner(QStringLiteral("KH001"), QStringLiteral("华东客户"), true, false);
        QVERIFY(f->start());
        // The partners window is opened from the contract editor's Button10, so Biaoji is set and
        // the grid shows the pick tooltip.
        f->inNewContract([this](TFormAddCom& e) {
            f->inWindow<TWLDanWei>(e.Button10, [](TWLDanWei& w) {
                QVERIFY(w.Biaoji);
                QCOMPARE(w.wwDBGrid1->toolTip(), QStringLiteral("双击即可选中该单位名称"));
                MasterDataFixture::click(w.Button1);
                // KH002 follows from KH001, the last number in text order.
                QCOMPARE(w.DBEdit1->text(), QStringLiteral("KH002"));
                MasterDataFixture::type(w.DBEdit2, QStringLiteral("新客户"));
                MasterDataFixture::click(w.Button5);
                QCOMPARE(MasterDataFixture::column(w.wwDBGrid1, 0),
                         QStringList({QStringLiteral("GY001"), QStringLiteral("KH001"),
                                      QStringLiteral("KH002")}));
                // Double-clicking row 2, the new KH002, hides the window and hands the partner to
                // the editor.
                MasterDataFixture::doubleClickRow(w.wwDBGrid1, 2);
                QVERIFY(!w.isVisible());
            });
            QCOMPARE(e.DBLookupComboBox1->currentText(), QStringLiteral("新客户"));
            QCOMPARE(e.focusWidget(), e.DBLookupComboBox1);
            // The editor's box shows the name, while the contract record holds the number in
            // SCNum.
            QCOMPARE(f->dm().TBCompacter->value(QStringLiteral("SCNum")),
                     QVariant(QStringLiteral("KH002")));
            MasterDataFixture::type(e.DBEdit1, QStringLiteral("HT-1"));
            MasterDataFixture::type(e.DBEdit2, QStringLiteral("设备销售"));
            // One Down key picks an entry in DBComboBox1; with the other boxes filled, the save
            // raises no dialog.
            e.DBComboBox1->setFocus();
            QTest::keyClick(e.DBComboBox1, Qt::Key_Down);
            MasterDataFixture::type(e.DBEdit5, QStringLiteral("100"));
            MasterDataFixture::click(e.Button2);
            QCOMPARE(f->dialogs().texts(), QStringList());
        });
        // The stored contract keeps KH002, a partner added and picked in the same session.
        QCOMPARE(f->stored(QStringLiteral("SELECT SCNum FROM Compact")),
                 QVariant(QStringLiteral("KH002")));
    }

    // A partner renamed in pick mode shows under its new name in the editor's box at once.
    void renamedPartnerInTheEditorsBox() {
        f->addPartner(QStringLiteral("KH001"), QStringLiteral("华东客户"), true, false);
        QVERIFY(f->start());
        f->inNewContract([this](TFormAddCom& e) {
            f->inWindow<TWLDanWei>(e.Button10, [](TWLDanWei& w) {
                MasterDataFixture::click(w.Button4);
                MasterDataFixture::type(w.DBEdit2, QStringLiteral("华东新客户"));
                MasterDataFixture::click(w.Button5);
                w.close();
            });
            // The old name is gone and the new one is present, so the box was refreshed from the
            // renamed partner.
            QVERIFY(e.DBLookupComboBox1->findText(QStringLiteral("华东新客户")) >= 0);
            QCOMPARE(e.DBLookupComboBox1->findText(QStringLiteral("华东客户")), -1);
        });
    }

    // Opened from the main window, Biaoji is false and the grid has no tooltip, so a double-click
    // on a row leaves the window open.
    void managementDoubleClickDoesNothing() {
        f->addPartner(QStringLiteral("GY001"), QStringLiteral("北方钢铁"), false, true);
        QVERIFY(f->start());
        partners([](TWLDanWei& w) {
            QVERIFY(!w.Biaoji);
            QCOMPARE(w.wwDBGrid1->toolTip(), QString());
            MasterDataFixture::doubleClickRow(w.wwDBGrid1, 0);
            QVERIFY(w.isVisible());
        });
    }

private:
    // Every test that does not pick into a contract opens TWLDanWei from the same main window
    // action.
    void partners(const MasterDataFixture::Steps<TWLDanWei>& steps) {
        f->inWindow<TWLDanWei>(f->main().N7, steps);
    }

    // Made in init and released in cleanup, so each test gets its own.
    std::unique_ptr<MasterDataFixture> f;
};

QINTARA_TEST(TestPartners)
#include "tst_partners.moc"
