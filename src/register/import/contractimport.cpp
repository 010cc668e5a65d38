/*
 * Turns the rows of a contracts sheet, and optionally of an instalments sheet, into a plan that
 * says row by row whether each contract is added, updated, skipped or refused and why, then writes
 * that plan. Planner reads the register once into a Register snapshot, checks each row against the
 * rules tables, resolves partner and department names, and decides the action from the contract
 * number. attachInstalments then hangs the second sheet's rows on the planned contracts.
 * ContractImport::plan keeps only the new partners and departments that a written row needs.
 * Writer uses that plan inside a single savepoint: departments first, then partners, then
 * contracts, because contracts take the partner numbers that partners assigns.
 */
#include "register/import/contractimport.h"

#include "core/cellvalues.h"
#include "core/contractrules.h"
#include "core/fieldtypes.h"
#include "core/gb2312.h"
#include "core/nextcompactno.h"
#include "platform/clock.h"
#include "register/contracthistory.h"
#include "store/database.h"
#include "store/rowwriter.h"
#include "store/schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

namespace {

using Row = ContractImport::Row;
using Action = Row::Action;

// Column names used outside the rules tables, where a row's number, partner, direction and
// department are looked up by name.
const QString Number = QStringLiteral("合同编号");
const QString PartnerNumber = QStringLiteral("SCNum");
const QString PartnerName = QStringLiteral("往来单位");
const QString Direction = QStringLiteral("收付类型");
const QString Department = QStringLiteral("所属部门");
const QString Receipt = QStringLiteral("收款");
const QString Payment = QStringLiteral("付款");

// How a column of the register takes a cell: its type, its size in GB2312 bytes (0: any), and
// the refusal when it is left empty (none: it may be).
struct Rule {
    QString column;
    FieldType type;
    int bytes = 0;
    QString whenEmpty = {};
};

// The order here is the order in which read checks a row's cells, so when a row has several
// faults, the first rule it breaks names the refusal.
const std::vector<Rule>& contractRules() {
    static const std::vector<Rule> rules{
        {Number, FieldType::String, 18, QStringLiteral("合同编号不可为空！")},
        {QStringLiteral("合同名称"), FieldType::String, 50, QStringLiteral("合同名称不可为空！")},
        {QStringLiteral("合同金额"), FieldType::Currency, 0, QStringLiteral("合同金额不可为空！")},
        {QStringLiteral("签订日期"), FieldType::DateTime},
        {Direction, FieldType::String, 10, QStringLiteral("收付类型不可为空！")},
        {Department, FieldType::String, 20},
        {QStringLiteral("责任人"), FieldType::String, 20},
        {QStringLiteral("合同类型"), FieldType::String, 20},
        {PartnerNumber, FieldType::String, 20},
        {QStringLiteral("录入"), FieldType::String, 10},
        {QStringLiteral("修改"), FieldType::String, 10},
        {QStringLiteral("开始日期"), FieldType::DateTime},
        {QStringLiteral("截止日期"), FieldType::DateTime},
        {QStringLiteral("录入日期"), FieldType::DateTime},
        {QStringLiteral("执行情况"), FieldType::String, 10},
        {QStringLiteral("合同内容"), FieldType::Memo},
        {QStringLiteral("文件位置"), FieldType::Memo},
    };
    return rules;
}

// Under the receivable names; the payable table's are the same with 应付 and 实付.
const std::vector<Rule>& instalmentRules() {
    static const std::vector<Rule> rules{
        {QStringLiteral("应收日期"), FieldType::DateTime},
        {QStringLiteral("应收金额"), FieldType::Currency},
        {QStringLiteral("实收金额"), FieldType::Currency},
        {QStringLiteral("实收日期"), FieldType::DateTime},
        {QStringLiteral("发票额"), FieldType::Currency},
        {QStringLiteral("备注"), FieldType::String, 30},
        {QStringLiteral("c1"), FieldType::String, 50},
    };
    return rules;
}

// Columns that appear in neither table, such as CompactID, fall back to String.
FieldType typeOf(const QString& column) {
    // a payable column is typed as its receivable namesake
    QString named = column;
    named.replace(QStringLiteral("应付"), QStringLiteral("应收"));
    named.replace(QStringLiteral("实付"), QStringLiteral("实收"));
    for (const auto* rules : {&contractRules(), &instalmentRules()})
        for (const Rule& r : *rules)
            if (r.column == named)
                return r.type;
    return FieldType::String;
}

// A contract number or name as the register compares them: ASCII letters in either case alike.
QString keyOf(const QString& text) {
    // Only code points below 0x80 are lowered, so "HT-A1" and "ht-a1" share the key "ht-a1" while
    // Chinese text and full-width letters stay as typed.
    QString key = text;
    for (QChar& c : key)
        if (c.unicode() < 0x80)
            c = c.toLower();
    return key;
}

// A layout gives -1 for a column the sheet lacks, and rows may be ragged; both read as a null
// cell, which valueOf then treats as empty.
QVariant cellAt(const Sheet& sheet, int row, int column) {
    if (column < 0 || row >= sheet.rows.size() || column >= sheet.rows.at(row).size())
        return {};
    return sheet.rows.at(row).at(column);
}

// A row is blank when every cell's text is empty, whatever the cells' types; blank rows are
// neither planned nor numbered as refusals.
bool blankRow(const QVariantList& row) {
    for (const QVariant& cell : row)
        if (!CellValues::text(cell).isEmpty())
            return false;
    return true;
}

// The canonical value of one cell under a rule, or why it cannot be one. Empty cells give a
// null value.
std::variant<QVariant, QString> valueOf(const Rule& rule, const QVariant& cell) {
    // Emptiness is judged on the displayed text, so a cell holding only an empty string counts as
    // empty just as a missing cell does.
    const QString shown = CellValues::text(cell);
    if (shown.isEmpty()) {
        // A rule with a whenEmpty message turns an empty cell into a refusal; otherwise the result
        // is a null QVariant, and read leaves the column out of the row.
        if (!rule.whenEmpty.isEmpty())
            return rule.whenEmpty;
        return QVariant();
    }
    switch (rule.type) {
    case FieldType::Currency: {
        const auto read = CellValues::amount(cell);
        if (const QString* why = std::get_if<QString>(&read))
            return QStringLiteral("%1：%2").arg(rule.column, *why);
        return QVariant::fromValue(std::get<Currency>(read));
    }
    case FieldType::DateTime: {
        const auto read = CellValues::day(cell);
        if (const QString* why = std::get_if<QString>(&read))
            return QStringLiteral("%1：%2").arg(rule.column, *why);
        return QVariant(std::get<QDate>(read));
    }
    default: {
        // texts as typed, without the spaces around them
        const QString typed =
            cell.typeId() == QMetaType::QString ? cell.toString().trimmed() : shown;
        // The size is counted in GB2312 bytes. For a limit of 18, "合同ABC" counts 2×2+3 = 7 bytes
        // and passes, while ten Chinese characters count 20 and are refused.
        if (rule.bytes > 0 && Gb2312::byteLength(typed) > rule.bytes)
            return QStringLiteral("%1“%2”太长（最多 %3 个字节，汉字占 2 个）")
                .arg(rule.column, typed)
                .arg(rule.bytes);
        return QVariant(typed);
    }
    }
}

// What the register holds that rows are checked against.
struct Register {
    QHash<QString, std::pair<QVariant, QString>> contracts; // number key -> CompactID, number
    QHash<QString, QString> partnerNumbers;                 // number key -> number as stored
    QHash<QString, QString> partnerNames;                   // number key -> name
    // Keyed by the exact name, not by keyOf. It lists every number stored under that name, which
    // lets partner see when a name is ambiguous.
    QHash<QString, QStringList> partnersByName;
    QHash<QString, QString> departments; // name key -> name as stored

