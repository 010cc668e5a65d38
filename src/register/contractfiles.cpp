/*
 * Stores the files kept with a contract as one CompactFile row each, with their bytes split into
 * parts of at most 1 MB in CompactFilePart, and writes them back out. add opens a savepoint,
 * inserts the list row with size 0, then writeParts reads the source part by part, hashing and
 * inserting each, and only at the end sets the real size and SHA-256 checksum. The savepoint is
 * released only when every part went in, so a stop or a thrown DataError leaves it unreleased.
 * extract reads the parts back in Part order into a QSaveFile and commits it only when the byte
 * count and checksum agree with those stored.
 */
#include "register/contractfiles.h"

#include "platform/clock.h"
#include "store/database.h"
#include "store/schema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSqlQuery>

namespace ContractFiles {

namespace {

// Parts small enough to bind and hash without holding a whole file in memory twice.
constexpr qint64 PartBytes = 1024 * 1024;

// Counts matches of the two table names in column 1 of the store's list of objects, ignoring case,
// and answers true for a count of exactly 2.
bool hasTables(Database& db) {
    QSqlQuery q = db.prepare(Schema::objectsQuery(db.connection()));
    Database::exec(q);
    int found = 0;
    while (q.next())
        for (const char* name : {"CompactFile", "CompactFilePart"})
            found += q.value(1).toString().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    return found == 2;
}

// Binds the values by position, in the order given, for statements whose result is not read.
void run(Database& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q = db.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    Database::exec(q);
}

using Savepoint = Database::Savepoint;

// What is left to read of a source found too large, read to its end so that the refusal can
// name the whole size; nothing of it is kept.
qint64 remainingBytes(QIODevice& source, const QString& name) {
    // A device with a known size answers from its size less its position, without reading; add has
    // already refused such a source that was too large, so this is reached only when the file grew
    // while it was read.
    if (!source.isSequential())
        return source.size() - source.pos();
    // A stream's length is only known by reading it to its end; each part is read into the same
    // buffer and dropped.
    QByteArray bytes(PartBytes, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = source.read(bytes.data(), PartBytes);
        if (n < 0)
            throw DataError(QStringLiteral("无法读取文件“%1”：%2").arg(name, source.errorString()));
        if (n == 0)
            return total;
        total += n;
    }
}

QString hex(QCryptographicHash& hash) {
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

QString sizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    if (bytes < MegaByte)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / MegaByte, 0, 'f', 1);
}

// A size just over the limit reads "50.0 MB" rounded: the bytes beside it tell them apart.
QString tooLargeText(const QString& name, qint64 bytes) {
    // The Chinese locale writes the byte counts with digit grouping, so 52428800 and a count just
    // above it are easy to compare.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    return QStringLiteral("文件“%1”有 %2（%3 字节），超过 %4 MB（%5 字节），不能存入数据库。")
        .arg(name, sizeText(bytes), chinese.toString(bytes), QString::number(MaxBytes / MegaByte),
             chinese.toString(MaxBytes));
}

// Asks the store every time; nothing is cached.
bool Store::available() {
    return hasTables(m_db);
}

// The name kept is the path's last part; a file that cannot be opened throws with the system's
// reason before any savepoint is opened.
std::optional<qint64> Store::addFile(qint64 compactId, const QString& path, const QString& addedBy,
                                     const Progress& progress) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("无法读取文件“%1”：%2").arg(name, file.errorString()));
    return add(compactId, file, name, addedBy, progress);
}

std::optional<qint64> Store::add(qint64 compactId, QIODevice& source, const QString& name,
                                 const QString& addedBy, const Progress& progress) {
    // A device with a known size is checked before anything is written; a stream can only be
    // checked as it is read, in writeParts.
    if (!source.isSequential() && source.size() - source.pos() > MaxBytes)
        throw DataError(tooLargeText(name, source.size() - source.pos()));
    Savepoint savepoint(m_db);
    // The list row goes in first because every part needs its ID as FileID.
    const qint64 id = insertEntry(compactId, name, addedBy);
    bool stopped = false;
    writeParts(id, source, name, progress, stopped);
    if (stopped)
        return std::nullopt;
    savepoint.release();
    return id;
}

