/*
 * Serves playback and download requests by steering CPlaybackSession objects, and searches devices
 * for recordings. HandleRequest picks a handler, which looks the request up in CPlaybackRegistry,
 * builds a key from device, channel and mode, and finds or makes the session in m_sessions.
 * Opening comes first: close, pause, seek and step return -1 when no session has the key. Results
 * leave as messages through SendMessage or as media events through CMessageBroker. Query results
 * come back through a static callback, which reaches the module only while g_queryTargets lists
 * it.
 */
#include "engine/CPlayBackMdl.h"

#include "KessaEvents.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/CPlaybackRegistry.h"
#include "api/KessaLog.h"
#include "engine/ISocketInterFace.h"
#include "store/CDeviceInfoManager.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>
#include <mutex>
#include <set>

namespace kessa {

namespace {

// The modules that query callbacks may reach; a module leaves (under the
// lock, so after every running callback) when it goes.
std::mutex g_queryLock;
std::set<CPlayBackMdl*> g_queryTargets;
// Set when a query's result callback ran on the thread that asked.
thread_local bool t_queryReported = false;

// Reads the fields as local time, QDateTime's default. Fields that make no valid date or time,
// such as month 0, give 0.
int64_t epochOf(const RecordFileTime& t)
{
    const QDateTime when(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second));
    return when.isValid() ? when.toSecsSinceEpoch() : 0;
}

// The text belongs to the request's entry, so the request must outlive its use; with no current
// entry it is empty, not null.
const char* pathOf(const PlaybackRequest& r)
{
    const RecordFileEntry* e = r.current();
    return e ? e->FilePath : "";
}

bool deviceKnown(int deviceId)
{
    Kessa_DeviceInfo device;
    Kessa_InitDeviceInfo(&device);
    return CDataCenter::Instance()->copyDeviceInfo(deviceId, &device);
}

} // namespace

CPlayBackMdl::CPlayBackMdl(CProcessBase* parent)
    : CProcessBase(parent, false)
{
    std::lock_guard<std::mutex> lock(g_queryLock);
    g_queryTargets.insert(this);
}

CPlayBackMdl::~CPlayBackMdl()
{
    {
        std::lock_guard<std::mutex> lock(g_queryLock);
        // Done before the sessions stop: a query result that comes later finds the pointer missing
        // from the set and returns without using it.
        g_queryTargets.erase(this);
    }
    stopAllSessions();
}

// Names a session by device, channel and mode: 7, 2 and 1 give 7:2:1. The colons keep device 1
// channel 12 apart from device 11 channel 2.
QString CPlayBackMdl::sessionKey(int deviceId, int channel, int mode)
{
    return QStringLiteral("%1:%2:%3").arg(deviceId).arg(channel).arg(mode);
}

std::size_t CPlayBackMdl::sessionCount()
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    return m_sessions.size();
}

bool CPlayBackMdl::hasSession(int deviceId, int channel, int mode)
{
    return findSession(sessionKey(deviceId, channel, mode)) != nullptr;
}

// The table keeps ownership and the lock covers only the lookup, so the pointer is good until
// removeSession, stopAllSessions or an addSession with the same key destroys the session.
CPlaybackSession* CPlayBackMdl::findSession(const QString& key)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    auto it = m_sessions.find(key);
    return it == m_sessions.end() ? nullptr : it->second.get();
}

void CPlayBackMdl::addSession(const QString& key, std::unique_ptr<CPlaybackSession> session)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_sessions[key] = std::move(session);
}

// Returns the key's session, made on first use. One left in the table by a failed open is found
// here and tried again.
CPlaybackSession* CPlayBackMdl::sessionFor(const QString& key)
{
    if (CPlaybackSession* found = findSession(key))
        return found;
    auto made = std::make_unique<CPlaybackSession>(this);
    CPlaybackSession* s = made.get();
    addSession(key, std::move(made));
    return s;
}

void CPlayBackMdl::removeSession(const QString& key)
{
    // Declared outside the inner block so that it is destroyed after the lock is released; an
    // unknown key changes nothing.
    std::unique_ptr<CPlaybackSession> gone;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        auto it = m_sessions.find(key);
        if (it == m_sessions.end())
            return;
        gone = std::move(it->second);
        m_sessions.erase(it);
    }
    // Deleted outside the lock: its end waits for its progress thread.
}

void CPlayBackMdl::stopAllSessions()
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    for (auto& entry : m_sessions) {
        // Sessions of different modes share the table, so one with a handle gets both kinds of
        // stop; the others are only deleted.
        if (entry.second->handle() != 0) {
            entry.second->Stop();
            entry.second->StopDownLoad();
        }
    }
    m_sessions.clear();
}

