/*
 * Opens a file and tells its kind from its first bytes rather than its name. A file starting with
 * ZipMark goes to the xlsx reader. One starting with CompoundMark goes to the xls reader, unless
 * it holds an encrypted package. Anything else that looks like text goes to the csv reader, and
 * the rest is refused. dayOfSerial turns spreadsheet serial numbers into days for the readers.
 */
#include "register/import/sheetfile.h"

#include "register/import/sheetreaders.h"

#include <QDateTime>
#include <QFile>
#include <cmath>

namespace {

const QByteArray ZipMark("PK\x03\x04", 4);
const QByteArray CompoundMark("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

QString notATable() {
    return QStringLiteral("不是可以导入的表格文件（应为 .xlsx、.xls 或 .csv 文件）");
}

// An .xlsx saved with a password is a compound file holding the encrypted package.
bool isEncryptedPackage(const QByteArray& bytes) {
    const QString name = QStringLiteral("EncryptedPackage");
    // The name is searched in its UTF-16 form, byte for byte, anywhere in the file.
    const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    return bytes.contains(utf16);
}

bool looksLikeText(const QByteArray& head) {
    // A UTF-16 byte-order mark allows the zero bytes UTF-16 text contains; otherwise any zero byte
    // in the first 4096 bytes rules text out.
    return head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") || !head.contains('\0');
}

} // namespace

namespace SheetFile {

QList<Sheet> read(const QString& path) {
    QFile file(path);
    if (!file.exists())
        throw Refused(QStringLiteral("找不到文件"));
    if (!file.open(QIODevice::ReadOnly))
        throw Refused(QStringLiteral("文件无法打开（%1）").arg(file.errorString()));
    // peek leaves the read position at the start, so the readAll calls below still get the whole
    // file.
    const QByteArray head = file.peek(4096);
    if (head.isEmpty())
        throw Refused(QStringLiteral("文件是空的"));
    if (head.startsWith(ZipMark))
        return SheetReaders::xlsx(path);
    if (head.startsWith(CompoundMark)) {
        if (isEncryptedPackage(file.readAll()))
            throw Refused(QStringLiteral("文件已加密，请在 Excel 中取消密码后再导入"));
        return SheetReaders::xls(path);
    }
    if (!looksLikeText(head))
        throw Refused(notATable());
    return SheetReaders::csv(file.readAll());
}

QVariant dayOfSerial(double serial, bool from1904) {
    // Serials below 1, beyond the last day, infinite or NaN come back unchanged as the number.
    if (!std::isfinite(serial) || serial < 1 || serial >= 2958466) // up to 9999-12-31
        return serial;
    const qint64 days = qint64(std::floor(serial));
    // Example: 45000.5 gives days 45000 and seconds 43200, a day at noon.
    qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    QDate day;
    if (from1904)
        day = QDate(1904, 1, 1).addDays(days);
    else if (days == 60) // the 29 February 1900 Excel counts and the calendar does not
        return QStringLiteral("1900-02-29");
    else
        day = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
    // Rounding can reach a full day: a fraction of 0.999999 rounds to 86400 seconds, which rolls
    // over to midnight of the next day.
    if (seconds >= 86400) {
        day = day.addDays(1);
        seconds = 0;
    }
    // A whole day returns a QDate; any time of day returns a QDateTime.
    if (seconds == 0)
        return day;
    return QDateTime(day, QTime(0, 0).addSecs(int(seconds)));
}

} // namespace SheetFile
