#pragma once
// On a register that announces changes (a server): notices within seconds that the
// connection dropped, opens it again, and reads the lists again at the first moment that
// loses nothing: at once when nobody edits, after the save or cancel when someone does.
// Tells the window, in words for the status bar, while the lists may be behind.
#include <QObject>
#include <QTimer>

class Database;

class RegisterWatch : public QObject {
    Q_OBJECT
public:
    // What the watch reads again.
    class Lists {
    public:
        virtual ~Lists() = default;
        // A row being typed that a read would throw away.
        virtual bool editing() const = 0;
        // Reads the next list again, the most looked-at first; false once every open list
        // has been read since the last call that returned false.
        virtual bool readNext() = 0;
    };

    static const QString StaleText;
    static const QString LostText;

    RegisterWatch(Database& db, Lists& lists, QObject* parent = nullptr);

    // Starts the periodic look at the connection; nothing on a register no one else writes.
    void start();
    // The lists missed a change: read again as soon as that loses nothing.
    void markStale();
    bool isStale() const { return m_stale; }
    // The status bar's words now; empty while the lists show the register.
    QString text() const;
    // One look now, as the timer takes it.
    void look();

    static int periodMs;

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    bool connectionStands();
    void readIfQuiet();
    void publish();

    Database& m_db;
    Lists& m_lists;
    QTimer m_timer;
    bool m_stale = false;
    bool m_lost = false;
    QString m_shown;
};
