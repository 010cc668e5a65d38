/*
 * Writes an .xlsx workbook through libxlsxwriter into a dot-named file beside the target (m_part),
 * and on commit flushes that file and renames it over the target. The constructor opens the
 * workbook in constant-memory mode and makes the formats every sheet shares. addSheet writes each
 * caption row, addRow writes the cells of one row and widens the stored column widths, and commit
 * applies those widths before closing the workbook. Each Sheet keeps its own row count, which
 * addRow checks against MaxRows. If the destructor finds the workbook still open, it closes it and
 * removes the partial file.
 */
#include "xlsxwriter.h"

#include "platform/durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cmath>
#include <xlsxwriter.h>

// rows counts the rows written so far, caption row included, so it is also the index of the next
// row; columns holds widths that only grow and are applied at commit.
struct XlsxWriter::Sheet {
    QString name;
    lxw_worksheet* sheet = nullptr;
    QList<Column> columns;
    int rows = 0;
};

namespace {

// Built-in number formats, as the .xls writer uses them.
constexpr uint8_t FmtMoney = 4; // #,##0.00
constexpr uint8_t FmtDate = 14; // the reader's short date
constexpr uint8_t FmtDateTime = 22;

// A new format that carries one of the built-in number format indices.
lxw_format* format(lxw_workbook* book, uint8_t numberFormat) {
    lxw_format* f = workbook_add_format(book);
    format_set_num_format_index(f, numberFormat);
    return f;
}

} // namespace

XlsxWriter::XlsxWriter(const QString& path)
    : m_path(path), m_part(QFileInfo(path).absolutePath() + QStringLiteral("/.qintara-") +
                           QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".xlsx")) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // libxlsxwriter's temporary files go to the target's own folder rather than the system one.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    options.tmpdir = const_cast<char*>(folder.constData());
    m_book = workbook_new_opt(QFile::encodeName(m_part).constData(), &options);
    if (!m_book)
        throw FileWriteError(failure(QStringLiteral("无法创建文件")));
    m_caption = workbook_add_format(m_book);
    format_set_bold(m_caption);
    m_money = format(m_book, FmtMoney);
    m_date = format(m_book, FmtDate);
    m_dateTime = format(m_book, FmtDateTime);
    m_lines = workbook_add_format(m_book);
    format_set_text_wrap(m_lines);
    format_set_align(m_lines, LXW_ALIGN_VERTICAL_TOP);
}

XlsxWriter::~XlsxWriter() {
    if (m_book) { // not committed: nothing of it stays
        workbook_close(m_book);
        QFile::remove(m_part);
    }
}

QString XlsxWriter::failure(const QString& why) const {
    return QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(m_path), why);
}

