/*
 * Builds and owns every dataset of the contract register on one database connection: master data,
 * contracts with their two instalment schedules, and read-only lists of per-partner totals,
 * instalment details and reminders. Each dataset gets its own DataSource from makeDataset and is
 * described field by field through small FieldDef builders, the receivable and payable variants
 * sharing one definition driven by Schedule or MoneySide. Save, delete and error handlers are
 * lambdas over this module. Reminder lists judge rows by days left against a horizon fixed once
 * per pass, and deleteContract removes a contract and its dependants in one transaction.
 */
#include "register/tdmod.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/profilefile.h"
#include "register/contractfiles.h"
#include "register/moneyside.h"
#include "register/operatorpasswords.h"
#include "store/backend.h"
#include "store/schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Refusals that are no fault of the typed contract: the user may save it again once the
// register takes it.
bool keepsWhatWasTyped(DataError::Category c) {
    using C = DataError::Category;
    // Used by the contract list's error handler: these refusals abort the save and leave the typed
    // row in edit, while every other category falls through to cancelling the row.
    return c == C::Conflict || c == C::Gone || c == C::Busy || c == C::Full || c == C::ReadOnly ||
           c == C::Lost;
}

// Every builder below starts here; money, dates and flags pass no size and keep 0.
FieldDef field(const QString& name, FieldType type, int size = 0, const QString& title = {}) {
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    d.title = title;
    return d;
}

FieldDef text(const QString& name, int size, const QString& title = {}) {
    return field(name, FieldType::String, size, title);
}

// hidden and readOnly take a copy and return it changed, so they nest, as in
// hidden(readOnly(field(...))).
FieldDef hidden(FieldDef d) {
    d.hidden = true;
    return d;
}

FieldDef readOnly(FieldDef d) {
    d.readOnly = true;
    return d;
}

FieldDef money(const QString& name) {
    return field(name, FieldType::Currency);
}
FieldDef date(const QString& name) {
    return field(name, FieldType::DateTime);
}
FieldDef flag(const QString& name, const QString& title = {}) {
    return field(name, FieldType::Boolean, 0, title);
}

// Records where the value comes from: the source dataset, this dataset's key column, the matching
// column in the source and the column shown; the contract's 往来单位 passes SCNum, ScNum and ScName of
// TBServer.
FieldDef lookup(const QString& name, FieldType type, int size, Dataset* source,
                const QString& keyField, const QString& lookupKey, const QString& result) {
    FieldDef d = field(name, type, size);
    d.lookupDataset = source;
    d.keyField = keyField;
    d.lookupKey = lookupKey;
    d.lookupResult = result;
    return d;
}

// The rule is called with the row's Record; calculated fields take no size.
FieldDef calculated(const QString& name, FieldType type,
                    std::function<QVariant(const Record&)> rule, const QString& title = {}) {
    FieldDef d = field(name, type, 0, title);
    d.calculate = std::move(rule);
    return d;
}

// A null or zero-length value is empty; a string of spaces is not, so the name validators below
// let it through.
bool isEmptyText(const QVariant& v) {
    return v.isNull() || v.toString().isEmpty();
}

// Shared by the ending-contracts list's order, its day rule and reminderDate.
const QString EndDate = QStringLiteral("截止日期");

// Contracts with an end date, less those past it ("?": today) that are done with. Every column
// is in the contract list's index, so the long texts are not read.
const QString EndingContracts = QStringLiteral(
    "SELECT c.CompactID, c.合同编号, c.截止日期, c.合同金额, c.合同名称, s.ScName AS 往来单位, "
    "c.执行情况 FROM Compact c LEFT JOIN server s ON s.ScNum = c.SCNum "
    "WHERE c.截止日期 IS NOT NULL AND NOT (c.截止日期 < ? AND coalesce(c.执行情况, '') = "
    "'执行完毕')");

// In the order they were added, which a server does not keep without being asked.
const QString EndingOrder = QStringLiteral(" ORDER BY c.CompactID");

// The one value bound to the "?" of EndingContracts: today's date as ISO text, yyyy-MM-dd.
QVariantList today() {
    return {Clock::today().toString(Qt::ISODate)};
}

} // namespace

// Only the stems; defineSchedule appends 金额 or 日期 to make the column names.
struct TDMod::Schedule {
    QString due;     // amount due
    QString settled; // amount settled
};

