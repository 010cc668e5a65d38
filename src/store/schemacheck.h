#pragma once
// Whether a register holds every table, view and column of the program's schema, whatever
// stores it.
#include <QSet>
#include <QString>
#include <functional>

namespace SchemaCheck {

// Whether a register holds every table, view and column of the program's schema, whatever
// stores it: columnsOf gives an object's column names in lower case (none when it is missing).
// Empty, or what is missing in the user's words.
QString problem(const std::function<QSet<QString>(const QString& object)>& columnsOf);

} // namespace SchemaCheck
