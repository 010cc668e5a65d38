/*
 * The program's main window: the constructor builds the toolbar, menus, tab pages and status bar,
 * and FormCreate then checks that the register can be reached and prepares the settings file.
 * bindData must follow, since it hands that file to the data module and builds the grids on the
 * module's lists. showWindow hides the register, runs the login modally through FormShow, and
 * shows the register again only once an operator is known; it then starts a one-shot reminder
 * check. The operator and count texts are kept in members and written to the status bar only while
 * the register is shown. Closing runs the close dialog, whose user-switch choice hides the window
 * and runs the show sequence again.
 */
#include "tfrmcompactmanager.h"

#include "core/nextcompactno.h"

#include "appcontext.h"
#include "components/dbgrid.h"
#include "contractcolumns.h"
#include "output/spreadsheetexport.h"
#include "partnertab.h"
#include "platform/dialogs.h"
#include "platform/gui/accessiblenames.h"
#include "platform/gui/modal.h"
#include "platform/paths.h"
#include "platform/profilefile.h"
#include "programexit.h"
#include "register/tdmod.h"
#include "store/backend.h"
#include "tcloseform.h"
#include "tlogin.h"

#include "money/ttix.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Prefix of the second status panel; setOperator appends the operator's name only while the
// register is shown.
const QString OperatorPanel = QStringLiteral("操作员：");
// Stands in the third panel in place of the real count while the register is hidden.
const QString NoCount = QStringLiteral("共有    份合同");
// Group in the settings file that holds the First and DayTXing keys written by FormCreate.
const QString Section = QStringLiteral("Settings");

// Tabs 105 x 30, as the page control draws them; wider only where this style's padding would
// clip a caption.
class FixedTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // The width is the larger of 105 and the style's own hint, so a hint of 90 gives 105 and a
    // hint of 130 gives 130; the height is always 30.
    QSize tabSizeHint(int index) const override {
        return {std::max(105, QTabBar::tabSizeHint(index).width()), 30};
    }
};

class PageControl : public QTabWidget {
public:
    explicit PageControl(QWidget* parent) : QTabWidget(parent) {
        // Set in the constructor, before addPage adds any tab, so every tab is drawn by
        // FixedTabBar.
        setTabBar(new FixedTabBar(this));
        setTabPosition(QTabWidget::South);
    }
};

// Takes a plain int so the helpers below can pass QStyle::SP_ values without spelling the enum
// type.
QIcon standardIcon(const QWidget* w, int icon) {
    return w->style()->standardIcon(QStyle::StandardPixmap(icon));
}

} // namespace

TfrmCompactManager::TfrmCompactManager(QWidget* parent) : QMainWindow(parent) {
    Q_INIT_RESOURCE(qintara); // the product page lives in a static library
    setObjectName(QStringLiteral("frmCompactManager"));
    setWindowTitle(Dialogs::programName());
    buildToolBar();
    buildMenus();
    buildPages();
    buildStatusBar();
    // Created after the build steps; FormShow starts it after each successful login, and it fires
    // once, one second later.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfrmCompactManager::Timer1Timer);
}

TfrmCompactManager::~TfrmCompactManager() = default;

