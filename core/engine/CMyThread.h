// The core's general-purpose thread: runs one stored function once with one
// user pointer. Loops live in the stored functions, which watch their
// owners' stop flags.
#pragma once

#include "engine/ThreadEnd.h"

#include <QThread>

#include <atomic>

namespace kessa {

class CMyThread : public QThread
{
    Q_OBJECT
public:
    using Function = void (*)(void*);

    explicit CMyThread(QObject* parent = nullptr);
    static CMyThread* createDefault();
    // Owners stop their loop and wait first; a thread still running here is
    // asked to leave its event loop, logged as late and waited for.
    ~CMyThread() override;

    void setFunction(Function function, void* user);

    // Waits for the stored function to return (-1: no limit); true when it has.
    bool waitFinished(int ms = -1) { return m_end.waitFor(*this, ms); }

protected:
    void run() override;

private:
    std::atomic<Function> m_function{nullptr};
    std::atomic<void*> m_user{nullptr};
    ThreadEnd m_end;
};

} // namespace kessa
