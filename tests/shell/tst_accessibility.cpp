// What a screen reader hears in every window: each control that a user can act on is read by a
// Chinese name, and the yes/no cells of the lists by 是 and 否.
#include "common/testregistry.h"
#include "components/dbgrid.h"
#include "masterdata/tquanxfrm.h"
#include "shell/appcontext.h"
#include "shell/tcloseform.h"
#include "shell/tfrmcompactmanager.h"
#include "shell/tlogin.h"
#include "shellfixture.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

bool inside(const QWidget* w, auto isOwner) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (isOwner(p))
            return true;
    }
    return false;
}

// Buttons, boxes, lists, text areas, toolbars and pictures that act when clicked; not the parts
// of a combo box, spin box, calendar or list, which are read through their owner.
bool isControl(const QWidget* w) {
    const bool clickablePicture = qobject_cast<const QLabel*>(w) &&
                                  !static_cast<const QLabel*>(w)->pixmap().isNull() &&
                                  w->cursor().shape() == Qt::PointingHandCursor;
    const bool control =
        qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QToolBar*>(w) ||
        clickablePicture;
    // a list's headers and corner button are read with the list
    return control && !inside(w, [](const QWidget* p) {
               return qobject_cast<const QComboBox*>(p) ||
                      qobject_cast<const QAbstractSpinBox*>(p) ||
                      qobject_cast<const QCalendarWidget*>(p) ||
                      qobject_cast<const QAbstractItemView*>(p);
           });
}

const QRegularExpression& chinese() {
    static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    return han;
}

bool isBox(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// The texts of the labels a control is "labelled by" (not of the group box it stands in).
QString labelledBy(QWidget* w) {
    QStringList labels;
    for (const auto& [label, relation] :
         QAccessible::queryAccessibleInterface(w)->relations(QAccessible::Label)) {
        if (qobject_cast<QLabel*>(label->object()))
            labels << label->text(QAccessible::Name);
    }
    return labels.join(u' ');
}

// What a screen reader says of a control: the label it is labelled by, then its name.
QString heard(QWidget* w) {
    const QString name = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    return QStringList{labelledBy(w), name}.join(u' ').trimmed();
}

// "window/object (class): what is heard" for each control of the window itself (not of the
// windows it owns) that is heard without Chinese, and for each box a user may see that is not
// labelled by a label, unless it is one of the boxes that have no label of their own.
QStringList unnamed(QWidget* window, const QStringList& unlabelledBoxes) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !isControl(w))
            continue;
        const QString id = window->objectName() + u'/' + w->objectName();
        const bool labelled = labelledBy(w).contains(chinese());
        if (!heard(w).contains(chinese()) ||
            (isBox(w) && !w->isHidden() && !labelled && !unlabelledBoxes.contains(id)))
            out << QStringLiteral("%1 (%2): \"%3\"")
                       .arg(id, QString::fromUtf8(w->metaObject()->className()), heard(w));
    }
    return out;
}

