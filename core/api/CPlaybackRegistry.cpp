/*
 * Two maps hold requests by key, one for playbacks and one for downloads, each behind its own
 * mutex, so work on one kind does not hold up the other. An add is followed by gets that copy the
 * request out, or by an update that edits it in place. Nothing here removes an entry: a request
 * stays until another add with its key replaces it.
 */
#include "api/CPlaybackRegistry.h"

#include <atomic>

namespace kessa {

namespace {
// Download ids start above the playback window indexes, so no download
// ever shares a key with a window's request.
std::atomic<int32_t> g_downloadIds{1000};
}

CPlaybackRegistry* CPlaybackRegistry::Instance()
{
    // Created once, even when threads race here, and not deleted, so the pointer stays valid until
    // the process ends.
    static CPlaybackRegistry* instance = new CPlaybackRegistry;
    return instance;
}

int CPlaybackRegistry::addPlaybackSession(int key, const PlaybackRequest& request)
{
    std::lock_guard<std::mutex> lock(m_playbackLock);
    // An add with a key already in use overwrites the whole earlier request and still answers 0.
    m_playbacks[key] = request;
    return 0;
}

bool CPlaybackRegistry::getPlaybackSession(int key, PlaybackRequest* out) const
{
    std::lock_guard<std::mutex> lock(m_playbackLock);
    auto it = m_playbacks.find(key);
    if (it == m_playbacks.end())
        return false;
    // A null out turns the call into a plain test for the key.
    if (out)
        *out = it->second;
    return true;
}

bool CPlaybackRegistry::updatePlaybackSession(int key, const std::function<void(PlaybackRequest&)>& change)
{
    std::lock_guard<std::mutex> lock(m_playbackLock);
    auto it = m_playbacks.find(key);
    if (it == m_playbacks.end())
        return false;
    // The callback runs with m_playbackLock held. It must not call the playback methods of this
    // registry, because the mutex is not recursive, and it should be short, since readers wait for
    // it.
    change(it->second);
    return true;
}

int CPlaybackRegistry::addDownloadSession(int key, const TimeDownloadRequest& request)
{
    std::lock_guard<std::mutex> lock(m_downloadLock);
    m_downloads[key] = request;
    return 0;
}

bool CPlaybackRegistry::getDownloadSession(int key, TimeDownloadRequest* out) const
{
    std::lock_guard<std::mutex> lock(m_downloadLock);
    auto it = m_downloads.find(key);
    if (it == m_downloads.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

int32_t CPlaybackRegistry::nextDownloadId()
{
    // The increment comes before the value is taken: the counter starts at 1000, so the first id
    // is 1001. The atomic makes ids distinct across threads without either map's lock.
    return ++g_downloadIds;
}

} // namespace kessa