// ---- messages out ------------------------------------------------------------

void CPlayBackMdl::answer(const LogicMsgEnvelope& request, int result)
{
    LogicMsgEnvelope out;
    MakeAnswer(request, out, result);
    SendMessage(out);
}

// With a record, result is 0 and the payload holds a byte copy of it; without one, result is
// negative and the channel travels in param4 instead of msg.channel. A search that finds three
// files sends three messages.
void CPlayBackMdl::sendRecordFound(int deviceId, int result, int channel, const Kessa_RecordInfo* record)
{
    LogicMsgEnvelope out = MakeNotify(LOT_Notify_RecordFound, deviceId, MODULE_PLAYBACK, MODULE_APPLICATION);
    out.msg.result = result;
    if (record) {
        out.msg.channel = record->Channel;
        static_assert(sizeof(Kessa_RecordInfo) <= LogicMsg::kPayloadSize, "record in the payload");
        std::memcpy(out.msg.payload, record, sizeof *record);
    } else {
        out.msg.param4 = channel;
    }
    SendMessage(out);
}

// The text travels as a pointer inside an integer argument, and null becomes an empty string.
// State -1 means that an open was refused or failed, -2 that a download was closed or replaced.
void CPlayBackMdl::raiseFileState(int deviceId, int channel, int state, const char* text)
{
    CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_FILE_STATE, deviceId, channel,
                                           state, reinterpret_cast<intptr_t>(text ? text : ""), 0, 0);
}

void CPlayBackMdl::raiseTimeState(int deviceId, int channel, int state, const char* text)
{
    CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_DOWNLOAD_TIME_STATE, deviceId, channel,
                                           state, reinterpret_cast<intptr_t>(text ? text : ""), 0, 0);
}

// Message fields take other meanings here: msg.channel holds the report type and msg.deviceId the
// session's cookie; for a download the device goes into window and the channel into param2.
void CPlayBackMdl::OnSessionReport(int reportType, CPlaybackSession* session, int32_t value)
{
    LogicMsgEnvelope out = MakeNotify(LOT_Notify_DownloadProgress, 0, MODULE_PLAYBACK, MODULE_APPLICATION);
    out.msg.channel = reportType;
    out.msg.param1 = session->mode();
    out.msg.deviceId = session->cookie();
    switch (reportType) {
    case CPlaybackSession::ReportPosition:
        out.msg.param4 = value;
        break;
    case CPlaybackSession::ReportDownload:
        out.msg.param2 = session->channel();
        out.msg.window = session->deviceId();
        out.msg.param4 = value;
        setPayloadText(out.msg, session->targetText().c_str(), 0, 256);
        setPayloadText(out.msg, session->sourceText().c_str(), 256, 256);
        // Progress runs in thousandths: 999 sets state 4, which can make OpenByFile refuse a new
        // download, while 1000 sets 5, which lets it take the session over. Values outside 0 to
        // 1000 leave the state alone.
        if (value == 1000)
            session->setDownloadState(5);
        else if (value >= 0 && value < 1000)
            session->setDownloadState(4);
        break;
    case CPlaybackSession::ReportTotals:
        out.msg.param4 = int32_t(session->position());
        out.msg.window = int32_t(session->total());
        break;
    default:
        break;
    }
    SendMessage(out);
}

// ---- requests ------------------------------------------------------------------

int CPlayBackMdl::HandleRequest(const LogicMsgEnvelope& e)
{
    switch (e.msg.type) {
    case LOT_Request_QueryRecord: return QueryRecordFile(e);
    case LOT_Request_PlaybackOpen: return e.msg.param1 == CPlaybackSession::DownloadTime ? OpenByTime(e) : OpenByFile(e);
    case LOT_Request_PlaybackClose:
        return e.msg.param1 == CPlaybackSession::DownloadTime ? CloseByTime(e) : CloseByFile(e);
    case LOT_Request_PlaybackPause: return Pause(e);
    case LOT_Request_PlaybackSeek: return Seek(e);
    case LOT_Request_PlaybackFast:
    case LOT_Request_PlaybackSlow:
    case LOT_Request_PlaybackNextFrame:
    case LOT_Request_PlaybackPrevFrame: return Step(e);
    default: return -1;
    }
}

int CPlayBackMdl::HandleResponse(const LogicMsgEnvelope&, const LogicMsgEnvelope&)
{
    return -1;
}

