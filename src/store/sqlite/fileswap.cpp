#include "store/sqlite/fileswap.h"

#include "store/database.h"
#include "store/sqlite/registercheck.h"
#include "store/sqlite/settledcopy.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>

using DurableFile::FileError;
using RegisterSwap::reached;
using RegisterSwap::Refused;
using RegisterSwap::Step;

namespace {

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// Leftovers of earlier restores beside the live file, newest first (kind may end in "*" to
// take their side files too).
QFileInfoList leftovers(const QString& livePath, const QString& kind) {
    const QFileInfo live(livePath);
    return QDir(live.absolutePath())
        .entryInfoList({live.fileName() + QStringLiteral(".*.") + kind},
                       QDir::Files | QDir::Hidden | QDir::System, QDir::Time);
}

bool holdsData(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.size() > 0;
}

// One restore: the live register, the picked file and the restore's own files beside the live
// one, under a fresh token so that no name of a restore stopped earlier is ever reused.
class Swap {
public:
    Swap(Database& db, const QString& picked, RegisterSwap::Host& host,
         const DurableFile::Progress& progress)
        : m_db(db), m_host(host), m_progress(progress), m_picked(picked),
          m_live(QFileInfo(db.path()).absoluteFilePath()),
          m_token(QUuid::createUuid().toString(QUuid::Id128)),
          m_incoming(FileSwap::incomingName(m_live, m_token)),
          m_aside(FileSwap::asideName(m_live, m_token)) {}

    void run() {
        if (!QFileInfo(m_picked).isFile())
            throw Refused(QStringLiteral("所选文件不存在"));
        if (DurableFile::sameFile(m_picked, m_live))
            throw Refused(QStringLiteral("所选文件就是正在使用的数据库"));
        try {
            copyAndCheck();
            swapIn();
        } catch (const FileError& e) {
            throw FileError(fileShown(e.path()), e.reason());
        }
    }

private:
    void busy() const {
        if (m_progress)
            m_progress(0, 0);
    }

    // The user knows the files by the picked one and the register: a side file SQLite keeps
    // stands for its database, and the restore's own files beside the register for the
    // register.
    QString fileShown(const QString& path) const {
        QString file = path;
        for (const QString& suffix : SettledCopy::sideSuffixes())
            if (file.endsWith(suffix))
                file.chop(suffix.size());
        if (file == m_picked)
            return m_picked;
        if (file == m_live || file == m_incoming || file == m_aside)
            return m_live;
        return path;
    }

    // The copy is made and checked while the live register stays open and untouched.
    void copyAndCheck() {
        if (const QString why = SettledCopy::make(m_picked, m_incoming, m_progress); !why.isEmpty())
            throw Refused(why);
        try {
            reached(Step::Copied);
            DurableFile::flushWhile(m_incoming, [&] {
                const QString problem = RegisterCheck::problem(m_incoming, [this] { busy(); });
                if (!problem.isEmpty())
                    throw Refused(problem);
            });
            reached(Step::Checked);
        } catch (...) {
            DurableFile::remove(m_incoming);
            throw;
        }
    }

    // The closed register's side files would pair with the wrong file after the swap: an empty
    // journal and a log index go, a journal or log still holding data refuses the restore.
    void dropSideFiles() {
        if (holdsData(m_live + QStringLiteral("-journal")) ||
            holdsData(m_live + QStringLiteral("-wal"))) {
            m_host.reopen(m_live);
            throw Refused(
                QStringLiteral("正在使用的数据库还有未写完的日志文件，请重新启动程序后再试"));
        }
        if (!SettledCopy::removeSideFiles(m_live)) {
            m_host.reopen(m_live);
            throw FileError(m_live + QStringLiteral("-shm"), DurableFile::reasonFor(EACCES));
        }
    }

    void setAside() {
        m_host.closeAll();
        try {
            dropSideFiles();
            reached(Step::Closed);
            // When the live file cannot be set aside it stays where it is, and nothing goes on.
            DurableFile::renameNew(m_live, m_aside);
            DurableFile::flushFolder(folderOf(m_live));
        } catch (const Refused&) {
            DurableFile::remove(m_incoming);
            throw;
        } catch (...) {
            DurableFile::remove(m_incoming);
            if (!m_db.isOpen())
                m_host.reopen(m_live);
            throw;
        }
    }

    void swapIn() {
        setAside();
        try {
            reached(Step::SetAside);
            DurableFile::renameNew(m_incoming, m_live);
            DurableFile::flushFolder(folderOf(m_live));
            reached(Step::Swapped);
            m_host.reopen(m_live);
            reached(Step::Reopened);
        } catch (const FileError&) {
            putBack();
            throw;
        } catch (const DataError& e) {
            // the copy passed the check but a dataset could not be opened on it
            putBack();
            qWarning("restored register refused on opening: %s", e.what());
            throw Refused(QStringLiteral("所恢复的数据无法打开"));
        }
        DurableFile::removeLarge(m_aside);
        DurableFile::flushFolder(folderOf(m_live));
        reached(Step::Finished);
    }

    void putBack() {
        m_host.closeAll();
        try {
            DurableFile::renameReplacing(m_aside, m_live);
        } catch (const FileError& e) {
            throw DataError(QStringLiteral("无法放回原来的数据库 %1：%2。请重新启动程序。")
                                .arg(m_live, e.reason()));
        }
        DurableFile::remove(m_incoming);
        DurableFile::flushFolder(folderOf(m_live));
        m_host.reopen(m_live);
    }

    Database& m_db;
    RegisterSwap::Host& m_host;
    const DurableFile::Progress& m_progress;
    const QString m_picked;
    const QString m_live;
    const QString m_token;
    const QString m_incoming;
    const QString m_aside;
};

} // namespace

namespace FileSwap {

void run(Database& db, const QString& picked, RegisterSwap::Host& host,
         const DurableFile::Progress& progress) {
    Swap(db, picked, host, progress).run();
}

QString asideName(const QString& livePath, const QString& token) {
    return livePath + QLatin1Char('.') + token + QStringLiteral(".aside");
}

QString incomingName(const QString& livePath, const QString& token) {
    return livePath + QLatin1Char('.') + token + QStringLiteral(".incoming");
}

Recovered recover(const QString& livePath) {
    const QFileInfoList asides = leftovers(livePath, QStringLiteral("aside"));
    const QFileInfoList incoming = leftovers(livePath, QStringLiteral("incoming*"));
    Recovered outcome = incoming.isEmpty() ? Recovered::Nothing : Recovered::Untouched;
    if (!asides.isEmpty()) {
        // The live file is the restored copy once it is there and whole; else the newest
        // set-aside register goes back.
        const bool restored =
            QFileInfo(livePath).isFile() && RegisterCheck::problem(livePath).isEmpty();
        int from = 0;
        if (!restored) {
            try {
                SettledCopy::removeSideFiles(livePath);
                DurableFile::renameReplacing(asides.first().absoluteFilePath(), livePath);
                from = 1;
            } catch (const FileError&) {
                return Recovered::Nothing; // leave every file as it is for the next start
            }
        }
        for (int i = from; i < asides.size(); ++i)
            DurableFile::remove(asides.at(i).absoluteFilePath());
        outcome = restored ? Recovered::Restored : Recovered::PutBack;
    }
    for (const QFileInfo& file : incoming)
        DurableFile::remove(file.absoluteFilePath());
    DurableFile::flushFolder(folderOf(livePath));
    return outcome;
}

} // namespace FileSwap
