// The operators window: names, rights as saved for the login and the permission check, delete,
// and the last operator who may manage operators.
#include "common/testregistry.h"
#include "components/dbgrid.h"
#include "core/passwordhash.h"
#include "masterdata/checkcolumndelegate.h"
#include "masterdata/tquanxfrm.h"
#include "masterdatafixture.h"
#include "register/tdmod.h"
#include "shell/tcloseform.h"
#include "shell/tfrmcompactmanager.h"
#include "shell/tlogin.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using State = MasterDataWindow::State;

namespace {

// Refusal text that every blocked action must show, both in the main window and inside the
// operators window; the tests compare whole dialog text lists against it.
const QString Denied = QStringLiteral("您的权限不够，不能完成此项功能！");
// Column name of the right to manage operators; addOperator takes it as the list of granted
// rights, and the count filters test it as 用户权限设置 <> 0.
const QString Manager = QStringLiteral("用户权限设置");

// Joins the model's horizontal header titles with commas in column order, so a single string
// comparison checks both which columns show and their order.
QString headers(DBGrid* grid) {
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles.join(u',');
}

} // namespace

// Each slot opens the operators window, acts through its buttons and boxes, then checks the result
// in the Operator table, the login dialog's list or the permission checks of the main window.
class TestOperators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init before each test function and each data row, and cleanup after it, so no
    // test sees rows, dialogs or queued answers left by another.
    void init() { f = std::make_unique<MasterDataFixture>(); }
    void cleanup() { f.reset(); }

    // 张三 with 增加 only: after the window closes the login offers him, and he may add
    // contracts but not delete them.
    void addedOperatorLogsInWithHisRights() {
        // The stored contract gives the later delete attempt something to refuse; the final count
        // of 1 shows it survived.
        f->addContract(QStringLiteral("HT-1"));
        QVERIFY(f->start());
        operators([](Tquanxfrm& w) {
            QCOMPARE(
                headers(w.wwDBGrid1),
                QStringLiteral("用户名称,增加,删除,修改,用户权限设置,数据备份,数据恢复,网络设置"));
            // Button1 starts a new operator, and both the first and the last right box must start
            // unticked, so a new operator has no rights until given some.
            MasterDataFixture::click(w.Button1);
            QVERIFY(!w.DBCheckBox1->isChecked() && !w.DBCheckBox7->isChecked());
            MasterDataFixture::type(w.DBEdit1, QStringLiteral("张三"));
            // The password goes in as real key clicks into the focused box; the echo mode check
            // makes sure it is masked while typed.
            w.DBEdit2->setFocus();
            QTest::keyClicks(w.DBEdit2, QStringLiteral("pw1"));
            QCOMPARE(w.DBEdit2->echoMode(), QLineEdit::Password);
            MasterDataFixture::click(w.DBCheckBox1);
            MasterDataFixture::click(w.Button5);
            QCOMPARE(w.state(), State::List);
            // After the save the grid lists both operators, the new one after 管理员.
            QCOMPARE(MasterDataFixture::column(w.wwDBGrid1, 0),
                     QStringList({QStringLiteral("管理员"), QStringLiteral("张三")}));
            // Row 1 is 张三, and columns 1 and 2 are 增加 and 删除, in the header order checked above.
            const QAbstractItemModel* model = w.wwDBGrid1->model();
            QVERIFY(CheckColumnDelegate::isTicked(model->index(1, 1)));  // 增加
            QVERIFY(!CheckColumnDelegate::isTicked(model->index(1, 2))); // 删除
        });
        // The password is checked through its hash, never as plain text, as storedPasswordIs does.
        QVERIFY(storedPasswordIs(QStringLiteral("张三"), QStringLiteral("pw1")));
        // The login dialog's table must already find the new name after the window closes, without
        // a restart.
        QVERIFY(f->loginDialog().TBLogin->locate(QStringLiteral("OperatorName"),
                                                 QStringLiteral("张三")));

        // The queued modal handlers run in order: the first answers the close dialog with Button2,
        // the second logs in as 张三, so closing the main window here switches the operator.
        f->modal
            .then([](QDialog* dialog) {
                MasterDataFixture::click(static_cast<TCloseForm*>(dialog)->Button2);
            })
            .then(ShellFixture::login(QStringLiteral("张三"), QStringLiteral("pw1")));
        f->main().close();
        // Status panel 2 names the operator now logged in.
        QCOMPARE(f->main().panelText(2), QStringLiteral("操作员：张三"));
        // seen is emptied so that only the window opened by the next click is recorded;
        // SpeedButton5 must open FormAddCom because 张三 holds 增加.
        f->modal.seen.clear();
        MasterDataFixture::click(f->main().SpeedButton5);
        QCOMPARE(f->modal.seen, QStringList{QStringLiteral("FormAddCom")});
        // DelCompSBtn must be refused with Denied because 删除 was left unticked, so the one
        // contract remains.
        MasterDataFixture::click(f->main().DelCompSBtn);
        QCOMPARE(f->dialogs().texts(), QStringList{Denied});
        QCOMPARE(f->count(QStringLiteral("Compact")), 1);
    }

    // Every right box stores what it shows, unticked as 0; the columns the window does not
    // show stay unset.
    void rightsStoreWhatTheBoxesShow() {
        QVERIFY(f->start());
        operators([](Tquanxfrm& w) {
            MasterDataFixture::click(w.Button1);
            MasterDataFixture::type(w.DBEdit1, QStringLiteral("王五"));
            // Ticking 增加 and 数据备份 and toggling 修改 twice must give 1 for the first two and 0 for
            // 修改.
            MasterDataFixture::click(w.DBCheckBox1); // 增 加
            MasterDataFixture::click(w.DBCheckBox6); // 数据备份
            MasterDataFixture::click(w.DBCheckBox3); // 修 改, ticked and unticked
            MasterDataFixture::click(w.DBCheckBox3);
            MasterDataFixture::click(w.Button5);
            QCOMPARE(w.state(), State::List);
        });
        // Builds one SELECT that casts each column to text, spells an unset value as NULL and
        // joins them with commas, so one comparison covers all ten columns: the seven from 增加 to
        // k1 must come back as 0 or 1, while 审核, 收款管理 and 付款管理 stay NULL.
        QStringList columns;
        for (const char* column : {"增加", "删除", "修改", "用户权限设置", "数据备份", "数据恢复",
                                   "k1", "审核", "收款管理", "付款管理"})
            columns << QStringLiteral("coalesce(CAST(%1 AS TEXT), 'NULL')")
                           .arg(QString::fromUtf8(column));
        // The name is bound as a parameter, so the Chinese text needs no quoting in the SQL.
        QCOMPARE(f->stored(QStringLiteral("SELECT %1 FROM Operator WHERE OperatorName = ?")
                               .arg(columns.join(QStringLiteral(" || ',' || "))),
                           {QStringLiteral("王五")}),
                 QVariant(QStringLiteral("1,0,0,0,1,0,0,NULL,NULL,NULL")));
    }

    // Each row pairs a name with the message the save must show; an empty message means the save
    // must succeed. Three blanks are accepted, unlike an empty name, and 管理员 is already in the
    // list at start.
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << "用户名称不可为空！";
        QTest::newRow("three blanks") << "   " << QString();
        QTest::newRow("existing") << "管理员"
                                  << "用户名称不可重名!";
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QVERIFY(f->start());
        operators([&](Tquanxfrm& w) {
            MasterDataFixture::click(w.Button1);
            // An empty name is not typed at all, which leaves the box as Button1 left it.
            if (!name.isEmpty())
                MasterDataFixture::type(w.DBEdit1, name);
            MasterDataFixture::click(w.Button5);
            // On success no dialog appears and the window is back in the list.
            if (message.isEmpty()) {
                QCOMPARE(f->dialogs().count(), 0);
                QCOMPARE(w.state(), State::List);
                return;
            }
            QCOMPARE(f->dialogs().texts(), QStringList{message});
            // On a refused save the window stays in Adding, with the edit layout and an inserting
            // dataset, so the user can correct the name.
            QCOMPARE(w.state(), State::Adding);
            QVERIFY(w.isEditLayout());
            QCOMPARE(w.dataset()->state(), DatasetState::Insert);
        });
        // Only 管理员 exists at start, so success makes two rows and a refusal leaves one; for the
        // three-blanks row the name is stored as typed, '   ', and found exactly once.
        QCOMPARE(f->count(QStringLiteral("Operator")), message.isEmpty() ? 2 : 1);
        if (message.isEmpty())
            QCOMPARE(
                f->count(QStringLiteral("Operator"), QStringLiteral("OperatorName = ?"), {name}),
                1);
        else if (name.isEmpty())
            QCOMPARE(f->dialogs().last().caption, QStringLiteral("信息提示"));
        else
            QCOMPARE(f->dialogs().last().caption, QStringLiteral("Qintara合同管理系统"));
    }

    // Emptying the name and leaving the box discards the new operator at once.
    void emptiedNameReturnsToTheList() {
        QVERIFY(f->start());
        operators([](Tquanxfrm& w) {
            MasterDataFixture::click(w.Button1);
            MasterDataFixture::type(w.DBEdit1, QStringLiteral("王五"));
            MasterDataFixture::erase(w.DBEdit1);
            QCOMPARE(w.state(), State::Adding); // still in the box
            // Moving focus to the password box is what ends Adding; the checks below show that the
            // list layout and the browsing dataset are fully restored.
            w.DBEdit2->setFocus();
            QCOMPARE(w.state(), State::List);
            QVERIFY(!w.editPanel()->isVisible() && w.buttonBar()->isVisible());
            QVERIFY(w.wwDBGrid1->isEnabled());
            QCOMPARE(w.dataset()->state(), DatasetState::Browse);
        });
        // Only 管理员 remains, so nothing was posted.
        QCOMPARE(f->count(QStringLiteral("Operator")), 1);
    }

    // Closing the window in the middle of an add must neither store 王五 nor let the login dialog
    // find him.
    void closingWhileAddingDropsTheOperator() {
        QVERIFY(f->start());
        operators([](Tquanxfrm& w) {
            MasterDataFixture::click(w.Button1);
            MasterDataFixture::type(w.DBEdit1, QStringLiteral("王五"));
            w.close();
        });
        QCOMPARE(f->count(QStringLiteral("Operator")), 1);
        QVERIFY(!f->loginDialog().TBLogin->locate(QStringLiteral("OperatorName"),
                                                  QStringLiteral("王五")));
    }

    // Whatever the answer, the login list is repainted.
    void deleteQuestion() {
        f->addOperator(QStringLiteral("李四"), QVariant(), {});
        QVERIFY(f->start());
        operators([this](Tquanxfrm& w) {
            QSignalSpy repainted(&w, &Tquanxfrm::repaintLoginList);
            // setRecNo(2) selects 李四, the second record, so the question must name him.
            w.dataset()->setRecNo(2);
            // The answer is queued before the click; No keeps both records, yet the repaint signal
            // still fires once.
            f->dialogs().answer(Dialogs::Button::No);
            MasterDataFixture::click(w.Button3);
            QCOMPARE(f->dialogs().last().caption, QStringLiteral("删除用户"));
            QCOMPARE(f->dialogs().last().text,
                     QStringLiteral("确定删除用户名为：\r\n李四记录吗？"));
            QCOMPARE(f->dialogs().last().icon, Dialogs::Icon::Question);
            QCOMPARE(repainted.count(), 1);
            QCOMPARE(w.dataset()->recordCount(), 2);
            // Yes deletes 李四, the signal count reaches 2, and the table is left with 管理员 alone.
            f->dialogs().answer(Dialogs::Button::Yes);
            MasterDataFixture::click(w.Button3);
            QCOMPARE(repainted.count(), 2);
        });
        QCOMPARE(f->count(QStringLiteral("Operator")), 1);
    }

    // The box shows no stored password: left empty on 修改 it keeps the password, typed into it
    // replaces it; the register holds a hash either way.
    void passwordKeptOrReplaced() {
        f->addOperator(QStringLiteral("李四"), QStringLiteral("old1"), {});
        QVERIFY(f->start());
        // Each call opens the window anew, selects row 1 (李四), enters 修改 with Button2 and ticks
        // 增加; a non-empty text is typed as the new password.
        auto modify = [this](const QString& typed) {
            operators([&](Tquanxfrm& w) {
                ShellFixture::clickRow(w.wwDBGrid1, 1);
                MasterDataFixture::click(w.Button2);
                // The password box starts empty although a password is stored, and its placeholder
                // tells the user to leave it empty to keep it.
                QCOMPARE(w.DBEdit2->text(), QString());
                QCOMPARE(w.DBEdit2->placeholderText(), QStringLiteral("不修改请留空"));
                MasterDataFixture::click(w.DBCheckBox1);
                if (!typed.isEmpty())
                    MasterDataFixture::type(w.DBEdit2, typed);
                MasterDataFixture::click(w.Button5);
                QCOMPARE(w.state(), State::List);
            });
        };
        modify({});
        QVERIFY(storedPasswordIs(QStringLiteral("李四"), QStringLiteral("old1")));
        // Two rows with 增加 set show that the 修改 saved the tick, while the old password still
        // matches.
        QCOMPARE(f->count(QStringLiteral("Operator"), QStringLiteral("增加 <> 0")), 2);
        modify(QStringLiteral("new2"));
        QVERIFY(storedPasswordIs(QStringLiteral("李四"), QStringLiteral("new2")));
        QVERIFY(!storedPasswordIs(QStringLiteral("李四"), QStringLiteral("old1")));
        // No row keeps a value in Password, so only PasswordHash holds passwords.
        QCOMPARE(f->count(QStringLiteral("Operator"), QStringLiteral("Password IS NOT NULL")), 0);
        // Restarting with credentials checks the real login path: old1 is now refused and new2
        // accepted.
        f->stop();
        QVERIFY(!f->start(QStringLiteral("李四"), QStringLiteral("old1")));
        QVERIFY(f->start(QStringLiteral("李四"), QStringLiteral("new2")));
    }

    // Another operator keeps the right: the logged-in one may give up his own, and the next
    // "用户管理" is refused.
    void givingUpOnesOwnRight() {
        // 李四 also holds the manager right, so 管理员 is not the last manager and may untick his own.
        f->addOperator(QStringLiteral("李四"), QVariant(), {Manager});
        QVERIFY(f->start());
        operators([](Tquanxfrm& w) {
            w.dataset()->locate(QStringLiteral("OperatorName"), QStringLiteral("管理员"));
            MasterDataFixture::click(w.Button2);
            QVERIFY(w.DBCheckBox7->isChecked());
            MasterDataFixture::click(w.DBCheckBox7);
            MasterDataFixture::click(w.Button5);
            QCOMPARE(w.state(), State::List);
        });
        // Only 李四 keeps the right after the save.
        QCOMPARE(f->count(QStringLiteral("Operator"), QStringLiteral("用户权限设置 <> 0")), 1);
        f->modal.seen.clear();
        // The menu action right after must show Denied and open no window, so it checks the stored
        // rights, not those read at login.
        f->main().N6->trigger();
        QCOMPARE(f->dialogs().texts(), QStringList{Denied});
        QVERIFY(f->modal.seen.isEmpty());
    }

    // Another operator takes away this one's right while he is logged in: a save in the
    // window he opened before is refused, and so is the next "用户管理".
    void rightTakenWhileLoggedIn() {
        f->addOperator(QStringLiteral("李四"), QVariant(), {Manager});
        QVERIFY(f->start());
        operators([this](Tquanxfrm& w) {
            w.dataset()->locate(QStringLiteral("OperatorName"), QStringLiteral("李四"));
            MasterDataFixture::click(w.Button2);
            // The UPDATE runs while the window sits in 修改, so the save that follows must check the
            // right as stored at that moment.
            f->exec(QStringLiteral(
                "UPDATE Operator SET 用户权限设置 = 0 WHERE OperatorName = '管理员'"));
            MasterDataFixture::click(w.DBCheckBox1); // 增 加 for 李四
            MasterDataFixture::click(w.Button5);
            QCOMPARE(f->dialogs().texts(), QStringList{Denied});
            f->dialogs().clear();
            // Button6 cancels the edit; the delete with Button3 is refused the same way.
            MasterDataFixture::click(w.Button6);
            MasterDataFixture::click(w.Button3);
            QCOMPARE(f->dialogs().texts(), QStringList{Denied});
        });
        // Only 管理员 keeps 增加 and both rows remain, so neither the save nor the delete took effect.
        QCOMPARE(f->count(QStringLiteral("Operator"), QStringLiteral("增加 <> 0")), 1);
        QCOMPARE(f->count(QStringLiteral("Operator")), 2);
        f->dialogs().clear();
        f->modal.seen.clear();
        f->main().N6->trigger();
        QCOMPARE(f->dialogs().texts(), QStringList{Denied});
        QVERIFY(f->modal.seen.isEmpty());
    }

    // The one operator who may manage operators keeps that right: neither unticking it nor a
    // delete goes through, and the row stays as it was.
    void lastManagerKept() {
        // 李四 holds only 增加, which leaves 管理员 as the one operator with 用户权限设置.
        f->addOperator(QStringLiteral("李四"), QVariant(), {QStringLiteral("增加")});
        QVERIFY(f->start());
        operators([this](Tquanxfrm& w) {
            w.dataset()->locate(QStringLiteral("OperatorName"), QStringLiteral("管理员"));
            MasterDataFixture::click(w.Button2);
            MasterDataFixture::click(w.DBCheckBox7);
            MasterDataFixture::click(w.Button5);
            // The refusal uses the window's LastManagerText with an information icon, and keeps
            // the window in Modifying with the dataset in Edit, so the tick can be put back.
            QCOMPARE(f->dialogs().texts(), QStringList{Tquanxfrm::LastManagerText});
            QCOMPARE(f->dialogs().last().caption, QStringLiteral("信息提示"));
            QCOMPARE(f->dialogs().last().icon, Dialogs::Icon::Information);
            QCOMPARE(w.state(), State::Modifying);
            QCOMPARE(w.dataset()->state(), DatasetState::Edit);
            // Button6 cancels, so the row returns to its stored state before the delete attempt.
            MasterDataFixture::click(w.Button6);

            f->dialogs().clear();
            // The delete shows only LastManagerText, no question, and both records remain.
            MasterDataFixture::click(w.Button3);
            QCOMPARE(f->dialogs().texts(), QStringList{Tquanxfrm::LastManagerText});
            QCOMPARE(w.dataset()->recordCount(), 2);
            // giving the right to another first lets the first one go
            w.dataset()->locate(QStringLiteral("OperatorName"), QStringLiteral("李四"));
            MasterDataFixture::click(w.Button2);
            MasterDataFixture::click(w.DBCheckBox7);
            MasterDataFixture::click(w.Button5);
            w.dataset()->locate(QStringLiteral("OperatorName"), QStringLiteral("管理员"));
            // Now that 李四 manages operators too, the delete of 管理员 reaches its question, and Yes
            // goes through.
            f->dialogs().answer(Dialogs::Button::Yes);
            MasterDataFixture::click(w.Button3);
        });
        // One row remains, 李四, with the right stored as 1.
        QCOMPARE(f->count(QStringLiteral("Operator")), 1);
        QCOMPARE(
            f->stored(QStringLiteral("SELECT OperatorName FROM Operator WHERE 用户权限设置 = 1")),
            QVariant(QStringLiteral("李四")));
    }

private:
    // Reads the stored hash for the name and lets PasswordHash::matches compare it with the plain
    // text, so the tests do not depend on the hash format.
    bool storedPasswordIs(const QString& name, const QString& password) {
        return PasswordHash::matches(
            f->stored(QStringLiteral("SELECT PasswordHash FROM Operator WHERE OperatorName = ?"),
                      {name})
                .toString(),
            password);
    }
    // Every test opens Tquanxfrm from the same main window action, so its permission check is
    // exercised each time.
    void operators(const MasterDataFixture::Steps<Tquanxfrm>& steps) {
        f->inWindow<Tquanxfrm>(f->main().N6, steps);
    }

    // Made in init and released in cleanup, so each test gets its own.
    std::unique_ptr<MasterDataFixture> f;
};

QINTARA_TEST(TestOperators)
#include "tst_operators.moc"
