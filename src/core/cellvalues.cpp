/*
 * Reads one spreadsheet cell by checking its type first: a typed number or date is accepted only
 * where it means that thing. Anything else is normalized to text and matched against fixed forms.
 * Each refusal quotes the cell's text.
 */
#include "core/cellvalues.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace CellValues {

namespace {

bool isNumber(const QVariant& cell) {
    return cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::Int ||
           cell.typeId() == QMetaType::LongLong;
}

// Whole multiples of a ten-thousandth, as far as a double can tell.
bool hasFourDecimalsAtMost(double value) {
    // Example: 1234.5678 scales to about 12345678 and passes; 0.00001 scales to 0.1, which is 0.1
    // off, and is refused. The tolerance grows with the amount, so a large value is not refused
    // for the double's own rounding.
    const double scaled = value * double(Currency::Scale);
    return std::abs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, std::abs(scaled));
}

} // namespace

QString text(const QVariant& cell) {
    if (isNumber(cell))
        return QString::number(cell.toDouble(), 'g', 15);
    if (cell.typeId() == QMetaType::QDate)
        return cell.toDate().toString(Qt::ISODate);
    // Compatibility normalization turns full-width digits, signs and the full-width yen into their
    // plain forms, so the forms below only need the plain characters.
    return cell.toString().normalized(QString::NormalizationForm_KC).trimmed();
}

Read<Currency> amount(const QVariant& cell) {
    const QString notAmount = QStringLiteral("金额“%1”无法识别").arg(text(cell));
    if (isNumber(cell)) {
        const double value = cell.toDouble();
        if (!std::isfinite(value) || std::abs(value) >= 1e15)
            return Currency::rangeMessage(text(cell));
        if (!hasFourDecimalsAtMost(value))
            return QStringLiteral("金额“%1”超过四位小数").arg(text(cell));
        return Currency::fromDouble(value);
    }
    if (cell.typeId() == QMetaType::QDate || cell.typeId() == QMetaType::QDateTime)
        return notAmount;
    QString t = text(cell);
    if (t.endsWith(u'元'))
        t.chop(1);
    t = t.trimmed();
    if (t.startsWith(u'¥') || t.startsWith(u'￥'))
        t = t.mid(1).trimmed();
    // commas only between groups of three digits: "1.234,50" is refused, not read either way
    static const QRegularExpression form(
        QStringLiteral(R"(^[+-]?(\d+|\d{1,3}(,\d{3})+)(\.\d+)?$|^[+-]?\.\d+$)"));
    if (!form.match(t).hasMatch())
        return notAmount;
    t.remove(u',');
    const qsizetype point = t.indexOf(u'.');
    // The decimals are counted after the commas are gone, so "1.23456" is refused here rather than
    // rounded by Currency::parse.
    if (point >= 0 && t.size() - point - 1 > 4)
        return QStringLiteral("金额“%1”超过四位小数").arg(text(cell));
    const std::optional<Currency> value = Currency::parse(t);
    if (!value)
        return Currency::rangeMessage(text(cell));
    return *value;
}

Read<QDate> day(const QVariant& cell) {
    const QString notDay = QStringLiteral("日期“%1”无法识别").arg(text(cell));
    if (cell.typeId() == QMetaType::QDate)
        return cell.toDate();
    if (cell.typeId() == QMetaType::QDateTime) {
        const QDateTime when = cell.toDateTime();
        if (when.time() != QTime(0, 0))
            return QStringLiteral("日期“%1”带有时刻").arg(when.toString(Qt::ISODate));
        return when.date();
    }
    if (isNumber(cell))
        return notDay;
    // The separator must repeat (\2), so "2024-5/6" fails. The 年 form may drop 日, and the
    // eight-digit form takes exactly four, two and two digits.
    static const QRegularExpression forms(QStringLiteral(
        R"(^(\d{4})(?:([-/.])(\d{1,2})\2(\d{1,2})|年(\d{1,2})月(\d{1,2})日?)$|^(\d{4})(\d{2})(\d{2})$)"));
    const QRegularExpressionMatch m = forms.match(text(cell));
    if (!m.hasMatch())
        return notDay;
    // the same part of whichever form matched
    const auto part = [&m](std::initializer_list<int> groups) {
        for (const int g : groups)
            if (!m.captured(g).isEmpty())
                return m.captured(g).toInt();
        return 0;
    };
    const int year = part({1, 7});
    const int month = part({3, 5, 8});
    const int dayOfMonth = part({4, 6, 9});
    // Only the matched alternative fills its groups, so "2024年5月6日" gives 2024, 5 and 6 from
    // groups 1, 5 and 6. A day such as 2024-02-30 fails isValid and is refused as not existing.
    const QDate date(year, month, dayOfMonth);
    if (!date.isValid())
        return QStringLiteral("日期“%1”不存在").arg(text(cell));
    return date;
}

} // namespace CellValues
