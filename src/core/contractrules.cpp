/*
 * Each rule returns the refusal message, or nullopt when the values fit together.
 */
#include "core/contractrules.h"

#include <utility>

namespace ContractRules {

std::optional<QString> term(const QDate& start, const QDate& end) {
    if (start.isValid() && end.isValid() && end < start)
        return QStringLiteral("合同截止日期早于合同开始日期，请检查这两个日期！");
    return std::nullopt;
}

std::optional<QString> direction(const QString& direction, bool hasReceivables, bool hasPayables) {
    const std::pair<bool, QString> kinds[] = {{hasReceivables, QStringLiteral("收款")},
                                              {hasPayables, QStringLiteral("付款")}};
    // Receivables are tested first, so a contract with both kinds is refused for every direction.
    // The message names 收款 unless the direction already is 收款.
    for (const auto& [has, kind] : kinds)
        if (has && direction != kind)
            return QStringLiteral("该合同已有%1记录，收付类型不能改为“%2”。如需修改，请先改回“%1”"
                                  "并删除全部%1记录。")
                .arg(kind, direction);
    return std::nullopt;
}

} // namespace ContractRules
