#pragma once
// Text conditions written so that every back end finds what SQLite's LIKE finds: "%" and "_"
// are wildcards, no character escapes another, ASCII letters match in either case and other
// letters only as written. Search builders take one of these instead of knowing the store.
#include "store/sqlcondition.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class Backend;

class TextMatch {
public:
    // The register's store, with its contract-text index where it has one.
    static TextMatch of(QSqlDatabase& db);
    // The same store, searched without the text index: the plain scan.
    TextMatch withoutIndex() const;

    // Whether a text-index table of its own (SQLite FTS5) names candidate contracts; a
    // server's trigram index serves the condition itself.
    bool hasIndexTable() const { return m_indexTable; }
    using Condition = SqlCondition;
    // "column matches the pattern", with placeholders and the values they take. A pattern with
    // a lone surrogate matches nothing on any store: it stands for no character, and a
    // server's driver would send "?" in its place.
    Condition like(const QString& column, const QString& pattern) const;

    // Whether the text holds a UTF-16 surrogate that is not half of a pair.
    static bool hasLoneSurrogate(QStringView text);

private:
    const Backend* m_backend = nullptr;
    bool m_indexTable = false;
};
