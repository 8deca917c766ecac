/*
 * Routes live data from SDK threads to the caller registered for a real-play handle, and holds
 * fallback results and small text, address and error helpers for the device connections. Each
 * delivery counts itself in the handle's shared entry; removal takes the entry out of the table,
 * then waits for that count to reach zero. One mutex guards table and counts, and is released
 * while a callback runs.
 */
#include "engine/ISocketInterFace.h"

#include "engine/ConvertSdkError.h"
#include "store/CoreHelpers.h"
#include "store/PasswordCipher.h"

#include "KessaResult.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kessa {

int32_t ISocketInterFace::DownLoadByTime(int32_t, int32_t, int32_t, int32_t, char*, size_t, const char*,
                                         PlayPositionCallBack, int32_t, void*)
{
    return -1;
}

int32_t ISocketInterFace::SlowPlayback(int32_t, int32_t, int32_t) { return 0; }
int32_t ISocketInterFace::FastPlayback(int32_t, int32_t, int32_t) { return 0; }

// The count is left unwritten, so callers must test the result before reading it.
bool ISocketInterFace::SearchDevice_V2(Kessa_LanDeviceInfo*, int32_t, int32_t*, int32_t, int32_t) { return false; }

namespace {
// The stream entry this thread is delivering to, if any.
thread_local const void* t_delivering = nullptr;
} // namespace

int ISocketInterFace::SetStreamCallback(int32_t handle, RealDataCallBack callback, void* user)
{
    auto entry = std::make_shared<StreamEntry>();
    entry->callback = callback;
    entry->user = user;
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_streams[handle] = std::move(entry);
    return 0;
}

int ISocketInterFace::GetStreamCallback(int32_t handle, RealDataCallBack* callback, void** user)
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    auto it = m_streams.find(handle);
    if (it == m_streams.end())
        return -1;
    if (callback)
        *callback = it->second->callback;
    if (user)
        *user = it->second->user;
    return 0;
}

int ISocketInterFace::RemoveStream(int32_t handle)
{
    std::unique_lock<std::mutex> lock(m_streamMutex);
    auto it = m_streams.find(handle);
    if (it == m_streams.end())
        return -1;
    // This reference keeps the entry alive past the erase. With the entry out of the table no new
    // delivery can find it, so inFlight only falls; the wait frees the mutex that
    // DeliverStreamData needs to lower it.
    const std::shared_ptr<StreamEntry> entry = it->second;
    m_streams.erase(it);
    // A callback that stops its own stream cannot wait for itself.
    if (t_delivering != entry.get())
        m_streamIdle.wait(lock, [&] { return entry->inFlight == 0; });
    return 0;
}

void ISocketInterFace::DeliverStreamData(int32_t handle, int32_t dataType, uint8_t* buffer, int32_t length)
{
    std::shared_ptr<StreamEntry> entry;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        auto it = m_streams.find(handle);
        if (it == m_streams.end() || !it->second->callback || !it->second->user)
            return;
        entry = it->second;
        // Counted under the same lock as the lookup, so RemoveStream either sees this delivery or
        // has already erased the entry.
        ++entry->inFlight;
    }
    const void* outer = t_delivering;
    t_delivering = entry.get();
    // Called without the lock, because the callback may itself call RemoveStream, which locks the
    // same non-recursive mutex.
    entry->callback(handle, dataType, buffer, length, entry->user);
    t_delivering = outer;
    std::lock_guard<std::mutex> lock(m_streamMutex);
    // Waiters for all streams share one condition, so each is woken to test its own entry.
    if (--entry->inFlight == 0)
        m_streamIdle.notify_all();
}

void DeriveSerialFromMac(const char* mac, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    out[0] = '\0';
    if (!mac)
        return;
    // The MAC's hex digits as one number, plus 5, as 12 digits.
    std::string digits;
    for (size_t i = 0; i < 32 && mac[i]; ++i) {
        if (mac[i] != ':')
            digits += mac[i];
    }
    // "00:00:00:00:00:ff" gives 255 + 5 = 260, printed as "000000000104". Parsing stops at the
    // first non-hex character, and an empty text counts as 0.
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 16) + 5;
    char text[32];
    std::snprintf(text, sizeof text, "%012llx", value);
    md5HexDigest(out, outSize, text, 0);
}

void CopyField(char* field, size_t fieldSize, const char* text)
{
    copyToField(field, fieldSize, text ? QByteArray(text) : QByteArray());
}

bool IsDottedIPv4(const char* text)
{
    in_addr a{};
    return text && ::inet_pton(AF_INET, text, &a) == 1;
}

bool ResolveIPv4(const char* host, char* out, size_t outSize)
{
    if (!host || !host[0] || !out)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &list) != 0 || !list)
        return false;
    // The AF_INET hint makes this cast valid. A buffer too small for the dotted text makes
    // inet_ntop fail, and the result is false.
    const bool ok = ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr, out,
                                static_cast<socklen_t>(outSize)) != nullptr;
    ::freeaddrinfo(list);
    return ok;
}

// ConnectDevice reports 1 as success in LoginResult, so a failed login must not pass that value
// on.
int32_t LoginFailureCode(int32_t sdkError, int family)
{
    const int code = ConvertSdkError(sdkError, family);
    return (code == 0 || code == 1) ? KESSA_CLIENT_ERROR_INVALID_PARAM : code;
}

} // namespace kessa
