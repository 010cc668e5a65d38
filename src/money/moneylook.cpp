/*
 * Keeps one fixed MoneyLook for each money side, each built once on first use as a function-local
 * static, and MoneyLook::of picks between them by the address of the side it is given. The two
 * looks differ in names, captions, window size, due-date width, chart colours and background, and
 * reminder and export names.
 */
#include "money/moneylook.h"

namespace {

const MoneyLook& payables() {
    // Aggregate initialisation: the values must stay in the order the fields are declared in
    // MoneyLook, one value per field.
    static const MoneyLook look{
        QStringLiteral("fukfrm"),
        QStringLiteral("应付款表"),
        QSize(782, 485),
        12,
        QStringLiteral("RadioButton1"),
        QStringLiteral("显示所有付款记录"),
        {QStringLiteral("YFKShiJian"), QStringLiteral("YFKKeHu"), QStringLiteral("YFKTuBiao"),
         QStringLiteral("YFKZhangLing")},
        QStringLiteral("按供应商"),
        QStringLiteral("应付款表中没有记录!   "),
        QStringLiteral("   应付款分析图表"),
        {QStringLiteral("应付款"), QStringLiteral("实付款")},
        {0xFF8040, 0x8080FF},
        false,
        QStringLiteral("DBGrid2"),
        QStringLiteral("应付款提醒表"),
        QStringLiteral("C:\\应付款表.xls"),
    };
    return look;
}

const MoneyLook& receivables() {
    static const MoneyLook look{
        QStringLiteral("shkfrm"),
        QStringLiteral("应收款表"),
        QSize(788, 478),
        15,
        QStringLiteral("CheckBox1"),
        QStringLiteral("显示所有收款记录"),
        {QStringLiteral("YSKShiJian"), QStringLiteral("YSKKeHu"), QStringLiteral("YSKTuBiao"),
         QStringLiteral("YSKZhangLing")},
        QStringLiteral("按客户"),
        QStringLiteral("应收款表中没有记录!   "),
        QStringLiteral("应收款分析图表"),
        {QStringLiteral("应收款"), QStringLiteral("实收款")},
        {0x80FF00, 0xFF0000},
        true,
        QStringLiteral("DBGrid1"),
        QStringLiteral("应收款提醒表"),
        QStringLiteral("C:\\应收款表.xls"),
    };
    return look;
}

} // namespace

const MoneyLook& MoneyLook::of(const MoneySide& side) {
    // Only the payables side object itself gets the payables look; any other side, by address,
    // gets the receivables look.
    return &side == &MoneySide::payables() ? payables() : receivables();
}
