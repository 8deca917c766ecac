/*
 * Carries out the connection interface through the C calls of dhnetsdk, turning epoch seconds,
 * result codes and records into the forms each side uses. ConnectDevice yields the login handle
 * that the channel, search, playback and control calls need. Live data comes back through static
 * callbacks that receive the object as their user pointer and pass it to the stream table;
 * playback data goes through a locked map keyed by the caller's user pointer. The file names built
 * by QueryRecordFile are read back by DownLoadByRecordFile, so the two formats must change
 * together.
 */
#include "engine/CDHConnect.h"
#include "api/KessaLog.h"

#include "store/CoreHelpers.h"

#include "KessaResult.h"

#include <dhnetsdk.h>

#include <QDebug>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <ctime>
#include <vector>

namespace kessa {

namespace {

constexpr int kSearchRecordSize = static_cast<int>(sizeof(DHNET_SEARCH_INFO));
// SearchDevice steps through the SDK's raw bytes in strides of this size, so a header with another
// layout must stop the build instead of shifting each record.
static_assert(sizeof(DHNET_SEARCH_INFO) == 156, "search record");
static_assert(sizeof(DHNET_RECORDFILE_INFO) == sizeof(RecordFileItem), "file record");

// Uses this computer's time zone, and gives the full year and months from 1, as against the
// offsets kept in tm.
DHNET_TIME localFields(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    tm parts{};
    ::localtime_r(&t, &parts);
    return DHNET_TIME{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                      parts.tm_sec};
}

// Clearing first leaves any field of the target that has no counterpart in the SDK's time at zero.
void toItemTime(const DHNET_TIME& from, RecordFileTime* to)
{
    std::memset(to, 0, sizeof *to);
    to->Year = from.year;
    to->Month = from.month;
    to->Day = from.day;
    to->Hour = from.hour;
    to->Minute = from.minute;
    to->Second = from.second;
}

// The device's name of a file: where it lies and how to find it again.
void fileNameOf(const DHNET_RECORDFILE_INFO& f, char* out, size_t size)
{
    // The date is that of the beginning, and the end is given by its clock time only. Channel 2
    // gives a name such as /idea0/2020-01-02/002/03.04.05-03.34.05[0 1a][0 1][0].h264, with the
    // bracketed numbers in hexadecimal. A name cut short by size could not be read back for a
    // download.
    std::snprintf(out, size, "/idea0/%04d-%02d-%02d/%03d/%02d.%02d.%02d-%02d.%02d.%02d[%x %x][%x %x][%x].h264",
                  f.begin.year, f.begin.month, f.begin.day, f.channel, f.begin.hour, f.begin.minute,
                  f.begin.second, f.end.hour, f.end.minute, f.end.second, f.driveNo, f.startCluster, f.partition,
                  f.recordType, f.importance);
}

DHNET_TIME nowTime()
{
    return localFields(static_cast<int64_t>(std::time(nullptr)));
}

} // namespace

CDHConnect::CDHConnect()
{
    // The SDK keeps this pointer and hands it to OnSdkDisconnect, so the object must stay at its
    // address until the cleanup in the destructor.
    DhNet_Init(&OnSdkDisconnect, this);
    DhNet_SetAutoReconnect(nullptr, nullptr);
}

CDHConnect::~CDHConnect()
{
    DhNet_Cleanup();
}

// Returns the login handle when above 0, else a failure code, or 0 when the address could not be
// resolved. LoginResult in out is set to 1 on success and to the code on a refused login.
int32_t CDHConnect::ConnectDevice(Kessa_DeviceInfo device, Kessa_DeviceInfo* out)
{
    if (!out)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // The timeouts are set before DhNet_Login so that they are in place for it. Fields of the
    // parameter block not named here are passed as zero.
    DhNet_SetConnectTime(5000, 2);
    DHNET_NETWORK_PARAM param;
    std::memset(&param, 0, sizeof param);
    param.waitMs = 8000;
    param.connectMs = 3000;
    param.connectTries = 3;
    param.subConnectGapMs = 100;
    DhNet_SetNetworkParam(&param);
    // This login type is turned away before any address lookup or network traffic, with the same
    // code in the result and in out.
    if (device.LoginType == 2) {
        out->LoginResult = KESSA_CLIENT_ERROR_NOT_SUPPORT;
        return KESSA_CLIENT_ERROR_NOT_SUPPORT;
    }
    LoginTexts texts = TextsOf(device);
    // A dotted IPv4 address is used as it stands; only other addresses go through ResolveAddress.
    if (!IsDottedIPv4(texts.address.c_str()) && !ResolveAddress(&texts, out))
        return 0;

    DHNET_DEVICE_INFO info;
    std::memset(&info, 0, sizeof info);
    int32_t error = 0;
    const int32_t handle = DhNet_Login(texts.address.c_str(), static_cast<uint16_t>(device.Port),
                                       texts.user.c_str(), texts.password.c_str(), &info, &error);
    // Every handle above 0 is a login.
    if (handle <= 0) {
        // The SDK's last error is fetched right after the failed login, before another SDK call
        // could replace it, and translated into the client's own codes.
        const int32_t code = LoginFailureCode(static_cast<int32_t>(DhNet_GetLastError()), KESSA_VENDOR_DHNET);
        out->LoginResult = code;
        return code;
    }
    out->LoginResult = 1;
    out->AnalogChan = info.channelCount;
    out->DigitalChan = 0;
    // A device with exactly one channel is reported as type 2, any other number of channels as
    // type 0.
    out->DeviceType = info.channelCount == 1 ? 2 : 0;
    out->AlarmChan = info.alarmOutCount;
    TakeSerial(out, info.serialNumber, sizeof info.serialNumber);
    const DHNET_TIME now = nowTime();
    // Each successful login also sets the device's clock to this computer's local time. The result
    // is ignored, so a device that refuses the time is still logged in.
    DhNet_SetDeviceTime(handle, &now, 0);
    return handle;
}

int32_t CDHConnect::DisconnectDevice(int32_t loginHandle)
{
    return DhNet_Logout(loginHandle) != 0 ? 1 : 0;
}

int32_t CDHConnect::ConnectChanel(int32_t loginHandle, int32_t channel, int32_t stream, uintptr_t,
                                  RealDataCallBack callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_playMutex);
    // Stream 0 is the main stream and 1 the sub stream; any other number asks for the SDK's
    // default kind.
    const int32_t kind = stream == 0 ? DHNET_RTYPE_MAIN : (stream == 1 ? DHNET_RTYPE_SUB : DHNET_RTYPE_DEFAULT);
    const int32_t handle = DhNet_RealPlay(loginHandle, channel, 0, kind);
    if (handle == 0) {
        KESSA_DEBUG() << "NTDC !IsRealPlay() failed ";
        return 0;
    }
    // The SDK calls back this object; the stream table hands the data on, so
    // nothing reaches the caller once the stream is removed.
    SetStreamCallback(handle, callback, user);
    // Registered only after the stream table knows the handle, so the first data already finds its
    // receiver.
    DhNet_SetRealDataCallBack(handle, &OnSdkData, this);
    return handle;
}

