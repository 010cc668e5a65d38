/*
 * Adapts a Dataset to a Qt table model for grids. Columns come either from the dataset's visible
 * fields or from a requested list. Rows are the dataset's records, plus one extra while a new row
 * is being inserted. The model keeps its own row count in m_rows and, on each dataset signal,
 * makes a narrow insert, remove or change when the counts agree, or a full reset when they do not.
 * The dataset's cursor and the selection model's current row mirror each other, with m_syncing
 * stopping a move made by one side from echoing back through the other.
 */
#include "dataset/datasetmodel.h"

#include "platform/dialogs.h"

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_selection(this) {
    // Columns and the row count are set before any signal is connected; the final datasetMoved
    // selects the dataset's current row.
    rebuildColumns();
    m_rows = shownRows();
    connect(m_dataset, &Dataset::reset, this, &DatasetModel::datasetReset);
    connect(m_dataset, &Dataset::fieldsChanged, this, &DatasetModel::fieldsChanged);
    connect(m_dataset, &Dataset::rowInserted, this, &DatasetModel::rowInserted);
    connect(m_dataset, &Dataset::rowRemoved, this, &DatasetModel::rowRemoved);
    connect(m_dataset, &Dataset::currentChanged, this, &DatasetModel::datasetMoved);
    connect(m_dataset, &Dataset::rowChanged, this, &DatasetModel::rowChanged);
    // recNo is 1-based, hence the minus one. In Insert state it is recordCount()+1, so the
    // repainted row is the extra row appended after the stored ones.
    connect(m_dataset, &Dataset::stateChanged, this,
            [this] { rowChanged(m_dataset->recNo() - 1); });
    connect(&m_selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { selectionMoved(current); });
    datasetMoved();
}

void DatasetModel::setColumns(const QList<Column>& columns) {
    beginResetModel();
    m_requested = columns;
    rebuildColumns();
    endResetModel();
    // A model reset clears the selection model, so the dataset's row is selected again.
    datasetMoved();
}

// A new row that is being entered shows after the stored ones, never in place of one.
int DatasetModel::datasetRows() const {
    // With 5 stored rows in Insert state this gives 6, and the new row sits at index 5, matching
    // recNo 6.
    return m_dataset->recordCount() + (m_dataset->state() == DatasetState::Insert ? 1 : 0);
}

int DatasetModel::shownRows() const {
    return m_rowsShown ? datasetRows() : 0;
}

void DatasetModel::setRowsShown(bool shown) {
    if (shown == m_rowsShown)
        return;
    m_rowsShown = shown;
    datasetReset();
}

void DatasetModel::fieldsChanged() {
    beginResetModel();
    rebuildColumns();
    m_rows = shownRows();
    endResetModel();
    datasetMoved();
}

void DatasetModel::rowInserted(int position) {
    // A narrow insert is only valid when exactly one row was added at a position within 0..m_rows.
    // Anything else, such as a re-read that brought several rows, falls back to a full reset.
    if (position < 0 || position > m_rows || shownRows() != m_rows + 1)
        return datasetReset();
    // The selection shifts with the rows; the dataset's cursor stays where it is.
    m_syncing = true;
    beginInsertRows({}, position, position);
    m_rows = shownRows();
    endInsertRows();
    m_syncing = false;
}

void DatasetModel::rowRemoved(int position) {
    if (position < 0 || position >= m_rows || shownRows() != m_rows - 1)
        return datasetReset();
    m_syncing = true;
    beginRemoveRows({}, position, position);
    m_rows = shownRows();
    endRemoveRows();
    m_syncing = false;
    // The removed row may have been the current one, so the dataset's row is selected again once
    // the guard is off.
    datasetMoved();
}

void DatasetModel::setEditable(bool editable) {
    m_editable = editable;
}

void DatasetModel::rebuildColumns() {
    m_fields.clear();
    m_widths.clear();
    m_titles.clear();
    if (m_requested.isEmpty()) {
        for (Field* f : m_dataset->visibleFields()) {
            m_fields.push_back(f);
            m_widths.push_back(f->size());
            m_titles.emplace_back();
        }
        return;
    }
    for (const Column& c : m_requested) {
        Field* f = m_dataset->findField(c.field);
        if (!f)
            continue;
        m_fields.push_back(f);
        m_widths.push_back(c.width > 0 ? c.width : f->size());
        m_titles.push_back(c.title);
    }
}

