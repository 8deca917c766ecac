/*
 * Starts, steers and ends playback for numbered windows and runs downloads and conversions to AVI.
 * Window state 2 is a remote playback, steered by messages posted to CAppThread; state 3 is a
 * local file, steered by direct calls on the window's decode channel. The request with its file
 * list and current index lives in CPlaybackRegistry, under the window number for playback and a
 * new id for downloads. Answers and progress return through onAnswer() and onNotify(), which moves
 * remote lists on, while the file-end thread moves local ones. A session is registered before its
 * open is posted.
 */
#include "api/CPlaybackHandle.h"

#include "KessaEvents.h"
#include "api/CAppThread.h"
#include "api/CMessageBroker.h"
#include "api/CPlayWindowInfo.h"
#include "api/KessaLog.h"
#include "media/CDecodeChannelRegistry.h"
#include "store/CStorageManager.h"
#include "store/CoreHelpers.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

namespace kessa {

namespace {

// Guards creation and deletion of the handle; the atomic pointer lets Instance() and existing()
// read it without this lock.
std::mutex g_instanceLock;
std::atomic<CPlaybackHandle*> g_instance{nullptr};

constexpr int kDrainWaitMs = 100;
constexpr int kPositionPeriodMs = 1000;

// Playback words of the window record: the current entry's attributes.
enum Word { WordFileSize = 0, WordLocal = 1, WordBegin = 2, WordBeginAgain = 3, WordEnd = 4 };

CMessageBroker* broker() { return CMessageBroker::Instance(); }
CPlayWindowInfo* windowOf(int index) { return broker()->getPlaybackWindow(index); }
std::shared_ptr<CDecodeChannel> channelOf(int index) { return CDecodeChannelRegistry::Instance()->getChannel(index); }

void raise(int kind, intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0, intptr_t v4 = 0, intptr_t v5 = 0,
           intptr_t v6 = 0)
{
    broker()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, kind, v1, v2, v3, v4, v5, v6);
}

// Sound and region calls pass LOGIC_MSG_NOTIFICATION; the other messages built here go out as
// requests.
LogicMsg request(int type, int kind = LOGIC_MSG_REQUEST)
{
    LogicMsg m;
    m.type = type;
    m.kind = kind;
    return m;
}

// The words describe one file, so AdvanceFile() calls this again for each next entry. Local starts
// set WordLocal alone.
void setEntryWords(CPlayWindowInfo* w, const RecordFileEntry& e)
{
    w->setPlaybackWord(WordFileSize, e.FileSize);
    w->setPlaybackWord(WordLocal, e.LocalFlag);
    w->setPlaybackWord(WordBegin, e.BeginTime);
    w->setPlaybackWord(WordBeginAgain, e.BeginTime);
    w->setPlaybackWord(WordEnd, e.EndTime);
}

// The conversions to AVI under way, by the number their progress carries as
// its user value: the end of each is logged, a failure as a warning (the
// converter then leaves no file at the target).
struct Conversion {
    QByteArray source, target;
};
std::mutex g_conversionLock;
std::map<intptr_t, Conversion> g_conversions;
intptr_t g_nextConversion = 0;

// Acts only on the end of a conversion: 100 is success and a negative value is failure. Other
// values, such as 42, return at once.
void conversionProgress(int32_t percent, void* user)
{
    if (percent != 100 && percent >= 0)
        return;
    Conversion c;
    {
        // The entry is taken out under the lock and logged after it, so a second end report for
        // the same id finds nothing and is dropped.
        std::lock_guard<std::mutex> lock(g_conversionLock);
        auto it = g_conversions.find(reinterpret_cast<intptr_t>(user));
        if (it == g_conversions.end())
            return;
        c = it->second;
        g_conversions.erase(it);
    }
    if (percent == 100)
        KESSA_DEBUG() << "Converted" << c.source << "to AVI:" << c.target;
    else
        KESSA_WARN() << "Conversion of" << c.source << "to AVI failed; no file was kept at" << c.target;
}

// Splits the 64-bit time into its low and high 32 bits for the int parameters: 1700000000 gives
// 1700000000 and 0, while 4294967301 gives 5 and 1. A request without a callback is skipped.
void callBack(const PlaybackRequest& r, int window, int position, int64_t played)
{
    if (r.callback)
        r.callback(window, position, int(uint32_t(uint64_t(played) & 0xFFFFFFFFu)), int(uint64_t(played) >> 32), r.user);
}

} // namespace

CPlaybackHandle* CPlaybackHandle::Instance()
{
    // Fast path without the lock. The acquire load sees the fully built object another thread
    // stored; the second test, under the lock, keeps two first callers from making two handles.
    if (CPlaybackHandle* h = g_instance.load(std::memory_order_acquire))
        return h;
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (!g_instance.load())
        g_instance.store(new CPlaybackHandle());
    return g_instance.load();
}

