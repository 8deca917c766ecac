#include "api/CMonitorHandle.h"
#include "store/CStorageManager.h"

#include <cstring>
#include "api/KessaLog.h"

#include "engine/CMonitorProcess.h"

#include "KessaEvents.h"
#include "KessaResult.h"
#include "api/CAppThread.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/CPlayWindowInfo.h"
#include "store/CCalendoManager.h"
#include "store/CoreHelpers.h"
#include "media/CDecodeChannelRegistry.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QFile>
#include <QThread>

#include <mutex>

namespace kessa {

namespace {

std::mutex g_mutex;
std::atomic<CMonitorHandle*> g_instance{nullptr};

constexpr int kOpenRetries = 4;
constexpr int kOpenRetrySleepMs = 5;
constexpr int kSmallestKeptFileBytes = 2048;
constexpr int kRecordPlanClient = 1;
// The player's fluency levels, from most fluent to most real-time.
constexpr int kMinFluencyLevel = 1;
constexpr int kMaxFluencyLevel = 7;

CMessageBroker* broker() { return CMessageBroker::Instance(); }

CPlayWindowInfo* liveWindow(int index) { return broker()->getWindow(index); }

LogicMsg makeMessage(int type, int kind, int deviceId, int channel)
{
    LogicMsg m;
    m.type = type;
    m.kind = kind;
    m.deviceId = deviceId;
    m.channel = channel;
    return m;
}

bool shows(const CPlayWindowInfo* w, int deviceId, int channel)
{
    return w && w->deviceId() == deviceId && w->channel() == channel;
}

// Every live record, then every special record.
template <class F>
void forEachWindow(F f)
{
    for (int i = 0; i < CMessageBroker::kLiveWindows; ++i)
        if (CPlayWindowInfo* w = broker()->getWindow(i))
            f(w, false);
    for (int i = 0; i < CMessageBroker::kSpecialWindows; ++i)
        if (CPlayWindowInfo* w = broker()->getSpecialWindow(i))
            f(w, true);
}

void raiseClosed(int deviceId, int channel, int index)
{
    broker()->raiseEvent(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_CLOSED, deviceId, channel, index, 0, 0, 0);
    broker()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, deviceId, channel, index, 0, 0, 0);
}

// Recording folders and snapshot paths travel as local 8-bit text.
void setPayloadPath(LogicMsg& m, const QString& path)
{
    setPayloadText(m, path.toLocal8Bit().constData());
}

} // namespace

CMonitorHandle::CMonitorHandle()
    : m_tour(new CMonitorProcess())
{
}

CMonitorHandle::~CMonitorHandle()
{
    m_tour->StopTour();
    delete m_tour;
}

bool CMonitorHandle::startTour(int windowBase)
{
    m_tour->StopTour();
    m_tour->setWindowBase(0);
    closeAllVideos();
    broker()->setTouring(0);
    m_tour->setWindowBase(windowBase);
    m_tour->StartTour();
    broker()->setTouring(1);
    return true;
}

bool CMonitorHandle::stopTour()
{
    m_tour->StopTour();
    m_tour->setWindowBase(0);
    closeAllVideos();
    broker()->setTouring(0);
    return true;
}

void CMonitorHandle::stopTourThread()
{
    m_tour->StopTour();
}

bool CMonitorHandle::isTouring() const
{
    return broker()->touring() == 1;
}

CMonitorHandle* CMonitorHandle::Instance()
{
    CMonitorHandle* h = g_instance.load(std::memory_order_acquire);
    if (h)
        return h;
    std::lock_guard<std::mutex> lock(g_mutex);
    h = g_instance.load(std::memory_order_relaxed);
    if (!h) {
        h = new CMonitorHandle();
        g_instance.store(h, std::memory_order_release);
        CRecordSettingManager::Instance()->setRecorder(h);
    }
    return h;
}

