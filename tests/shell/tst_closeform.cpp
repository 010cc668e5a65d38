/*
 * These tests drive the register's close dialog (TCloseForm) from the main window and check the
 * effects of Exit, Cancel and a switch of user. Each test builds a ShellFixture and starts it,
 * then queues dialog actions with f.modal.then before the step that closes the window. Each queued
 * action runs against the next modal dialog that is shown. Chained actions serve dialogs in the
 * order they appear, so a switch of user needs one action for the close form and one for the login
 * that follows it. After the window is closed, the asserts read CloseChoice,
 * ProgramExit::requested(), the window's visibility, the status panels and the database state.
 */
#include "common/testregistry.h"
#include "components/dbgrid.h"
#include "register/tdmod.h"
#include "shell/appcontext.h"
#include "shell/programexit.h"
#include "shell/tcloseform.h"
#include "shell/tfrmcompactmanager.h"
#include "shell/tlogin.h"
#include "shellfixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Builds a scripted action that casts the shown dialog to TCloseForm and clicks the button picked
// by the member pointer. One helper serves Button1, Button2 and Button3 even though the dialog
// only exists once it is shown. The cast holds only if the next modal dialog is the close form.
Modal::ScriptedModal::Action click(QPushButton* TCloseForm::*button) {
    return [button](QDialog* dialog) {
        QTest::mouseClick(static_cast<TCloseForm*>(dialog)->*button, Qt::LeftButton);
    };
}