    explicit Register(Database& db) {
        QSqlQuery q = db.prepare(QStringLiteral("SELECT 合同编号, CompactID FROM Compact"));
        Database::exec(q);
        while (q.next())
            contracts.insert(keyOf(q.value(0).toString()), {q.value(1), q.value(0).toString()});
        q = db.prepare(QStringLiteral("SELECT ScNum, ScName FROM server"));
        Database::exec(q);
        // Partners without a number are kept out of the number maps but are still listed under
        // their name.
        while (q.next()) {
            const QString number = q.value(0).toString();
            if (!number.isEmpty()) {
                partnerNumbers.insert(keyOf(number), number);
                partnerNames.insert(keyOf(number), q.value(1).toString());
            }
            partnersByName[q.value(1).toString()] << number;
        }
        q = db.prepare(QStringLiteral("SELECT 部门名称 FROM Department"));
        Database::exec(q);
        while (q.next())
            departments.insert(keyOf(q.value(0).toString()), q.value(0).toString());
    }
};

class Planner {
public:
    // The options are held by reference, so they must outlive the Planner. ContractImport::plan
    // uses a temporary Planner for just that reason.
    Planner(Database& db, const ContractImport::Options& options)
        : m_db(db), m_register(db), m_options(options) {}

    ContractImport::Plan plan(const Sheet& sheet, const ImportColumns::Layout& layout) {
        // Data starts on the row after the header. With headerRow 0, the first data row is r = 1
        // and its line is 2.
        for (int r = layout.headerRow + 1; r < sheet.rows.size(); ++r)
            if (!blankRow(sheet.rows.at(r)))
                m_plan.rows.push_back(row(sheet, layout, r));
        return m_plan;
    }

private:
    Row row(const Sheet& sheet, const ImportColumns::Layout& layout, int r) {
        Row row;
        row.line = r + 1;
        // read and decide report a refusal by throwing a QString. The catch turns it into a Refuse
        // row with no values. Anything read or decide already recorded in m_plan or m_register
        // stays there.
        try {
            read(row, sheet, layout, r);
            decide(row);
        } catch (const QString& why) {
            row.action = Action::Refuse;
            row.reason = why;
            row.values.clear();
        }
        return row;
    }

