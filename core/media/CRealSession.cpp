/*
 * Opens and closes one camera's stream and passes its data to the decode channel of the bound
 * window, which does the decoding, sound and recording. m_window is the shared key: OpenVideo sets
 * it, later calls look the channel up through it afresh, and CloseVideo puts it back to -1. Stream
 * data enters at the static callback and goes on through OnRealData. Stream, motion and alarm
 * recordings share startKind and stopKind, while the manual one has its own pair. A file cut takes
 * two steps: RollRecord asks for the next file and TakeRolledRecord later reports the switch.
 */
#include "media/CRealSession.h"
#include "api/KessaLog.h"

#include "KessaEvents.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "media/CDecodeChannelRegistry.h"
#include "engine/ISocketInterFace.h"
#include "store/CRecordSettingManager.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <system_error>
#include <filesystem>

namespace kessa {

namespace {

// Client kind for which OpenVideo parses the stream for recording without starting a preview.
constexpr int kRecordOnlyClient = 1;
constexpr int kRefusedStop = -100;

std::shared_ptr<CDecodeChannel> channelOf(int window)
{
    return CDecodeChannelRegistry::Instance()->getChannel(window);
}

// For calls that need a running picture: a channel that exists but is not open counts as none. The
// shared pointer keeps the channel alive during the call.
std::shared_ptr<CDecodeChannel> openChannelOf(int window)
{
    auto channel = channelOf(window);
    return channel && channel->isOpened() ? channel : nullptr;
}

} // namespace

CRealSession::CRealSession(int32_t deviceId, int32_t channel, int32_t keyWindow)
    : m_deviceId(deviceId), m_channel(channel), m_keyWindow(keyWindow)
{
}

CRealSession::~CRealSession()
{
    // The connection holds this object as its callback's user pointer, so the stream has to end
    // before the object does.
    if (m_realHandle != 0)
        CloseVideo(0);
}

// Connects the camera to the window's channel, for recording only or with a preview, and succeeds
// only on a positive handle from ConnectChanel. On a session that already streams, the new stream
// replaces the old one.
bool CRealSession::OpenVideo(uintptr_t windowHandle, int32_t windowIndex)
{
    // Set before connecting, because OnRealData finds its channel through m_window and data may
    // arrive before ConnectChanel has returned.
    m_window = windowIndex;
    Kessa_DeviceInfo device;
    Kessa_InitDeviceInfo(&device);
    if (!CDataCenter::Instance()->copyDeviceInfo(m_deviceId, &device))
        return false;
    ISocketInterFace* connection = CreateVendorConnection(device.DeviceType, device.Vendor);
    auto channel = channelOf(windowIndex);
    if (!connection || !channel)
        return false;

    // Clearing the handle keeps CloseVideo from stopping the same stream again when the new
    // connection fails.
    auto stopOldStream = [&] {
        if (m_realHandle != 0) {
            connection->DisconnectChanel(m_realHandle, device.LoginHandle, m_channel);
            m_realHandle = 0;
        }
    };
    auto connect = [&] {
        const int32_t result = connection->ConnectChanel(device.LoginHandle, m_channel, m_stream, windowHandle,
                                                         &CRealSession::OnRealDataCallBack, this);
        qCDebug(::kessa::lcCore, "pSocket->ConnectChanel() result = %d", int(result));
        return result;
    };

    if (CDataCenter::Instance()->getClientKind() == kRecordOnlyClient) {
        // Recorded, never decoded or drawn.
        if (m_realHandle != 0) {
            stopOldStream();
            channel->CloseFrameParser();
        }
        // Vendor and parser are set up before connecting so that the first data finds them ready.
        channel->setStreamVendor(device.Vendor);
        channel->OpenFrameParser();
        const int32_t result = connect();
        if (result > 0) {
            keepStream(connection, device.LoginHandle, result);
            return true;
        }
        channel->DisplayRegion(windowHandle, 0, 0, 0, 0, 0, 0, false);
        CDecodeChannelRegistry::Instance()->releaseChannel(windowIndex);
        return false;
    }

    channel->SetPlayWnd(windowHandle);
    channel->SetDecodeMode(m_decodeFlag ? 1 : 0);
    const bool opened = channel->open(0, device.Vendor, true);
    qCDebug(::kessa::lcCore, "pChannel->open() result = %d", int(opened));
    if (!opened)
        return false;
    const bool started = channel->StartPreview();
    qCDebug(::kessa::lcCore, "pChannel->StartPreview() result = %d", int(started));
    if (!started) {
        // Leave no half-open channel behind unless it still carries a stream.
        if (m_realHandle == 0)
            channel->close();
        return false;
    }
    // The old stream is given up only now, so a failed open or preview above leaves its handle
    // untouched.
    stopOldStream();
    channel->SetFluency(CDataCenter::Instance()->getFluencyLevel());
    const int32_t result = connect();
    if (result > 0) {
        keepStream(connection, device.LoginHandle, result);
        return true;
    }
    // Undoes the steps above in reverse: picture, preview, channel. The handle is still 0, so
    // CloseVideo will not try to disconnect.
    channel->DisplayRegion(windowHandle, 0, 0, 0, 0, 0, 0, false);
    channel->StopPreview();
    channel->close();
    return false;
}

// Remembers what CloseVideo needs to stop the stream when the device can no longer be looked up.
void CRealSession::keepStream(ISocketInterFace* connection, int32_t loginHandle, int32_t realHandle)
{
    m_connection = connection;
    m_loginHandle = loginHandle;
    m_realHandle = realHandle;
}

// Stops the stream first and the channel after it, and goes on to close the channel even when the
// connection refuses. With no handle the first part is skipped, so a session whose connect failed
// can be closed too.
int CRealSession::CloseVideo(uintptr_t windowHandle, int32_t)
{
    int result = 0;
    if (m_realHandle != 0) {
        // A device removed from the store meanwhile is stopped through the
        // connection that started it: its stream must not outlive the session.
        Kessa_DeviceInfo device;
        Kessa_InitDeviceInfo(&device);
        ISocketInterFace* connection = m_connection;
        int32_t loginHandle = m_loginHandle;
        // While the device is still known its current login handle is used, which may differ from
        // the one kept at opening.
        if (CDataCenter::Instance()->copyDeviceInfo(m_deviceId, &device)) {
            connection = CreateVendorConnection(device.DeviceType, device.Vendor);
            loginHandle = device.LoginHandle;
        }
        if (connection && connection->DisconnectChanel(m_realHandle, loginHandle, m_channel) <= 0)
            result = kRefusedStop;
        // Tried once: a later close must not stop a handle the SDK may have
        // given to another stream meanwhile.
        m_realHandle = 0;
        m_connection = nullptr;
    }
    auto channel = channelOf(m_window);
    if (!channel)
        return result;
    channel->DisplayRegion(windowHandle, 0, 0, 0, 0, 0, 0, false);
    channel->StopPreview();
    channel->close();
    channel->CloseFrameParser();
    // These go back to their defaults, so the stream number and decode flag have to be set again
    // before the next OpenVideo.
    m_stream = 0;
    m_dataRecordOn = false;
    m_decodeFlag = false;
    m_window = -1;
    return result;
}

bool CRealSession::SetWnd(uintptr_t windowHandle)
{
    auto channel = openChannelOf(m_window);
    return channel && channel->SetPlayWnd(windowHandle);
}

bool CRealSession::SetColor(int brightness, int contrast, int saturation, int hue)
{
    auto channel = openChannelOf(m_window);
    return channel && channel->SetColor(brightness, contrast, saturation, hue);
}

bool CRealSession::Capture(const std::string& path)
{
    auto channel = channelOf(m_window);
    if (!channel || path.empty())
        return false;
    // Both slash kinds count: pics/a.bmp makes pics, while /a.bmp cuts at 0 and makes nothing. A
    // folder that cannot be made is not reported here; the result is CatchPic's.
    const size_t cut = path.find_last_of("/\\");
    // A bare file name has no folder to make.
    if (cut != std::string::npos && cut > 0) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path.substr(0, cut)), error);
    }
    return channel->CatchPic(path.c_str());
}

