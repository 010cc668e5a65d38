// The dataset's definition (source, fields, columns), the checks its operations share, and the
// notices to bound views.
#include "dataset/dataset.h"

#include <algorithm>
#include <utility>

namespace {

// Field and column names compare without regard to case, and most comparisons are settled
// without Qt's full case folding: names of different lengths never match (folding maps one
// code unit to one), ASCII letters fold among themselves, and CJK ideographs have no case.
bool sameName(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    // The names are compared one UTF-16 code unit at a time, so a character outside the basic
    // plane is checked as two separate units.
    const auto* x = reinterpret_cast<const char16_t*>(a.constData());
    const auto* y = reinterpret_cast<const char16_t*>(b.constData());
    auto ideograph = [](char16_t c) { return c >= 0x3400 && c <= 0x9FFF; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (x[i] == y[i])
            continue;
        // When both units are ASCII, setting bit 0x20 maps 'A'..'Z' onto 'a'..'z'. For example,
        // 'K' (0x4B) and 'k' (0x6B) both give 0x6B and match. '@' (0x40) and '`' (0x60) also both
        // give 0x60, but that falls outside the letter range, so they do not match.
        if (x[i] < 0x80 && y[i] < 0x80) {
            const char16_t lower = x[i] | 0x20;
            if (lower == (y[i] | 0x20) && lower >= u'a' && lower <= u'z')
                continue;
            return false;
        }
        // A mismatch that involves a CJK ideograph (U+3400..U+9FFF) cannot be a case difference,
        // so it fails without folding.
        if (ideograph(x[i]) || ideograph(y[i]))
            return false;
        // Any other mismatch, such as accented Latin or Cyrillic, is settled at its first
        // occurrence by Qt's case-insensitive comparison of the whole strings.
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }
    return true;
}

} // namespace

Dataset::Dataset(TableStore& store, const QString& name, QObject* parent)
    : QObject(parent), m_store(store), m_name(name), m_memo(store) {
    setObjectName(name);
}

// clearMaster unhooks this dataset from its own master. Each detail that still points here then
// loses both its binding and its master pointer.
Dataset::~Dataset() {
    clearMaster();
    for (Dataset* d : m_details) {
        d->m_master = nullptr;
        d->m_masterDataset = nullptr;
    }
}

// Choosing a table drops any query text and parameters, so only one kind of source is kept at a
// time.
void Dataset::setTable(const QString& table, const QString& keyColumn) {
    m_table = table;
    m_keyColumn = keyColumn;
    m_memo.setSource(table, keyColumn);
    m_sql.clear();
    m_params.clear();
}

// Only the memo cache's source changes here. m_table stays empty, so a query dataset remains
// read-only according to isReadOnly.
void Dataset::setDeferredColumns(const QString& table, const QString& keyColumn,
                                 const QStringList& columns) {
    m_memo.setSource(table, keyColumn);
    m_deferred = columns;
}

// Column definitions and the key and version indexes are reset, so the next open can define them
// again. Automatic fields from the previous query are dropped.
void Dataset::setSql(const QString& sql, const QVariantList& params) {
    if (isActive())
        close();
    m_sql = sql;
    m_params = params;
    m_table.clear();
    m_keyColumn.clear();
    m_columns.clear();
    m_keyIndex = -1;
    m_versionIndex = -1;
    dropAutoFields();
}

// Fields taken from the previous query's columns go with it; views let go of them first.
void Dataset::dropAutoFields() {
    if (!m_autoFields)
        return;
    // Moving the owned fields into a local keeps them alive until fieldsChanged has been emitted.
    // They are destroyed only on return, after views have let go.
    auto gone = std::move(m_fieldStore);
    m_fieldStore.clear();
    m_fieldList.clear();
    m_autoFields = false;
    Q_EMIT fieldsChanged();
}