    void read(Row& row, const Sheet& sheet, const ImportColumns::Layout& layout, int r) {
        for (const Rule& rule : contractRules()) {
            const auto value = valueOf(rule, cellAt(sheet, r, layout.column(rule.column)));
            if (const QString* why = std::get_if<QString>(&value))
                throw *why;
            const QVariant& v = std::get<QVariant>(value);
            if (!v.isNull())
                row.values[rule.column] = v;
            if (rule.column == Number) // the row is named by it in whatever follows
                row.number = v.toString();
        }
        // An empty 收付类型 has already been refused by its whenEmpty rule, so only non-empty, unknown
        // text reaches this check.
        const QString direction = row.values[Direction].toString();
        if (direction != Receipt && direction != Payment && direction != QStringLiteral("其它"))
            throw QStringLiteral("收付类型“%1”应为“收款”、“付款”或“其它”").arg(direction);
        // A missing date reaches ContractRules::term as a null QDate.
        const auto day = [&row](const char* column) {
            const auto it = row.values.find(QString::fromUtf8(column));
            return it == row.values.end() ? QDate() : it->second.toDate();
        };
        if (const auto refused = ContractRules::term(day("开始日期"), day("截止日期")))
            throw *refused;
        partner(row, CellValues::text(cellAt(sheet, r, layout.column(PartnerName))));
        department(row);
    }

