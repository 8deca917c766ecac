/*
 * Runs live video for the devices: opens and closes streams, takes snapshots, and switches sound,
 * colour and rendering on streams already open. Each stream is a session held under a device and
 * channel key in one map, guarded by one lock that is not recursive, so the helpers that lock for
 * themselves must be called without it. Requests and notifications come in through the routing
 * methods, and results leave as answers, notifications or raised events. Work for a device that is
 * not logged in is remembered while a login request goes out, and the login answer leads back to
 * it. The close handlers end a session's recordings before its stream.
 */
#include "engine/CMonitorMdl.h"
#include "api/KessaLog.h"

#include "KessaEvents.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "media/CDecodeChannelRegistry.h"
#include "media/COpenGLThread.h"
#include "media/CRealSession.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

namespace kessa {

namespace {

// Device states as the data centre reports them. An open asks for a login only in state 0, while a
// snapshot does so in every state other than 2.
constexpr int kOnline = 2;
constexpr int kNotLoggedIn = 0;
// Login answers after which a remembered snapshot is taken: the device was
// online already (1) or has just logged in (100).
constexpr int kLoginAlreadyOnline = 1;
// Must stay equal to CLoginDeviceMdl::kLoginDone, since the login module's answer is compared with
// it.
constexpr int kLoginDone = 100;

// Shared by every instance in the process and atomic, because it can be changed while a snapshot
// is reading it.
std::atomic<int> g_snapshotWaitMs{CMonitorMdl::kSnapshotWaitMs};
constexpr int kRenderWindows = CMessageBroker::kLiveWindows + CMessageBroker::kPlaybackWindows;
// Channels closed with their device, over the process (for the log).
std::atomic<int> g_closedChannels{0};

// Key of the session map. The colon keeps pairs apart: device 1 channel 23 gives "1:23", device 12
// channel 3 gives "12:3", and without it both would be "123".
std::string keyOf(int deviceId, int channel)
{
    return std::to_string(deviceId) + ":" + std::to_string(channel);
}

// Key for the data centre's channel state. It is built by the data centre itself and must not be
// mixed with keyOf, which serves only the session map.
QString qkeyOf(int deviceId, int channel)
{
    return CDataCenter::channelKey(deviceId, channel);
}

// The copied record is thrown away; only whether the data centre found the device counts.
bool deviceKnown(int deviceId)
{
    Kessa_DeviceInfo device;
    return CDataCenter::Instance()->copyDeviceInfo(deviceId, &device);
}

// Copies the bytes instead of casting the pointer, so the offset need not be aligned. The caller
// must keep offset + 4 within the payload, as nothing is checked here.
int32_t payloadWord(const LogicMsg& m, size_t offset)
{
    int32_t v;
    std::memcpy(&v, m.payload + offset, sizeof v);
    return v;
}

} // namespace

// A negative value restores the default bound; 0 is kept and makes a snapshot go on without
// waiting for a picture.
void CMonitorMdl::setSnapshotWaitMs(int ms)
{
    g_snapshotWaitMs = ms < 0 ? kSnapshotWaitMs : ms;
}

CMonitorMdl::CMonitorMdl(CProcessBase* parent)
    : CProcessBase(parent, false)
{
}

CMonitorMdl::~CMonitorMdl()
{
    // The router has stopped the thread; no handler runs any more. Every
    // recording ends and is reported before the sessions go.
    stopRecordThread();
    stopAllRecordings();
    deleteAllSessions();
}

// ------------------------------------------------------------------ routing

int CMonitorMdl::HandleRequest(const LogicMsgEnvelope& e)
{
    // The handlers send their own answers, and their return value goes back to the caller. Where a
    // close by window or by camera finds no session, -1 is returned and the handler has sent
    // nothing.
    switch (e.msg.type) {
    case LOT_Request_CloseVideoByWnd: return HandleCloseVideoByWndNo(e);
    case LOT_Request_CloseVideoByCamera: return HandleCloseVideoByCamera(e);
    case LOT_Request_CloseVideoByDevice: return HandleCloseVideoByDevID(e);
    // false marks the first attempt, which may still ask for a login.
    case LOT_Request_Capture: return HandleCapture(e, false);
    case LOT_Request_StartManualRecord: return HandleStartManualRecord(e);
    case LOT_Request_StopManualRecord: return HandleStopManualRecord(e);
    case LOT_Request_StartScheduleRecord: return HandleStartScheduleRecord(e);
    case LOT_Request_StopScheduleRecord: return HandleStopScheduleRecord(e);
    case LOT_Request_StopAllRecord: return HandleStopAllRecord(e);
    case LOT_Request_StartAlarmRecord: return HandleStartAlarmRecord(e);
    case LOT_Request_StopAlarmRecord: return HandleStopAlarmRecord(e);
    default: return -1;
    }
}

// The handlers' results are dropped here, so a sender learns the outcome only from what a handler
// sends, such as the video-opened notice.
int CMonitorMdl::HandleNotify(const LogicMsgEnvelope& e)
{
    switch (e.msg.type) {
    case LOT_Request_OpenVideo: HandleOpenVideo(e); break;
    case LOT_Request_OpenSound: HandleOpenSound(e, true); break;
    case LOT_Request_CloseSound: HandleOpenSound(e, false); break;
    case LOT_Request_SetColor: HandleSetColor(e); break;
    case LOT_Request_DisplayRegion: HandleDisplayRegion(e); break;
    case LOT_Request_SetRenderStatus: HandleSetRenderStatus(e); break;
    case LOT_Request_SetFluencyLevel: HandleSetFluencyLevel(e); break;
    case LOT_Request_IsSupportOpenGL: HandleIsSupportOpenGL(e); break;
    case LOT_Request_CloseDeviceChannels: HandleCloseDeviceChannels(e); break;
    default: break;
    }
    return 0;
}

// Matches a login answer to the work that waits for it. The last word of the login request holds
// the number RememberRequest gave out in sendLoginRequest; an unknown number or an answer of
// another type yields -1.
int CMonitorMdl::HandleResponse(const LogicMsgEnvelope& a, const LogicMsgEnvelope& request)
{
    LogicMsgEnvelope remembered;
    if (TakeRememberedRequest(lastWord(request.msg), remembered) != 0 || a.msg.type != LOT_Request_LoginDevice)
        return -1;
    return HandleLoginAnswer(a, remembered);
}

// ------------------------------------------------------------- messages out

void CMonitorMdl::answer(const LogicMsgEnvelope& request, int result)
{
    LogicMsgEnvelope out;
    MakeAnswer(request, out, result);
    SendMessage(out);
}

void CMonitorMdl::sendNotify(int type, int deviceId, int channel, int param1, int param2)
{
    LogicMsgEnvelope out = MakeNotify(type, deviceId, MODULE_ROUTER, MODULE_APPLICATION);
    out.msg.channel = channel;
    out.msg.param1 = param1;
    out.msg.param2 = param2;
    SendMessage(out);
}

// The result travels in the channel field, so the channel itself moves to param3 and the device to
// param5. Opening device 7, channel 2, stream 1 in window 4 successfully gives channel 0, param1
// 1, param2 4, param3 2 and param5 7.
void CMonitorMdl::sendVideoOpened(const LogicMsg& request, int result)
{
    // deviceId 0: a live, not a special, window
    LogicMsgEnvelope out = MakeNotify(LOT_Notify_VideoOpened, 0, MODULE_LIVEVIEW, MODULE_APPLICATION);
    out.msg.channel = result;
    out.msg.param1 = request.param1;
    out.msg.param2 = request.window;
    out.msg.param3 = request.channel;
    out.msg.param5 = request.deviceId;
    out.msg.param4 = request.param4;   // the open's session
    SendMessage(out);
}

// Remembers the whole request and sends a copy of it, turned into a login request. The number must
// be written after the message is copied, or the copy would overwrite it and HandleResponse could
// not find the request.
void CMonitorMdl::sendLoginRequest(const LogicMsgEnvelope& e)
{
    LogicMsgEnvelope login{};
    login.msg = e.msg;
    login.msg.type = LOT_Request_LoginDevice;
    login.msg.kind = LOGIC_MSG_REQUEST;
    login.sourceModule = MODULE_LIVEVIEW;
    login.destModule = MODULE_LOGIN;
    setLastWord(login.msg, RememberRequest(e));
    SendMessage(login);
}

// ----------------------------------------------------------------- sessions

void CMonitorMdl::addSession(const std::string& key, CRealSession* session)
{
    // The map owns the session from here on. The lock is taken here, so a caller already holding
    // it would block itself.
    std::lock_guard<std::mutex> lock(m_sessionLock);
    // A new key yields a null slot, for which the delete does nothing. Adding the same pointer
    // again must not delete it, hence the comparison.
    CRealSession*& slot = m_sessions[key];
    if (slot != session)
        delete slot;
    slot = session;
}

// Takes the session out of the map under the lock and deletes it after letting go, so its
// destructor does not run with the lock held. Call it without the lock; an unknown key is ignored.
void CMonitorMdl::removeSession(const std::string& key)
{
    CRealSession* session = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_sessionLock);
        auto it = m_sessions.find(key);
        if (it == m_sessions.end())
            return;
        session = it->second;
        m_sessions.erase(it);
    }
    delete session;
}

