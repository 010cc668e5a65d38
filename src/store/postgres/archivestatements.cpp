/*
 * Splits text printed by pg_restore into statements and checks each one by its opening words.
 * split() walks the text line by line and tracks whether it is inside a dollar-quoted body. It
 * cuts a statement after a line ending in ";" outside such a body. allowed() accepts a statement
 * only when it begins with one of a fixed list of prefixes.
 */
#include "store/postgres/archivestatements.h"

#include <QRegularExpression>

namespace ArchiveStatements {

QList<QByteArray> split(const QByteArray& text) {
    // Matches tags such as $$ and $body$.
    static const QRegularExpression tag(QStringLiteral("\\$[A-Za-z_]*\\$"));
    QList<QByteArray> statements;
    QByteArray current;
    QString openTag; // the dollar quote the text is inside of, if any
    for (const QByteArray& line : text.split('\n')) {
        current += line + '\n';
        const QString decoded = QString::fromUtf8(line);
        for (auto it = tag.globalMatch(decoded); it.hasNext();) {
            const QString found = it.next().captured();
            // The first tag opens a body, and only the same tag closes it, so $x$ met inside
            // $body$ changes nothing.
            if (openTag.isEmpty())
                openTag = found;
            else if (found == openTag)
                openTag.clear();
        }
        // A line such as "RETURN 1;" inside a $$ body does not end the statement.
        if (openTag.isEmpty() && line.trimmed().endsWith(';')) {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed(); // a statement without its end: the server refuses it
    return statements;
}

bool allowed(const QByteArray& statement) {
    static const char* const starts[] = {"SET ",
                                         "SELECT pg_catalog.set_config(",
                                         "SELECT pg_catalog.setval(",
                                         "CREATE TABLE ",
                                         "CREATE VIEW ",
                                         "CREATE INDEX ",
                                         "CREATE UNIQUE INDEX ",
                                         "CREATE SEQUENCE ",
                                         "CREATE TRIGGER ",
                                         "CREATE FUNCTION ",
                                         "CREATE SCHEMA ",
                                         "CREATE EXTENSION ",
                                         "ALTER TABLE ",
                                         "ALTER SEQUENCE ",
                                         "COMMENT ON "};
    // Prefixes are compared as exact bytes, so "create table" in lower case or with two spaces is
    // refused.
    for (const char* start : starts)
        if (statement.startsWith(start))
            return true;
    return false;
}

} // namespace ArchiveStatements