// "window/object: what is amiss" for each combo box of the window that is not read as Qt reads
// one: labelled by its label, its items in its list, its choice as its value, a list to drop
// down.
QStringList comboProblems(QWidget* window) {
    QStringList out;
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        if (box->window() != window)
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
        const QString id = window->objectName() + u'/' + box->objectName() + QStringLiteral(": ");
        if (!labelledBy(box).contains(chinese()))
            out << id + QStringLiteral("no label");
        QAccessibleInterface* list = face->childCount() > 0 ? face->child(0) : nullptr;
        QStringList items, read;
        for (int i = 0; i < box->count(); ++i) {
            QAccessibleInterface* item = list && i < list->childCount() ? list->child(i) : nullptr;
            items << box->itemText(i);
            read << (item ? item->text(QAccessible::Name) : QString());
        }
        if (read != items)
            out << id + QStringLiteral("items ") + read.join(u',');
        if (face->text(QAccessible::Value) != box->currentText())
            out << id + QStringLiteral("value ") + face->text(QAccessible::Value);
        const QAccessibleActionInterface* actions = face->actionInterface();
        if (!actions ||
            !actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()))
            out << id + QStringLiteral("no list to drop down");
    }
    return out;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every window as its command opens it: every control is heard by a Chinese name, every
    // box is labelled by its label, every combo box reads its items and its choice.
    void everyControlHasAChineseName() {
        ShellFixture f;
        f.addPartner(QStringLiteral("P1"), QStringLiteral("甲公司"), true, true);
        f.addContract(QStringLiteral("HT-001"), QStringLiteral("P1"));
        // the contract text, alone on its tab, is named after the tab
        const QStringList unlabelled = {"FormAddCom/DBMemo1"};
        QStringList missing;
        const auto check = [&](QWidget* window) {
            missing << unnamed(window, unlabelled) << comboProblems(window);
        };
        QVERIFY(f.start());
        TfrmCompactManager& w = f.main();
        check(&w);
        check(&f.loginDialog());
        const QStringList commands = {
            "SpeedButton5", "SpeedButton8", "SpeedButton4", "SpeedButton6", "SpeedButton2", "N6",
            "N7",           "N8",           "N18",          "N10",          "N11",          "N5"};
        for (const QString& name : commands) {
            f.modal.seen.clear();
            f.modal.then(check);
            if (auto* button = w.findChild<QToolButton*>(name))
                QTest::mouseClick(button, Qt::LeftButton);
            else
                w.findChild<QAction*>(name)->trigger();
            QVERIFY2(!f.modal.seen.isEmpty(), qPrintable(name));
        }
        f.modal.then([&](QDialog* window) {
            check(window);
            QTest::mouseClick(static_cast<TCloseForm*>(window)->Button3, Qt::LeftButton);
        });
        w.close();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }

    // The operator list of the login is labelled by "用户：", lists the operators and reads the
    // one chosen as its value, as the user moves through it.
    void loginReadsTheChosenOperator() {
        ShellFixture f;
        f.addOperator(QStringLiteral("张三"), QStringLiteral("pw"), {});
        QStringList label, values, items;
        f.modal.then([&](QDialog* login) {
            auto* box = login->findChild<QComboBox*>(QStringLiteral("UserName"));
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
            label << labelledBy(box);
            QAccessibleInterface* list = face->child(0);
            for (int i = 0; list && i < list->childCount(); ++i)
                items << list->child(i)->text(QAccessible::Name);
            for (int i = 0; i < 2; ++i) {
                QTest::keyClick(box, Qt::Key_Down);
                values << face->text(QAccessible::Value);
            }
            ShellFixture::login(QStringLiteral("管理员"), {})(login);
        });
        QVERIFY(f.start());
        QCOMPARE(label, QStringList(QStringLiteral("用户：")));
        QCOMPARE(items, QStringList({QStringLiteral("管理员"), QStringLiteral("张三")}));
        QCOMPARE(values, QStringList({QStringLiteral("管理员"), QStringLiteral("张三")}));
    }

    // The rights in the operators list read 是 or 否, to the eye and to a screen reader.
    void yesNoCellsRead() {
        ShellFixture f;
        f.addOperator(QStringLiteral("李四"), {}, {QStringLiteral("删除")});
        QVERIFY(f.start());
        QStringList shown, read;
        f.modal.then([&](QDialog* window) {
            DBGrid* grid = static_cast<Tquanxfrm*>(window)->findChild<DBGrid*>();
            QAbstractItemModel* m = grid->model();
            int add = -1, remove = -1;
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString title = m->headerData(c, Qt::Horizontal).toString();
                add = title == QStringLiteral("增加") ? c : add;
                remove = title == QStringLiteral("删除") ? c : remove;
            }
            QAccessibleTableInterface* table =
                QAccessible::queryAccessibleInterface(grid)->tableInterface();
            QVERIFY(table);
            for (int column : {add, remove}) {
                shown << m->index(1, column).data().toString();
                read << table->cellAt(1, column)->text(QAccessible::Name);
            }
        });
        f.main().N6->trigger();
        QCOMPARE(shown, QStringList({QStringLiteral("否"), QStringLiteral("是")}));
        QCOMPARE(read, shown);
    }
};
QINTARA_TEST(TestAccessibility)
#include "tst_accessibility.moc"
