/*
 * A base dialog that each master-data window configures with a MasterDataLook and completes
 * through its virtual hooks. bindData builds the grid over the look's dataset and lets the
 * subclass link its edit panel; the bar's buttons run adding, modifying and deleting through
 * runGuarded. setEditLayout switches between the list and the edit layout, and arrange then sizes
 * the window to fit. save commits the field links, then posts, carrying a changed key to referring
 * rows through KeyReferences. Closing runs the closing steps once, m_closing keeping them from
 * running again while they run.
 */
#include "masterdatawindow.h"

#include "checkcolumndelegate.h"
#include "components/dbgrid.h"
#include "platform/dialogs.h"
#include "platform/gui/application.h"
#include "register/tdmod.h"
#include "shell/appcontext.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {
const int Gap = 5;        // between the list, the panel and the bar
const int BarHeight = 30; // the button bar
const int BelowBar = 50;  // from the bar's bottom to the window's outer bottom
const int ButtonWidth = 75;
} // namespace

MasterDataWindow::MasterDataWindow(const MasterDataLook& look, QWidget* parent)
    : QDialog(parent), m_look(look) {
    setObjectName(look.objectName);
    setWindowTitle(look.caption);
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    // Confirm and cancel live on the panel, so they are seen only in the edit layout.
    m_confirmButton = button(look.confirm, m_panel);
    m_cancelButton = button(look.cancel, m_panel);
    // The bar must exist before listLayout, since setEditLayout and arrange place it.
    buildBar();
    connect(m_confirmButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { confirm(); }); });
    connect(m_cancelButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { cancelRecord(); }); });
    // Runs before any data is bound: with no grid yet, arrange places only the panel and the bar.
    listLayout();
}

MasterDataWindow::~MasterDataWindow() = default;

QPushButton* MasterDataWindow::button(const MasterDataLook::ButtonLook& look, QWidget* parent) {
    auto* b = new QPushButton(look.caption, parent);
    b->setObjectName(look.name);
    b->setAutoDefault(false); // Enter in a box must not press a button
    b->setFixedWidth(ButtonWidth);
    return b;
}

QLineEdit* MasterDataWindow::textBox(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(caption.trimmed());
    return box;
}

void MasterDataWindow::buildBar() {
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("Panel2"));
    m_addButton = button(m_look.add, m_bar);
    m_modifyButton = button(m_look.modify, m_bar);
    m_deleteButton = button(m_look.remove, m_bar);
    m_exitButton = button(m_look.exit, m_bar);
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    for (QPushButton* b : {m_addButton, m_modifyButton, m_deleteButton, m_exitButton})
        row->addWidget(b);
    row->addStretch(1);
    // Wraps a member procedure so each button runs it through runGuarded.
    auto guarded = [this](void (MasterDataWindow::*procedure)()) {
        return [this, procedure] { runGuarded([this, procedure] { (this->*procedure)(); }); };
    };
    connect(m_addButton, &QPushButton::clicked, this, guarded(&MasterDataWindow::addRecord));
    connect(m_modifyButton, &QPushButton::clicked, this, guarded(&MasterDataWindow::modifyRecord));
    connect(m_deleteButton, &QPushButton::clicked, this, guarded(&MasterDataWindow::deleteRecord));
    // Closing goes through the dialog's reject and so through done, where the closing steps run.
    connect(m_exitButton, &QPushButton::clicked, this, &QWidget::close);
}

void MasterDataWindow::bindData(TDMod* dm) {
    // A null module, or the one already bound, leaves everything as it is.
    if (!dm || dm == m_dm)
        return;
    // The old links and grid point into the previous module's dataset, so they go before the new
    // ones are made.
    m_links.clear();
    delete m_grid;
    m_dm = dm;
    // The look's member pointer picks which dataset of the module this window lists.
    m_grid = new DBGrid(dm->*m_look.dataset, this);
    m_grid->setObjectName(m_look.gridName);
    m_grid->setAccessibleName(m_look.caption.trimmed());
    m_grid->setColumns(m_look.columns);
    // the last column takes the room left, so no title is clipped short of the edge
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Parented to the grid, so the delegate is deleted with it when the module changes.
    m_grid->setItemDelegate(new CheckColumnDelegate(m_grid->datasetModel(), m_grid));
    connect(m_grid, &DBGrid::rowDoubleClicked, this, &MasterDataWindow::rowDoubleClicked);
    // m_dm is already set here, so the panel's links bind to the new module.
    bindPanel(*dm);
    arrange();
}