TDMod::TDMod(const QString& databasePath, QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DMod"));
    m_db.open(databasePath);
    // Order matters: the contract fields look up TBServer and TBYinHuaShui, and the schedules link
    // to DSCompacter, so each is defined before it is referred to.
    defineMasterData();
    defineContracts();
    defineViews();
    m_history.watch(TBCompacter, ContractHistory::Contract);
    m_history.watch(TBSKJiLu, ContractHistory::Receivable);
    m_history.watch(TBFKJiLu, ContractHistory::Payable);
    // The search query is opened by the search on its own SQL.
    for (Dataset* ds : {TBServer, TBYinHuaShui, TBDepartment, TBOperator, TBCompactType,
                        TBCompacter, TBSKJiLu, TBFKJiLu, TBMarst})
        ds->open();
    listenForChanges();
}

TDMod::~TDMod() = default;

// The dataset is a QObject child of this module; its DataSource is owned by m_sources, and the
// pointer handed back through source stays valid as the vector grows because only the unique_ptrs
// move.
Dataset* TDMod::makeDataset(const QString& name, DataSource*& source) {
    auto* ds = new Dataset(m_db, name, this);
    m_sources.push_back(std::make_unique<DataSource>(ds));
    source = m_sources.back().get();
    return ds;
}

// For 3 records the text is "共有  3  条记录", two spaces on each side of the number.
QString TDMod::countText(int records) {
    return QStringLiteral("共有  ") + QString::number(records) + QStringLiteral("  条记录");
}

// The list shows the change as a re-read would, from the rows in memory.
void TDMod::contractSaved() {
    // A contract saved or deleted ends any pending number proposal and the doubt left by a lost
    // connection.
    proposedNumber.clear();
    m_unsureNumber.clear();
    m_unsureKey.clear();
    TBCompacter->reshow();
    Q_EMIT countChanged(countText());
}

void TDMod::defineMasterData() {
    TBServer = makeDataset(QStringLiteral("TBServer"), DSServer);
    TBServer->setTable(QStringLiteral("server"), QStringLiteral("ID"));
    TBServer->addField(text(QStringLiteral("ScNum"), 18, QStringLiteral("往来单位编号")));
    TBServer->addField(text(QStringLiteral("ScName"), 30, QStringLiteral("往来单位名称")));
    TBServer->addField(text(QStringLiteral("联系人"), 30));
    TBServer->addField(text(QStringLiteral("联系电话"), 30));
    TBServer->addField(text(QStringLiteral("地址邮编"), 50));
    TBServer->addField(text(QStringLiteral("简称"), 10));
    TBServer->addField(flag(QStringLiteral("客户")));
    TBServer->addField(flag(QStringLiteral("供应商")));
    // Every refusal is shown and the save aborted; only a duplicate number and an empty required
    // column get their own wording.
    TBServer->onPostError = [](Dataset&, const DataError& e) {
        if (e.category() == DataError::Category::DuplicateKey)
            Dialogs::plain(QStringLiteral("编号不可重名"));
        else if (e.category() == DataError::Category::MissingRequired)
            Dialogs::plain(QStringLiteral("往来单位编号或名称不得为空!"));
        else
            Dialogs::plain(e.text());
        return PostErrorAction::Abort;
    };

    TBDepartment = makeDataset(QStringLiteral("TBDepartment"), DSDepartment);
    TBDepartment->setTable(QStringLiteral("Department"), QStringLiteral("ID"));
    Field* name = TBDepartment->addField(text(QStringLiteral("部门名称"), 20));
    // An empty department name throws the typed row away and re-reads the list instead of saving,
    // so no nameless department reaches the store.
    name->onValidate = [this](Field&, const QVariant& value) {
        if (!isEmptyText(value))
            return true;
        TBDepartment->cancel();
        TBDepartment->refresh();
        return false;
    };
    TBDepartment->onPostError = [](Dataset&, const DataError& e) {
        Dialogs::plain(e.category() == DataError::Category::DuplicateKey
                           ? QStringLiteral("编号不可重名")
                           : e.text());
        return PostErrorAction::Abort;
    };

    TBOperator = makeDataset(QStringLiteral("TBOperator"), DSOperator);
    TBOperator->setTable(QStringLiteral("Operator"), QStringLiteral("OperatorID"));
    Field* op =
        TBOperator->addField(text(QStringLiteral("OperatorName"), 10, QStringLiteral("用户名称")));
    // Six rights stored under their own names, then k1, which is shown with the title 网络设置.
    for (const char* right : {"增加", "删除", "修改", "用户权限设置", "数据备份", "数据恢复"})
        TBOperator->addField(flag(QString::fromUtf8(right)));
    TBOperator->addField(flag(QStringLiteral("k1"), QStringLiteral("网络设置")));
    TBOperator->addField(hidden(readOnly(
        field(QStringLiteral("OperatorID"), FieldType::AutoInc, 0, QStringLiteral("用户ID号")))));
    TBOperator->addField(hidden(text(QStringLiteral("Password"), 10, QStringLiteral("密码"))));
    // beforePost replaces what was typed in Password by its hash in this column, so the plain
    // column is empty again once the row is saved.
    TBOperator->addField(hidden(text(OperatorPasswords::HashColumn, 128)));
    TBOperator->beforePost = OperatorPasswords::hashTyped;
    TBOperator->beforeWrite = [this](Dataset&) { m_managers.beforeWrite(); };
    TBOperator->afterWrite = [this](Dataset&) { m_managers.afterWrite(); };
    for (const char* stored : {"审核", "收款管理", "付款管理"})
        TBOperator->addField(hidden(flag(QString::fromUtf8(stored))));
    // As for departments, an empty name drops the row and re-reads; the signal also tells the
    // window the entry went.
    op->onValidate = [this](Field&, const QVariant& value) {
        if (!isEmptyText(value))
            return true;
        TBOperator->cancel();
        TBOperator->refresh();
        Q_EMIT operatorEntryDropped();
        return false;
    };
    // A duplicate name, another operator's change or a busy register get plain messages; any other
    // error is shown in a titled box.
    TBOperator->onPostError = [](Dataset&, const DataError& e) {
        if (e.category() == DataError::Category::DuplicateKey)
            Dialogs::plain(QStringLiteral("用户名称不可重名!"));
        else if (e.isConflict() || e.category() == DataError::Category::Busy)
            Dialogs::plain(e.text()); // another operator's doing: worded as on the other lists
        else
            Dialogs::message(QStringLiteral("错误提示"), e.text(), Dialogs::Icon::None,
                             Dialogs::Button::Ok);
        return PostErrorAction::Abort;
    };

    TBCompactType = makeDataset(QStringLiteral("TBCompactType"), DSCompactType);
    TBCompactType->setSql(QStringLiteral("SELECT * FROM CompactType"));
    TBYinHuaShui = makeDataset(QStringLiteral("TBYinHuaShui"), DSYinHuaShui);
    TBYinHuaShui->setSql(QStringLiteral("SELECT * FROM 合同_印花税"));
}

