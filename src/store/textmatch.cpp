#include "store/textmatch.h"

#include "store/database.h"
#include "store/schema.h"

namespace {

// PostgreSQL's ILIKE folds every letter the locale knows (Ä as ä); it only narrows, through
// the trigram index, and the LIKE over ASCII-folded text decides.
const QString ServerLike = QStringLiteral(
    "(%1 ILIKE ? ESCAPE '' AND translate(%1, '%2', '%3') LIKE translate(?, '%2', '%3') "
    "ESCAPE '')");

} // namespace

TextMatch TextMatch::of(QSqlDatabase& db) {
    TextMatch m;
    m.m_server = Database::onServer(db);
    m.m_indexTable = !m.m_server && Schema::hasTextIndex(db);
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
    if (!m_server)
        return {column + QStringLiteral(" LIKE ?"), {pattern}};
    return {ServerLike.arg(column, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                           QStringLiteral("abcdefghijklmnopqrstuvwxyz")),
            {pattern, pattern}};
}

bool TextMatch::hasLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}
