/*
 * Plays or downloads a device's recordings through the connection of its family, one at a time per
 * session. Opening for playback readies a decode channel first and then asks the device; the
 * stream comes back through DataCallBack into that channel, and progress comes through
 * PositionCallBack to the listener. A loop thread also looks for stalled transfers and works out
 * the position of playback by time from the picture being shown. A nonzero m_handle marks the
 * session as running, so it is set last on opening. Stop ends the device's side before it closes
 * the channel, and then clears the state for the next opening.
 */
#include "media/CPlaybackSession.h"

#include "KessaEvents.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/KessaLog.h"
#include "engine/ISocketInterFace.h"
#include "media/CDecodeChannelRegistry.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace kessa {

namespace {

// Twice a second, while the clock counts whole seconds: progressPass skips a second it has already
// reported.
constexpr int kLoopMs = 500;
constexpr int kTimeQuery = 1;  // the channel's frame-time query

// Guards the replacement clock, which every session in the process shares.
std::mutex g_clockLock;
CPlaybackSession::Clock g_clock;

// What one call needs to reach the device. The device data is a copy, so the login handle is the
// one valid at the lookup.
struct Target {
    Kessa_DeviceInfo device;
    ISocketInterFace* connection = nullptr;
};

// The stored device and its family's connection; false without the device.
bool lookUp(int32_t deviceId, Target* t)
{
    Kessa_InitDeviceInfo(&t->device);
    if (!CDataCenter::Instance()->copyDeviceInfo(deviceId, &t->device))
        return false;
    // May be null even though the lookup succeeds, so callers test it apart from the result.
    // Nothing here deletes it.
    t->connection = CreateVendorConnection(t->device.DeviceType, t->device.Vendor);
    return true;
}

int64_t scaled(int64_t from, int64_t to, int offsetPerMille)
{
    // From 1000 to 4600 with an offset of 250 gives 1000 + 3600 * 250 / 1000 = 1900. A span that
    // is empty or runs backwards gives its start.
    return to > from ? from + (to - from) * offsetPerMille / 1000 : from;
}

std::string localTimeDigits()
{
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime c = t.time();
    // The numbers are joined without padding: 5 January 2024, 9:03:07 gives "202415937".
    return std::to_string(d.year()) + std::to_string(d.month()) + std::to_string(d.day())
           + std::to_string(c.hour()) + std::to_string(c.minute()) + std::to_string(c.second());
}

} // namespace

void CPlaybackSession::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(g_clockLock);
    // An empty function brings back the system time.
    g_clock = std::move(clock);
}

int64_t CPlaybackSession::now()
{
    {
        std::lock_guard<std::mutex> lock(g_clockLock);
        // The clock runs with g_clockLock held, so it must not call setClock or now itself.
        if (g_clock)
            return g_clock();
    }
    return int64_t(std::time(nullptr));
}

CPlaybackSession::CPlaybackSession(IPlaybackListener* listener)
    : m_listener(listener)
{
    // The fields are set before the thread starts, so its first pass finds an idle session.
    reset();
    m_thread = std::thread([this] { ProgressLoop(); });
}

CPlaybackSession::~CPlaybackSession()
{
    {
        // Set under the loop's lock: otherwise the wake-up could fall between the loop's test of
        // m_stop and its wait, and be lost.
        std::lock_guard<std::mutex> lock(m_loopLock);
        m_stop = true;
    }
    m_loopWake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Comes after the join, so no progress pass runs while the playback is taken down. It also
    // cannot be called with m_loopLock held, which Stop takes itself.
    if (m_handle != 0)
        Stop();
}

void CPlaybackSession::reset()
{
    // The texts and m_decode are left alone. The channel has its own lock, so the callers let go
    // of it themselves.
    m_download = false;
    m_paused = false;
    m_byTime = false;
    m_ended = false;
    m_videoDownload = true;
    m_window = -1;
    m_mode = 0;
    m_cookie = 0;
    m_handle = 0;
    m_deviceId = 0;
    m_channel = 0;
    m_total = 0;
    m_position = 0;
    m_lastReport = 0;
    m_spanStart = 0;
    m_spanEnd = 0;
    m_lastData = 0;
}

std::string CPlaybackSession::sourceText() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_source;
}

std::string CPlaybackSession::targetText() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_target;
}

