// .xls (BIFF, Excel 97 to 2003) through libfreexl, which hands every cell with its kind and
// gives days as text.
#include "register/import/sheetreaders.h"

#include <QDateTime>
#include <QFile>
#include <freexl.h>

using SheetFile::Refused;

namespace {

// Owns the freexl handle for one file. A failed open in the constructor becomes Refused, the
// destructor closes the handle, and copying is deleted so the handle is closed only once.
class Workbook {
public:
    explicit Workbook(const QString& path) {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK)
            throw Refused(reason(rc));
    }
    ~Workbook() { freexl_close(m_handle); }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Reads one workbook property, treating any failure as a damaged file.
    unsigned info(unsigned short what) const {
        unsigned value = 0;
        if (freexl_get_info(m_handle, what, &value) != FREEXL_OK)
            throw Refused(damaged());
        return value;
    }
    const void* handle() const { return m_handle; }

    static QString damaged() { return QStringLiteral("文件已损坏，无法读取（.xls 文件结构有误）"); }

private:
    // Only the two named open errors get their own reason; every other code is reported as damage.
    static QString reason(int rc) {
        if (rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND)
            return QStringLiteral("文件中没有 Excel 工作表，不是可以导入的表格文件");
        if (rc == FREEXL_INSUFFICIENT_MEMORY)
            return QStringLiteral("文件太大，内存不足，无法读取");
        return damaged();
    }

    const void* m_handle = nullptr;
};

// freexl gives days as text. Text matching yyyy-MM-dd HH:mm:ss becomes a QDateTime, or a QDate
// when the time is midnight. Text matching yyyy-MM-dd becomes a QDate, and any other text stays a
// string.
QVariant dayOf(const char* text) {
    const QString value = QString::fromUtf8(text);
    const QDateTime when = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (when.isValid())
        return when.time() == QTime(0, 0) ? QVariant(when.date()) : QVariant(when);
    const QDate day = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? QVariant(day) : QVariant(value);
}

QVariant valueOf(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        // Integers become double, so every number reaches the import as the same type.
        return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        return dayOf(cell.value.text_value);
    // Times without a day are kept as text.
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    // Blank and other kinds give an invalid QVariant, the empty cell.
    default:
        return {};
    }
}

QList<QVariantList> readSheet(const Workbook& book) {
    unsigned rowCount = 0;
    unsigned short columnCount = 0;
    // The dimensions and cells are those of the worksheet last selected through
    // freexl_select_active_worksheet, so xls selects each sheet before calling this.
    if (freexl_worksheet_dimensions(book.handle(), &rowCount, &columnCount) != FREEXL_OK)
        throw Refused(Workbook::damaged());
    QList<QVariantList> rows;
    for (unsigned r = 0; r < rowCount; ++r) {
        QVariantList cells;
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell;
            const int rc = freexl_get_cell_value(book.handle(), r, c, &cell);
            // A cell outside the sheet ends the row early instead of refusing the file.
            if (rc == FREEXL_ILLEGAL_CELL_ROW_COL)
                break;
            if (rc != FREEXL_OK)
                throw Refused(Workbook::damaged());
            cells.append(valueOf(cell));
        }
        // Trailing empty cells are dropped, so a row is only as long as its last value.
        while (!cells.isEmpty() && !cells.constLast().isValid())
            cells.removeLast();
        rows.append(cells);
    }
    return rows;
}

} // namespace

namespace SheetReaders {

QList<Sheet> xls(const QString& path) {
    Workbook book(path);
    // A password-protected file is refused before any sheet is read.
    if (book.info(FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        throw Refused(QStringLiteral("文件已加密，请在 Excel 中取消密码后再导入"));
    QList<Sheet> sheets;
    const unsigned count = book.info(FREEXL_BIFF_SHEET_COUNT);
    for (unsigned i = 0; i < count; ++i) {
        const char* name = nullptr;
        // Sheets are read in the workbook's order, each one named and selected before readSheet
        // reads it.
        if (freexl_get_worksheet_name(book.handle(), i, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(book.handle(), i) != FREEXL_OK)
            throw Refused(Workbook::damaged());
        sheets.append({QString::fromUtf8(name), readSheet(book)});
    }
    return sheets;
}

} // namespace SheetReaders
