/*
 * Drives widgets through QTest key and mouse events and input-method commits, reaching the
 * handlers a user's typing and clicking would. type is the base the others lean on. editCell moves
 * with arrow keys, opens an editor and hands it to type.
 */
#include "userinput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

void UserInput::type(QWidget* box, const QString& text) {
    QWidget* target = box;
    // An editable combo box takes keys in its line edit, though focus goes to the box itself.
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        target = combo->lineEdit();
    box->setFocus();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        QTest::keyClick(target, Qt::Key_Delete);
        return;
    }
    // The text is committed in one input-method event, not key by key, which also carries
    // characters no key produces.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
}

void UserInput::choose(QComboBox* box, const QString& item) {
    const int index = box->findText(item);
    if (index < 0)
        qFatal("no item %s", qPrintable(item));
    box->setFocus();
    // Each arrow press moves one item, so the loops stop exactly at index; an unknown item ends
    // the run through findText's -1.
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

void UserInput::doubleClick(QWidget* widget, const QPoint& at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

bool UserInput::editCell(QAbstractItemView* grid, int row, int column, const QString& text) {
    grid->setFocus();
    // Without a current cell, a click on the target row's first column gives one, so the arrow
    // steps below have a start.
    if (!grid->currentIndex().isValid())
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 0)).center());
    auto step = [grid](int from, int to, Qt::Key less, Qt::Key more) {
        for (int i = from; i != to; i += from < to ? 1 : -1)
            QTest::keyClick(grid, from < to ? more : less);
    };
    step(grid->currentIndex().row(), row, Qt::Key_Up, Qt::Key_Down);
    step(grid->currentIndex().column(), column, Qt::Key_Left, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    // Only a widget inside the viewport counts as the cell editor; anything else focused means F2
    // opened none.
    if (!editor || editor->parentWidget() != grid->viewport())
        return false;
    type(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    return true;
}
