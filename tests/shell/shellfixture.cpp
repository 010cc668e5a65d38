/*
 * Builds on RegisterFixture to seed operators, contracts and receivables, then runs the program's
 * startup with a scripted login and reaches its windows through app(). start() calls stop() and
 * queues the login action on modal before the Startup is made and run. stop() drops the Startup,
 * and the destructor calls it too. The static helpers send real mouse and key events (tabs, grid
 * rows, typing). They read back what a user sees, the lists holding rows, and what the accessible
 * tree exposes, its names and values.
 */
#include "shellfixture.h"

#include "components/dbgrid.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "register/tdmod.h"
#include "shell/appcontext.h"
#include "shell/startup.h"
#include "shell/tfrmcompactmanager.h"
#include "shell/tlogin.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

ShellFixture::ShellFixture() = default;

ShellFixture::~ShellFixture() {
    stop();
}

void ShellFixture::addOperator(const QString& name, const QVariant& password,
                               const QStringList& rights) {
    // A null password is bound as a typed null string, so the column stays NULL. Each right is a
    // quoted column name set to 1 for this operator only.
    exec(QStringLiteral("INSERT INTO Operator (OperatorName, Password) VALUES (?, ?)"),
         {name, password.isNull() ? QVariant(QMetaType(QMetaType::QString)) : password});
    for (const QString& right : rights)
        exec(QStringLiteral("UPDATE Operator SET %1 = 1 WHERE OperatorName = ?").arg(quoted(right)),
             {name});
}

int ShellFixture::addContract(const QString& number, const QString& partner) {
    // The name is 合同 followed by the number, e.g. HT-001 becomes 合同HT-001. An empty partner goes
    // through as a null string.
    return RegisterFixture::addContract(number, QStringLiteral("合同") + number,
                                        partner.isEmpty() ? QString() : partner,
                                        QStringLiteral("收款"));
}

void ShellFixture::addReceivable(int compactId, double amount) {
    // The amount is stored times 10000 as an integer and truncated, e.g. 12.5 becomes 125000. Paid
    // and invoiced start at 0.
    exec(QStringLiteral("INSERT INTO AccountReceive (CompactID, 应收金额, 实收金额, 发票额) "
                        "VALUES (?, ?, 0, 0)"),
         {compactId, qlonglong(amount * 10000)});
}

bool ShellFixture::start(const QString& user, const QString& password) {
    stop();
    // Queued before run(), because the login dialog opens inside run().
    modal.then(login(user, password));
    m_startup = std::make_unique<Startup>();
    return m_startup->run();
}

Modal::ScriptedModal::Action ShellFixture::login(const QString& user, const QString& password) {
    return [user, password](QDialog* dialog) {
        auto* names = dialog->findChild<QComboBox*>(QStringLiteral("UserName"));
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
        QVERIFY(names && box);
        // An unknown user makes findText return -1, which leaves no operator chosen.
        names->setCurrentIndex(names->findText(user));
        // Cleared first, so any text already in the box cannot prefix the password.
        box->clear();
        typeText(box, password);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BtYes")), Qt::LeftButton);
    };
}

void ShellFixture::typeText(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        // Characters below 0x80 go as plain key clicks. Any other character goes as a Key_unknown
        // event carrying its text.
        if (c.unicode() < 0x80)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QStringList ShellFixture::registerShown(const QWidget& window) {
    QStringList shown;
    for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        // a header shows the titles of its list, not rows of its own
        if (view->isVisible() && !qobject_cast<const QHeaderView*>(view) && view->model() &&
            view->model()->rowCount() > 0)
            shown << view->objectName();
    }
    // Sorted, so the result does not depend on the order of findChildren.
    shown.sort();
    return shown;
}

namespace {
void collectHeard(QAccessibleInterface* face, QStringList& out) {
    // Depth-first, each node's Name before its Value, skipping empty texts and null children.
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Value}) {
        if (const QString text = face->text(t); !text.isEmpty())
            out << text;
    }
    for (int i = 0; i < face->childCount(); ++i) {
        if (QAccessibleInterface* child = face->child(i))
            collectHeard(child, out);
    }
}
} // namespace

QStringList ShellFixture::heard(QWidget& window) {
    QStringList out;
    collectHeard(QAccessible::queryAccessibleInterface(&window), out);
    return out;
}

void ShellFixture::stop() {
    m_startup.reset();
}

TfrmCompactManager& ShellFixture::main() const {
    // These dereference the objects built by start(), so they are usable only between start() and
    // stop().
    return *app().frmCompactManager;
}

TLogin& ShellFixture::loginDialog() const {
    return *app().Login;
}

TDMod& ShellFixture::dm() const {
    return *app().DMod;
}

void ShellFixture::chooseTab(TfrmCompactManager& window, int index) {
    QTabBar* bar = window.PageControl1->tabBar();
    // Clicks the centre of the tab's rectangle, then checks the window reports that tab as active.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(window.activeTab(), index);
}

void ShellFixture::clickRow(DBGrid* grid, int row) {
    // The row is scrolled into view first, so its visualRect lies inside the viewport and the
    // click lands on it.
    grid->scrollTo(grid->model()->index(row, 0));
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void ShellFixture::doubleClickRow(DBGrid* grid, int row) {
    grid->scrollTo(grid->model()->index(row, 0));
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}
