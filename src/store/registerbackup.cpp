#include "store/registerbackup.h"

#include "store/backend.h"
#include "store/database.h"
#include "store/sqlite/settledcopy.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using DurableFile::FileError;

namespace {

// A new empty file under a name nobody else uses, so that its failure says why. It stays
// locked while the backup writes it: a part file nobody holds is a leftover.
class PartFile {
public:
    PartFile(const QString& path, const QString& target) : m_path(path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      0644);
        if (m_fd < 0)
            throw FileError(target, DurableFile::reasonFor(errno));
        if (!DurableFile::takeHold(m_fd)) {
            ::close(m_fd);
            throw FileError(target, DurableFile::reasonFor(EBUSY));
        }
    }
    ~PartFile() {
        SettledCopy::removeSideFiles(m_path);
        DurableFile::remove(m_path); // nothing once renamed
        ::close(m_fd);
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

private:
    QString m_path;
    int m_fd;
};

} // namespace

namespace RegisterBackup {

void removeLeftovers(const QString& folder) {
    const QFileInfoList parts =
        QDir(folder).entryInfoList({QStringLiteral(".qintara-*.part")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& part : parts) {
        if (DurableFile::isHeld(part.absoluteFilePath())) // a backup running now
            continue;
        SettledCopy::removeSideFiles(part.absoluteFilePath());
        DurableFile::removeLarge(part.absoluteFilePath());
    }
    // side files whose part is gone
    for (const QString& suffix : SettledCopy::sideSuffixes())
        for (const QFileInfo& side : QDir(folder).entryInfoList(
                 {QStringLiteral(".qintara-*.part") + suffix}, QDir::Files | QDir::Hidden))
            if (!QFileInfo::exists(side.absoluteFilePath().chopped(suffix.size())))
                DurableFile::remove(side.absoluteFilePath());
}

std::function<void(const QString&)>& beforeCheck() {
    static std::function<void(const QString&)> hook;
    return hook;
}

Result run(Database& db, const QString& target, bool overwrite,
           const DurableFile::Progress& progress) {
    const QFileInfo info(target);
    if (info.isDir())
        throw FileError(target, DurableFile::reasonFor(EISDIR));
    // Replacing the open file would leave the connection writing to a file nobody can reach.
    if (DurableFile::sameFile(target, db.path()))
        throw FileError(target, QStringLiteral("该文件就是正在使用的数据库"));
    if (info.exists() && !overwrite)
        return Result::TargetExists;
    const std::unique_ptr<Backend::BackupCopy> backup =
        Backend::of(db.connection()).backup(db, target);

    const QString folder = info.absolutePath();
    const QString copy = folder + QStringLiteral("/.qintara-") +
                         QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
    RegisterBackup::removeLeftovers(folder);
    PartFile part(copy, target);
    backup->write(copy, progress);
    if (beforeCheck())
        beforeCheck()(copy);
    DurableFile::flushWhile(copy, [&] { backup->check(copy, progress); });
    if (overwrite)
        DurableFile::renameReplacing(copy, target);
    else
        DurableFile::renameNew(copy, target);
    DurableFile::flushFolder(folder);
    return Result::Done;
}

} // namespace RegisterBackup