void CPlaybackSession::setSource(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    // Cut to kTextSize - 1 characters, which leaves room for a terminator in a buffer of
    // kTextSize.
    m_source = text.substr(0, kTextSize - 1);
}

void CPlaybackSession::setTarget(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_target = text.substr(0, kTextSize - 1);
}

std::string CPlaybackSession::safeFileName(const std::string& name)
{
    std::string out = name;
    // Pairs of dots go first: "../a/b." turns into "__/a/b." here and "___a_b." below, and "a...b"
    // turns into "a__.b". Testing i + 1 against the size also lets an empty name pass without a
    // subtraction that would wrap.
    for (size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i] == '.' && out[i + 1] == '.')
            out[i] = out[i + 1] = '_';
    // The cast matters for names in UTF-8: where char is signed, bytes from 0x80 up are negative
    // and would count as control characters.
    for (char& c : out)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    // A leading dot would make a hidden file, so ".cam" becomes "_cam". The loop ends at the first
    // other character.
    for (char& c : out) {
        if (c != '.')
            break;
        c = '_';
    }
    // An empty name becomes "_", so the result can always serve as a file name.
    return out.empty() ? std::string("_") : out;
}

int32_t CPlaybackSession::OpenByFile(bool download, const PlaybackRequest& request, bool byTime,
                                     int offsetPerMille, const char* folder)
{
    // Returns the connection's handle, 0 when nothing could be started, and -1 when the device is
    // not known.
    m_download = download;
    m_mode = PlayFile;
    Target t;
    if (!lookUp(request.deviceId, &t))
        return -1;
    m_byTime = byTime;
    m_deviceId = request.deviceId;
    m_channel = request.channel;
    m_cookie = request.key;
    if (const RecordFileEntry* e = request.current())
        setSource(e->FilePath);
    if (folder && *folder)
        setTarget(folder);
    if (!t.connection)
        return 0;
    const int32_t login = t.device.LoginHandle;

    if (!download) {
        std::shared_ptr<CDecodeChannel> channel = CDecodeChannelRegistry::Instance()->getChannel(request.window);
        if (!channel)
            return 0;
        // Undoes a half-made playback: the channel is stopped and closed, m_decode let go and the
        // fields cleared. It does not end a playback the device has already begun; that has to be
        // done before calling it.
        auto fail = [&] {
            m_handle = 0;
            channel->StopPreview();
            channel->close();
            {
                std::lock_guard<std::mutex> lock(m_decodeLock);
                m_decode.reset();
            }
            reset();
            return 0;
        };
        // The window is given before the channel opens and previews, so the player has it from the
        // start.
        channel->SetPlayWnd(request.windowHandle);
        if (!channel->open(0, t.device.Vendor, false) || !channel->StartPreview())
            return fail();
        if (!request.hasCurrent())
            return fail();
        const RecordFileEntry entry = *request.current();
        {
            // Set before the device is asked, because data can arrive before that call returns and
            // would find no channel to go to.
            std::lock_guard<std::mutex> lock(m_decodeLock);
            m_decode = channel;
            m_playerStep = 0;   // a newly opened player runs at normal speed
        }
        if (byTime) {
            // Playing begins at the offset, while the span stored below covers the whole entry.
            // Positions therefore count within the entry: one from 1000 to 4600 opened at 250
            // starts at 1900 and first reports about 250.
            const int64_t start = scaled(entry.BeginTime, entry.EndTime, offsetPerMille);
            const int32_t h = t.connection->PlaybackByTime(login, request.channel, int32_t(start), entry.EndTime,
                                                           &PositionCallBack, &DataCallBack, this, 0);
            if (h <= 0)
                return fail();
            // Stored before the handle, since progressPass begins to use the span once the handle
            // is nonzero.
            m_spanStart = entry.BeginTime;
            m_spanEnd = entry.EndTime;
            m_window = request.window;
            m_handle = h;
            m_loopWake.notify_all();
            return h;
        }
        // A playback the session still has is ended first, as the new handle would replace the
        // only record of it.
        if (m_handle != 0) {
            t.connection->StopPlayback(m_handle, 0, 0);
            m_handle = 0;
        }
        m_window = request.window;
        const int32_t h = t.connection->PlaybackByRecordFile(login, request.channel, &entry, &PositionCallBack,
                                                             &DataCallBack, this, int32_t(request.windowHandle));
        if (h <= 0)
            return fail();
        // The offset in the file comes from offsetPerMille, the offset in seconds from the start
        // time: size 2000000 at 300 gives 600000, and a start at 1600 in a file that begins at
        // 1000 gives 600 seconds.
        const int64_t bytes = int64_t(entry.FileSize) * offsetPerMille / 1000;
        // The jump is made for the first file of the list alone, and only when the start lies
        // strictly inside it; later files play from their beginning.
        if (request.currentIndex == 0 && request.startTime > entry.BeginTime && request.startTime < entry.EndTime) {
            if (!t.connection->SeekPlayback(h, int32_t(request.startTime - entry.BeginTime), int32_t(bytes), 0, 0)) {
                // The handle is not in m_handle yet, so this playback has to be stopped here by
                // its local copy.
                t.connection->StopPlayback(h, 0, 0);
                return fail();
            }
        }
        m_handle = h;
        CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_OPENED, m_deviceId,
                                               m_channel, m_window);
        m_loopWake.notify_all();
        return h;
    }

    // A download does not replace a running one; the session has to be stopped first.
    if (m_handle != 0)
        return 0;
    m_mode = DownloadFile;
    if (!request.hasCurrent())
        return 0;
    const RecordFileEntry entry = *request.current();
    int32_t h = 0;
    if (byTime) {
        h = t.connection->PlaybackByTime(login, request.channel, entry.BeginTime, entry.EndTime, &PositionCallBack,
                                         &DataCallBack, this, 0);
    } else {
        // No record type marks a picture: every entry downloads as video.
        KESSA_DEBUG() << "pInterFace->DownLoadByRecordFile" << login;
        m_videoDownload = true;
        // The device name may fill its array without a terminator, hence strnlen. Channel 0 of a
        // device "Gate" gives a name such as "Gate_1_202415937.h264". The name is made plain
        // first, as a slash in it would otherwise point into another folder.
        const std::string name = safeFileName(std::string(t.device.Name, strnlen(t.device.Name, sizeof t.device.Name))
                                              + "_" + std::to_string(request.channel + 1) + "_" + localTimeDigits()
                                              + ".h264");
        const std::string path = std::string(folder ? folder : "") + "/" + name;
        // Refused rather than shortened: setTarget would cut the text, and it would no longer name
        // the file being written.
        if (path.size() >= size_t(kTextSize)) {
            KESSA_DEBUG() << "CPlaybackSession: download path too long" << path.size();
            return 0;
        }
        setTarget(path);
        h = t.connection->DownLoadByRecordFile(login, 0, &entry, path.c_str(), &PositionCallBack, this);
    }
    if (h <= 0)
        return 0;
    m_handle = h;
    m_loopWake.notify_all();
    return h;
}

