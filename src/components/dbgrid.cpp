/*
 * Each grid builds a DatasetModel over its dataset, parented to the grid, and takes that model's
 * own selection model, so the model decides which row is selected. Column widths are given in
 * characters and turned into pixels of the current font, and they are re-applied whenever the
 * model resets. Key presses go to listeners of keyPressed first, and then to the Down guard on the
 * last row. Double clicks and single clicks are passed on as signals for the window to act on.
 */
#include "dbgrid.h"

#include <QHeaderView>
#include <QKeyEvent>

const QColor DBGrid::AlternateRowColor(240, 251, 255);

DBGrid::DBGrid(Dataset* dataset, QWidget* parent)
    : QTableView(parent), m_model(new DatasetModel(dataset, this)) {
    setModel(m_model);
    // The model's selection model replaces the one setModel made, so selection changes come from
    // the model rather than from the view alone.
    setSelectionModel(m_model->selectionModel());
    applyLook(this);
    connect(this, &QAbstractItemView::clicked, this, &DBGrid::cellClicked);
    // A model reset may bring other columns, so the widths are worked out again after each one.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::applyWidths);
    applyWidths();
}

void DBGrid::applyLook(QTableView* grid) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    QPalette p = grid->palette();
    p.setColor(QPalette::AlternateBase, AlternateRowColor);
    grid->setPalette(p);
    grid->setWordWrap(true);
    grid->setShowGrid(true);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    // Rows are one line of the font tall plus 8 pixels, so with a 16-pixel font each row is 24
    // pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

int DBGrid::pixelWidth(const QWidget* grid, int chars) {
    // The width of the digit '0' stands for one character. With a 7-pixel '0', 12 characters give
    // 12 * 7 + 8 = 92 pixels, and 0 or a negative count falls back to 10 characters, which gives
    // 78 pixels.
    const int charWidth = grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    return (chars > 0 ? chars : 10) * charWidth + 8;
}

void DBGrid::setColumns(const QList<DatasetModel::Column>& columns) {
    m_model->setColumns(columns);
    applyWidths();
}

// A cell opens for typing only at the user's word. Opened whenever the current cell changed,
// an editor would also open where the dataset's own moves (totals, a new row) put the cursor,
// and closing it would write its text into a row the user never touched.
void DBGrid::setEditable(bool editable) {
    m_model->setEditable(editable);
    setEditTriggers(editable
                        ? QAbstractItemView::AllEditTriggers &
                              ~QAbstractItemView::EditTriggers(QAbstractItemView::CurrentChanged)
                        : QAbstractItemView::NoEditTriggers);
}

void DBGrid::applyWidths() {
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnWidth(c, pixelWidth(this, m_model->widthAt(c)));
}

bool DBGrid::onLastRow() const {
    const Dataset* ds = dataset();
    // An empty dataset, a record number at or past the record count, or eof all count as being on
    // the last row.
    return ds->isEmpty() || ds->recNo() >= ds->recordCount() || ds->eof();
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    bool handled = false;
    // Listeners may take the key by setting handled, and then the grid does nothing more with it.
    Q_EMIT keyPressed(event, &handled);
    if (handled)
        return;
    // Only a plain Down is stopped. The key is accepted so it does not reach the parent either,
    // while Shift+Down and other keys still go to the table.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && onLastRow()) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class acts first. indexAt gives an invalid index over empty space, and the signal
    // is emitted with it anyway.
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    Q_EMIT rowDoubleClicked(index);
}
