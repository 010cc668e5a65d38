#pragma once
// qintara-db import: contracts from a spreadsheet into a register, as the program's import
// does them, for large files and scripts.
#include <QStringList>

namespace ImportCommand {

// args: REGISTER FILE and the options. 0 when every row went in (or would, with --dry-run);
// 3 when some rows were refused and the others went in; 1 when nothing could be written; 2
// for bad arguments.
int run(const QStringList& args);

extern const char* const Usage;

} // namespace ImportCommand
