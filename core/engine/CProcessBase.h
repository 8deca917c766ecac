// The base of every worker of the device engine: a thread with a private
// queue of envelopes, served one at a time in arrival order. Requests a
// worker sends are remembered until their answer comes back.
#pragma once

#include "api/LogicMsg.h"
#include "engine/KeyedTable.h"
#include "engine/MessageQueue.h"
#include "engine/ThreadEnd.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace kessa {

class CProcessBase : public QThread
{
public:
    CProcessBase(CProcessBase* parent, bool isRouter);
    // Does not stop the thread; the owner stops it first. A thread that is
    // still running is waited for, never destroyed running.
    ~CProcessBase() override;

    virtual void StartThread(QThread::Priority priority);
    // Sets the stop flag and waits up to ms (-1: 5,000 ms). A thread that has
    // not ended by then is logged and asked to leave; the owner waits for its
    // end with WaitEnded before deleting it.
    virtual void StopThread(int ms);
    virtual int HandleMessage(const LogicMsgEnvelope& envelope);
    virtual int HandleRequest(const LogicMsgEnvelope& envelope);
    virtual int HandleNotify(const LogicMsgEnvelope& envelope);
    virtual int HandleResponse(const LogicMsgEnvelope& answer, const LogicMsgEnvelope& request);

    int PostMessage(const LogicMsgEnvelope& envelope);
    int SendMessage(LogicMsgEnvelope& envelope, CProcessBase* target = nullptr);
    int TakePendingRequest(int32_t sequenceId, LogicMsgEnvelope& out);
    int RememberRequest(const LogicMsgEnvelope& envelope);
    int TakeRememberedRequest(int32_t key, LogicMsgEnvelope& out);
    static void MakeAnswer(const LogicMsgEnvelope& request, LogicMsgEnvelope& answer, int result);
    // A notification about deviceId from one module to another, all else zero.
    static LogicMsgEnvelope MakeNotify(int type, int deviceId, int sourceModule, int destModule);
    int ProcessMessage();

    // Blocks until the thread body has ended (no limit).
    void WaitEnded();

    CProcessBase* parentProcess() const { return m_parent; }
    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }
    std::size_t queuedCount() const { return m_queue.size(); }

protected:
    void run() override;
    // Hands a message to its handler by its kind; a request whose handler
    // fails is answered to the parent when answerFailures.
    void DispatchByKind(const LogicMsgEnvelope& envelope, bool answerFailures);

private:
    std::atomic<bool> m_stop{false};
    CProcessBase* m_parent;
    const bool m_isRouter;
    MessageQueue<LogicMsgEnvelope> m_queue;
    KeyedTable<LogicMsgEnvelope> m_pending;
    KeyedTable<LogicMsgEnvelope> m_remembered;
    ThreadEnd m_end;
};

} // namespace kessa