void TDMod::defineContracts() {
    TBCompacter = makeDataset(QStringLiteral("TBCompacter"), DSCompacter);
    Dataset* c = TBCompacter;
    c->setTable(QStringLiteral("Compact"), QStringLiteral("CompactID"));
    // tab changes, partner clicks and saves re-link and re-sort the rows in memory
    c->setHeldInMemory(true);
    c->setIndexFieldNames(QStringLiteral("SCNum"));
    c->addField(text(QStringLiteral("合同编号"), 18));
    c->addField(text(QStringLiteral("合同名称"), 50));
    // The partner's name, read from TBServer where its ScNum equals the contract's SCNum.
    c->addField(lookup(QStringLiteral("往来单位"), FieldType::String, 40, TBServer,
                       QStringLiteral("SCNum"), QStringLiteral("ScNum"), QStringLiteral("ScName")));
    c->addField(money(QStringLiteral("合同金额")));
    c->addField(date(QStringLiteral("签订日期")));
    c->addField(text(QStringLiteral("收付类型"), 10));
    c->addField(text(QStringLiteral("所属部门"), 20));
    c->addField(text(QStringLiteral("责任人"), 20));
    c->addField(hidden(readOnly(field(QStringLiteral("CompactID"), FieldType::AutoInc))));
    c->addField(hidden(text(QStringLiteral("合同类型"), 20)));
    c->addField(hidden(text(QStringLiteral("SCNum"), 20)));
    c->addField(hidden(text(QStringLiteral("录入"), 10)));
    c->addField(hidden(text(QStringLiteral("修改"), 10)));
    c->addField(hidden(date(QStringLiteral("开始日期"))));
    c->addField(hidden(date(QStringLiteral("截止日期"))));
    c->addField(hidden(date(QStringLiteral("录入日期"))));
    c->addField(hidden(text(QStringLiteral("执行情况"), 10)));
    // The stamp-tax rate, read from TBYinHuaShui by matching SCNum on both sides.
    c->addField(hidden(lookup(QStringLiteral("印花税率"), FieldType::Float, 0, TBYinHuaShui,
                              QStringLiteral("SCNum"), QStringLiteral("SCNum"),
                              QStringLiteral("印花税率"))));
    // Stamp tax: amount times rate in double precision; an empty operand counts as 0.
    c->addField(hidden(calculated(QStringLiteral("印花税"), FieldType::Float, [](const Record& r) {
        // For an amount of 20000 and a rate of 0.0003 the tax is 6; with no rate it is 0.
        return QVariant(r.asFloat(QStringLiteral("合同金额")) *
                        r.asFloat(QStringLiteral("印花税率")));
    })));
    FieldDef content = hidden(field(QStringLiteral("合同内容"), FieldType::Memo));
    content.onDemand = true; // long texts are read for the row that shows them
    c->addField(content);
    c->addField(hidden(field(QStringLiteral("文件位置"), FieldType::Memo)));
    // Both hooks end in contractSaved; deleteContract, which deletes through the store, calls
    // afterDelete itself.
    c->afterPost = [this](Dataset&) { contractSaved(); };
    c->afterDelete = [this](Dataset&) { contractSaved(); };
    c->onPostError = [this](Dataset& ds, const DataError& e) {
        // offerFreeNumber may answer the clash itself; if it does not, the plain message is shown,
        // and either way the row stays as typed.
        if (e.category() == DataError::Category::DuplicateKey) {
            if (!offerFreeNumber(ds))
                Dialogs::plain(QStringLiteral("编号不可重名"));
            return PostErrorAction::Abort;
        }
        // After a lost connection it is unknown whether the save reached the register: a new
        // contract's number or an edited contract's key is remembered for the next refusal and
        // cleared by contractSaved.
        if (e.category() == DataError::Category::Lost && ds.state() == DatasetState::Insert)
            m_unsureNumber = ds.fieldByName(QStringLiteral("合同编号"))->asString();
        if (e.category() == DataError::Category::Lost && ds.state() == DatasetState::Edit)
            m_unsureKey = ds.value(QStringLiteral("CompactID"));
        // the row the save meets may be the save itself, kept as the link broke
        if (e.isConflict() && ds.state() == DatasetState::Edit && !m_unsureKey.isNull() &&
            ds.value(QStringLiteral("CompactID")) == m_unsureKey) {
            m_unsureKey.clear(); // once: a later refusal is another operator's change
            Dialogs::plain(QStringLiteral("与服务器的连接断开时，对合同“%1”的修改可能已经保存。"
                                          "请取消修改，查看合同现在的内容。")
                               .arg(ds.fieldByName(QStringLiteral("合同编号"))->asString()));
            return PostErrorAction::Abort;
        }
        // Another program changed the contract, or the register cannot take the change just
        // now: what was typed stays for the user to keep.
        if (e.isConflict() && ds.state() == DatasetState::Edit) {
            Dialogs::plain(
                contractConflictText(ds.value(QStringLiteral("CompactID")),
                                     ds.fieldByName(QStringLiteral("合同编号"))->asString(), e));
            return PostErrorAction::Abort;
        }
        if (keepsWhatWasTyped(e.category())) {
            Dialogs::plain(e.text());
            return PostErrorAction::Abort;
        }
        // Any other refusal drops the typed changes: the row is cancelled and Fail returned.
        Dialogs::plain(e.text());
        ds.cancel();
        return PostErrorAction::Fail;
    };

    TBSKJiLu = makeDataset(QStringLiteral("TBSKJiLu"), DSSKJiLu);
    TBSKJiLu->setTable(QStringLiteral("AccountReceive"), QStringLiteral("ID"));
    // Receivables get 应收日期, 应收金额, 实收金额 and 实收日期; payables the same columns with 应付 and 实付.
    defineSchedule(TBSKJiLu, {QStringLiteral("应收"), QStringLiteral("实收")});
    TBFKJiLu = makeDataset(QStringLiteral("TBFKJiLu"), DSFKJiLu);
    TBFKJiLu->setTable(QStringLiteral("AccountPayable"), QStringLiteral("ID"));
    defineSchedule(TBFKJiLu, {QStringLiteral("应付"), QStringLiteral("实付")});
}