    // By number when the row gives one, else by name.
    void partner(Row& row, const QString& name) {
        // The sheet's number is tried first. It is replaced by the register's own spelling, and
        // the partner's stored name is shown to the user.
        const QString number =
            row.values.count(PartnerNumber) ? row.values[PartnerNumber].toString() : QString();
        if (!number.isEmpty() && m_register.partnerNumbers.contains(keyOf(number))) {
            row.values[PartnerNumber] = m_register.partnerNumbers.value(keyOf(number));
            row.partnerShown = m_register.partnerNames.value(keyOf(number));
            return;
        }
        // A number the register lacks with no name beside it cannot be resolved or created, so the
        // row is refused.
        if (!number.isEmpty() && name.isEmpty())
            throw QStringLiteral("往来单位编号“%1”不在往来单位列表中").arg(number);
        if (name.isEmpty())
            throw QStringLiteral("往来单位不可为空！");
        // If the name is stored more than once, the row must give a number to choose among them.
        // If it is stored exactly once, that partner is used.
        const QStringList numbers = m_register.partnersByName.value(name);
        if (numbers.size() > 1)
            throw QStringLiteral("往来单位“%1”有 %2 个，请填写往来单位编号")
                .arg(name)
                .arg(numbers.size());
        row.partnerShown = name;
        if (numbers.size() == 1) {
            row.values[PartnerNumber] = numbers.constFirst();
            return;
        }
        // A partner that is not in the register is only made under Missing::Make, and only if its
        // name fits 30 GB2312 bytes.
        if (m_options.missing == ContractImport::Missing::Refuse)
            throw QStringLiteral("往来单位“%1”不在往来单位列表中").arg(name);
        if (Gb2312::byteLength(name) > 30)
            throw QStringLiteral("往来单位“%1”太长（最多 30 个字节，汉字占 2 个）").arg(name);
        newPartner(row, name, number);
    }

    // A partner to make under the number the sheet gives it (an export of another register),
    // or under one proposed when it gives none.
    void newPartner(Row& row, const QString& name, const QString& number) {
        // givenNumbers gathers numbers across rows. The same new partner must not get two
        // different numbers in the sheet, and one number must not name two new partners. Both are
        // compared through keyOf.
        const auto given = m_plan.givenNumbers.constFind(name);
        if (given != m_plan.givenNumbers.constEnd() && !number.isEmpty() &&
            keyOf(*given) != keyOf(number))
            throw QStringLiteral("往来单位“%1”在表格中有两个编号：“%2”和“%3”")
                .arg(name, *given, number);
        // An empty number counts 0 bytes and passes; Writer::partners proposes one later.
        if (Gb2312::byteLength(number) > 18)
            throw QStringLiteral("往来单位编号“%1”太长（最多 18 个字节，汉字占 2 个）").arg(number);
        if (!number.isEmpty()) {
            for (auto it = m_plan.givenNumbers.cbegin(); it != m_plan.givenNumbers.cend(); ++it)
                if (keyOf(it.value()) == keyOf(number) && it.key() != name)
                    throw QStringLiteral("往来单位编号“%1”在表格中对应两个单位：“%2”和“%3”")
                        .arg(number, it.key(), name);
            m_plan.givenNumbers.insert(name, number);
        }
        row.partnerName = name;
        // newPartners keeps the order of first mention, even when several rows name the same
        // partner.
        if (!m_plan.newPartners.contains(name))
            m_plan.newPartners << name;
    }

    void department(Row& row) {
        if (!row.values.count(Department))
            return;
        const QString name = row.values[Department].toString();
        if (m_register.departments.contains(keyOf(name))) {
            row.values[Department] = m_register.departments.value(keyOf(name));
            return;
        }
        if (m_options.missing == ContractImport::Missing::Refuse)
            throw QStringLiteral("部门“%1”不在部门列表中").arg(name);
        // The new department is added to the snapshot, so later rows naming it in any ASCII case
        // resolve to this first spelling and are not listed as new again.
        m_register.departments.insert(keyOf(name), name);
        m_plan.newDepartments << name;
    }