void TfrmCompactManager::buildToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("工具栏"));
    ToolBar1->setAccessibleName(ToolBar1->windowTitle());
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(16, 16));
    using TF = TfrmCompactManager;
    // Buttons appear in the toolbar in the order of these calls.
    SpeedButton5 = addToolButton(QStringLiteral("SpeedButton5"), QStringLiteral("合同增加"),
                                 QStyle::SP_FileIcon, &TF::SpeedButton5Click);
    DelCompSBtn = addToolButton(QStringLiteral("DelCompSBtn"), QStringLiteral("合同删除"),
                                QStyle::SP_TrashIcon, &TF::DelCompSBtnClick);
    SpeedButton8 = addToolButton(QStringLiteral("SpeedButton8"), QStringLiteral("合同查找"),
                                 QStyle::SP_FileDialogContentsView, &TF::SpeedButton8Click);
    SpeedButton1 = addToolButton(QStringLiteral("SpeedButton1"), QStringLiteral("导出到Excel"),
                                 QStyle::SP_DialogSaveButton, &TF::SpeedButton1Click);
    // Gives the Excel button a second route to the .xlsx export besides its click handler.
    SpreadsheetExport::offerXlsx(SpeedButton1, [this] { exportXlsx(); });
    // The import button and the N20 menu item share one handler, as the exit button and N3 do
    // below.
    SpeedButton9 = addToolButton(QStringLiteral("SpeedButton9"), QStringLiteral("合同导入"),
                                 QStyle::SP_DialogOpenButton, &TF::N20Click);
    SpeedButton4 = addToolButton(QStringLiteral("SpeedButton4"), QStringLiteral("应收款表"),
                                 QStyle::SP_ArrowDown, &TF::SpeedButton4Click);
    SpeedButton6 = addToolButton(QStringLiteral("SpeedButton6"), QStringLiteral("应付款表"),
                                 QStyle::SP_ArrowUp, &TF::SpeedButton6Click);
    ToolBar1->addSeparator();
    SpeedButton2 = addToolButton(QStringLiteral("SpeedButton2"), QStringLiteral("合同提醒"),
                                 QStyle::SP_MessageBoxInformation, &TF::SpeedButton2Click);
    SpeedButton3 = addToolButton(QStringLiteral("SpeedButton3"), QStringLiteral("退出系统"),
                                 QStyle::SP_DialogCloseButton, &TF::N3Click);
    ToolBar1->addSeparator();
}

