#include "register/registerwatch.h"

#include "core/dataerror.h"
#include "store/database.h"

#include <QSqlQuery>

const QString RegisterWatch::StaleText = QStringLiteral("列表不是最新的：修改完成后重新读取");
const QString RegisterWatch::LostText = QStringLiteral("与服务器的连接已断开，正在重新连接…");

// A dropped connection is noticed within two looks.
int RegisterWatch::periodMs = 1000;

RegisterWatch::RegisterWatch(Database& db, Lists& lists, QObject* parent)
    : QObject(parent), m_db(db), m_lists(lists) {
    connect(&m_timer, &QTimer::timeout, this, &RegisterWatch::look);
}

void RegisterWatch::start() {
    if (m_db.announcesChanges())
        m_timer.start(periodMs);
}

void RegisterWatch::markStale() {
    m_stale = true;
    publish();
    QMetaObject::invokeMethod(this, &RegisterWatch::readIfQuiet, Qt::QueuedConnection);
}

QString RegisterWatch::text() const {
    return m_lost ? LostText : m_stale ? StaleText : QString();
}

void RegisterWatch::look() {
    if (!m_db.idle())
        return; // a write of this program is under way: it meets any break itself
    m_lost = !connectionStands();
    readIfQuiet();
    publish();
}

// A statement of its own also hands on the announcements that came meanwhile. One that
// fails has found the connection dropped; asking for the connection again opens it anew,
// which marks the lists stale (Database::Watcher::reopened).
bool RegisterWatch::connectionStands() {
    try {
        QSqlQuery ping(m_db.connection());
        if (ping.exec(QStringLiteral("SELECT 1")))
            return true;
        QSqlQuery again(m_db.connection());
        return again.exec(QStringLiteral("SELECT 1"));
    } catch (const DataError&) {
        return false; // the server is out of reach: the next look tries again
    }
}

void RegisterWatch::readIfQuiet() {
    if (!m_stale || m_lost || m_lists.editing() || !m_db.idle())
        return;
    try {
        // one list at a time, so that the window answers between them
        if (m_lists.readNext()) {
            QMetaObject::invokeMethod(this, &RegisterWatch::readIfQuiet, Qt::QueuedConnection);
            return;
        }
        m_stale = false;
    } catch (const DataError&) {
        // stays stale: the next look tries again
    }
    publish();
}

void RegisterWatch::publish() {
    const QString now = text();
    if (now == m_shown)
        return;
    m_shown = now;
    Q_EMIT textChanged(now);
}
