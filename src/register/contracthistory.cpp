/*
 * Writes the contracts' change history as one row per changed field, through a prepared insert
 * whose contract number is read from Compact at the moment of the insert. record turns one
 * RowChange into those rows, skipping the row's key, CompactID and unchanged fields, and adds the
 * instalment's due date and amount for the receivable and payable subjects and the partner's
 * current name for SCNum. watch routes a dataset's writes to record; removeRowsOf deletes a
 * contract's rows with RETURNING and records each as a removal. noteCarried must run before a
 * partner or department value changes and recordCarried after it, the first gathering the
 * contracts and the old name while they still hold.
 */
#include "register/contracthistory.h"

#include "dataset/dataset.h"
#include "platform/clock.h"
#include "register/moneyside.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/sqldialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

const QString Key = QStringLiteral("CompactID");
const QString Partner = QStringLiteral("SCNum");

// A null becomes a null of string type, so every bound value carries a type.
QVariant nullable(const QVariant& stored) {
    return stored.isNull() ? QVariant(QMetaType(QMetaType::QString)) : stored;
}

// Changed, and any other kind, reads as "修改".
QString action(RowChange::Kind kind) {
    switch (kind) {
    case RowChange::Kind::Added:
        return QStringLiteral("增加");
    case RowChange::Kind::Removed:
        return QStringLiteral("删除");
    default:
        return QStringLiteral("修改");
    }
}

// A column the schema does not type is converted as a string.
QVariant stored(const QString& column, const QVariant& value) {
    return FieldValues::toStore(Schema::columnType(column).value_or(FieldType::String), value);
}

} // namespace

const QString ContractHistory::Contract = QStringLiteral("合同");
const QString ContractHistory::Receivable = QStringLiteral("应收款");
const QString ContractHistory::Payable = QStringLiteral("应付款");
const QString ContractHistory::File = QStringLiteral("合同附件");

const MoneySide* ContractHistory::instalmentSide(const QString& subject) {
    if (subject == Receivable)
        return &MoneySide::receivables();
    if (subject == Payable)
        return &MoneySide::payables();
    return nullptr;
}

void ContractHistory::watch(Dataset* dataset, const QString& subject) {
    // Replaces any earlier onWritten of the dataset; the history must outlive the dataset, as the
    // callback keeps this.
    dataset->onWritten = [this, subject](Dataset&, const RowChange& change) {
        record(change, subject);
    };
}

// The number is the contract's as the register holds it at that moment: the new one after an
// add or save, the last one before a delete.
QSqlQuery ContractHistory::insertQuery() {
    // CompactID is bound twice: once as the column, once for the subquery that reads the
    // contract's number.
    return m_db.prepare(
        QStringLiteral("INSERT INTO %1 (CompactID, 合同编号, 时间, 操作员, 操作, 对象, 记录ID, "
                       "字段, 原值, 新值, 原值名称, 新值名称, 款项日期, 款项金额) VALUES (?, "
                       "(SELECT 合同编号 FROM Compact WHERE CompactID = ?), ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?)")
            .arg(Schema::HistoryTable));
}

void ContractHistory::insert(QSqlQuery& q, const QVariant& compactId, const QString& action,
                             const QString& subject, const Entry& entry) {
    // Read for each inserted row, to the second.
    const QString when = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString& who = m_operatorName;
    // The order matches the placeholders, CompactID first twice; an empty operator name is stored
    // as null.
    for (const QVariant& value :
         {compactId, compactId, QVariant(when), nullable(who.isEmpty() ? QVariant() : who),
          QVariant(action), QVariant(subject), nullable(entry.key), QVariant(entry.column),
          nullable(entry.before), nullable(entry.after), nullable(entry.beforeName),
          nullable(entry.afterName), nullable(entry.dueDate), nullable(entry.dueAmount)})
        q.addBindValue(value);
    Database::exec(q);
}