QToolButton* TfrmCompactManager::addToolButton(const QString& name, const QString& caption,
                                               int icon, Handler handler) {
    // Parented to ToolBar1, so this must only run after buildToolBar has set that member.
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(standardIcon(this, icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumHeight(40);
    ToolBar1->addWidget(button);
    connect(button, &QToolButton::clicked, this, handler);
    return button;
}

void TfrmCompactManager::buildMenus() {
    using TF = TfrmCompactManager;
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* system = menuBar()->addMenu(QStringLiteral("&S系统"));
    N6 = addMenuItem(system, QStringLiteral("N6"), QStringLiteral("用户管理"), &TF::N6Click);
    N7 = addMenuItem(system, QStringLiteral("N7"), QStringLiteral("往来单位管理"), &TF::N7Click);
    N8 = addMenuItem(system, QStringLiteral("N8"), QStringLiteral("部门管理"), &TF::N8Click);
    N18 = addMenuItem(system, QStringLiteral("N18"), QStringLiteral("合同修改记录"), &TF::N18Click);
    N20 = addMenuItem(system, QStringLiteral("N20"), QStringLiteral("合同导入"), &TF::N20Click);
    system->addSeparator();
    N10 = addMenuItem(system, QStringLiteral("N10"), QStringLiteral("数据备份"), &TF::N10Click);
    N11 = addMenuItem(system, QStringLiteral("N11"), QStringLiteral("数据恢复"), &TF::N11Click);
    system->addSeparator();
    N3 = addMenuItem(system, QStringLiteral("N3"), QStringLiteral("退出"), &TF::N3Click);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&F帮助"));
    N17 = addMenuItem(help, QStringLiteral("N17"), QStringLiteral("使用帮助"), &TF::N17Click);
    N5 = addMenuItem(help, QStringLiteral("N5"), QStringLiteral("关于"), &TF::N5Click);

    // The grid's context menu; its items reuse the toolbar and menu handlers, and its .xlsx item
    // is the only entry not kept in a member.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N13 = addMenuItem(PopupMenu1, QStringLiteral("N13"), QStringLiteral("新增记录"),
                      &TF::SpeedButton5Click);
    N14 = addMenuItem(PopupMenu1, QStringLiteral("N14"), QStringLiteral("查看修改"),
                      &TF::wwDBGrid1DblClik);
    N15 = addMenuItem(PopupMenu1, QStringLiteral("N15"), QStringLiteral("删除记录"),
                      &TF::DelCompSBtnClick);
    Excel1 = addMenuItem(PopupMenu1, QStringLiteral("Excel1"), QStringLiteral("导出到Excel"),
                         &TF::SpeedButton1Click);
    addMenuItem(PopupMenu1, QStringLiteral("Excel2"), QStringLiteral("导出到Excel (.xlsx)"),
                &TF::exportXlsx);
    N16 = addMenuItem(PopupMenu1, QStringLiteral("N16"), QStringLiteral("刷新记录"), &TF::N16Click);
    // Same handler as the system menu's N18.
    N19 = addMenuItem(PopupMenu1, QStringLiteral("N19"), QStringLiteral("修改记录"), &TF::N18Click);
}

QAction* TfrmCompactManager::addMenuItem(QMenu* menu, const QString& name, const QString& caption,
                                         Handler handler) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TfrmCompactManager::buildPages() {
    PageControl1 = new PageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = addPage(QStringLiteral("TabSheet1"), QStringLiteral("全部合同"),
                        QStyle::SP_FileDialogDetailedView);
    TabSheet2 = addPage(QStringLiteral("TabSheet2"), QStringLiteral("按供应商分类"),
                        QStyle::SP_DirOpenIcon);
    TabSheet3 =
        addPage(QStringLiteral("TabSheet3"), QStringLiteral("按客户分类"), QStyle::SP_DirHomeIcon);
    TabSheet4 = addPage(QStringLiteral("TabSheet4"), QStringLiteral("在线产品信息"),
                        QStyle::SP_DriveNetIcon);
    WebBrowser1 = new QTextBrowser(TabSheet4);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setOpenExternalLinks(true);
    TabSheet4->layout()->addWidget(WebBrowser1);
    setCentralWidget(PageControl1);
    // Connected only after all four tabs exist, so the switch to the first tab that happens while
    // tabs are added never reaches tabSwitched.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmCompactManager::tabSwitched);
}

QWidget* TfrmCompactManager::addPage(const QString& name, const QString& caption, int icon) {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    // A zero-margin vertical layout is put on every page so later code can call
    // layout()->addWidget on it, as buildContractGrid, buildPartnerTabs and the browser above do.
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1->addTab(page, standardIcon(this, icon), caption);
    return page;
}

void TfrmCompactManager::buildStatusBar() {
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    const QString texts[3] = {QStringLiteral("Qintara合同管理系统  合同登记 · 收付款 · 提醒"),
                              OperatorPanel, NoCount};
    // Panel 1 is fixed at 400 px and panel 2 at 150 px; panel 3 has a 150 px minimum and stretch
    // factor 1, so it takes the remaining width.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(texts[i], statusBar());
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        if (i < 2)
            m_panels[i]->setFixedWidth(i == 0 ? 400 : 150);
        else // "共有  100000  条记录" beside the lists' state
            m_panels[i]->setMinimumWidth(150);
        statusBar()->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    // A fourth, permanent panel that stays hidden until setLinkText gives it non-empty text.
    m_linkPanel = new QLabel(statusBar());
    m_linkPanel->setObjectName(QStringLiteral("StatusPanel4"));
    m_linkPanel->setFrameShape(QFrame::Panel);
    m_linkPanel->setFrameShadow(QFrame::Sunken);
    m_linkPanel->hide();
    statusBar()->addPermanentWidget(m_linkPanel);
}

void TfrmCompactManager::setLinkText(const QString& text) {
    m_linkPanel->setText(text);
    m_linkPanel->setVisible(!text.isEmpty());
}

// Behind the login the panels keep their empty texts; what comes meanwhile is shown after it.
void TfrmCompactManager::setCountText(const QString& text) {
    // Always stored, even while hidden, so showRegister can replay the latest count once the login
    // is over.
    m_count = text;
    m_panels[2]->setText(m_registerShown ? text : NoCount);
}

void TfrmCompactManager::setOperator(const QString& name) {
    m_operator = name;
    m_panels[1]->setText(OperatorPanel + (m_registerShown ? name : QString()));
}

QString TfrmCompactManager::panelText(int panel) const {
    // Panels 1 to 3 map to m_panels[0..2]; 4 is the link panel.
    if (panel == 4)
        return m_linkPanel->text();
    return m_panels[panel - 1]->text();
}

int TfrmCompactManager::activeTab() const {
    return PageControl1->currentIndex();
}

bool TfrmCompactManager::FormCreate() {
    // The register address must resolve to a store that reports it as existing; otherwise the
    // program cannot go on and the caller gets false.
    if (const QString address = Paths::registerAddress();
        !Backend::forAddress(address).exists(address)) {
        Dialogs::message(QStringLiteral("警告"),
                         QStringLiteral("无法连接至C:\\Zanbook\\Hestrel.mdb数据库"),
                         Dialogs::Icon::None, Dialogs::Button::Ok);
        return false;
    }
    // the installed program keeps its settings in the user's config folder, which a new user
    // starting on a server register (no first start there) does not have yet
    if (Paths::installed())
        QDir().mkpath(QFileInfo(Paths::settingsFile()).absolutePath());
    // SettingsFile is created only here, so bindData, which passes SettingsFile.get() to the data
    // module, has to come after this call.
    SettingsFile = std::make_unique<ProfileFile>(Paths::settingsFile());
    // A First value of 1 marks a file that was already set up, and nothing is written again; any
    // other value, 0 when the key is absent, leads to the first-start writes.
    if (SettingsFile->readInteger(Section, QStringLiteral("First"), 0) == 1)
        return true;
    try {
        SettingsFile->writeInteger(Section, QStringLiteral("First"), 1);
        SettingsFile->writeInteger(Section, QStringLiteral("DayTXing"), 7);
    } catch (const ProfileWriteError& e) {
        Dialogs::showError(e.text());
        return false;
    }
    return true;
}

void TfrmCompactManager::bindData(TDMod& dm) {
    // Kept for FormShow, which reads the count and the contract list through it.
    m_dm = &dm;
    connect(&dm, &TDMod::countChanged, this, &TfrmCompactManager::setCountText);
    connect(&dm.watch(), &RegisterWatch::textChanged, this, &TfrmCompactManager::setLinkText);
    dm.setSettingsFile(SettingsFile.get());
    buildContractGrid(dm);
    buildPartnerTabs(dm);
}

void TfrmCompactManager::buildContractGrid(TDMod& dm) {
    wwDBGrid1 = new DBGrid(dm.TBCompacter, TabSheet1);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setColumns(contractColumns());
    wwDBGrid1->setToolTip(QStringLiteral("双击打开合同"));
    wwDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    TabSheet1->layout()->addWidget(wwDBGrid1);
    connect(wwDBGrid1, &DBGrid::rowDoubleClicked, this, &TfrmCompactManager::wwDBGrid1DblClik);
    // The request's position is in viewport coordinates, so it is mapped to global coordinates
    // before the popup opens.
    connect(wwDBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(wwDBGrid1->viewport()->mapToGlobal(at));
    });
}