Field* DatasetModel::fieldAt(int column) const {
    return column >= 0 && column < int(m_fields.size()) ? m_fields[size_t(column)] : nullptr;
}

int DatasetModel::widthAt(int column) const {
    // Unlike fieldAt, there is no range check here: column must be below columnCount().
    return m_widths[size_t(column)];
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    // Rows at or beyond the dataset's current count give no data, and while rows are hidden every
    // row does.
    if (!index.isValid() || index.row() >= shownRows())
        return {};
    const Field* f = m_fields[size_t(index.column())];
    if (role == Qt::DisplayRole)
        return FieldValues::displayText(f->type(), m_dataset->valueAt(index.row(), f));
    if (role == Qt::EditRole)
        return FieldValues::asText(f->type(), m_dataset->valueAt(index.row(), f));
    if (role == Qt::TextAlignmentRole) {
        const bool numeric = f->type() == FieldType::Currency || f->type() == FieldType::Total ||
                             f->type() == FieldType::Float || f->type() == FieldType::Integer;
        return QVariant::fromValue(Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};
    if (section < 0 || section >= int(m_fields.size()))
        return {};
    const QString& title = m_titles[size_t(section)];
    return title.isEmpty() ? m_fields[size_t(section)]->title() : title;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid() && !m_fields[size_t(index.column())]->isReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !m_editable)
        return false;
    // The cursor is moved to the edited row first, so that edit() and the field's value act on
    // that row.
    if (m_dataset->recNo() != index.row() + 1)
        m_dataset->setRecNo(index.row() + 1);
    Field* f = m_fields[size_t(index.column())];
    // The cell's edit text is compared with the field's current text, so an unchanged cell does
    // not put the dataset into Edit state.
    if (FieldValues::asText(f->type(), f->value()) == value.toString())
        return false;
    m_dataset->edit();
    f->setValue(value);
    return true;
}

void DatasetModel::datasetReset() {
    beginResetModel();
    m_rows = shownRows();
    endResetModel();
    datasetMoved();
}

void DatasetModel::datasetMoved() {
    if (m_syncing)
        return;
    // A count mismatch means a change was not signalled narrowly. The reset calls back here with
    // the counts equal, which ends the recursion.
    if (m_rows != shownRows()) {
        datasetReset();
        return;
    }
    const int row = m_dataset->recNo() - 1;
    m_syncing = true;
    if (row >= 0 && row < m_rows) {
        const QModelIndex current = m_selection.currentIndex();
        // The grid keeps its column as the row changes; the min keeps the index valid after the
        // column list shrinks.
        const int column = current.isValid() ? current.column() : 0;
        m_selection.setCurrentIndex(index(row, std::min(column, columnCount() - 1)),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
    } else {
        // With no current row (an empty dataset or hidden rows), nothing is selected.
        m_selection.clear();
    }
    m_syncing = false;
}

void DatasetModel::rowChanged(int position) {
    if (position >= 0 && position < m_rows)
        Q_EMIT dataChanged(index(position, 0), index(position, columnCount() - 1));
}

void DatasetModel::selectionMoved(const QModelIndex& current) {
    // While m_syncing is set, the move came from datasetMoved or from a row insert or remove, not
    // from the user.
    if (m_syncing || !current.isValid())
        return;
    m_syncing = true;
    try {
        if (m_dataset->recNo() != current.row() + 1)
            m_dataset->setRecNo(current.row() + 1);
    } catch (const DataError& e) {
        // A row the store refused to save: the user sees why and stays on it. The error must
        // not travel through the view's selection machinery.
        Dialogs::showError(e.text());
    }
    // The guard is cleared before datasetMoved is called, otherwise datasetMoved would return at
    // once.
    m_syncing = false;
    // The dataset may refuse to leave a row it could not save; show where it stands.
    if (m_dataset->recNo() != current.row() + 1)
        datasetMoved();
}