// A null view unregisters the schedule, so scheduleView returns null again and a new first
// instalment falls back to 10 percent.
void TDMod::setScheduleView(const Dataset* schedule, ScheduleView* view) {
    if (view)
        m_scheduleViews.insert(schedule, view);
    else
        m_scheduleViews.remove(schedule);
}

// A schedule with no view registered gives nullptr.
TDMod::ScheduleView* TDMod::scheduleView(const Dataset* schedule) const {
    return m_scheduleViews.value(schedule);
}

// Both schedules share their fields and rules; only the column names differ.
void TDMod::defineSchedule(Dataset* ds, const Schedule& side) {
    const QString due = side.due + QStringLiteral("金额");
    const QString settled = side.settled + QStringLiteral("金额");
    const QString invoiced = QStringLiteral("发票额");
    ds->addField(date(side.due + QStringLiteral("日期")));
    ds->addField(money(due));
    ds->addField(money(settled));
    ds->addField(date(side.settled + QStringLiteral("日期")));
    ds->addField(money(invoiced));
    ds->addField(text(QStringLiteral("备注"), 30));
    ds->addField(text(QStringLiteral("c1"), 50, QStringLiteral("凭证号")));
    ds->addField(hidden(field(QStringLiteral("CompactID"), FieldType::Integer)));
    // Linked to the contract list's data source by CompactID, so the schedule follows the current
    // contract.
    ds->setMaster(DSCompacter, QStringLiteral("CompactID"), QStringLiteral("CompactID"));

    // Only a contract's first instalment is prefilled; later new rows return at once with all
    // amounts empty, and beforePost zeroes them.
    ds->onNewRecord = [this, due, settled, invoiced](Dataset& d) {
        if (d.recordCount() > 0)
            return;
        const ScheduleView* view = scheduleView(&d);
        const double p = view ? view->percent() : 10.0;
        // With the view's percent at 10 and a contract amount of 50000, the proposed due amount is
        // 5000; a contract with no amount leaves it empty.
        const Field* amount = TBCompacter->fieldByName(QStringLiteral("合同金额"));
        // Proposed in double precision, stored to four decimals; no amount, no proposal.
        if (!amount->isNull())
            d.fieldByName(due)->setValue(
                QVariant::fromValue(Currency::fromDouble(p / 100.0 * amount->asFloat())));
        d.fieldByName(settled)->setValue(QVariant::fromValue(Currency()));
        d.fieldByName(invoiced)->setValue(QVariant::fromValue(Currency()));
    };
    // Whatever the user left empty, every saved instalment carries all three amounts, 0 where none
    // was typed.
    ds->beforePost = [due, settled, invoiced](Dataset& d) {
        for (const QString& name : {due, settled, invoiced})
            if (d.fieldByName(name)->isNull())
                d.fieldByName(name)->setValue(QVariant::fromValue(Currency()));
    };
    // showTotals may move the cursor; the row number taken before is set back after, so the user
    // stays on the row just saved or on the one after the deleted row.
    auto keepCursor = [this](Dataset& d) {
        const int recNo = d.recNo();
        if (ScheduleView* view = scheduleView(&d))
            view->showTotals();
        d.setRecNo(recNo);
    };
    ds->afterPost = keepCursor;
    ds->afterDelete = keepCursor;
}

