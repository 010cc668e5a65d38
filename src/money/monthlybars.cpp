/*
 * Sums the detail rows' due and settled amounts into month bars in one pass over the dataset in
 * its current order. Consecutive rows whose due dates share a year and month add into the same
 * bar.
 */
#include "monthlybars.h"

#include "dataset/dataset.h"
#include "dataset/frozencontrols.h"

QString monthLabel(const QDate& date) {
    // For example, 15 November 2012 gives year % 100 = 12 and month 11, so "12/11"; for 2007 the
    // year is padded to "07".
    return QStringLiteral("%1/%2")
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(date.month());
}

std::vector<MonthBar> monthlyBars(Dataset& detail, const QString& dueDate, const QString& due,
                                  const QString& settled) {
    std::vector<MonthBar> bars;
    // No rows give no bars, and setMonths then empties the chart.
    if (!detail.isActive() || detail.isEmpty())
        return bars;
    const Field* date = detail.fieldByName(dueDate);
    const Field* dueAmount = detail.fieldByName(due);
    const Field* settledAmount = detail.fieldByName(settled);
    // the grid need not follow every step of the walk
    const FrozenControls frozen(detail);
    int year = 0;
    int month = 0;
    for (detail.first(); !detail.eof(); detail.next()) {
        // Rows with no due date add to no bar and do not end the current month's run.
        if (date->isNull())
            continue;
        const QDate d = date->asDateTime().date();
        // A new bar starts at the first dated row and at every change of month; unsorted rows
        // could give one month several bars.
        if (bars.empty() || d.year() != year || d.month() != month) {
            year = d.year();
            month = d.month();
            bars.push_back({monthLabel(d), {}, {}});
        }
        bars.back().due += dueAmount->asCurrency();
        bars.back().settled += settledAmount->asCurrency();
    }
    return bars;
}
