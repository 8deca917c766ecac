/*
 * Runs one stored function on its own thread and marks the thread's end afterwards, which is what
 * the destructor and waitFinished wait for.
 */
#include "engine/CMyThread.h"

namespace kessa {

CMyThread::CMyThread(QObject* parent)
    : QThread(parent)
{
}

CMyThread* CMyThread::createDefault()
{
    return new CMyThread(nullptr);
}

CMyThread::~CMyThread()
{
    if (isRunning()) {
        exit(0);
        m_end.join(*this, 0, "CMyThread");
    } else {
        // Ended already: this wait orders its last writes before the delete.
        m_end.waitFor(*this, 0);
    }
    m_function = nullptr;
    m_user = nullptr;
}

void CMyThread::setFunction(Function function, void* user)
{
    m_function = function;
    m_user = user;
}

void CMyThread::run()
{
    // Read once, so the null test and the call use the same pointer.
    const Function function = m_function;
    if (function)
        function(m_user);
    m_end.mark();
}

} // namespace kessa