void TDMod::defineTotals(Dataset* ds, const MoneySide& side) {
    const QString due = side.dueAmount;
    const QString done = side.settledAmount;
    ds->setSql(QStringLiteral("SELECT * FROM ") + side.summaryView);
    ds->addField(text(side.partnerNumber, 18));
    ds->addField(text(side.partnerName, 30));
    ds->addField(field(QStringLiteral("合同数"), FieldType::Integer));
    // A partner's sums may go beyond what one amount holds.
    ds->addField(field(due, FieldType::Total));
    ds->addField(field(done, FieldType::Total));
    // The balance; empty when either amount is.
    ds->addField(calculated(
        QStringLiteral("QKuan"), FieldType::Total,
        [due, done](const Record& r) {
            if (r.isNull(due) || r.isNull(done))
                return QVariant();
            // Due 1200 and settled 450 give a balance of 750.
            return QVariant::fromValue(r.asSum(due) - r.asSum(done));
        },
        QStringLiteral("欠款")));
}

void TDMod::defineDetail(Dataset* ds, const MoneySide& side) {
    ds->setSql(QStringLiteral("SELECT * FROM ") + side.detailView);
    ds->addField(date(side.dueDate));
    ds->addField(money(side.dueAmount));
    ds->addField(money(side.settledAmount));
    ds->addField(text(QStringLiteral("合同编号"), 18));
    ds->addField(text(QStringLiteral("合同名称"), 50));
    ds->addField(text(side.partner, 30));
    // Kept so a row of the list can be traced to its contract.
    ds->addField(hidden(readOnly(field(QStringLiteral("CompactID"), FieldType::Integer))));
}

