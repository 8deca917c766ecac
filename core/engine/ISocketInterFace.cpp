#include "engine/ISocketInterFace.h"

#include <QMutexLocker>

#include <cstring>

namespace kessa {

int32_t ISocketInterFace::DownLoadByTime(int32_t, int32_t, int32_t, int32_t, char*, const char*,
                                         PlayPositionCallBack, int32_t, void*)
{
    return -1;
}

int32_t ISocketInterFace::SlowPlayback(int32_t, int32_t, int32_t) { return 0; }
int32_t ISocketInterFace::FastPlayback(int32_t, int32_t, int32_t) { return 0; }

bool ISocketInterFace::SearchDevice_V2(Kessa_LanDeviceInfo*, int32_t, int32_t*, int32_t, int32_t) { return false; }

int ISocketInterFace::SetStreamCallback(int32_t handle, RealDataCallBack callback, void* user)
{
    QMutexLocker lock(&m_streamMutex);
    m_streams[handle] = StreamEntry{callback, user};
    return 0;
}

int ISocketInterFace::GetStreamCallback(int32_t handle, RealDataCallBack* callback, void** user)
{
    QMutexLocker lock(&m_streamMutex);
    auto it = m_streams.find(handle);
    if (it == m_streams.end())
        return -1;
    if (callback)
        *callback = it->second.callback;
    if (user)
        *user = it->second.user;
    return 0;
}

int ISocketInterFace::RemoveStream(int32_t handle)
{
    QMutexLocker lock(&m_streamMutex);
    return m_streams.erase(handle) ? 0 : -1;
}

void ISocketInterFace::DeliverStreamData(int32_t handle, int32_t dataType, const uint8_t* buffer, int32_t length)
{
    RealDataCallBack callback = nullptr;
    void* user = nullptr;
    if (GetStreamCallback(handle, &callback, &user) != 0 || !callback || !user)
        return;
    callback(handle, dataType, buffer, length, user);
}

void CopyField(char* field, size_t fieldSize, const char* text)
{
    if (!field || fieldSize == 0)
        return;
    if (!text) {
        field[0] = '\0';
        return;
    }
    size_t n = ::strnlen(text, fieldSize);
    if (n >= fieldSize) {
        n = fieldSize - 1;
        // Step back over continuation bytes so no character is split.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(field, text, n);
    std::memset(field + n, 0, fieldSize - n);
}

} // namespace kessa