void TfrmCompactManager::buildPartnerTabs(TDMod& dm) {
    m_suppliers = new PartnerTab(PartnerSide::suppliers(), dm, TabSheet2);
    m_customers = new PartnerTab(PartnerSide::customers(), dm, TabSheet3);
    TabSheet2->layout()->addWidget(m_suppliers);
    TabSheet3->layout()->addWidget(m_customers);
    // These members are aliases of the widgets each PartnerTab owns, not separate grids.
    DBGrid1 = m_suppliers->partnerGrid;
    DBGrid2 = m_suppliers->contractGrid;
    EdLookup = m_suppliers->lookupEdit;
    SortBtn = m_suppliers->lookupButton;
    DBGrid3 = m_customers->partnerGrid;
    DBGrid4 = m_customers->contractGrid;
    EdLookup2 = m_customers->lookupEdit;
    SortBtn2 = m_customers->lookupButton;
    for (PartnerTab* tab : {m_suppliers, m_customers})
        connect(tab, &PartnerTab::partnerClicked, this, &TfrmCompactManager::DBGrid1CellClick);
    // A double click in the suppliers' contract list goes to DBGrid2DblClick, while the customers'
    // list uses the main grid's handler.
    connect(m_suppliers, &PartnerTab::contractDoubleClicked, this,
            &TfrmCompactManager::DBGrid2DblClick);
    connect(m_customers, &PartnerTab::contractDoubleClicked, this,
            &TfrmCompactManager::wwDBGrid1DblClik);
}

