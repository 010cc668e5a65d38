#include "register/ageing.h"

#include "dataset/dataset.h"
#include "register/moneyside.h"
#include "register/tdmod.h"
#include "store/database.h"
#include "store/schema.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace {

Currency amount(const QVariant& value) {
    return value.isNull() ? Currency() : value.value<Currency>();
}

// The row of the partner list that a contract's partner number names: its partner's, found as
// the partner list compares numbers (asked of the store for a number not spelled as listed),
// else `unlisted`.
class PartnerRows {
public:
    PartnerRows(TDMod& dm, QHash<QString, int> rows, int unlisted)
        : m_dm(dm), m_rows(std::move(rows)), m_unlisted(unlisted) {}

    int of(const QVariant& number) {
        if (number.isNull())
            return m_unlisted;
        const QString text = number.toString();
        auto row = m_rows.constFind(text);
        if (row == m_rows.constEnd()) {
            const QVariant listed = m_dm.listedPartner(text);
            row = m_rows.insert(
                text, listed.isNull() ? m_unlisted : m_rows.value(listed.toString(), m_unlisted));
        }
        return row.value();
    }

private:
    TDMod& m_dm;
    QHash<QString, int> m_rows;
    int m_unlisted;
};

// Every contract's row in the partner list.
QHash<qint64, int> rowsOfContracts(Database& db, PartnerRows& rows) {
    QSqlQuery q = db.prepare(QStringLiteral("SELECT CompactID, SCNum FROM Compact"));
    q.setForwardOnly(true);
    Database::exec(q);
    QHash<qint64, int> contracts;
    while (q.next())
        contracts.insert(q.value(0).toLongLong(), rows.of(q.value(1)));
    return contracts;
}

// Sets an overpayment (a balance below what the open instalments add up to) against the
// oldest amounts first; whatever is left stays as a credit not yet due.
void settle(Ageing::Row& row, const Currency::Sum& balance) {
    Currency::Sum credit = row.total();
    credit -= balance;
    const Currency::Sum zero;
    for (int b = Ageing::Buckets - 1; b >= 0 && zero < credit; --b) {
        Currency::Sum& open = row.amounts[size_t(b)];
        if (!(zero < open))
            continue;
        const Currency::Sum taken = std::min(open, credit);
        open -= taken;
        credit -= taken;
    }
    row.amounts[0] -= credit; // below zero: a credit; above: more owed than the instalments show
}

} // namespace

const QStringList& Ageing::bucketTitles() {
    static const QStringList titles{QStringLiteral("未到期"), QStringLiteral("1-30天"),
                                    QStringLiteral("31-60天"), QStringLiteral("61-90天"),
                                    QStringLiteral("90天以上")};
    return titles;
}

int Ageing::bucketOf(int daysOverdue) {
    if (daysOverdue <= 0)
        return 0;
    return std::min((daysOverdue - 1) / 30 + 1, Buckets - 1);
}

QStringList Ageing::captions(const MoneySide& side) {
    return QStringList{side.partnerNumber, side.partnerName} + bucketTitles() +
           QStringList{QStringLiteral("欠款")};
}

const QString& Ageing::noPartner() {
    return Schema::NoPartner;
}

Currency::Sum Ageing::Row::total() const {
    Currency::Sum sum;
    for (const Currency::Sum& a : amounts)
        sum += a;
    return sum;
}

bool Ageing::Row::isZero() const {
    return std::all_of(amounts.begin(), amounts.end(),
                       [](const Currency::Sum& a) { return a == Currency::Sum(); });
}

void Ageing::add(const Row& row) {
    if (row.isZero())
        return;
    m_rows.push_back(row);
    for (int b = 0; b < Buckets; ++b)
        m_totals.amounts[size_t(b)] += row.amounts[size_t(b)];
}

Ageing Ageing::of(TDMod& dm, const MoneySide& side, const QDate& today) {
    Ageing ageing;
    const Dataset& detail = *(dm.*side.detail);
    const Dataset& summary = *(dm.*side.summary);
    if (!detail.isActive() || !summary.isActive())
        return ageing;

    // The partners with their balances, in the partner list's order; an empty amount counts
    // as nothing, as it does in each instalment's open amount.
    std::vector<Row> partners(size_t(summary.recordCount()));
    std::vector<std::optional<Currency::Sum>> balances(partners.size());
    QHash<QString, int> partnerRows;
    int unlisted = -1;
    const Field* number = summary.fieldByName(side.partnerNumber);
    const Field* name = summary.fieldByName(side.partnerName);
    const Field* due = summary.fieldByName(side.dueAmount);
    const Field* settled = summary.fieldByName(side.settledAmount);
    for (int p = 0; p < summary.recordCount(); ++p) {
        Row& row = partners[size_t(p)];
        const QVariant partner = summary.valueAt(p, number);
        row.number = partner.toString();
        row.name = summary.valueAt(p, name).toString();
        if (partner.isNull())
            unlisted = p;
        else
            partnerRows.insert(row.number, p);
        balances[size_t(p)] = FieldValues::toSum(summary.valueAt(p, due)) -
                              FieldValues::toSum(summary.valueAt(p, settled));
    }
    if (unlisted < 0) { // a partner list without that row: one of the ageing's own
        unlisted = int(partners.size());
        partners.push_back(Row{{}, noPartner()});
        balances.emplace_back();
    }

    // The open instalments by their age; the list may hold every row, open or not.
    PartnerRows rows(dm, partnerRows, unlisted);
    const QHash<qint64, int> rowOf = rowsOfContracts(dm.database(), rows);
    const Field* dueDate = detail.fieldByName(side.dueDate);
    const Field* dueAmount = detail.fieldByName(side.dueAmount);
    const Field* settledAmount = detail.fieldByName(side.settledAmount);
    const Field* contract = detail.fieldByName(QStringLiteral("CompactID"));
    for (int pos = 0; pos < detail.recordCount(); ++pos) {
        Currency::Sum open;
        open += amount(detail.valueAt(pos, dueAmount));
        open -= amount(detail.valueAt(pos, settledAmount));
        if (!(Currency::Sum() < open))
            continue;
        const QVariant date = detail.valueAt(pos, dueDate);
        const int bucket =
            date.isNull() ? 0 : bucketOf(int(date.toDateTime().date().daysTo(today)));
        const int p = rowOf.value(detail.valueAt(pos, contract).toLongLong(), unlisted);
        partners[size_t(p)].amounts[size_t(bucket)] += open;
    }

    for (size_t p = 0; p < partners.size(); ++p) {
        if (balances[p])
            settle(partners[p], *balances[p]);
        ageing.add(partners[p]);
    }
    return ageing;
}
