// Changes other operators made, taken into the open datasets row by row as the server
// announces them: the contract list, the partner lists, the instalments and the money windows'
// lists show them without being read again.
#include "register/tdmod.h"

#include "core/nextcompactno.h"
#include "platform/dialogs.h"
#include "register/moneyside.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

const QString ContractKey = QStringLiteral("CompactID");
const QString PartnerOfContract = QStringLiteral("SCNum");
const QString PartnerNumber = QStringLiteral("ScNum");

} // namespace

// A number taken by another operator since it was proposed: the next one nobody holds is
// proposed in its place, and the user saves again. A number typed by hand stays refused, and so
// does one the server may have kept from this program's own save as the connection broke.
bool TDMod::offerFreeNumber(Dataset& contracts) {
    Field* number = contracts.fieldByName(QStringLiteral("合同编号"));
    const QString taken = number->asString();
    if (contracts.state() != DatasetState::Insert || taken.isEmpty()) // cannot be proposed
        return false;
    if (taken == m_unsureNumber) {
        Dialogs::plain(QStringLiteral("与服务器的连接断开时，合同“%1”可能已经保存。请关闭此窗口，"
                                      "在合同列表中查看，不要重复保存。")
                           .arg(taken));
        return true;
    }
    if (taken != proposedNumber)
        return false;
    std::optional<QString> next = NextCompactNo(taken);
    while (next && numberStored(*next))
        next = NextCompactNo(*next);
    if (!next)
        return false;
    number->setValue(*next);
    proposedNumber = *next;
    Dialogs::plain(QStringLiteral("合同编号“%1”已被其他操作员使用，新合同的编号已改为“%2”，"
                                  "请再次保存。")
                       .arg(taken, *next));
    return true;
}

bool TDMod::numberStored(const QString& number) {
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT 1 FROM Compact WHERE 合同编号 = ?"));
    q.addBindValue(number);
    Database::exec(q);
    return q.next();
}

QString TDMod::contractConflictText(const QVariant& id, const QString& number, const DataError& e) {
    const bool gone = e.category() == DataError::Category::Gone;
    // the contract row names who changed it last; the history, who deleted it
    QSqlQuery q = m_db.prepare(
        gone ? QStringLiteral("SELECT 操作员 FROM CompactHistory WHERE CompactID = ? AND 操作 = "
                              "'删除' AND 对象 = '合同' ORDER BY ID DESC LIMIT 1")
             : QStringLiteral("SELECT 修改 FROM Compact WHERE CompactID = ?"));
    q.addBindValue(id);
    Database::exec(q);
    const QString who = q.next() ? q.value(0).toString() : QString();
    return QStringLiteral("合同“%1”已被其他操作员%2%3")
        .arg(number, who.isEmpty() ? QString() : QStringLiteral("（%1）").arg(who),
             gone ? QStringLiteral("删除") : QStringLiteral("修改"));
}

void TDMod::listenForChanges() {
    connect(&m_feed, &ChangeFeed::changed, this, &TDMod::changeAnnounced);
    m_feed.listen();
    m_db.setWatcher(this);
    m_watch.start();
}

void TDMod::changeAnnounced(const ChangeFeed::Change& change) {
    if (m_changesHeld)
        return markStale();
    try {
        applyChange(change);
    } catch (const DataError&) {
        markStale(); // read again once that loses nothing
    }
}

// What lives in a session goes with it: made again on every connection.
void TDMod::connected() {
    m_feed.listen();
    if (m_horizonMade)
        updateReminderHorizon();
}

// The announcements missed while the connection was down are read back once it is up again.
void TDMod::reopened() {
    markStale();
}

// Changes held count as an edit: the lists wait to be read.
bool TDMod::editing() const {
    if (m_changesHeld)
        return true;
    for (const Dataset* ds : {TBCompacter, TBSKJiLu, TBFKJiLu, TBServer, TBDepartment, TBOperator})
        if (ds->isEditing())
            return true;
    return false;
}

// Every list is read again from the first, whatever a pass under way had read.
void TDMod::markStale() {
    m_toRead.clear();
    m_watch.markStale();
}

void TDMod::readAllAgain() {
    m_toRead.clear();
    while (readNext()) {
    }
    Q_EMIT countChanged(countText());
}

bool TDMod::readNext() {
    if (m_toRead.empty()) {
        m_toRead = restoreOrder(); // the contract list first
        for (const MoneySide* side : MoneySide::both())
            m_toRead.push_back(this->*side->reminders);
        m_toRead.push_back(TBHTiXing);
        std::reverse(m_toRead.begin(), m_toRead.end());
    }
    if (Dataset* next = m_toRead.back(); next->isActive())
        next->refresh(); // one that fails stays first for the next try
    m_toRead.pop_back();
    return !m_toRead.empty();
}