void TDMod::defineViews() {
    TBMarst = makeDataset(QStringLiteral("TBMarst"), DSMarst);
    TBMarst->setSql(QStringLiteral("SELECT * FROM 合同统计_客户及供应商"));
    TBMarst->addField(text(QStringLiteral("客户/供应商编号"), 18));
    TBMarst->addField(text(QStringLiteral("客户/供应商名称"), 30));
    TBMarst->addField(text(QStringLiteral("简称"), 10));
    TBMarst->addField(field(QStringLiteral("合同数量"), FieldType::Integer, 10));

    TBShoukuan = makeDataset(QStringLiteral("TBShoukuan"), DSShoukuan);
    defineDetail(TBShoukuan, MoneySide::receivables());
    TBFukuan = makeDataset(QStringLiteral("TBFukuan"), DSFukuan);
    defineDetail(TBFukuan, MoneySide::payables());

    TBShouKuanZong = makeDataset(QStringLiteral("TBShouKuanZong"), DSShouKuanZong);
    defineTotals(TBShouKuanZong, MoneySide::receivables());
    TBFuKuanZong = makeDataset(QStringLiteral("TBFuKuanZong"), DSFuKuanZong);
    defineTotals(TBFuKuanZong, MoneySide::payables());

    TBSTiXing = makeDataset(QStringLiteral("TBSTiXing"), DSSTiXing);
    defineReminders(TBSTiXing, MoneySide::receivables());
    TBFTiXing = makeDataset(QStringLiteral("TBFTiXing"), DSFTiXing);
    defineReminders(TBFTiXing, MoneySide::payables());
    TBHTiXing = makeDataset(QStringLiteral("TBHTiXing"), DSHTiXing);
    // The date is bound once here; setReminderQuery binds today's date again each time it rebuilds
    // the text.
    TBHTiXing->setSql(EndingContracts + EndingOrder, today());
    // shown by the days left, the soonest end first; sorted in memory, as the rows are read
    TBHTiXing->setIndexFieldNames(EndDate);
    // The ending-contracts list takes the reminder fields with its end date as the due date, the
    // contract amount as the amount and the partner's name.
    defineReminderList(TBHTiXing, EndDate, QStringLiteral("合同金额"), QStringLiteral("往来单位"));
    TBHTiXing->addField(text(QStringLiteral("执行情况"), 10));

    TBQuery = makeDataset(QStringLiteral("TBQuery"), DSQuery);
    TBQuery->setSql(QStringLiteral("Select * From Compact"));
    // 合同内容 is left out of the first read and fetched later by CompactID from Compact.
    TBQuery->setDeferredColumns(QStringLiteral("Compact"), QStringLiteral("CompactID"),
                                {QStringLiteral("合同内容")});
}

// The whole detail view until setReminderQuery narrows it to open instalments.
void TDMod::defineReminders(Dataset* ds, const MoneySide& side) {
    ds->setSql(QStringLiteral("Select * From ") + side.detailView);
    defineReminderList(ds, side.dueDate, side.dueAmount, side.partner);
}

void TDMod::defineReminderList(Dataset* ds, const QString& due, const QString& amount,
                               const QString& partner) {
    ds->addField(readOnly(field(QStringLiteral("CompactID"), FieldType::Integer)));
    ds->addField(text(QStringLiteral("合同编号"), 18));
    ds->addField(date(due));
    ds->addField(money(amount));
    // Computed against the clock at each calculation, unlike the filter below, which uses the time
    // fixed for its pass.
    ds->addField(readOnly(calculated(
        QStringLiteral("day"), FieldType::Integer,
        [due](const Record& r) { return QVariant(daysLeft(r.value(due), Clock::now())); },
        QStringLiteral("剩余天数"))));
    ds->addField(text(QStringLiteral("合同名称"), 50));
    ds->addField(text(partner, 30));
    ds->onFilterStart = [this](Dataset&) { startReminderPass(); };
    // A row passes when its days left are at most DayTXing: with 7, an instalment due 7 days ahead
    // passes and one due 8 days ahead does not; a row without a date counts as 100 days, so it
    // passes only from a horizon of 100.
    ds->onFilterRecord = [this, due](const Record& r) { return reminderPasses(r.value(due)); };
}

// The horizon is read from the settings file, and the clock, once per filtering pass.
void TDMod::startReminderPass() {
    // Read together so every row of one pass is judged against the same horizon and the same
    // moment.
    m_passDays = reminderDays();
    m_passNow = Clock::now();
}

bool TDMod::reminderPasses(const QVariant& due) const {
    return m_passDays >= daysLeft(due, m_passNow);
}

const QString& TDMod::reminderDate(const Dataset* reminders) const {
    return reminders == TBHTiXing ? EndDate : MoneySide::of(*this, reminders).dueDate;
}

// Answers whether the reminder list would show any row, without opening the dataset: the same
// query and bound values, read column by column until the first date that passes the day rule.
bool TDMod::anyReminderDue(Dataset* reminders) {
    const QString& due = reminderDate(reminders);
    QSqlQuery q(m_db.connection());
    // Read once from start to end, so no backward reading is needed.
    q.setForwardOnly(true);
    // The list's own text becomes a subquery from which only its date column is taken, so exactly
    // the rows the list would hold are judged.
    if (!q.prepare(QStringLiteral("SELECT %1 FROM (%2) AS reminders").arg(due, reminders->sql())))
        Database::raise(q.lastError());
    for (const QVariant& v : reminders->params())
        q.addBindValue(v);
    Database::exec(q);
    startReminderPass();
    while (q.next())
        // read as the dataset's date field reads it
        if (reminderPasses(FieldValues::fromStore(FieldType::DateTime, q.value(0))))
            return true;
    return false;
}

