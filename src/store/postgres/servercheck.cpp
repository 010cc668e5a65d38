/*
 * Decides whether the register in one schema of a PostgreSQL server is usable, running on the
 * caller's connection. Four checks run in order, and the first that finds a fault stops the rest:
 * the stored schema version, the columns each object needs, a full read of every table and view,
 * and the stored contract files. A failed query is either reported as a reason directly or thrown
 * as Unusable and caught in problem, so the caller always gets text rather than an exception.
 */
#include "store/postgres/servercheck.h"

#include "store/postgres/serverschema.h"
#include "store/schema.h"
#include "store/schemacheck.h"
#include "store/sqldialect.h"

#include <QSqlQuery>

namespace {

// Thrown inside the check with the user's reason.
struct Unusable {
    // The reason shown to the user, returned unchanged by problem.
    QString why;
};

// For schema s and "CompactFile" this gives the quoted s, a dot, and the quoted compactfile.
QString tableIn(const QString& schema, const QString& name) {
    return SqlDialect::identifier(schema) + u'.' +
           SqlDialect::identifier(name.toLower()); // unquoted names were folded
}

// One prepared query is reused for each object; its two values are bound again on every call, with
// the object's name lowered to match the folded table names.
QString columnsProblem(QSqlDatabase& db, const QString& schema) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns "
                             "WHERE table_schema = ? AND table_name = ?"));
    return SchemaCheck::problem([&](const QString& object) {
        q.addBindValue(schema);
        q.addBindValue(object.toLower());
        if (!q.exec())
            throw Unusable{QStringLiteral("数据无法读取")};
        QSet<QString> have;
        while (q.next())
            have.insert(q.value(0).toString().toLower());
        return have;
    });
}

// Every row of every table and view is read once, the views' sums worked out.
QString unreadable(QSqlDatabase& db, const QString& schema) {
    QSqlQuery q(db);
    // count(*) makes the server read every row, and for a view it also works out the joins and
    // sums behind it.
    for (const QString& object : Schema::requiredTables() + Schema::requiredViews())
        if (!q.exec(QStringLiteral("SELECT count(*) FROM ") + tableIn(schema, object)))
            return QStringLiteral("数据无法读取（%1）").arg(object);
    return {};
}

// Exactly two matches means both tables exist. A failed query counts as no files, so fileDamage
// then passes.
bool holdsFiles(QSqlDatabase& db, const QString& schema) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema "
                             "= ? AND table_name IN ('compactfile', 'compactfilepart')"));
    q.addBindValue(schema);
    return q.exec() && q.next() && q.value(0).toInt() == 2;
}

// The stored files: every file's parts add up to its size, no part is left without its file.
QString fileDamage(QSqlDatabase& db, const QString& schema) {
    if (!holdsFiles(db, schema))
        return {};
    const QString files = tableIn(schema, QStringLiteral("CompactFile"));
    const QString parts = tableIn(schema, QStringLiteral("CompactFilePart"));
    // The first query finds a file whose 大小 differs from the total length of its parts. IS
    // DISTINCT FROM also flags a null size, and a file with no parts totals 0. Parts of 3 and 5
    // bytes match a size of 8 but not 9. The second query finds parts whose file is gone.
    const QStringList checks{
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 f WHERE f.大小 IS DISTINCT FROM (SELECT "
                       "coalesce(sum(length(p.bytes)), 0) FROM %2 p WHERE p.fileid = f.id))")
            .arg(files, parts),
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM %2 p WHERE NOT EXISTS (SELECT 1 FROM %1 f "
                       "WHERE f.id = p.fileid))")
            .arg(files, parts)};
    QSqlQuery q(db);
    for (const QString& sql : checks) {
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("数据无法读取（CompactFile）");
        if (q.value(0).toBool())
            return QStringLiteral("存入的合同文件已损坏（大小与内容不符）");
    }
    return {};
}

} // namespace

namespace ServerCheck {

// A version newer than this program's is reported before anything else, since the later checks
// assume the known tables and columns.
QString problem(QSqlDatabase& db, const QString& schema) {
    try {
        QString why = Schema::newerProblem(ServerSchema::storedVersion(db, schema));
        if (why.isEmpty())
            why = columnsProblem(db, schema);
        if (why.isEmpty())
            why = unreadable(db, schema);
        if (why.isEmpty())
            why = fileDamage(db, schema);
        return why;
    } catch (const Unusable& e) {
        return e.why;
    }
}

} // namespace ServerCheck