void MasterDataWindow::ensureBound() {
    if (app().DMod)
        bindData(app().DMod);
}

Dataset* MasterDataWindow::dataset() const {
    // The module is held by QPointer, so once it is destroyed this yields null instead of a
    // dangling dataset.
    return m_dm ? m_dm.data()->*m_look.dataset : nullptr;
}

// ---------------------------------------------------------------- layouts

void MasterDataWindow::setEditLayout(bool edit) {
    // Stored first, since arrange reads it to size the panel.
    m_editLayout = edit;
    m_panel->setVisible(edit);
    m_bar->setVisible(!edit);
    // The list is disabled while editing, so the current row cannot be changed under a pending
    // edit.
    if (m_grid)
        m_grid->setEnabled(!edit);
    arrange();
}

// The panel opens below the list and the bar follows it; the window's outer height is the bar's
// bottom plus 50 pixels, so the window grows and shrinks with the panel.
void MasterDataWindow::arrange() {
    const int width = m_look.width;
    const QRect list(Gap, Gap, width - 2 * Gap, m_look.gridHeight);
    if (m_grid)
        m_grid->setGeometry(list);
    const int panelHeight = m_editLayout ? m_look.editHeight : 0;
    m_panel->setGeometry(Gap, list.bottom() + 1 + Gap, width - 2 * Gap, panelHeight);
    m_bar->setGeometry(Gap, m_panel->y() + panelHeight + Gap, width - 2 * Gap, BarHeight);
    // Worked example with a grid height of 300 in the list layout: the list covers 5 to 304, the
    // panel starts at 310 with height 0, the bar covers 315 to 344, so the outer height is 344 + 1
    // + 50 = 395 and the inside is that minus the frame.
    const int frame = frameGeometry().height() - geometry().height();
    setFixedSize(width, m_bar->geometry().bottom() + 1 + BelowBar - frame);
}

void MasterDataWindow::listLayout() {
    setEditLayout(false);
    m_state = State::List;
    resume();
}

void MasterDataWindow::suspend() {
    // The flag makes this disable the controls at most once, matched by the single enable in
    // resume.
    if (m_look.suspendWhileEditing && !m_suspended && dataset()) {
        dataset()->disableControls();
        m_suspended = true;
    }
}

void MasterDataWindow::resume() {
    if (m_suspended && dataset())
        dataset()->enableControls();
    // Cleared even when the dataset is gone, so a later edit can suspend again.
    m_suspended = false;
}

// ---------------------------------------------------------------- showing and closing

void MasterDataWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows the system causes, such as restoring from minimised, do not rerun the setup.
    if (!event->spontaneous())
        FormShow();
}

void MasterDataWindow::FormShow() {
    ensureBound();
    listLayout();
    if (m_grid && !m_look.pickHint.isEmpty())
        m_grid->setToolTip(pickMode() ? m_look.pickHint : QString());
    // The boxes are read again from the current row on each showing.
    m_links.refresh();
    runGuarded([this] { shown(); });
}

void MasterDataWindow::done(int result) {
    // Without a module there is nothing to cancel; the flag stops closing steps that close the
    // window from running them again.
    if (!m_closing && m_dm) {
        m_closing = true;
        runGuarded([this] { closing(); });
        m_closing = false;
    }
    // Runs whatever the closing steps did, so closing is never refused.
    QDialog::done(result);
}

void MasterDataWindow::closing() {
    cancelRecord();
}

// ---------------------------------------------------------------- commands

void MasterDataWindow::addRecord() {
    Dataset* ds = dataset();
    // mayAdd is asked before the layout or the dataset changes.
    if (!ds || !mayAdd())
        return;
    setEditLayout(true);
    ds->append();
    m_state = State::Adding;
    appended();
    suspend();
    if (QWidget* box = firstBox())
        box->setFocus();
}

