/*
 * Keeps one column as a vector of 64-bit cells plus a parallel vector of null flags, and decodes
 * to QVariant only in get. Text lives in a pool and its cells hold pool indexes. Totals, which can
 * exceed 64 bits, live in m_totals with their index in the cell. Floats keep their bit pattern,
 * and dates are milliseconds counted from Julian day zero. During a bulk load texts are interned
 * so repeats share one pool entry, until finishLoad drops the tables. Sorting compares cells
 * directly, or uses ranks computed once for text.
 */
#include "dataset/columnstore.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

constexpr int64_t MsPerDay = 86400000;

// For example, 2000-01-01 12:00 is Julian day 2451545, so its cell is 2451545 × 86400000 +
// 43200000. This keeps chronological order, so compare can treat date cells as plain integers.
int64_t encodeDate(QDate date, QTime time) {
    return date.toJulianDay() * MsPerDay + time.msecsSinceStartOfDay();
}

int64_t encodeDate(const QDateTime& dt) {
    return encodeDate(dt.date(), dt.time());
}

// Splits the cell back into a day and the milliseconds within that day.
QDateTime decodeDate(int64_t cell) {
    const int64_t day = cell / MsPerDay;
    return FieldValues::makeDateTime(QDate::fromJulianDay(day),
                                     QTime::fromMSecsSinceStartOfDay(int(cell - day * MsPerDay)));
}

bool isText(FieldType t) {
    return t == FieldType::String || t == FieldType::Memo;
}

} // namespace

void StoredColumn::reserve(size_t rows) {
    m_cells.reserve(rows);
    m_null.reserve(rows);
}

// Also turns pooling back on, so the next load interns its texts again.
void StoredColumn::clear() {
    m_cells.clear();
    m_null.clear();
    m_pool.clear();
    m_totals.clear();
    m_intern.clear();
    m_internUtf8.clear();
    m_loadTexts = 0;
    m_pooling = true;
}

// Returns the pool index of a text already seen. Once finishLoad has emptied the table, each text
// gets a fresh entry; get and compare read the pool text, so duplicate entries give the same
// results.
int64_t StoredColumn::internText(const QString& text) {
    auto it = m_intern.constFind(text);
    if (it != m_intern.constEnd())
        return it.value();
    m_pool.push_back(text);
    const int64_t index = int64_t(m_pool.size() - 1);
    m_intern.insert(text, index);
    return index;
}

// Each call adds a new entry, so totals are never shared between cells.
int64_t StoredColumn::addTotal(__int128 units) {
    m_totals.push_back(units);
    return int64_t(m_totals.size() - 1);
}

int64_t StoredColumn::encode(const QVariant& v) {
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo:
        return internText(v.toString());
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.toLongLong();
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    case FieldType::Currency:
        return v.value<Currency>().units();
    case FieldType::Total:
        return addTotal(FieldValues::toSum(v).units());
    case FieldType::Float: {
        const double d = v.toDouble();
        int64_t bits;
        // The double's bits are copied exactly, so get can restore the same value.
        std::memcpy(&bits, &d, sizeof bits);
        return bits;
    }
    case FieldType::DateTime:
        return encodeDate(v.toDateTime());
    }
    return 0;
}

// A null cell holds 0 and is told apart only by m_null, so both vectors must always stay the same
// length.
void StoredColumn::append(const QVariant& value) {
    const bool null = value.isNull() || !value.isValid();
    m_null.push_back(null ? 1 : 0);
    m_cells.push_back(null ? 0 : encode(value));
}

// Integer, money and boolean store values go straight into cells without a canonical QVariant,
// since money is already held in units. Other types go through fromStore and append, so dates are
// parsed and totals are read from their text.
void StoredColumn::appendStored(const QVariant& stored) {
    if (stored.isNull()) {
        m_null.push_back(1);
        m_cells.push_back(0);
        return;
    }
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Currency:
        m_null.push_back(0);
        m_cells.push_back(stored.toLongLong());
        return;
    case FieldType::Boolean:
        m_null.push_back(0);
        m_cells.push_back(stored.toLongLong() != 0 ? 1 : 0);
        return;
    default:
        append(FieldValues::fromStore(m_type, stored));
    }
}

