/*
 * Draws the grid's boolean fields as a check box instead of text and leaves every other column to
 * the standard delegate. A cell counts as ticked only when its edit value reads as "True".
 */
#include "checkcolumndelegate.h"

#include "dataset/datasetmodel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

CheckColumnDelegate::CheckColumnDelegate(const DatasetModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

bool CheckColumnDelegate::isCheckColumn(const QModelIndex& index) const {
    const Field* field = m_model->fieldAt(index.column());
    // A column with no field behind it is painted as text.
    return field && field->type() == FieldType::Boolean;
}

bool CheckColumnDelegate::isTicked(const QModelIndex& index) {
    // Compared exactly; any other value, a null one included, shows an empty box.
    return index.data(Qt::EditRole).toString() == QLatin1String("True");
}

void CheckColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (!isCheckColumn(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // the cell's background and selection, without its text
    QStyleOptionViewItem cell = option;
    // This also fills in the cell's text, which is then cleared so only background and selection
    // are drawn.
    initStyleOption(&cell, index);
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionButton box;
    // Only the enabled flag is taken over from the cell.
    box.state = option.state & QStyle::State_Enabled;
    box.state |= isTicked(index) ? QStyle::State_On : QStyle::State_Off;
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    // Four pixels from the left edge and centred in height: a 24-pixel row with a 13-pixel
    // indicator puts the box (24 − 13) / 2 = 5 pixels below the row's top.
    box.rect = QRect(option.rect.x() + 4,
                     option.rect.y() + (option.rect.height() - indicator.height()) / 2,
                     indicator.width(), indicator.height());
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}
