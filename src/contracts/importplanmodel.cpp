/*
 * A table model that shows the rows of a ContractImport::Plan for the import preview. It keeps
 * only a pointer to the plan and builds each cell's text when the view asks for it. setPlan resets
 * the model, and the plan has to outlive the model unless it is replaced first. Refused rows are
 * painted dark red.
 */
#include "importplanmodel.h"

#include <QBrush>

namespace {

using Action = ContractImport::Row::Action;

// The captions' order matches the column cases in text(), 0 to 6.
const QStringList Captions{QStringLiteral("行号"),     QStringLiteral("结果"),
                           QStringLiteral("合同编号"), QStringLiteral("合同名称"),
                           QStringLiteral("往来单位"), QStringLiteral("合同金额"),
                           QStringLiteral("说明")};

// Any action other than Add, Update or Skip is shown as 拒绝.
QString actionText(Action action) {
    switch (action) {
    case Action::Add:
        return QStringLiteral("新增");
    case Action::Update:
        return QStringLiteral("更新");
    case Action::Skip:
        return QStringLiteral("跳过");
    default:
        return QStringLiteral("拒绝");
    }
}

// A field the row lacks gives empty text. Currency values use their own format, and all other
// values use QVariant::toString.
QString valueText(const ContractImport::Row& row, const QString& field) {
    const auto it = row.values.find(field);
    if (it == row.values.end())
        return {};
    if (it->second.metaType() == QMetaType::fromType<Currency>())
        return it->second.value<Currency>().format();
    return it->second.toString();
}

} // namespace

void ImportPlanModel::setPlan(const ContractImport::Plan* plan) {
    // The reset makes views drop what they have already read from the old plan. A null plan gives
    // an empty table.
    beginResetModel();
    m_plan = plan;
    endResetModel();
}

int ImportPlanModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has child rows.
    return parent.isValid() || !m_plan ? 0 : int(m_plan->rows.size());
}

int ImportPlanModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(Captions.size());
}

QVariant ImportPlanModel::data(const QModelIndex& index, int role) const {
    if (!m_plan || !index.isValid())
        return {};
    const ContractImport::Row& row = m_plan->rows.at(size_t(index.row()));
    if (role == Qt::DisplayRole)
        return text(row, index.column());
    // Only Refuse rows get a foreground colour; other roles and rows get nothing.
    if (role == Qt::ForegroundRole && row.action == Action::Refuse)
        return QBrush(Qt::darkRed);
    return {};
}

QVariant ImportPlanModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the column captions are supplied; vertical headers and other roles come from the base
    // class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < Captions.size())
        return Captions.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString ImportPlanModel::text(const ContractImport::Row& row, int column) const {
    switch (column) {
    case 0:
        return QString::number(row.line);
    case 1:
        return actionText(row.action);
    case 2:
        return row.number;
    case 3:
        return valueText(row, QStringLiteral("合同名称"));
    case 4:
        // A non-empty partnerName means a partner the import will create, and it is shown with
        // （新建） after it. Otherwise partnerShown is used.
        return row.partnerName.isEmpty() ? row.partnerShown
                                         : row.partnerName + QStringLiteral("（新建）");
    case 5:
        return valueText(row, QStringLiteral("合同金额"));
    default:
        // Column 6, and any column beyond it, shows the row's reason.
        return row.reason;
    }
}