// An instalment is named by its due date and amount after the change, or before a removal.
void ContractHistory::record(const RowChange& change, const QString& subject) {
    QSqlQuery q = insertQuery();
    const QVariant compactId = change.value(Key);
    Entry entry;
    entry.key = change.key;
    // The same due date and amount go with every field row of this change.
    if (const MoneySide* side = instalmentSide(subject)) {
        entry.dueDate = stored(side->dueDate, change.value(side->dueDate));
        entry.dueAmount = stored(side->dueAmount, change.value(side->dueAmount));
    }
    for (const RowChange::Value& v : change.values) {
        // Entry is reused across fields; each pass overwrites its column, values and names.
        if (v.column.compare(change.keyColumn, Qt::CaseInsensitive) == 0 ||
            v.column.compare(Key, Qt::CaseInsensitive) == 0 || !v.differs())
            continue;
        entry.column = v.column;
        entry.before = FieldValues::toStore(v.type, v.before);
        entry.after = FieldValues::toStore(v.type, v.after);
        entry.beforeName = nameOf(v.column, entry.before);
        entry.afterName = nameOf(v.column, entry.after);
        insert(q, compactId, action(change.kind), subject, entry);
    }
}

QVariant ContractHistory::nameOf(const QString& column, const QVariant& value) {
    // Only SCNum, in any case, gets a name; a null number gets none.
    if (value.isNull() || column.compare(Partner, Qt::CaseInsensitive) != 0)
        return {};
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT ScName FROM server WHERE ScNum = ?"));
    q.addBindValue(value);
    Database::exec(q);
    return q.next() ? q.value(0) : QVariant();
}

void ContractHistory::removeRowsOf(const QString& table, const QString& subject,
                                   const QVariant& compactId, const QString& columns) {
    // The delete itself returns the removed rows, so exactly what it removed is recorded.
    QSqlQuery rows = m_db.prepare(QStringLiteral("DELETE FROM %1 WHERE CompactID = ? RETURNING %2")
                                      .arg(m_db.quoted(table), columns));
    rows.addBindValue(compactId);
    Database::exec(rows);
    std::vector<RowChange> removed;
    const QSqlRecord fields = rows.record();
    while (rows.next()) {
        // Each removed row becomes a Removed change keyed by its ID, with its stored values as
        // before and nothing as after.
        RowChange change{RowChange::Kind::Removed,
                         table,
                         QStringLiteral("ID"),
                         rows.value(QStringLiteral("ID")),
                         {}};
        for (int i = 0; i < fields.count(); ++i) {
            const QString name = fields.fieldName(i);
            if (name.compare(Schema::RowVersion, Qt::CaseInsensitive) == 0)
                continue; // the store's bookkeeping, no value of the row's
            const FieldType type = Schema::columnType(name).value_or(FieldType::String);
            change.values.push_back({name, type, FieldValues::fromStore(type, rows.value(i)), {}});
        }
        removed.push_back(std::move(change));
    }
    rows.finish();
    // a delete returns its rows in no promised order; history keeps them as they were entered
    std::sort(removed.begin(), removed.end(), [](const RowChange& a, const RowChange& b) {
        // Ordered by numeric ID: rows returned as IDs 12, 7, 9 are recorded as 7, 9, 12.
        return a.key.toLongLong() < b.key.toLongLong();
    });
    for (const RowChange& change : removed)
        record(change, subject);
}

ContractHistory::Carried ContractHistory::noteCarried(const QString& column, const QVariant& from,
                                                      const QVariant& to) {
    // Both values are converted to the column's stored form so they compare and query like the
    // register's own; the old name is read now, before the save changes it.
    Carried carried{column, stored(column, from), stored(column, to), {}, {}};
    carried.fromName = nameOf(column, carried.from);
    // Ordered by CompactID, so the history rows follow the contracts' order.
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT CompactID FROM Compact WHERE %1 = ? "
                                              "ORDER BY CompactID")
                                   .arg(m_db.quoted(column)));
    q.addBindValue(carried.from);
    Database::exec(q);
    while (q.next())
        carried.contracts.push_back(q.value(0));
    return carried;
}

void ContractHistory::recordCarried(const Carried& carried) {
    // Nothing to record when no contract named the old value or the value did not change.
    if (carried.contracts.empty() || carried.from == carried.to)
        return;
    QSqlQuery q = insertQuery();
    Entry entry;
    entry.column = carried.column;
    entry.before = carried.from;
    entry.after = carried.to;
    entry.beforeName = carried.fromName;
    // Looked up after the save, so it is the name the new value stands for.
    entry.afterName = nameOf(carried.column, carried.to);
    for (const QVariant& compactId : carried.contracts) {
        // Each contract gets a "修改" row of subject "合同", keyed by its own ID.
        entry.key = compactId;
        insert(q, compactId, action(RowChange::Kind::Changed), Contract, entry);
    }
}
