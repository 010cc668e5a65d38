// Reading a row's values: fields and records give typed access; stored, looked-up, calculated
// and on-demand values come from the dataset.
#include "dataset/dataset.h"

namespace {

// A total read as one amount: refused, as any amount out of range is, when it holds none.
Currency currencyOf(const QVariant& v) {
    if (v.isNull())
        return {};
    // A Currency passes through unchanged, a Sum is narrowed by toCurrency, and anything else goes
    // through its double.
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    if (v.userType() == qMetaTypeId<Currency::Sum>())
        return v.value<Currency::Sum>().toCurrency();
    return Currency::fromDouble(v.toDouble());
}

double floatOf(const QVariant& v) {
    // Both currency types go through toSum, so a Currency and a Sum of the same amount give the
    // same double.
    if (v.userType() == qMetaTypeId<Currency>() || v.userType() == qMetaTypeId<Currency::Sum>())
        return FieldValues::toSum(v).toDouble();
    return v.toDouble();
}

} // namespace

// ---------------------------------------------------------------- Record

QVariant Record::value(const QString& name) const {
    // A field wins over a bare column of the same name, so the value may be looked up or
    // calculated. Only names that are no field reach columnValue, and a name that is neither
    // throws.
    if (const Field* f = m_dataset.findField(name))
        return m_dataset.rowValue(m_row, f);
    const int c = m_dataset.columnIndex(name);
    if (c < 0)
        throw DataError(QStringLiteral("%1：找不到字段“%2”").arg(m_dataset.name(), name));
    return m_dataset.columnValue(m_row, c);
}

double Record::asFloat(const QString& name) const {
    return floatOf(value(name));
}

Currency Record::asCurrency(const QString& name) const {
    return currencyOf(value(name));
}

Currency::Sum Record::asSum(const QString& name) const {
    return FieldValues::toSum(value(name));
}

QString Record::asString(const QString& name) const {
    const QVariant v = value(name);
    // Field names are formatted by the field's type, while bare columns use QVariant's own text.
    if (const Field* f = m_dataset.findField(name))
        return FieldValues::asText(f->type(), v);
    return v.toString();
}

QDateTime Record::asDateTime(const QString& name) const {
    return value(name).toDateTime();
}

// ---------------------------------------------------------------- Field

QVariant Field::value() const {
    const Dataset& d = *m_dataset;
    // While editing or inserting, the pending row answers as storage row -1. Otherwise the current
    // row answers, and with no current row the value is null.
    if (d.isEditing())
        return d.rowValue(-1, this);
    const int row = d.currentStorageRow();
    return row < 0 ? QVariant() : d.rowValue(row, this);
}

QString Field::asString() const {
    return FieldValues::asText(type(), value());
}

int Field::asInteger() const {
    const QVariant v = value();
    if (v.userType() == qMetaTypeId<Currency>())
        return int(v.value<Currency>().units() / Currency::Scale);
    return v.toInt();
}

double Field::asFloat() const {
    return floatOf(value());
}

Currency Field::asCurrency() const {
    return currencyOf(value());
}

QDateTime Field::asDateTime() const {
    return value().toDateTime();
}

bool Field::asBoolean() const {
    return value().toBool();
}

QString Field::displayText() const {
    return FieldValues::displayText(type(), value());
}

void Field::setValue(const QVariant& value) {
    m_dataset->setFieldValue(this, value);
}

// ---------------------------------------------------------------- Dataset: values of rows

QVariant Dataset::valueAt(int position, const Field* field) const {
    // The row being edited sits at the cursor position, and a row being inserted sits one past the
    // last record. Both are read from the edit buffer, and every other position maps through
    // m_view to a storage row.
    if ((m_state == DatasetState::Edit && position == m_pos) ||
        (m_state == DatasetState::Insert && position == recordCount()))
        return rowValue(-1, field);
    return rowValue(m_view[size_t(position)], field);
}

QVariant Dataset::columnValue(int storageRow, int column) const {
    // A negative storage row means the edit buffer, which is why Record and rowValue can be handed
    // -1.
    if (storageRow < 0)
        return m_edit.column(size_t(column));
    return m_columns[size_t(column)].get(size_t(storageRow));
}

QVariant Dataset::rowValue(int storageRow, const Field* field) const {
    switch (field->kind()) {
    case Field::Kind::Stored:
        return columnValue(storageRow, field->m_column);
    case Field::Kind::Lookup:
        return lookupValue(storageRow, field);
    case Field::Kind::Calculated:
        // The calculation gets a Record over the same storage row, so with -1 it sees the pending
        // edits.
        return field->def().calculate(Record(*this, storageRow));
    case Field::Kind::OnDemand:
        return onDemandValue(storageRow, field);
    }
    return {};
}

QVariant Dataset::lookupValue(int storageRow, const Field* field) const {
    const FieldDef& def = field->def();
    // Reading the key through Record lets the key be a field or a bare column, and it picks up a
    // pending edit of the key.
    const QVariant key = Record(*this, storageRow).value(def.keyField);
    if (key.isNull())
        return {};
    const Dataset& other = *def.lookupDataset;
    const int keyColumn = other.columnIndex(def.lookupKey);
    const int resultColumn = other.columnIndex(def.lookupResult);
    if (keyColumn < 0 || resultColumn < 0)
        return {};
    const int row = other.lookupRow(keyColumn, key);
    return row < 0 ? QVariant() : other.m_columns[size_t(resultColumn)].get(size_t(row));
}

int Dataset::lookupRow(int column, const QVariant& key) const {
    // An index is built for each key column on first use and kept until invalidateLookupIndex.
    // Keys match by their text, so 5 and "5" find the same row.
    auto it = m_lookupIndex.find(column);
    if (it == m_lookupIndex.end()) {
        QHash<QString, int> index;
        const StoredColumn& c = m_columns[size_t(column)];
        index.reserve(qsizetype(c.size()));
        // Walking backwards leaves the first row of each key in the index.
        for (size_t r = c.size(); r-- > 0;)
            if (!c.isNull(r))
                index.insert(c.get(r).toString(), int(r));
        it = m_lookupIndex.insert(column, index);
    }
    return it.value().value(key.toString(), -1);
}

void Dataset::invalidateLookupIndex() {
    m_lookupIndex.clear();
}

QVariant Dataset::onDemandValue(int storageRow, const Field* field) const {
    const size_t index = size_t(fieldIndex(field));
    // For the pending row, a value already known is answered from the buffer. Otherwise an edited
    // row falls back to its storage row, and a new row gives null.
    if (storageRow < 0) {
        if (m_edit.fieldKnown(index))
            return m_edit.field(index);
        storageRow = m_edit.row();
        if (storageRow < 0)
            return {};
    }
    // The memo cache is keyed by the row's key value and the field's position, and it reads from
    // the store on a miss.
    return m_memo.value(keyValueAt(storageRow), int(index), field->name(), field->type());
}
