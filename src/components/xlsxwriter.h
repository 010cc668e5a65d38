#pragma once
// A workbook in the Office Open XML format (.xlsx), through libxlsxwriter, with the same
// interface as XlsWriter so that one export writes either: the same sheets, caption rows,
// widths, formats and values. Rows stream to the disk as they are added (libxlsxwriter's
// constant-memory mode), and the file replaces any previous one of that name only once whole.
#include "xlswriter.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class XlsxWriter {
public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxTextLength = XlsWriter::MaxTextLength;
    using Column = XlsWriter::Column;

    struct Cell {
        using Kind = XlsWriter::Cell::Kind;
        Kind kind = Kind::Blank;
        QString text;
        double number = 0;
        bool shortened = false;
    };

    // Throws FileWriteError when the file cannot be started.
    explicit XlsxWriter(const QString& path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    int addSheet(const QString& name, const QList<Column>& columns);
    Cell text(const QString& value);
    Cell cell(const QVariant& value);
    Cell money(double value);
    bool isShortened(const Cell& cell) const { return cell.shortened; }
    void addRow(int sheet, const std::vector<Cell>& cells);
    int rowCount(int sheet) const;
    void commit();

private:
    struct Sheet;
    QString failure(const QString& why) const;
    void check(int error, const QString& sheet);

    QString m_path;
    QString m_part; // written here, renamed to m_path when whole
    lxw_workbook* m_book = nullptr;
    lxw_format* m_caption = nullptr;
    lxw_format* m_money = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
    lxw_format* m_lines = nullptr;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
};