CMonitorHandle* CMonitorHandle::Existing()
{
    return g_instance.load(std::memory_order_acquire);
}

void CMonitorHandle::UnInstance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_instance.load(std::memory_order_relaxed))
        CRecordSettingManager::Instance()->setRecorder(nullptr);
    delete g_instance.load(std::memory_order_relaxed);
    g_instance.store(nullptr, std::memory_order_release);
}

int CMonitorHandle::post(LogicMsg& msg)
{
    return CAppThread::postMessage(&msg);
}

QString CMonitorHandle::defaultCapturePath()
{
    return QStringLiteral("%1/%2.bmp")
        .arg(CDataCenter::Instance()->getCapturePath(),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
}

// ------------------------------------------------------------------ requests

void CMonitorHandle::openVideo(int deviceId, int channel, int windowIndex, int stream, int pendingOpen, int,
                               bool decodeFlag, bool closeFirst)
{
    CPlayWindowInfo* w = liveWindow(windowIndex);
    // A pane may register its window a moment after asking for video.
    for (int retry = 0; !w && retry < kOpenRetries; ++retry) {
        QThread::msleep(kOpenRetrySleepMs);
        w = liveWindow(windowIndex);
    }
    if (!w)
        return;
    if (closeFirst && w->state() == 1)
        stopPreviewByWindow(windowIndex, 0);

    LogicMsg m = makeMessage(LOT_Request_OpenVideo, LOGIC_MSG_NOTIFICATION, deviceId, channel);
    m.param1 = stream;
    m.param2 = pendingOpen;
    m.param3 = decodeFlag ? 1 : 0;
    m.pointer = intptr_t(w->nativeWindow());
    m.window = windowIndex;

    w->setDeviceId(deviceId);
    w->setChannel(channel);
    w->setStream(stream);
    w->setPlayStatus(1);
    w->setState(1);
    w->setPendingOpen(pendingOpen);
    w->setSessionId(++m_openSerial);
    // The answer names the open it answers: a window closed or opened anew
    // meanwhile is not taken back by a late answer.
    m.param4 = w->sessionId();
    post(m);
}

void CMonitorHandle::bindLiveWindow(int windowIndex, uintptr_t nativeWindow)
{
    CPlayWindowInfo* w = liveWindow(windowIndex);
    const uintptr_t before = w ? w->nativeWindow() : 0;
    broker()->setLiveWindowHandle(nativeWindow, windowIndex);
    w = liveWindow(windowIndex);
    // A tour step that grows the split, or a page made while its windows
    // play, opens windows whose panes come a moment later: those pictures
    // went to no window. An open of the same session, stream and window
    // only moves the picture (the monitor module answers it as opened).
    if (!w || w->state() != 1 || before == nativeWindow)
        return;
    LogicMsg m = makeMessage(LOT_Request_OpenVideo, LOGIC_MSG_NOTIFICATION, w->deviceId(), w->channel());
    m.param1 = w->stream();
    m.param2 = w->pendingOpen();
    m.param3 = 1;
    m.pointer = intptr_t(nativeWindow);
    m.window = windowIndex;
    m.param4 = w->sessionId();
    post(m);
}

void CMonitorHandle::stopPreviewByWindow(int windowIndex, int flag)
{
    CPlayWindowInfo* w = liveWindow(windowIndex);
    if (!w || w->state() != 1)
        return;
    LogicMsg m = makeMessage(LOT_Request_CloseVideoByWnd, LOGIC_MSG_REQUEST, w->deviceId(), w->channel());
    m.param1 = windowIndex;
    m.param2 = w->manualRecording();
    m.pointer = intptr_t(w->nativeWindow());
    m.window = w->sessionId();
    m.param5 = flag;
    w->reset();
    post(m);
}

void CMonitorHandle::stopPreviewByCamera(int deviceId, int channel)
{
    CPlayWindowInfo* last = nullptr;
    forEachWindow([&](CPlayWindowInfo* w, bool) {
        if (shows(w, deviceId, channel))
            last = w;
    });
    if (!last)
        return;
    LogicMsg m = makeMessage(LOT_Request_CloseVideoByCamera, LOGIC_MSG_REQUEST, deviceId, channel);
    // The windows opened up to now close; a later open is the channel's new one.
    m.window = m_openSerial.load();
    post(m);
}

void CMonitorHandle::closeAllVideos()
{
    for (int i = 0; i < CMessageBroker::kLiveWindows; ++i) {
        CPlayWindowInfo* w = liveWindow(i);
        if (!w || w->state() != 1)
            continue;
        LogicMsg m = makeMessage(LOT_Request_CloseVideoByWnd, LOGIC_MSG_REQUEST, w->deviceId(), w->channel());
        m.param1 = i;
        m.pointer = intptr_t(w->nativeWindow());
        m.window = w->sessionId();
        w->reset();
        post(m);
    }
}

void CMonitorHandle::closeDeviceVideos(int deviceId, bool relogin)
{
    forEachWindow([&](CPlayWindowInfo* w, bool) {
        if (w->deviceId() == deviceId)
            w->reset();
    });
    LogicMsg m = makeMessage(LOT_Request_CloseVideoByDevice, LOGIC_MSG_REQUEST, deviceId, relogin ? 1 : 0);
    post(m);
}

void CMonitorHandle::stopDeviceTalk(int deviceId)
{
    LogicMsg m = makeMessage(LOT_Request_StopTalk, LOGIC_MSG_REQUEST, deviceId, 0);
    post(m);
}

void CMonitorHandle::onDeviceLost(int deviceId)
{
    LogicMsg m = makeMessage(LOT_Request_DeviceLost, LOGIC_MSG_NOTIFICATION, deviceId, 0);
    post(m);
}

void CMonitorHandle::startManualRecord(CPlayWindowInfo* w, const char* folder)
{
    if (!w)
        return;
    LogicMsg m = makeMessage(LOT_Request_StartManualRecord, LOGIC_MSG_REQUEST, w->deviceId(), w->channel());
    if (folder && *folder)
        setPayloadText(m, folder);
    else
        setPayloadPath(m, CDataCenter::Instance()->getRecordPath());
    setLastWord(m, w->index());
    post(m);
}

void CMonitorHandle::stopManualRecord(CPlayWindowInfo* w)
{
    if (!w)
        return;
    LogicMsg m = makeMessage(LOT_Request_StopManualRecord, LOGIC_MSG_REQUEST, w->deviceId(), w->channel());
    setLastWord(m, w->index());
    post(m);
}

void CMonitorHandle::startWindowRecord(int windowIndex, const char* folder)
{
    CPlayWindowInfo* w = liveWindow(windowIndex);
    if (!w || w->playStatus() != 1 || !folder || !*folder)
        return;
    LogicMsg m = makeMessage(LOT_Request_StartScheduleRecord, LOGIC_MSG_REQUEST, w->deviceId(), w->channel());
    m.param1 = windowIndex;
    setPayloadText(m, folder);
    post(m);
}

void CMonitorHandle::stopWindowRecord(int windowIndex)
{
    CPlayWindowInfo* w = liveWindow(windowIndex);
    if (!w || w->playStatus() != 1)
        return;
    LogicMsg m = makeMessage(LOT_Request_StopScheduleRecord, LOGIC_MSG_REQUEST, w->deviceId(), w->channel());
    post(m);
}

namespace {
// Record plans look at the first 36 windows only (the plan slots).
constexpr int kPlanWindows = 36;

CPlayWindowInfo* planWindow(int deviceId, int channel)
{
    for (int i = 0; i < kPlanWindows; ++i) {
        CPlayWindowInfo* w = liveWindow(i);
        if (w && w->playStatus() == 1 && shows(w, deviceId, channel))
            return w;
    }
    return nullptr;
}
} // namespace

void CMonitorHandle::startChannelRecord(int deviceId, int channel, const char* folder)
{
    CPlayWindowInfo* w = planWindow(deviceId, channel);
    if (!w || !folder || !*folder)
        return;
    LogicMsg m = makeMessage(LOT_Request_StartScheduleRecord, LOGIC_MSG_REQUEST, deviceId, channel);
    m.param1 = w->index();
    setPayloadText(m, folder);
    post(m);
}

void CMonitorHandle::stopChannelRecord(int deviceId, int channel)
{
    if (!planWindow(deviceId, channel))
        return;
    LogicMsg m = makeMessage(LOT_Request_StopScheduleRecord, LOGIC_MSG_REQUEST, deviceId, channel);
    post(m);
}

void CMonitorHandle::stopAllRecord()
{
    LogicMsg m = makeMessage(LOT_Request_StopAllRecord, LOGIC_MSG_REQUEST, 0, 0);
    post(m);
}

void CMonitorHandle::startAlarmRecord(int deviceId, int channel, int kind, int value, int time)
{
    LogicMsg m = makeMessage(LOT_Request_StartAlarmRecord, LOGIC_MSG_REQUEST, deviceId, channel);
    m.param1 = kind;
    m.param4 = value;
    m.window = time;
    post(m);
}

void CMonitorHandle::stopAlarmRecord(int deviceId, int channel, int kind, int value, int time)
{
    LogicMsg m = makeMessage(LOT_Request_StopAlarmRecord, LOGIC_MSG_REQUEST, deviceId, channel);
    m.param1 = kind;
    m.param4 = value;
    m.window = time;
    post(m);
}

bool CMonitorHandle::captureByWindow(int windowIndex, const char* path)
{
    CPlayWindowInfo* w = liveWindow(windowIndex);
    if (!w || w->playStatus() != 1)
        return false;
    LogicMsg m = makeMessage(LOT_Request_Capture, LOGIC_MSG_REQUEST, w->deviceId(), w->channel());
    m.param1 = windowIndex;
    m.param2 = w->pendingOpen();
    if (path && *path) {
        setPayloadText(m, path);
        // A caller who names the file asked for no report.
        m.param3 = 1;
    } else {
        setPayloadPath(m, defaultCapturePath());
    }
    post(m);
    return true;
}

bool CMonitorHandle::captureByChannel(int deviceId, int channel, const char* path)
{
    LogicMsg m = makeMessage(LOT_Request_Capture, LOGIC_MSG_REQUEST, deviceId, channel);
    m.param1 = -1;
    if (path && *path)
        setPayloadText(m, path);
    else
        setPayloadPath(m, defaultCapturePath());
    post(m);
    return true;
}

namespace {
bool postSound(int type, int windowIndex)
{
    CPlayWindowInfo* w = liveWindow(windowIndex);
    if (!w || w->playStatus() != 1)
        return false;
    LogicMsg m = makeMessage(type, LOGIC_MSG_NOTIFICATION, w->deviceId(), w->channel());
    CAppThread::postMessage(&m);
    return true;
}
} // namespace

bool CMonitorHandle::openSound(int windowIndex) { return postSound(LOT_Request_OpenSound, windowIndex); }
bool CMonitorHandle::closeSound(int windowIndex) { return postSound(LOT_Request_CloseSound, windowIndex); }

bool CMonitorHandle::setColorInfo(int windowIndex, int brightness, int contrast, int saturation, int hue)
{
    CPlayWindowInfo* w = liveWindow(windowIndex);
    if (!w || w->playStatus() == 0)
        return false;
    LogicMsg m = makeMessage(LOT_Request_SetColor, LOGIC_MSG_NOTIFICATION, w->deviceId(), w->channel());
    m.param1 = brightness;
    m.param2 = contrast;
    setLastWord(m, saturation);
    m.sequenceId = hue;
    post(m);
    return true;
}

bool CMonitorHandle::displayRegion(int windowIndex, int left, int top, int right, int bottom, int value1,
                                   int value2, bool flag)
{
    if (!isDisplayRegion(left, top, right, bottom))
        return false;
    CPlayWindowInfo* w = liveWindow(windowIndex);
    if (!w)
        return false;
    LogicMsg m = makeMessage(LOT_Request_DisplayRegion, LOGIC_MSG_NOTIFICATION, w->deviceId(), w->channel());
    m.pointer = intptr_t(w->nativeWindow());
    const int32_t words[4][2] = {{0, left}, {4, top}, {256, right}, {260, bottom}};
    for (const auto& word : words)
        std::memcpy(m.payload + word[0], &word[1], sizeof(int32_t));
    m.param1 = value1;
    m.param2 = value2;
    m.param3 = flag ? 1 : 0;
    post(m);
    return true;
}

bool CMonitorHandle::setRenderStatus(int firstIndex, int endIndex, bool flag)
{
    LogicMsg m = makeMessage(LOT_Request_SetRenderStatus, LOGIC_MSG_NOTIFICATION, 0, firstIndex);
    m.param1 = endIndex;
    m.param2 = flag ? 1 : 0;
    post(m);
    return true;
}

int CMonitorHandle::setFluencyLevel(int level)
{
    if (level < kMinFluencyLevel || level > kMaxFluencyLevel)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    LogicMsg m = makeMessage(LOT_Request_SetFluencyLevel, LOGIC_MSG_NOTIFICATION, 0, level);
    post(m);
    return 1;
}

int CMonitorHandle::isSupportOpenGL()
{
    CPlayWindowInfo* w = liveWindow(0);
    if (!w)
        return 0;
    LogicMsg m = makeMessage(LOT_Request_IsSupportOpenGL, LOGIC_MSG_NOTIFICATION, 0, 0);
    m.pointer = intptr_t(w->nativeWindow());
    post(m);
    return 1;
}

bool CMonitorHandle::sendPtzCommand(int windowIndex, int command, int valueA, int valueB)
{
    if (windowIndex < 0)
        return false;
    CPlayWindowInfo* w = liveWindow(windowIndex);
    if (!w || w->state() != 1)
        return false;
    LogicMsg m = makeMessage(0, LOGIC_MSG_REQUEST, w->deviceId(), w->channel());
    m.param1 = command;
    auto tourFields = [&] {
        m.param2 = valueB & 0xFF;
        m.param3 = (valueB >> 8) & 0xFF;
        m.param4 = valueB >> 16;
    };
    if (command >= 0 && command <= 7) {
        m.type = LOT_Request_PtzMove;
        m.param2 = valueA;
        m.window = valueB;
    } else if (command >= 8 && command <= 13) {
        m.type = LOT_Request_PtzLens;
        m.param2 = valueA;
        m.window = valueB;
    } else if (command == 17 || command == 18 || command == 19) {
        m.type = command == 17 ? LOT_Request_PtzPresetSet
               : command == 18 ? LOT_Request_PtzPresetClear : LOT_Request_PtzPresetGoto;
        m.param4 = valueB;
    } else if (command == 26 || command == 27) {
        m.type = command == 26 ? LOT_Request_PtzTourAdd : LOT_Request_PtzTourRemove;
        tourFields();
    } else if (command == 28 || command == 29) {
        m.type = LOT_Request_PtzTourRun;
        m.param2 = valueB;
    } else if (command == 30) {
        m.type = LOT_Request_PtzTourClear;
        m.param2 = valueB & 0xFF;
    } else {
        return false;
    }
    post(m);
    return true;
}

// -------------------------------------------------------------- direct reads

bool CMonitorHandle::getVideoSize(int windowIndex, int* width, int* height)
{
    CPlayWindowInfo* w = liveWindow(windowIndex);
    if (!w || w->playStatus() == 0 || w->playStatus() == 3 || !width || !height)
        return false;
    if (auto channel = CDecodeChannelRegistry::Instance()->getChannel(w->index()))
        channel->GetPictureSize(width, height);
    return true;
}

bool CMonitorHandle::getColorInfo(int windowIndex, int* brightness, int* contrast, int* saturation, int* hue)
{
    CPlayWindowInfo* w = liveWindow(windowIndex);
    if (!w)
        return true;
    auto channel = CDecodeChannelRegistry::Instance()->getChannel(w->index());
    if (!channel)
        return true;
    if (w->playStatus() == 0)
        return false;
    int b = 64, c = 64, s = 64, h = 64;
    channel->GetColor(&b, &c, &s, &h);
    if (brightness) *brightness = b;
    if (contrast) *contrast = c;
    if (saturation) *saturation = s;
    if (hue) *hue = h;
    return true;
}

// ---------------------------------------------------------- dispatcher thread

int CMonitorHandle::onNotify(const LogicMsg& n)
{
    switch (n.type) {
    case LOT_Notify_DeviceStatus: onDeviceStatus(n); break;
    case LOT_Notify_VideoOpened: onVideoOpened(n); break;
    case LOT_Notify_VideoClosed: onVideoClosed(n); break;
    default: break;
    }
    return 0;
}

void CMonitorHandle::onVideoOpened(const LogicMsg& n)
{
    const int result = n.channel;
    const int stream = n.param1;
    const int index = n.param2;
    const int channel = n.param3;
    const int deviceId = n.param5;
    const bool special = n.deviceId != 0;
    CPlayWindowInfo* w = special ? broker()->getSpecialWindow(index) : broker()->getWindow(index);
    if (!w)
        return;
    // The window was closed (its record reset) or opened anew since this
    // open was asked for: the answer is old news, and the close or the new
    // open on its way says what the window does.
    if (!special && n.param4 != 0 && w->sessionId() != n.param4)
        return;
    if (result == 0) {
        w->setReopen(0);
        w->setPlayStatus(1);
        w->setState(1);
        w->setDeviceId(deviceId);
        w->setChannel(channel);
        if (special)
            w->setOpenTime(int32_t(QDateTime::currentSecsSinceEpoch()));
    } else if (shows(w, deviceId, channel)) {
        w->reset();
    }
    broker()->raiseEvent(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_RESULT, deviceId, channel, stream, 0, 0, result);
    if (result < 0)
        broker()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, deviceId, channel, index, 0, 0,
                             result);
    else {
        broker()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN, w->deviceId(), w->channel(),
                             w->index(), 0, 0, result);
        // The stream starts at a key frame, so the stream thread may have
        // reported the picture size before this result: a size already known
        // is reported again after it, for clients that listen from the result on.
        if (!special) {
            auto decoder = CDecodeChannelRegistry::Instance()->getChannel(index);
            int width = 0, height = 0;
            if (decoder && decoder->isOpened() && decoder->GetPictureSize(&width, &height))
                broker()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_RESOLUTION_CHANGED, index, width, height,
                                     0, 0, 0);
        }
    }
}