int32_t CPlaybackSession::OpenByTime(bool download, const TimeDownloadRequest& request, int offsetPerMille,
                                     int downloadKind, const char* folder, const char* fileName)
{
    // The results are those of OpenByFile: a handle, 0 for nothing started, -1 for an unknown
    // device.
    m_download = download;
    Target t;
    if (!lookUp(request.deviceId, &t))
        return -1;
    m_mode = PlayTime;
    if (request.end <= request.begin)
        return 0;  // an empty span plays and downloads nothing
    m_deviceId = request.deviceId;
    m_channel = request.channel;
    m_cookie = request.downloadId;
    if (fileName)
        setSource(fileName);
    if (!t.connection)
        return 0;
    const int32_t login = t.device.LoginHandle;
    if (!download) {
        std::shared_ptr<CDecodeChannel> channel = CDecodeChannelRegistry::Instance()->getChannel(request.window);
        if (!channel)
            return 0;
        // This way of opening gives the channel no window.
        channel->SetPlayWnd(0);
        if (!channel->open(0, t.device.Vendor, false) || !channel->StartPreview()) {
            channel->StopPreview();
            channel->close();
            reset();
            return 0;
        }
        {
            std::lock_guard<std::mutex> lock(m_decodeLock);
            m_decode = channel;
            m_playerStep = 0;   // a newly opened player runs at normal speed
        }
        const int64_t start = scaled(request.begin, request.end, offsetPerMille);
        const int32_t h = t.connection->PlaybackByTime(login, request.channel, int32_t(start), request.end,
                                                       &PositionCallBack, &DataCallBack, this, 0);
        if (h <= 0) {
            channel->StopPreview();
            channel->close();
            // Still held while reset runs, which is possible because reset takes no lock.
            std::lock_guard<std::mutex> lock(m_decodeLock);
            m_decode.reset();
            reset();
            return 0;
        }
        m_spanStart = request.begin;
        // The span is the one asked for, not the part from the offset on, so positions count from
        // the request's begin.
        m_spanEnd = request.end;
        m_window = request.window;
        m_handle = h;
        CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_OPENED, m_deviceId,
                                               m_channel, m_window);
        m_loopWake.notify_all();
        return h;
    }
    m_mode = DownloadTime;
    setTarget(std::string());
    {
        // Progress can arrive before the download call has returned, when the listener could not
        // yet match it to a handle. From here until the start is settled onPosition keeps the
        // highest value, and -1 means none has come.
        std::lock_guard<std::mutex> lock(m_reportLock);
        m_starting = true;
        m_heldReport = -1;
    }
    // The connection writes the path it saves to in here; it becomes the target text once the
    // download has started.
    char saved[kTextSize] = {};
    const int32_t h = t.connection->DownLoadByTime(login, request.channel, request.begin, request.end, saved,
                                                   sizeof saved, folder, &PositionCallBack, downloadKind, this);
    if (h > 0) {
        setTarget(saved);
        m_handle = h;
    }
    {
        // A callback arriving now waits for this lock, so the held value goes out before any newer
        // one. Values of 10 and 25 during the start give a single report of 25; after a failed
        // start they are dropped.
        std::lock_guard<std::mutex> lock(m_reportLock);
        m_starting = false;
        const int32_t held = m_heldReport;
        m_heldReport = -1;
        if (h > 0 && held >= 0)
            report(ReportDownload, held);
    }
    if (h <= 0)
        return 0;
    m_loopWake.notify_all();
    return h;
}

