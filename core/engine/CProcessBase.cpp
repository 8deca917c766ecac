/*
 * Gives a worker thread its message loop: PostMessage queues an envelope from whichever thread
 * calls it, and run takes one at a time and passes it to the handler for its kind, or to
 * HandleMessage in a router. A request sent with SendMessage is kept in m_pending under an id; the
 * answer brings that id back, and both then reach HandleResponse together. The owner calls
 * StopThread before deleting the worker, as the destructor waits for the thread without limit.
 */
#include "engine/CProcessBase.h"
#include "api/KessaLog.h"

#include <QDebug>

namespace kessa {

namespace {
constexpr int kDefaultStopMs = 5000;
}

CProcessBase::CProcessBase(CProcessBase* parent, bool isRouter)
    : m_parent(parent)
    , m_isRouter(isRouter)
{
}

CProcessBase::~CProcessBase()
{
    WaitEnded();
    m_queue.clear();
    m_pending.clear();
    m_remembered.clear();
}

void CProcessBase::StartThread(QThread::Priority priority)
{
    start(priority);
}

void CProcessBase::StopThread(int ms)
{
    // The flag is set before the wake: a worker woken first could find it still clear and go back
    // to sleep.
    m_stop.store(true, std::memory_order_release);
    m_queue.wake();
    if (ms < 0)
        ms = kDefaultStopMs;
    if (!m_end.waitFor(*this, ms)) {
        KESSA_WARN() << "CProcessBase::StopThread: worker still busy after" << ms << "ms";
        exit(0);
    }
}

void CProcessBase::WaitEnded()
{
    m_end.join(*this, 0, "CProcessBase");
}

int CProcessBase::HandleMessage(const LogicMsgEnvelope&) { return 0; }
int CProcessBase::HandleRequest(const LogicMsgEnvelope&) { return 0; }
int CProcessBase::HandleNotify(const LogicMsgEnvelope&) { return 0; }
int CProcessBase::HandleResponse(const LogicMsgEnvelope&, const LogicMsgEnvelope&) { return 0; }

int CProcessBase::PostMessage(const LogicMsgEnvelope& envelope)
{
    m_queue.push(envelope);
    return 0;
}

int CProcessBase::SendMessage(LogicMsgEnvelope& envelope, CProcessBase* target)
{
    if (!target)
        target = m_parent;
    if (!target)
        return -1;
    // The request is stored before it is posted, because the target's thread may answer before
    // PostMessage returns. The id goes into the caller's envelope too, so the stored and the sent
    // copy match.
    if (envelope.msg.kind == LOGIC_MSG_REQUEST)
        m_pending.addWith([&](int32_t id) {
            envelope.msg.sequenceId = id;
            return envelope;
        });
    return target->PostMessage(envelope);
}

int CProcessBase::TakePendingRequest(int32_t sequenceId, LogicMsgEnvelope& out)
{
    return m_pending.take(sequenceId, out) ? 0 : -1;
}

int CProcessBase::RememberRequest(const LogicMsgEnvelope& envelope)
{
    return m_remembered.add(envelope);
}

int CProcessBase::TakeRememberedRequest(int32_t key, LogicMsgEnvelope& out)
{
    return m_remembered.take(key, out) ? 0 : -1;
}

void CProcessBase::MakeAnswer(const LogicMsgEnvelope& request, LogicMsgEnvelope& answer, int result)
{
    // The sequenceId comes along with the copied msg and lets the sender match the answer.
    // Clearing comes first, so request and answer must be two different envelopes.
    answer = LogicMsgEnvelope{};
    answer.msg = request.msg;
    answer.sourceModule = request.destModule;
    answer.destModule = request.sourceModule;
    answer.msg.kind = LOGIC_MSG_ANSWER;
    answer.msg.result = result;
}

LogicMsgEnvelope CProcessBase::MakeNotify(int type, int deviceId, int sourceModule, int destModule)
{
    LogicMsgEnvelope e{};
    e.msg.type = type;
    e.msg.kind = LOGIC_MSG_NOTIFICATION;
    e.msg.deviceId = deviceId;
    e.sourceModule = sourceModule;
    e.destModule = destModule;
    return e;
}

int CProcessBase::ProcessMessage()
{
    LogicMsgEnvelope envelope;
    if (!m_queue.pop(envelope))
        return 1;
    if (m_isRouter)
        HandleMessage(envelope);
    else
        DispatchByKind(envelope, true);
    return 0;
}

void CProcessBase::DispatchByKind(const LogicMsgEnvelope& envelope, bool answerFailures)
{
    switch (envelope.msg.kind) {
    case LOGIC_MSG_REQUEST: {
        const int result = HandleRequest(envelope);
        if (result != 0 && answerFailures && m_parent) {
            LogicMsgEnvelope answer;
            MakeAnswer(envelope, answer, result);
            m_parent->PostMessage(answer);
        }
        break;
    }
    case LOGIC_MSG_ANSWER: {
        LogicMsgEnvelope request;
        // An answer whose id is not pending is dropped.
        if (TakePendingRequest(envelope.msg.sequenceId, request) == 0)
            HandleResponse(envelope, request);
        break;
    }
    case LOGIC_MSG_NOTIFICATION:
        HandleNotify(envelope);
        break;
    default:
        break;
    }
}

void CProcessBase::run()
{
    // The flag is read between messages, so one being handled is finished and those still queued
    // stay unserved.
    while (!m_stop.load(std::memory_order_acquire)) {
        if (ProcessMessage() != 0)
            m_queue.wait();
    }
    m_end.mark();
}

} // namespace kessa
