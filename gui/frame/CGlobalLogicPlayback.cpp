// Record search, playback and downloads of the facade.
#include "CGlobalLogic.h"

#include <cstring>
#include <vector>

namespace {

// Room of one local search: the core fills at most this many records.
constexpr int kSearchRecords = 1024;

// The core takes times as 64-bit values made of the date-time's 32-bit seconds.
int64_t coreTime(const QDateTime& t)
{
    // The step through quint32 keeps the result from going negative: a time one second before the
    // epoch, -1, becomes 4294967295.
    return int64_t(quint32(t.toSecsSinceEpoch()));
}

} // namespace

int CGlobalLogic::queryLocalRecordByChannel(long deviceId, int channel, const QDateTime& begin, const QDateTime& end,
                                            int type)
{
    std::vector<Kessa_RecordInfo> records(kSearchRecords);
    std::memset(records.data(), 0, records.size() * sizeof(Kessa_RecordInfo));
    // This goes in as the room available and is read back as the number of records to report.
    int count = kSearchRecords;
    const int result = Kessa_Client_QureyLocalRecordByChannel(int(deviceId), channel, coreTime(begin), coreTime(end),
                                                              type, records.data(), &count);
    if (result >= 1) {
        // The second bound keeps the index inside the vector whatever count comes back: a count of
        // 1500 would still emit 1024 records.
        for (int i = 0; i < count && i < kSearchRecords; ++i)
            emit recordSearched(deviceId, channel, records[size_t(i)], 0);
    } else {
        // A result below 1 still sends one signal, with -1 as its last argument, so listeners can
        // tell it from a found record, which carries 0.
        emit recordSearched(deviceId, channel, records[0], -1);
    }
    return result;
}

int CGlobalLogic::queryLocalRecordByWnd(int window, const QDateTime& begin, const QDateTime& end, int type)
{
    std::vector<Kessa_RecordInfo> records(kSearchRecords);
    std::memset(records.data(), 0, records.size() * sizeof(Kessa_RecordInfo));
    int count = kSearchRecords;
    const int result =
        Kessa_Client_QureyLocalRecordByWnd(window, coreTime(begin), coreTime(end), type, records.data(), &count);
    // The caller names only a window, so device and channel are taken from each record. A result
    // of 0 or below sends no signal here, unlike the search by channel; the return value alone
    // tells of it.
    if (result > 0) {
        for (int i = 0; i < count && i < kSearchRecords; ++i) {
            const Kessa_RecordInfo& r = records[size_t(i)];
            emit recordSearched(r.DeviceID, r.Channel, r, 0);
        }
    }
    return result;
}

int CGlobalLogic::queryDeviceRecord(long deviceId, int channel, const QDateTime& begin, const QDateTime& end,
                                    int type, int sequence)
{
    // The files arrive later as events (1,12).
    return Kessa_Client_QueryDeviceRecord(int(deviceId), channel, coreTime(begin), coreTime(end), type, sequence);
}

int CGlobalLogic::playbackByFile(int window, const QList<Kessa_RecordInfo>& records, const QDateTime& start)
{
    // The core takes a plain array, so the list is copied into contiguous storage. An empty list
    // goes on as a null pointer with length 0.
    const std::vector<Kessa_RecordInfo> list(records.cbegin(), records.cend());
    // A null or invalid start is passed as 0 instead of being converted.
    const int startTime = start.isNull() || !start.isValid() ? 0 : int(coreTime(start));
    // The callback is static and has no object of its own, so the facade travels along as the user
    // argument.
    return Kessa_Client_PlaybackByFile(window, list.empty() ? nullptr : list.data(), int(list.size()), startTime, 0,
                                       &CGlobalLogic::onPlayPosition, this);
}

int CGlobalLogic::stopPlayback(int handle)
{
    const int result = Kessa_Client_StopPlayback(handle);
    // Listeners hear of the stop only when the core reports success; otherwise the caller has just
    // the result.
    if (result > 0)
        emit playbackStoped(true);
    return result;
}

int CGlobalLogic::pausePlayback(int handle)
{
    const int result = Kessa_Client_PasuePlayback(handle);
    // The state is asked again after the call rather than assumed: the signal carries true for
    // status 2 and false for any other. A failed call reports the stopped style instead.
    if (result > 0)
        emit emitChangedPausedStyle(Kessa_Client_GetPlaybackStatus(handle) == 2);
    else
        emit emitChangedStopedStyle(true);
    return result;
}

int CGlobalLogic::fastPlayback(int handle)
{
    // Changing speed emits nothing here, in contrast to pausing; the caller gets the core's result
    // alone.
    return Kessa_Client_FastPlayback(handle);
}

int CGlobalLogic::slowPlayback(int handle)
{
    return Kessa_Client_SlowPlayback(handle);
}

int CGlobalLogic::seekPlayback(int handle, int position)
{
    return Kessa_Client_SeekPlayback(handle, position);
}

int CGlobalLogic::getPlaybackStatus(int handle)
{
    return Kessa_Client_GetPlaybackStatus(handle);
}

int CGlobalLogic::playbackNextFrame(int handle)
{
    return Kessa_Client_PlaybackNextFrame(handle);
}

int CGlobalLogic::playbackPreFrame(int handle)
{
    return Kessa_Client_PlaybackPreFrame(handle);
}

int CGlobalLogic::getPlayStatus(int handle, int* state)
{
    return Kessa_Client_GetPlayStatus(handle, state);
}

int CGlobalLogic::getPlaySpeed(int handle)
{
    return Kessa_Client_GetPlaySpeed(handle);
}

int CGlobalLogic::startDownloadRecordFile(const Kessa_RecordInfo* record)
{
    // Downloads report through the same position callback as playback, again with the facade as
    // the user argument.
    return Kessa_Client_StartDownloadRecordFile(record, &CGlobalLogic::onPlayPosition, this);
}

int CGlobalLogic::downloadByTime(const Kessa_DownloadByTimeInfo* info)
{
    // The caller learns whether the download started: the export's own result.
    return Kessa_Client_DownloadByTime(info, &CGlobalLogic::onPlayPosition, this);
}

int CGlobalLogic::stopDownloadRecordFile(int downloadId)
{
    return Kessa_Client_StopDownloadRecordFile(downloadId);
}

int CGlobalLogic::changeRecordFormatToAvi(const QString& source, const QString& target)
{
    // No signal is emitted for the conversion, so the returned result is all the caller gets from
    // this method.
    return Kessa_Client_ChangedRecordFormatFromH264ToAVI(source, target);
}