int32_t CDHConnect::DisconnectChanel(int32_t realHandle, int32_t, int32_t)
{
    // Data stops first: a refused stop must not keep feeding the caller.
    DhNet_SetRealDataCallBack(realHandle, nullptr, nullptr);
    const uint8_t stopped = DhNet_StopRealPlay(realHandle);
    // The table entry goes even when the SDK refuses the stop; the return value still reports the
    // refusal as 0.
    RemoveStream(realHandle);
    return stopped != 0 ? 1 : 0;
}

int32_t CDHConnect::MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream)
{
    return DhNet_MakeKeyFrame(loginHandle, channel, stream) != 0 ? 1 : 0;
}

int32_t CDHConnect::PTZControl(int32_t loginHandle, int32_t command, int32_t channel, const PtzParam& param,
                               int32_t, int32_t, int32_t)
{
    // Commands outside 0 to 13 are refused without asking the SDK. Of the parameters only value1
    // and the stop flag are passed on; value2 and value3 have no effect here.
    if (command < 0 || command > 13)
        return 0;
    return DhNet_PTZControl(loginHandle, channel, command, param.value1, param.stop) != 0 ? 1 : 0;
}

// The return value is 1 in every case; the outcome travels through the callback as a count: -1 for
// a failed query, 0 for no files, otherwise the number of items. The callback runs before this
// method returns.
int32_t CDHConnect::QueryRecordFile(RecordQueryCondition condition, RecordQueryCallBack callback, void* user)
{
    const int32_t login = condition.LoginHandle;
    // A page size of zero or less becomes 1, so the SDK is given a buffer with room for at least
    // one file.
    const int32_t pageSize = condition.PageSize > 0 ? condition.PageSize : 1;
    std::vector<DHNET_RECORDFILE_INFO> files(static_cast<size_t>(pageSize));
    // Going through uint32_t keeps times after January 2038 from turning negative.
    const DHNET_TIME begin = localFields(static_cast<uint32_t>(condition.BeginTime));
    const DHNET_TIME end = localFields(static_cast<uint32_t>(condition.EndTime));
    int32_t count = 0;
    const bool ok = DhNet_QueryRecordFile(login, condition.Channel, condition.RecordType, &begin, &end, nullptr,
                                          files.data(), pageSize * static_cast<int32_t>(sizeof(DHNET_RECORDFILE_INFO)),
                                          &count, 5000, 0) == 1;
    if (!callback)
        return 1;
    if (!ok) {
        callback(login, nullptr, -1, user);
        return 1;
    }
    // The count is the SDK's, so it is held to the size of the buffer before it bounds the loop.
    if (count > pageSize)
        count = pageSize;
    if (count <= 0) {
        callback(login, nullptr, 0, user);
        return 1;
    }
    std::vector<RecordFileItem> items(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const DHNET_RECORDFILE_INFO& f = files[static_cast<size_t>(i)];
        RecordFileItem& item = items[static_cast<size_t>(i)];
        std::memset(&item, 0, sizeof item);
        item.Channel = f.channel;
        item.FileSize = static_cast<int32_t>(f.size);
        fileNameOf(f, item.FileName, sizeof item.FileName);
        toItemTime(f.begin, &item.Begin);
        toItemTime(f.end, &item.End);
    }
    // The items live only until this method returns, so the callback must copy what it wants to
    // keep.
    callback(login, items.data(), count, user);
    return 1;
}