void CMonitorHandle::onDeviceStatus(const LogicMsg& n)
{
    CDataCenter* dc = CDataCenter::Instance();
    const int deviceId = n.deviceId;
    const int state = dc->getDeviceStatus(deviceId);
    Kessa_DeviceInfo device;
    const bool known = dc->copyDeviceInfo(deviceId, &device);
    // Only the notice of a lost connection carries its login handle.
    if (n.param4 == 0) {
        // Online, the record-plan program opens its plan windows here (each
        // planned channel plays in the window of its plan slot, without a
        // picture); the main program's panes reopen on the online event.
        if (state == 2 && dc->getClientKind() == kRecordPlanClient && known)
            openPlanWindows(device);
        return;
    }
    // A short reboot may be over, and the device logged in again, before
    // this notice is handled: the windows of the lost connection close all
    // the same, or they would wait for a stream that is gone.
    if (!known)
        return;
    const bool viewer = dc->getClientKind() != kRecordPlanClient;
    for (int i = 0; i < CMessageBroker::kLiveWindows; ++i) {
        CPlayWindowInfo* w = liveWindow(i);
        if (!w || w->pendingOpen() != 1 || w->deviceId() != deviceId)
            continue;
        w->setReopen(1);
        if (viewer) {
            broker()->raiseEvent(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_DEVICE_DISCONNECTED, deviceId,
                                 w->channel(), i, 0, 0, w->stream());
            broker()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_CLOSED, deviceId, w->channel(), i, 0,
                                 0, 0);
        }
    }
    if (viewer)
        broker()->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_OFFLINE, deviceId, 0, 0, 0, 0, 0);
    // The lost handle is closed; a newer login is left alone (the notice
    // names the lost session, param5).
    LogicMsg relogin = makeMessage(LOT_Request_Relogin, LOGIC_MSG_NOTIFICATION, deviceId, 0);
    relogin.param4 = n.param4;
    relogin.param5 = n.param5;
    post(relogin);
    onDeviceLost(deviceId);
    // Logged in again already: its online event went out before the windows
    // closed, so it is told once more for them to reopen, after the close of
    // the lost streams is on its way. Read after the closes: a login ending
    // later reports after them itself.
    // The record-plan program opens its plan windows again itself.
    if (dc->getDeviceStatus(deviceId) == 2) {
        if (viewer)
            broker()->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE, deviceId, 0, 1, 0, 0, 0);
        else
            openPlanWindows(device);
    }
}