// Takes no lock: the caller must hold m_sessionLock, and must look the session up again after
// releasing it instead of keeping the pointer.
CRealSession* CMonitorMdl::findSession(const std::string& key)
{
    auto it = m_sessions.find(key);
    return it == m_sessions.end() ? nullptr : it->second;
}

// Empties the map in one swap under the lock, then deletes the sessions outside it, so other
// threads see either all of them or none.
void CMonitorMdl::deleteAllSessions()
{
    std::map<std::string, CRealSession*> sessions;
    {
        std::lock_guard<std::mutex> lock(m_sessionLock);
        sessions.swap(m_sessions);
    }
    for (auto& [key, session] : sessions)
        delete session;
}

// One window decodes one stream: another channel's stream still bound to the
// window is closed before a new one is opened into it.
void CMonitorMdl::closeOthersInWindow(const std::string& key, int window)
{
    // The caller holds the session lock. Opening "5:2" in window 3 while "5:1" plays there closes
    // and deletes "5:1"; the session being opened and those without an open stream are left alone.
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        CRealSession* s = it->second;
        if (it->first != key && s && s->m_realHandle != 0 && s->m_window == window) {
            stopSessionRecordings(s);
            s->CloseVideo(0, 0);
            // The key is built from the session's own fields, so this has to come before the
            // delete.
            CDataCenter::Instance()->setChannelOpenState(qkeyOf(s->m_deviceId, s->m_channel), 0, 0);
            delete s;
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
}

// Counts sessions whose stream is not open as well, for example one whose open failed.
std::size_t CMonitorMdl::sessionCount()
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    return m_sessions.size();
}