bool CPlaybackSession::RestartByTime(int offsetPerMille, const TimeDownloadRequest& request, bool reopen)
{
    // Without reopen, or with nothing playing, the playback stays untouched.
    if (m_handle == 0 || !reopen)
        return false;
    Stop();
    return OpenByTime(false, request, offsetPerMille, 0, nullptr) > 0;
}

bool CPlaybackSession::Seek(int offsetPerMille, const PlaybackRequest& request, bool reopen)
{
    if (m_handle == 0)
        return false;
    if (reopen) {
        // Read before Stop, whose reset sets it back to false.
        const bool byTime = m_byTime;
        Stop();
        return OpenByFile(false, request, byTime, offsetPerMille, nullptr) > 0;
    }
    m_mode = PlayFile;
    m_deviceId = request.deviceId;
    m_channel = request.channel;
    m_cookie = request.key;
    Target t;
    if (!lookUp(request.deviceId, &t) || !t.connection)
        return false;
    if (std::shared_ptr<CDecodeChannel> channel = CDecodeChannelRegistry::Instance()->getChannel(request.window)) {
        // What was buffered belongs to the old place; emptied before the jump, it is not shown
        // after it.
        channel->ResetSourceBuffer();
        channel->ResetBuffer();
    }
    // The list's current file is the one playing.
    const RecordFileEntry* e = request.current();
    if (!e)
        return false;
    // Both offsets count from the start of the file: 3600 seconds and 8000000 bytes at 500 give
    // 1800 and 4000000.
    const int64_t seconds = (int64_t(e->EndTime) - e->BeginTime) * offsetPerMille / 1000;
    const int64_t bytes = int64_t(e->FileSize) * offsetPerMille / 1000;
    return t.connection->SeekPlayback(m_handle, int32_t(seconds), int32_t(bytes), 0, 0) != 0;
}