namespace {

// The SDK's data callback returns nothing; the caller's returns a word. The
// thunk finds the caller's callback by its user pointer.
std::mutex g_playDataLock;
// Guarded by g_playDataLock. One user pointer holds one callback, so a second playback with the
// same pointer replaces the callback of the first; playbacks with different callbacks need
// different pointers.
std::map<void*, PlayDataCallBack> g_playData;

// Copies the callback under the lock but calls it after the lock is released, so a receiver that
// starts another playback from inside the callback does not block on itself.
void playDataThunk(int32_t handle, int32_t type, uint8_t* buffer, int32_t length, void* user)
{
    PlayDataCallBack callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_playDataLock);
        auto it = g_playData.find(user);
        if (it != g_playData.end())
            callback = it->second;
    }
    if (callback)
        callback(handle, type, buffer, length, user);
}

} // namespace

// Plays by the entry's begin and end times on the given channel; the file name is not consulted.
int32_t CDHConnect::PlaybackByRecordFile(int32_t loginHandle, int32_t channel, const RecordFileEntry* entry,
                                         PlayPositionCallBack position, PlayDataCallBack data, void* user, int32_t)
{
    if (!entry)
        return 0;
    const DHNET_TIME begin = localFields(static_cast<uint32_t>(entry->BeginTime));
    const DHNET_TIME end = localFields(static_cast<uint32_t>(entry->EndTime));
    {
        std::lock_guard<std::mutex> lock(g_playDataLock);
        // Stored before the playback starts, because data may arrive on another thread before
        // DhNet_PlayBackByTime returns. With no data callback the thunk is not handed to the SDK.
        g_playData[user] = data;
    }
    return DhNet_PlayBackByTime(loginHandle, channel, &begin, &end, 0, position, user, data ? &playDataThunk : nullptr,
                                user);
}

int32_t CDHConnect::DownLoadByRecordFile(int32_t loginHandle, int32_t, const RecordFileEntry* entry,
                                         const char* path, PlayPositionCallBack position, void* user)
{
    if (!entry)
        return 0;
    // The file's name carries where it lies on the device (see fileNameOf).
    DHNET_RECORDFILE_INFO file;
    std::memset(&file, 0, sizeof file);
    char tail[8] = {};
    const char* name = entry->FilePath;
    const int n = std::sscanf(name, "/idea0/%4d-%2d-%2d/%3d/%2d.%2d.%2d-%2d.%2d.%2d[%x %x][%x %x][%x]%7s",
                              &file.begin.year, &file.begin.month, &file.begin.day, &file.channel, &file.begin.hour,
                              &file.begin.minute, &file.begin.second, &file.end.hour, &file.end.minute,
                              &file.end.second, &file.driveNo, &file.startCluster, &file.partition, &file.recordType,
                              &file.importance, tail);
    // Fifteen numbers must be read: seven for date, channel and begin hour to second would not do
    // without the end and the brackets. The sixteenth, the file ending, is optional and not
    // checked.
    if (n < 15)
        return 0;
    // The name holds a single date, so the end takes the day of the beginning. The size is not in
    // the name and comes from the entry.
    file.end.year = file.begin.year;
    file.end.month = file.begin.month;
    file.end.day = file.begin.day;
    file.size = static_cast<uint32_t>(entry->FileSize);
    return DhNet_DownloadByRecordFile(loginHandle, &file, path, position, user);
}

int32_t CDHConnect::PausePlayback(int32_t handle, int32_t, int32_t, bool pause)
{
    return DhNet_PausePlayBack(handle, pause ? 1 : 0);
}

