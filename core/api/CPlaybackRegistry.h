// The requests of the playback family by key: a playback window index or a
// download id. The handle and the exports put a request in before they post
// the message naming its key; the playback module, the position thread and
// the notification handler read it back. Readers get copies taken under the
// map's lock; writers change a stored request through update().
#pragma once

#include "KessaClient.h"
#include "KessaRecordFileRecords.h"

#include <vector>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace kessa {

struct PlaybackRequest {
    int32_t key = 0;            // window index of a playback, download id of a download
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t window = -1;        // -1 for a download
    uintptr_t windowHandle = 0;
    int64_t startTime = 0;      // where the first file begins playing; 0 at its start
    int32_t currentIndex = 0;
    int32_t vendorType = 0;
    std::vector<RecordFileEntry> entries;  // copied whole: readers get copies
    uint8_t downloadFlag = 0;   // handed to a download session
    uint8_t spareFlag = 0;
    Kessa_Client_PlaybackPosCallback callback = nullptr;
    void* user = nullptr;

    bool hasCurrent() const { return currentIndex >= 0 && size_t(currentIndex) < entries.size(); }
    const RecordFileEntry* current() const { return hasCurrent() ? &entries[size_t(currentIndex)] : nullptr; }
};

struct TimeDownloadRequest {
    int32_t downloadId = 0;
    int32_t begin = 0;          // seconds since 1970
    int32_t end = 0;
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t window = -1;
    Kessa_Client_PlaybackPosCallback callback = nullptr;
    void* user = nullptr;
};

class CPlaybackRegistry
{
public:
    static CPlaybackRegistry* Instance();

    int addPlaybackSession(int key, const PlaybackRequest& request);
    bool getPlaybackSession(int key, PlaybackRequest* out) const;
    // Runs change on the stored request under the lock; false when absent.
    bool updatePlaybackSession(int key, const std::function<void(PlaybackRequest&)>& change);

    int addDownloadSession(int key, const TimeDownloadRequest& request);
    bool getDownloadSession(int key, TimeDownloadRequest* out) const;

    // Every key drawn from here is new (download ids).
    int32_t nextDownloadId();

private:
    CPlaybackRegistry() = default;

    mutable std::mutex m_playbackLock;
    std::map<int, PlaybackRequest> m_playbacks;
    mutable std::mutex m_downloadLock;
    std::map<int, TimeDownloadRequest> m_downloads;
};

} // namespace kessa
