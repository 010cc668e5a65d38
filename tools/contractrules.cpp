/*
 * Generates the content of single contracts for the demo and bench registers: weighted picks of
 * type and direction, a contract's fields, its instalment schedule with settlements, its execution
 * state and its text. Every choice is drawn from the caller's Random, so the same seed and the
 * same order of calls give the same rows. fillSchedule and longText make a fixed number of draws
 * whatever the date, so only dates move with today. makeContract must run before fillSchedule,
 * which reads its amount and term, and executionState reads the schedule fillSchedule leaves
 * behind.
 */
#include "contractrules.h"

#include "generatorwords.h"
#include "store/schema.h"

#include <algorithm>

namespace Generator {

namespace {

// Each cent counts as 100 units on top of whole * Scale, so yuan(12, 5) is 12 * Scale + 500 units.
Currency yuan(int64_t whole, int cents = 0) {
    return Currency::fromUnits(whole * Currency::Scale + cents * 100);
}

QString contractName(Random& r, int type, int direction) {
    const TypeInfo& t = Types[type];
    const char* pattern = direction == 0 ? t.receive : (direction == 1 ? t.pay : t.other);
    return s(pattern).arg(s(r.pick(t.subjects)));
}

Currency contractAmount(Random& r, int type) {
    // The range is cut to hundreds and the draw scaled back up: minAmount 5000 and maxAmount 20000
    // give a draw between 50 and 150, so whole lies between 5000 and 15000 in steps of 100.
    const int lo = Types[type].minAmount / 100, hi = Types[type].maxAmount / 100;
    const int64_t whole = int64_t(r.between(lo, hi)) * 100;
    // Most amounts are round; some carry yuan and fen.
    if (r.chance(20))
        return yuan(whole + r.below(100), r.below(100));
    return yuan(whole);
}

// Splits the amount into `count` instalments: an advance, progress payments and a final one.
std::vector<Currency> split(Currency total, int count) {
    // Percentages per instalment for one to five instalments, each row summing to 100. Every part
    // but the last is rounded down to a multiple of 100 units, and the last takes what remains, so
    // the parts always add up to the total. For example, 1,234,567 units in three parts gives
    // 370,300, 740,700 and 123,567. More than five instalments get equal rounded shares, and a
    // count of zero gives no parts.
    static const std::vector<std::vector<int>> Shares = {
        {100}, {30, 70}, {30, 60, 10}, {20, 30, 30, 20}, {10, 30, 30, 20, 10}};
    std::vector<Currency> parts;
    int64_t rest = total.units();
    for (int i = 0; i < count; ++i) {
        int64_t part;
        if (i == count - 1)
            part = rest;
        else if (count <= 5)
            part =
                total.units() * Shares[size_t(count - 1)][size_t(i)] / 100 / 100 * 100; // whole fen
        else
            part = total.units() / count / 100 * 100;
        parts.push_back(Currency::fromUnits(part));
        rest -= part;
    }
    return parts;
}

QString header(const Contract& c, const QString& partnerName) {
    // Only Directions[0] puts the partner first and our company second; every other direction
    // reverses them.
    const bool weReceive = c.direction == s(Directions[0]);
    const QString first = weReceive ? partnerName : s(OurCompany);
    const QString second = weReceive ? s(OurCompany) : partnerName;
    return s("合同编号：%1\n甲方：%2\n乙方：%3\n"
             "根据《中华人民共和国民法典》及有关法律法规的规定，甲乙双方本着平等自愿、诚实信用的原"
             "则，"
             "经友好协商，就%4事宜达成如下协议：\n"
             "第一条 合同金额：人民币%5元。\n"
             "第二条 履行期限：自%6起至%7止。\n")
        .arg(c.number, first, second, c.name, c.amount.format(),
             c.start.toString(s("yyyy年M月d日")), c.end.toString(s("yyyy年M月d日")));
}

// Counts bytes per UTF-16 code unit: 1 below 0x80, 2 below 0x800, else 3, so "A合" counts 4.
int utf8Size(const QString& text) {
    int n = 0;
    for (QChar ch : text)
        n += ch.unicode() < 0x80 ? 1 : (ch.unicode() < 0x800 ? 2 : 3);
    return n;
}

} // namespace

QString personName(Random& r) {
    return s(r.pick(Surnames)) + s(r.pick(GivenNames));
}

int pickType(Random& r) {
    // Weighted choice: with weights 5, 3 and 2 the total is 10, and a draw of 6 leaves 1 after the
    // first type and -2 after the second, giving index 1. Only the first 11 types are walked, and
    // 0 is returned if the draw outlasts them.
    int total = 0;
    for (const TypeInfo& t : Types)
        total += t.weight;
    int n = r.below(total);
    for (int i = 0; i < 11; ++i) {
        n -= Types[i].weight;
        if (n < 0)
            return i;
    }
    return 0;
}

int pickDirection(Random& r, int type) {
    // A draw below 100 falls into three bands: with receivePercent 60 and payPercent 30, 0–59 give
    // 0, 60–89 give 1 and 90–99 give 2.
    const int n = r.below(100);
    if (n < Types[type].receivePercent)
        return 0;
    if (n < Types[type].receivePercent + Types[type].payPercent)
        return 1;
    return 2;
}

Contract makeContract(Random& r, int type, int direction, const QString& partner, QDate signedOn,
                      QDate today) {
    Contract c;
    c.type = Schema::contractTypes().at(type);
    c.direction = s(Directions[direction]);
    c.name = contractName(r, type, direction);
    c.partner = partner;
    c.amount = contractAmount(r, type);
    c.signedOn = signedOn;
    // The term starts up to r.between(0, 15) days after signing and lasts a whole number of 30-day
    // periods. The entry date follows signing by a few days but is clamped to today.
    c.start = signedOn.addDays(r.between(0, 15));
    c.end = c.start.addDays(r.between(3, 24) * 30);
    c.enteredOn = std::min(today, signedOn.addDays(r.between(0, 3)));
    // Directions 0 and 1 mostly get one fixed department each and otherwise a random one;
    // direction 2 always gets a random one.
    c.department =
        s(direction == 0 ? (r.chance(70) ? "销售部" : r.pick(Departments))
                         : (direction == 1 ? (r.chance(60) ? "采购部" : r.pick(Departments))
                                           : r.pick(Departments)));
    c.person = s(r.pick(Persons));
    c.enteredBy = s(r.chance(75) ? "管理员" : "张三");
    if (r.chance(20))
        c.modifiedBy = s(r.chance(50) ? "管理员" : "张三");
    return c;
}

void fillSchedule(Random& r, Contract& c, int count, QDate today) {
    const std::vector<Currency> amounts = split(c.amount, count);
    // The term has a floor of 30 days so that dues still spread out on short terms. One instalment
    // falls mid-term; with more, the first is 7 days after start, the last at start + term, and
    // the rest are spaced evenly between them. For term 90 and count 3, the dues are days 7, 48
    // and 90.
    const qint64 term = std::max<qint64>(c.start.daysTo(c.end), 30);
    for (int i = 0; i < count; ++i) {
        Instalment in;
        in.amount = amounts[size_t(i)];
        in.due = count == 1 ? c.start.addDays(term / 2)
                            : c.start.addDays(7 + (term - 7) * i / (count - 1));
        // The first instalment gets Remarks[0], the last Remarks[4], those between one of
        // Remarks[1..3]; a single instalment gets its own remark.
        in.remark =
            count == 1 ? s("全款") : s(Remarks[i == 0 ? 0 : (i == count - 1 ? 4 : 1 + r.below(3))]);
        // The same draws whatever the day, so that only the dates depend on today.
        const int settleRoll = r.below(100), partRoll = r.below(100), invoiceRoll = r.below(100);
        const int settleShift = r.between(-5, 20), voucher = r.between(1, 9999);
        const qint64 age = in.due.daysTo(today); // > 0: in the past
        int settledPercent = 0;
        // Instalments due more than 30 days ago are mostly paid in full, some half; those due
        // within the last 30 days are paid less often, some 30 percent; none due today or later
        // are settled.
        if (age > 30)
            settledPercent = settleRoll < 90 ? 100 : (partRoll < 50 ? 50 : 0);
        else if (age > 0)
            settledPercent = settleRoll < 40 ? 100 : (partRoll < 30 ? 30 : 0);
        // Rounded down to a multiple of 100 units, as in split.
        in.settled = Currency::fromUnits(in.amount.units() * settledPercent / 100 / 100 * 100);
        if (settledPercent > 0) {
            // The payment may land a few days before the due date or up to 20 after, but never
            // after today. The voucher takes its year from that date and a four-digit zero-padded
            // number, so 7 becomes 0007.
            in.settledOn = std::min(today, in.due.addDays(settleShift));
            in.invoiced = in.settled;
            in.voucher = s("记-%1-%2").arg(in.settledOn.year()).arg(voucher, 4, 10, QChar(u'0'));
        } else if (invoiceRoll < 15) {
            in.invoiced = in.amount; // invoiced ahead of payment
        }
        c.schedule.push_back(in);
    }
}

QString executionState(const Contract& c, QDate today) {
    // A start after today wins over any settlement. With a schedule, all settled gives States[2];
    // nothing settled and signed under 30 days ago gives States[0]; anything else gives States[1].
    // Without a schedule, the end date alone decides.
    if (c.start > today)
        return s(States[0]);
    if (!c.schedule.empty()) {
        bool all = true, any = false;
        for (const Instalment& i : c.schedule) {
            all = all && i.settled >= i.amount;
            any = any || i.settled.units() > 0;
        }
        if (all)
            return s(States[2]);
        if (!any && c.signedOn.daysTo(today) < 30)
            return s(States[0]);
        return s(States[1]);
    }
    return s(States[c.end < today ? 2 : 1]);
}

QString shortText(const Contract& c, const QString& partnerName) {
    return header(c, partnerName) +
           s("第三条 付款方式：按双方确认的付款计划分期支付。\n"
             "第四条 本合同一式两份，双方各执一份，自双方签字盖章之日起生效。");
}

QString longText(Random& r, const Contract& c, const QString& partnerName) {
    // Converted once on the first call and kept for all later calls.
    static const std::vector<QString> clauses = [] {
        std::vector<QString> v;
        for (const char* clause : Clauses)
            v.push_back(s(clause));
        return v;
    }();
    // As many draws on every day: the header's length varies with the dates.
    int picks[18];
    for (int& pick : picks)
        pick = r.below(int(clauses.size()));
    QString text = header(c, partnerName);
    text.reserve(800);
    int size = utf8Size(text);
    // Articles start at Numerals[2], each taking the clause of picks[article - 2]. They stop once
    // the text reaches 2048 bytes or 18 articles are added. The article that crosses 2048 is kept,
    // so texts run a little past it.
    for (int article = 2; size < 2048 && article < 20; ++article) {
        const QString line =
            s("第%1条 ").arg(s(Numerals[article])) + clauses[size_t(picks[article - 2])] + u'\n';
        text += line;
        size += utf8Size(line);
    }
    return text;
}

} // namespace Generator
