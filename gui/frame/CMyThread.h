// A thread that runs one plain function with one object pointer, for pages
// that do a piece of work in the background. The function loops until its
// owner's stop flag is set, or until stopRequested() says the thread is
// being destroyed; sleepMs() ends early in that case. Destroying the
// object asks the function to stop and waits for it (a running QThread
// must never be destroyed).
#pragma once

#include <QThread>

#include <condition_variable>
#include <mutex>

class CMyThread : public QThread
{
    Q_OBJECT

public:
    typedef void (*RunFunction)(void* object);

    explicit CMyThread(QObject* parent = nullptr);
    ~CMyThread() override;

    void setRunFunction(RunFunction function, void* object);

    // Inside a run function: true once the thread running it is asked to
    // stop (its CMyThread is being destroyed).
    static bool stopRequested();
    // Sleeps the calling thread for ms milliseconds; on a CMyThread it
    // wakes at once when the thread is asked to stop.
    static void sleepMs(int ms);

protected:
    void run() override;

private:
    void requestStop();

    // Standard primitives: the sanitizers see their waits and wake-ups.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_ran = false;   // set by the body's last step, under m_mutex
    RunFunction m_function = nullptr;
    void* m_object = nullptr;
};