// -1 stands for no session, but also for a session whose window is -1.
int CMonitorMdl::sessionWindow(int deviceId, int channel)
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(keyOf(deviceId, channel));
    return s ? s->m_window.load() : -1;
}

// A session can exist without a stream, so the handle decides and not the map entry.
bool CMonitorMdl::sessionOpen(int deviceId, int channel)
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(keyOf(deviceId, channel));
    return s && s->m_realHandle != 0;
}


// ------------------------------------------------------------------ handlers

int CMonitorMdl::HandleOpenVideo(const LogicMsgEnvelope& e)
{
    KESSA_DEBUG() << "CMonitorMdl::HandleOpenVideo() before";
    const LogicMsg& m = e.msg;
    CDataCenter* dc = CDataCenter::Instance();
    // A device removed meanwhile (a view recalled after its removal) never
    // comes back: the open fails, so that its window does not wait for it.
    if (!deviceKnown(m.deviceId)) {
        sendVideoOpened(m, -1);
        return -1;
    }
    const int status = dc->getDeviceStatus(m.deviceId);
    // No result is reported at this point; the request is remembered under the login that is sent.
    if (status == kNotLoggedIn) {
        sendLoginRequest(e);
        return -1;
    }
    if (status != kOnline)
        return -1;

    const std::string key = keyOf(m.deviceId, m.channel);
    bool exists;
    {
        // The lock covers the lookup alone, because addSession takes it again.
        std::lock_guard<std::mutex> lock(m_sessionLock);
        exists = findSession(key) != nullptr;
    }
    if (!exists)
        addSession(key, new CRealSession(m.deviceId, m.channel, m.window));

    int result = -1;
    std::unique_lock<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(key);
    if (!s) {
        // Removed by a close between the two locks: report the open as failed.
        sendVideoOpened(m, -1);
        return -1;
    }
    // The same stream already plays in the same window, so only the drawing target is replaced and
    // success is reported without restarting the stream.
    if (s->m_realHandle != 0 && s->m_stream == m.param1 && s->m_window == m.window) {
        s->SetWnd(uintptr_t(m.pointer));
        sendVideoOpened(m, 0);
        lock.unlock();
        KESSA_DEBUG() << "CMonitorMdl::HandleOpenVideo() Mid after";
        return 0;
    }
    // Needs the lock held, and spares this session by its key.
    closeOthersInWindow(key, m.window);
    // Moving to another window: the old window's decoder is closed with it.
    if (s->m_realHandle != 0 && s->m_window != m.window)
        s->CloseVideo(0, 0);
    // A change of stream within the same window arrives here with the old stream still open:
    // OpenVideo is called on it without a close first.
    s->m_stream = m.param1;
    s->m_keyWindow = m.window;
    s->SetDecodeFlag(m.param3 != 0);
    KESSA_DEBUG() << "pRealsession->OpenVideo()";
    // The open state is recorded only on success. After a failure the session stays in the map,
    // and the next open for this channel uses it again.
    if (s->OpenVideo(uintptr_t(m.pointer), m.window)) {
        dc->setChannelOpenState(qkeyOf(m.deviceId, m.channel), 1, m.param1);
        result = 0;
    }
    sendVideoOpened(m, result == 0 ? 0 : -1);
    lock.unlock();
    KESSA_DEBUG() << "CMonitorMdl::HandleOpenVideo() after";
    return result;
}

