#include "store/CLocalDatabase.h"
#include "api/KessaLog.h"

#include "api/CMessageBroker.h"
#include "KessaEvents.h"

#include <QDebug>
#include <QSqlQuery>

#include <unistd.h>

#include <atomic>
#include <set>
#include <vector>

namespace kessa {

namespace {

// A number per thread that is never reused, unlike a thread's address.
uint64_t threadToken()
{
    static std::atomic<uint64_t> counter{0};
    thread_local const uint64_t token = ++counter;
    return token;
}

std::atomic<uint64_t> g_connectionSerial{0};

// Every store alive, so that a thread that ends closes its connections in
// each of them. Never freed: threads may end during the process's exit.
std::mutex& storesLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
std::set<CLocalDatabase*>& liveStores()
{
    static auto* stores = new std::set<CLocalDatabase*>;
    return *stores;
}

// Qt's list of named connections is taken one call at a time: its own lock
// is invisible to ThreadSanitizer, and a connection closed by an ending
// thread would otherwise race with the others' look-ups in its eyes.
std::mutex& connectionListLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

QSqlDatabase addConnection(const QString& name)
{
    std::lock_guard<std::mutex> lock(connectionListLock());
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
}

QSqlDatabase findConnection(const QString& name)
{
    std::lock_guard<std::mutex> lock(connectionListLock());
    return QSqlDatabase::database(name, false);
}

void removeConnection(const QString& name)
{
    std::lock_guard<std::mutex> lock(connectionListLock());
    QSqlDatabase::removeDatabase(name);
}

// Closes a thread's connections in every store when the thread ends. Its
// destructor runs before Qt's own per-thread data of the thread goes.
struct ThreadEndWatch {
    uint64_t token = 0;
    ~ThreadEndWatch()
    {
        std::lock_guard<std::mutex> lock(storesLock());
        for (CLocalDatabase* store : liveStores())
            store->closeThreadConnection(token);
    }
};

// Called by a thread when it opens a connection. Not for the main thread:
// its thread-local objects go at exit, before the stores' own shutdown that
// closes its connections.
void watchThreadEnd(uint64_t token)
{
    if (gettid() == getpid())
        return;
    thread_local ThreadEndWatch watch;
    watch.token = token;
}

constexpr int kSqliteConstraintUnique = 2067;      // SQLITE_CONSTRAINT_UNIQUE
constexpr int kSqliteConstraintPrimaryKey = 1555;  // SQLITE_CONSTRAINT_PRIMARYKEY

thread_local int t_deferrals = 0;
thread_local std::vector<QByteArray> t_deferredErrors;

void raiseNow(const QByteArray& text)
{
    CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MESSAGE, KESSA_MESSAGE_DB_ERROR, 0, 0, 0,
                                           reinterpret_cast<intptr_t>(text.constData()), 0, 0);
}

} // namespace

CLocalDatabase::CLocalDatabase(const QString& connectionName)
    : m_name(connectionName)
{
    std::lock_guard<std::mutex> lock(storesLock());
    liveStores().insert(this);
}

CLocalDatabase::~CLocalDatabase()
{
    {
        std::lock_guard<std::mutex> lock(storesLock());
        liveStores().erase(this);
    }
    closeFile();
}

void CLocalDatabase::closeThreadConnection(uint64_t threadToken)
{
    QMutexLocker locker(&m_lock);
    auto it = m_connections.find(threadToken);
    if (it == m_connections.end())
        return;
    removeConnection(it->second);
    m_connections.erase(it);
}

QString CLocalDatabase::filePath() const
{
    QMutexLocker locker(&m_lock);
    return m_path;
}

bool CLocalDatabase::isOpen() const
{
    QMutexLocker locker(&m_lock);
    return m_open;
}

QString CLocalDatabase::lastOpenError() const
{
    QMutexLocker locker(&m_lock);
    return m_openError;
}

QSqlDatabase CLocalDatabase::openConnection(const QString& name, QString* error) const
{
    QSqlDatabase db = addConnection(name);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return db;
    }
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return db;
}

bool CLocalDatabase::openFile(const QString& path)
{
    closeFile();
    QString error;
    {
        QMutexLocker locker(&m_lock);
        m_path = path;
        m_openError.clear();
        const QString name = m_name + QLatin1Char('#') + QString::number(++g_connectionSerial);
        QSqlDatabase db = openConnection(name, &error);
        if (db.isOpen()) {
            m_open = true;
            m_connections[threadToken()] = name;
            watchThreadEnd(threadToken());
            return true;
        }
        db = QSqlDatabase();
        removeConnection(name);
        m_openError = error.isEmpty() ? QStringLiteral("unable to open database file") : error;
        error = m_openError;
    }
    KESSA_WARN() << "CLocalDatabase:" << m_name << "cannot open" << path << ":" << error;
    raiseDatabaseError(error);
    return false;
}

void CLocalDatabase::closeFile()
{
    QMutexLocker locker(&m_lock);
    // Removing a connection closes it, whichever thread opened it.
    for (const auto& entry : m_connections)
        removeConnection(entry.second);
    m_connections.clear();
    m_open = false;
}

QSqlDatabase CLocalDatabase::connection()
{
    QMutexLocker locker(&m_lock);
    if (!m_open)
        return QSqlDatabase();
    const uint64_t token = threadToken();
    auto it = m_connections.find(token);
    if (it != m_connections.end())
        return findConnection(it->second);
    const QString name = m_name + QLatin1Char('#') + QString::number(++g_connectionSerial);
    QString error;
    QSqlDatabase db = openConnection(name, &error);
    if (!db.isOpen()) {
        KESSA_WARN() << "CLocalDatabase:" << m_name << "connection failed:" << error;
        db = QSqlDatabase();
        removeConnection(name);
        return QSqlDatabase();
    }
    m_connections[token] = name;
    watchThreadEnd(token);
    return db;
}

bool CLocalDatabase::isUniqueViolation(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code == kSqliteConstraintUnique || code == kSqliteConstraintPrimaryKey);
}

void CLocalDatabase::raiseDatabaseError(const QString& text)
{
    if (t_deferrals > 0)
        t_deferredErrors.push_back(text.toLocal8Bit());
    else
        raiseNow(text.toLocal8Bit());
}

CDatabaseErrorDeferral::CDatabaseErrorDeferral()
{
    ++t_deferrals;
}

CDatabaseErrorDeferral::~CDatabaseErrorDeferral()
{
    if (--t_deferrals > 0)
        return;
    std::vector<QByteArray> held;
    held.swap(t_deferredErrors);
    for (const QByteArray& text : held)
        raiseNow(text);
}

} // namespace kessa