bool CRealSession::OpenSound()
{
    auto channel = channelOf(m_window);
    if (!channel)
        return false;
    m_soundOn = channel->PlaySoundShare();
    return m_soundOn;
}

bool CRealSession::CloseSound()
{
    auto channel = channelOf(m_window);
    if (!channel)
        return false;
    const bool stopped = channel->StopSoundShare();
    // A refused stop leaves the sound marked as on.
    m_soundOn = !stopped;
    return stopped;
}

bool CRealSession::DisplayRegion(uintptr_t windowHandle, int left, int top, int right, int bottom, int reserved1,
                                 int reserved2, bool enable)
{
    auto channel = openChannelOf(m_window);
    return channel && channel->DisplayRegion(windowHandle, left, top, right, bottom, reserved1, reserved2, enable);
}

bool CRealSession::SetVolume(int level)
{
    auto channel = channelOf(m_window);
    if (!channel)
        return false;
    // Levels outside 0 to 10 are pulled in, then spread over 0 to 65535: level 3 becomes 19660.
    level = std::clamp(level, 0, 10);
    return channel->SetVolume(level * 65535 / 10);
}

bool CRealSession::GetVolume(int* level)
{
    auto channel = channelOf(m_window);
    if (!channel || !level)
        return false;
    // Rounded to the nearest level to undo the truncation in SetVolume: 19660 gives 229367 / 65535
    // = 3, where plain division would give 2.
    const int volume = channel->GetVolume();
    *level = (volume * 10 + 65535 / 2) / 65535;
    return true;
}

