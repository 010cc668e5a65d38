/*
 * Holds the program's one named Qt SQL connection to the register and sends every back-end
 * difference through Backend. forAddress() chooses the back end from the address while connecting,
 * of() from the open connection afterwards, and ofRefusal() from an error. open() and create()
 * connect, check or build the schema, and then tell the Watcher. Queries made by prepare() or
 * connection() first reopen a connection the server dropped. Refusals leave as a DataError
 * classified by raise(), and Savepoint gives all-or-nothing writes inside or outside an open
 * transaction.
 */
#include "store/database.h"

#include "store/backend.h"
#include "store/plainpasswords.h"
#include "store/registeraddress.h"
#include "store/schema.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// What the user reads for a state of the register that the store's own text, in English,
// would not explain; empty where that text says more.
QString refusalText(DataError::Category category) {
    // Any category not listed gives empty text, and raise() then falls back to the back end's own
    // refusal text.
    switch (category) {
    case DataError::Category::Gone: // a reference the store holds
        return QStringLiteral("该记录所属的合同已被其他操作员删除，无法保存。");
    case DataError::Category::Full:
        return QStringLiteral("磁盘空间不足，无法保存。");
    case DataError::Category::ReadOnly:
        return QStringLiteral("数据库文件不可写入，无法保存。");
    case DataError::Category::Conflict:
        return QStringLiteral("该记录正被其他操作员同时修改，无法保存，请重试。");
    case DataError::Category::Lost:
        return QStringLiteral("与数据库服务器的连接已断开，刚才的操作没有完成，输入的内容仍然保留。"
                              "程序将重新连接服务器，请稍后再试。");
    default:
        return {};
    }
}

} // namespace

// The UUID keeps each Database, the short-lived probe in checkFile() included, on a connection
// name of its own in Qt's registry.
Database::Database()
    : m_connectionName(QStringLiteral("qintara-") + QUuid::createUuid().toString(QUuid::Id128)) {}

Database::~Database() {
    close();
    // The handle is let go before removeDatabase, since Qt warns and keeps a connection that a
    // QSqlDatabase still refers to.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::openConnection(const QString& path) {
    close();
    const Backend& backend = Backend::forAddress(path);
    const QString driver = backend.driverName();
    // Moving between a file and a server needs the other driver, so the named connection is
    // removed and added anew; with the same driver it is reused.
    if (m_db.isValid() && m_db.driverName() != driver) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    if (!m_db.isValid())
        m_db = QSqlDatabase::addDatabase(driver, m_connectionName);
    backend.connect(m_db, path);
    // m_path is set only after connect succeeds, so a failed connect leaves it empty and
    // reopenIfLost() does nothing.
    m_path = path;
}

void Database::open(const QString& path) {
    openVerified(path);
    // A register made by an earlier version gets the text index, the covering indexes and the
    // views that use them once, whether it is opened at start or brought back by a restore.
    Schema::addTextIndex(m_db);
    Schema::upgrade(m_db);
    PlainPasswords::hashAll(m_db);
    // The version is recorded only after the schema steps and the password hashing have run.
    Schema::recordVersion(m_db);
    if (m_watcher)
        m_watcher->connected();
}

void Database::openVerified(const QString& path) {
    // A missing register is reported before any connection is made to it.
    if (!Backend::forAddress(path).exists(path))
        throw DataError(QStringLiteral("数据库文件 %1 不存在").arg(path));
    openConnection(path);
    try {
        verifySchema();
    } catch (...) {
        // A connection to something that is not a usable register is closed, and m_path cleared,
        // before the error goes on.
        close();
        throw;
    }
}

void Database::create(const QString& path) {
    const Backend& backend = Backend::forAddress(path);
    backend.makeRoom(path);
    openConnection(path);
    // An address that already holds a register is refused rather than overwritten.
    if (Schema::holdsRegister(m_db)) {
        close();
        throw DataError(
            QStringLiteral("%1 中已有合同数据，不会覆盖").arg(backend.registerPlace(path)));
    }
    try {
        Schema::create(m_db);
        // Password is NULL, so hashAll() below finds this operator without a hash and gives it the
        // hash of an empty text.
        QSqlQuery q = prepare(QStringLiteral("INSERT INTO Operator (OperatorName, 增加, 删除, "
                                             "修改, 用户权限设置, 数据备份, 数据恢复, "
                                             "k1, Password, 审核, 收款管理, 付款管理) VALUES "
                                             "('管理员', 1, 1, 1, 1, 1, 1, 1, NULL, 1, 1, 1)"));
        exec(q);
        PlainPasswords::hashAll(m_db);
    } catch (...) {
        // A half-built register is closed and handed to the back end to discard, so no partial
        // schema stays behind.
        close();
        backend.discard(path);
        throw;
    }
}

void Database::verifySchema() {
    const Backend& backend = Backend::of(m_db);
    QSqlQuery q(m_db);
    if (!q.exec(Schema::objectsQuery(m_db)))
        throw DataError(backend.unreadable(m_path, q.lastError()));
    QStringList tables, views;
    while (q.next())
        (q.value(0).toString() == QLatin1String("view") ? views : tables)
            << q.value(1).toString().toLower();
    auto missing = [](const QStringList& need, const QStringList& have) {
        for (const QString& name : need)
            if (!have.contains(name.toLower()))
                return name;
        return QString();
    };
    // a register of a newer program is told as such, whatever else its schema holds or lacks
    if (tables.contains(QStringLiteral("compact")))
        if (const QString newer = Schema::newerProblem(Schema::storedVersion(m_db));
            !newer.isEmpty())
            throw DataError(
                QStringLiteral("无法打开%1：%2").arg(backend.openingPlace(m_path), newer));
    // Tables are checked before views, and only the first missing name is reported, e.g. a missing
    // table hides a missing view.
    QString gone = missing(Schema::requiredTables(), tables);
    if (gone.isEmpty())
        gone = missing(Schema::requiredViews(), views);
    if (!gone.isEmpty())
        throw DataError(
            QStringLiteral("%1 不是合同数据库：缺少 %2").arg(backend.registerPlace(m_path), gone));
}

