// The client's own log: every local operation and every alarm the program
// receives becomes a row of the logged-in user's "logs.db" (SQLite).
// Writers on any thread hand records to a bounded queue; one thread of the
// manager inserts them. The log page reads rows back on the GUI thread,
// a page at a time or all rows of a span for export, through a connection
// of its own.
#pragma once

#include "KessaClient.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

class CSqlLogManager : public QThread
{
    Q_OBJECT

public:
    static constexpr int kQueueLimit = 100000;
    static constexpr int kDefaultSavingDays = 30;

    // The manager of the user logged in now, created on first use.
    static CSqlLogManager* Instance();
    static void UnInstance();
    static CSqlLogManager* existing();

    // "<application folder>/data/users/<name>/logs.db" for a local account,
    // ".../data/cloudusers/<name>/logs.db" for a cloud account; empty for a
    // name that is no safe folder name.
    static QString userLogFile(const QString& applicationFolder, const QString& user, int accountKind);

    // A manager of the given file (empty: no file, the open fails); starts
    // its thread. Instance() builds it from the logged-in user.
    explicit CSqlLogManager(const QString& file);
    // Writes what is still queued, then waits for the thread.
    ~CSqlLogManager() override;

    QString file() const { return m_file; }

    // Copies the record to the queue: 1; -1 once the file failed to open or
    // when the queue holds kQueueLimit records. Any thread.
    int appendLog(Kessa_LogInfo info);
    // Rows older than the newest row's time less these days are purged.
    void setLogSavingDays(int days);
    int logSavingDays() const;

    // True once the open attempt has ended (opened or failed).
    bool openAttemptEnded() const;
    bool isOpened() const;
    // Records waiting for the writer (tests).
    int queuedCount() const;

    // GUI thread. table 0 operations, 1 alarms; subType 0 for all;
    // direction 0 first, 1 previous, 2 next page.
    void queryLogInfo(int pageSize, const QDateTime& begin, const QDateTime& end, int table, int subType,
                      int reserved, int direction);
    void backupLogInfo(const QDateTime& begin, const QDateTime& end, int table, int subType, int reserved);

signals:
    void queryLogInfoResult(Kessa_LogInfo info);
    void getQueryLogInfoNumResult(int page, int count, int firstId, int lastId);
    void emitCreateExcel();
    void emitGetBackupLogInfo(Kessa_LogInfo info, int row);
    void emitCloseExcel();
    // The open attempt ended; a purge ran (after the records queued before it).
    void opened(bool ok);
    void purged();

protected:
    void run() override;

private:
    bool openFile();
    bool insert(const Kessa_LogInfo& info);
    void writeBatch(const QList<Kessa_LogInfo>& batch);
    void purge();
    bool openQueryConnection();

    const QString m_file;
    const QString m_connection;       // the writer's
    const QString m_queryConnection;  // the GUI thread's

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QList<Kessa_LogInfo> m_queue;
    bool m_openEnded = false;
    bool m_opened = false;
    bool m_stop = false;
    bool m_purgePending = false;
    int m_savingDays = kDefaultSavingDays;

    // Paging state: GUI thread only.
    int m_table = -1;
    int m_page = 0;
    QVector<int> m_firstIds;
    QVector<int> m_lastIds;
    bool m_queryOpened = false;

    static CSqlLogManager* s_instance;
};