Field* Dataset::addField(const FieldDef& def) {
    // A lookup dataset takes precedence over a calculate rule, which takes precedence over
    // onDemand. Anything else is a stored field.
    Field::Kind kind = Field::Kind::Stored;
    if (def.lookupDataset)
        kind = Field::Kind::Lookup;
    else if (def.calculate)
        kind = Field::Kind::Calculated;
    else if (def.onDemand)
        kind = Field::Kind::OnDemand;
    int column = -1;
    // Only stored fields of a table dataset get a column, numbered in the order they are added.
    // For example, with two stored fields already, the next one gets column 2. Fields of a query
    // dataset keep -1.
    if (kind == Field::Kind::Stored && !m_table.isEmpty()) {
        column = int(m_columns.size());
        m_columns.emplace_back(def.name, def.type);
        if (sameName(def.name, m_keyColumn))
            m_keyIndex = column;
    }
    // m_fieldStore owns each Field, and m_fieldList holds the same pointers in presentation order.
    m_fieldStore.push_back(std::unique_ptr<Field>(new Field(this, def, kind, column)));
    m_fieldList.push_back(m_fieldStore.back().get());
    return m_fieldList.back();
}

std::vector<Field*> Dataset::visibleFields() const {
    std::vector<Field*> out;
    for (Field* f : m_fieldList)
        if (!f->isHidden())
            out.push_back(f);
    return out;
}

// The first match wins, so a later field whose name differs only in case is never found.
Field* Dataset::findField(const QString& name) const {
    for (Field* f : m_fieldList)
        if (sameName(f->name(), name))
            return f;
    return nullptr;
}

Field* Dataset::fieldByName(const QString& name) const {
    if (Field* f = findField(name))
        return f;
    throw DataError(QStringLiteral("%1：找不到字段“%2”").arg(m_name, name));
}

int Dataset::columnIndex(const QString& name) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (sameName(m_columns[i].name(), name))
            return int(i);
    return -1;
}

// The result is m_fields.size() when the field does not belong to this dataset.
int Dataset::fieldIndex(const Field* field) const {
    return int(std::find(m_fieldList.begin(), m_fieldList.end(), field) - m_fieldList.begin());
}

void Dataset::checkActive() const {
    if (!isActive())
        throw DataError(QStringLiteral("%1：数据集未打开，无法执行此操作").arg(m_name));
}

void Dataset::checkWritable() const {
    if (isReadOnly())
        throw DataError(QStringLiteral("%1：只读数据集不能修改").arg(m_name));
}

// The result is null when there is no key column. The row must be a valid storage row.
QVariant Dataset::keyValueAt(int storageRow) const {
    return m_keyIndex < 0 ? QVariant() : m_columns[size_t(m_keyIndex)].get(size_t(storageRow));
}

// ---------------------------------------------------------------- bound views

void Dataset::disableControls() {
    // Calls nest, so each disable needs a matching enable.
    ++m_disabled;
}

void Dataset::enableControls() {
    // An extra enable at zero does nothing. Only the last enable flushes what was held back: the
    // reset first, then the cursor notice.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    if (std::exchange(m_resetPending, false))
        Q_EMIT reset();
    if (std::exchange(m_currentPending, false))
        Q_EMIT currentChanged();
}

// While controls are suspended, any change of rows comes to them as one reset on resume.
void Dataset::notifyReset() {
    if (m_disabled > 0)
        m_resetPending = true;
    else
        Q_EMIT reset();
}

// While suspended, insertions and removals are not kept one by one; they only set the pending
// reset.
void Dataset::notifyInserted(int position) {
    if (m_disabled > 0)
        m_resetPending = true;
    else
        Q_EMIT rowInserted(position);
}

void Dataset::notifyRemoved(int position) {
    if (m_disabled > 0)
        m_resetPending = true;
    else
        Q_EMIT rowRemoved(position);
}

void Dataset::notifyRowChanged(int position) {
    // A value change while suspended sets no flag, so views see it on resume only if a reset is
    // also pending.
    if (m_disabled == 0)
        Q_EMIT rowChanged(position);
}

void Dataset::notifyCurrent() {
    // The cursor notice is kept apart from the reset, so resuming can emit both.
    if (m_disabled > 0)
        m_currentPending = true;
    else
        Q_EMIT currentChanged();
}