CPlaybackHandle* CPlaybackHandle::existing()
{
    return g_instance.load(std::memory_order_acquire);
}

void CPlaybackHandle::UnInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceLock);
    // The pointer is cleared before the destructor runs, so existing() returns null while the
    // threads are being joined.
    delete g_instance.exchange(nullptr);
}

CPlaybackHandle::CPlaybackHandle()
{
    // Some callers run no Qt event loop: the file ends queue up for a thread of the handle's own.
    connect(this, &CPlaybackHandle::Sig_FileEnd, this, [this](int window) {
        {
            // The connection is direct, so this runs in the thread that emits the signal. It only
            // queues the window and leaves the slow stop and reopen to FileEndLoop().
            std::lock_guard<std::mutex> lock(m_loopLock);
            m_fileEnds.push_back(window);
        }
        m_loopWake.notify_all();
    }, Qt::DirectConnection);
    // The threads start last, when the members their loops read are initialised and the signal is
    // connected.
    m_positionThread = std::thread([this] { PositionLoop(); });
    m_fileEndThread = std::thread([this] { FileEndLoop(); });
}

CPlaybackHandle::~CPlaybackHandle()
{
    shutdown();
}

// The order matters: both threads are joined first, so no queued file end can start a next file
// after the local windows are stopped. A second call finds no thread to join and an empty list.
void CPlaybackHandle::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_loopLock);
        // Set under the lock. Otherwise a loop could test m_stop, miss the notify and then go to
        // sleep, and the file-end loop has no timeout to wake it.
        m_stop = true;
    }
    m_loopWake.notify_all();
    if (m_positionThread.joinable())
        m_positionThread.join();
    if (m_fileEndThread.joinable())
        m_fileEndThread.join();
    std::vector<int> local;
    {
        std::lock_guard<std::mutex> lock(m_localLock);
        // Swapped out so that StopPlayback() runs without m_localLock, which its forget() takes
        // itself; the mutex is not recursive.
        local.swap(m_localWindows);
    }
    for (int w : local)
        StopPlayback(w);
}

void CPlaybackHandle::post(LogicMsg& msg)
{
    CAppThread::postMessage(&msg);
}

// From here on positionPass() reports the window to the request's callback.
void CPlaybackHandle::remember(int window)
{
    std::lock_guard<std::mutex> lock(m_localLock);
    m_positionWindows.insert(window);
}

void CPlaybackHandle::forget(int window)
{
    std::lock_guard<std::mutex> lock(m_localLock);
    m_positionWindows.erase(window);
}

// ---- remote playback -------------------------------------------------------------

bool CPlaybackHandle::PlaybackByFile(const PlaybackRequest& r)
{
    // Ends what the window plays now, even if the new request then proves to have no current entry
    // and is refused.
    StopPlayback(r.window);
    if (!r.hasCurrent())
        return false;
    CPlayWindowInfo* w = windowOf(r.window);
    if (!w)
        return false;
    // The key is the window number, so window, session id and the id carried in messages are one
    // and the same for playback.
    CPlaybackRegistry::Instance()->addPlaybackSession(r.window, r);
    const RecordFileEntry& e = *r.current();
    w->setDeviceId(r.deviceId);
    w->setChannel(r.channel);
    setEntryWords(w, e);
    w->setSessionId(r.window);
    w->setSpeed(kNormalSpeed);
    // State and session id are set before the open is posted, because onAnswer() clears a refused
    // window only if it finds state 2 and this id.
    w->setState(2);
    w->setPlayStatus(1);
    remember(r.window);
    LogicMsg m = request(LOT_Request_PlaybackOpen);
    m.channel = r.window;
    post(m);
    // The third value is 0 for a start and 1 for a stop, and the last is 1 for remote and 0 for
    // local. Despite the event's name this reports a remote start.
    raise(KESSA_MEDIA_PLAYBACK_STOPPED, r.deviceId, r.channel, 0, 0, r.window, 1);
    return true;
}