bool CRealSession::SetRenderStatus(bool playerDraws)
{
    auto channel = channelOf(m_window);
    return channel && channel->SetRenderStatus(playerDraws);
}

bool CRealSession::SetFluency(int level)
{
    auto channel = channelOf(m_window);
    return channel && channel->SetFluency(level);
}

void CRealSession::OnRealDataCallBack(int32_t handle, int32_t dataType, uint8_t* data, int32_t length, void* user)
{
    if (user)
        static_cast<CRealSession*>(user)->OnRealData(handle, dataType, data, length);
}

void CRealSession::OnRealData(int32_t, int32_t, const uint8_t* data, int32_t length)
{
    auto channel = channelOf(m_window);
    if (!channel || !data || length <= 0)
        return;
    // The size is asked after the data has gone in; until the channel knows one, no event is
    // raised.
    channel->InputData(data, uint32_t(length));
    int width = 0, height = 0;
    if (!channel->GetPictureSize(&width, &height))
        return;
    // The last size starts at 0 x 0, so the first real one raises an event; after that only a
    // change does, such as 1920 x 1080 to 1280 x 720.
    if (width == m_lastWidth && height == m_lastHeight)
        return;
    m_lastWidth = width;
    m_lastHeight = height;
    CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RESOLUTION_CHANGED, m_keyWindow, width, height, 0, 0, 0);
}


// ---- local recordings ----------------------------------------------------

namespace {

// The recording settings' clock, which the record thread cuts by (tests inject it).
int32_t nowSeconds() { return int32_t(CRecordSettingManager::Instance()->now().toSecsSinceEpoch()); }

// "yyyyMMddhhmmsszzz" of the local time; a name already taken in the folder
// moves on to the next free millisecond so that no file is opened twice.
std::string freeRecordName(const std::string& folder, const char* extension)
{
    QDateTime t = CRecordSettingManager::Instance()->now();
    // Tries 1000 successive milliseconds; an empty result means all were taken, and the callers
    // then start no file.
    for (int i = 0; i < 1000; ++i, t = t.addMSecs(1)) {
        const std::string name = t.toString(QStringLiteral("yyyyMMddhhmmsszzz")).toStdString() + extension;
        std::error_code ec;
        if (!std::filesystem::exists(folder + "/" + name, ec))
            return name;
    }
    return {};
}

// Folder names count windows from 1: /rec/ with key window 0 becomes /rec//1 and then /rec/1.
std::string numberedFolder(const std::string& folder, int keyWindow)
{
    QString path = QString::fromStdString(folder) + QStringLiteral("/%1").arg(keyWindow + 1);
    // One pass turns three slashes into two, so it repeats until no pair is left.
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path.toStdString();
}

bool isMakerVendor(int vendor) { return vendor == 0 || vendor == 1 || vendor == 8 || vendor == 9; }

} // namespace

// Returns a reference, so startKind and stopKind change the member itself; Record takes the
// default branch.
CRealSession::RecordState& CRealSession::stateOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Motion: return m_motionRecord;
    case RecordKind::Alarm: return m_alarmRecord;
    default: return m_record;
    }
}

