#pragma once
// Values that each field takes but that together make no sound contract, wherever a contract is
// saved (the editor, an import). Each rule gives the message that refuses the save, or nothing.
#include <QDate>
#include <QString>
#include <optional>

namespace ContractRules {

// A term that ends before it starts.
std::optional<QString> term(const QDate& start, const QDate& end);
// A direction that would hide instalments of the other kind: they would stay in the lists and
// reminders, but nobody could see or delete them in the editor.
std::optional<QString> direction(const QString& direction, bool hasReceivables, bool hasPayables);

} // namespace ContractRules
