/*
 * Describes the two money sides, receivables and payables, each built once as a static. Each side
 * names the TDMod dataset members for its detail, summary and reminder data, with the tables and
 * columns it uses. of() finds a dataset's side by comparing it with those members of a given
 * TDMod.
 */
#include "register/moneyside.h"

#include "register/tdmod.h"

#include <stdexcept>

const MoneySide& MoneySide::payables() {
    static const MoneySide side{
        &TDMod::TBFukuan,
        &TDMod::TBFuKuanZong,
        &TDMod::TBFTiXing,
        QStringLiteral("合同应付款表_明细"),
        QStringLiteral("合同应付款表"),
        QStringLiteral("应付日期"),
        QStringLiteral("应付金额"),
        QStringLiteral("实付金额"),
        QStringLiteral("供应商"),
        QStringLiteral("供应商编号"),
        QStringLiteral("供应商名称"),
    };
    return side;
}

const MoneySide& MoneySide::receivables() {
    static const MoneySide side{
        &TDMod::TBShoukuan,
        &TDMod::TBShouKuanZong,
        &TDMod::TBSTiXing,
        QStringLiteral("合同应收款表_明细"),
        QStringLiteral("合同应收款表"),
        QStringLiteral("应收日期"),
        QStringLiteral("应收金额"),
        QStringLiteral("实收金额"),
        QStringLiteral("客户名称"),
        QStringLiteral("客户编号"),
        QStringLiteral("客户名称"),
    };
    return side;
}

std::array<const MoneySide*, 2> MoneySide::both() {
    // Receivables come first, so of() checks them before payables.
    return {&receivables(), &payables()};
}

const MoneySide& MoneySide::of(const TDMod& dm, const Dataset* dataset) {
    for (const MoneySide* side : both())
        for (Dataset* TDMod::*member : {side->detail, side->summary, side->reminders})
            if (dm.*member == dataset)
                return *side;
    // A dataset that is none of the six members throws std::logic_error rather than defaulting to
    // a side.
    throw std::logic_error("a dataset of neither money side");
}