    void decide(Row& row) {
        const QString key = keyOf(row.number);
        // A duplicate is refused against the line that first gave the number. Rows refused in read
        // never reach this point, so they do not block a later row.
        if (m_lines.contains(key))
            throw QStringLiteral("合同编号“%1”与第 %2 行重复")
                .arg(row.number)
                .arg(m_lines.value(key));
        m_lines.insert(key, row.line);
        if (!m_register.contracts.contains(key)) {
            row.action = Action::Add;
            return;
        }
        // the register's own number stays as it is written there
        const auto& [id, number] = m_register.contracts.value(key);
        row.values[QStringLiteral("CompactID")] = id;
        row.values[Number] = number;
        row.action =
            m_options.existing == ContractImport::Existing::Update ? Action::Update : Action::Skip;
        if (row.action == Action::Skip)
            row.reason = QStringLiteral("合同编号已存在，跳过");
        else if (const auto refused =
                     ContractRules::direction(row.values[Direction].toString(),
                                              holdsInstalments(id, 0), holdsInstalments(id, 1)))
            throw *refused;
    }

    // side: 0 receivable, 1 payable.
    bool holdsInstalments(const QVariant& id, int side) {
        // Schema::instalmentTables() is indexed as 0 receivable, 1 payable. LIMIT 1 stops at the
        // first match, since existence is all that is needed.
        QSqlQuery q = m_db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE CompactID = ? LIMIT 1")
                                       .arg(Schema::instalmentTables().at(side).table));
        q.addBindValue(id);
        Database::exec(q);
        return q.next();
    }

    Database& m_db;
    Register m_register;
    const ContractImport::Options& m_options;
    ContractImport::Plan m_plan;
    QHash<QString, int> m_lines; // number key -> the line that first gave it
};

// The instalment rows of the second sheet go to the contracts they name.
void attachInstalments(ContractImport::Plan& plan, const Sheet& sheet,
                       const ImportColumns::Layout& layout) {
    // Only planned rows that are not refused can take instalments. The pointers stay valid because
    // plan.rows is not resized in this function.
    QHash<QString, Row*> byNumber;
    for (Row& row : plan.rows)
        if (row.action != Action::Refuse)
            byNumber.insert(keyOf(row.number), &row);
    for (int r = layout.headerRow + 1; r < sheet.rows.size(); ++r) {
        if (blankRow(sheet.rows.at(r)))
            continue;
        const QString number = CellValues::text(cellAt(sheet, r, layout.column(Number)));
        // The instalment row is matched to its contract by keyOf of its 合同编号, so ASCII case does
        // not matter.
        Row* row = byNumber.value(keyOf(number));
        if (!row)
            continue; // its contract is refused, or not in the sheet: the preview says so
        ContractImport::Instalment instalment{r + 1, {}};
        for (const Rule& rule : instalmentRules()) {
            const auto value = valueOf(rule, cellAt(sheet, r, layout.column(rule.column)));
            // One bad cell refuses the whole contract, with the instalment sheet's line in the
            // reason. Checking the remaining cells of that instalment row stops there.
            if (const QString* why = std::get_if<QString>(&value)) {
                row->action = Action::Refuse;
                row->reason = QStringLiteral("收付款第 %1 行：%2").arg(r + 1).arg(*why);
                break;
            }
            if (!std::get<QVariant>(value).isNull())
                instalment.values[rule.column] = std::get<QVariant>(value);
        }
        row->instalments.push_back(instalment);
    }
    // With all rows attached, a contract whose 收付类型 is 其它 cannot hold instalments and is refused.
    // An update keeps its instalments in the plan, but they are only mentioned, because
    // Writer::update never writes them.
    for (Row& row : plan.rows) {
        if (row.instalments.empty() || row.action == Action::Refuse)
            continue;
        const QString direction = row.values[Direction].toString();
        if (direction != Receipt && direction != Payment) {
            row.action = Action::Refuse;
            row.reason = QStringLiteral("收付类型为“其它”的合同没有收付款记录");
        } else if (row.action == Action::Update) {
            row.reason = QStringLiteral("已有合同只更新合同字段，收付款记录不导入");
        }
    }
}

} // namespace