bool CPlaybackSession::Pause()
{
    Target t;
    if (m_handle == 0 || !lookUp(m_deviceId, &t) || !t.connection)
        return false;
    // Each call turns the state round. m_paused changes only once the device has agreed, so a
    // refused call leaves it true to what the device does.
    const bool pause = !m_paused;
    if (!t.connection->PausePlayback(m_handle, 0, 0, pause))
        return false;
    m_paused = pause;
    if (m_download)
        return true;
    std::shared_ptr<CDecodeChannel> channel;
    {
        std::lock_guard<std::mutex> lock(m_decodeLock);
        // The copied pointer keeps the channel object alive after the lock is dropped, so the
        // player call does not hold up the other users of m_decode.
        channel = m_decode;
    }
    if (!channel)
        return true;
    const bool ok = channel->Pause(pause);
    if (ok && (m_speedDirection != 0 || m_playerStep != 0)) {
        // The window counts normal speed again after a pause: the device and
        // the player return to it as well.
        m_speedDirection = 0;
        m_speedSteps = 0;
        // Step 0 stands for normal speed, as in SetSpeed.
        t.connection->SlowPlayback(m_handle, m_channel, 0);
        setPlayerPace(0);
    }
    return ok;
}

bool CPlaybackSession::SetSpeed(int change)
{
    Target t;
    if (m_handle == 0 || !lookUp(m_deviceId, &t) || !t.connection)
        return false;
    ISocketInterFace* c = t.connection;
    const int32_t h = m_handle;
    const int32_t ch = m_channel;
    // The direction is 0 for normal, 1 for fast and 2 for slow, with steps from 0 to 3. The change
    // uses the same numbers.
    int dir = m_speedDirection, steps = m_speedSteps;
    bool ok = true;
    switch (change) {
    case 0:
        dir = 0;
        steps = 0;
        ok = c->SlowPlayback(h, ch, 0) != 0;
        break;
    case 1:
    case 2: {
        // A step against the running direction first takes back one of its
        // steps; else it adds one of its own, three at most.
        const int against = change == 1 ? 2 : 1;
        auto call = [&](int direction, int n) {
            return (direction == 1 ? c->FastPlayback(h, ch, n) : c->SlowPlayback(h, ch, n)) != 0;
        };
        // From two fast steps, a slow change gives one fast step, the next gives normal speed, and
        // the one after that the first slow step.
        if (dir == against) {
            if (--steps <= 0) {
                steps = 0;
                dir = 0;
            }
            // Sent with the old direction and the steps that are left, so the last one taken back
            // goes out as step 0.
            ok = call(against, steps);
        } else {
            // A fourth step is turned down before the device is called, and the speed stays as it
            // was.
            if (steps >= 3)
                return false;
            ++steps;
            dir = change;
            ok = call(change, steps);
        }
        break;
    }
    default:
        return false;
    }
    m_speedDirection = dir;
    m_speedSteps = steps;
    // The device now sends at the new pace; the player must present at it
    // too, or its buffer only fills (or runs dry) at the normal pace.
    if (ok)
        setPlayerPace(dir == 1 ? steps : dir == 2 ? -steps : 0);
    return ok;
}

void CPlaybackSession::setPlayerPace(int step)
{
    std::shared_ptr<CDecodeChannel> channel;
    {
        std::lock_guard<std::mutex> lock(m_decodeLock);
        channel = m_decode;
    }
    if (!channel || !channel->isOpened())
        return;
    // The player moves one step per call, so the way from 2 to -1 takes three Slow calls. Steps
    // above 0 are fast and below 0 slow. A refused call ends the loop, and m_playerStep then tells
    // how far the player really got.
    while (m_playerStep < step && channel->Fast())
        ++m_playerStep;
    while (m_playerStep > step && channel->Slow())
        --m_playerStep;
}

bool CPlaybackSession::NextFrame() { return stepFrame(false); }

bool CPlaybackSession::PrevFrame() { return stepFrame(true); }

bool CPlaybackSession::stepFrame(bool back)
{
    std::shared_ptr<CDecodeChannel> channel;
    {
        std::lock_guard<std::mutex> lock(m_decodeLock);
        channel = m_decode;
    }
    if (!channel || !channel->isOpened())
        return false;
    // Single frames end any speed steps and hold the playback.
    m_speedDirection = 0;
    m_speedSteps = 0;
    // The next call of Pause therefore resumes, and the progress loop treats the session as
    // paused.
    m_paused = true;
    return back ? channel->OneByOneBack() : channel->OneByOne();
}

bool CPlaybackSession::DisplayRegion(uintptr_t window, int left, int top, int right, int bottom, int v1, int v2,
                                     bool enable)
{
    // Held through the call: Stop has to take this lock to get at the channel, so it cannot close
    // it midway. The sound calls below rely on the same.
    std::lock_guard<std::mutex> lock(m_decodeLock);
    return m_decode && m_decode->isOpened() && m_decode->DisplayRegion(window, left, top, right, bottom, v1, v2, enable);
}

