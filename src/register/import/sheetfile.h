#pragma once
// A spreadsheet as an import reads it: every sheet's cells by row, whatever the file (.xlsx,
// .xls or .csv, told by its bytes, not by its name). A cell is empty (an invalid QVariant),
// text (QString), a number (double) or a day (QDate, or QDateTime with a time of day); a cell
// of a merged range holds the value of the range. A file that cannot be read is refused with
// the reason in the user's words.
#include "core/dataerror.h"

#include <QList>
#include <QString>
#include <QVariant>

struct Sheet {
    QString name;
    QList<QVariantList> rows; // rows may be shorter than the widest one
};

namespace SheetFile {

class Refused : public DataError {
public:
    using DataError::DataError;
};

// Throws Refused: the file is missing or unreadable, of no kind read here, encrypted or damaged.
QList<Sheet> read(const QString& path);

// The day of a spreadsheet's serial number, under the 1900 system (with its 29 February 1900)
// or the 1904 one; a serial with a fraction is a day and a time.
QVariant dayOfSerial(double serial, bool from1904);

} // namespace SheetFile
