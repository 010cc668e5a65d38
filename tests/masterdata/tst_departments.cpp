// The departments window: names trimmed or as typed, the empty-name rules, delete, pick mode.
#include "common/testregistry.h"
#include "components/dbgrid.h"
#include "contracts/tformaddcom.h"
#include "masterdata/tbumengli.h"
#include "masterdatafixture.h"
#include "register/tdmod.h"
#include "shell/tfrmcompactmanager.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

using State = MasterDataWindow::State;

class TestDepartments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before every test slot, so each test builds its own MasterDataFixture and
    // inserts its own rows before calling start().
    void init() { f = std::make_unique<MasterDataFixture>(); }
    // Qt Test calls cleanup after every test slot; resetting the pointer destroys the fixture
    // before the next init builds a new one.
    void cleanup() { f.reset(); }

    // One department already exists, so the grid order can be checked: the existing 销售部 stays
    // first and the new 财务部 is appended after it.
    void addOne() {
        f->exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('销售部')"));
        // Every test inserts its setup rows through exec before start(), so the windows open on
        // that data; QVERIFY stops the test if start() returns false.
        QVERIFY(f->start());
        departments([this](TBuMenGLi& w) {
            // Button1 begins an add: the window switches to the edit layout with the panel visible
            // and Edit1 empty.
            MasterDataFixture::click(w.Button1);
            QVERIFY(w.isEditLayout() && w.editPanel()->isVisible());
            QCOMPARE(w.Edit1->text(), QString());
            MasterDataFixture::type(w.Edit1, QStringLiteral("财务部"));
            // Button4 confirms. With no message shown, the window is back in List with the panel
            // hidden and the button bar visible again.
            MasterDataFixture::click(w.Button4);
            QCOMPARE(f->dialogs().count(), 0);
            QCOMPARE(w.state(), State::List);
            QVERIFY(!w.editPanel()->isVisible() && w.buttonBar()->isVisible());
            QCOMPARE(MasterDataFixture::column(w.DBGrid1, 0),
                     QStringList({QStringLiteral("销售部"), QStringLiteral("财务部")}));
        });
        // This check runs outside the window steps and counts rows in the Department table itself,
        // not in the grid.
        QCOMPARE(f->count(QStringLiteral("Department"), QStringLiteral("部门名称 = '财务部'")), 1);
    }

    // A modified name is stored without its blanks, an added one as typed.
    void blanksAroundTheName_data() {
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QString>("stored");
        QTest::newRow("修改") << true << "财务部";
        QTest::newRow("添加") << false << " 财务部 ";
    }
    void blanksAroundTheName() {
        QFETCH(bool, modify);
        QFETCH(QString, stored);
        f->exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('销售部')"));
        QVERIFY(f->start());
        departments([&](TBuMenGLi& w) {
            // Button5 renames the current row, which is the only one here, and Button1 adds a new
            // one; both paths confirm with Button4.
            MasterDataFixture::click(modify ? w.Button5 : w.Button1);
            // A rename starts with Edit1 filled with the current name, which type() then replaces.
            if (modify)
                QCOMPARE(w.Edit1->text(), QStringLiteral("销售部"));
            MasterDataFixture::type(w.Edit1, QStringLiteral(" 财务部 "));
            MasterDataFixture::click(w.Button4);
            QCOMPARE(w.state(), State::List);
        });
        // A rename replaces the single row, leaving 1, while an add appends a second row, leaving
        // 2.
        QCOMPARE(f->count(QStringLiteral("Department")), modify ? 1 : 2);
        // The name is passed as a bound parameter, so the blanks in " 财务部 " take part in the
        // comparison exactly.
        QCOMPARE(f->count(QStringLiteral("Department"), QStringLiteral("部门名称 = ?"), {stored}),
                 1);
    }

    // Renaming asks for the new name, adding for the name to add; each command says its own.
    void promptOfEachCommand() {
        f->exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('销售部')"));
        QVERIFY(f->start());
        // Both prompts are compared exactly, including the two leading blanks and the full-width
        // colon.
        const QString add = QStringLiteral("  请输入您要添加的部门名称：");
        const QString rename = QStringLiteral("  请输入新的部门名称：");
        departments([&](TBuMenGLi& w) {
            // The rename is completed first, so the following Button1 shows whether the label
            // switches from the rename prompt to the add prompt.
            MasterDataFixture::click(w.Button5);
            QCOMPARE(w.Label1->text(), rename);
            MasterDataFixture::type(w.Edit1, QStringLiteral("市场部"));
            MasterDataFixture::click(w.Button4);
            QCOMPARE(w.state(), State::List);
            MasterDataFixture::click(w.Button1);
            QCOMPARE(w.Label1->text(), add);
            // Button6 cancels the add. The next Button5 must show the rename prompt again, and its
            // cancel keeps the table at the single renamed row.
            MasterDataFixture::click(w.Button6);
            MasterDataFixture::click(w.Button5);
            QCOMPARE(w.Label1->text(), rename);
            MasterDataFixture::click(w.Button6);
        });
        QCOMPARE(f->dialogs().count(), 0);
        QCOMPARE(f->firstColumn(QStringLiteral("SELECT 部门名称 FROM Department")),
                 QStringList(QStringLiteral("市场部")));
    }

    // Adding a name that already exists is refused, but the typed entry is kept so the user can
    // correct it.
    void duplicateKeptInThePanel() {
        f->exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('财务部')"));
        QVERIFY(f->start());
        departments([this](TBuMenGLi& w) {
            MasterDataFixture::click(w.Button1);
            MasterDataFixture::type(w.Edit1, QStringLiteral("财务部"));
            MasterDataFixture::click(w.Button4);
            // The only message is the duplicate-name text; no other dialog appears.
            QCOMPARE(f->dialogs().texts(), QStringList{QStringLiteral("编号不可重名")});
            QCOMPARE(w.state(), State::Adding);
            QVERIFY(w.isEditLayout());
            QCOMPARE(w.Edit1->text(), QStringLiteral("财务部"));
            // The dataset is still in Insert, so the refusal did not cancel the pending row.
            QCOMPARE(w.dataset()->state(), DatasetState::Insert);
        });
        // The refused name never reaches the table, which keeps only the original 财务部.
        QCOMPARE(f->count(QStringLiteral("Department")), 1);
    }

    // There are two empty forms: a null string, for which nothing is typed, and three blanks,
    // which count as empty once trimmed.
    void emptyNameAtConfirm_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing typed") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }
    void emptyNameAtConfirm() {
        QFETCH(QString, typed);
        QVERIFY(f->start());
        departments([&](TBuMenGLi& w) {
            MasterDataFixture::click(w.Button1);
            // For the null row, Edit1 keeps the empty text that Button1 left in it.
            if (!typed.isEmpty())
                MasterDataFixture::type(w.Edit1, typed);
            MasterDataFixture::click(w.Button4);
            // The text is compared with its three trailing blanks, and the caption and Information
            // icon are checked as well.
            QCOMPARE(f->dialogs().texts(), QStringList{QStringLiteral("部门名称不能为空啊!   ")});
            QCOMPARE(f->dialogs().last().caption, QStringLiteral("信息提示"));
            QCOMPARE(f->dialogs().last().icon, Dialogs::Icon::Information);
            QCOMPARE(w.state(), State::Adding);
            QVERIFY(w.isEditLayout());
            // Focus goes back to Edit1, so the user can type a name straight away while the window
            // stays in Adding.
            QCOMPARE(w.focusWidget(), w.Edit1);
        });
        // Neither form of empty name inserts a row.
        QCOMPARE(f->count(QStringLiteral("Department")), 0);
    }

    // The emptied name discards the row as the box is left; 确定 then saves nothing, and the box
    // takes nothing more meanwhile, so no other department is touched.
    void typedThenDeletedSavesNothing() {
        // This existing department is the row that must come through unchanged.
        f->exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('销售部')"));
        QVERIFY(f->start());
        departments([this](TBuMenGLi& w) {
            MasterDataFixture::click(w.Button1);
            MasterDataFixture::type(w.Edit1, QStringLiteral("财务部"));
            // erase empties Edit1 while the dataset is still inserting 财务部.
            MasterDataFixture::erase(w.Edit1);
            // Moving focus away without a click is enough to leave the box: the insert is
            // discarded to Browse, yet the edit layout stays.
            w.Button4->setFocus(); // the box is left
            QCOMPARE(w.dataset()->state(), DatasetState::Browse);
            QVERIFY(w.isEditLayout());
            // While the dataset browses, Edit1 is read-only, so keyClicks of "xyz" leave it empty.
            QVERIFY(w.Edit1->isReadOnly());
            QTest::keyClicks(w.Edit1, QStringLiteral("xyz"));
            QCOMPARE(w.Edit1->text(), QString());
            // Unlike emptyNameAtConfirm, confirming with the empty box now shows no message,
            // because no insert is pending.
            MasterDataFixture::click(w.Button4);
            QCOMPARE(f->dialogs().count(), 0);
            QCOMPARE(w.state(), State::List);
            // the next add takes a name again
            MasterDataFixture::click(w.Button1);
            // The read-only state lasts only until the next add, which makes Edit1 writable again;
            // Button6 then cancels that add.
            QVERIFY(!w.Edit1->isReadOnly());
            MasterDataFixture::click(w.Button6);
        });
        // After the discarded add and the cancelled one, 销售部 is still the only row, with its name
        // intact.
        QCOMPARE(f->count(QStringLiteral("Department")), 1);
        QCOMPARE(f->stored(QStringLiteral("SELECT 部门名称 FROM Department")),
                 QVariant(QStringLiteral("销售部")));
    }

    // The table starts with no rows. Button2 on the empty list shows no dialog, and Button5 falls
    // back to adding instead of renaming.
    void noDepartmentsAtAll() {
        QVERIFY(f->start());
        departments([this](TBuMenGLi& w) {
            MasterDataFixture::click(w.Button2);
            QCOMPARE(f->dialogs().count(), 0);
            MasterDataFixture::click(w.Button5);
            // The state is Adding, not Modifying, so the name typed next is inserted as a new row.
            QCOMPARE(w.state(), State::Adding);
            MasterDataFixture::type(w.Edit1, QStringLiteral("财务部"));
            MasterDataFixture::click(w.Button4);
            QCOMPARE(w.state(), State::List);
        });
        QCOMPARE(f->count(QStringLiteral("Department")), 1);
    }

    // The window is opened twice: the first time it is closed in the middle of an add, and the
    // second opening must start clean.
    void closingWhileAdding() {
        QVERIFY(f->start());
        departments([](TBuMenGLi& w) {
            MasterDataFixture::click(w.Button1);
            MasterDataFixture::type(w.Edit1, QStringLiteral("财务部"));
            // The window is closed while Edit1 holds a name that was never confirmed.
            w.close();
        });
        // The count is taken between the two openings and shows that closing stored nothing.
        QCOMPARE(f->count(QStringLiteral("Department")), 0);
        // When opened again, the window is in List, with the button bar shown and the edit panel
        // hidden.
        departments([](TBuMenGLi& w) {
            QCOMPARE(w.state(), State::List);
            QVERIFY(w.buttonBar()->isVisible() && !w.editPanel()->isVisible());
        });
    }

    // The question names the department on its own line; another department's contract keeps
    // its name.
    void deleteAsksWithTheNameOnItsOwnLine() {
        // Two departments, with the contract assigned to 财务部; the test deletes 销售部, which no
        // contract uses.
        f->exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('财务部'), ('销售部')"));
        const int contract = f->addContract(QStringLiteral("HT-1"));
        f->exec(QStringLiteral("UPDATE Compact SET 所属部门 = '财务部' WHERE CompactID = ?"),
                {contract});
        QVERIFY(f->start());
        departments([this](TBuMenGLi& w) {
            // setRecNo(2) moves to the second record, 销售部, which is the name the question must
            // show.
            w.dataset()->setRecNo(2);
            // The No answer is queued before the click, so the question is answered without
            // blocking the test.
            f->dialogs().answer(Dialogs::Button::No);
            MasterDataFixture::click(w.Button2);
            QCOMPARE(f->dialogs().last().caption, QStringLiteral("删除记录"));
            // The \r\n in the text puts the department name on its own line.
            QCOMPARE(f->dialogs().last().text,
                     QStringLiteral("确定删除部门名为：\r\n销售部记录吗？"));
            QCOMPARE(f->dialogs().last().icon, Dialogs::Icon::Question);
            // Answering No keeps both rows.
            QCOMPARE(w.dataset()->recordCount(), 2);
            f->dialogs().pressEnter(); // keeps the department
            // The question answered with Enter also leaves both rows in place.
            MasterDataFixture::click(w.Button2);
            QCOMPARE(w.dataset()->recordCount(), 2);
            // The third click deletes 销售部, leaving only 财务部 in the grid.
            MasterDataFixture::click(w.Button2);
            QCOMPARE(MasterDataFixture::column(w.DBGrid1, 0),
                     QStringList{QStringLiteral("财务部")});
        });
        // The contract still names 财务部, untouched by the deletion of the other department.
        QCOMPARE(f->stored(QStringLiteral("SELECT 所属部门 FROM Compact")),
                 QVariant(QStringLiteral("财务部")));
    }

    // In pick mode, the department window is opened from the contract form's Button11, and a
    // double-click writes the name into the contract.
    void pickIntoTheContract() {
        f->exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('财务部'), ('销售部')"));
        f->addPartner(QStringLiteral("KH001"), QStringLiteral("华东客户"), true, false);
        QVERIFY(f->start());
        f->inNewContract([this](TFormAddCom& e) {
            f->inWindow<TBuMenGLi>(e.Button11, [](TBuMenGLi& w) {
                // BMbji is true when the window is opened from the contract form, and the grid
                // shows the double-click tooltip only in this mode.
                QVERIFY(w.BMbji);
                QCOMPARE(w.DBGrid1->toolTip(), QStringLiteral("双击即可选中该部门名称"));
                // Row 1 is 销售部. The double-click hides the window and hands the name back to the
                // form.
                MasterDataFixture::doubleClickRow(w.DBGrid1, 1);
                QVERIFY(!w.isVisible());
            });
            // The picked name is now in wwDBLookupCombo1, and focus is placed on that combo.
            QCOMPARE(e.wwDBLookupCombo1->currentText(), QStringLiteral("销售部"));
            QCOMPARE(e.focusWidget(), e.wwDBLookupCombo1);
            // The remaining fields are filled (number, subject, one entry in each combo via
            // Key_Down, amount 100), so Button2 saves the contract without any message.
            MasterDataFixture::type(e.DBEdit1, QStringLiteral("HT-1"));
            MasterDataFixture::type(e.DBEdit2, QStringLiteral("设备销售"));
            e.DBComboBox1->setFocus();
            QTest::keyClick(e.DBComboBox1, Qt::Key_Down);
            e.DBLookupComboBox1->setFocus();
            QTest::keyClick(e.DBLookupComboBox1, Qt::Key_Down);
            MasterDataFixture::type(e.DBEdit5, QStringLiteral("100"));
            MasterDataFixture::click(e.Button2);
            QCOMPARE(f->dialogs().texts(), QStringList());
        });
        // The saved contract stores the picked 销售部 as its department.
        QCOMPARE(f->stored(QStringLiteral("SELECT 所属部门 FROM Compact")),
                 QVariant(QStringLiteral("销售部")));
    }

    // Opened from the main menu, the window has no pick tooltip, and a double-click on a row
    // leaves it open.
    void managementDoubleClickDoesNothing() {
        f->exec(QStringLiteral("INSERT INTO Department (部门名称) VALUES ('财务部')"));
        QVERIFY(f->start());
        departments([](TBuMenGLi& w) {
            QCOMPARE(w.DBGrid1->toolTip(), QString());
            MasterDataFixture::doubleClickRow(w.DBGrid1, 0);
            QVERIFY(w.isVisible());
        });
    }

private:
    // Opens TBuMenGLi through the main window's N8 action and runs the given steps inside it.
    void departments(const MasterDataFixture::Steps<TBuMenGLi>& steps) {
        f->inWindow<TBuMenGLi>(f->main().N8, steps);
    }

    // Owned fixture: created in init, destroyed in cleanup.
    std::unique_ptr<MasterDataFixture> f;
};

QINTARA_TEST(TestDepartments)
#include "tst_departments.moc"
