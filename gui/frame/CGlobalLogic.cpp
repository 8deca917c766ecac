/*
 * Puts one Qt object in front of the C client core: events become signals, requests become
 * methods. The core's callbacks are packed into ClientEvent records and queued under m_eventLock;
 * drainEvents() replays them on this object's thread, where deliver() emits signals, writes logs
 * or shows messages. Some of those signals come back to slots of this class, which close or
 * restart previews. Methods that start or stop previews keep the lists of CGlobalData in step with
 * the core, so callers should use them instead of the core functions unless the lists must stay as
 * they are.
 */
#include "CGlobalLogic.h"

#include "CGlobalData.h"
#include "CMainIni.h"
#include "CSqlLogManager.h"
#include "FancyMessageBox.h"

#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include <cstdio>
#include <cctype>
#include <cstring>
#include <vector>

CGlobalLogic* CGlobalLogic::s_instance = nullptr;

namespace {

// Room for every device the store can hold.
constexpr int kMaxDevices = 1000;
constexpr int kMaxGroups = 1000;

// Copies a text into a fixed field, cut at a character boundary.
void copyField(char* field, size_t size, const QString& text)
{
    // The field ends up zero-terminated and zero-filled; size must be at least 1. Stepping back
    // over bytes of the form 10xxxxxx avoids splitting a UTF-8 character. For a 5-byte field and
    // "abcé" (bytes 61 62 63 C3 A9), cut starts at 4, finds A9, moves to 3 and stops at C3, so
    // "abc" is stored.
    std::memset(field, 0, size);
    QByteArray bytes = text.toLocal8Bit();
    if (size_t(bytes.size()) > size - 1) {
        size_t cut = size - 1;
        while (cut > 0 && (uchar(bytes.at(int(cut))) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(int(cut));
    }
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// Copies text out of core memory while the callback is still running. A null pointer gives an
// empty array. With a limit, reading stops there even if no terminator was found.
QByteArray textAt(intptr_t pointer, int limit = -1)
{
    const char* text = reinterpret_cast<const char*>(pointer);
    if (!text)
        return QByteArray();
    const size_t n = limit < 0 ? std::strlen(text) : strnlen(text, size_t(limit));
    return QByteArray(text, int(n));
}

// The size is taken on trust: the pointer must lead to a whole record of the type that the event
// kind implies.
QByteArray recordAt(intptr_t pointer, size_t size)
{
    const char* data = reinterpret_cast<const char*>(pointer);
    return data ? QByteArray(data, int(size)) : QByteArray();
}

template <typename T>
T recordFrom(const QByteArray& bytes)
{
    T record;
    // Zeroed first, so a payload that is empty or too short gives an all-zero record instead of
    // random memory. T must be a plain C struct, since its bytes are overwritten directly.
    std::memset(&record, 0, sizeof record);
    if (bytes.size() >= int(sizeof record))
        std::memcpy(&record, bytes.constData(), sizeof record);
    return record;
}

int channelCount(const Kessa_DeviceInfo& d)
{
    return d.AnalogChan + d.DigitalChan;
}

} // namespace

// The client kind counts only in the call that creates the object; later calls get the existing
// one whatever they pass. The program's start-up must therefore make the first call.
CGlobalLogic* CGlobalLogic::Instance(int clientKind)
{
    if (!s_instance)
        s_instance = new CGlobalLogic(clientKind);
    return s_instance;
}

CGlobalLogic* CGlobalLogic::existing()
{
    return s_instance;
}

void CGlobalLogic::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CGlobalLogic::CGlobalLogic(int clientKind)
    : m_clientKind(clientKind)
{
    // Qt needs these names to carry the types through queued connections, so a new record type
    // used in a signal belongs in this list too.
    qRegisterMetaType<Kessa_LanDeviceInfo>("Kessa_LanDeviceInfo");
    qRegisterMetaType<Kessa_DeviceInfo>("Kessa_DeviceInfo");
    qRegisterMetaType<Kessa_DeviceGroupInfo>("Kessa_DeviceGroupInfo");
    qRegisterMetaType<Kessa_UserInfo>("Kessa_UserInfo");
    qRegisterMetaType<Kessa_LogInfo>("Kessa_LogInfo");
    qRegisterMetaType<Kessa_RecordInfo>("Kessa_RecordInfo");
    qRegisterMetaType<Kessa_ProjectInfo>("Kessa_ProjectInfo");
    qRegisterMetaType<Kessa_AIFaceInfo_CV_Face*>("Kessa_AIFaceInfo_CV_Face*");
    qRegisterMetaType<unsigned char*>("unsigned char*");

    // Connected before anyone else can reach the object. Qt calls direct slots in the order they
    // were connected, so the bookkeeping here is done before a page on the same thread reacts to
    // the same signal.
    connect(this, &CGlobalLogic::updateDeviceStatus, this, &CGlobalLogic::onUpdateDeviceStatus);
    connect(this, &CGlobalLogic::updateRealPlayStatus, this, &CGlobalLogic::onUpdateRealPlayStatus);
    connect(this, &CGlobalLogic::closeVideoByDeviceDisConnect, this,
            &CGlobalLogic::onCloseVideoByDeviceDisConnect);
    connect(this, &CGlobalLogic::alarmInfo, this, &CGlobalLogic::onAlarmInfo);
    connect(this, &CGlobalLogic::notifyRebootResult, this, &CGlobalLogic::onNotifyRebootResult);

    // Comes last because the core gets this object as its user pointer and may call back from now
    // on; the connections above have to stand by then.
    Kessa_Client_Init(0, &CGlobalLogic::onClientEvent, this, clientKind);
}

CGlobalLogic::~CGlobalLogic()
{
    // After this no callback runs; events still queued go with this object.
    Kessa_Client_UnInit();
    CSqlLogManager::UnInstance();
}

// ---------------------------------------------------------------- events

void KESSA_CALL CGlobalLogic::onClientEvent(int type, int kind, intptr_t deviceId, intptr_t channel, intptr_t value,
                                            intptr_t data, intptr_t data2, intptr_t extra, void* user)
{
    auto* self = static_cast<CGlobalLogic*>(user);
    if (!self)
        return;
    // Pointers from the core count only during the callback, but the event is handled later, so
    // whatever deliver() needs is packed into the record here. The six numbers are kept in
    // callback order in v[0] to v[5].
    ClientEvent e;
    e.type = type;
    e.kind = kind;
    e.v[0] = deviceId;
    e.v[1] = channel;
    e.v[2] = value;
    e.v[3] = data;
    e.v[4] = data2;
    e.v[5] = extra;
    // A null pointer and an empty text both leave an empty payload. The flag keeps them apart, and
    // case 302 in deliver() uses it to tell a failed capture.
    e.hasPayload = data != 0;
    // Only what the core owns is copied; page-owned buffers pass as pointers.
    switch (type * 100 + kind) {
    // The key is type * 100 + kind, so 110 is type 1, kind 10. deliver() uses the same key; an
    // event added there that reads a payload needs its copy made here as well.
    case 110: e.payload = recordAt(data, sizeof(Kessa_LogInfo)); break;
    case 112: e.payload = recordAt(data, sizeof(Kessa_RecordInfo)); break;
    case 302: e.payload = textAt(data); break;
    case 310:
        e.payload = textAt(data, 255);
        e.payload2 = textAt(data2, 255);
        break;
    case 311:
        e.payload = textAt(data);
        e.payload2 = textAt(data2);
        break;
    case 312:
    case 313:
    case 700:
    case 701: e.payload = textAt(data); break;
    case 322: {
        // Name may fill its field without a terminator, hence the bounded length.
        const auto* view = reinterpret_cast<const Kessa_ViewProjectInfo*>(data);
        if (view)
            e.payload = QByteArray(view->Name, int(strnlen(view->Name, sizeof view->Name)));
        break;
    }
    case 323:
        // For this event extra is the number of bytes. The data is binary, so its end can't be
        // found by looking for a zero.
        if (data && extra > 0)
            e.payload = QByteArray(reinterpret_cast<const char*>(data), int(extra));
        break;
    default: break;
    }
    self->enqueue(std::move(e));
}

namespace {
// Marks a position report in the event queue; no core event has this type.
constexpr int kPositionEvent = -1;
}

void KESSA_CALL CGlobalLogic::onPlayPosition(int handle, int position, int total, int, void* user)
{
    auto* self = static_cast<CGlobalLogic*>(user);
    if (!self)
        return;
    // Position reports go through the same queue as the other events, which keeps their order
    // relative to, say, a playback stop.
    ClientEvent e;
    e.type = kPositionEvent;
    e.v[0] = handle;
    e.v[1] = position;
    e.v[2] = total;
    self->enqueue(std::move(e));
}

void CGlobalLogic::enqueue(ClientEvent&& event)
{
    // May run on a core thread, so the queue and its flag are touched only under the lock. With
    // three events arriving before the drain runs, the first posts the call and the other two just
    // join the queue.
    std::lock_guard<std::mutex> lock(m_eventLock);
    m_events.push_back(std::move(event));
    if (m_drainPosted)
        return;
    // One posted call drains everything queued until it runs; going with the
    // facade, it takes the events still queued with it.
    m_drainPosted = true;
    QMetaObject::invokeMethod(this, &CGlobalLogic::drainEvents, Qt::QueuedConnection);
}

void CGlobalLogic::drainEvents()
{
    std::vector<ClientEvent> batch;
    {
        // The lock covers only the swap. Slots called below can make the core report another event
        // on this same thread, and enqueue() would then wait forever for a mutex its own thread
        // holds. The flag falls in the same locked step, so an event arriving right after the swap
        // posts a new drain and isn't left lying.
        std::lock_guard<std::mutex> lock(m_eventLock);
        batch.swap(m_events);
        m_drainPosted = false;
    }
    // Events raised while these run (also on this thread) queue behind them.
    for (const ClientEvent& e : batch) {
        if (e.type == kPositionEvent)
            deliverPosition(e);
        else
            deliver(e);
    }
}

// Passes the position on; a position of -1 marks the end of the playback and also writes its stop
// log. The last argument of that log depends on the state left by playbackLogStep(): 0 in state 2,
// 1 in state 1, after which the state returns to 0. In state 0 no log is written.
void CGlobalLogic::deliverPosition(const ClientEvent& e)
{
    const long position = long(e.v[1]);
    emit playbackTimePos(long(e.v[0]), position, long(e.v[2]));
    if (position != -1)
        return;
    // The stop log of the playback that ended.
    if (playbackLogState == 2) {
        writePlaybackLog(lastPlaybackDevice, lastPlaybackChannel, 1, 0);
    } else if (playbackLogState == 1) {
        writePlaybackLog(lastPlaybackDevice, lastPlaybackChannel, 1, 1);
        playbackLogState = 0;
    }
}

// Moves the state that deliverPosition() reads. Starting from 0, an extra of 5 leads to 1, while
// an extra of 0 passes through 1 and ends at 2 in the same call. A state of 2 is not lowered here.
void CGlobalLogic::playbackLogStep(int extra)
{
    if (playbackLogState == 0)
        playbackLogState = 1;
    if (extra == 0)
        playbackLogState = 2;
}

void CGlobalLogic::deliver(const ClientEvent& e)
{
    // The names fit the common case only. Some events use the same places for other things: 300
    // carries a window in value, and 323 carries one in dev.
    const long dev = long(e.v[0]);
    const int ch = int(e.v[1]);
    const int value = int(e.v[2]);
    const intptr_t data = e.v[3];
    const intptr_t data2 = e.v[4];
    const int extra = int(e.v[5]);
    // Packs device and channel into one number: the low 24 bits hold the device, the next 8 the
    // channel. Device 5, channel 2 gives 0x02000005. Higher bits of either are cut off.
    const long mediaHandle = long((dev & 0xFFFFFF) | (long(ch & 0xFF) << 24));

    // Reads the device afresh, because the event carries only its ID and may have waited in the
    // queue. If the device is gone by then, nothing is emitted.
    auto readAndEmitInfo = [this, dev]() {
        Kessa_DeviceInfo info;
        Kessa_InitDeviceInfo(&info);
        if (Kessa_Client_GetDeviceInfo(int(dev), &info) >= 1)
            emit updateDeviceInfo(info);
    };

    // Client kind 1 is the tray program; events it ignores end here, before any signal, log or
    // message box.
    if (m_clientKind == 1 && trayIgnores(e.type * 100 + e.kind))
        return;
    switch (e.type * 100 + e.kind) {
    case 101: readAndEmitInfo(); break;
    case 103:
        // Any positive result becomes 1, because onUpdateDeviceStatus() treats exactly 1 as
        // connected. Zero and negative codes pass unchanged and count as disconnected. The status
        // goes out before the fresh device record.
        emit updateDeviceStatus(dev, value >= 1 ? 1 : value);
        readAndEmitInfo();
        break;
    case 104: emit updateDeviceStatus(dev, 0); break;
    case 105: onUpdateTalkStatus(dev, 1); break;
    case 106: onUpdateTalkStatus(dev, 0); break;
    case 107: emit notifyRebootResult(dev, value); break;
    case 110: emit deviceLogInfoSearch(recordFrom<Kessa_LogInfo>(e.payload), value); break;
    case 111: emit emitLoginfoDeviceBtnState(dev, ch, value); break;
    case 112: emit recordSearched(dev, ch, recordFrom<Kessa_RecordInfo>(e.payload), value); break;
    case 113: writeRecordLog(dev, ch, true); break;
    case 114: writeRecordLog(dev, ch, false); break;
    case 115: emit updateGetAutoGetAddressInfo(dev, value); break;
    case 116:
        emit updateModifyDeviceIPResult(dev, value);
        emit updateModifyDeviceIPResultOnTableView(dev, value);
        break;
    // A negative extra turns the state into -1. onUpdateRealPlayStatus() knows only 0, 1 and 2, so
    // a failed start is neither announced as running nor logged, though other listeners still see
    // the -1.
    case 200: emit updateRealPlayStatus(dev, ch, extra < 0 ? -1 : value); break;
    case 201: emit updateRealPlayStatus(dev, ch, 2); break;
    case 203: emit closeVideoByDeviceDisConnect(dev, ch, value, extra); break;
    case 300:
        emit showVideoRsp(value, mediaHandle);
        emit showFishEyeEnable(value, dev, ch);
        break;
    case 301:
        emit closeVideoRsp(value);
        emit showFishEyeEnable(value, dev, ch);
        break;
    case 302:
        // Three outcomes: no path means the capture failed, a negative value sends the picture to
        // the configuration side, and any other value sends it to the ordinary capture signal that
        // CFuncWidgetManager shows.
        if (!e.hasPayload)
            FancyMessageBox::showMessage(tr("Capture Failed!"));
        else if (value < 0)
            emit capturePictureByDeviceConfig(dev, ch, value, QString::fromLocal8Bit(e.payload));
        else
            emit capturePicture(dev, ch, value, QString::fromLocal8Bit(e.payload));
        break;
    // The last argument is derived in opposite ways: here a non-zero data gives true, in 304 a
    // zero data does.
    case 303: emit updateRecordStatus(dev, ch, value, data != 0); break;
    case 304: emit updateRecordStatus(dev, ch, value, data == 0); break;
    case 307: emit resolutionChanged(int(dev), ch, value); break;
    case 308: emit openPlaybackRsp(value, mediaHandle); break;
    case 309: emit closePlayBackRsp(value); break;
    case 310: emit updateDownloadFilesPos(dev, ch, value, e.payload, e.payload2, extra); break;
    case 311:
        // The two texts go out in the reverse order of 310, second payload first, and are decoded
        // as Latin-1 here, while 310 passes the raw bytes.
        emit downloadByTimePosChanged(dev, ch, value, QString::fromLatin1(e.payload2), QString::fromLatin1(e.payload),
                                      extra);
        break;
    case 312: emit updateDownloadFileState(dev, ch, QString::fromLocal8Bit(e.payload), value); break;
    case 313: emit downloadByTimeState(dev, ch, QString::fromLatin1(e.payload), value); break;
    case 314: playbackLogStep(extra); break;
    case 315:
        // The log is written before playbackLogStep() moves the state, so it is made with the
        // state from before this event.
        emit playbackStoped(value != 0, dev, ch, int(data2));
        emit emitChangedPausedStyle(value == 0);
        writePlaybackLog(dev, ch, value, extra);
        playbackLogStep(extra);
        break;
    case 316:
        // One core event covers both directions; listeners of either signal get the same value.
        emit playbackFastedSpeed(value);
        emit playbackSlowedSpeed(value);
        break;
    case 317:
        if (tourPage)
            emit tourChangeWindowMode(value);
        break;
    case 318: writePtzLog(dev, ch); break;
    case 319: writeSoundLog(dev, ch, value); break;
    case 320: writeColorLog(dev, ch); break;
    case 321: writeLoginLog(); break;
    case 322: writeViewRemovedLog(QString::fromLocal8Bit(e.payload)); break;
    case 323: emit showVideoPicture(int(dev), e.payload, ch, int(data2), value); break;
    case 324: emit recordDiskState(int(dev), ch); break;
    case 400:
        // These pointers lead to buffers that a page handed to the core earlier. They are not
        // copied, so the page must keep its buffer alive until this event has been delivered, not
        // just until the request returned.
        emit deviceConfigUpdated(dev, ch, value, reinterpret_cast<const char*>(data), int(data2), extra);
        break;
    case 401:
        // One kind of saved setting has a signal of its own, sent ahead of the general one, so
        // listeners of both hear the specific change first.
        if (value == 42)
            emit outputModeConfigChanged(dev, ch);
        emit deviceConfigSaved(dev, ch, value, int(data));
        break;
    case 402: emit getQualifiedRate(dev, ch, extra, reinterpret_cast<char*>(data)); break;
    case 403: emit deviceConfigGetEncodeBitRateValue(dev, ch, value, reinterpret_cast<char*>(data), extra); break;
    case 404: emit updateChannelNames(dev, reinterpret_cast<char*>(data), value); break;
    case 405: emit updateDecoderStatus(dev, reinterpret_cast<char*>(data), value); break;
    case 406: emit updateFishEyeEnable(dev, extra != 0, ch, value); break;
    case 407:
        // A ch of 2 means the progress belongs to a batch upgrade; every other value goes to the
        // single-device signal along with ch itself.
        if (ch == 2)
            emit updateDeviceBatchUpgradeProgress(dev, extra, 2, value, int(data), int(data2));
        else
            emit updateDeviceUpgradeProgress(dev, extra, ch, value, int(data), int(data2));
        break;
    case 700:
        FancyMessageBox::showMessage(QString::fromLocal8Bit(e.payload));
        break;
    case 701: FancyMessageBox::showMessage(QString::fromLatin1(e.payload)); break;
    default:
        // Alarms are tested by type alone, since each alarm kind would otherwise need its own key
        // above. deliverAlarm() sorts out the kinds.
        if (e.type == KESSA_CLIENT_EVENT_ALARM)
            deliverAlarm(e);
        break;
    }
}

void CGlobalLogic::deliverAlarm(const ClientEvent& e)
{
    // Starts as false, so in the main program an alarm kind without a switch, such as 3, is
    // dropped silently. To show a new kind, add a case here.
    bool shown = false;
    switch (e.kind) {
    case 0: shown = CMainIni::getVideoLoss(); break;
    case 1: shown = CMainIni::getIOAlarm(); break;
    case 2: shown = CMainIni::getMotionDetect(); break;
    case 4: shown = CMainIni::getBlindDetect(); break;
    default: break;
    }
    // The tray program records on every alarm, whatever the switches say.
    if (m_clientKind == 1)
        shown = true;
    if (!shown)
        return;
    Kessa_LogInfo info;
    std::memset(&info, 0, sizeof info);
    // The event carries seconds since 1970; the conversion yields local time, which is then split
    // into the record's separate fields. The rest of the record stays zero from the memset.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(qint64(e.v[2]));
    info.LogType = 1;
    info.Type = e.kind;
    info.Year = when.date().year();
    info.Month = when.date().month();
    info.Day = when.date().day();
    info.Hour = when.time().hour();
    info.Minute = when.time().minute();
    info.Second = when.time().second();
    info.DeviceID = int32_t(e.v[0]);
    info.Channel = int32_t(e.v[1]);
    info.Count = -1;
    info.Status = int32_t(e.v[3]);
    emit alarmInfo(info);
}

// ---------------------------------------------------------------- facade slots

void CGlobalLogic::onUpdateDeviceStatus(long deviceId, int status)
{
    // On connection the listeners hear deviceConnected before the previews restart, so they can
    // prepare for the streams. The last signal goes out in both branches and carries the exact
    // status, including negative codes.
    if (status == 1) {
        emit deviceConnected(deviceId);
        reconnectDevicePreviews(deviceId);
    } else {
        emit deviceDisconected(deviceId);
    }
    emit updateDeviceDisconnectStatus(deviceId, status);
}

void CGlobalLogic::onUpdateRealPlayStatus(long deviceId, int channel, int state)
{
    // The tray program neither announces nor logs live view. The event may still reach it, so the
    // test is needed here as well.
    if (m_clientKind == 1)
        return;
    // The state doubles as the stream number: 0 is the main stream, 1 the sub stream, and 2 means
    // stopped. Anything else, such as the -1 of a failed start, does nothing.
    if (state == 0 || state == 1) {
        emit realPlayStarted(deviceId, channel, state);
        appendLocalLog(makeOperationLog(
            5, deviceId, channel, tr("Stream Type:") + (state == 0 ? tr("Main Stream") : tr("Sub Stream"))));
    } else if (state == 2) {
        emit realPlayStoped(deviceId, channel);
        appendLocalLog(makeOperationLog(6, deviceId, channel));
    }
}

void CGlobalLogic::onCloseVideoByDeviceDisConnect(long deviceId, int channel, int window, int stream)
{
    // Moves the window from the playing list to the waiting list, with the core's stream stopped
    // in between. The record keeps the window number and stream, so reconnectDevicePreviews() can
    // put the same picture back in the same pane once the device logs in again.
    CGlobalData::Instance()->removePreviewByWindow(window);
    Kessa_Client_StopPreviewByWnd(window);
    sWindowPreview r;
    r.deviceId = deviceId;
    r.channel = channel;
    r.window = window;
    r.stream = stream;
    CGlobalData::Instance()->addReconnect(r);
}

void CGlobalLogic::onNotifyRebootResult(long, int result)
{
    // Only positive results are a success. A 0 lands in the error branch and, having no entry in
    // errorString(), reads as unknown.
    if (result > 0)
        FancyMessageBox::showMessage(tr("Reboot device success"));
    else
        FancyMessageBox::showMessage(tr("Reboot error") + QLatin1Char(',') + errorString(result));
}

// ---------------------------------------------------------------- texts

QString CGlobalLogic::errorString(int code)
{
    // Texts for the core's general result codes. Success is 1, not 0; a 0 falls to the default.
    // The -100 is negative and yet a success that takes effect after a reboot, so callers testing
    // for > 0 have to treat it separately.
    switch (code) {
    case 1: return tr("Success");
    case -1: return tr("Invalid Param");
    case -2: return tr("Device Not Exist");
    case -3: return tr("Offline");
    case -4: return tr("Timeout");
    case -5: return tr("Connect Server Error!");
    case -6: return tr("Group Not Exist");
    case -7: return tr("Invalid Password");
    case -8: return tr("User Not Exist");
    case -12: return tr("Device Name Is Exist");
    case -13: return tr("Device IP Is Exist");
    case -14: return tr("Group Is Exist");
    case -15: return tr("No power");
    case -25: return tr("Function is not supported");
    case -27: return tr("User is Locked");
    case -28: return tr("In BlackList");
    case -100: return tr("Success") + QLatin1Char(',') + tr("Take effect affter reboot device");
    default: return tr("Unknow Error");
    }
}

QString CGlobalLogic::upgradeErrorString(int code)
{
    // A table of its own, because upgrades use the same small numbers differently: -1 is an
    // invalid parameter in errorString() but a device without connection here.
    switch (code) {
    case 1: return tr("Success");
    case -1: return tr("Device is not connected");
    case -2: return tr("Device is not existing");
    case -10008: return tr("Open file error");
    case -11804: return tr("No enough Memory");
    case -11805: return tr("Invalid Format");
    case -11806: return tr("Update part fail");
    case -11807: return tr("Invalid hardware");
    case -11808: return tr("Invalid vendor");
    case -11809: return tr("Invalid compalible");
    case -11810: return tr("Invalid version");
    case -11811: return tr("Invalid wifi drive");
    default: return tr("Unkown error");
    }
}

// Turns an IPv6 text into 16 bytes, highest byte first, and returns 1. On bad input it prints the
// reason, returns 0 and leaves out untouched, since the bytes are written only after all checks.
// For "fe80::1" the part before the "::" fills group 0 with fe80, the part after it fills group 7
// with 1, and groups 1 to 6 stay zero.
int parseIpv6(const char* text, unsigned char out[16])
{
    const QByteArray t(text ? text : "");
    const int n = t.size();
    auto invalid = [&](const char* format) {
        std::printf(format, t.constData());
        std::printf("\n");
        return 0;
    };
    bool badChar = false;
    for (char c : t)
        if (!std::isxdigit(uchar(c)) && c != ':')
            badChar = true;
    // The length is tested first, so the at() calls behind it never reach outside the text. The
    // longest form is 8 groups of 4 digits plus 7 colons, 39 characters; the two-character "::"
    // alone is refused. A single colon at either end is an error, a double one is not. Dots are
    // not accepted, so mixed forms with an IPv4 tail fail here.
    if (n < 3 || n > 39 || badChar || (t.at(0) == ':' && t.at(1) != ':') || (t.at(n - 1) == ':' && t.at(n - 2) != ':'))
        return invalid("Invalid ipv6 addr[%s]!");
    int run = 0;
    int doubleAt = -1;
    for (int i = 0; i < n; ++i) {
        // Each colon starts a new group, so the digit count begins again. The second colon of a
        // pair is skipped, otherwise it could count as the start of another pair.
        if (t.at(i) == ':') {
            run = 0;
            if (i + 1 < n && t.at(i + 1) == ':') {
                if (doubleAt >= 0)
                    return invalid("Invalid ipv6 addr[%s],:: appears once!");
                doubleAt = i;
                ++i;
            }
            continue;
        }
        if (++run > 4)
            return invalid("Invalid ipv6 addr[%s], every 2Bytes not more than 4 chars!");
    }
    // Groups before and after the "::"; the gap between them is zeros.
    QList<QByteArray> head, tail;
    if (doubleAt >= 0) {
        const QByteArray before = t.left(doubleAt);
        const QByteArray after = t.mid(doubleAt + 2);
        if (!before.isEmpty())
            head = before.split(':');
        if (!after.isEmpty())
            tail = after.split(':');
        // The "::" has to stand for at least one group, so at most seven may be written out around
        // it. Without it exactly eight are required.
        if (head.size() + tail.size() > 7)
            return invalid("Invalid ipv6 addr [%s] format!");
    } else {
        head = t.split(':');
        if (head.size() != 8)
            return invalid("Invalid ipv6 addr [%s] format!");
    }
    quint16 groups[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < head.size(); ++i) {
        // Catches an empty group that the scan above lets through. In "1:::2" the pair is found at
        // position 1, the rest ":2" splits into an empty part and "2", and the same test in the
        // tail loop refuses it.
        if (head.at(i).isEmpty())
            return invalid("Invalid ipv6 addr [%s] format!");
        groups[i] = quint16(head.at(i).toUInt(nullptr, 16));
    }
    for (int i = 0; i < tail.size(); ++i) {
        if (tail.at(i).isEmpty())
            return invalid("Invalid ipv6 addr [%s] format!");
        // Aligns the tail with the end: two tail groups go to indexes 6 and 7.
        groups[8 - tail.size() + i] = quint16(tail.at(i).toUInt(nullptr, 16));
    }
    for (int i = 0; i < 8; ++i) {
        out[2 * i] = uchar(groups[i] >> 8);
        out[2 * i + 1] = uchar(groups[i] & 0xFF);
    }
    return 1;
}

// Writes the address as 32 lowercase hex digits without colons, so "::1" becomes 31 zeros and a 1.
// The buffer needs 33 bytes. Null comes back for a null buffer or a bad address, and the buffer is
// then unchanged.
char* CGlobalLogic::ipv6ToHex(char* out, const char* text)
{
    unsigned char bytes[16];
    if (!out || !parseIpv6(text, bytes))
        return nullptr;
    // Each call writes two digits and a terminator, which the next pair overwrites.
    for (int i = 0; i < 16; ++i)
        std::snprintf(out + 2 * i, 3, "%02x", bytes[i]);
    out[32] = '\0';
    return out;
}

// Counts the leading bits two hex texts share, as produced by ipv6ToHex(). For "fe80" and "fe90"
// the first difference is at index 2: 8 is 1000 and 9 is 1001, three equal bits, so the result is
// 4 * 2 + 3 = 11. Only the length of the shorter text is compared, and a null text counts as empty
// and gives 0.
int CGlobalLogic::commonPrefixBits(const char* a, const char* b)
{
    const size_t la = a ? std::strlen(a) : 0;
    const size_t lb = b ? std::strlen(b) : 0;
    const size_t n = la < lb ? la : lb;
    // Knows lowercase digits only; an uppercase letter or any other character counts as 0. Both
    // texts must therefore be in the form ipv6ToHex() writes.
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return 0;
    };
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        const int x = digit(a[i]);
        const int y = digit(b[i]);
        int bits = 0;
        // Compares from the highest bit down, since a prefix begins at the most significant end.
        // The bit >= 0 test ends the loop when two different characters have the same digit value.
        for (int bit = 3; bit >= 0 && ((x >> bit) & 1) == ((y >> bit) & 1); --bit)
            ++bits;
        return int(4 * i) + bits;
    }
    return int(4 * n);
}

// ---------------------------------------------------------------- users

int CGlobalLogic::userLogin(const QString& user, const QString& password, int kind, const QString& server)
{
    // A null server string passes a null pointer, whereas an empty one that isn't null passes an
    // empty text; the core can tell the two apart.
    const QByteArray s = server.toLocal8Bit();
    return Kessa_Client_UserLogin(user.toLocal8Bit().constData(), password.toLocal8Bit().constData(), kind,
                                  server.isNull() ? nullptr : s.constData());
}

int CGlobalLogic::loadUsers()
{
    // Walks the core's user list and announces each entry. The first user is read before the loop,
    // hence do-while. The record is cleared before each read so that nothing of the previous user
    // remains in it. Returns 0 when there is no user to read.
    Kessa_UserInfo user;
    std::memset(&user, 0, sizeof user);
    if (Kessa_Client_GetFirstUser(&user) <= 0)
        return 0;
    do {
        emit userAdded(user);
        std::memset(&user, 0, sizeof user);
    } while (Kessa_Client_GetNextUser(&user) > 0);
    return 1;
}

int CGlobalLogic::addUser(const QString& name, const QString& password, int rights)
{
    const int result = Kessa_Client_AddUser(name.toLocal8Bit().constData(), password.toLocal8Bit().constData(), rights);
    // A positive result is the new user's ID. The announced record is put together from the
    // arguments instead of being read back, and copyField() shortens a name or password too long
    // for its field.
    if (result >= 1) {
        Kessa_UserInfo user;
        std::memset(&user, 0, sizeof user);
        user.ID = result;
        copyField(user.Name, sizeof user.Name, name);
        copyField(user.Password, sizeof user.Password, password);
        user.Type = 1;
        user.Right = rights;
        emit userAdded(user);
    }
    return result;
}

int CGlobalLogic::editUser(const QString& oldName, const QString& newName, const QString& password, int rights)
{
    return Kessa_Client_EditUser(oldName.toLocal8Bit().constData(), newName.toLocal8Bit().constData(),
                                 password.toLocal8Bit().constData(), rights);
}

bool CGlobalLogic::removeUser(const QString& name)
{
    // Failures are negative codes: only a positive result removed the user.
    return Kessa_Client_RemoveUser(name.toLocal8Bit().constData()) > 0;
}

int CGlobalLogic::addDeviceToUser(const QString& user, long deviceId)
{
    // The pointer travels as an integer, so the text needs a named variable that lives until the
    // call has returned.
    const QByteArray u = user.toLocal8Bit();
    return Kessa_Client_AddDeviceToUser(reinterpret_cast<intptr_t>(u.constData()), intptr_t(deviceId));
}

int CGlobalLogic::removeDeviceFromUser(const QString& user, long deviceId)
{
    const QByteArray u = user.toLocal8Bit();
    return Kessa_Client_RemoveDeviceFromUser(reinterpret_cast<intptr_t>(u.constData()), intptr_t(deviceId));
}

int CGlobalLogic::checkUserExist(const QString& name)
{
    return Kessa_Client_CheckUserExist(name.toLocal8Bit().constData());
}

int CGlobalLogic::getLoginedUser(Kessa_UserInfo* user)
{
    return Kessa_Client_GetLoginedUser(user);
}

int CGlobalLogic::getUserPower(int bit)
{
    return Kessa_Client_GetUserPower(bit);
}

// ---------------------------------------------------------------- groups and devices

int CGlobalLogic::addGroup(const QString& name)
{
    // As with users, a positive result is the new ID, and the record for the signal is built here.
    // A refused group emits nothing.
    const int result = Kessa_Client_AddGroup(name.toLocal8Bit().constData());
    if (result > 0) {
        Kessa_DeviceGroupInfo group;
        std::memset(&group, 0, sizeof group);
        group.ID = result;
        copyField(group.Name, sizeof group.Name, name);
        emit groupAdded(group);
    }
    return result;
}

int CGlobalLogic::removeGroup(int groupId)
{
    // The group's devices are read before the group goes, so each one can be
    // removed (and announced) before the group itself.
    std::vector<Kessa_DeviceInfo> devices(kMaxDevices);
    for (Kessa_DeviceInfo& d : devices)
        Kessa_InitDeviceInfo(&d);
    // Goes in as the room in the buffer. The loop below is bounded by kMaxDevices as well as by
    // the returned number, so it can't run past the buffer.
    int count = kMaxDevices;
    const int listed = Kessa_Client_GetLocalDeviceList(groupId, devices.data(), &count);
    const int result = Kessa_Client_RemoveGroup(groupId);
    // The devices are removed only after the core has accepted the removal, so a refused group
    // keeps them. Listeners get one deviceRemoved for each device that went and groupRemoved last,
    // so the tree branch is still there while its leaves go.
    if (result > 0) {
        for (int i = 0; i < listed && i < kMaxDevices; ++i)
            removeDevice(devices[size_t(i)].ID);
        emit groupRemoved(groupId);
    }
    return result;
}

int CGlobalLogic::getGroupList(Kessa_DeviceGroupInfo* groups, int* count)
{
    // A missing pointer is answered with -1 before the core is asked, the code errorString() calls
    // an invalid parameter. The other lookups nearby do the same.
    if (!groups || !count)
        return -1;
    return Kessa_Client_GetGroupList(groups, count);
}

int CGlobalLogic::getGroupInfo(int groupId, Kessa_DeviceGroupInfo* group)
{
    return group ? Kessa_Client_GetGroupInfo(groupId, group) : -1;
}

int CGlobalLogic::getDeviceInfo(long deviceId, Kessa_DeviceInfo* device)
{
    return device ? Kessa_Client_GetDeviceInfo(int(deviceId), device) : -1;
}

int CGlobalLogic::getDeviceByID(const QString& serial, Kessa_DeviceInfo* device)
{
    return device ? Kessa_Client_GetDeviceByID(serial.toLocal8Bit().constData(), device) : -1;
}

int CGlobalLogic::getDeviceByCloudID(const QString& cloudId, Kessa_DeviceInfo* device)
{
    return device ? Kessa_Client_GetDeviceByCloudID(cloudId.toLocal8Bit().constData(), device) : -1;
}

int CGlobalLogic::addDevice(int groupId, int addType, const QString& address, int port, const QString& identity,
                            const QString& user, const QString& password, const QString& name, int vendor)
{
    // The byte arrays are named because their pointers are used in several branches below; a
    // temporary would be gone by then.
    const QByteArray a = address.toLocal8Bit();
    const QByteArray id = identity.toLocal8Bit();
    const QByteArray u = user.toLocal8Bit();
    const QByteArray p = password.toLocal8Bit();
    const QByteArray n = name.toLocal8Bit();
    // An empty name is passed as null, not as an empty text, so the core can see that none was
    // given.
    const char* namePtr = name.isEmpty() ? nullptr : n.constData();
    int result;
    // The add type picks both the core function and the key: 0, 5 and -1 use address and port, 4
    // uses the identity as a UUID, everything else uses it as a device ID. Arguments that don't
    // belong to the chosen way are ignored.
    if (addType == 0 || addType == 5 || addType == -1)
        result = Kessa_Client_AddDeviceByIP(a.constData(), port, u.constData(), p.constData(), vendor, namePtr, groupId);
    else if (addType == 4)
        result = Kessa_Client_AddDeviceByUUID(id.constData(), u.constData(), p.constData(), 0, namePtr, groupId);
    else
        result = Kessa_Client_AddDeviceByID(id.constData(), u.constData(), p.constData(), vendor, namePtr, groupId);
    if (result > 0) {
        // The result is the new device's ID. The record is read back from the core so that
        // listeners get what was stored, not what was typed in.
        Kessa_DeviceInfo info;
        Kessa_InitDeviceInfo(&info);
        const int read = Kessa_Client_GetDeviceInfo(result, &info);
        if (read < 1)
            return read;
        emit deviceAdded(info);
    }
    return result;
}

int CGlobalLogic::editDevice(long deviceId, const Kessa_DeviceInfo* device)
{
    // Previews stop first, while the old settings still hold; they are not started again here.
    stopDevice(deviceId);
    return Kessa_Client_EditDevice(int(deviceId), device);
}

int CGlobalLogic::removeDevice(long deviceId)
{
    Kessa_DeviceInfo info;
    Kessa_InitDeviceInfo(&info);
    // The record is read before the removal because listeners need it and the core can't supply it
    // afterwards. An unknown device ends here with the read's code.
    const int read = Kessa_Client_GetDeviceInfo(int(deviceId), &info);
    if (read < 1)
        return read;
    const int result = Kessa_Client_RemoveDevice(int(deviceId));
    // Here 0 counts as success too, unlike in the add methods, where the result is an ID and has
    // to be positive.
    if (result >= 0)
        emit deviceRemoved(info);
    return result;
}

int CGlobalLogic::loadDevices()
{
    // Listeners empty their lists first, so a reload gives no duplicates. Each group is then
    // announced before its devices, which lets a tree hang them under a node that already exists.
    emit clearAddedDevice();
    std::vector<Kessa_DeviceGroupInfo> groups(kMaxGroups);
    std::memset(groups.data(), 0, groups.size() * sizeof(Kessa_DeviceGroupInfo));
    int groupCount = kMaxGroups;
    const int nGroups = Kessa_Client_GetGroupList(groups.data(), &groupCount);
    std::vector<Kessa_DeviceInfo> devices(kMaxDevices);
    for (int g = 0; g < nGroups && g < kMaxGroups; ++g) {
        emit groupAdded(groups[size_t(g)]);
        // One buffer serves all groups, so it is reset each time and no group sees leftovers of
        // the one before.
        for (Kessa_DeviceInfo& d : devices)
            Kessa_InitDeviceInfo(&d);
        int count = kMaxDevices;
        const int n = Kessa_Client_GetLocalDeviceList(groups[size_t(g)].ID, devices.data(), &count);
        for (int i = 0; i < n && i < kMaxDevices; ++i)
            emit deviceAdded(devices[size_t(i)]);
    }
    return 1;
}

int CGlobalLogic::searchDevice(int timeoutMs, bool showAdded, int ipv6)
{
    std::vector<Kessa_LanDeviceInfo> found(1024);
    for (Kessa_LanDeviceInfo& d : found)
        Kessa_InitLanDeviceInfo(&d);
    int count = int(found.size());
    // The core fills the buffer before any signal goes out; the started, found and ended signals
    // then follow in one run. The count goes in as the room available and comes back as the number
    // found, which the loop limits to the buffer once more.
    const int result = Kessa_Client_SearchDevice(found.data(), &count, showAdded ? 1 : 0, timeoutMs, ipv6);
    emit searchDeviceStarted();
    for (int i = 0; i < count && i < int(found.size()); ++i)
        emit searchedOneDevice(found[size_t(i)], ipv6);
    emit searchDeviceEnded();
    return result;
}

int CGlobalLogic::getFirstDevice(Kessa_DeviceInfo* device, intptr_t reserved)
{
    return Kessa_Client_GetFirstDevice(device, reserved);
}

int CGlobalLogic::getNextDevice(Kessa_DeviceInfo* device, intptr_t reserved)
{
    return Kessa_Client_GetNextDevice(device, reserved);
}

int CGlobalLogic::getLocalDeviceList(int groupId, Kessa_DeviceInfo* devices, int* count)
{
    return Kessa_Client_GetLocalDeviceList(groupId, devices, count);
}

int CGlobalLogic::setAutoModifyIP(int on)
{
    return Kessa_Client_SetAutoModifyIP(on);
}

int CGlobalLogic::getAutoGetAddress(long deviceId, Kessa_ModifyIPInfo* record)
{
    return Kessa_Client_GetAutoGetAddress(int(deviceId), record);
}

int CGlobalLogic::modifyDeviceIP(long deviceId, Kessa_ModifyIPInfo* record)
{
    return Kessa_Client_ModifyDeviceIP(int(deviceId), record);
}

int CGlobalLogic::modifyIPWithoutLogin(const char* key, const char* address, int port, const char* mask,
                                       const char* gateway, const char* user, const char* password)
{
    return Kessa_Client_ModifyIPWithoutLogin(key, address, port, mask, gateway, user, password);
}

int CGlobalLogic::startDeviceUpgrade(long deviceId, const char* path, int selector, int mode)
{
    return Kessa_Client_StartDeviceUpgrade(int(deviceId), path, selector, mode);
}

int CGlobalLogic::startDeviceBatchUpgrade(const char* path, int selector, const int* deviceIds, int count)
{
    return Kessa_Client_StartDeviceBatchUpgrade(path, selector, deviceIds, count);
}

// ---------------------------------------------------------------- live view

void CGlobalLogic::startPreviewInWindow(long deviceId, int channel, int window, int stream, int keep)
{
    // A window shows one stream, so its old record is removed before the new one is added. Without
    // that, savePreviewXml() would write the window twice. The keep value goes to the core;
    // startPreview() is the same with 0 and returns the core's answer.
    CGlobalData* data = CGlobalData::Instance();
    data->removePreviewByWindow(window);
    data->addPreview(deviceId, channel, window, stream, false, false);
    Kessa_Client_StartPreview(int(deviceId), window, channel, stream, uint8_t(keep));
}

int CGlobalLogic::startPreview(long deviceId, int channel, int window, int stream)
{
    CGlobalData* data = CGlobalData::Instance();
    data->removePreviewByWindow(window);
    data->addPreview(deviceId, channel, window, stream, false, false);
    return Kessa_Client_StartPreview(int(deviceId), window, channel, stream, 0);
}

int CGlobalLogic::stopPreviewByWnd(int window)
{
    // The record goes together with the stream, so a window stopped this way doesn't come back at
    // the next start.
    CGlobalData::Instance()->removePreviewByWindow(window);
    return Kessa_Client_StopPreviewByWnd(window);
}

int CGlobalLogic::stopPreview(long deviceId, int channel)
{
    // Works by channel: every window showing it loses its record.
    CGlobalData::Instance()->removePreviewByChannel(deviceId, channel);
    return Kessa_Client_StopPreview(int(deviceId), channel);
}

int CGlobalLogic::playDevice(long deviceId, int firstWindow, int paneCount, int stream, int windowBase)
{
    Kessa_DeviceInfo info;
    Kessa_InitDeviceInfo(&info);
    const int read = Kessa_Client_GetDeviceInfo(int(deviceId), &info);
    if (read <= 0)
        return read;
    const int n = channelCount(info);
    // The last window of the page. With 64 panes, base 0, a first window of 62 and six channels,
    // last is 63: channels 0 and 1 play in windows 62 and 63, while channels 2 to 5 are only
    // stopped.
    const int last = windowBase + paneCount - 1;
    CGlobalData* data = CGlobalData::Instance();
    // Every channel of the device stops, also those beyond the page, so that
    // none keeps playing in a window outside the new layout.
    for (int i = 0; i < n; ++i) {
        data->removePreviewByChannel(deviceId, i);
        Kessa_Client_StopPreview(int(deviceId), i);
        if (firstWindow + i > last)
            continue;
        // The target window may be showing another device, which the stop by channel above doesn't
        // reach.
        data->removePreviewByWindow(firstWindow + i);
        Kessa_Client_StopPreviewByWnd(firstWindow + i);
    }
    // A second pass, so that all stops are done before the first start.
    for (int i = 0; i < n && firstWindow + i <= last; ++i)
        startPreviewInWindow(deviceId, i, firstWindow + i, stream, 1);
    return read;
}

int CGlobalLogic::stopDevice(long deviceId)
{
    // The channel count comes from the device record, so an unknown device can't be stopped this
    // way and the read's code is returned. A positive result means the channels were gone through,
    // not that any was playing.
    Kessa_DeviceInfo info;
    Kessa_InitDeviceInfo(&info);
    const int read = Kessa_Client_GetDeviceInfo(int(deviceId), &info);
    if (read < 1)
        return read;
    for (int i = 0; i < channelCount(info); ++i) {
        CGlobalData::Instance()->removePreviewByChannel(deviceId, i);
        Kessa_Client_StopPreview(int(deviceId), i);
    }
    return read;
}

void CGlobalLogic::reconnectDevicePreviews(long deviceId)
{
    // Runs at each login of a device and, for devices already logged in, after the layout file was
    // read. Per channel it looks at the windows from the file first, then at those closed by a
    // lost connection. A device that can't be read keeps its records for a later try.
    Kessa_DeviceInfo info;
    Kessa_InitDeviceInfo(&info);
    if (Kessa_Client_GetDeviceInfo(int(deviceId), &info) < 1)
        return;
    const int n = channelCount(info);
    CGlobalData* data = CGlobalData::Instance();
    for (int i = 0; i < n; ++i) {
        int window = 0;
        int stream = 0;
        // The switch is tested first, so with resuming turned off the stored record isn't used up.
        // A window already playing is left as it is, but its record is gone. A channel resumed
        // here skips the reconnect list in this run.
        if (data->isResumePreview() && data->takeResumeWindow(deviceId, i, &window, &stream)) {
            if (!Kessa_Client_IsWindowPlaying(window))
                startPreview(deviceId, i, window, stream);
            continue;
        }
        // A channel shown in several windows gets every one of them back.
        // No line for the channels no window waits for: a login of a
        // thousand devices would write sixteen thousand of them.
        const QList<sWindowPreview> closed = data->takeReconnects(deviceId, i);
        for (const sWindowPreview& r : closed) {
            qDebug() << "device " << deviceId << "channel " << i << "WndNo " << r.window
                     << "need reconnect real play = " << true;
            // The user may have put another picture in the window while the device was away; that
            // one stays. The waiting record is used up either way.
            if (Kessa_Client_IsWindowPlaying(r.window)) {
                qDebug() << "window playing " << r.window;
            } else {
                startPreview(deviceId, i, r.window, r.stream);
                qDebug() << "start real play window no = " << r.window;
            }
        }
    }
}

int CGlobalLogic::createPlayWindow(int window, uintptr_t nativeWindow, int mode)
{
    return Kessa_Client_CreatePlayWindow(window, nativeWindow, mode);
}

int CGlobalLogic::getWndChannelInfo(int window, int* deviceId, int* channel)
{
    return Kessa_Client_GetWndChannelInfo(window, deviceId, channel);
}

int CGlobalLogic::isWindowPlaying(int window)
{
    return Kessa_Client_IsWindowPlaying(window);
}

int CGlobalLogic::getVideoSize(int window, int* width, int* height)
{
    return Kessa_Client_GetVideoSize(window, width, height);
}

int CGlobalLogic::displayRegion(int window, int left, int top, int right, int bottom, int value1, int value2,
                                void* reserved, int enable)
{
    return Kessa_Client_DisplayRegion(window, left, top, right, bottom, value1, value2, reserved, enable);
}

int CGlobalLogic::captureByChannel(long deviceId, int channel, const char* path)
{
    return Kessa_Client_CaptureByChannel(int(deviceId), channel, 0, path);
}

int CGlobalLogic::captureByWnd(int window, intptr_t reserved, const char* path)
{
    return Kessa_Client_CaptureByWnd(window, reserved, path);
}

int CGlobalLogic::toggleSound(int window)
{
    // Decides by the core's own state, so no flag here can get out of step when sound is switched
    // elsewhere.
    return Kessa_Client_isSounding(window) ? Kessa_Client_CloseSound(window) : Kessa_Client_OpenSound(window);
}

int CGlobalLogic::openSound(int window)
{
    return Kessa_Client_OpenSound(window);
}

int CGlobalLogic::closeSound(int window)
{
    return Kessa_Client_CloseSound(window);
}

int CGlobalLogic::setColorInfo(int window, const int* colors)
{
    // Only the pointer is checked; the array must have the length the core expects.
    return colors ? Kessa_Client_SetColorInfo(window, colors) : -1;
}

int CGlobalLogic::getColorInfo(int window, int* colors)
{
    return colors ? Kessa_Client_GetColorInfo(window, colors) : -1;
}

int CGlobalLogic::setFishEyeMode(int window, int mode)
{
    // The core sets this mode by device and channel, so the window is first translated into the
    // pair it is showing.
    int deviceId = 0;
    int channel = 0;
    Kessa_Client_GetWndChannelInfo(window, &deviceId, &channel);
    return Kessa_Client_SetFishEyeMode(deviceId, channel, mode);
}

int CGlobalLogic::setPlayRenderStatus(int window, int endWindow, int status)
{
    return Kessa_Client_SetPlayRenderStatus(window, endWindow, status);
}

int CGlobalLogic::setAiFaceInfo(int window, Kessa_AIFaceInfo_CV_Face* face, unsigned char* image, int a, int b)
{
    // No core call: the data goes straight to the connected listeners. The pointers are passed as
    // they are, so a listener that needs the face or image later has to copy them.
    emit emitSetAiFaceInfo(window, face, image, a, b);
    return 0;
}

int CGlobalLogic::setFluencylevel(int level)
{
    return Kessa_Client_SetFluencylevel(level);
}

int CGlobalLogic::isSupportOpenGL()
{
    return Kessa_Client_IsSupportOpenGL();
}

int CGlobalLogic::isTouring()
{
    return Kessa_Client_IsTouring();
}

// ---------------------------------------------------------------- device configuration

int CGlobalLogic::setDeviceConfig(long deviceId, int channel, int type, void* buffer, int length)
{
    emit deviceConnected(deviceId);
    return Kessa_Client_SetDeviceConfig(int(deviceId), channel, type, buffer, length);
}

int CGlobalLogic::setDecoderWindowMode(long deviceId, int paneCount, int value)
{
    // Picks the smallest split that holds the panes: 9 gives 4, 10 to 16 give 5, 17 to 25 give 6,
    // more than 25 give 7. One pane, or fewer, keeps 1.
    int mode = 1;
    if (paneCount > 25)
        mode = 7;
    else if (paneCount >= 17)
        mode = 6;
    else if (paneCount >= 10)
        mode = 5;
    else if (paneCount == 9)
        mode = 4;
    else if (paneCount >= 5)
        mode = 3;
    else if (paneCount >= 2)
        mode = 2;
    // The core answers later through event (4,1); the record must outlive this call.
    m_decoderModeRecords.emplace_back(new int32_t[2]{mode, value});
    // The length 8 is the size of the two 32-bit numbers, mode and value. Each request has its own
    // heap record, so a second call doesn't change the one the core may still be using.
    return Kessa_Client_SetDeviceConfig(int(deviceId), 0, 0, m_decoderModeRecords.back().get(), 8);
}

int CGlobalLogic::getDeviceConfig(long deviceId, int channel, int type, void* buffer, int length, int flag)
{
    return Kessa_Client_GetDeviceConfig(int(deviceId), channel, type, buffer, length, flag);
}

int CGlobalLogic::getDeviceConfig_V2(long deviceId, int channel, int type, void* record, int length, int flag)
{
    return Kessa_Client_GetDeviceConfig_V2(int(deviceId), channel, type, record, length, flag);
}

int CGlobalLogic::setDeviceConfig_V2(long deviceId, int channel, int type, void* record, int length)
{
    return Kessa_Client_SetDeviceConfig_V2(int(deviceId), channel, type, record, length);
}

int CGlobalLogic::getDeviceEncodeConfigBitRateValue(long deviceId, intptr_t reserved, void* encodeRecord,
                                                    int channel, int stream, void* rateRecord)
{
    return Kessa_Client_GetDeviceEncodeConfigBitRateValue(int(deviceId), reserved, encodeRecord, channel, stream,
                                                          rateRecord);
}

int CGlobalLogic::getDeviceEncodeConfigBitRateValueByFrameChanged(long deviceId, intptr_t reserved,
                                                                  void* encodeRecord, int channel,
                                                                  const void* videoFormat, int stream, int reserved2)
{
    return Kessa_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(int(deviceId), reserved, encodeRecord,
                                                                        channel, videoFormat, stream, reserved2);
}

int CGlobalLogic::searchWifiDevices(long deviceId, int channel, void* buffer)
{
    return Kessa_Client_SearchWifiDevices(int(deviceId), channel, buffer);
}

int CGlobalLogic::queryDeviceLogInfo(const QString& device, int reserved, int type, const QDateTime& begin,
                                     const QDateTime& end, int direction)
{
    // Times go to the core as whole seconds since 1970, the same form that alarm events bring
    // back, so the caller's time zone is already resolved.
    return Kessa_Client_QueryDeviceLogInfo(device, reserved, type, begin.toSecsSinceEpoch(), end.toSecsSinceEpoch(),
                                           direction);
}

int CGlobalLogic::onGetChannelName(long deviceId, char* buffer)
{
    // The buffer belongs to the caller. Channel names reach listeners later as a bare pointer
    // through event 404, so it shouldn't be a local array of the calling function.
    return Kessa_Client_GetChannelName(int(deviceId), buffer);
}

int CGlobalLogic::onGetDecoderStatus(long deviceId, char* buffer)
{
    // The same holds for the decoder status, which is delivered through event 405.
    return Kessa_Client_GetDecoderStatus(int(deviceId), buffer);
}
