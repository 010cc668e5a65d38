#pragma once
// The readers behind SheetFile::read, one per kind of file; each throws SheetFile::Refused.
#include "register/import/sheetfile.h"

#include <QByteArray>

namespace SheetReaders {

QList<Sheet> xlsx(const QString& path);
QList<Sheet> xls(const QString& path);
QList<Sheet> csv(const QByteArray& bytes);

// The column of a cell reference such as "AB12" (0 for A), -1 when it names none.
int columnOf(QStringView reference);

} // namespace SheetReaders