// Writer::write uses this count for its progress total.
int ContractImport::Plan::count(Row::Action action) const {
    return int(std::count_if(rows.begin(), rows.end(),
                             [action](const Row& r) { return r.action == action; }));
}

ContractImport::Plan ContractImport::plan(const Sheet& contracts,
                                          const ImportColumns::Layout& layout,
                                          const Sheet* instalments,
                                          const ImportColumns::Layout* instalmentLayout,
                                          const Options& options) {
    Plan plan = Planner(m_db, options).plan(contracts, layout);
    // The instalment sheet is attached only when both the sheet and a layout with a found header
    // row (headerRow ≥ 0) are given.
    if (instalments && instalmentLayout && instalmentLayout->headerRow >= 0)
        attachInstalments(plan, *instalments, *instalmentLayout);
    // a partner or department named only by refused rows is not made
    QStringList partners, departments;
    // The partner and department lists are rebuilt from rows that will be written. A row refused
    // after partner or department had already recorded a name therefore no longer causes that name
    // to be made.
    for (const Row& row : plan.rows) {
        if (row.action != Action::Add && row.action != Action::Update)
            continue;
        if (!row.partnerName.isEmpty() && !partners.contains(row.partnerName))
            partners << row.partnerName;
        const auto dept = row.values.find(Department);
        // A department counts only if the Planner listed it as new. Departments already in the
        // register appear in many rows but are not listed here.
        if (dept != row.values.end() && plan.newDepartments.contains(dept->second.toString()) &&
            !departments.contains(dept->second.toString()))
            departments << dept->second.toString();
    }
    plan.newPartners = partners;
    plan.newDepartments = departments;
    return plan;
}

namespace {

// Writes a plan inside the caller's transaction.
class Writer {
public:
    Writer(Database& db, ContractHistory& history)
        : m_db(db), m_history(history), m_operator(history.operatorName()) {}

    // Each name becomes one Department row. Names come from the plan, which already holds each
    // name once.
    void departments(const QStringList& names) {
        RowWriter departments(m_db, QStringLiteral("Department"), QStringLiteral("ID"));
        for (const QString& name : names)
            departments.insert({{QStringLiteral("部门名称"), name}});
    }

    // Numbered on from the greatest number, as the partner window proposes them; a customer
    // or a supplier as its contracts are.
    void partners(const ContractImport::Plan& plan) {
        if (plan.newPartners.isEmpty())
            return;
        // The greatest stored number is found by string comparison. Every stored number is also
        // marked as taken through keyOf, so a proposal cannot clash with one in any ASCII case.
        QSqlQuery q =
            m_db.prepare(QStringLiteral("SELECT ScNum FROM server WHERE ScNum IS NOT NULL"));
        Database::exec(q);
        QString last;
        QSet<QString> taken;
        while (q.next()) {
            const QString number = q.value(0).toString();
            taken.insert(keyOf(number));
            if (number > last)
                last = number;
        }
        // With "0000" as the base, NextCompactNo gives the first proposal.
        if (last.isEmpty()) // a register without partner numbers numbers them from 0001
            last = QStringLiteral("0000");
        RowWriter partners(m_db, QStringLiteral("server"), QStringLiteral("ID"));
        // numbers the sheet gives are kept; the others are proposed past every one
        for (const QString& given : plan.givenNumbers)
            taken.insert(keyOf(given));
        // A number from the sheet is used as given and does not move last. A proposal runs
        // NextCompactNo from last, and again from each proposal that is taken. It becomes the new
        // last, so the next new partner continues from it.
        for (const QString& name : plan.newPartners) {
            std::optional<QString> number = plan.givenNumbers.value(name);
            if (number->isEmpty()) {
                number = NextCompactNo(last);
                while (number && taken.contains(keyOf(*number)))
                    number = NextCompactNo(*number);
            }
            // An empty result, or one over 18 GB2312 bytes, throws DataError. The caller's
            // savepoint then discards the departments and partners already inserted.
            if (!number || number->isEmpty() || Gb2312::byteLength(*number) > 18)
                throw DataError(
                    QStringLiteral("往来单位编号无法自动递增，请先修改最大的往来单位编号。"));
            if (!plan.givenNumbers.contains(name))
                last = *number;
            taken.insert(keyOf(*number));
            m_numbers.insert(name, *number);
            // A partner is flagged as customer if any of its rows is 收款, and as supplier if any is
            // 付款. It can be both, or neither when its rows are 其它.
            bool customer = false, supplier = false;
            for (const Row& row : plan.rows) {
                if (row.partnerName != name)
                    continue;
                customer |= row.values.at(Direction).toString() == Receipt;
                supplier |= row.values.at(Direction).toString() == Payment;
            }
            partners.insert({{QStringLiteral("ScNum"), *number},
                             {QStringLiteral("ScName"), name},
                             {QStringLiteral("客户"), customer ? 1 : 0},
                             {QStringLiteral("供应商"), supplier ? 1 : 0}});
        }
    }

