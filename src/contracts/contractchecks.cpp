/*
 * Reads the contract's 开始日期 and 截止日期 as dates and returns whatever ContractRules::term makes of
 * the pair.
 */
#include "contractchecks.h"

#include "core/contractrules.h"
#include "dataset/dataset.h"

namespace ContractChecks {

std::optional<QString> term(const Dataset& contracts) {
    return ContractRules::term(contracts.value(QStringLiteral("开始日期")).toDate(),
                               contracts.value(QStringLiteral("截止日期")).toDate());
}

} // namespace ContractChecks
