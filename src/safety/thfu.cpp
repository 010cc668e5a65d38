/*
 * Restores the register from a backup file picked in a folder browser. Each time the program shows
 * the dialog, the browser reads the drives again, moves to the backup folder and lists its files.
 * The button checks the pick and builds its full path from the browser's mapped folder. It then
 * runs RegisterRestore behind a progress window and reports each kind of failure with its own
 * message. After success, or after any caught failure, the main window's contract list is sorted
 * again and its count updated.
 */
#include "thfu.h"

#include "folderbrowser.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "progressshown.h"
#include "register/registerrestore.h"
#include "register/tdmod.h"
#include "shell/appcontext.h"
#include "shell/tfrmcompactmanager.h"
#include "shell/tlogin.h"
#include "winpath.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

namespace {

const QString Failed = QStringLiteral("您所恢复的数据库有误，恢复失败！");

// Takes the font by value, so the widget's own font changes only when the result is set back on
// it.
QFont bold(QFont font) {
    font.setBold(true);
    return font;
}

// A file the user knows by its Windows-style path when it has one.
QString shown(const QString& realPath) {
    // An empty result from WinPath::fromReal means the file has no Windows-style path; the real
    // path is then shown with native separators.
    const QString windows = WinPath::fromReal(realPath);
    return windows.isEmpty() ? QDir::toNativeSeparators(realPath) : windows;
}

} // namespace

THFu::THFu(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HFu"));
    setWindowTitle(QStringLiteral("数据恢复"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    // The browser's controls are kept under these names so the label can point at the drive box
    // and a bad pick can put focus back on the file list.
    m_browser = new FolderBrowser(this);
    DriveComboBox1 = m_browser->DriveComboBox1;
    DirectoryListBox1 = m_browser->DirectoryListBox1;
    FileListBox1 = m_browser->FileListBox1;
    Button1 = new QPushButton(QStringLiteral("确认恢复"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFont(bold(Button1->font()));
    // Without auto-default, Enter on a focused button does not start a restore.
    Button1->setAutoDefault(false);

    auto* label = new QLabel(QStringLiteral("请选择您要恢复的数据文件："), this);
    label->setFont(bold(label->font()));
    label->setBuddy(DriveComboBox1); // the choice starts at the drive, for a screen reader too
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0, 1, 2);
    m_browser->addTo(grid, 1);
    grid->addWidget(Button1, 3, 1, Qt::AlignRight);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &THFu::Button1Click);
}

void THFu::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as un-minimizing, so those keep the
    // browser where the user left it.
    if (!event->spontaneous())
        FormShow();
}

void THFu::FormShow() {
    m_browser->rereadDrives();
    m_browser->goToBackupFolder();
    m_browser->rereadFiles();
}

void THFu::Button1Click() {
    const QString name = m_browser->selectedFile();
    // A name with no suffix is refused like an empty one: "backup" and "backup." are refused,
    // "backup.db" goes on.
    if (name.isEmpty() || QFileInfo(name).suffix().isEmpty()) {
        Dialogs::message(QStringLiteral("信息提示"), QStringLiteral("请选择您想要恢复的备份文件!"),
                         Dialogs::Icon::None, Dialogs::Button::Ok);
        FileListBox1->setFocus();
        return;
    }
    // the name as the list shows it: a backslash in it is part of the name, not a folder
    if (!restore(QDir(Paths::mapped(m_browser->folder())).filePath(name)))
        return;
    // Hidden before the success message so the message does not stand over the browser; accept
    // then ends the dialog as Accepted.
    hide();
    Dialogs::plain(QStringLiteral("数据已成功恢复！"));
    showContracts();
    accept();
}

bool THFu::restore(const QString& picked) {
    std::vector<Dataset*> login;
    if (app().Login && app().Login->TBLogin)
        login.push_back(app().Login->TBLogin);
    RegisterRestore restore(*app().DMod, login);
    try {
        // The progress object lives inside the try block, so its destructor runs before any
        // handler below shows a message.
        ProgressShown progress(this, QStringLiteral("正在恢复数据，请稍候……"));
        restore.run(picked, progress.callback());
        return true;
    } catch (const RegisterRestore::Refused& e) {
        Dialogs::message(QStringLiteral("错误警示"), Failed + QStringLiteral("\r\n") + e.text(),
                         Dialogs::Icon::None, Dialogs::Button::Ok);
    } catch (const DurableFile::FileError& e) {
        Dialogs::message(QStringLiteral("错误警示"),
                         QStringLiteral("恢复失败，原数据库未作改动。\r\n%1\r\n%2")
                             .arg(shown(e.path()), e.reason()),
                         Dialogs::Icon::None, Dialogs::Button::Ok);
    } catch (const DataError& e) {
        Dialogs::showError(Paths::withRegisterName(e.text()));
    }
    // Exceptions of other types skip this refresh and reach the caller.
    showContracts();
    return false;
}

// Does nothing when the main window or data module is missing or the contracts are not open.
// Otherwise it sorts by contract number on tab 0 only and always updates the count text.
void THFu::showContracts() {
    TfrmCompactManager* main = app().frmCompactManager;
    TDMod* dm = app().DMod;
    if (!main || !dm || !dm->TBCompacter->isActive())
        return;
    if (main->activeTab() == 0)
        dm->TBCompacter->setSort(QStringLiteral("合同编号"));
    main->setCountText(dm->countText());
}
