/*
 * Matches a sheet's column headers to register fields. Each Target lists a field with the header
 * names accepted for it, and plain() normalizes both sides before they are compared. fieldOf()
 * gives a header's field from the first Target, in list order, that names it. find() scans the
 * first twenty rows for a header row, and choose() runs find() over a workbook to pick a contracts
 * sheet and then a different instalments sheet. signature() joins a header row's normalized
 * headers into a key, and the contracts() and instalments() lists are built once and shared by
 * reference.
 */
#include "register/import/importcolumns.h"

#include "core/cellvalues.h"

#include <QRegularExpression>
#include <QSet>

namespace ImportColumns {

namespace {

// The field's own name goes first among its headers, so the register's own export headers are
// tried before any alias.
Target target(const char* field, std::initializer_list<const char*> headers) {
    Target t{QString::fromUtf8(field), {QString::fromUtf8(field)}};
    for (const char* h : headers)
        t.headers << QString::fromUtf8(h);
    return t;
}

// A header as compared: full-width forms plain, no spaces, no unit in brackets, no colon,
// ASCII letters in lower case.
QString plain(const QString& header) {
    // Removes one bracketed unit at the very end, in ASCII or full-width brackets: 金额(元) becomes
    // 金额, while a bracket in the middle stays.
    static const QRegularExpression unit(QStringLiteral(R"([(\[（【][^)\]）】]*[)\]）】]$)"));
    static const QRegularExpression spaces(QStringLiteral(R"(\s+)"));
    QString h = CellValues::text(header);
    // Spaces go before the unit, so a unit followed by trailing spaces still sits at the end and
    // is removed.
    h.remove(spaces);
    h.remove(unit);
    // Every trailing colon, ASCII or full-width, is chopped, so 合同编号： and 合同编号:: both compare as
    // 合同编号.
    while (h.endsWith(u':') || h.endsWith(u'：'))
        h.chop(1);
    // Lower case lets a header written scnum match SCNum.
    return h.toLower();
}

} // namespace

const QList<Target>& contracts() {
    static const QList<Target> targets{
        target("合同编号", {"合同号", "编号", "合同编码"}),
        target("合同名称", {"名称", "合同名"}),
        target("SCNum", {"往来单位编号", "客户编号", "供应商编号", "单位编号"}),
        target("往来单位", {"客户", "供应商", "对方单位", "客户/供应商", "客户名称", "供应商名称",
                            "单位名称", "合作方"}),
        target("合同金额", {"金额", "总金额", "合同总额", "合同总金额"}),
        target("签订日期", {"签约日期", "签署日期", "签订时间"}),
        target("收付类型", {"收付", "收支类型", "收付方向"}),
        target("所属部门", {"部门", "承办部门"}),
        target("责任人", {"负责人", "经办人", "联系人"}),
        target("合同类型", {"类型", "合同类别", "类别"}),
        target("开始日期", {"合同开始日期", "起始日期", "生效日期"}),
        target("截止日期", {"合同截止日期", "结束日期", "到期日期", "终止日期"}),
        target("执行情况", {"状态", "执行状态"}),
        target("合同内容", {"内容", "主要内容"}),
        target("文件位置", {}),
        target("录入", {"录入人"}),
        target("修改", {"修改人"}),
        target("录入日期", {}),
    };
    return targets;
}

const QList<Target>& instalments() {
    static const QList<Target> targets{
        target("合同编号", {"合同号", "编号"}),
        target("应收日期", {"应付日期", "计划日期", "日期", "收付日期"}),
        target("应收金额", {"应付金额", "计划金额", "金额"}),
        target("实收金额", {"实付金额", "已收金额", "已付金额"}),
        target("实收日期", {"实付日期"}),
        target("发票额", {"发票金额", "开票金额"}),
        target("备注", {}),
        target("c1", {"凭证号"}),
    };
    return targets;
}

QString fieldOf(const QList<Target>& targets, const QString& header) {
    // Both the header and each accepted name go through plain(). The first target listing the name
    // wins, so 金额 reaches 合同金额 in contracts() but 应收金额 in instalments().
    const QString h = plain(header);
    // A blank header returns at once, so blank cells never match a target.
    if (h.isEmpty())
        return {};
    for (const Target& t : targets)
        for (const QString& name : t.headers)
            if (plain(name) == h)
                return t.field;
    return {};
}

Layout find(const QList<Target>& targets, const Sheet& sheet) {
    // The first target is the key. In both lists it is 合同编号, and a row counts as headers only if
    // it names the key.
    const QString key = targets.constFirst().field;
    // Only rows 0 to 19 are tried; a shorter sheet is scanned to its end.
    for (int r = 0; r < std::min<qsizetype>(sheet.rows.size(), 20); ++r) {
        Layout layout{r, {}};
        QSet<QString> named;
        for (const QVariant& cell : sheet.rows.at(r)) {
            QString field = fieldOf(targets, CellValues::text(cell));
            if (named.contains(field)) // a second column of one field fills nothing
                field.clear();
            named.insert(field);
            layout.fields << field;
        }
        // Empty names were inserted too and are removed here, so blank and unmatched cells never
        // count toward the two fields. Example: 合同编号 | 金额 | 金额 gives fields 合同编号, 合同金额 and empty,
        // and is accepted; a row naming only 合同编号 is not.
        named.remove(QString());
        if (named.contains(key) && named.size() >= 2)
            return layout;
    }
    // No qualifying row gives a Layout with headerRow -1.
    return {};
}

Choice choose(const QList<Sheet>& sheets, int contractsSheet) {
    Choice choice;
    // The loop stops at the first sheet whose find() succeeds. When contractsSheet is given, only
    // that index is tried, and if it has no header row, contracts stays -1.
    for (int i = 0; i < sheets.size() && choice.contracts < 0; ++i) {
        if (contractsSheet >= 0 && i != contractsSheet)
            continue;
        const Layout layout = find(contracts(), sheets.at(i));
        if (layout.headerRow >= 0)
            choice = {i, layout, -1, {}};
    }
    // Instalments are looked for only once a contracts sheet is chosen, on any other sheet, taking
    // the first match.
    for (int i = 0; i < sheets.size() && choice.contracts >= 0; ++i) {
        if (i == choice.contracts)
            continue;
        const Layout layout = find(instalments(), sheets.at(i));
        if (layout.headerRow >= 0) {
            choice.instalments = i;
            choice.instalmentLayout = layout;
            break;
        }
    }
    return choice;
}

QString signature(const Sheet& sheet, int headerRow) {
    QStringList headers;
    // An out-of-range headerRow yields an empty string rather than failing.
    if (headerRow >= 0 && headerRow < sheet.rows.size())
        for (const QVariant& cell : sheet.rows.at(headerRow))
            headers << plain(CellValues::text(cell));
    // Headers are normalized as in matching, so sheets that differ only in spacing, units or
    // colons share one key.
    return headers.join(u'|');
}

} // namespace ImportColumns
