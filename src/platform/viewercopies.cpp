#include "viewercopies.h"

#include "durablefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Prefix = QStringLiteral("qintara-files-");
const QString LockName = QStringLiteral(".held");
// A folder made a moment ago may not have its lock yet.
constexpr qint64 YoungSeconds = 600;

QString rootOr(const QString& root) {
    return root.isEmpty() ? QDir::tempPath() : root;
}

bool isLeftover(const QFileInfo& folder) {
    if (folder.ownerId() != ::getuid())
        return false; // another user's program: neither ours to judge nor to remove
    const QString lock = QDir(folder.absoluteFilePath()).filePath(LockName);
    if (QFileInfo::exists(lock))
        return !DurableFile::isHeld(lock);
    return folder.lastModified().secsTo(QDateTime::currentDateTime()) > YoungSeconds;
}

} // namespace

ViewerCopies::ViewerCopies(const QString& temporaryRoot) : m_root(rootOr(temporaryRoot)) {}

ViewerCopies::~ViewerCopies() {
    if (m_folder.isEmpty())
        return;
    QDir(m_folder).removeRecursively(); // the copies are read-only; the folder is not
    ::close(m_held);
}

bool ViewerCopies::ensureFolder() {
    if (!m_folder.isEmpty())
        return true;
    QByteArray name = QFile::encodeName(QDir(m_root).filePath(Prefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(name.data()))
        return false;
    const QString folder = QFile::decodeName(name);
    const QByteArray lock = QFile::encodeName(QDir(folder).filePath(LockName));
    const int fd = ::open(lock.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    struct stat st;
    // a cleaner that took the folder for a leftover in the moment before the lock
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 ||
        st.st_nlink == 0) {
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
    return QDir().mkpath(folder) ? folder : QString();
}

int ViewerCopies::removeLeftovers(const QString& temporaryRoot) {
    int removed = 0;
    const QFileInfoList folders = QDir(rootOr(temporaryRoot))
                                      .entryInfoList({Prefix + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& folder : folders)
        if (isLeftover(folder) && QDir(folder.absoluteFilePath()).removeRecursively())
            ++removed;
    return removed;
}