// Makes the folder, asks the channel to record and notes the file in the kind's state. Without a
// channel or folder name it returns before the state is touched or an event raised.
bool CRealSession::startKind(RecordKind kind, const std::string& folder)
{
    auto channel = channelOf(m_window);
    // A folder must be named: an empty one would put the files at the root.
    if (!channel || folder.empty())
        return false;
    RecordState& state = stateOf(kind);
    // Kept without the window number, which numberedFolder adds here and again in RollRecord:
    // folder rec, kind Motion and key window 2 give rec/Motion/3.
    state.folder = kind == RecordKind::Motion  ? folder + "/Motion"
                   : kind == RecordKind::Alarm ? folder + "/Alarm"
                                               : folder;
    const std::string dir = numberedFolder(state.folder, m_keyWindow);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(dir), ec);
    Kessa_DeviceInfo device;
    Kessa_InitDeviceInfo(&device);
    bool result = false;
    if (CDataCenter::Instance()->copyDeviceInfo(m_deviceId, &device)) {
        const bool running = kind == RecordKind::Motion  ? channel->IsMotionRecording()
                             : kind == RecordKind::Alarm ? channel->IsAlarmRecording()
                                                         : channel->IsRecording();
        if (running) {
            // Already recording counts as success and keeps the running file's name and start
            // time.
            result = true;
        } else {
            const std::string name = freeRecordName(dir, isMakerVendor(device.Vendor) ? ".avi" : ".h264");
            const std::string path = dir + "/" + name;
            if (!name.empty()) {
                result = kind == RecordKind::Motion  ? channel->StartMotionRecord(path.c_str())
                         : kind == RecordKind::Alarm ? channel->StartAlarmRecord(path.c_str())
                                                     : channel->StartRecord(path.c_str());
            }
            if (result) {
                state.fileName = name;
                state.startTime = nowSeconds();
            }
        }
    }
    // Compared before state.on is overwritten: a failed start raises an event only if the state
    // was on, and a repeated start raises none while it is on.
    if (result != state.on)
        CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STARTED, m_deviceId,
                                               m_channel, m_keyWindow, result ? 1 : 0, 0, 0);
    state.on = result;
    return result;
}

// Clears the state before the channel is looked up, so the kind counts as off even when no channel
// is left or nothing was closed. Only a successful close raises the event.
bool CRealSession::stopKind(RecordKind kind)
{
    RecordState& state = stateOf(kind);
    state.on = false;
    state.stopTime = nowSeconds();
    if (kind == RecordKind::Record)
        m_rolling = false;   // the stop closes whichever file records now
    auto channel = channelOf(m_window);
    if (!channel)
        return false;
    bool h265 = false;
    // Asked before the stop, so that the answer belongs to the file about to close; the event then
    // carries -1 in place of 1.
    const bool failed = RecordWriteFailed(int(kind));
    const bool closed = kind == RecordKind::Motion  ? channel->StopMotionRecord(&h265)
                        : kind == RecordKind::Alarm ? channel->StopAlarmRecord(&h265)
                                                    : channel->StopRecord(&h265);
    if (closed && h265 && state.fileName.size() >= 3)
        state.fileName = state.fileName.substr(0, state.fileName.size() - 3) + "h265";
    if (closed)
        CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STOPPED, m_deviceId,
                                               m_channel, m_keyWindow, failed ? -1 : 1, 0, 0);
    return closed;
}

// Only asks for the switch: m_record goes on describing the old file until TakeRolledRecord. While
// m_rolling is set a further cut is refused, so one at most is waiting.
bool CRealSession::RollRecord()
{
    auto channel = channelOf(m_window);
    Kessa_DeviceInfo device;
    Kessa_InitDeviceInfo(&device);
    if (!channel || m_rolling || m_record.folder.empty() || !channel->IsRecording() ||
        !CDataCenter::Instance()->copyDeviceInfo(m_deviceId, &device))
        return false;
    const std::string dir = numberedFolder(m_record.folder, m_keyWindow);
    const std::string name = freeRecordName(dir, isMakerVendor(device.Vendor) ? ".avi" : ".h264");
    if (name.empty() || !channel->RollRecord((dir + "/" + name).c_str()))
        return false;
    m_rolling = true;
    return true;
}

