// Exports of record search, playback and download: argument checks, then
// the record-query poster, the local record index or the playback handle.
#include "KessaClient.h"

#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/CNetManager.h"
#include "api/CPlaybackHandle.h"
#include "api/CPlaybackRegistry.h"
#include "api/CPlayWindowInfo.h"
#include "api/ExportGate.h"
#include "store/CStorageManager.h"
#include "store/NameRule.h"

#include <QList>

#include <algorithm>
#include <cstring>

using namespace kessa;

namespace {

CPlaybackHandle* handle() { return CPlaybackHandle::Instance(); }

// Longest download folder, as the name rule has it.
constexpr int kMaxDownloadFolder = kMaxFolderBytes;

// LocalFlag is the reverse of Source: Source 0 gives 1, anything else gives 0. The record type and
// channel are narrowed to 8 bits and the times to 32, so values must fit those ranges. The memset
// zeroes the fields not set here and whatever follows the path.
RecordFileEntry entryOf(const Kessa_RecordInfo& r)
{
    RecordFileEntry e;
    std::memset(&e, 0, sizeof e);
    e.DeviceID = r.DeviceID;
    e.LocalFlag = r.Source == 0 ? 1 : 0;
    e.RecordType = uint8_t(r.RecordType);
    e.Channel = uint8_t(r.Channel);
    e.BeginTime = int32_t(r.BeginTime);
    e.EndTime = int32_t(r.EndTime);
    // strnlen stops the read at the end of the field when a path fills it without a terminator.
    std::memcpy(e.FilePath, r.FilePath, strnlen(r.FilePath, sizeof r.FilePath));
    e.FileSize = r.FileSize;
    return e;
}

// The download folder in the local 8-bit code, or nothing when it does not fit.
bool downloadFolder(QByteArray* out)
{
    const QByteArray folder = CDataCenter::Instance()->getDownloadPath().toLocal8Bit();
    // The limit applies to the converted bytes, not to characters, since one character can take
    // several bytes in the local code. On failure the output is not touched.
    if (folder.isEmpty() || folder.size() > kMaxDownloadFolder)
        return false;
    *out = folder;
    return true;
}

} // namespace

// The channel and record type travel as 8 bits and the times as signed 32 bits, so a time must not
// exceed 2147483647. The result of the query call is returned as it is.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_QueryDeviceRecord(int deviceId, int channel, int64_t begin,
                                                                        int64_t end, int recordType, int extra)
{
    auto call = ExportGate::enter(USER_RIGHT_PLAYBACK);
    if (!call)
        return call.refusal();
    NetQueryRecord q;
    q.deviceId = deviceId;
    q.recordType = uint8_t(recordType);
    q.channel = uint8_t(channel);
    q.begin = int32_t(begin);
    q.end = int32_t(end);
    return CNetManager::Instance()->queryDeviceRecord(q, extra);
}

// On entry *count is the room in the array, on return the number of records written. With room for
// 10 and 4 entries found, 4 are copied and *count becomes 4. The return value is the store's own
// count, so callers should walk the array by *count.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_QureyLocalRecordByChannel(int deviceId, int channel,
                                                                                int64_t begin, int64_t end,
                                                                                int recordType,
                                                                                Kessa_RecordInfo* records, int* count)
{
    auto call = ExportGate::enter(USER_RIGHT_PLAYBACK);
    if (!call)
        return call.refusal();
    if (!records || !count)
        return -1;
    QList<RecordFileEntry> found;
    const int listed = CStorageManager::Instance()->queryRecordFiles(deviceId, channel, begin, end, &found, recordType,
                                                                     std::max(*count, 0));
    // Nothing found, or a failed query, gives 0 and leaves *count at its input value, so the
    // return value must be checked before *count is used.
    if (listed <= 0)
        return 0;
    // The copy is bounded by both the caller's room and the list. A negative *count becomes 0
    // here, as it did in the query limit above.
    const int copied = std::clamp(*count, 0, int(found.size()));
    for (int i = 0; i < copied; ++i) {
        const RecordFileEntry& e = found.at(i);
        Kessa_RecordInfo& r = records[i];
        // The fields not set below read as zero, and since the path copy stops one byte short of
        // the field, the last zero remains as its terminator.
        std::memset(&r, 0, sizeof r);
        r.DeviceID = e.DeviceID;
        r.Channel = e.Channel;
        r.WndIndex = e.WndIndex & 0xFF;
        // Source 0 marks the record as local. When it comes back through the playback export, this
        // value sends it to the local player, and the download export refuses it.
        r.Source = 0;
        r.RecordType = e.RecordType;
        r.FileSize = e.FileSize;
        r.Provider = e.Provider;
        std::memcpy(r.FilePath, e.FilePath, std::min(sizeof r.FilePath - 1, strnlen(e.FilePath, sizeof e.FilePath)));
        r.BeginTime = e.BeginTime;
        r.EndTime = e.EndTime;
    }
    *count = copied;
    return listed;
}