// With no rows at all, the edit starts a new row instead.
void MasterDataWindow::modifyRecord() {
    Dataset* ds = dataset();
    if (!ds)
        return;
    setEditLayout(true);
    // The hook runs before the row is put into edit state.
    editing();
    ds->edit();
    // Read back from the dataset, because editing an empty dataset starts a new row instead.
    m_state = ds->state() == DatasetState::Insert ? State::Adding : State::Modifying;
    suspend();
    if (QWidget* box = firstBox())
        box->setFocus();
}

void MasterDataWindow::cancelRecord() {
    if (Dataset* ds = dataset()) {
        ds->cancel();
        cancelled();
    }
    // The list layout is taken even when there is no dataset.
    listLayout();
}

// The key as stored is the edited row's own, read from the row in memory.
bool MasterDataWindow::save() {
    Dataset* ds = dataset();
    // The boxes' text reaches the row first; a refused box stops the save.
    if (!m_links.commit())
        return false;
    // Without references, or for a new row that nothing names yet, the row is simply posted.
    if (m_look.references.isEmpty() || ds->state() != DatasetState::Edit)
        return ds->post();
    // The stored key comes from the row as read, the new one from the edit: with "A01" stored and
    // "A02" typed they differ and the key is carried.
    const QVariant stored = Record(*ds, ds->currentStorageRow()).value(m_look.keyField);
    const QVariant key = ds->fieldByName(m_look.keyField)->value();
    return key == stored ? ds->post() : saveCarrying(stored, key);
}

// A contract pending in the editor (which opened this window to pick) holds the old key and
// cannot be read again, so the change waits until that contract is saved or cancelled.
bool MasterDataWindow::saveCarrying(const QVariant& from, const QVariant& to) {
    KeyReferences references(*m_dm, m_look.references);
    // Only rows that keep the named row are counted; with none, the change goes ahead even while a
    // contract is edited.
    if (m_dm->TBCompacter->isEditing() && references.uses(from) > 0) {
        refuse(QStringLiteral("合同正在编辑，请先保存或取消该合同，再修改合同所用的%1。")
                   .arg(dataset()->fieldByName(m_look.keyField)->title()),
               nullptr);
        return false;
    }
    return references.postCarrying(*dataset(), from, to);
}

void MasterDataWindow::deleteRecord() {
    Dataset* ds = dataset();
    if (!ds || ds->isEmpty())
        return;
    // inUse is asked first, so mayDelete is not asked for a row that other rows name.
    if (!inUse() && mayDelete()) {
        // The question is the delete text, a line break, the named field's value and "记录吗？".
        const QString question = m_look.deleteText + QStringLiteral("\r\n") +
                                 ds->fieldByName(m_look.deleteField)->asString() +
                                 QStringLiteral("记录吗？");
        if (Dialogs::confirmDestructive(m_look.deleteCaption, question))
            runGuarded([ds] { ds->deleteRecord(); });
    }
    // Runs after a refusal as well as after either answer; an empty list returns before it.
    deleteAsked();
}

bool MasterDataWindow::inUse() {
    if (m_look.references.isEmpty())
        return false;
    const QVariant key = dataset()->fieldByName(m_look.keyField)->value();
    // Counts only the references that keep the row from being deleted.
    const int uses = KeyReferences(*m_dm, m_look.references).uses(key);
    if (uses == 0)
        return false;
    // The key fills %1 and the count %2 of the in-use text.
    refuse(m_look.inUseText.arg(key.toString(), QString::number(uses)), nullptr);
    return true;
}

void MasterDataWindow::rowDoubleClicked(const QModelIndex& index) {
    // a double-click below the last row picks nothing
    if (pickMode() && index.isValid() && !m_editLayout && dataset() && !dataset()->isEmpty())
        runGuarded([this] { pick(); });
}

void MasterDataWindow::refuse(const QString& text, QWidget* focus) {
    Dialogs::message(QStringLiteral("信息提示"), text, Dialogs::Icon::Information,
                     Dialogs::Button::Ok);
    if (focus)
        focus->setFocus();
}

bool MasterDataWindow::refuseBlank(QLineEdit* box, const QString& text) {
    // Returns true when refused: blanks alone count as empty.
    if (!box->text().trimmed().isEmpty())
        return false;
    refuse(text, box);
    return true;
}