bool CRealSession::TakeRolledRecord(RecordState* closed)
{
    auto channel = channelOf(m_window);
    std::string path;
    if (!m_rolling || !channel || channel->RecordRollPending(&path))
        return false;
    // Cleared at once, so each switch is reported a single time and the next cut may be asked for.
    m_rolling = false;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (closed) {
        *closed = m_record;
        closed->stopTime = nowSeconds();
        // The stream turned out H.265: the closed file is the raw ".h265" one too.
        const std::string& old = closed->fileName;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "h265") == 0 && old.size() >= 3 &&
            old.compare(old.size() - 3, 3, "avi") == 0)
            closed->fileName = old.substr(0, old.size() - 3) + "h265";
    }
    // This branch returns true as well, since the old file is closed either way and the caller has
    // its state to handle.
    if (name.empty() || !channel->IsRecording()) {
        // The new file could not be made: the recording has ended.
        m_record.on = false;
        return true;
    }
    m_record.fileName = name;
    // The new file starts at the very second the old one stopped, so the two records meet without
    // a gap.
    m_record.startTime = closed ? closed->stopTime : nowSeconds();
    return true;
}

bool CRealSession::StartRecord(const std::string& folder) { return startKind(RecordKind::Record, folder); }
bool CRealSession::StopRecord() { return stopKind(RecordKind::Record); }
bool CRealSession::StartMotionRecord(const std::string& folder) { return startKind(RecordKind::Motion, folder); }
bool CRealSession::StopMotionRecord() { return stopKind(RecordKind::Motion); }
bool CRealSession::StartAlarmRecord(const std::string& folder) { return startKind(RecordKind::Alarm, folder); }
bool CRealSession::StopAlarmRecord() { return stopKind(RecordKind::Alarm); }

// Refreshes the flag from the channel, so a recording that ended without StopRecord is noticed.
// Without a channel the flag keeps its last value. The motion and alarm versions work alike.
bool CRealSession::IsRecording()
{
    auto channel = channelOf(m_window);
    if (!channel)
        return false;
    m_record.on = channel->IsRecording();
    return m_record.on;
}

bool CRealSession::IsMotionRecording()
{
    auto channel = channelOf(m_window);
    if (!channel)
        return false;
    m_motionRecord.on = channel->IsMotionRecording();
    return m_motionRecord.on;
}

bool CRealSession::IsAlarmRecording()
{
    auto channel = channelOf(m_window);
    if (!channel)
        return false;
    m_alarmRecord.on = channel->IsAlarmRecording();
    return m_alarmRecord.on;
}

bool CRealSession::RecordWriteFailed(int kind)
{
    auto channel = channelOf(m_window);
    return channel && channel->RecordWriteFailed(kind);
}

// Differs from startKind in that it does not ask whether a recording is running, and raises the
// started event for a failure too, with 0. Only a missing channel returns without an event.
bool CRealSession::StartManualRecord(const std::string& folder, int format)
{
    auto channel = channelOf(m_window);
    if (!channel)
        return false;
    m_dataRecord.folder = folder;
    m_dataRecord.format = format;
    const std::string dir = numberedFolder(folder, m_keyWindow);
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::create_directories(std::filesystem::path(dir), ec);
    Kessa_DeviceInfo device;
    Kessa_InitDeviceInfo(&device);
    bool result = false;
    // A folder must be named: an empty one would put the files at the root.
    if (!folder.empty() && CDataCenter::Instance()->copyDeviceInfo(m_deviceId, &device)) {
        // The maker's player writes AVI; the other families' players the bare stream.
        const std::string name = freeRecordName(dir, isMakerVendor(device.Vendor) ? ".avi" : ".h264");
        result = !name.empty() && channel->StartDataRecord((dir + "/" + name).c_str(), format);
        if (result) {
            m_dataRecord.fileName = name;
            m_dataRecord.startTime = nowSeconds();
        }
    }
    m_dataRecordOn = result;
    m_dataRecord.on = result;
    CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STARTED, m_deviceId, m_channel,
                                           m_keyWindow, result ? 1 : 0, 0, 0);
    return result;
}

void CRealSession::StopManualRecord()
{
    // Remembered before the flags are cleared, so a stop with nothing running raises no event; the
    // channel, if there is one, is told to stop in either case.
    const bool was = m_dataRecordOn;
    m_dataRecordOn = false;
    m_dataRecord.on = false;
    m_dataRecord.stopTime = nowSeconds();
    if (auto channel = channelOf(m_window))
        channel->StopDataRecord();
    if (was)
        CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RECORD_STOPPED, m_deviceId,
                                               m_channel, m_keyWindow, 1, 0, 0);
}

} // namespace kessa
