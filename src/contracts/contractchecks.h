#pragma once
// The contract rules (ContractRules) applied to the contract being edited.
#include <QString>
#include <optional>

class Dataset;

namespace ContractChecks {

// A term that ends before it starts.
std::optional<QString> term(const Dataset& contracts);

} // namespace ContractChecks
