/*
 * Builds TextMatch values tied to the register's Backend and hands pattern conditions to it,
 * except that a pattern with an unpaired UTF-16 surrogate yields a condition no row meets.
 */
#include "store/textmatch.h"

#include "store/backend.h"

TextMatch TextMatch::of(QSqlDatabase& db) {
    TextMatch m;
    m.m_backend = &Backend::of(db);
    m.m_indexTable = m.m_backend->hasTextIndexTable(db);
    return m;
}

TextMatch TextMatch::withoutIndex() const {
    TextMatch m = *this;
    m.m_indexTable = false;
    return m;
}

TextMatch::Condition TextMatch::like(const QString& column, const QString& pattern) const {
    if (hasLoneSurrogate(pattern))
        return {QStringLiteral("0 = 1"), {}};
    return m_backend->like(column, pattern);
}

bool TextMatch::hasLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid pair moves past its low half; any other surrogate, such as a high one at the end
        // of the text, is lone.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}