QString Database::checkFile(const QString& path) {
    try {
        Database probe;
        probe.openVerified(path); // a check never changes the file
        return {};
    } catch (const DataError& e) {
        return e.text();
    }
}

void Database::close() {
    // m_db is still invalid before the first open, so it is checked before use.
    if (m_db.isValid() && m_db.isOpen())
        m_db.close();
    m_path.clear();
}

bool Database::isOpen() const {
    return m_db.isValid() && m_db.isOpen();
}

bool Database::inTransaction(const QSqlDatabase& db) {
    return Backend::of(db).inTransaction(db);
}

QSqlDatabase& Database::connection() {
    reopenIfLost();
    return m_db;
}

// A connection the server dropped is opened anew by the next command that uses it; the
// command that met the break has failed, and with it any transaction it was in.
void Database::reopenIfLost() {
    // An empty path means nothing is open, since close() clears it; m_reopening stops a nested
    // call while a reconnect is under way.
    if (m_path.isEmpty() || m_reopening)
        return;
    const Backend& backend = Backend::of(m_db);
    if (m_db.isOpen() && backend.isAlive(m_db))
        return;
    m_reopening = true;
    m_db.close();
    try {
        backend.connect(m_db, m_path);
    } catch (...) {
        // The flag is cleared on failure and m_path kept, so the next command tries to reconnect
        // again.
        m_reopening = false;
        throw;
    }
    m_reopening = false;
    if (m_watcher) {
        // Session state is rebuilt by connected() before reopened() deals with what was missed.
        m_watcher->connected();
        m_watcher->reopened();
    }
}

bool Database::idle() const {
    if (m_reopening)
        return false;
    if (!m_db.isOpen())
        return true;
    const Backend& backend = Backend::of(m_db);
    // A dropped connection has no transaction left, so it counts as idle.
    return !backend.isAlive(m_db) || !backend.inTransaction(m_db);
}

bool Database::announcesChanges() const {
    return m_db.isValid() && Backend::of(m_db).announcesChanges();
}

QSqlQuery Database::prepare(const QString& sql) {
    reopenIfLost();
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        raise(q.lastError());
    return q;
}

void Database::exec(QSqlQuery& query) {
    if (!query.exec())
        raise(query.lastError());
}

QVariant Database::insert(QSqlQuery& query) {
    exec(query);
    // A file back end gives the key through lastInsertId() instead.
    if (query.isSelect()) // PostgreSQL hands the key back as a row
        return query.next() ? query.value(0) : QVariant();
    return query.lastInsertId();
}

QString Database::quoted(const QSqlDatabase& db, const QString& name) {
    return Backend::of(db).quoted(name);
}

QString Database::returningKey(const QSqlDatabase& db, const QString& keyColumn) {
    return Backend::of(db).returningKey(keyColumn);
}

DataError::Category Database::meaning(const QSqlError& error) {
    return Backend::ofRefusal(error).meaning(error);
}

void Database::raise(const QSqlError& error) {
    const Backend& backend = Backend::ofRefusal(error);
    const DataError::Category category = backend.meaning(error);
    // Busy takes the back end's own text, and other categories take refusalText(); empty text
    // falls back to backend.refusal(), e.g. for a category refusalText() does not list.
    const QString text =
        category == DataError::Category::Busy ? backend.busyText() : refusalText(category);
    throw DataError(category, text.isEmpty() ? backend.refusal(error) : text);
}

void Database::transaction() {
    if (!m_db.transaction())
        raise(m_db.lastError());
}

void Database::commit() {
    if (!m_db.commit())
        raise(m_db.lastError());
}

void Database::rollback() {
    m_db.rollback();
}

// Whether a transaction is already open is read before anything starts: inside one a savepoint is
// set, otherwise a transaction of its own begins.
Database::Savepoint::Savepoint(QSqlDatabase& db) : m_db(db), m_nested(inTransaction(db)) {
    QSqlQuery q(m_db);
    if (!q.exec(m_nested ? QStringLiteral("SAVEPOINT qintara_write") : QStringLiteral("BEGIN")))
        raise(q.lastError());
    m_open = true;
}

Database::Savepoint::~Savepoint() {
    if (!m_open)
        return;
    QSqlQuery q(m_db);
    if (m_nested) {
        // ROLLBACK TO undoes the writes but keeps the savepoint, so RELEASE then drops it and the
        // outer transaction goes on without them.
        q.exec(QStringLiteral("ROLLBACK TO qintara_write"));
        q.exec(QStringLiteral("RELEASE qintara_write"));
    } else {
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

void Database::Savepoint::release() {
    QSqlQuery q(m_db);
    if (!q.exec(m_nested ? QStringLiteral("RELEASE qintara_write") : QStringLiteral("COMMIT")))
        raise(q.lastError());
    // m_open is cleared only on success, so writes whose release failed are still undone by the
    // destructor.
    m_open = false;
}
