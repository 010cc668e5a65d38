#include "durablefile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace DurableFile {

namespace {

constexpr qint64 Chunk = 8 * 1024 * 1024;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Closes a descriptor when its scope ends.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Closing reports the last write errors of some file systems.
    int close() {
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

[[noreturn]] void fail(const QString& path, int error) {
    throw FileError(path, reasonFor(error));
}

// One chunk through the buffer. Returns the bytes copied (0 at the end of the source); -1
// with errno set on failure, the failing side in readSide.
qint64 copyChunk(int in, int out, QByteArray& buffer, bool& readSide) {
    const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
    if (got <= 0) {
        readSide = true;
        return got;
    }
    for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::write(out, buffer.constData() + done, size_t(got - done));
        if (put < 0) {
            readSide = false;
            return -1;
        }
        done += put;
    }
    return got;
}

} // namespace

QString reasonFor(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("没有写入权限");
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return QStringLiteral("文件名无效");
    case EISDIR:
        return QStringLiteral("该名称是一个文件夹");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("路径不存在");
    case EEXIST:
        return QStringLiteral("文件已存在");
    case EIO:
        return QStringLiteral("磁盘读写错误");
    default:
        return QStringLiteral("系统错误（代码 %1）").arg(error);
    }
}

void copy(const QString& source, const QString& target, const Progress& progress, Flush flush) {
    Fd in(::open(native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        fail(source, errno);
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        fail(source, errno);
    if (S_ISDIR(st.st_mode))
        fail(source, EISDIR);
    Fd out(::open(native(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.get() < 0)
        fail(target, errno);
    auto abandon = [&](const QString& path, int error) {
        out.close();
        ::unlink(native(target).constData());
        fail(path, error);
    };
    // Large writes through a buffer rather than copy_file_range: measured on Linux 6, the
    // check that maps the copy next runs markedly faster on a file written this way.
    QByteArray buffer(Chunk, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        bool readSide = false;
        const qint64 n = copyChunk(in.get(), out.get(), buffer, readSide);
        if (n < 0)
            abandon(readSide ? source : target, errno);
        if (n == 0)
            break;
        startWriting(out.get(), done, n);
        done += n;
        if (progress)
            progress(done, qint64(st.st_size));
    }
    if ((flush == Flush::Now && ::fsync(out.get()) != 0) || out.close() != 0)
        abandon(target, errno);
}

void flush(const QString& path) {
    Fd fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0)
        fail(path, errno);
}

void startWriting(int fd, qint64 offset, qint64 length) {
    ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE); // a hint: failure costs only time
}

void flushWhile(const QString& path, const std::function<void()>& work) {
    auto flushed = std::async(std::launch::async, [path] { flush(path); });
    work(); // should it throw, the future waits for the flush as it goes
    flushed.get();
}

void flushFolder(const QString& folder) {
    Fd fd(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // some file systems cannot sync a folder; the rename itself has happened
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

void renameNew(const QString& source, const QString& target) {
    const QByteArray from = native(source), to = native(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        fail(errno == EEXIST ? target : source, errno);
    // a file system without the flag: a second name, then drop the first
    if (::link(from.constData(), to.constData()) != 0)
        fail(target, errno);
    ::unlink(from.constData());
}

void renameReplacing(const QString& source, const QString& target) {
    if (::rename(native(source).constData(), native(target).constData()) != 0)
        fail(target, errno);
}

bool remove(const QString& path) {
    return ::unlink(native(path).constData()) == 0 || errno == ENOENT;
}

bool removeLarge(const QString& path) {
    // Freeing the blocks waits for the last descriptor: unlinking with one still open only
    // drops the name, and closing it later frees them.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool gone = remove(path);
    if (fd >= 0)
        std::thread([fd] { ::close(fd); }).detach();
    return gone;
}

bool takeHold(int fd) {
    struct stat st;
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

bool isHeld(const QString& path) {
    Fd fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    return fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0;
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa, sb;
    if (::stat(native(a).constData(), &sa) != 0 || ::stat(native(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace DurableFile