// A settings object, when the module has one, is asked each time; otherwise the settings file is
// read on each call; with no entry the horizon is 7 days.
int TDMod::reminderDays() const {
    if (m_settings)
        return m_settings->readInteger(QStringLiteral("Settings"), QStringLiteral("DayTXing"), 7);
    return ProfileFile(Paths::settingsFile())
        .readInteger(QStringLiteral("Settings"), QStringLiteral("DayTXing"), 7);
}

// Counts whole days from the dates and times as they stand, with no time zone taken into account.
int TDMod::daysLeft(const QVariant& dueValue, const QDateTime& now) {
    // A row without a date is treated as 100 days away.
    if (dueValue.isNull())
        return 100;
    const QDateTime due = dueValue.toDateTime();
    const QDate today = now.date();
    auto msecs = [](const QDate& d, const QTime& t) {
        return d.toJulianDay() * 86400000LL + t.msecsSinceStartOfDay();
    };
    const qint64 dueMs = msecs(due.date(), due.time());
    const qint64 todayMs = msecs(today, QTime(0, 0));
    const qint64 nowMs = msecs(today, now.time());
    // Due at midnight today: 0.
    if (dueMs == todayMs)
        return 0;
    if (dueMs < todayMs)
        return -int((nowMs - dueMs) / 86400000LL);
    // Due tomorrow at 00:00 with the time now 15:00 is 9 hours, giving 0 + 1 = 1; a time later
    // today also gives 1, and so does an earlier hour today, since the negative difference
    // truncates to 0.
    return int((dueMs - nowMs) / 86400000LL) + 1;
}

// Unlike the constructor, also opens the detail, totals and reminder lists and the search query.
void TDMod::openAll() {
    for (Dataset* ds : {TBServer, TBYinHuaShui, TBDepartment, TBOperator, TBCompactType,
                        TBCompacter, TBSKJiLu, TBFKJiLu, TBMarst, TBShoukuan, TBFukuan,
                        TBShouKuanZong, TBFuKuanZong, TBSTiXing, TBFTiXing, TBHTiXing, TBQuery})
        ds->open();
}

// Re-reads an open dataset in place and opens a closed one, so callers need not know which it is.
void TDMod::reread(Dataset* dataset) {
    if (dataset->isActive())
        dataset->refresh();
    else
        dataset->open();
}

void TDMod::readInstalments(Dataset* detail) {
    const QString& view = MoneySide::of(*this, detail).detailView;
    QString filter = detail->filter();
    filter.remove(u' ');
    // Spaces are removed before comparing, so a filter of "cc > 0" is recognised as well as
    // "cc>0"; with it, the view is narrowed by the server, and any other filter reads the whole
    // view.
    const bool openOnly = detail->isFiltered() && filter == QLatin1String("cc>0");
    const QString sql = QStringLiteral("SELECT * FROM ") + view +
                        (openOnly ? QStringLiteral(" WHERE cc > 0") : QString());
    // With the same text the dataset is only re-read, keeping its order.
    if (detail->sql() != sql) {
        // another text closes the dataset and drops its order: the order is kept
        const QString order = detail->sort();
        detail->setSql(sql);
        detail->open();
        if (!order.isEmpty())
            detail->setSort(order);
        return;
    }
    reread(detail);
}

void TDMod::setReminderQuery(Dataset* reminders) {
    // The dataset stays closed; opening it needs ReminderHorizon, made by updateReminderHorizon on
    // this connection.
    reminders->close();
    const QString narrowing = reminderNarrowing(reminders);
    // The narrowing starts with " and", so it extends the WHERE of EndingContracts and sits before
    // its ORDER BY, and for the instalment lists it follows (cc>0).
    if (reminders == TBHTiXing)
        reminders->setSql(EndingContracts + narrowing + EndingOrder, today());
    else
        reminders->setSql(QStringLiteral("Select * From ") +
                          MoneySide::of(*this, reminders).detailView +
                          QStringLiteral(" where (cc>0)") + narrowing);
}

QString TDMod::reminderNarrowing(Dataset* reminders) const {
    const QString& due = reminderDate(reminders);
    // A NULL horizon, stored or from an empty table, passes every row, so nothing is narrowed.
    return QStringLiteral(" and (%1 < (SELECT before FROM ReminderHorizon) OR "
                          "(SELECT before FROM ReminderHorizon) IS NULL)")
        .arg(due);
}