int CPlayBackMdl::HandleNotify(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    if (m.type != LOT_Request_PlaybackRegion && m.type != LOT_Request_PlaybackSoundOn
        && m.type != LOT_Request_PlaybackSoundOff)
        return -1;
    // These messages carry device, channel and mode themselves, so no registry lookup is needed;
    // with no such session the message counts as handled and 0 is returned.
    CPlaybackSession* s = findSession(sessionKey(m.deviceId, m.channel, m.param4));
    if (!s)
        return 0;
    if (m.type == LOT_Request_PlaybackRegion) {
        int32_t rect[4] = {};
        // The rectangle lies in two pieces, two 32-bit numbers at payload offset 0 and two at 256;
        // copying bytes avoids a misaligned read.
        std::memcpy(&rect[0], m.payload, 8);
        std::memcpy(&rect[2], m.payload + 256, 8);
        s->DisplayRegion(uintptr_t(m.pointer), rect[0], rect[1], rect[2], rect[3], m.param1, m.param2, m.param3 != 0);
    } else if (m.type == LOT_Request_PlaybackSoundOn) {
        s->OpenSound();
    } else {
        s->CloseSound();
    }
    return 0;
}

int CPlayBackMdl::QueryRecordFile(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    RecordQueryCondition c;
    std::memset(&c, 0, sizeof c);
    c.DeviceID = m.deviceId;
    c.Channel = m.channel;
    c.BeginTime = m.window;
    c.EndTime = m.param5;
    c.RecordType = m.param2;
    c.PageSize = kQueryPageSize;
    Kessa_DeviceInfo device;
    Kessa_InitDeviceInfo(&device);
    ISocketInterFace* connection = nullptr;
    if (CDataCenter::Instance()->copyDeviceInfo(m.deviceId, &device) && device.LoginHandle >= 1)
        connection = CreateVendorConnection(device.DeviceType, device.Vendor);
    if (!connection) {
        // Offline or unknown: the search page waits for (1,12), so it gets one.
        sendRecordFound(m.deviceId, -1, m.channel, nullptr);
        return -1;
    }
    c.LoginHandle = device.LoginHandle;
    // Cleared just before the call because the callback can run inside it on this thread.
    // COnvifConnect, for one, calls back with its refusal and also returns it; the flag then stops
    // a second notification.
    t_queryReported = false;
    const int32_t result = connection->QueryRecordFile(c, &CPlayBackMdl::onQueryResult, this);
    // A family that cannot search (-25) refuses without calling back; the
    // search page still waits for its (1,12).
    if (result < 0 && !t_queryReported)
        sendRecordFound(m.deviceId, result, m.channel, nullptr);
    return result;
}

// Holds g_queryLock to its end, so the module cannot get through its destructor meanwhile. The
// user pointer is only compared, not followed, until the set confirms it.
void CPlayBackMdl::onQueryResult(int32_t loginHandle, const RecordFileItem* items, int32_t count, void* user)
{
    std::lock_guard<std::mutex> lock(g_queryLock);
    CPlayBackMdl* self = static_cast<CPlayBackMdl*>(user);
    if (!self || !g_queryTargets.count(self))
        return;
    t_queryReported = true;
    int deviceId = 0;
    {
        // The cached record is read under the store's lock: an operator
        // switch may empty the cache meanwhile.
        std::lock_guard<std::recursive_mutex> records(CDeviceInfoManager::Instance()->deviceLock());
        const Kessa_DeviceInfo* d = CDataCenter::Instance()->getDeviceByLoginHandle(loginHandle);
        deviceId = d ? d->ID : 0;
    }
    if (deviceId < 1)
        return;
    // No records end in a single message with a negative result: a count of -25 is passed on,
    // while 0, or a positive count without items, becomes -1.
    if (count <= 0 || !items) {
        self->sendRecordFound(deviceId, count < 0 ? count : -1, items ? items[0].Channel : 0, nullptr);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const RecordFileItem& it = items[i];
        Kessa_RecordInfo r;
        std::memset(&r, 0, sizeof r);
        r.DeviceID = deviceId;
        r.Channel = it.Channel;
        r.Source = 1;
        r.RecordType = it.RecordType;
        r.ItemWord = it.Extra[0];
        r.FileSize = it.FileSize;
        r.Provider = it.Extra[1];
        // strnlen stops at the end of the source field if no terminator is there, and the copy
        // leaves the last byte of FilePath as the zero from memset.
        std::memcpy(r.FilePath, it.FileName, std::min(sizeof r.FilePath - 1, strnlen(it.FileName, sizeof it.FileName)));
        r.BeginTime = epochOf(it.Begin);
        r.EndTime = epochOf(it.End);
        self->sendRecordFound(deviceId, 0, it.Channel, &r);
    }
}