// A Total takes the integer as its units. Any other type stores it as it is, and a boolean is
// first turned into 0 or 1.
void StoredColumn::appendStoredInteger(int64_t stored) {
    m_null.push_back(0);
    if (m_type == FieldType::Total)
        m_cells.push_back(addTotal(stored));
    else
        m_cells.push_back(m_type == FieldType::Boolean ? (stored != 0 ? 1 : 0) : stored);
}

void StoredColumn::appendStoredText(const char* utf8, qsizetype bytes) {
    if (m_type == FieldType::DateTime) {
        // Stored dates are ASCII: widened in place rather than decoded into a QString.
        char16_t wide[19];
        // Only ASCII text of at most 19 bytes is widened. Anything else is decoded as UTF-8 and
        // given to the same parser.
        const bool ascii =
            bytes <= 19 && std::all_of(utf8, utf8 + bytes, [](char c) { return uchar(c) < 0x80; });
        std::copy(utf8, utf8 + (ascii ? bytes : 0), wide);
        // straight to the cell: a date-time on the way costs more than the parsing
        QDate date;
        QTime time;
        const bool valid =
            ascii ? FieldValues::parseStoredDate(QStringView(wide, bytes), date, time)
                  : FieldValues::parseStoredDate(QString::fromUtf8(utf8, bytes), date, time);
        // Text that is not a stored date becomes a null cell, not an error.
        m_null.push_back(valid ? 0 : 1);
        m_cells.push_back(valid ? encodeDate(date, time) : 0);
        return;
    }
    m_null.push_back(0);
    // A column whose texts hardly repeat (numbers, paths) gains nothing from pooling: once
    // that shows, its texts are kept as they come.
    if (m_pooling && ++m_loadTexts == 8192 && size_t(m_internUtf8.size()) * 2 > m_loadTexts) {
        m_pooling = false;
        m_internUtf8 = QHash<QByteArray, int64_t>();
    }
    if (!m_pooling) {
        m_pool.push_back(QString::fromUtf8(utf8, bytes));
        m_cells.push_back(int64_t(m_pool.size() - 1));
        return;
    }
    // fromRawData wraps the borrowed bytes for the lookup without copying them. The key stored on
    // insert is a deep copy, because utf8 lives only for this call.
    auto it = m_internUtf8.constFind(QByteArray::fromRawData(utf8, bytes));
    if (it == m_internUtf8.constEnd()) {
        m_pool.push_back(QString::fromUtf8(utf8, bytes));
        it = m_internUtf8.insert(QByteArray(utf8, bytes), int64_t(m_pool.size() - 1));
    }
    m_cells.push_back(it.value());
}

// Overwrites a row in place. The text or total the row held before stays in its pool,
// unreferenced.
void StoredColumn::set(size_t row, const QVariant& value) {
    const bool null = value.isNull() || !value.isValid();
    m_null[row] = null ? 1 : 0;
    if (!null && isText(m_type)) {
        // Rows written after the load keep their own text: no interning table any more.
        m_pool.push_back(value.toString());
        m_cells[row] = int64_t(m_pool.size() - 1);
        return;
    }
    m_cells[row] = null ? 0 : encode(value);
}

void StoredColumn::insert(size_t row, const QVariant& value) {
    // Opens a null slot at the row so that set can write into it.
    m_null.insert(m_null.begin() + std::ptrdiff_t(row), 1);
    m_cells.insert(m_cells.begin() + std::ptrdiff_t(row), 0);
    set(row, value);
}