// The day rule passes a due date D when D is at most DayTXing days after today; D before the
// day after that horizon is a superset of it (also with a time of day), so the rule still
// decides. From 100 days on, rows without a date pass too: then nothing is narrowed.
void TDMod::updateReminderHorizon() {
    // Marks that the temporary table exists for this module's connection.
    m_horizonMade = true;
    // not prepared: a server prepares no CREATE
    QSqlQuery create(m_db.connection());
    // The column takes the backend's own type for a day.
    if (!create.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ReminderHorizon (before %1)")
                         .arg(Backend::of(m_db.connection()).dayType())))
        Database::raise(create.lastError());
    // Emptied before each insert, so the table holds one row and the subquery reads one value.
    QSqlQuery clear = m_db.prepare(QStringLiteral("DELETE FROM ReminderHorizon"));
    Database::exec(clear);
    const int days = reminderDays();
    QSqlQuery set = m_db.prepare(QStringLiteral("INSERT INTO ReminderHorizon (before) VALUES (?)"));
    // With DayTXing 7, the stored date is today plus 8 days; an instalment due on day 7 at 23:00
    // passes this bound but has 8 days left by the rule at 10:00, so the rule drops it.
    set.addBindValue(days >= 100
                         ? QVariant(QMetaType(QMetaType::QString))
                         : QVariant(Clock::today().addDays(days + 1).toString(Qt::ISODate)));
    Database::exec(set);
}

void TDMod::closeAll() {
    // The reverse of openAll's order: the lists that look up TBServer and TBYinHuaShui close
    // before them.
    for (Dataset* ds : {TBQuery, TBHTiXing, TBFTiXing, TBSTiXing, TBFuKuanZong, TBShouKuanZong,
                        TBFukuan, TBShoukuan, TBMarst, TBFKJiLu, TBSKJiLu, TBCompacter,
                        TBCompactType, TBOperator, TBDepartment, TBYinHuaShui, TBServer})
        ds->close();
}

// RegisterRestore reopens, in this order, those of these datasets that are open; the reminder
// lists are not among them, so a restore leaves them closed.
std::vector<Dataset*> TDMod::restoreOrder() const {
    std::vector<Dataset*> order{TBCompacter,  TBFukuan,   TBMarst,     TBShoukuan,
                                TBSKJiLu,     TBFKJiLu,   TBServer,    TBCompactType,
                                TBYinHuaShui, TBOperator, TBDepartment};
    // The search query is reopened only when it is open and has a query text.
    if (TBQuery->isActive() && !TBQuery->sql().trimmed().isEmpty())
        order.push_back(TBQuery);
    order.push_back(TBFuKuanZong);
    order.push_back(TBShouKuanZong);
    return order;
}

// Held until the delete commits: an instalment or file another operator adds meanwhile waits
// for it and is then refused by the register, instead of being removed without a word.
void TDMod::lockContract(const QVariant& id) {
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT CompactID FROM Compact WHERE CompactID = ?") +
                               Backend::of(m_db.connection()).lockingRead());
    q.addBindValue(id);
    Database::exec(q);
}

void TDMod::deleteContract() {
    Dataset* c = TBCompacter;
    if (!c->isActive() || c->isEmpty())
        return;
    // Any unsaved edit is thrown away first, so the key read next is the stored one.
    c->cancel();
    const QVariant id = c->value(QStringLiteral("CompactID"));
    // The instalments, the contract files with their history, and the contract row go together or
    // not at all.
    m_db.transaction();
    try {
        lockContract(id);
        for (const auto& [table, subject] :
             {std::pair{QStringLiteral("AccountPayable"), ContractHistory::Payable},
              std::pair{QStringLiteral("AccountReceive"), ContractHistory::Receivable}})
            m_history.removeRowsOf(table, subject, id);
        if (ContractFiles::Store(m_db).available()) {
            ContractFiles::Store::removePartsOf(m_db, id);
            m_history.removeRowsOf(QStringLiteral("CompactFile"), ContractHistory::File, id,
                                   QStringLiteral("ID, CompactID, 文件名, 大小, 校验"));
        }
        c->deleteCurrentInStore();
        m_db.commit();
    } catch (const DataError& e) {
        m_db.rollback();
        if (!e.isConflict())
            throw;
        // nothing of the contract went: the list shows it as it stands now, or no more
        Dialogs::plain(
            contractConflictText(id, c->fieldByName(QStringLiteral("合同编号"))->asString(), e));
        // The list then shows the contract as the register now holds it, or drops it if it is
        // gone.
        c->applyStoredRow(id);
        return;
    } catch (...) {
        m_db.rollback();
        throw;
    }
    // The row leaves memory only after the commit; afterDelete, called here by hand, clears the
    // number proposal and updates the count as after any delete.
    c->dropCurrentRow();
    if (c->afterDelete)
        c->afterDelete(*c);
}