// The first record decides the device, the channel and whether the list is played locally, so one
// call should carry records of one channel and one source. The unnamed integer is ignored.
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_PlaybackByFile(int window, const Kessa_RecordInfo* records,
                                                                     int count, int startTime, int,
                                                                     Kessa_Client_PlaybackPosCallback callback,
                                                                     void* user)
{
    auto call = ExportGate::enter(USER_RIGHT_PLAYBACK);
    if (!call)
        return call.refusal();
    if (!records || count < 1)
        return -1;
    // Together with the check above, this accepts from 1 to KESSA_PLAYBACK_MAX_FILES records;
    // reading records[0] below depends on the lower bound.
    if (count > KESSA_PLAYBACK_MAX_FILES)
        return -1;
    CPlayWindowInfo* w = CMessageBroker::Instance()->getPlaybackWindow(window);
    if (!w)
        return KESSA_CLIENT_ERROR_WINDOW_NOTEXIST;
    PlaybackRequest r;
    r.key = window;
    r.deviceId = records[0].DeviceID;
    r.channel = records[0].Channel;
    r.window = window;
    r.windowHandle = w->nativeWindow();
    r.startTime = startTime;
    r.callback = callback;
    r.user = user;
    for (int i = 0; i < count; ++i) {
        r.entries.push_back(entryOf(records[i]));
        // This is overwritten on each turn, so the last record's provider counts: providers 1, 1
        // and 2 give 2.
        r.vendorType = records[i].Provider;
    }
    // For records that are not local, 1 means that the request was handed over; the local player
    // reports whether it started.
    if (records[0].Source != 0) {
        handle()->PlaybackByFile(r);
        return 1;
    }
    return handle()->PlayLocalFiles(r) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StopPlayback(int window)
{
    // Starting playback needs the playback right, but stopping and controlling it do not. The
    // result is 1 whether or not the window was playing.
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    handle()->StopPlayback(window);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetPlayStatus(int window, int* state)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!state)
        return -1;
    CPlayWindowInfo* w = CMessageBroker::Instance()->getPlaybackWindow(window);
    // A missing window and one in state 0 give the same error, and *state is then left unwritten.
    // On success the state goes out through the pointer and the play status is the return value.
    if (!w || w->state() == 0)
        return KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING;
    *state = w->state();
    return w->playStatus();
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetPlaySpeed(int window)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    CPlayWindowInfo* w = CMessageBroker::Instance()->getPlaybackWindow(window);
    // The speed is given in state 3 alone; in any other state, or without a window, the caller
    // gets the not-playing error, so it cannot mistake an old value for a current speed.
    return w && w->state() == 3 ? w->speed() : KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetPlaybackStatus(int window)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return handle()->GetPlaybackStatus(window);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_PasuePlayback(int window)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // The handle's true or false becomes 1 or 0, as in the other controls below, while a refusal
    // by the gate keeps its own code.
    return handle()->Pause(window) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_FastPlayback(int window)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return handle()->Fast(window) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SlowPlayback(int window)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return handle()->Slow(window) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SeekPlayback(int window, int position)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // Both ends are valid: 1000 is accepted and 1001 is not. A position out of range gives 0, the
    // same answer as a seek the handle could not do.
    if (position < 0 || position > 1000)
        return 0;
    return handle()->Seek(window, position) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_PlaybackNextFrame(int window)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return handle()->NextFrame(window) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_PlaybackPreFrame(int window)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return handle()->PrevFrame(window) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StartDownloadRecordFile(const Kessa_RecordInfo* record,
                                                                              Kessa_Client_PlaybackPosCallback callback,
                                                                              void* user)
{
    auto call = ExportGate::enter(USER_RIGHT_PLAYBACK);
    if (!call)
        return call.refusal();
    QByteArray folder;
    // The order matters: the null test protects the read of Source, and the folder is fetched
    // last. A record with Source 0 is already local, so there is nothing to download.
    if (!record || record->Source == 0 || !downloadFolder(&folder))
        return -1;
    PlaybackRequest r;
    r.deviceId = record->DeviceID;
    r.channel = record->Channel;
    // A download has no play window, and -1 cannot be confused with a real window number, as those
    // start at 0.
    r.window = -1;
    r.vendorType = record->Provider;
    r.entries.push_back(entryOf(*record));
    r.callback = callback;
    r.user = user;
    handle()->StartDownloadRecordFile(r, folder);
    // This says that the arguments were accepted and the request passed on, not that the file has
    // arrived.
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_DownloadByTime(const Kessa_DownloadByTimeInfo* info,
                                                                     Kessa_Client_PlaybackPosCallback callback,
                                                                     void* user)
{
    auto call = ExportGate::enter(USER_RIGHT_PLAYBACK);
    if (!call)
        return call.refusal();
    QByteArray folder;
    // An empty or reversed time span is refused, so equal begin and end times fail. The comparison
    // uses the values as given, before they are narrowed to 32 bits.
    if (!info || info->EndTime <= info->BeginTime || !downloadFolder(&folder))
        return -1;
    TimeDownloadRequest r;
    r.begin = int32_t(info->BeginTime);
    r.end = int32_t(info->EndTime);
    r.deviceId = info->DeviceID;
    r.channel = info->Channel;
    r.window = -1;
    r.callback = callback;
    r.user = user;
    // The length is given explicitly because the field may be full and have no terminator. An
    // empty field gives an empty name, which is passed on as it is.
    const QByteArray name(info->FilePath, int(strnlen(info->FilePath, sizeof info->FilePath)));
    handle()->DownloadByTime(r, folder, name);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_StopDownloadRecordFile(int downloadId)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    handle()->StopDownloadRecordFile(downloadId);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_ChangedRecordFormatFromH264ToAVI(QString source, QString target)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // Source and target must differ, since the conversion would otherwise read and write the same
    // file.
    if (source.isEmpty() || target.isEmpty() || source == target)
        return -1;
    return handle()->ConvertToAvi(source.toLocal8Bit(), target.toLocal8Bit()) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetDownloadPath(const char* folder)
{
    auto call = ExportGate::afterLoad(USER_RIGHT_CLIENT_CONFIG);
    if (!call)
        return call.refusal();
    // The length is checked against the same limit that downloadFolder applies later, so a folder
    // accepted here is not refused for its size as long as the conversion keeps its bytes.
    if (!folder || !*folder || std::strlen(folder) > size_t(kMaxDownloadFolder))
        return -1;
    if (!isUsableFolder(folder))
        return -1;
    CDataCenter* center = CDataCenter::Instance();
    // The path is changed in memory first and then saved, because savePaths takes no argument and
    // can write only what the data center already holds.
    center->setDownloadPath(QString::fromLocal8Bit(folder));
    center->savePaths();
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetDownloadPath(char* buffer, int length)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (!buffer || length <= 0)
        return -1;
    // The length the caller gives must include the terminator: a folder of 10 bytes needs a buffer
    // of 11.
    const QByteArray folder = CDataCenter::Instance()->getDownloadPath().toLocal8Bit();
    // Always terminated: a cut folder would name another one.
    if (folder.size() + 1 > length) {
        buffer[0] = '\0';
        return -1;
    }
    // The extra byte is the terminator, which QByteArray keeps behind its data.
    std::memcpy(buffer, folder.constData(), size_t(folder.size()) + 1);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_QureyDeviceRecordByWnd(int, int64_t, int64_t, int,
                                                                             Kessa_RecordInfo*, int*)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_QureyLocalRecordByWnd(int, int64_t, int64_t, int,
                                                                            Kessa_RecordInfo*, int*)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_QureyDeviceRecordByChannel(int, int, int64_t, int64_t, int,
                                                                                 Kessa_RecordInfo* records,
                                                                                 int* count)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return records && count ? 0 : -1;
}
