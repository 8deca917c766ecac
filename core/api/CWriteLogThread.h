// The core's error log: one text file per run. Callers only queue a line;
// the writer's own thread appends the lines to the file.
#pragma once

#include "engine/ThreadEnd.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace kessa {

class CWriteLogThread : public QThread
{
    Q_OBJECT
public:
    // Created and started on the first call.
    static CWriteLogThread* Instance();
    // Writes what is still queued, ends the thread and deletes the writer.
    static void UnInstance();

    // Queues one line; returns at once. Any thread.
    void addLine(const QString& line);

    // Full path of this run's log file.
    QString filePath() const { return m_path; }

protected:
    void run() override;

private:
    CWriteLogThread();
    ~CWriteLogThread() override;
    void writeLine(const QString& line);

    std::atomic<bool> m_stop{false};
    std::deque<QString> m_queue;
    std::mutex m_lock;
    std::condition_variable m_wake;
    QString m_path;
    ThreadEnd m_end;
};

} // namespace kessa