// Each planned channel of the device plays in the window of its plan slot
// (slot - 1), without a picture, for the record-plan threads to record.
void CMonitorHandle::openPlanWindows(const Kessa_DeviceInfo& device)
{
    CDataCenter* dc = CDataCenter::Instance();
    const int channels = device.AnalogChan + device.DigitalChan;
    for (int channel = 0; channel < channels; ++channel) {
        const int slot = dc->getCalendoWindow(device.ID, channel, CCalendoManager::FromMemory);
        if (slot <= 0 || slot > CMessageBroker::kLiveWindows)
            continue;
        openVideo(device.ID, channel, slot - 1, dc->getCalendoStream(device.ID, channel), 1, 1, false, true);
        KESSA_DEBUG() << "Record Plan " << device.ID << channel << slot - 1;
    }
}

void CMonitorHandle::onVideoClosed(const LogicMsg& n)
{
    const int deviceId = n.deviceId;
    const int channel = n.channel;
    const QString key = CDataCenter::channelKey(deviceId, channel);
    CPlayWindowInfo* w = broker()->findOpenWindow(deviceId, channel);
    Kessa_DeviceInfo device;
    if (!CDataCenter::Instance()->copyDeviceInfo(deviceId, &device))
        return;
    // A stream, motion or alarm file's report says nothing about the manual
    // file, which may still record on the channel.
    if (n.param5 == 1) {
        const uint8_t recording = (n.param1 != 0 && n.param1 != 2) ? 1 : 0;
        CDataCenter::Instance()->setRecordState(key, recording);
        if (w)
            w->setManualRecording(recording);
    }
    const QString path = QStringLiteral("%1/%2/%3")
                             .arg(QString::fromLocal8Bit(payloadText(n, 256)))
                             .arg(n.param2 + 1)
                             .arg(QString::fromLocal8Bit(payloadText(n, 0)));
    QFileInfo file(path);
    if (!file.exists())
        return;
    if (file.size() <= kSmallestKeptFileBytes) {
        QFile::remove(path);
        return;
    }
    RecordFileEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.DeviceID = device.ID;
    entry.RecordType = uint8_t(n.param3);
    entry.Channel = uint8_t(channel);
    entry.WndIndex = n.param2;
    entry.BeginTime = n.param4;
    entry.EndTime = n.window;
    const QByteArray bytes = path.toLocal8Bit();
    if (bytes.size() >= int(sizeof entry.FilePath)) {
        // A path cut to fit would name another file.
        KESSA_WARN() << "CMonitorHandle::onVideoClosed() path too long" << path;
        return;
    }
    std::memcpy(entry.FilePath, bytes.constData(), size_t(bytes.size()));
    entry.FileSize = int32_t(file.size() / 1024);
    entry.Provider = device.Vendor;
    if (!CStorageManager::Instance()->addRecordFile(entry))
        KESSA_WARN() << "CMonitorHandle::onVideoClosed() not indexed" << path;
}