bool CPlaybackSession::OpenSound()
{
    std::lock_guard<std::mutex> lock(m_decodeLock);
    return m_decode && m_decode->isOpened() && m_decode->PlaySoundShare();
}

bool CPlaybackSession::CloseSound()
{
    std::lock_guard<std::mutex> lock(m_decodeLock);
    return m_decode && m_decode->isOpened() && m_decode->StopSoundShare();
}

bool CPlaybackSession::StopDownLoad()
{
    // Nothing running counts as success. A refusal keeps the handle, so the call can be repeated;
    // success clears the handle and leaves the other fields readable.
    if (m_handle == 0)
        return true;
    Target t;
    if (!lookUp(m_deviceId, &t) || !t.connection)
        return false;
    if (!t.connection->StopDownLoad(m_handle, m_deviceId, m_channel))
        return false;
    m_handle = 0;
    return true;
}

bool CPlaybackSession::Stop()
{
    bool result = true;
    Target t;
    const int32_t h = m_handle;
    if (h != 0 && lookUp(m_deviceId, &t) && t.connection) {
        if (m_download) {
            // The stop call has to match the kind of transfer, which m_videoDownload tells.
            result = (m_videoDownload ? t.connection->StopDownLoad(h, 0, 0) : t.connection->StopPlayback(h, 0, 0)) != 0;
        } else {
            // Synchronous: no data callback runs once it has returned.
            result = t.connection->StopPlayback(h, 0, 0) != 0;
            std::shared_ptr<CDecodeChannel> channel;
            {
                std::lock_guard<std::mutex> lock(m_decodeLock);
                // Taken out under the lock, so that later calls find no channel while this one is
                // being closed.
                channel.swap(m_decode);
            }
            if (channel) {
                channel->StopPreview();
                channel->close();
            }
            // Sent before reset, which clears the device, channel and window it names.
            if (result)
                CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_PLAYBACK_CLOSED,
                                                       m_deviceId, m_channel, m_window);
        }
    }
    // Taken under the loop lock, so a progress pass never sees half a reset.
    std::lock_guard<std::mutex> lock(m_loopLock);
    // Done even when the device refused to stop: the session is idle afterwards in either case,
    // and only the result tells of the refusal.
    reset();
    return result;
}

// ---- callbacks and the progress loop --------------------------------------

void CPlaybackSession::PositionCallBack(int32_t, int32_t total, int32_t done, void* user)
{
    // The user pointer is the session itself, as handed over when the transfer was opened.
    if (user)
        static_cast<CPlaybackSession*>(user)->onPosition(total, done);
}

int32_t CPlaybackSession::DataCallBack(int32_t, int32_t, uint8_t* data, int32_t length, void* user)
{
    auto* self = static_cast<CPlaybackSession*>(user);
    // Data for a download is not decoded; it and empty data are answered with 0, anything else
    // with 1.
    if (!self || self->m_download || !data || length <= 0)
        return 0;
    std::shared_ptr<CDecodeChannel> channel;
    {
        std::lock_guard<std::mutex> lock(self->m_decodeLock);
        // The lock covers just the copy, so decoding a chunk does not block the other calls on the
        // channel.
        channel = self->m_decode;
    }
    if (channel && channel->isOpened())
        channel->InputData(data, uint32_t(length));
    return 1;
}

void CPlaybackSession::onPosition(int64_t total, int64_t done)
{
    // A total of 0 says nothing about progress and could not be divided by.
    if (!m_listener || total == 0)
        return;
    // Every report renews the time from which progressPass measures a stall.
    m_lastData = now();
    m_total = total;
    int32_t value;
    // A done of -1 marks the end and becomes 1000, whatever the total. Otherwise 500 of 2000 gives
    // 250.
    if (done == -1) {
        m_position = total;
        m_lastData = 0;  // finished: no stall watching
        value = 1000;
    } else {
        m_position = done;
        value = total > 0 ? int32_t(done * 1000 / total) : 0;
    }
    if (!m_download) {
        report(ReportPosition, value);
        return;
    }
    // The listener is called with this lock held, so it must not start a download by time on this
    // session from within the report.
    std::lock_guard<std::mutex> lock(m_reportLock);
    if (m_starting)
        m_heldReport = std::max(m_heldReport, value);
    else
        report(ReportDownload, value);
}