// Only a snapshot is carried out after the login; any other remembered request ends here with 0.
int CMonitorMdl::HandleLoginAnswer(const LogicMsgEnvelope& a, const LogicMsgEnvelope& remembered)
{
    if (remembered.msg.type != LOT_Request_Capture)
        return 0;
    const int login = a.msg.result;
    // true keeps the snapshot from asking for a second login. Every other answer counts as failed,
    // including the login module's busy answer of -1000.
    if (login == kLoginAlreadyOnline || login == kLoginDone)
        return HandleCapture(remembered, true);
    // The login failed: the snapshot ends here, with one failure answer.
    answer(remembered, -1);
    return 0;
}

// Finds the session by device and channel; the window handle in the message is only passed on to
// CloseVideo. The answer goes out only if a session was closed.
int CMonitorMdl::HandleCloseVideoByWndNo(const LogicMsgEnvelope& e)
{
    KESSA_DEBUG() << "CMonitorMdl::HandleCloseVideoByWndNo() before";
    const LogicMsg& m = e.msg;
    int result = -1;
    if (deviceKnown(m.deviceId)) {
        const std::string key = keyOf(m.deviceId, m.channel);
        std::unique_lock<std::mutex> lock(m_sessionLock);
        if (CRealSession* s = findSession(key)) {
            // The recordings end while their stream is still open.
            stopSessionRecordings(s);
            s->CloseVideo(uintptr_t(m.pointer), 0);
            // removeSession takes the same lock, so it must be free by then.
            lock.unlock();
            removeSession(key);
            CDataCenter::Instance()->setChannelOpenState(qkeyOf(m.deviceId, m.channel), 0, 0);
            result = 0;
        }
    }
    if (result == 0)
        answer(e, 0);
    KESSA_DEBUG() << "CMonitorMdl::HandleCloseVideoByWndNo() after";
    return result;
}

// Closes like the handler above but passes no window handle to CloseVideo.
int CMonitorMdl::HandleCloseVideoByCamera(const LogicMsgEnvelope& e)
{
    KESSA_DEBUG() << "CMonitorMdl::HandleCloseVideoByCamera() before";
    const LogicMsg& m = e.msg;
    int result = -1;
    if (deviceKnown(m.deviceId)) {
        const std::string key = keyOf(m.deviceId, m.channel);
        std::unique_lock<std::mutex> lock(m_sessionLock);
        if (CRealSession* s = findSession(key)) {
            stopSessionRecordings(s);
            // A session with window -1 skips CloseVideo and goes straight to its removal.
            if (s->m_window != -1) {
                s->CloseVideo(0, 0);
                s->m_realHandle = 0;
            }
            CDataCenter::Instance()->setChannelOpenState(qkeyOf(m.deviceId, m.channel), 0, 0);
            lock.unlock();
            removeSession(key);
            result = 0;
        }
    }
    if (result == 0)
        answer(e, 0);
    KESSA_DEBUG() << "CMonitorMdl::HandleCloseVideoByCamera() after";
    return result;
}