// Closes the current remote file and, unless it was the last, opens the next one under the same
// id. With three entries and index 0 the index goes to 1 and the second file opens. An unknown id,
// or a window that now belongs to another session, is left alone.
void CPlaybackHandle::AdvanceFile(int requestId, bool lastFile)
{
    PlaybackRequest r;
    if (!CPlaybackRegistry::Instance()->getPlaybackSession(requestId, &r))
        return;
    CPlayWindowInfo* w = windowOf(r.window);
    if (!w || w->sessionId() != requestId)
        return;
    LogicMsg close = request(LOT_Request_PlaybackClose);
    close.channel = requestId;
    // deviceId carries the last-file flag in this message. The real device goes in param5 and has
    // to be read before reset() clears it.
    close.deviceId = lastFile ? 1 : 0;
    close.window = r.window;
    close.param5 = w->deviceId();
    close.param3 = w->channel();
    post(close);
    if (lastFile) {
        w->reset();
        return;
    }
    RecordFileEntry next{};
    bool have = false;
    // The open message carries only the id, so the stored index has to be stepped before that
    // message is posted. The entry is copied out here because only the lambda is handed the stored
    // request.
    CPlaybackRegistry::Instance()->updatePlaybackSession(requestId, [&](PlaybackRequest& stored) {
        ++stored.currentIndex;
        if (stored.hasCurrent()) {
            next = *stored.current();
            have = true;
        }
    });
    if (!have) {
        w->reset();
        return;
    }
    // The next remote file starts at normal speed; only local lists get their former speed back,
    // in Slot_FileEnd().
    w->setSpeed(kNormalSpeed);
    setEntryWords(w, next);
    LogicMsg open = request(LOT_Request_PlaybackOpen);
    open.channel = requestId;
    post(open);
}

// ---- local playback ----------------------------------------------------------------

bool CPlaybackHandle::PlayLocalFiles(const PlaybackRequest& r, bool fromExport)
{
    if (r.entries.empty())
        return false;
    CPlayWindowInfo* w = windowOf(r.window);
    if (!w)
        return false;
    if (fromExport) {
        // Takes leftover permits until 100 ms pass without one, so that the wait below is not met
        // by an old answer. A local or idle stop releases a permit at once, a remote one when
        // onAnswer() is called. After 5000 ms the start goes on regardless.
        while (m_answers.tryAcquire(1, kDrainWaitMs)) {
        }
        StopPlayback(r.window);
        if (!m_answers.tryAcquire(1, kCloseAnswerWaitMs))
            KESSA_DEBUG() << "CPlaybackHandle::PlayLocalFiles: no close answer for window" << r.window;
        CPlaybackRegistry::Instance()->addPlaybackSession(r.window, r);
    } else {
        // Moving on within a list: the registry already holds the request with its stepped index,
        // so it is not stored again.
        StopPlayback(r.window);
    }
    PlaybackRequest current;
    if (!CPlaybackRegistry::Instance()->getPlaybackSession(r.window, &current) || !current.hasCurrent())
        return false;
    const RecordFileEntry e = *current.current();
    std::shared_ptr<CDecodeChannel> channel = channelOf(r.window);
    if (!channel)
        return false;
    QByteArray path(e.FilePath);
    // A long path was cut in the caller's record: the index has it whole.
    if (!QFile::exists(QString::fromLocal8Bit(path))) {
        const QByteArray full = CStorageManager::Instance()->recordPath(current.deviceId, e.Channel, e.BeginTime);
        if (!full.isEmpty())
            path = full;
    }
    if (!channel->OpenFile(current.vendorType, path.constData()))
        return false;
    // Only the first file of a list can start part way in here. With BeginTime 1000, EndTime 1600
    // and startTime 1150 the position is 150 / 600 = 0.25. The division is done in double, since a
    // float cannot hold present-day epoch seconds exactly.
    if (current.currentIndex == 0 && current.startTime > 0 && current.startTime > e.BeginTime
        && current.startTime < e.EndTime) {
        channel->SetPlayPos(float(double(current.startTime - e.BeginTime) / double(int64_t(e.EndTime) - e.BeginTime)));
    } else if (e.RecordType == LOCAL_RECORD_MOTION) {
        // A motion file is placed within the span stored for it, looked up by the start time in
        // its file name. Without a span, or with a startTime not after the span's begin, no seek
        // is made.
        const int64_t fileStart = parseFileNameTime(QString::fromLocal8Bit(path));
        int64_t begin = 0, end = 0;
        if (CStorageManager::Instance()->getManualRecordSpan(current.deviceId, e.Channel, int32_t(fileStart), &begin,
                                                             &end)
            && current.startTime > begin && end > begin)
            channel->SetPlayPos(float(double(current.startTime - begin) / double(end - begin)));
    }
    channel->SetPlayWnd(current.windowHandle);
    // The window's words are written only after this succeeds, so a failed start leaves the window
    // idle, and CloseFile() undoes the OpenFile() above.
    if (!channel->StartPreview()) {
        channel->CloseFile();
        return false;
    }
    channel->SetFileEndCallBack(&CPlaybackHandle::onPlayerFileEnd, this);
    w->setDeviceId(current.deviceId);
    w->setChannel(current.channel);
    w->setPlaybackWord(WordLocal, 1);
    w->setState(3);
    w->setSessionId(r.window);
    w->setPlayStatus(1);
    {
        std::lock_guard<std::mutex> lock(m_localLock);
        // Each file of a list passes here again, and a vector does not reject duplicates as the
        // set below does.
        if (std::find(m_localWindows.begin(), m_localWindows.end(), r.window) == m_localWindows.end())
            m_localWindows.push_back(r.window);
        m_positionWindows.insert(r.window);
    }
    raise(KESSA_MEDIA_PLAYBACK_STOPPED, current.deviceId, current.channel, 0, 0, r.window, 0);
    return true;
}

