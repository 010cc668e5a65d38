#pragma once
// Spreadsheets for import tests, written by the test as a flat OpenDocument file and saved by
// LibreOffice Calc as .xlsx, .xls or .csv, so that the files read are those a real office
// program makes.
#include <QList>
#include <QString>
#include <QVariant>

namespace CalcSheets {

struct Cell {
    QVariant value; // QString, double, QDate; invalid for an empty cell
    int across = 1; // merged with the cells to its right
};
struct Sheet {
    QString name;
    QList<QList<Cell>> rows;
};

enum class Format { Xlsx, Xls, CsvUtf8, CsvGb18030 };

// The sheets saved by LibreOffice in the format, as a file named base.<extension> in folder;
// days count from 1904 when from1904. A CSV holds the first sheet alone.
QString saved(const QList<Sheet>& sheets, Format format, const QString& folder, const QString& base,
              bool from1904 = false);

} // namespace CalcSheets
