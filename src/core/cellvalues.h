#pragma once
// What a cell of a spreadsheet brought in means for a field: an amount or a day in the forms
// people type them, or nothing. A value that is not plainly one of these is refused with the
// reason, never guessed ("1.234,50" could be either of two amounts; 45418 is a day only to a
// spreadsheet that says so).
#include "core/currency.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <variant>

namespace CellValues {

// A value, or why the cell cannot give one.
template <class T> using Read = std::variant<T, QString>;

// The cell's text as people read it: full-width letters, digits and signs as their plain
// forms, surrounding spaces dropped; a number as its shortest decimal form.
QString text(const QVariant& cell);

// "1234.5", "1,234.50", "¥1,234.50", "1234.5元", "－１２３４．５", or a number cell, to four
// decimals at most.
Read<Currency> amount(const QVariant& cell);

// A day cell, or "2024-05-06", "2024/5/6", "2024.5.6", "2024年5月6日", "20240506".
Read<QDate> day(const QVariant& cell);

} // namespace CellValues