// Closes each open stream of the device and raises two events for it. The answer is 0 even if
// nothing was open, while the return value is the last CloseVideo result, or -1 when no stream was
// closed.
int CMonitorMdl::HandleCloseVideoByDevID(const LogicMsgEnvelope& e)
{
    KESSA_DEBUG() << "CMonitorMdl::HandleCloseVideoByDevID() before";
    const int deviceId = e.msg.deviceId;
    int last = -1;
    CMessageBroker* broker = CMessageBroker::Instance();
    std::unique_lock<std::mutex> lock(m_sessionLock);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        CRealSession* s = it->second;
        if (!s || s->m_deviceId != deviceId || s->m_realHandle == 0) {
            ++it;
            continue;
        }
        KESSA_DEBUG() << "close channel " << ++g_closedChannels;
        stopSessionRecordings(s);
        last = s->CloseVideo(0, 0);
        // Copied before the delete because the channel state and both events still need them.
        const int channel = s->m_channel;
        const int window = s->m_keyWindow;
        delete s;
        it = m_sessions.erase(it);
        CDataCenter::Instance()->setChannelOpenState(qkeyOf(deviceId, channel), 0, 0);
        broker->raiseEvent(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_CLOSED, deviceId, channel, window, 0, 0, 0);
        broker->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, deviceId, channel, window, 0, 0, 0);
    }
    answer(e, 0);
    lock.unlock();
    KESSA_DEBUG() << "CMonitorMdl::HandleCloseVideoByDevID() after";
    return last;
}

