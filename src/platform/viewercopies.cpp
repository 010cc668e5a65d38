/*
 * Keeps one private temporary folder per object, made on first use, with a numbered subfolder per
 * id. An flock held on the folder's ".held" file marks it as in use for as long as the object
 * lives. `removeLeftovers` deletes folders that no live run holds.
 */
#include "viewercopies.h"

#include "durablefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString Prefix = QStringLiteral("qintara-files-");
const QString LockName = QStringLiteral(".held");
// A folder made a moment ago may not have its lock yet.
constexpr qint64 YoungSeconds = 600;

bool isLeftover(const QFileInfo& folder) {
    if (folder.ownerId() != ::getuid())
        return false; // another user's program: neither ours to judge nor to remove
    const QString lock = QDir(folder.absoluteFilePath()).filePath(LockName);
    if (QFileInfo::exists(lock))
        return !DurableFile::isHeld(lock);
    // Without a lock file, the folder may be caught between `mkdtemp` and the lock's creation. It
    // counts as a leftover only once it is older than 600 seconds.
    return folder.lastModified().secsTo(QDateTime::currentDateTime()) > YoungSeconds;
}

} // namespace

ViewerCopies::ViewerCopies() = default;

ViewerCopies::~ViewerCopies() {
    if (m_folder.isEmpty())
        return;
    // The folder goes first and the lock is released after it, so no other run judges the folder
    // free while it is still being removed.
    QDir(m_folder).removeRecursively(); // the copies are read-only; the folder is not
    ::close(m_held);
}

bool ViewerCopies::ensureFolder() {
    if (!m_folder.isEmpty())
        return true;
    QByteArray name =
        QFile::encodeName(QDir(QDir::tempPath()).filePath(Prefix + QStringLiteral("XXXXXX")));
    // `mkdtemp` fills in the "XXXXXX" of `name` in place and creates the folder with access for
    // its owner only.
    if (!::mkdtemp(name.data()))
        return false;
    const QString folder = QFile::decodeName(name);
    const QByteArray lock = QFile::encodeName(QDir(folder).filePath(LockName));
    const int fd = ::open(lock.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    // When the lock cannot be taken, the new folder is removed and nothing is kept, so the next
    // call starts over.
    if (fd < 0 || !DurableFile::takeHold(fd)) {
        if (fd >= 0)
            ::close(fd);
        QDir(folder).removeRecursively();
        return false;
    }
    m_folder = folder;
    m_held = fd;
    return true;
}

QString ViewerCopies::folderFor(qint64 id) {
    if (!ensureFolder())
        return {};
    const QString folder = QDir(m_folder).filePath(QString::number(id));
    // `mkpath` also succeeds when the subfolder already exists. An empty result means no folder.
    return QDir().mkpath(folder) ? folder : QString();
}

void ViewerCopies::removeLeftovers() {
    const QFileInfoList folders = QDir(QDir::tempPath())
                                      .entryInfoList({Prefix + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& folder : folders)
        if (isLeftover(folder))
            QDir(folder.absoluteFilePath()).removeRecursively();
}
