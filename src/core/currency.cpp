/*
 * Formats and parses amounts with 128-bit intermediates. Sums and differences are formed wide,
 * then checked narrows them back into the 64-bit range or throws DataError naming the out-of-range
 * value. Currency and Sum share the text helpers, so a total prints like a single amount.
 */
#include "core/currency.h"

#include "core/dataerror.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

using Wide = __int128;
// The 64-bit limits widened, so that a 128-bit result can be compared with them before it is
// narrowed.
constexpr Wide Max = std::numeric_limits<int64_t>::max();
constexpr Wide Min = std::numeric_limits<int64_t>::min();

// "###,##0.00" of any number of ten-thousandths, rounded half away from zero.
QString formatUnits(Wide units) {
    const bool negative = units < 0;
    // Negating in unsigned arithmetic keeps the most negative value from overflowing.
    const unsigned __int128 a = negative ? 0 - static_cast<unsigned __int128>(units)
                                         : static_cast<unsigned __int128>(units);
    // Rounds ten-thousandths to cents half away from zero: 12345 units (1.2345) give 123 cents,
    // 12350 give 124.
    unsigned __int128 cents = (a + 50) / 100;
    QString centsText = QString::number(uint(cents % 100)).rightJustified(2, u'0');
    unsigned __int128 whole = cents / 100;
    QString wholeText;
    do {
        wholeText.prepend(QChar(u'0' + int(whole % 10)));
        whole /= 10;
    } while (whole > 0);
    // Commas go in from the right: "1234567" becomes "1234,567", then "1,234,567".
    for (qsizetype i = wholeText.size() - 3; i > 0; i -= 3)
        wholeText.insert(i, u',');
    const QString s = wholeText + u'.' + centsText;
    // The sign is dropped when the rounded amount is zero, so -40 units (-0.004) print as 0.00.
    return negative && cents != 0 ? u'-' + s : s;
}

// Plain text with up to four decimals and no trailing zeros.
QString plainUnits(Wide units) {
    const bool negative = units < 0;
    unsigned __int128 a = negative ? 0 - static_cast<unsigned __int128>(units)
                                   : static_cast<unsigned __int128>(units);
    const uint fraction = uint(a % Currency::Scale);
    a /= Currency::Scale;
    QString s;
    do {
        s.prepend(QChar(u'0' + int(a % 10)));
        a /= 10;
    } while (a > 0);
    if (fraction != 0) {
        // Example: 12345600 units give whole 1234 and fraction 5600, kept as "5600" and trimmed to
        // "56": "1234.56". 50 units give "0.005".
        QString frac = QString::number(fraction).rightJustified(4, u'0');
        while (frac.endsWith(u'0'))
            frac.chop(1);
        s += u'.' + frac;
    }
    return negative ? u'-' + s : s;
}

QString withYuan(const QString& s) {
    return s.startsWith(u'-') ? QStringLiteral("-￥") + s.mid(1) : QStringLiteral("￥") + s;
}

Currency checked(Wide units, const QString& shown) {
    if (units > Max || units < Min)
        throw DataError(Currency::rangeMessage(shown));
    return Currency::fromUnits(int64_t(units));
}

} // namespace

QString Currency::rangeMessage(const QString& amount) {
    return QStringLiteral("金额 %1 超出范围，金额最多 15 位整数、4 位小数"
                          "（不超过 922,337,203,685,477.5807）。")
        .arg(amount);
}

Currency Currency::fromDouble(double value) {
    const double scaled = std::round(value * Scale);
    // 2^63 is the first double past the range; NaN fails both comparisons.
    if (!(scaled < 9223372036854775808.0 && scaled >= -9223372036854775808.0))
        throw DataError(rangeMessage(QString::number(value, 'f', 4)));
    return fromUnits(static_cast<int64_t>(scaled));
}

Currency Currency::operator+(Currency o) const {
    // Adding in 128 bits means two in-range amounts cannot wrap; checked refuses a result past the
    // 64-bit limits.
    return checked(Wide(m_units) + o.m_units, formatUnits(Wide(m_units) + o.m_units));
}

Currency Currency::operator-(Currency o) const {
    return checked(Wide(m_units) - o.m_units, formatUnits(Wide(m_units) - o.m_units));
}

std::optional<Currency::Sum> Currency::Sum::fromUnitsText(QStringView text) {
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    // 38 digits stay well inside 128 bits
    if (text.isEmpty() || text.size() > 38)
        return std::nullopt;
    Wide units = 0;
    for (QChar c : text) {
        // Any non-digit fails, so "4.0E19" and "1,000" are refused.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        units = units * 10 + (c.unicode() - u'0');
    }
    return fromUnits(negative ? -units : units);
}

Currency Currency::Sum::toCurrency() const {
    return checked(m_units, format());
}

QString Currency::Sum::toString() const {
    return plainUnits(m_units);
}

QString Currency::Sum::format() const {
    return formatUnits(m_units);
}

QString Currency::Sum::formatYuan() const {
    return withYuan(format());
}

std::optional<Currency> Currency::parse(const QString& text) {
    QString t = text.trimmed();
    t.remove(QChar(u'￥'));
    t.remove(QChar(u'¥'));
    t.remove(QChar(u','));
    t = t.trimmed();
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = re.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    QString whole = m.captured(2);
    // Leading zeros are dropped before the 15-digit limit is counted, so "000123" counts as three
    // digits.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.size() > 15)
        return std::nullopt;
    QString frac = m.captured(3);
    // Digits past the fourth decimal round half away from zero.
    const bool roundUp = frac.size() > 4 && frac.at(4) >= u'5';
    frac = frac.left(4).leftJustified(4, u'0');
    // An empty whole part (".5") or an empty fraction reads as 0. Rounding carries into the whole:
    // "0.99995" gives 9999 + 1 = 10000 units, that is 1.0000.
    Wide units = Wide(whole.toLongLong()) * Scale + frac.toLongLong() + (roundUp ? 1 : 0);
    // The sign is applied after rounding, so negatives also round away from zero.
    if (m.captured(1) == QLatin1String("-"))
        units = -units;
    // Fifteen whole digits can still exceed the 64-bit range (999,999,999,999,999 does), so some
    // amounts that passed the digit count are refused here.
    if (units > Max || units < Min)
        return std::nullopt;
    return fromUnits(int64_t(units));
}

QString Currency::toString() const {
    return plainUnits(m_units);
}

QString Currency::format() const {
    return formatUnits(m_units);
}

QString Currency::formatYuan() const {
    return withYuan(format());
}
