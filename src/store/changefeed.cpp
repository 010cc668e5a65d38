/*
 * Turns the server's notifications on the change channel into Change values for the rest of the
 * program. listen() subscribes the current driver and routes its notification signal to
 * received(). received() drops other channels and this program's own notifications, then hands the
 * payload to parse(). A payload reads table:kind:key with an optional :contract, or starts with
 * "*" for a whole register put back.
 */
#include "store/changefeed.h"

#include "store/backend.h"
#include "store/database.h"
#include "store/postgres/serverschema.h"

#include <QStringList>

ChangeFeed::ChangeFeed(Database& db, QObject* parent) : QObject(parent), m_db(db) {}

void ChangeFeed::listen() {
    if (!m_db.isOpen())
        return;
    if (!Backend::of(m_db.connection()).announcesChanges())
        return;
    QSqlDriver* driver = m_db.connection().driver();
    // Cutting the earlier signal connection first keeps a second call from delivering each
    // notification twice.
    disconnect(m_connection);
    if (!driver->subscribedToNotifications().contains(ServerSchema::ChangeChannel))
        driver->subscribeToNotification(ServerSchema::ChangeChannel);
    m_connection = connect(driver, &QSqlDriver::notification, this, &ChangeFeed::received);
}

std::optional<ChangeFeed::Change> ChangeFeed::parse(const QString& payload) {
    const QStringList parts = payload.split(u':');
    if (parts.size() < 3)
        return std::nullopt;
    if (parts[0] == QLatin1String("*"))
        return Change{parts[0], u'R', {}, {}};
    bool number = false;
    // For "contract:U:42:7" the key is 42 and the contract 7, while "contract:U:x" fails here and
    // gives nothing.
    const qlonglong key = parts[2].toLongLong(&number);
    if (!number || parts[1].size() != 1)
        return std::nullopt;
    Change change{parts[0], parts[1].at(0), key, {}};
    if (parts.size() > 3 && !parts[3].isEmpty())
        change.contract = parts[3].toLongLong();
    return change;
}

// The program's own writes are in its rows already.
void ChangeFeed::received(const QString& name, QSqlDriver::NotificationSource source,
                          const QVariant& payload) {
    if (name != ServerSchema::ChangeChannel || source == QSqlDriver::SelfSource)
        return;
    if (const auto change = parse(payload.toString()))
        Q_EMIT changed(*change);
}
