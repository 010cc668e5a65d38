/*
 * Parses a single condition once, then tests column values against it. The constant's type, fixed
 * at parse time, decides whether compare treats every value as a boolean, a number or text.
 */
#include "dataset/rowfilter.h"

#include "core/currency.h"
#include "core/dataerror.h"

#include <QRegularExpression>

RowFilter RowFilter::parse(const QString& text, const QString& datasetName) {
    RowFilter f;
    if (text.trimmed().isEmpty())
        return f;
    // The lazy column capture stops at the first operator it can match. Two-character operators
    // are listed first, so "a <= 5" does not split at "<".
    static const QRegularExpression re(
        QStringLiteral("^\\s*(.+?)\\s*(<=|>=|<>|=|<|>)\\s*(.+?)\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        throw DataError(QStringLiteral("%1：过滤条件“%2”无效").arg(datasetName, text));
    f.m_column = m.captured(1);
    f.m_op = m.captured(2);
    const QString k = m.captured(3);
    bool isNumber = false;
    // The checks run in order: true, false, number, then text. So 12 becomes a double, '12' stays
    // the text 12, and unquoted text is kept as written.
    const double d = k.toDouble(&isNumber);
    if (k.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        f.m_constant = true;
    else if (k.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        f.m_constant = false;
    else if (isNumber)
        f.m_constant = d;
    else
        f.m_constant =
            k.startsWith(u'\'') && k.endsWith(u'\'') && k.size() >= 2 ? k.mid(1, k.size() - 2) : k;
    return f;
}

int RowFilter::compare(const QVariant& v) const {
    const QVariant& k = m_constant;
    if (k.typeId() == QMetaType::Bool)
        return int(v.toBool()) - int(k.toBool());
    if (k.typeId() == QMetaType::Double) {
        // Currency enters the numeric test as its double, so 99.5 against a constant of 100 gives
        // -1.
        const double d =
            v.userType() == qMetaTypeId<Currency>() ? v.value<Currency>().toDouble() : v.toDouble();
        return d < k.toDouble() ? -1 : (d > k.toDouble() ? 1 : 0);
    }
    return v.toString().compare(k.toString(), Qt::CaseInsensitive);
}

bool RowFilter::accepts(const QVariant& value) const {
    if (isEmpty())
        return true;
    // A null cell fails every operator, <> included.
    if (value.isNull())
        return false;
    const int c = compare(value);
    if (m_op == QLatin1String("="))
        return c == 0;
    if (m_op == QLatin1String("<>"))
        return c != 0;
    if (m_op == QLatin1String("<"))
        return c < 0;
    if (m_op == QLatin1String(">"))
        return c > 0;
    if (m_op == QLatin1String("<="))
        return c <= 0;
    // Only >= is left, since the regular expression admits just six operators.
    return c >= 0;
}