PartnerTab* TfrmCompactManager::partnerTab(int tab) const {
    // The numbers follow activeTab's indexes: 1 gives the suppliers' tab, 2 the customers' tab,
    // and any other value gives nullptr.
    return tab == 1 ? m_suppliers : tab == 2 ? m_customers : nullptr;
}

void TfrmCompactManager::showWindow() {
    AccessibleNames::fromLabels(this);
    // The register is hidden before the window appears, so nothing shows behind the login.
    showRegister(false);
    if (!m_everShown) {
        m_everShown = true;
        // the full screen also where no window manager maximises
        setGeometry(screen()->availableGeometry());
        showMaximized();
    } else {
        show();
        keepWindowState();
    }
    FormShow();
}

void TfrmCompactManager::FormShow() {
    Modal::exec(app().Login);
    // The login's exit button requests the program's exit; the register then stays hidden and no
    // timer starts.
    if (ProgramExit::requested())
        return;
    // Stored while the register is still hidden, so the panel keeps NoCount until
    // showRegister(true) runs.
    setCountText(m_dm->countText());
    // the list starts on its first contract, whichever the partners' order put first
    m_dm->TBCompacter->setSort(QStringLiteral("合同编号"));
    m_dm->TBCompacter->first();
    // m_operator is filled only by setOperator; if it is still empty after the login, the program
    // is asked to exit.
    if (m_operator.isEmpty()) {
        // nobody has logged in since the start
        ProgramExit::request();
        return;
    }
    showRegister(true);
    // Applied again after the login, since the modal login may have run while the window manager
    // changed the state.
    keepWindowState();
    Timer1->start();
}

// Behind the login nothing of the register can be seen or heard: no list holds a row, not
// even for a screen reader, and the status bar names no operator and no count.
void TfrmCompactManager::showRegister(bool shown) {
    // Set before the replay below, so setOperator and setCountText pick their texts by the new
    // state.
    m_registerShown = shown;
    PageControl1->setVisible(shown);
    // once visible, the grids scroll to the row they stand on as they get their rows back
    for (DBGrid* grid : PageControl1->findChildren<DBGrid*>())
        grid->datasetModel()->setRowsShown(shown);
    setOperator(m_operator);
    setCountText(m_count);
}

// Hidden and shown again for a switch of user, the window comes back as the user left it,
// also where the window manager forgot the maximised state of the hidden window.
void TfrmCompactManager::switchUser() {
    // Saved before hide so that keepWindowState can bring back, for example, a maximised state
    // after the window is shown again.
    m_keptState = windowState();
    hide();
    showWindow();
}

void TfrmCompactManager::keepWindowState() {
    // Only a visible window is changed; while hidden, the saved state waits for the next call.
    if (isVisible() && windowState() != m_keptState)
        setWindowState(m_keptState);
}

void TfrmCompactManager::Timer1Timer() {
    Timer1->stop();
    // Runs once per login, because FormShow starts the single-shot timer only after each
    // successful login.
    app().TiX->autoCheck();
}

void TfrmCompactManager::closeEvent(QCloseEvent* event) {
    // When exit was already requested, the close is accepted without the dialog; an accepted close
    // also requests exit, so later close events do not ask again.
    if (ProgramExit::requested() || FormCloseQuery()) {
        event->accept();
        ProgramExit::request();
    } else {
        event->ignore();
    }
}

bool TfrmCompactManager::FormCloseQuery() {
    TCloseForm* dialog = app().CloseForm;
    Modal::exec(dialog);
    // Cancel keeps the window open; SwitchUser runs a new login from inside this close event and
    // also keeps the window; any other choice lets it close.
    switch (dialog->CloseChoice) {
    case TCloseForm::Cancel:
        return false;
    case TCloseForm::SwitchUser:
        switchUser();
        return false;
    default:
        return true;
    }
}
