#include "accessiblenames.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

namespace {

// The parts of a combo box, spin box or list (its headers) are read through their owner.
bool isPartOfAnother(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p))
            return true;
    }
    return false;
}

bool isList(const QWidget* w) {
    return qobject_cast<const QAbstractItemView*>(w);
}

bool isTextArea(const QWidget* w) {
    return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// The boxes a user types into or chooses in, the text areas and the lists.
bool isControl(const QWidget* w) {
    const bool control = qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
                         qobject_cast<const QAbstractSpinBox*>(w) || isTextArea(w) || isList(w);
    return control && !isPartOfAnother(w);
}

QString plain(QString caption) {
    static const QRegularExpression closing(QStringLiteral("[:：\\s]+$"));
    caption.remove(QLatin1Char('&'));
    return caption.remove(closing).trimmed();
}

// A label with a caption of its own, not one that is already another control's.
QLabel* captionLabel(QLayoutItem* item, const QWidget* control) {
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    if (!label || plain(label->text()).isEmpty())
        return nullptr;
    return !label->buddy() || label->buddy() == control ? label : nullptr;
}

QLayout* layoutHolding(QLayout* layout, QWidget* w) {
    if (!layout)
        return nullptr;
    if (layout->indexOf(w) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* found = layoutHolding(layout->itemAt(i)->layout(), w))
            return found;
    }
    return nullptr;
}

QLabel* neighbourLabel(QWidget* w) {
    QLayout* layout = w->parentWidget() ? layoutHolding(w->parentWidget()->layout(), w) : nullptr;
    if (!layout)
        return nullptr;
    const int at = layout->indexOf(w);
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        int row = 0;
        QFormLayout::ItemRole role{};
        form->getItemPosition(at, &row, &role);
        return role == QFormLayout::FieldRole
                   ? captionLabel(form->itemAt(row, QFormLayout::LabelRole), w)
                   : nullptr;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        return column > 0 ? captionLabel(grid->itemAtPosition(row, column - 1), w) : nullptr;
    }
    return at > 0 ? captionLabel(layout->itemAt(at - 1), w) : nullptr;
}

// Qt reads a box's label from the labels beside it (its siblings) whose buddy it is.
bool hasBuddy(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return false;
    for (const QObject* sibling : parent->children()) {
        const auto* label = qobject_cast<const QLabel*>(sibling);
        if (label && label->buddy() == w)
            return true;
    }
    return false;
}

// The group box title or tab caption of a list or text area that is the only one of its group or
// tab.
QString enclosingCaption(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        QString caption;
        if (auto* group = qobject_cast<QGroupBox*>(p))
            caption = plain(group->title());
        else if (auto* pages = qobject_cast<QStackedWidget*>(p->parentWidget());
                 pages && qobject_cast<QTabWidget*>(pages->parentWidget()))
            caption =
                plain(static_cast<QTabWidget*>(pages->parentWidget())->tabText(pages->indexOf(p)));
        if (caption.isEmpty())
            continue;
        int lists = 0;
        for (const QWidget* c : p->findChildren<QWidget*>())
            lists += isControl(c) && (isList(c) || isTextArea(c)) ? 1 : 0;
        return lists == 1 ? caption : QString();
    }
    return {};
}

// Toolbars and the buttons Qt adds when a toolbar or menu bar runs out of room have no label.
bool nameQtsOwn(QWidget* w) {
    if (!w->accessibleName().isEmpty())
        return false;
    if (qobject_cast<QToolBar*>(w))
        w->setAccessibleName(QStringLiteral("工具栏"));
    else if (w->objectName() == QLatin1String("qt_toolbar_ext_button") ||
             w->objectName() == QLatin1String("qt_menubar_ext_button"))
        w->setAccessibleName(QStringLiteral("更多"));
    else
        return false;
    return true;
}

// A box takes the label beside it as its buddy. A list is read by its name alone (Qt gives it no
// "labelled by"), so it takes the label's text as its name; so does a text area alone in its
// group or tab, which has no label beside it.
void label(QWidget* w) {
    if (isList(w)) {
        if (w->accessibleName().isEmpty()) {
            const QLabel* beside = neighbourLabel(w);
            w->setAccessibleName(beside ? plain(beside->text()) : enclosingCaption(w));
        }
    } else if (!hasBuddy(w)) {
        if (QLabel* beside = neighbourLabel(w))
            beside->setBuddy(w);
        else if (isTextArea(w) && w->accessibleName().isEmpty())
            w->setAccessibleName(enclosingCaption(w));
    }
}

} // namespace

namespace AccessibleNames {

void fromLabels(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!nameQtsOwn(w) && isControl(w))
            label(w);
    }
}

} // namespace AccessibleNames
