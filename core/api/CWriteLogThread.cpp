/*
 * Lines pass from any caller through a locked queue to one writer thread, which appends them to a
 * file named after the moment the writer was created. Instance() creates and starts that writer;
 * UnInstance() detaches it, lets it drain the queue and deletes it. The queue and the stop flag
 * share m_lock, and m_wake tells the thread that either has changed.
 */
#include "api/CWriteLogThread.h"

#include "store/CCoreSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace kessa {

namespace {

std::mutex g_instanceMutex;
CWriteLogThread* g_instance = nullptr;

const char* const kFirstLine = "--------------------->Norla Error Info Start<----------------------";

} // namespace

CWriteLogThread* CWriteLogThread::Instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new CWriteLogThread();
    return g_instance;
}

void CWriteLogThread::UnInstance()
{
    CWriteLogThread* writer;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        // The pointer is taken out under the lock but deleted outside it, so the wait for the
        // thread does not block Instance(). A later Instance() call starts a new writer with a new
        // file name.
        writer = g_instance;
        g_instance = nullptr;
    }
    delete writer;
}

CWriteLogThread::CWriteLogThread()
{
    const QString stamp = QDateTime::currentDateTimeUtc().toLocalTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
    const QString folder = CCoreSettings::applicationFolder() + QStringLiteral("/ErrorLog/");
    QDir().mkpath(folder);
    m_path = folder + QStringLiteral("Norla_Error_Log_") + stamp + QStringLiteral(".txt");
    // The path and this first line are set before start(), while no other thread can see the
    // object, so neither needs the lock and the heading precedes all queued lines.
    m_queue.push_back(QString::fromLatin1(kFirstLine));
    start(QThread::InheritPriority);
}

CWriteLogThread::~CWriteLogThread()
{
    {
        // Setting the flag under the lock keeps it from falling between the thread's test of
        // m_stop and its wait, where the wake-up would be lost and the thread would sleep on.
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_end.join(*this, 10000, "CWriteLogThread");
}

void CWriteLogThread::addLine(const QString& line)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.push_back(line);
    }
    m_wake.notify_one();
}

void CWriteLogThread::run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        if (m_queue.empty()) {
            // The queue is drained before the thread ends, so the last
            // lines of a run reach the file.
            if (m_stop)
                break;
            // The wait releases the lock while sleeping. The loop then tests the queue again,
            // which also covers a wake-up without a new line.
            m_wake.wait(lock);
            continue;
        }
        const QString line = m_queue.front();
        m_queue.pop_front();
        // The file is written without the lock, so addLine() does not wait for the disk. Order is
        // kept because this thread alone takes lines out.
        lock.unlock();
        writeLine(line);
        lock.lock();
    }
    lock.unlock();
    m_end.mark();
}

void CWriteLogThread::writeLine(const QString& line)
{
    QFile file(m_path);
    // A file that cannot be opened loses the line; the log has no other place to report to.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return;
    // The file is not opened in text mode, so the line ending is written exactly as given here.
    // Closing after each line hands it to the system at once instead of leaving it in Qt's buffer.
    file.write((line + QStringLiteral("\r\n")).toLocal8Bit());
    file.close();
}

} // namespace kessa