void TDMod::applyChange(const ChangeFeed::Change& change) {
    const QString& table = change.table;
    if (change.kind == u'R')
        applyRestore();
    else if (table == QLatin1String("compact")) {
        if (change.kind == u'D')
            Q_EMIT contractDeletedElsewhere(change.key);
        applyContract(change.key);
    } else if (table == QLatin1String("accountreceive"))
        applyInstalment(TBSKJiLu, MoneySide::receivables(), change);
    else if (table == QLatin1String("accountpayable"))
        applyInstalment(TBFKJiLu, MoneySide::payables(), change);
    else if (table == QLatin1String("server"))
        applyPartner(change.key);
    else if (table == QLatin1String("department"))
        TBDepartment->applyStoredRow(change.key);
    else if (table == QLatin1String("operator"))
        TBOperator->applyStoredRow(change.key);
}

// A contract's row, its partner's counts and sums (before and after a change of partner) and
// its rows in the instalment lists, which show its number and name. A contract just added has
// no instalments yet, and one saved with its partner unchanged leaves the sums as they were.
void TDMod::applyContract(const QVariant& key) {
    const std::optional<QVariant> before = heldPartner(key);
    TBCompacter->applyStoredRow(key);
    const std::optional<QVariant> after = heldPartner(key);
    for (const MoneySide* side : MoneySide::both())
        for (Dataset* list : {this->*side->detail, this->*side->reminders})
            list->applyStoredRows(ContractKey, key);
    TBHTiXing->applyStoredRows(ContractKey, key);
    TBQuery->applyStoredRows(ContractKey, key);
    // the lists' rows by the partners' numbers as listed
    const QVariant left = before ? listedPartner(*before) : QVariant();
    const QVariant joined = after ? listedPartner(*after) : QVariant();
    applyPartnerCounts(left, joined);
    if (before && after != before)
        for (const MoneySide* side : MoneySide::both()) {
            applyTotals(*side, left);
            if (after && joined != left)
                applyTotals(*side, joined);
        }
    Q_EMIT countChanged(countText());
}

void TDMod::applyInstalment(Dataset* schedule, const MoneySide& side,
                            const ChangeFeed::Change& change) {
    schedule->applyStoredRow(change.key);
    if (change.contract.isNull())
        return;
    (this->*side.detail)->applyStoredRows(ContractKey, change.contract);
    (this->*side.reminders)->applyStoredRows(ContractKey, change.contract);
    if (const std::optional<QVariant> partner = heldPartner(change.contract))
        applyTotals(side, listedPartner(*partner));
}

// A partner's rows in the partner lists, under its number before and after; when the number
// changed, contracts may have moved between it and the row for those without a listed partner.
void TDMod::applyPartner(const QVariant& key) {
    const QVariant before = TBServer->storedValue(key, PartnerNumber);
    TBServer->applyStoredRow(key);
    const QVariant after = TBServer->storedValue(key, PartnerNumber);
    applyPartnerCounts(before, after);
    for (const MoneySide* side : MoneySide::both()) {
        if (!before.isNull())
            applyTotals(*side, before);
        if (after != before) {
            if (!after.isNull())
                applyTotals(*side, after);
            applyTotals(*side, QVariant());
        }
    }
}

// The contract counts per partner, under a partner number and the one it had before.
void TDMod::applyPartnerCounts(const QVariant& before, const QVariant& after) {
    const QString number = QStringLiteral("客户/供应商编号");
    if (!before.isNull())
        TBMarst->applyStoredRows(number, before);
    if (!after.isNull() && after != before)
        TBMarst->applyStoredRows(number, after);
}

// One side's row of a listed partner's number, or its row for the contracts without a listed
// partner (a null number).
void TDMod::applyTotals(const MoneySide& side, const QVariant& partner) {
    (this->*side.summary)->applyStoredRows(side.partnerNumber, partner);
}

std::optional<QVariant> TDMod::heldPartner(const QVariant& contract) const {
    if (TBCompacter->storedValue(contract, ContractKey).isNull())
        return std::nullopt;
    return TBCompacter->storedValue(contract, PartnerOfContract);
}

QVariant TDMod::listedPartner(const QVariant& number) {
    if (number.isNull() || number.toString().isEmpty())
        return {};
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT ScNum FROM server WHERE ScNum = ?"));
    q.addBindValue(number.toString());
    Database::exec(q);
    return q.next() ? q.value(0) : QVariant();
}

// The whole register was put back from a backup: every open list is read again, and what was
// being typed belongs to the register that is gone.
// A row being typed stays as typed, and its user is told it no longer matches the register;
// the lists are read again once it is saved or given up.
void TDMod::applyRestore() {
    if (editing()) {
        markStale();
        Dialogs::plain(QStringLiteral("其他操作员已从备份恢复了数据库。您正在修改的内容仍然保留，"
                                      "但已与数据库中的内容不一致，请核对后保存或取消。"));
        return;
    }
    for (Dataset* ds : restoreOrder())
        ds->cancel();
    readAllAgain();
    Dialogs::plain(QStringLiteral("其他操作员已从备份恢复了数据库，所有数据已重新读取。"));
}