int32_t CDHConnect::StopPlayback(int32_t handle, int32_t, int32_t)
{
    // A handle of 0 means the playback never started, so there is nothing to stop and the SDK is
    // not called. StopDownLoad follows the same rule.
    return handle == 0 ? 0 : DhNet_StopPlayBack(handle);
}

int32_t CDHConnect::StopDownLoad(int32_t handle, int32_t, int32_t)
{
    return handle == 0 ? 0 : DhNet_StopDownload(handle);
}

int32_t CDHConnect::SeekPlayback(int32_t handle, int32_t position, int32_t, int32_t, int32_t)
{
    return DhNet_SeekPlayBack(handle, position);
}

// Fills at most capacity devices and writes the number kept to count. With bad arguments it
// returns false and leaves count untouched.
bool CDHConnect::SearchDevice(Kessa_LanDeviceInfo* devices, int32_t capacity, int32_t* count, int32_t timeoutMs)
{
    if (!devices || !count || capacity <= 0)
        return false;
    std::vector<char> buffer(static_cast<size_t>(capacity) * kSearchRecordSize);
    int32_t bytes = 0;
    const bool ok = DhNet_SearchDevices(buffer.data(), static_cast<int32_t>(buffer.size()), &bytes, timeoutMs) != 0;
    // The SDK reports bytes, not records. 400 bytes are 400 / 156 = 2 whole records, and the
    // incomplete rest is dropped.
    int32_t found = bytes > 0 ? bytes / kSearchRecordSize : 0;
    if (found > capacity)
        found = capacity;
    int32_t kept = 0;
    for (int32_t i = 0; i < found && kept < capacity; ++i) {
        DHNET_SEARCH_INFO r;
        // Copied out because a record inside the char buffer has no guaranteed alignment.
        std::memcpy(&r, buffer.data() + static_cast<size_t>(i) * kSearchRecordSize, sizeof r);
        if (::strnlen(r.address, sizeof r.address) <= 5)
            continue;
        Kessa_LanDeviceInfo& d = devices[kept++];
        Kessa_InitLanDeviceInfo(&d);
        d.Family = KESSA_VENDOR_DHNET;
        d.OnvifValue = 0;
        copyToField(d.IPAddress, sizeof d.IPAddress, fieldBytes(r.address, sizeof r.address));
        copyToField(d.SubMask, sizeof d.SubMask, fieldBytes(r.mask, sizeof r.mask));
        copyToField(d.GateWay, sizeof d.GateWay, fieldBytes(r.gateway, sizeof r.gateway));
        copyToField(d.MAC, sizeof d.MAC, fieldBytes(r.mac, sizeof r.mac));
        // The hardware address serves as the cloud identifier too, so both fields hold the same
        // text.
        copyToField(d.CloudID, sizeof d.CloudID, fieldBytes(r.mac, sizeof r.mac));
        d.TCPPort = r.port;
        KESSA_DEBUG() << "DH Search---->>>" << "IP:" << d.IPAddress << "Mac:" << d.MAC << "CloudSn"
                           << d.CloudID << "Port:" << d.TCPPort << "Mask:" << d.SubMask << "GateWay:" << d.GateWay;
    }
    *count = kept;
    // Judged by the records found, not by those kept: if every record was skipped, the result is
    // true with a count of 0.
    return ok && found >= 1;
}

// Sends the same local time as the login does, but here a refusal is reported as 0.
int32_t CDHConnect::SycDeviceTime(int32_t loginHandle)
{
    const DHNET_TIME now = nowTime();
    return DhNet_SetDeviceTime(loginHandle, &now, 0) != 0 ? 1 : 0;
}

int32_t CDHConnect::ListenAlarm(int32_t loginHandle, bool start)
{
    return (start ? DhNet_StartListen(loginHandle) : DhNet_StopListen(loginHandle)) != 0 ? 1 : 0;
}

int32_t CDHConnect::RebootDevice(int32_t loginHandle)
{
    return DhNet_RebootDev(loginHandle) != 0 ? 1 : 0;
}

// A plain C callback cannot be a member, so the object comes back as the pointer ConnectChanel
// registered. Data for a handle no longer in the stream table goes no further than
// DeliverStreamData.
void CDHConnect::OnSdkData(int32_t realHandle, int32_t dataType, uint8_t* buffer, int32_t length, void* self)
{
    if (self)
        static_cast<CDHConnect*>(self)->DeliverStreamData(realHandle, dataType, buffer, length);
}

// The pointer is the one given to DhNet_Init. Address and port are ignored, since the login handle
// alone identifies the lost connection.
void CDHConnect::OnSdkDisconnect(int32_t loginHandle, const char*, int32_t, void* self)
{
    if (self)
        static_cast<CDHConnect*>(self)->ReportDisconnect(loginHandle);
}

} // namespace kessa