qint64 Store::insertEntry(qint64 compactId, const QString& name, const QString& addedBy) {
    QSqlQuery q = m_db.prepare(QStringLiteral("INSERT INTO CompactFile (CompactID, 文件名, 大小, "
                                              "添加日期, 添加人) VALUES (?, ?, 0, ?, ?)") +
                               Database::returningKey(m_db.connection(), QStringLiteral("ID")));
    q.addBindValue(compactId);
    q.addBindValue(name);
    q.addBindValue(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.addBindValue(addedBy.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : addedBy);
    return Database::insert(q).toLongLong();
}

// The size and checksum are those of the bytes actually stored, also when the file changed
// while it was read.
void Store::writeParts(qint64 fileId, QIODevice& source, const QString& name,
                       const Progress& progress, bool& stopped) {
    // A stream's total is unknown, so progress gets 0 as the total.
    const qint64 total = source.isSequential() ? 0 : source.size() - source.pos();
    QSqlQuery insert = m_db.prepare(
        QStringLiteral("INSERT INTO CompactFilePart (FileID, Part, Bytes) VALUES (?, ?, ?)"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 done = 0;
    QByteArray bytes(PartBytes, Qt::Uninitialized);
    // Parts are numbered from 0 in reading order, the order extract reads them back with ORDER BY
    // Part.
    for (int part = 0;; ++part) {
        const qint64 n = source.read(bytes.data(), PartBytes);
        if (n < 0)
            throw DataError(QStringLiteral("无法读取文件“%1”：%2").arg(name, source.errorString()));
        if (n == 0)
            break;
        done += n;
        // Checked before the part is stored: with 50 parts read, done is exactly MaxBytes and
        // passes; a 51st part pushes it over and the refusal names done plus whatever is left
        // unread.
        if (done > MaxBytes)
            throw DataError(tooLargeText(name, done + remainingBytes(source, name)));
        // Only the n bytes read are stored and hashed; the last part is usually shorter than
        // PartBytes.
        const QByteArray read = bytes.first(n);
        hash.addData(read);
        insert.bindValue(0, fileId);
        insert.bindValue(1, part);
        insert.bindValue(2, read);
        Database::exec(insert);
        // Progress is asked after each part is stored; false sets stopped and returns before the
        // size and checksum are written.
        if (progress && !progress(done, total)) {
            stopped = true;
            return;
        }
    }
    // Size and checksum come from the bytes counted and hashed here, not from the source's
    // reported size.
    run(m_db, QStringLiteral("UPDATE CompactFile SET 大小 = ?, 校验 = ? WHERE ID = ?"),
        {done, hex(hash), fileId});
}

void Store::remove(qint64 fileId) {
    // Parts first, then their list row, both inside one savepoint.
    Savepoint savepoint(m_db);
    run(m_db, QStringLiteral("DELETE FROM CompactFilePart WHERE FileID = ?"), {fileId});
    run(m_db, QStringLiteral("DELETE FROM CompactFile WHERE ID = ?"), {fileId});
    savepoint.release();
}

Total Store::totalOf(const QVariant& compactId) {
    // A register without the files' tables counts no files.
    if (!available())
        return {};
    QSqlQuery q = m_db.prepare(
        QStringLiteral("SELECT count(*), sum(大小) FROM CompactFile WHERE CompactID = ?"));
    q.addBindValue(compactId);
    Database::exec(q);
    if (!q.next())
        return {};
    // A contract with no files still gets one row: count 0 and a null sum, which reads as 0 bytes.
    return {q.value(0).toInt(), q.value(1).toLongLong()};
}

void Store::extract(qint64 fileId, const QString& target) {
    QSqlQuery entry =
        m_db.prepare(QStringLiteral("SELECT 文件名, 大小, 校验 FROM CompactFile WHERE ID = ?"));
    entry.addBindValue(fileId);
    Database::exec(entry);
    if (!entry.next())
        throw DataError(QStringLiteral("这个文件已不在数据库中。"));
    const QString name = entry.value(0).toString();
    const qint64 size = entry.value(1).toLongLong();
    const QString checksum = entry.value(2).toString();
    // The entry's query is finished before the parts are read with another.
    entry.finish();

    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw DataError(QStringLiteral("无法写入文件“%1”：%2").arg(target, out.errorString()));
    QSqlQuery parts = m_db.prepare(
        QStringLiteral("SELECT Bytes FROM CompactFilePart WHERE FileID = ? ORDER BY Part"));
    parts.setForwardOnly(true);
    parts.addBindValue(fileId);
    Database::exec(parts);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 read = 0;
    bool written = true;
    // Stops at the first write that takes fewer bytes than given.
    while (written && parts.next()) {
        const QByteArray bytes = parts.value(0).toByteArray();
        read += bytes.size();
        hash.addData(bytes);
        written = out.write(bytes) == bytes.size();
    }
    parts.finish();
    if (!written) {
        // The reason is taken before cancelWriting, which leaves the target as it was.
        const QString reason = out.errorString();
        out.cancelWriting();
        throw DataError(QStringLiteral("无法写入文件“%1”：%2").arg(target, reason));
    }
    // A missing or extra part changes the byte count and altered bytes change the checksum; either
    // one leaves the target untouched.
    if (read != size || hex(hash) != checksum) {
        out.cancelWriting();
        throw DataError(QStringLiteral("文件“%1”在数据库中已损坏，无法取出。").arg(name));
    }
    // Only here does the completed file replace the target.
    if (!out.commit())
        throw DataError(QStringLiteral("无法写入文件“%1”：%2").arg(target, out.errorString()));
}

// Deletes only the parts; the CompactFile rows stay for the caller.
void Store::removePartsOf(Database& db, const QVariant& compactId) {
    run(db,
        QStringLiteral("DELETE FROM CompactFilePart WHERE FileID IN "
                       "(SELECT ID FROM CompactFile WHERE CompactID = ?)"),
        {compactId});
}

} // namespace ContractFiles