// Opens a file for playback or download. Returns 0 when opened or when the registry does not have
// the id, 5 for an unknown device, 2 when the session or channel is busy and -1 when the open
// fails; only the 0 cases send an answer.
int CPlayBackMdl::OpenByFile(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    const int id = m.channel;
    const int mode = m.param1;
    PlaybackRequest request;
    if (!CPlaybackRegistry::Instance()->getPlaybackSession(id, &request)) {
        answer(e, 0);
        return 0;
    }
    if (!deviceKnown(request.deviceId))
        return 5;
    const bool download = mode == CPlaybackSession::DownloadFile;
    if (download) {
        // A channel runs one download at a time, whether by file or by time, so an open handle on
        // the by-time session refuses this one.
        CPlaybackSession* byTime = findSession(sessionKey(request.deviceId, request.channel, CPlaybackSession::DownloadTime));
        if (byTime && byTime->handle() != 0) {
            raiseFileState(request.deviceId, request.channel, -1, pathOf(request));
            return 2;
        }
    }
    CPlaybackSession* s = sessionFor(sessionKey(request.deviceId, request.channel, mode));
    if (s->handle() != 0) {
        if (!download)
            return 2;
        // State 4, set by progress reports below 1000, refuses the new request if that has a
        // current entry; otherwise the session is stopped and reused.
        const bool reusable = s->downloadState() != 4 || !request.hasCurrent();
        if (!reusable) {
            raiseFileState(request.deviceId, request.channel, -1, pathOf(request));
            return 2;
        }
        // A finished download whose close is still on its way ends here, once:
        // that close no longer finds it.
        const std::string previous = s->sourceText();
        // The cookie tells which request the session was opened for, so the -2 event goes out only
        // when a different request takes over.
        const bool replaced = s->cookie() != request.key;
        s->Stop();
        if (replaced)
            raiseFileState(request.deviceId, request.channel, -2, previous.c_str());
    }
    if (download)
        s->setDownloadFlag(request.downloadFlag);
    const std::string folder(payloadText(m, 0));
    const int32_t h = s->OpenByFile(download, request, m.deviceId != 0, 0, folder.c_str());
    if (h <= 0) {
        if (download)
            raiseFileState(request.deviceId, request.channel, -1, pathOf(request));
        return -1;
    }
    answer(e, 0);
    return 0;
}

// Follows OpenByFile but does not take over a session: an open handle on the channel's by-file or
// by-time download refuses the request. The refusal events carry the file name from payload offset
// 256.
int CPlayBackMdl::OpenByTime(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    const int id = m.channel;
    TimeDownloadRequest request;
    if (!CPlaybackRegistry::Instance()->getDownloadSession(id, &request)) {
        answer(e, 0);
        return 0;
    }
    if (!deviceKnown(request.deviceId))
        return 5;
    const std::string folder(payloadText(m, 0));
    const std::string fileName(payloadText(m, 256));
    CPlaybackSession* byFile = findSession(sessionKey(request.deviceId, request.channel, CPlaybackSession::DownloadFile));
    if (byFile && byFile->handle() != 0) {
        raiseTimeState(request.deviceId, request.channel, -1, fileName.c_str());
        return 2;
    }
    CPlaybackSession* s = sessionFor(sessionKey(request.deviceId, request.channel, CPlaybackSession::DownloadTime));
    if (s->handle() != 0) {
        raiseTimeState(request.deviceId, request.channel, -1, fileName.c_str());
        return 2;
    }
    const int32_t h = s->OpenByTime(true, request, 0, 0, folder.c_str(), fileName.c_str());
    if (h <= 0) {
        raiseTimeState(request.deviceId, request.channel, -1, fileName.c_str());
        return -1;
    }
    answer(e, 0);
    return 0;
}