// Closes the device's open streams without an answer, without events and without touching the
// channel state in the data centre, unlike HandleCloseVideoByDevID.
int CMonitorMdl::HandleCloseDeviceChannels(const LogicMsgEnvelope& e)
{
    const int deviceId = e.msg.deviceId;
    std::lock_guard<std::mutex> lock(m_sessionLock);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        CRealSession* s = it->second;
        if (s && s->m_deviceId == deviceId && s->m_realHandle != 0) {
            stopSessionRecordings(s);
            s->CloseVideo(0, 0);
            delete s;
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
    return 0;
}

// Takes a picture from a stream that is already playing, or opens one in the snapshot window just
// for this and closes it afterwards. afterLogin tells the second attempt from the first, so a
// request causes at most one login.
int CMonitorMdl::HandleCapture(const LogicMsgEnvelope& e, bool afterLogin)
{
    const LogicMsg& m = e.msg;
    KESSA_DEBUG() << "CMonitorMdl::HandleCapture()" << m.deviceId << m.channel << payloadText(m);
    if (CDataCenter::Instance()->getDeviceStatus(m.deviceId) != kOnline) {
        // One login per snapshot: a device still offline after it fails the snapshot.
        if (afterLogin)
            answer(e, -1);
        else
            sendLoginRequest(e);
        return 0;
    }
    const std::string key = keyOf(m.deviceId, m.channel);
    bool exists;
    {
        std::lock_guard<std::mutex> lock(m_sessionLock);
        exists = findSession(key) != nullptr;
    }
    if (!exists)
        addSession(key, new CRealSession(m.deviceId, m.channel, kSnapshotWindow));

    bool ok = false;
    std::unique_lock<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(key);
    // Decides the clean-up: a stream that was playing before stays open, while a session without
    // one is closed and removed at the end, even if it existed earlier.
    const bool wasOpen = s && s->m_realHandle != 0;
    if (s && !wasOpen && s->OpenVideo(0, kSnapshotWindow)) {
        // Waits for the first decoded picture, at most the bound, without the
        // session lock: the record thread and the recording queries take it,
        // and only this thread adds or removes sessions.
        std::shared_ptr<CDecodeChannel> channel = CDecodeChannelRegistry::Instance()->getChannel(kSnapshotWindow);
        lock.unlock();
        // Running out of time does not fail the snapshot by itself; Capture is still tried and its
        // result decides.
        if (channel && !channel->waitForPicture(std::chrono::milliseconds(g_snapshotWaitMs.load())))
            KESSA_DEBUG() << "CMonitorMdl::HandleCapture() no picture within" << g_snapshotWaitMs.load() << "ms";
        lock.lock();
        // Looked up again, since a pointer from before the wait must not be relied on once the
        // lock was released.
        s = findSession(key);
    }
    if (s) {
        ok = s->Capture(payloadText(m));
        if (!wasOpen) {
            s->CloseVideo(0, 0);
            lock.unlock();
            removeSession(key);
            // Taken again so that the unlock below finds the lock held; unlocking a unique_lock
            // that does not own its mutex throws.
            lock.lock();
        }
    }
    lock.unlock();
    KESSA_DEBUG() << "CMonitorMdl::HandleCapture() result" << ok;
    // Every snapshot request is answered, so none stays pending; the handle
    // reports only a picture taken for the capture folder.
    answer(e, ok ? 0 : -1);
    return 0;
}

// Without a session nothing is switched and no notice goes out. Otherwise the notice carries 1 for
// on and 0 for off.
int CMonitorMdl::HandleOpenSound(const LogicMsgEnvelope& e, bool on)
{
    const LogicMsg& m = e.msg;
    std::lock_guard<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(keyOf(m.deviceId, m.channel));
    if (!s)
        return 0;
    if (on)
        s->OpenSound();
    else
        s->CloseSound();
    sendNotify(LOT_Notify_SoundChanged, m.deviceId, m.channel, on ? 1 : 0, -1);
    return 0;
}

int CMonitorMdl::HandleSetColor(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    std::lock_guard<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(keyOf(m.deviceId, m.channel));
    if (!s)
        return 0;
    // The four values come from param1, param2, the last word and the sequence number, so in this
    // message the sequence field is data.
    s->SetColor(m.param1, m.param2, lastWord(m), m.sequenceId);
    sendNotify(LOT_Notify_ColorChanged, m.deviceId, m.channel, -1, 0);
    return 0;
}

int CMonitorMdl::HandleDisplayRegion(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    std::lock_guard<std::mutex> lock(m_sessionLock);
    // The payload holds two pairs of words, at bytes 0 and 4 and at bytes 256 and 260, so it must
    // be at least 264 bytes long.
    if (CRealSession* s = findSession(keyOf(m.deviceId, m.channel)))
        s->DisplayRegion(uintptr_t(m.pointer), payloadWord(m, 0), payloadWord(m, 4), payloadWord(m, 256),
                         payloadWord(m, 260), m.param1, m.param2, m.param3 != 0);
    return 0;
}

int CMonitorMdl::HandleSetRenderStatus(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    // Windows are the live and playback ones; one walk over the sessions
    // whatever range was asked for.
    const int first = m.channel;
    if (first < 0 || first >= kRenderWindows)
        return 0;
    // param1 is the end of the range, itself excluded, and -1 means the first window alone. With
    // first 4, param1 8 covers windows 4 to 7 and -1 covers only 4; an end at or below first
    // matches nothing.
    const int end = m.param1 == -1 ? first + 1 : std::min(m.param1, kRenderWindows);
    const bool on = m.param2 != 0;
    std::lock_guard<std::mutex> lock(m_sessionLock);
    for (auto& [key, s] : m_sessions)
        if (s && s->m_window >= first && s->m_window < end)
            s->SetRenderStatus(on);
    return 0;
}

// The level arrives in the channel field. It is stored in the data centre even when there are no
// sessions, then applied to those that exist, with or without an open stream.
int CMonitorMdl::HandleSetFluencyLevel(const LogicMsgEnvelope& e)
{
    const int level = e.msg.channel;
    CDataCenter::Instance()->setFluencyLevel(level);
    std::lock_guard<std::mutex> lock(m_sessionLock);
    for (auto& [key, s] : m_sessions)
        if (s)
            s->SetFluency(level);
    return 0;
}

int CMonitorMdl::HandleIsSupportOpenGL(const LogicMsgEnvelope& e)
{
    CDataCenter* dc = CDataCenter::Instance();
    // -1 means not yet tested. The test stores 1 or 0, so it runs once and later messages return
    // here.
    if (dc->getOpenGLState() != -1)
        return 0;
    COpenGLThread probe(0, uintptr_t(e.msg.pointer), nullptr);
    dc->setOpenGLState(probe.IsSupportOpenGL() > 0 ? 1 : 0);
    return 0;
}

} // namespace kessa