    void contract(const Row& row) {
        std::map<QString, QVariant> values = row.values;
        // A new partner's number exists only after partners() has run, so write must call partners
        // before any contract is written.
        if (!row.partnerName.isEmpty())
            values[PartnerNumber] = m_numbers.value(row.partnerName);
        if (row.action == Action::Add)
            add(row, values);
        else
            update(values);
    }

private:
    // Canonical values are converted to stored form by each column's rules type. except leaves out
    // the key column on update, where the key selects the row rather than being written.
    static std::vector<TableStore::Value> stored(const std::map<QString, QVariant>& values,
                                                 const QString& except = {}) {
        std::vector<TableStore::Value> out;
        for (const auto& [column, value] : values)
            if (column != except)
                out.push_back({column, FieldValues::toStore(typeOf(column), value)});
        return out;
    }

    static RowChange change(RowChange::Kind kind, const QString& table, const QString& keyColumn,
                            const QVariant& key, const std::map<QString, QVariant>& before,
                            const std::map<QString, QVariant>& after) {
        // Each column of after is paired with its value in before. For an added row, before is
        // empty, so every old value is null.
        RowChange c{kind, table, keyColumn, key, {}};
        for (const auto& [column, value] : after) {
            const auto old = before.find(column);
            c.values.push_back(
                {column, typeOf(column), old == before.end() ? QVariant() : old->second, value});
        }
        return c;
    }

    // 录入 and 录入日期 are filled only when the sheet left them empty. 录入 stays empty if the history
    // has no operator name.
    void add(const Row& row, std::map<QString, QVariant>& values) {
        if (!values.count(QStringLiteral("录入")) && !m_operator.isEmpty())
            values[QStringLiteral("录入")] = m_operator;
        if (!values.count(QStringLiteral("录入日期")))
            values[QStringLiteral("录入日期")] = Clock::today();
        RowWriter contracts(m_db, QStringLiteral("Compact"), QStringLiteral("CompactID"));
        const QVariant id = contracts.insert(stored(values));
        values[QStringLiteral("CompactID")] = id;
        m_history.record(change(RowChange::Kind::Added, QStringLiteral("Compact"),
                                QStringLiteral("CompactID"), id, {}, values),
                         ContractHistory::Contract);
        // The contract's direction picks the instalment table. Anything other than 付款 goes to the
        // receivable side, since attachInstalments refuses 其它 contracts that have instalments.
        const bool payable = values.at(Direction).toString() == Payment;
        for (const ContractImport::Instalment& instalment : row.instalments)
            this->instalment(id, instalment, payable);
    }