void CPlaybackSession::report(int type, int32_t value)
{
    if (m_listener)
        m_listener->OnSessionReport(type, this, value);
}

void CPlaybackSession::ProgressLoop()
{
    std::unique_lock<std::mutex> lock(m_loopLock);
    while (!m_stop) {
        // Only m_stop cuts the wait short.
        m_loopWake.wait_for(lock, std::chrono::milliseconds(kLoopMs), [this] { return m_stop; });
        if (m_stop)
            break;
        // Released for the pass, because a listener may call Stop from a report and Stop takes
        // this same lock.
        lock.unlock();
        progressPass(now());
        lock.lock();
    }
}

void CPlaybackSession::progressPass(int64_t t)
{
    if (m_handle == 0 || !m_listener || t == m_lastReport)
        return;
    const int64_t lastData = m_lastData;
    // m_lastData is 0 before the first progress report and after the end, and no stall is looked
    // for then.
    if (lastData != 0 && t - lastData >= kStallSeconds) {
        m_ended = true;
        const int64_t total = m_total;
        // With 3900 of 4000 this gives 975, which counts as complete; 3000 gives 750, which is
        // reported as stalled.
        const int64_t received = total > 0 ? m_position * 1000 / total : 0;
        if (m_download) {
            // Keeps the same stall from being reported again on the next pass.
            m_lastData = 0;
            if (received > 950)
                report(ReportPosition, 1000);
            else
                report(ReportStalled, 0);
            return;
        }
    }
    if (m_download)
        return;
    if (m_paused) {
        m_valueSince = t;  // a pause is no standing still
        return;
    }
    int32_t value = 0;
    // Without a position m_lastReport stays as it was, so the next pass tries again even within
    // the same second.
    if (currentPosition(&value)) {
        applyEndRule(&value, t);
        report(ReportPosition, value);
        m_lastReport = t;
    }
}

bool CPlaybackSession::currentPosition(int32_t* value)
{
    std::shared_ptr<CDecodeChannel> channel;
    {
        std::lock_guard<std::mutex> lock(m_decodeLock);
        channel = m_decode;
    }
    // A start of 0 means no span was stored, as with playback by file; its position comes from
    // onPosition alone.
    const int64_t start = m_spanStart, end = m_spanEnd;
    if (!channel || !channel->isOpened() || start == 0 || end <= start)
        return false;
    // In order: year, month, day, hour, minute and second.
    int32_t fields[6] = {};
    int length = 0;
    if (!channel->QueryInfo(kTimeQuery, reinterpret_cast<char*>(fields), int(sizeof fields), &length))
        return false;
    // A year up to 1970 or a zero month or day is taken as no time at all, and no position is
    // given.
    if (fields[0] <= 1970 || fields[1] == 0 || fields[2] == 0)
        return false;
    // The fields are read as local time, then turned into seconds to compare with the span. In a
    // span from 1000 to 4600, a picture at 1900 gives 900 * 1000 / 3600 = 250; times outside it
    // are held at 0 or 1000.
    const QDateTime when(QDate(fields[0], fields[1], fields[2]), QTime(fields[3], fields[4], fields[5]));
    const int64_t s = when.toSecsSinceEpoch();
    if (s <= start)
        *value = 0;
    else if (s >= end)
        *value = 1000;
    else
        *value = int32_t((s - start) * 1000 / (end - start));
    return true;
}

void CPlaybackSession::applyEndRule(int32_t* value, int64_t t)
{
    // The last picture often lies a little before the end of the span, so the position may stop
    // at, say, 985. Above 900, standing still for longer than kStallSeconds is taken as the end
    // and raised to 1000, once. At 900 or below it is not.
    if (*value == m_lastValue && *value > 900 && !m_endReported && t - m_valueSince > kStallSeconds) {
        *value = 1000;
        m_endReported = true;
        m_lastValue = 0;
        m_valueSince = 0;
        return;
    }
    // A new value, or a cleared time, starts the count of standing still afresh.
    if (*value != m_lastValue || m_valueSince == 0) {
        m_lastValue = *value;
        m_valueSince = t;
    }
}

} // namespace kessa