// Two nulls are equal, and a null never equals a value. Texts and totals compare by content,
// because pool indexes differ between columns. Other types compare cells, so floats compare by bit
// pattern.
bool StoredColumn::sameAs(size_t row, const StoredColumn& other, size_t otherRow) const {
    if (m_null[row] || other.m_null[otherRow])
        return m_null[row] == other.m_null[otherRow];
    if (isText(m_type))
        return m_pool[size_t(m_cells[row])] == other.m_pool[size_t(other.m_cells[otherRow])];
    if (m_type == FieldType::Total)
        return total(row) == other.total(otherRow);
    return m_cells[row] == other.m_cells[otherRow];
}

void StoredColumn::erase(size_t row) {
    m_cells.erase(m_cells.begin() + std::ptrdiff_t(row));
    m_null.erase(m_null.begin() + std::ptrdiff_t(row));
}

QVariant StoredColumn::get(size_t row) const {
    if (m_null[row])
        return {};
    const int64_t c = m_cells[row];
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo:
        return m_pool[size_t(c)];
    case FieldType::Integer:
    case FieldType::AutoInc:
        // Integer cells are narrowed to int.
        return int(c);
    case FieldType::Boolean:
        return c != 0;
    case FieldType::Currency:
        return QVariant::fromValue(Currency::fromUnits(c));
    case FieldType::Total:
        return QVariant::fromValue(Currency::Sum::fromUnits(m_totals[size_t(c)]));
    case FieldType::Float: {
        double d;
        std::memcpy(&d, &c, sizeof d);
        return d;
    }
    case FieldType::DateTime:
        return decodeDate(c);
    }
    return {};
}

// Nulls sort first: with a null and b set, m_null[b] − m_null[a] gives −1. Text compares without
// case, and only ties are broken with case, so "apple" sorts before "Banana".
int StoredColumn::compare(size_t a, size_t b) const {
    if (m_null[a] || m_null[b])
        return int(m_null[b]) - int(m_null[a]);
    const int64_t x = m_cells[a], y = m_cells[b];
    if (isText(m_type)) {
        const QString& s = m_pool[size_t(x)];
        const QString& t = m_pool[size_t(y)];
        const int c = s.compare(t, Qt::CaseInsensitive);
        return c != 0 ? c : s.compare(t);
    }
    if (m_type == FieldType::Total) {
        const __int128 s = total(a), t = total(b);
        return s < t ? -1 : (s > t ? 1 : 0);
    }
    if (m_type == FieldType::Float) {
        double d, e;
        std::memcpy(&d, &x, sizeof d);
        std::memcpy(&e, &y, sizeof e);
        // Two values where neither is less than the other give 0 here.
        return d < e ? -1 : (d > e ? 1 : 0);
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

// rows holds storage row indexes. The stable sort keeps rows with equal values in the order they
// were given.
void StoredColumn::sortRows(std::vector<int>& rows) const {
    if (const std::vector<uint32_t> keys = sortKeys(); !keys.empty())
        std::stable_sort(rows.begin(), rows.end(),
                         [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [this](int a, int b) { return compare(size_t(a), size_t(b)) < 0; });
}

// Ranks each pool entry once, using the ordering compare uses, so sorting costs one sort of the
// pool plus integer comparisons. For example, the pool {"b", "A", "a"} sorts as "A", "a", "b". "A"
// and "a" differ with case, so they get ranks 1 and 2, and "b" gets 3. Duplicate pool texts share
// a rank.
std::vector<uint32_t> StoredColumn::sortKeys() const {
    if (!isText(m_type))
        return {};
    auto less = [this](uint32_t x, uint32_t y) {
        const QString& s = m_pool[x];
        const QString& t = m_pool[y];
        const int c = s.compare(t, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : s.compare(t) < 0;
    };
    std::vector<uint32_t> order(m_pool.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), less);
    // Equal texts share a rank; 0 stands for null, which sorts first.
    std::vector<uint32_t> rank(m_pool.size());
    uint32_t r = 1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && less(order[i - 1], order[i]))
            ++r;
        rank[order[i]] = r;
    }
    std::vector<uint32_t> keys(m_cells.size());
    for (size_t row = 0; row < m_cells.size(); ++row)
        keys[row] = m_null[row] ? 0 : rank[size_t(m_cells[row])];
    return keys;
}
