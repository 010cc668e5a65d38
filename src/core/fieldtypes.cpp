/*
 * Converts field values between three forms: loose input such as typed text, the canonical
 * QVariant each FieldType holds in memory, and what the store keeps. normalize turns input into
 * the canonical form, using the parsers in the anonymous namespace for text and throwing DataError
 * when text will not convert. toStore and fromStore map canonical values to and from store values,
 * and displayText and asText render them for people. Dates are UTC-specified QDateTime values
 * built by makeDateTime everywhere, and stored date text is parsed by hand through digits rather
 * than by QDateTime's own parser.
 */
#include "core/fieldtypes.h"

#include <QRegularExpression>

#include "core/dataerror.h"

namespace {

// Reads count decimal digits starting at from, for example "2024" from 0 with count 4 gives 2024.
// A non-digit clears ok and gives 0, but good digits leave ok as it was, so several calls can
// share one flag and any failure sticks. The caller must keep from + count within s.
int digits(QStringView s, int from, int count, bool& ok) {
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = s.at(i);
        if (c < u'0' || c > u'9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// The message shows the text as it was typed, untrimmed, together with the field's name.
[[noreturn]] void refuseText(const QString& text, const QString& fieldName) {
    throw DataError(QStringLiteral("“%1”不是字段“%2”的有效值。").arg(text, fieldName));
}

// An amount as typed or as the program shows it: digits, either plain or grouped by threes
// with commas ("46,600.00"), a sign and a yuan sign in front. More decimals than the store
// keeps are refused rather than rounded away.
Currency parseMoneyText(const QString& t, const QString& text, const QString& fieldName) {
    // Static, so the pattern is compiled once. Grouping must be exact: "1,234" and "1234" match,
    // but "12,34" does not. Capture 1 holds the decimal digits and is empty after a bare point.
    static const QRegularExpression amount(
        QStringLiteral("^[+-]?[￥¥]?(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = amount.match(t);
    if (!m.hasMatch())
        refuseText(text, fieldName);
    // For example, "1.23456" has five decimals and is refused here, with a message that names the
    // four-decimal limit.
    if (m.captured(1).size() > 4)
        throw DataError(QStringLiteral("“%1”的小数超过 4 位：字段“%2”最多保留 4 位小数。")
                            .arg(text, fieldName));
    if (auto c = Currency::parse(t))
        return *c;
    // A text with no digit at all, such as "+" or "¥", falls through to the generic refusal below.
    if (t.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        throw DataError(Currency::rangeMessage(t)); // a number, only too large for money
    refuseText(text, fieldName);
}

// Trims the text before converting, so " 12 " is 12 in an integer field. A text that does not
// convert in full, such as "12a", or an integer out of int range, ends in refuseText. Types with
// no numeric parsing also end there. Because refuseText always throws, the function never returns
// without a value.
QVariant parseNumberText(FieldType type, const QString& text, const QString& fieldName) {
    const QString t = text.trimmed();
    bool ok = false;
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const int v = t.toInt(&ok);
        if (ok)
            return v;
        break;
    }
    case FieldType::Float: {
        const double v = t.toDouble(&ok);
        if (ok)
            return v;
        break;
    }
    case FieldType::Currency:
        // Money parsing gets the trimmed text, while its messages quote the original.
        return QVariant::fromValue(parseMoneyText(t, text, fieldName));
    default:
        break;
    }
    refuseText(text, fieldName);
}

} // namespace

namespace FieldValues {

QDateTime makeDateTime(QDate date, QTime time) {
    return QDateTime(date, time, Qt::UTC);
}

// A QDateTime is rebuilt from its own date and time, so its wall-clock values are kept and its
// spec becomes UTC. Strings count only in the two stored layouts. Any other type gives an invalid
// QDateTime.
QDateTime toDateTime(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        return makeDateTime(value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return makeDateTime(dt.date(), dt.time());
    }
    case QMetaType::QString:
        return parseStoredDate(value.toString().trimmed());
    default:
        return {};
    }
}

// Checks the length and the separators before reading any digits. For example, "2024-02-30" has
// good digits, but the QDate it builds is invalid, so the result is false. "2024-02-29 25:00:00"
// fails on its time instead.
bool parseStoredDate(QStringView s, QDate& date, QTime& time) {
    bool ok = true;
    if (s.size() != 10 && s.size() != 19)
        return false;
    if (s.at(4) != u'-' || s.at(7) != u'-')
        return false;
    const QDate d(digits(s, 0, 4, ok), digits(s, 5, 2, ok), digits(s, 8, 2, ok));
    // Date-only text means midnight.
    QTime t(0, 0);
    if (s.size() == 19) {
        if (s.at(13) != u':' || s.at(16) != u':')
            return false;
        t = QTime(digits(s, 11, 2, ok), digits(s, 14, 2, ok), digits(s, 17, 2, ok));
    }
    if (!ok || !d.isValid() || !t.isValid())
        return false;
    date = d;
    time = t;
    return true;
}

QDateTime parseStoredDate(QStringView s) {
    QDate date;
    QTime time;
    return parseStoredDate(s, date, time) ? makeDateTime(date, time) : QDateTime();
}

// Midnight is written as the date alone, so a date-only value keeps its short form through
// parseStoredDate. Milliseconds are never written. For example, 2024-03-01 14:05:09 gives
// "2024-03-01 14:05:09", and the same day at 00:00:00 gives "2024-03-01".
QString storedDate(const QDateTime& value) {
    const QTime t = value.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return value.date().toString(Qt::ISODate);
    return value.date().toString(Qt::ISODate) + u' ' + t.toString(QStringLiteral("HH:mm:ss"));
}

// Null, invalid and empty-string input all become a null QVariant before the type is looked at, so
// an empty text never reaches a parser.
QVariant normalize(FieldType type, const QVariant& value, const QString& fieldName) {
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return value.toString();
    // Text counts as true only for "true", "1" or "yes", trimmed and in any case. Every other text
    // is false rather than an error.
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            return t == QLatin1String("true") || t == QLatin1String("1") ||
                   t == QLatin1String("yes");
        }
        return value.toBool();
    case FieldType::DateTime: {
        const QDateTime dt = toDateTime(value);
        if (!dt.isValid())
            throw DataError(QStringLiteral("“%1”不是有效的日期。").arg(value.toString()));
        return dt;
    }
    case FieldType::Currency:
        // A value that already holds a Currency is returned unchanged.
        if (value.canConvert<Currency>() && value.userType() == qMetaTypeId<Currency>())
            return value;
        if (value.typeId() == QMetaType::QString)
            return parseNumberText(type, value.toString(), fieldName);
        // Floating-point input goes through Currency::fromDouble. Any other type is read as a
        // whole number and scaled, so an int 12 becomes 12 × Currency::Scale units.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QVariant::fromValue(Currency::fromDouble(value.toDouble()));
        return QVariant::fromValue(Currency::fromUnits(value.toLongLong() * Currency::Scale));
    // A Sum is kept as it is. Anything else is first made a Currency by the branch above, so the
    // same text rules and errors apply, and then widened to a Sum.
    case FieldType::Total:
        if (value.userType() == qMetaTypeId<Currency::Sum>())
            return value;
        return QVariant::fromValue(
            Currency::Sum(normalize(FieldType::Currency, value, fieldName).value<Currency>()));
    case FieldType::Float:
        if (value.typeId() == QMetaType::QString)
            return parseNumberText(type, value.toString(), fieldName);
        // A Currency put into a Float field becomes its double value.
        if (value.userType() == qMetaTypeId<Currency>())
            return value.value<Currency>().toDouble();
        return value.toDouble();
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (value.typeId() == QMetaType::QString)
            return parseNumberText(type, value.toString(), fieldName);
        return value.toInt();
    }
    return value;
}

// Expects the canonical form that normalize gives. Money goes to the store as integer units, and a
// Total as text, since a Total may exceed 64 bits. Dates go as storedDate text and booleans as 1
// or 0. Every other type passes through unchanged.
QVariant toStore(FieldType type, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case FieldType::Currency:
        return qlonglong(value.value<Currency>().units());
    case FieldType::Total:
        return value.value<Currency::Sum>().toString();
    case FieldType::DateTime:
        return storedDate(value.toDateTime());
    case FieldType::Boolean:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

// Reverses toStore. It also accepts the forms a server back end may hand over: a Total as text or
// bytes of digits, as a double or as an integer, and a date as a native QDateTime or as stored
// text.
QVariant fromStore(FieldType type, const QVariant& stored) {
    if (stored.isNull())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return stored.toString();
    case FieldType::Integer:
    case FieldType::AutoInc:
        return stored.toInt();
    case FieldType::Currency:
        return QVariant::fromValue(Currency::fromUnits(stored.toLongLong()));
    case FieldType::Total: {
        // whole numbers of ten-thousandths; a sum beyond 64 bits comes as its digits
        if (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::QByteArray) {
            if (const auto sum = Currency::Sum::fromUnitsText(stored.toString()))
                return QVariant::fromValue(*sum);
            throw DataError(QStringLiteral("“%1”不是有效的金额合计。").arg(stored.toString()));
        }
        if (stored.typeId() == QMetaType::Double)
            return QVariant::fromValue(Currency::Sum::fromUnits(__int128(stored.toDouble())));
        return QVariant::fromValue(Currency::Sum::fromUnits(stored.toLongLong()));
    }
    case FieldType::Float:
        return stored.toDouble();
    case FieldType::DateTime: {
        if (stored.typeId() == QMetaType::QDateTime) // a server's timestamp column
            return toDateTime(stored);
        const QDateTime dt = parseStoredDate(stored.toString());
        // Stored text that is not one of the two date layouts reads as an empty field rather than
        // throwing.
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Boolean:
        // Any nonzero stored number reads as true.
        return stored.toLongLong() != 0;
    }
    return stored;
}

// Any value that holds neither a Sum nor a Currency, null included, gives a default-constructed
// Sum.
Currency::Sum toSum(const QVariant& value) {
    if (value.userType() == qMetaTypeId<Currency::Sum>())
        return value.value<Currency::Sum>();
    if (value.userType() == qMetaTypeId<Currency>())
        return Currency::Sum(value.value<Currency>());
    return {};
}

QString displayText(FieldType type, const QVariant& value) {
    // a yes/no cell never set reads as its unticked box shows it
    if (type == FieldType::Boolean)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case FieldType::Currency:
        return value.value<Currency>().format();
    case FieldType::Total:
        return value.value<Currency::Sum>().format();
    // Midnight shows as the date alone, matching the choice made by storedDate.
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        const QTime t = dt.time();
        if (t == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        return asText(type, value);
    }
}

// Unlike displayText, money here uses the amount's toString rather than its display format.
// Booleans become True or False, and a null boolean gives empty text, where displayText shows the
// unticked answer.
QString asText(FieldType type, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case FieldType::Currency:
        return value.value<Currency>().toString();
    case FieldType::Total:
        return value.value<Currency::Sum>().toString();
    case FieldType::DateTime:
        // displayText sends DateTime back only to its own DateTime branch, so the two calls never
        // loop.
        return displayText(type, value);
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace FieldValues
