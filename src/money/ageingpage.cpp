/*
 * Shows an ageing of open amounts as a table. AgeingModel presents an Ageing's rows as number,
 * name, one column per bucket and the balance. AgeingPage puts the model in a grid with a
 * GridFooter for the totals. rebuild computes a new Ageing for the clock's today, resets the
 * model, fills the footer and then sizes the columns from the texts just shown.
 */
#include "ageingpage.h"

#include "components/dbgrid.h"
#include "components/footer.h"
#include "platform/clock.h"
#include "register/moneyside.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Columns before the amounts: partner number and name.
constexpr int FirstAmount = 2;
// The balance after the buckets.
constexpr int Balance = FirstAmount + Ageing::Buckets;
// Room beside a cell's text.
constexpr int CellMargin = 12;

} // namespace

AgeingModel::AgeingModel(const MoneySide& side, QObject* parent)
    : QAbstractTableModel(parent), m_captions(Ageing::captions(side)) {}

void AgeingModel::setAgeing(Ageing ageing) {
    beginResetModel();
    m_ageing = std::move(ageing);
    endResetModel();
}

// Columns from FirstAmount on map to buckets by offset, so column 3 reads amounts[1], and the
// Balance column shows the row's total. There is no bounds check, so callers must keep column
// between FirstAmount and Balance.
QString AgeingModel::amountText(const Ageing::Row& row, int column) {
    if (column == Balance)
        return row.total().format();
    return row.amounts[size_t(column - FirstAmount)].format();
}

int AgeingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_ageing.rows().size());
}

int AgeingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant AgeingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Ageing::Row& row = m_ageing.rows()[size_t(index.row())];
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        if (column == 0)
            return row.number;
        if (column == 1)
            return row.name;
        return amountText(row, column);
    }
    // Amounts align right and texts align left, all centred vertically.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (column >= FirstAmount ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

QVariant AgeingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display captions are given; row headers get nothing.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= m_captions.size())
        return {};
    return m_captions[section];
}

AgeingPage::AgeingPage(const MoneySide& side, QWidget* parent) : QWidget(parent), m_side(side) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    model = new AgeingModel(side, this);
    wwDBGrid3 = new QTableView(this);
    wwDBGrid3->setObjectName(QStringLiteral("wwDBGrid3"));
    wwDBGrid3->setAccessibleName(QStringLiteral("账龄分析"));
    wwDBGrid3->setModel(model);
    DBGrid::applyLook(wwDBGrid3);
    // every column in view at the window's size: the name takes what the others leave
    wwDBGrid3->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    footer = new GridFooter(wwDBGrid3, this);
    footer->setObjectName(QStringLiteral("wwDBGrid3Footer"));
    layout->addWidget(wwDBGrid3, 1);
    layout->addWidget(footer);
}

// The model is set first, then the footer and then the widths, because fitColumns measures the new
// rows and totals.
void AgeingPage::rebuild(TDMod& dm) {
    model->setAgeing(Ageing::of(dm, m_side, Clock::today()));
    showTotals();
    fitColumns();
}

// The number and the amounts as wide as their widest text, the totals' included.
void AgeingPage::fitColumns() {
    // The cells, the header and the footer are each measured with their own font.
    const QFontMetrics cells = wwDBGrid3->fontMetrics();
    const QFontMetrics titles = wwDBGrid3->horizontalHeader()->fontMetrics();
    const Ageing& ageing = model->ageing();
    for (int c = 0; c < model->columnCount(); ++c) {
        // Column 1 stretches with the view, so it is not sized here.
        if (c == 1)
            continue;
        int width = titles.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString());
        for (const Ageing::Row& row : ageing.rows())
            width = std::max(width, cells.horizontalAdvance(
                                        c == 0 ? row.number : AgeingModel::amountText(row, c)));
        if (c >= FirstAmount)
            width = std::max(width, footer->fontMetrics().horizontalAdvance(
                                        AgeingModel::amountText(ageing.totals(), c)));
        // CellMargin adds 12 pixels beside the widest text.
        wwDBGrid3->setColumnWidth(c, width + CellMargin);
    }
}

void AgeingPage::showTotals() {
    const Ageing::Row& totals = model->ageing().totals();
    // The footer's column 1 shows the totals row's name.
    footer->setText(1, totals.name);
    for (int c = FirstAmount; c <= Balance; ++c)
        footer->setText(c, AgeingModel::amountText(totals, c));
}
