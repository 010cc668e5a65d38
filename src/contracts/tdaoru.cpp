/*
 * Imports contracts from a spreadsheet file through a dialog. `run` asks for a file, and `load`
 * reads its sheets, picks the contract sheet and an optional instalment sheet, and restores a
 * column mapping remembered for sheets with the same headers. The column grid lets the user
 * reassign sheet columns to contract fields; each change is saved and triggers `replan`. `replan`
 * rebuilds `m_plan` from the two option boxes, and `showPlan` previews it. `importNow` writes that
 * same `m_plan` with a stoppable progress display, so it always writes the plan that was last
 * shown.
 */
#include "tdaoru.h"

#include "importplanmodel.h"

#include "platform/dialogs.h"
#include "platform/gui/modal.h"
#include "platform/profilefile.h"
#include "register/tdmod.h"
#include "safety/progressshown.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using Action = ContractImport::Row::Action;

// Settings section that holds the remembered mappings, one entry per `mappingKey`.
const QString Section = QStringLiteral("合同导入");
// Item 0 of every column box; choosing it leaves that sheet column's field empty.
const QString NotImported = QStringLiteral("（不导入）");

// Read-only table whose clicks select whole rows; used for the column mapping.
QTableWidget* grid(QWidget* parent, const QString& name, const QStringList& captions) {
    auto* table = new QTableWidget(0, int(captions.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(captions);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QComboBox* choices(QWidget* parent, const QString& name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

} // namespace

TDaoRu::TDaoRu(TDMod& dm, ProfileFile* settings, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_settings(settings) {
    setObjectName(QStringLiteral("DaoRu"));
    setWindowTitle(QStringLiteral("合同导入"));
    buildLayout();
    resize(820, 560);
}

void TDaoRu::buildLayout() {
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ColumnGrid = grid(this, QStringLiteral("ColumnGrid"),
                      {QStringLiteral("表格中的列"), QStringLiteral("导入到")});
    ColumnGrid->setAccessibleName(QStringLiteral("列的对应"));
    ColumnGrid->setMaximumHeight(170);
    ExistingBox = choices(this, QStringLiteral("ExistingBox"),
                          {QStringLiteral("跳过，不修改"), QStringLiteral("用表格中的内容更新")});
    MissingBox = choices(this, QStringLiteral("MissingBox"),
                         {QStringLiteral("新建"), QStringLiteral("拒绝这些行")});
    PreviewGrid = new QTableView(this);
    PreviewGrid->setObjectName(QStringLiteral("PreviewGrid"));
    PreviewGrid->setModel(m_preview = new ImportPlanModel(this));
    PreviewGrid->verticalHeader()->hide();
    PreviewGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PreviewGrid->horizontalHeader()->setStretchLastSection(true);
    // Widths for the first six preview columns; the last column stretches to fill the rest.
    for (const auto& [column, width] :
         {std::pair{0, 48}, {1, 48}, {2, 120}, {3, 150}, {4, 150}, {5, 100}})
        PreviewGrid->setColumnWidth(column, width);
    PreviewGrid->setAccessibleName(QStringLiteral("导入预览"));
    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setWordWrap(true);
    ImportButton = new QPushButton(QStringLiteral("导入"), this);
    ImportButton->setObjectName(QStringLiteral("ImportButton"));
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* options = new QFormLayout;
    options->addRow(QStringLiteral("已有的合同编号："), ExistingBox);
    options->addRow(QStringLiteral("缺少的往来单位和部门："), MissingBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ImportButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ColumnGrid);
    layout->addLayout(options);
    layout->addWidget(PreviewGrid, 1);
    layout->addWidget(SummaryLabel);
    layout->addLayout(buttons);

    // Either option changes which rows are added, updated, skipped or refused, so the plan is
    // rebuilt.
    connect(ExistingBox, &QComboBox::currentIndexChanged, this, &TDaoRu::replan);
    connect(MissingBox, &QComboBox::currentIndexChanged, this, &TDaoRu::replan);
    connect(ImportButton, &QPushButton::clicked, this, &TDaoRu::importNow);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// True only when this showing actually wrote to the database. It is false if the file dialog was
// cancelled (empty path), if `load` refused the file, or if the dialog closed without importing.
bool TDaoRu::run() {
    const QString path =
        Dialogs::openFileName(QStringLiteral("合同导入"), {},
                              QStringLiteral("表格文件 (*.xlsx *.xls *.csv);;所有文件 (*)"));
    if (path.isEmpty() || !load(path))
        return false;
    // Reset so that a successful import from an earlier showing is not reported again.
    m_written = false;
    Modal::exec(this);
    return m_written;
}

bool TDaoRu::load(const QString& path) {
    try {
        m_sheets = SheetFile::read(path);
    } catch (const SheetFile::Refused& e) {
        Dialogs::plain(
            QStringLiteral("无法导入“%1”：%2").arg(QFileInfo(path).fileName(), e.text()));
        return false;
    }
    m_choice = ImportColumns::choose(m_sheets);
    // A negative index means that no sheet's headers were recognised, so there is nothing to
    // import.
    if (m_choice.contracts < 0) {
        Dialogs::plain(QStringLiteral("无法导入“%1”：表格中找不到“合同编号”等列标题。")
                           .arg(QFileInfo(path).fileName()));
        return false;
    }
    // a mapping the user chose for sheets with these headers
    const QStringList remembered =
        m_settings ? m_settings->readString(Section, mappingKey(), {}).split(u'|') : QStringList();
    // A remembered mapping replaces the chosen one only if it has one entry per sheet column; a
    // mapping saved for a different column count is ignored.
    if (remembered.size() == m_choice.contractLayout.fields.size())
        m_choice.contractLayout.fields = remembered;
    QString sheets = QStringLiteral("合同：工作表“%1”").arg(m_sheets.at(m_choice.contracts).name);
    if (m_choice.instalments >= 0)
        sheets +=
            QStringLiteral("；收付款记录：工作表“%1”").arg(m_sheets.at(m_choice.instalments).name);
    Label1->setText(QStringLiteral("文件：%1    %2").arg(QFileInfo(path).fileName(), sheets));
    showColumns();
    replan();
    return true;
}

void TDaoRu::showColumns() {
    const Sheet& sheet = m_sheets.at(m_choice.contracts);
    // Sheet columns past the end of the header row show an empty header.
    const QVariantList& headers = sheet.rows.at(m_choice.contractLayout.headerRow);
    QStringList fields{NotImported};
    for (const ImportColumns::Target& t : ImportColumns::contracts())
        fields << t.field;
    ColumnGrid->setRowCount(int(m_choice.contractLayout.fields.size()));
    for (int c = 0; c < m_choice.contractLayout.fields.size(); ++c) {
        const QString header = c < headers.size() ? headers.at(c).toString() : QString();
        ColumnGrid->setItem(c, 0, new QTableWidgetItem(header));
        auto* box = choices(ColumnGrid, QStringLiteral("ColumnBox%1").arg(c + 1), fields);
        box->setAccessibleName(QStringLiteral("“%1”导入到").arg(header));
        // A field that is empty or not among the targets has no index above 0, so its box shows
        // `NotImported`.
        const qsizetype at = fields.indexOf(m_choice.contractLayout.fields.at(c));
        box->setCurrentIndex(at > 0 ? int(at) : 0);
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, c](int choice) { columnChosen(c, choice); });
        ColumnGrid->setCellWidget(c, 1, box);
    }
}

void TDaoRu::columnChosen(int column, int choice) {
    // The box index is one past the target index because item 0 is `NotImported`. For example,
    // choice 3 selects `contracts().at(2)`, and choice 0 gives an empty field.
    QString field = choice > 0 ? ImportColumns::contracts().at(choice - 1).field : QString();
    // one column per field: another column that had it gives it up
    QStringList& fields = m_choice.contractLayout.fields;
    // If column 2 takes a field that column 5 held, column 5's field is cleared and its box reset
    // to item 0. The blocker stops that reset from calling `columnChosen` for column 5, which
    // would remember and replan a second time.
    for (int c = 0; c < fields.size(); ++c)
        if (c != column && !field.isEmpty() && fields.at(c) == field) {
            fields[c].clear();
            auto* other = qobject_cast<QComboBox*>(ColumnGrid->cellWidget(c, 1));
            const QSignalBlocker quiet(other);
            other->setCurrentIndex(0);
        }
    fields[column] = field;
    remember();
    replan();
}

// First 16 hex digits of the SHA-1 of the header signature. Sheets with the same headers get the
// same key and therefore share one remembered mapping.
QString TDaoRu::mappingKey() const {
    const QString signature = ImportColumns::signature(m_sheets.at(m_choice.contracts),
                                                       m_choice.contractLayout.headerRow);
    return QString::fromLatin1(
        QCryptographicHash::hash(signature.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// Saves the current mapping under `mappingKey()` after each choice. It does nothing when there is
// no settings file.
void TDaoRu::remember() {
    if (!m_settings)
        return;
    try {
        m_settings->writeString(Section, mappingKey(), m_choice.contractLayout.fields.join(u'|'));
    } catch (const std::exception&) {
        // not remembered: the choice still holds for this import
    }
}

void TDaoRu::replan() {
    // Item 1 of each box selects Update or Refuse; any other index selects Skip or Make.
    const ContractImport::Options options{
        ExistingBox->currentIndex() == 1 ? ContractImport::Existing::Update
                                         : ContractImport::Existing::Skip,
        MissingBox->currentIndex() == 1 ? ContractImport::Missing::Refuse
                                        : ContractImport::Missing::Make};
    // The instalment sheet is optional; when none was found, only contracts are planned.
    const Sheet* instalments =
        m_choice.instalments >= 0 ? &m_sheets.at(m_choice.instalments) : nullptr;
    try {
        // On a `DataError` the message is shown and the plan is reset to empty, and the empty plan
        // is still shown.
        m_plan = ContractImport(m_dm.database())
                     .plan(m_sheets.at(m_choice.contracts), m_choice.contractLayout, instalments,
                           &m_choice.instalmentLayout, options);
    } catch (const DataError& e) {
        Dialogs::plain(e.text());
        m_plan = {};
    }
    showPlan();
}

void TDaoRu::showPlan() {
    m_preview->setPlan(&m_plan);
    QString summary = QStringLiteral("新增 %1 份，更新 %2 份，跳过 %3 份，拒绝 %4 份。")
                          .arg(m_plan.count(Action::Add))
                          .arg(m_plan.count(Action::Update))
                          .arg(m_plan.count(Action::Skip))
                          .arg(m_plan.count(Action::Refuse));
    if (!m_plan.newPartners.isEmpty())
        summary += QStringLiteral("将新建往来单位：%1。").arg(m_plan.newPartners.join(u'、'));
    if (!m_plan.newDepartments.isEmpty())
        summary += QStringLiteral("将新建部门：%1。").arg(m_plan.newDepartments.join(u'、'));
    SummaryLabel->setText(summary);
    // Importing is possible only when at least one contract would be added or updated; skipped and
    // refused rows alone would write nothing.
    ImportButton->setEnabled(m_plan.count(Action::Add) + m_plan.count(Action::Update) > 0);
}

void TDaoRu::importNow() {
    bool written = false;
    try {
        // The progress display lives inside the `try` block, so it is gone before any of the
        // messages below appear.
        ProgressShown progress(this, QStringLiteral("正在导入合同……"), ProgressShown::Stop::Offered,
                               QStringLiteral("取消"));
        written = ContractImport(m_dm.database())
                      .write(m_plan, m_dm.history(), [&progress](int done, int total) {
                          progress.report(done, total);
                          return !progress.stopped();
                      });
    } catch (const DataError& e) {
        Dialogs::plain(QStringLiteral("导入失败，数据库没有改变：%1").arg(e.text()));
        return;
    }
    // Both this case and the `DataError` case tell the user that the database did not change.
    if (!written) {
        Dialogs::plain(QStringLiteral("导入已取消，数据库没有改变。"));
        return;
    }
    // The data module is re-read so that the other views show the imported contracts. The counts
    // in the message come from the plan, not from `write`.
    m_written = true;
    m_dm.readAllAgain();
    Dialogs::plain(QStringLiteral("已导入 %1 份合同，更新 %2 份。")
                       .arg(m_plan.count(Action::Add))
                       .arg(m_plan.count(Action::Update)));
    accept();
}