// Reads the first 14 characters of the file name as local time. Backslashes are turned first, so
// both path styles work. A shorter name, or one that is no valid date and time, gives 0.
int64_t CPlaybackHandle::parseFileNameTime(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString name = p.mid(p.lastIndexOf(QLatin1Char('/')) + 1).left(14);
    const QDateTime t = QDateTime::fromString(name, QStringLiteral("yyyyMMddhhmmss"));
    return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

// An idle or unknown window only releases a permit. The state 2 branch returns without a release:
// the permit comes from onAnswer() once the close is answered, and PlayLocalFiles() waits for it.
void CPlaybackHandle::StopPlayback(int window)
{
    CPlayWindowInfo* w = windowOf(window);
    if (w && w->state() == 2) {
        // Read first, because reset() sets both to 0 and the event still needs them.
        const int device = w->deviceId(), channel = w->channel();
        forget(window);
        AdvanceFile(w->sessionId(), true);
        // AdvanceFile() returns early when the registry has no such session, so the window is
        // cleared here as well.
        w->reset();
        raise(KESSA_MEDIA_PLAYBACK_STOPPED, device, channel, 1, 0, window, 1);
        return;
    }
    if (w && w->state() == 3) {
        const int device = w->deviceId(), channel = w->channel();
        // The shared pointer keeps the channel alive through these calls, even if the registry
        // lets go of it meanwhile.
        if (std::shared_ptr<CDecodeChannel> c = channelOf(window)) {
            c->StopSoundShare();
            c->StopPreview();
            c->CloseFile();
        }
        forget(window);
        w->reset();
        raise(KESSA_MEDIA_PLAYBACK_STOPPED, device, channel, 1, 0, window, 0);
    }
    // Lets PlayLocalFiles() go on at once instead of waiting out its 5000 ms when there was no
    // remote playback to close.
    m_answers.release();
}

// ---- controls ---------------------------------------------------------------------------

bool CPlaybackHandle::Pause(int window)
{
    // Toggles by play status: 1 becomes 2, 2 goes back to 1, and 4, frame stepping, also returns
    // to 1. Remote and local playback both fall back to speed 1024. The result is true even when
    // nothing plays.
    CPlayWindowInfo* w = windowOf(window);
    if (!w)
        return true;
    bool nowPaused = false;
    if (w->state() == 2) {
        w->setSpeed(kNormalSpeed);
        LogicMsg m = request(LOT_Request_PlaybackPause);
        m.channel = w->sessionId();
        m.window = window;
        m.param3 = -1;
        // deviceId is the pause flag here, 1 to hold and 0 to go on; param4 = 1 marks a resume out
        // of frame stepping. Any other status sends a pause but leaves the window's status as it
        // is.
        switch (w->playStatus()) {
        case 1: m.deviceId = 1; w->setPlayStatus(2); nowPaused = true; break;
        case 2: m.deviceId = 0; w->setPlayStatus(1); break;
        case 4: m.deviceId = 0; m.param4 = 1; w->setPlayStatus(1); break;
        default: m.deviceId = 1; break;
        }
        post(m);
        raise(KESSA_MEDIA_PLAYBACK_PAUSED, w->deviceId(), w->channel(), nowPaused ? 1 : 0);
    } else if (w->state() == 3) {
        w->setSpeed(kNormalSpeed);
        std::shared_ptr<CDecodeChannel> c = channelOf(window);
        // Out of frame stepping the local player is started again with StartPreview(), not
        // released from a pause.
        if (w->playStatus() == 4) {
            if (c)
                c->StartPreview();
            w->setPlayStatus(1);
        } else {
            const bool pause = w->playStatus() == 1;
            if (c)
                c->Pause(pause);
            w->setPlayStatus(pause ? 2 : 1);
            nowPaused = pause;
        }
        raise(KESSA_MEDIA_PLAYBACK_PAUSED, w->deviceId(), w->channel(), c && nowPaused ? 1 : 0);
    }
    return true;
}

// The position is in thousandths of the file: 250 becomes 0.25 for the local player, while the
// remote message carries 250 itself.
bool CPlaybackHandle::Seek(int window, int position)
{
    CPlayWindowInfo* w = windowOf(window);
    if (!w)
        return true;
    if (w->state() == 2) {
        LogicMsg m = request(LOT_Request_PlaybackSeek);
        m.channel = w->sessionId();
        m.param4 = position;
        m.window = window;
        m.param3 = -1;
        post(m);
    } else if (w->state() == 3) {
        if (std::shared_ptr<CDecodeChannel> c = channelOf(window))
            c->SetPlayPos(float(position) / 1000.0f);
    }
    return true;
}

// Status 4 makes the next Pause() call resume play. A remote window gets it as soon as the step is
// requested, a local one only if the player made the step.
bool CPlaybackHandle::NextFrame(int window)
{
    CPlayWindowInfo* w = windowOf(window);
    if (!w)
        return true;
    if (w->state() == 2) {
        w->setPlayStatus(4);
        LogicMsg m = request(LOT_Request_PlaybackNextFrame);
        m.deviceId = w->sessionId();
        m.window = window;
        post(m);
    } else if (w->state() == 3) {
        std::shared_ptr<CDecodeChannel> c = channelOf(window);
        if (c && c->OneByOne())
            w->setPlayStatus(4);
    }
    return true;
}

// Sets status 4 by the same rules as NextFrame().
bool CPlaybackHandle::PrevFrame(int window)
{
    CPlayWindowInfo* w = windowOf(window);
    if (!w)
        return true;
    if (w->state() == 2) {
        w->setPlayStatus(4);
        LogicMsg m = request(LOT_Request_PlaybackPrevFrame);
        m.deviceId = w->sessionId();
        m.window = window;
        post(m);
    } else if (w->state() == 3) {
        std::shared_ptr<CDecodeChannel> c = channelOf(window);
        if (c && c->OneByOneBack())
            w->setPlayStatus(4);
    }
    return true;
}

// Doubles the speed up to 8192: 4096 still goes to 8192, and the next call returns false. A paused
// or idle window is refused too, and a decode channel has to exist even for a remote playback.
bool CPlaybackHandle::Fast(int window)
{
    CPlayWindowInfo* w = windowOf(window);
    if (!w || (w->state() != 2 && w->state() != 3) || w->speed() >= kFastest || w->playStatus() == 2)
        return false;
    std::shared_ptr<CDecodeChannel> c = channelOf(window);
    if (!c)
        return false;
    const int speed = w->speed() * 2;
    w->setSpeed(speed);
    if (w->state() == 2) {
        // The session id goes in deviceId and the speed in channel, unlike Pause() and Seek(),
        // where channel holds the session id.
        LogicMsg m = request(LOT_Request_PlaybackFast);
        m.deviceId = w->sessionId();
        m.channel = speed;
        m.window = window;
        post(m);
    } else {
        c->Fast();
    }
    raise(KESSA_MEDIA_PLAYBACK_SPEED, w->deviceId(), w->channel(), speed, 0, 0, w->state() == 2 ? 1 : 0);
    return true;
}

// Halves the speed down to 128: from 1024 three calls give 512, 256 and 128, and a fourth returns
// false. The other conditions are those of Fast().
bool CPlaybackHandle::Slow(int window)
{
    CPlayWindowInfo* w = windowOf(window);
    if (!w || (w->state() != 2 && w->state() != 3) || w->speed() <= kSlowest || w->playStatus() == 2)
        return false;
    std::shared_ptr<CDecodeChannel> c = channelOf(window);
    if (!c)
        return false;
    const int speed = w->speed() / 2;
    w->setSpeed(speed);
    if (w->state() == 2) {
        LogicMsg m = request(LOT_Request_PlaybackSlow);
        m.deviceId = w->sessionId();
        m.channel = speed;
        m.window = window;
        post(m);
    } else {
        c->Slow();
    }
    raise(KESSA_MEDIA_PLAYBACK_SPEED, w->deviceId(), w->channel(), speed, 0, 0, w->state() == 2 ? 1 : 0);
    return true;
}

int CPlaybackHandle::GetPlaybackStatus(int window)
{
    CPlayWindowInfo* w = windowOf(window);
    return w ? w->playStatus() : 0;
}

// Only a window with play status 1 is served. For a local file the result is the player's own; for
// a remote one 1 means just that the message was posted.
int CPlaybackHandle::OpenSound(int window)
{
    CPlayWindowInfo* w = windowOf(window);
    if (!w || w->playStatus() != 1)
        return 0;
    if (w->state() == 3) {
        std::shared_ptr<CDecodeChannel> c = channelOf(window);
        return c && c->PlaySoundShare() ? 1 : 0;
    }
    LogicMsg m = request(LOT_Request_PlaybackSoundOn, LOGIC_MSG_NOTIFICATION);
    m.deviceId = w->deviceId();
    m.channel = w->channel();
    m.param1 = w->state();
    post(m);
    return 1;
}

// Follows OpenSound(), so a paused or stepping window returns 0 and its sound is not touched.
int CPlaybackHandle::CloseSound(int window)
{
    CPlayWindowInfo* w = windowOf(window);
    if (!w || w->playStatus() != 1)
        return 0;
    if (w->state() == 3) {
        std::shared_ptr<CDecodeChannel> c = channelOf(window);
        return c && c->StopSoundShare() ? 1 : 0;
    }
    LogicMsg m = request(LOT_Request_PlaybackSoundOff, LOGIC_MSG_NOTIFICATION);
    m.deviceId = w->deviceId();
    m.channel = w->channel();
    post(m);
    return 1;
}

bool CPlaybackHandle::DisplayRegion(int window, int left, int top, int right, int bottom, int v1, int v2, bool enable)
{
    if (!isDisplayRegion(left, top, right, bottom))
        return false;
    CPlayWindowInfo* w = windowOf(window);
    if (!w)
        return false;
    if (w->state() == 3) {
        std::shared_ptr<CDecodeChannel> c = channelOf(window);
        return c && c->DisplayRegion(w->nativeWindow(), left, top, right, bottom, v1, v2, enable);
    }
    LogicMsg m = request(LOT_Request_PlaybackRegion, LOGIC_MSG_NOTIFICATION);
    m.pointer = intptr_t(w->nativeWindow());
    m.deviceId = w->deviceId();
    m.channel = w->channel();
    const int32_t first[2] = {left, top};
    const int32_t second[2] = {right, bottom};
    // The corners travel as two int32 pairs, left and top at offset 0, right and bottom at offset
    // 256. Copying with memcpy puts no alignment demand on the payload.
    std::memcpy(m.payload, first, sizeof first);
    std::memcpy(m.payload + 256, second, sizeof second);
    m.param1 = v1;
    m.param2 = v2;
    m.param3 = enable ? 1 : 0;
    post(m);
    return true;
}

bool CPlaybackHandle::GetVideoSize(int window, int* width, int* height)
{
    CPlayWindowInfo* w = windowOf(window);
    // An idle window is refused before its channel is asked for a size.
    if (!w || w->state() == 0)
        return false;
    std::shared_ptr<CDecodeChannel> c = channelOf(window);
    return c && c->GetPictureSize(width, height);
}

// ---- downloads ------------------------------------------------------------------------------

int32_t CPlaybackHandle::StartDownloadRecordFile(PlaybackRequest r, const QByteArray& folder)
{
    // A download gets an id of its own instead of the window number. It is registered before the
    // open is posted, because onNotify() drops progress for an id it cannot find.
    const int32_t id = CPlaybackRegistry::Instance()->nextDownloadId();
    r.key = id;
    CPlaybackRegistry::Instance()->addPlaybackSession(id, r);
    LogicMsg m = request(LOT_Request_PlaybackOpen);
    m.channel = id;
    // param1 tells the kinds of session apart: 2 is a file download, 3 a download by time, and
    // onAnswer() takes 0 as window playback.
    m.param1 = 2;
    setPayloadText(m, folder.constData(), 0, 256);
    post(m);
    return id;
}

// Only posts the close; the registry entry is not removed here.
void CPlaybackHandle::StopDownloadRecordFile(int32_t downloadId)
{
    LogicMsg m = request(LOT_Request_PlaybackClose);
    m.channel = downloadId;
    m.param1 = 2;
    post(m);
}

int32_t CPlaybackHandle::DownloadByTime(TimeDownloadRequest r, const QByteArray& folder, const QByteArray& fileName)
{
    const int32_t id = CPlaybackRegistry::Instance()->nextDownloadId();
    r.downloadId = id;
    // Kept among the download sessions, apart from the playback sessions, so onNotify() looks this
    // id up with getDownloadSession().
    CPlaybackRegistry::Instance()->addDownloadSession(id, r);
    LogicMsg m = request(LOT_Request_PlaybackOpen);
    m.channel = id;
    m.param1 = 3;
    setPayloadText(m, folder.constData(), 0, 256);
    setPayloadText(m, fileName.constData(), 256, 256);
    post(m);
    return id;
}

bool CPlaybackHandle::ConvertToAvi(const QByteArray& source, const QByteArray& target)
{
    intptr_t id;
    {
        std::lock_guard<std::mutex> lock(g_conversionLock);
        // Stored before the converter starts, since a report may arrive before convertFile()
        // returns. The increment comes first, so ids begin at 1.
        id = ++g_nextConversion;
        g_conversions[id] = {source, target};
    }
    const bool started = CDecodeChannelRegistry::Instance()->convertFile(source.constData(), target.constData(),
                                                                         &conversionProgress,
                                                                         reinterpret_cast<void*>(id));
    if (!started) {
        std::lock_guard<std::mutex> lock(g_conversionLock);
        // Does nothing if conversionProgress() has already taken the entry out.
        g_conversions.erase(id);
    }
    return started;
}

// ---- answers and notifications ---------------------------------------------------------

int CPlaybackHandle::onAnswer(const LogicMsg& answer, const LogicMsg& req)
{
    if (answer.type == LOT_Request_PlaybackOpen && req.param1 == 0 && answer.result != 0) {
        // Refused or failed: this window plays nothing (a busy session is another window's).
        const int window = req.channel;
        CPlayWindowInfo* w = windowOf(window);
        // These tests leave alone a window that has since been stopped or has started a local
        // file.
        if (w && w->state() == 2 && w->sessionId() == window) {
            const int device = w->deviceId(), channel = w->channel();
            forget(window);
            w->reset();
            raise(KESSA_MEDIA_PLAYBACK_STOPPED, device, channel, 1, 0, window, 1);
        }
    }
    // Released for each answer, whatever its type or result, so a local start waiting for a close
    // can go on.
    m_answers.release();
    return 0;
}

int CPlaybackHandle::onNotify(const LogicMsg& n)
{
    if (n.channel != 3 && n.channel != 4)
        return 0;
    // The same numbers as param1 of the open: 0, 2 or 3. In all three modes a value of 1000 means
    // the end.
    const int mode = n.param1;
    const int id = n.deviceId;
    const int value = n.param4;
    const char* path = payloadText(n, 0);
    const char* fileName = payloadText(n, 256);
    if (mode == 0) {
        PlaybackRequest r;
        if (!CPlaybackRegistry::Instance()->getPlaybackSession(id, &r))
            return 0;
        CPlayWindowInfo* w = windowOf(r.window);
        // With three entries, index 1 gives 2 >= 3, which is false, so the next file opens; index
        // 2 gives 3 >= 3 and the list ends.
        if (w && w->sessionId() == id && value == 1000)
            AdvanceFile(id, size_t(r.currentIndex) + 1 >= r.entries.size());
    } else if (mode == 2) {
        // The null pointer asks only whether the session exists; progress for an unknown id is
        // dropped.
        if (!CPlaybackRegistry::Instance()->getPlaybackSession(id, nullptr))
            return 0;
        // The record file's name first, then the local file (what the download list matches on).
        raise(KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS, n.window, n.param2, id, intptr_t(fileName), intptr_t(path), value);
        // The close goes after the report: its (3,12) must not overtake the end the client waits for.
        if (value == 1000)
            StopDownloadRecordFile(id);
    } else if (mode == 3) {
        if (!CPlaybackRegistry::Instance()->getDownloadSession(id, nullptr))
            return 0;
        char copy[256];
        // strncpy writes no terminator when the text fills the space, so at most 255 characters
        // are copied and the last byte is set by hand. The buffer is on the stack, so the pointer
        // in the event is valid only until this branch ends.
        std::strncpy(copy, path, sizeof copy - 1);
        copy[sizeof copy - 1] = '\0';
        // Here the payload's first text goes before the second, the reverse of the order in mode
        // 2.
        raise(KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS, n.window, n.param2, id, intptr_t(copy), intptr_t(fileName), value);
        if (value == 1000) {
            LogicMsg m = request(LOT_Request_PlaybackClose);
            m.channel = id;
            m.param1 = 3;
            post(m);
        }
    }
    return 0;
}

// ---- file end and position --------------------------------------------------------------

void CPlaybackHandle::onPlayerFileEnd(int32_t window, void* user)
{
    // user is the handle given to SetFileEndCallBack(). The emit only queues the window, so the
    // channel is not closed from inside the player's own callback.
    if (auto* self = static_cast<CPlaybackHandle*>(user))
        emit self->Sig_FileEnd(window);
}

// Reports -1 for the finished file, steps the index in the registry and plays the next entry. Past
// the last one it stops the window and takes it off the list that shutdown() works through.
void CPlaybackHandle::Slot_FileEnd(int window)
{
    CPlayWindowInfo* w = windowOf(window);
    PlaybackRequest r;
    if (!w || !CPlaybackRegistry::Instance()->getPlaybackSession(window, &r))
        return;
    if (w->state() != 0) {
        callBack(r, window, -1, 0);
        CPlaybackRegistry::Instance()->updatePlaybackSession(window, [&](PlaybackRequest& s) {
            ++s.currentIndex;
            // Brings the stepped index into r, so that hasCurrent() below tests the next entry and
            // not the finished one.
            r = s;
        });
    }
    if (w->state() != 0 && r.hasCurrent()) {
        // Saved first, because StopPlayback() puts the speed back to 1024.
        const int speed = w->speed();
        StopPlayback(window);
        if (PlayLocalFiles(r, false)) {
            // The new file starts at 1024 and is brought to the old speed in steps: 256 takes two
            // Slow() calls, by way of 512, and 8192 takes three Fast() calls. 1024 itself needs
            // none.
            const int slows = speed == 128 ? 3 : speed == 256 ? 2 : speed == 512 ? 1 : 0;
            const int fasts = speed == 8192 ? 3 : speed == 4096 ? 2 : speed == 2048 ? 1 : 0;
            for (int i = 0; i < slows; ++i)
                Slow(window);
            for (int i = 0; i < fasts; ++i)
                Fast(window);
        }
        return;
    }
    StopPlayback(window);
    std::lock_guard<std::mutex> lock(m_localLock);
    m_localWindows.erase(std::remove(m_localWindows.begin(), m_localWindows.end(), window), m_localWindows.end());
}

void CPlaybackHandle::PositionLoop()
{
    std::unique_lock<std::mutex> lock(m_loopLock);
    while (!m_stop) {
        // The lock is dropped during the pass, so shutdown() can set m_stop and players can queue
        // file ends while client callbacks run.
        lock.unlock();
        positionPass();
        lock.lock();
        // The file-end thread shares this condition variable, so the predicate sends wake-ups
        // meant for it back to waiting; only m_stop cuts the second short.
        m_loopWake.wait_for(lock, std::chrono::milliseconds(kPositionPeriodMs), [this] { return m_stop; });
    }
}

// Serves file ends one at a time in the order they arrived. A stop goes before queued ends, which
// are then dropped.
void CPlaybackHandle::FileEndLoop()
{
    std::unique_lock<std::mutex> lock(m_loopLock);
    for (;;) {
        m_loopWake.wait(lock, [this] { return m_stop || !m_fileEnds.empty(); });
        if (m_stop)
            return;
        const int window = m_fileEnds.front();
        m_fileEnds.pop_front();
        // Slot_FileEnd() opens and closes files and calls the client, so it runs without the lock
        // and further ends can be queued meanwhile.
        lock.unlock();
        Slot_FileEnd(window);
        lock.lock();
    }
}

void CPlaybackHandle::positionPass()
{
    std::vector<int> windows;
    {
        // The pass works on a copy, so m_localLock is free when StopPlayback() below takes it in
        // forget().
        std::lock_guard<std::mutex> lock(m_localLock);
        windows.assign(m_positionWindows.begin(), m_positionWindows.end());
    }
    for (int window : windows) {
        std::shared_ptr<CDecodeChannel> c = channelOf(window);
        PlaybackRequest r;
        CPlayWindowInfo* w = windowOf(window);
        if (!c || !w || !CPlaybackRegistry::Instance()->getPlaybackSession(window, &r) || !r.callback)
            continue;
        // AdvanceFile() resets a window at the end of a remote list without calling forget(), so
        // the window is still in the set and its callback learns of the end here.
        if (w->playStatus() == 0) {
            callBack(r, window, -1, 0);
        } else if (w->state() == 3) {
            const int64_t played = c->GetPlayedTime();
            // Until the player has shown the file's first picture it knows no
            // time: a report then would name 1970, not a second of the file.
            if (played <= 0)
                continue;
            // Turns the player's fraction into thousandths, so 0.25 is reported as 250.
            const int position = int(c->GetPlayPos() * 1000.0f);
            callBack(r, window, position, played);
            // A single motion entry is stopped at its EndTime, even if the file itself runs on; a
            // list of several entries is not cut this way.
            if (r.entries.size() == 1 && r.entries.front().RecordType == LOCAL_RECORD_MOTION
                && played >= r.entries.front().EndTime)
                StopPlayback(window);
        } else if (w->state() == 2) {
            const int64_t played = c->GetPlayedTime();
            const RecordFileEntry* e = r.current();
            int position = 0;
            if (e && e->EndTime > e->BeginTime && played > 0) {
                // Seconds into the entry as thousandths: 150 seconds of 600 give 150 * 1000 / 600
                // = 250. Multiplying before dividing keeps the fraction, and the clamp holds times
                // outside the entry to 0 or 1000.
                const int64_t p = (played - e->BeginTime) * 1000 / (int64_t(e->EndTime) - e->BeginTime);
                position = int(std::clamp<int64_t>(p, 0, 1000));
            }
            callBack(r, window, position, played);
        }
    }
}

} // namespace kessa