// Turns a libxlsxwriter error code into FileWriteError; the out-of-range code is reported as the
// sheet's row limit.
void XlsxWriter::check(int error, const QString& sheet) {
    if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        throw FileWriteError(
            failure(QStringLiteral("工作表“%1”超过 %2 行").arg(sheet).arg(MaxRows)));
    if (error != LXW_NO_ERROR)
        throw FileWriteError(failure(QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

int XlsxWriter::addSheet(const QString& name, const QList<Column>& columns) {
    auto s = std::make_unique<Sheet>();
    // Sheet names are cut to 31 characters, the most Excel allows.
    s->name = name.left(31);
    s->columns = columns;
    s->sheet = workbook_add_worksheet(m_book, s->name.toUtf8().constData());
    if (!s->sheet)
        throw FileWriteError(failure(QStringLiteral("工作表“%1”无法创建").arg(s->name)));
    worksheet_set_footer(s->sheet, XlsWriter::Footer.toUtf8().constData());
    m_sheets.push_back(std::move(s));
    Sheet& sheet = *m_sheets.back();
    // The caption row is row 0, in bold; rows becomes 1 so that the first addRow writes row 1.
    for (int c = 0; c < columns.size(); ++c)
        check(worksheet_write_string(sheet.sheet, 0, lxw_col_t(c),
                                     columns[c].caption.toUtf8().constData(), m_caption),
              sheet.name);
    sheet.rows = 1;
    return int(m_sheets.size()) - 1;
}

XlsxWriter::Cell XlsxWriter::text(const QString& value) {
    Cell c;
    if (value.isEmpty())
        return c;
    // For example, a 40000-character text keeps its first 32767 characters, and shortened is set;
    // any newline makes it a wrapped Lines cell.
    c.kind = value.contains(u'\n') ? Cell::Kind::Lines : Cell::Kind::Text;
    c.text = value.left(MaxTextLength);
    c.shortened = c.text.size() < value.size();
    return c;
}

XlsxWriter::Cell XlsxWriter::cell(const QVariant& value) {
    return XlsWriter::cellOf(*this, value);
}

XlsxWriter::Cell XlsxWriter::money(double value) {
    Cell c;
    c.kind = Cell::Kind::Money;
    c.number = value;
    return c;
}

void XlsxWriter::addRow(int sheetIndex, const std::vector<Cell>& cells) {
    Sheet& s = *m_sheets[size_t(sheetIndex)];
    // Rows are only ever appended in order, as constant-memory mode writes each row out behind it.
    // Once rows reaches 1048576, the next call throws before anything is written.
    if (s.rows >= MaxRows)
        throw FileWriteError(
            failure(QStringLiteral("工作表“%1”超过 %2 行").arg(s.name).arg(MaxRows)));
    const auto row = lxw_row_t(s.rows++);
    for (size_t col = 0; col < cells.size(); ++col) {
        const Cell& c = cells[col];
        const auto column = lxw_col_t(col);
        int error = LXW_NO_ERROR;
        switch (c.kind) {
        case Cell::Kind::Blank:
            continue;
        case Cell::Kind::Text:
            error =
                worksheet_write_string(s.sheet, row, column, c.text.toUtf8().constData(), nullptr);
            break;
        case Cell::Kind::Lines:
            error =
                worksheet_write_string(s.sheet, row, column, c.text.toUtf8().constData(), m_lines);
            break;
        case Cell::Kind::Number:
            error = worksheet_write_number(s.sheet, row, column, c.number, nullptr);
            break;
        case Cell::Kind::Money:
            error = worksheet_write_number(s.sheet, row, column, c.number, m_money);
            break;
        case Cell::Kind::Date:
            error = worksheet_write_number(s.sheet, row, column, c.number, m_date);
            break;
        case Cell::Kind::DateTime:
            error = worksheet_write_number(s.sheet, row, column, c.number, m_dateTime);
            break;
        }
        check(error, s.name);
        // Only declared columns widen; cells past them are written but keep no width. Blank cells
        // skip both this step and check.
        if (int(col) < s.columns.size())
            s.columns[int(col)].width =
                std::max(s.columns[int(col)].width, XlsWriter::widthFor(c.kind, c.number));
    }
}

int XlsxWriter::rowCount(int sheet) const {
    return m_sheets[size_t(sheet)]->rows;
}

void XlsxWriter::commit() {
    for (const auto& s : m_sheets)
        for (int c = 0; c < s->columns.size(); ++c)
            worksheet_set_column(s->sheet, lxw_col_t(c), lxw_col_t(c), s->columns[c].width,
                                 nullptr);
    // m_book is cleared at once so that the destructor never closes it a second time, even when
    // this close fails.
    const lxw_error error = workbook_close(m_book);
    m_book = nullptr;
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_part);
        throw FileWriteError(failure(QString::fromUtf8(lxw_strerror(error))));
    }
    // The file is flushed before the rename, so the target is only ever replaced by a whole file;
    // if either step fails, the partial file is removed and the previous target stays.
    try {
        DurableFile::flush(m_part);
        DurableFile::renameReplacing(m_part, m_path);
    } catch (const DurableFile::FileError& e) {
        QFile::remove(m_part);
        throw FileWriteError(failure(e.reason()));
    }
}