    void instalment(const QVariant& id, const ContractImport::Instalment& instalment,
                    bool payable) {
        // Instalments are held under receivable names. The four due and settled columns are
        // renamed to the chosen side's names, and the rest (发票额, 备注, c1) keep their names.
        const Schema::InstalmentColumns& side = Schema::instalmentTables().at(payable ? 1 : 0);
        const Schema::InstalmentColumns& named = Schema::instalmentTables().at(0);
        std::map<QString, QVariant> values;
        for (const auto& [column, value] : instalment.values) {
            QString target = column;
            if (column == named.dueDate)
                target = side.dueDate;
            else if (column == named.due)
                target = side.due;
            else if (column == named.settled)
                target = side.settled;
            else if (column == named.settledDate)
                target = side.settledDate;
            values[target] = value;
        }
        // amounts left empty are nought, as the editor saves them
        for (const QString& amount : {side.due, side.settled, QStringLiteral("发票额")})
            if (!values.count(amount))
                values[amount] = QVariant::fromValue(Currency());
        values[QStringLiteral("CompactID")] = id;
        RowWriter rows(m_db, side.table, QStringLiteral("ID"));
        const QVariant key = rows.insert(stored(values));
        m_history.record(
            change(RowChange::Kind::Added, side.table, QStringLiteral("ID"), key, {}, values),
            payable ? ContractHistory::Payable : ContractHistory::Receivable);
    }

    // Only the fields the sheet gives; the others keep what the register holds.
    void update(std::map<QString, QVariant>& values) {
        // The current values of exactly the columns being written are read first, so the history
        // records each field's before and after.
        const QVariant id = values.at(QStringLiteral("CompactID"));
        std::map<QString, QVariant> before;
        QStringList columns;
        // Both loops walk the same std::map in key order, so q.value(i) lines up with the column
        // that was selected at position i. CompactID itself is among them.
        for (const auto& [column, value] : values)
            columns << m_db.quoted(column);
        QSqlQuery q = m_db.prepare(
            QStringLiteral("SELECT %1 FROM Compact WHERE CompactID = ?").arg(columns.join(u',')));
        q.addBindValue(id);
        Database::exec(q);
        // No row means the contract vanished since planning. This throws DataError with the Gone
        // category, and the savepoint discards earlier writes.
        if (!q.next())
            throw DataError(
                DataError::Category::Gone,
                QStringLiteral("合同“%1”已被其他操作员删除").arg(values.at(Number).toString()));
        int i = 0;
        for (const auto& [column, value] : values)
            before[column] = FieldValues::fromStore(typeOf(column), q.value(i++));
        // The read query is finished before the UPDATE runs on the same connection.
        q.finish();
        // 修改 takes the operator only when the sheet left it empty and an operator is known.
        if (!m_operator.isEmpty() && !values.count(QStringLiteral("修改")))
            values[QStringLiteral("修改")] = m_operator;
        RowWriter(m_db, QStringLiteral("Compact"), QStringLiteral("CompactID"))
            .update(id, stored(values, QStringLiteral("CompactID")), QVariant());
        m_history.record(change(RowChange::Kind::Changed, QStringLiteral("Compact"),
                                QStringLiteral("CompactID"), id, before, values),
                         ContractHistory::Contract);
    }

    Database& m_db;
    ContractHistory& m_history;
    QString m_operator;
    QHash<QString, QString> m_numbers; // new partner's name -> its number
};

} // namespace

bool ContractImport::write(const Plan& plan, ContractHistory& history, const Progress& progress) {
    // Only added and updated rows are written and counted, so progress runs from 1 to total.
    const int total = plan.count(Action::Add) + plan.count(Action::Update);
    // Every write below happens under this savepoint. A throw, or an early return on cancel,
    // leaves without release, and all of it is undone.
    Database::Savepoint all(m_db);
    Writer writer(m_db, history);
    // Departments come first and partners before contracts, since contract() uses the numbers that
    // partners() assigned.
    writer.departments(plan.newDepartments);
    writer.partners(plan);
    int done = 0;
    for (const Row& row : plan.rows) {
        if (row.action != Action::Add && row.action != Action::Update)
            continue;
        writer.contract(row);
        if (progress && !progress(++done, total))
            return false; // the savepoint undoes every write
    }
    // Reached only after every row is written; release keeps all the writes.
    all.release();
    return true;
}