// Drops the maximised state of a window it hides, as window managers do with a withdrawn window.
class ForgetfulWindowManager : public QObject {
public:
    // Qt removes an event filter when the filter object is destroyed, so a stack instance only
    // affects the window for the rest of its test.
    explicit ForgetfulWindowManager(QWidget* window) : m_window(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the maximised bit is cleared; the other window-state bits are kept. Returning false
        // lets the hide go ahead as usual.
        if (watched == m_window && event->type() == QEvent::Hide)
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

class TestCloseForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cancelChangesNothing() {
        ShellFixture f;
        f.addContract(QStringLiteral("HT-001"));
        f.addContract(QStringLiteral("HT-002"));
        QVERIFY(f.start());
        // The current record is moved off the first one so that the recNo check below can tell
        // whether cancelling moved it.
        f.dm().TBCompacter->setRecNo(2);
        // Dialogs seen during start-up are dropped, so the comparison covers only what the menu
        // action shows.
        f.modal.seen.clear();
        f.modal.then(click(&TCloseForm::Button3));
        f.main().N3->trigger();
        QCOMPARE(f.modal.seen, QStringList(QStringLiteral("CloseForm")));
        QCOMPARE(app().CloseForm->CloseChoice, int(TCloseForm::Cancel));
        QVERIFY(f.main().isVisible());
        QVERIFY(!ProgramExit::requested());
        QCOMPARE(f.main().panelText(2), QStringLiteral("操作员：管理员"));
        QCOMPARE(f.dm().TBCompacter->recNo(), 2);
        QVERIFY(f.dm().database().isOpen());
    }

    // Enter and Esc do nothing; a showing starts at 0 even after a cancel.
    void choiceStartsAtZero() {
        ShellFixture f;
        QVERIFY(f.start());
        f.modal.then(click(&TCloseForm::Button3));
        f.main().close();
        QCOMPARE(app().CloseForm->CloseChoice, int(TCloseForm::Cancel));
        // Starts at -1 so the compare with 0 fails if the queued action never ran.
        int atShow = -1;
        f.modal.then([&](QDialog* dialog) {
            atShow = app().CloseForm->CloseChoice;
            QTest::keyClick(dialog, Qt::Key_Return);
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(dialog->isVisible());
        }); // then closed without a choice
        f.main().close();
        QCOMPARE(atShow, 0);
        QCOMPARE(app().CloseForm->CloseChoice, int(TCloseForm::Exit));
        QVERIFY(ProgramExit::requested());
        QVERIFY(!f.main().isVisible());
        QVERIFY(f.dm().database().isOpen()); // only the exit choice closes the register
    }

    void exitClosesTheRegister() {
        ShellFixture f;
        QVERIFY(f.start());
        // Button1 is the exit choice. Unlike a dialog closed without a choice, it also deactivates
        // TBCompacter and closes the database.
        f.modal.then(click(&TCloseForm::Button1));
        QTest::mouseClick(f.main().SpeedButton3, Qt::LeftButton);
        QVERIFY(ProgramExit::requested());
        QVERIFY(!f.main().isVisible());
        QVERIFY(!f.dm().TBCompacter->isActive());
        QVERIFY(!f.dm().database().isOpen());
    }

    void pictureClicksItsButton() {
        ShellFixture f;
        QVERIFY(f.start());
        f.modal.then([](QDialog* dialog) {
            // Clicking Image3 gives the same Cancel result as Button3: CloseChoice is Cancel and
            // the window stays up.
            QTest::mouseClick(static_cast<TCloseForm*>(dialog)->Image3, Qt::LeftButton);
        });
        f.main().close();
        QCOMPARE(app().CloseForm->CloseChoice, int(TCloseForm::Cancel));
        QVERIFY(f.main().isVisible());
    }

    // The login comes again with the last name but an empty password: Enter does not let the
    // next person in as the previous operator.
    void switchUser() {
        ShellFixture f;
        f.addOperator(QStringLiteral("张三"), QStringLiteral("pw"), {});
        f.addContract(QStringLiteral("HT-001"));
        QVERIFY(f.start(QStringLiteral("张三"), QStringLiteral("pw")));
        // Runs the timer's handler once by hand before the switch. The check at the end then shows
        // that Timer1 is active again after the new login.
        f.main().Timer1Timer();
        f.modal.seen.clear();
        QString name, password;
        bool stayedOpen = false;
        // The first action picks the switch of user on the close form. The second action runs on
        // the login dialog: it records the name and password it was filled with, then presses
        // Enter on the empty password. The dialog must stay open, and exactly one error box must
        // appear. Only then does the action type the right password.
        f.modal.then(click(&TCloseForm::Button2)).then([&](QDialog* dialog) {
            name = dialog->findChild<QComboBox*>(QStringLiteral("UserName"))->currentText();
            auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
            password = box->text();
            QTest::keyClick(dialog, Qt::Key_Return);
            stayedOpen = dialog->isVisible();
            ShellFixture::typeText(box, QStringLiteral("pw"));
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        f.main().close();
        QCOMPARE(f.modal.seen, QStringList({QStringLiteral("CloseForm"), QStringLiteral("Login")}));
        QCOMPARE(name, QStringLiteral("张三"));
        QCOMPARE(password, QString());
        QVERIFY(stayedOpen);
        QCOMPARE(f.dialogs().texts(), QStringList(QStringLiteral("口令错误！")));
        QVERIFY(f.main().isVisible());
        QVERIFY(!ProgramExit::requested());
        QCOMPARE(f.main().panelText(2), QStringLiteral("操作员：张三"));
        QCOMPARE(f.main().panelText(3), QStringLiteral("共有  1  条记录"));
        QVERIFY(f.main().Timer1->isActive()); // the reminder check runs again

        // another operator, then "退出" in the login ends the program
        f.modal.then(click(&TCloseForm::Button2))
            .then(ShellFixture::login(QStringLiteral("管理员"), {}));
        // A different operator logs in. The operator panel and the login dialog's CurUserName both
        // follow this new operator.
        f.main().close();
        QCOMPARE(f.main().panelText(2), QStringLiteral("操作员：管理员"));
        QCOMPARE(f.loginDialog().CurUserName, QStringLiteral("管理员"));
        f.modal.then(click(&TCloseForm::Button2)).then([](QDialog* dialog) {
            // BtNo on the login ends the program instead of letting anyone in.
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BtNo")),
                              Qt::LeftButton);
        });
        f.main().close();
        QVERIFY(ProgramExit::requested());
    }

    // Behind the login of a switch of user nothing of the register shows, nor can a screen
    // reader hear any of it or the previous operator; after the login all of it is back.
    void switchUserShowsNoRegisterBehindTheLogin() {
        ShellFixture f;
        f.addPartner(QStringLiteral("P1"), QStringLiteral("甲公司"), true, true);
        f.addContract(QStringLiteral("HT-001"), QStringLiteral("P1"));
        QVERIFY(f.start());
        ShellFixture::chooseTab(f.main(), 2);
        // Matches the contract number, the partner name or the operator name in anything the
        // screen reader would hear.
        const QRegularExpression registerOrOperator(QStringLiteral("HT-001|甲公司|管理员"));
        QStringList behind, heardBehind, panels;
        f.modal.then(click(&TCloseForm::Button2)).then([&](QDialog* dialog) {
            behind = ShellFixture::registerShown(f.main());
            heardBehind = ShellFixture::heard(f.main()).filter(registerOrOperator);
            // The panels are read while the login is still up, before the queued login call lets
            // the operator back in.
            panels = {f.main().panelText(2), f.main().panelText(3)};
            ShellFixture::login(QStringLiteral("管理员"), {})(dialog);
        });
        QTest::mouseClick(f.main().SpeedButton3, Qt::LeftButton);
        QCOMPARE(behind, QStringList());
        QCOMPARE(heardBehind, QStringList());
        QCOMPARE(panels,
                 QStringList({QStringLiteral("操作员："), QStringLiteral("共有    份合同")}));
        // After the login, only the grids of the chosen tab, DBGrid3 and DBGrid4, are shown again.
        QCOMPARE(ShellFixture::registerShown(f.main()),
                 QStringList({QStringLiteral("DBGrid3"), QStringLiteral("DBGrid4")}));
        const QStringList heard = ShellFixture::heard(f.main());
        for (const char* text : {"HT-001", "甲公司", "操作员：管理员"})
            QVERIFY2(heard.contains(QString::fromUtf8(text)), text);
        QCOMPARE(f.main().panelText(2), QStringLiteral("操作员：管理员"));
        QCOMPARE(f.main().panelText(3), QStringLiteral("共有  1  条记录"));
    }

    // However the window was asked to close, a switch of user brings it back as it was, even
    // where the window manager forgets the state of a window it hid.
    void switchUserKeepsTheWindowState_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("maximised");
        // The close box is only tried maximised. The normal-state row uses the toolbar button
        // alone.
        QTest::newRow("退出系统, maximised") << "SpeedButton3" << true;
        QTest::newRow("close box, maximised") << "close" << true;
        QTest::newRow("退出系统, normal") << "SpeedButton3" << false;
    }
    void switchUserKeepsTheWindowState() {
        QFETCH(QString, how);
        QFETCH(bool, maximised);
        ShellFixture f;
        QVERIFY(f.start());
        TfrmCompactManager& w = f.main();
        // The fixture starts the main window maximised, so the normal case must restore it first.
        QVERIFY(w.isMaximized());
        if (!maximised)
            w.showNormal();
        // Installed after the state is set, so the hide during the switch of user drops the
        // maximised bit. The restored state cannot come from the window's own state flags.
        ForgetfulWindowManager wm(&w);
        f.modal.then(click(&TCloseForm::Button2))
            .then(ShellFixture::login(QStringLiteral("管理员"), {}));
        if (how == QLatin1String("close"))
            w.close();
        else
            QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        QVERIFY(w.isVisible());
        QCOMPARE(w.isMaximized(), maximised);
    }
};
QINTARA_TEST(TestCloseForm)
#include "tst_closeform.moc"