int CMonitorHandle::onAnswer(const LogicMsg& a, const LogicMsg& r)
{
    CDataCenter* dc = CDataCenter::Instance();
    switch (a.type) {
    case LOT_Request_CloseVideoByWnd: {
        CPlayWindowInfo* w = liveWindow(r.param1);
        // Opened again in place (another stream) before this answer: the
        // window shows the channel and reports that open itself. Reopened
        // in another window, the channel still leaves this one.
        if (shows(w, r.deviceId, r.channel) && w->sessionId() != r.window)
            break;
        if (shows(w, r.deviceId, r.channel))
            w->reset();
        raiseClosed(r.deviceId, r.channel, r.param1);
        break;
    }
    case LOT_Request_CloseVideoByCamera: {
        Kessa_DeviceInfo device;
        if (!dc->copyDeviceInfo(r.deviceId, &device))
            break;
        // The channel may be open again already, in a window opened after
        // this close (a move to another window or page): that one stays.
        forEachWindow([&](CPlayWindowInfo* w, bool) {
            if (!shows(w, r.deviceId, r.channel) || w->sessionId() > r.window)
                return;
            raiseClosed(r.deviceId, r.channel, w->index());
            w->reset();
        });
        break;
    }
    case LOT_Request_CloseVideoByDevice:
        if (a.result == 0 && r.channel != 0) {
            LogicMsg m = makeMessage(LOT_Request_Relogin, LOGIC_MSG_NOTIFICATION, r.deviceId, 0);
            post(m);
        } else if (r.channel == 0) {
            // Closed for good (an operator switch): a window that an open
            // under way filled meanwhile shows nothing any more.
            forEachWindow([&](CPlayWindowInfo* w, bool) {
                if (w->deviceId() == r.deviceId)
                    w->reset();
            });
        }
        break;
    case LOT_Request_StartManualRecord:
    case LOT_Request_StopManualRecord:
        if (CPlayWindowInfo* w = liveWindow(lastWord(r)))
            w->setManualRecording(dc->getRecordState(CDataCenter::channelKey(r.deviceId, r.channel)));
        break;
    case LOT_Request_Capture:
        // Only a taken picture is reported, and only when the caller named
        // no file (param3); a failure answer just ends the request.
        if (a.result == 0 && r.param3 == 0)
            broker()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_CAPTURE_DONE, r.deviceId, r.channel, r.param1,
                                 reinterpret_cast<intptr_t>(r.payload), 0, 0);
        break;
    case LOT_Request_LoginDevice:
        broker()->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE, r.deviceId, 0, a.result, 0, 0, 0);
        break;
    default:
        break;
    }
    return 0;
}

void CMonitorHandle::onDeviceRemoved(int deviceId)
{
    Kessa_DeviceInfo device;
    if (CDataCenter::Instance()->copyDeviceInfo(deviceId, &device) && device.LoginHandle > 0)
        closeDeviceVideos(deviceId, true);
    stopDeviceTalk(deviceId);
}

} // namespace kessa
