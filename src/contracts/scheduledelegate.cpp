/*
 * Cell editors for grids over a DatasetModel. When the model refuses a value, the delegate shows
 * the error and reopens the same cell with the text as typed. setModelData catches the DataError,
 * and editAgain saves the cell and text and queues a new edit. setEditorData then moves the saved
 * text onto the new editor as a property and clears the saved cell.
 */
#include "scheduledelegate.h"

#include "components/dateedit.h"
#include "components/fieldlinks.h"
#include "dataset/datasetmodel.h"
#include "platform/dialogs.h"

#include <QAbstractItemView>
#include <QLineEdit>

namespace {

// The name of the property in which an editor keeps the refused text.
const char* const RefusedText = "qintaraRefusedText";

// Null for any other model, and createEditor then falls back to the default editor.
const Field* fieldOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const DatasetModel*>(index.model());
    return model ? model->fieldAt(index.column()) : nullptr;
}

} // namespace

QWidget* ScheduleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const Field* field = fieldOf(index);
    if (!field)
        return QStyledItemDelegate::createEditor(parent, option, index);
    if (field->type() == FieldType::DateTime)
        return new DateEdit(parent);
    auto* edit = new QLineEdit(parent);
    // Currency fields, and fields without a positive size, get no length validator.
    if (field->type() != FieldType::Currency && field->size() > 0)
        edit->setValidator(new Gb2312Limit(field->size(), edit));
    return edit;
}

void ScheduleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // Each refusal is used only once: it passes to this editor's property and hasRefusal becomes
    // false.
    if (edit && m_refusedCell.isValid() && m_refusedCell == index) {
        edit->setProperty(RefusedText, m_refusedText);
        m_refusedCell = QPersistentModelIndex();
    }
    // the model's own value would replace the refused text while the row is being edited
    if (const QVariant refused = editor->property(RefusedText); refused.isValid() && edit)
        edit->setText(refused.toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void ScheduleDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return QStyledItemDelegate::setModelData(editor, model, index);
    // taken now: putting the row in edit shows the stored value in the editor again
    const QString typed = edit->text();
    QVariant value = typed;
    // A valid date goes to the model as a date; anything else goes as the typed text.
    if (auto* date = qobject_cast<DateEdit*>(editor); date && date->date().isValid())
        value = date->date();
    try {
        model->setData(index, value, Qt::EditRole);
    } catch (const DataError& e) {
        Dialogs::showError(e.text());
        editAgain(editor, index, typed);
    }
}

// Once this editor has closed, the cell opens again with the refused text.
void ScheduleDelegate::editAgain(QWidget* editor, const QModelIndex& index,
                                 const QString& text) const {
    QWidget* viewport = editor->parentWidget();
    // The editor sits in the view's viewport, so the view is its grandparent. Without a view the
    // cell is not reopened.
    auto* view = qobject_cast<QAbstractItemView*>(viewport ? viewport->parentWidget() : nullptr);
    if (!view)
        return;
    m_refusedCell = index;
    m_refusedText = text;
    // Queued so that the reopening runs after the current editor has closed. The persistent index
    // becomes invalid if the row goes away in the meantime.
    QMetaObject::invokeMethod(
        view,
        [view, cell = QPersistentModelIndex(index)] {
            if (!cell.isValid())
                return;
            view->setCurrentIndex(cell);
            view->edit(cell);
        },
        Qt::QueuedConnection);
}