int CPlayBackMdl::CloseByFile(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    const int mode = m.param1;
    PlaybackRequest request;
    if (!CPlaybackRegistry::Instance()->getPlaybackSession(m.channel, &request))
        return -1;
    // For playback the key is built from the message's own device and channel, for other modes
    // from the request; the registry must know the id either way.
    const int deviceId = mode == CPlaybackSession::PlayFile ? m.param5 : request.deviceId;
    const int channel = mode == CPlaybackSession::PlayFile ? m.param3 : request.channel;
    if (!deviceKnown(deviceId))
        return -1;
    const QString key = sessionKey(deviceId, channel, mode);
    CPlaybackSession* s = findSession(key);
    if (!s)
        return -1;
    // A download's end and a stop each close it; the later close must not
    // end the next download of the channel, which has the same key.
    if (mode == CPlaybackSession::DownloadFile && s->cookie() != request.key)
        return -1;
    // A download that ended on its own may already be gone on the device, so
    // the stop can fail; the session closes either way and says so once.
    const bool stopped = s->Stop();
    if (!stopped)
        KESSA_DEBUG() << "CPlayBackMdl::CloseByFile: the device had already ended" << key;
    if (mode == CPlaybackSession::DownloadFile)
        raiseFileState(deviceId, channel, -2, pathOf(request));
    // Destroys the session, so s must not be used after this.
    removeSession(key);
    answer(e, 0);
    return 0;
}

// The session's cookie is compared with the message's id here, where CloseByFile compares it with
// the request's key.
int CPlayBackMdl::CloseByTime(const LogicMsgEnvelope& e)
{
    TimeDownloadRequest request;
    if (!CPlaybackRegistry::Instance()->getDownloadSession(e.msg.channel, &request))
        return -1;
    const QString key = sessionKey(request.deviceId, request.channel, CPlaybackSession::DownloadTime);
    CPlaybackSession* s = findSession(key);
    if (!s)
        return -1;
    // Each end report closes a download; a late close of a finished one must
    // not end the next download of the channel, which has the same key.
    if (s->cookie() != e.msg.channel)
        return -1;
    s->StopDownLoad();
    removeSession(key);
    answer(e, 0);
    return 0;
}

// Returns 1 when the session refuses to pause and -1 when the request or session is unknown; only
// success sends an answer.
int CPlayBackMdl::Pause(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    int deviceId = 0, channel = 0;
    if (m.param1 == CPlaybackSession::DownloadTime) {
        TimeDownloadRequest r;
        if (!CPlaybackRegistry::Instance()->getDownloadSession(m.channel, &r))
            return -1;
        deviceId = r.deviceId;
        channel = r.channel;
    } else {
        PlaybackRequest r;
        if (!CPlaybackRegistry::Instance()->getPlaybackSession(m.channel, &r))
            return -1;
        deviceId = r.deviceId;
        channel = r.channel;
    }
    CPlaybackSession* s = findSession(sessionKey(deviceId, channel, m.param1));
    if (!s)
        return -1;
    if (!s->Pause())
        return 1;
    answer(e, 0);
    return 0;
}

int CPlayBackMdl::Seek(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    const bool reopen = m.deviceId != 0;
    bool ok = false;
    if (m.param1 == CPlaybackSession::DownloadTime) {
        TimeDownloadRequest r;
        if (!CPlaybackRegistry::Instance()->getDownloadSession(m.channel, &r))
            return -1;
        CPlaybackSession* s = findSession(sessionKey(r.deviceId, r.channel, m.param1));
        if (!s)
            return -1;
        ok = s->RestartByTime(m.param4, r, reopen);
    } else {
        PlaybackRequest r;
        if (!CPlaybackRegistry::Instance()->getPlaybackSession(m.channel, &r))
            return -1;
        CPlaybackSession* s = findSession(sessionKey(r.deviceId, r.channel, m.param1));
        if (!s)
            return -1;
        ok = s->Seek(m.param4, r, reopen);
    }
    if (!ok)
        return -1;
    answer(e, 0);
    return 0;
}

int CPlayBackMdl::Step(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    PlaybackRequest r;
    // The registry id comes in msg.deviceId here, while open, close, pause and seek take it from
    // msg.channel.
    if (!CPlaybackRegistry::Instance()->getPlaybackSession(m.deviceId, &r))
        return -1;
    CPlaybackSession* s = findSession(sessionKey(r.deviceId, r.channel, m.param1));
    if (!s)
        return -1;
    bool ok = false;
    switch (m.type) {
    case LOT_Request_PlaybackFast: ok = s->SetSpeed(1); break;
    case LOT_Request_PlaybackSlow: ok = s->SetSpeed(2); break;
    case LOT_Request_PlaybackNextFrame: ok = s->NextFrame(); break;
    // Stands for LOT_Request_PlaybackPrevFrame, the one type left of the four that HandleRequest
    // sends here.
    default: ok = s->PrevFrame(); break;
    }
    return ok ? -1 : 1;
}

} // namespace kessa
