#pragma once
// A register as a newer program leaves it: it records a higher schema version than this
// program's, and holds a table and a column this program does not know.
#include <QString>
#include <QStringList>

namespace NewerRegister {

// The statements that make a register of this program's one of the next version, on a file
// or on a server.
QStringList statements(bool server);
// Why the program refuses such a register, as the user reads it.
QString told();

} // namespace NewerRegister
