// The frame every local store stands on: one SQLite file reached through
// QtSql. A Qt connection may only be used by the thread that opened it, so
// each thread gets its own connection to the file, opened on first use; the
// store's own lock keeps its statements one at a time. A thread's
// connections are closed when it ends. Every connection has
// a busy time-out and runs in WAL mode with synchronous=NORMAL.
#ifndef KESSA_CLOCALDATABASE_H
#define KESSA_CLOCALDATABASE_H

#include <QMutexLocker>
#include <mutex>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <cstdint>
#include <map>

namespace kessa {

class CLocalDatabase : public QObject
{
    Q_OBJECT
public:
    // Milliseconds a statement waits for another connection's lock.
    static constexpr int kBusyTimeoutMs = 5000;

    explicit CLocalDatabase(const QString& connectionName);
    ~CLocalDatabase() override;

    QString connectionName() const { return m_name; }
    QString filePath() const;
    bool isOpen() const;
    QString lastOpenError() const;

    // Opens the file (closing an earlier one). A file that cannot be opened
    // raises KESSA_MESSAGE_DB_ERROR with the driver's text and leaves the
    // store closed: every later statement fails.
    bool openFile(const QString& path);
    // Closes every thread's connection.
    void closeFile();
    // Closes the connection of a thread that has ended (its token).
    void closeThreadConnection(uint64_t threadToken);

    // The calling thread's connection; invalid while closed.
    QSqlDatabase connection();

    // SQLite's extended code for a UNIQUE constraint failure.
    static bool isUniqueViolation(const QSqlError& error);

    // KESSA_MESSAGE_DB_ERROR: 0, 0, 0, the text (valid during the call), 0, 0.
    // Held back while a CDatabaseErrorDeferral lives on the calling thread.
    static void raiseDatabaseError(const QString& text);

private:
    QSqlDatabase openConnection(const QString& name, QString* error) const;

    const QString m_name;
    mutable std::mutex m_lock;  // guards the fields below; taken for short spells only
    QString m_path;
    bool m_open = false;
    QString m_openError;
    std::map<uint64_t, QString> m_connections;  // thread token -> connection name
};

// Lives where a store may be opened under a core lock (a singleton's
// creation, the loader's data lock): the database errors of this thread are
// held back and raised when the outermost deferral ends, after those locks
// are released, since the GUI's callback may call any export.
class CDatabaseErrorDeferral
{
public:
    CDatabaseErrorDeferral();
    ~CDatabaseErrorDeferral();
    CDatabaseErrorDeferral(const CDatabaseErrorDeferral&) = delete;
    CDatabaseErrorDeferral& operator=(const CDatabaseErrorDeferral&) = delete;
};

} // namespace kessa

#endif
