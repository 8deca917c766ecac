/*
 * Supplies the answers a device family gives for operations it does not offer, so callers can use
 * any connection without asking its family first. Refused requests return the not-supported code,
 * while stopping, pausing and seeking return 0, as there is nothing to act on. It also holds the
 * two callback registrations and the login helpers: the record's texts are read, the address is
 * resolved, and the serial the SDK reports is written back.
 */
#include "engine/CVendorConnectBase.h"

#include "store/CoreHelpers.h"

#include "KessaResult.h"

#include <cstring>

namespace kessa {

int32_t CVendorConnectBase::GetDevConfig(int32_t, int32_t, int32_t, int32_t, char*, int32_t, int32_t* returned,
                                         bool)
{
    // Written although the call is refused, so a caller that looks only at the count sees no
    // bytes.
    if (returned)
        *returned = 0;
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

int32_t CVendorConnectBase::SetDevConfig(int32_t, int32_t, int32_t, int32_t, const char*, int32_t, bool)
{
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

int32_t CVendorConnectBase::PTZControl(int32_t, int32_t, int32_t, const PtzParam&, int32_t, int32_t, int32_t)
{
    return 0;
}

int32_t CVendorConnectBase::StartVoiceTalk(int32_t, int32_t, TalkDataCallBack, void*)
{
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

int32_t CVendorConnectBase::StopVoiceTalk(int32_t, int32_t) { return 0; }

int32_t CVendorConnectBase::SendVoiceData(int32_t, const char*, int32_t) { return KESSA_CLIENT_ERROR_NOT_SUPPORT; }

// The callback is not called, so the return value is the whole answer. CZephConnect does the
// opposite: it returns 0 and reports failures through the callback.
int32_t CVendorConnectBase::QueryRecordFile(RecordQueryCondition, RecordQueryCallBack, void*)
{
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

int32_t CVendorConnectBase::PlaybackByRecordFile(int32_t, int32_t, const RecordFileEntry*, PlayPositionCallBack,
                                                 PlayDataCallBack, void*, int32_t)
{
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

int32_t CVendorConnectBase::DownLoadByRecordFile(int32_t, int32_t, const RecordFileEntry*, const char*,
                                                 PlayPositionCallBack, void*)
{
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

int32_t CVendorConnectBase::PlaybackByTime(int32_t, int32_t, int32_t, int32_t, PlayPositionCallBack,
                                           PlayDataCallBack, void*, int32_t)
{
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

int32_t CVendorConnectBase::PausePlayback(int32_t, int32_t, int32_t, bool) { return 0; }
int32_t CVendorConnectBase::StopPlayback(int32_t, int32_t, int32_t) { return 0; }
int32_t CVendorConnectBase::StopDownLoad(int32_t, int32_t, int32_t) { return 0; }
int32_t CVendorConnectBase::SeekPlayback(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

// The count is left as the caller set it; only the return value says that nothing was found.
bool CVendorConnectBase::SearchDevice(Kessa_LanDeviceInfo*, int32_t, int32_t*, int32_t) { return false; }

int32_t CVendorConnectBase::SycDeviceTime(int32_t) { return 0; }

int32_t CVendorConnectBase::ModifyDeviceIP(Kessa_ModifyIPInfo*) { return KESSA_CLIENT_ERROR_NOT_SUPPORT; }

int32_t CVendorConnectBase::ListenAlarm(int32_t, bool) { return 0; }

int32_t CVendorConnectBase::QueryDeviceLog(int32_t, const void*, char*, int32_t, int32_t)
{
    return KESSA_CLIENT_ERROR_NOT_SUPPORT;
}

int32_t CVendorConnectBase::RegisterCallBack(int32_t kind, GenericCallBack callback, void* user)
{
    // A null callback clears the registration. A kind other than these two is ignored and also
    // answers 0.
    if (kind == CALLBACK_DEVICE_MESSAGE) {
        std::lock_guard<std::mutex> lock(m_messageMutex);
        m_messageUser = user;
        m_messageCallback = reinterpret_cast<DeviceMessageCallBack>(callback);
    } else if (kind == CALLBACK_DISCONNECT) {
        // ReportDisconnect holds this mutex during its call, so registering waits for a running
        // callback; once it returns, the former user pointer is no longer used. A callback that
        // registers from inside itself would deadlock, as the mutex is not recursive.
        std::lock_guard<std::mutex> lock(m_disconnectMutex);
        m_disconnectUser = user;
        m_disconnectCallback = reinterpret_cast<DisConnectCallBack>(callback);
    }
    return 0;
}

void CVendorConnectBase::ReportDisconnect(int32_t loginHandle)
{
    std::lock_guard<std::mutex> lock(m_disconnectMutex);
    // Runs on the caller's thread with the mutex held, so the callback should be short.
    if (DisConnectCallBack cb = m_disconnectCallback.load())
        cb(0, loginHandle, m_disconnectUser.load());
}

CVendorConnectBase::LoginTexts CVendorConnectBase::TextsOf(const Kessa_DeviceInfo& device)
{
    LoginTexts t;
    // Each field is passed with its size, so reading ends at the field.
    t.address = fieldBytes(device.Address, sizeof device.Address).toStdString();
    t.user = fieldBytes(device.UserName, sizeof device.UserName).toStdString();
    t.password = fieldBytes(device.Password, sizeof device.Password).toStdString();
    return t;
}

bool CVendorConnectBase::ResolveAddress(LoginTexts* texts, Kessa_DeviceInfo* out)
{
    // On success the text is replaced, so the login that follows uses the resolved address. On
    // failure the text is kept and only the login result is written.
    char resolved[64];
    if (!ResolveIPv4(texts->address.c_str(), resolved, sizeof resolved)) {
        out->LoginResult = KESSA_CLIENT_ERROR_CONNECT_SERVER;
        return false;
    }
    texts->address = resolved;
    return true;
}

void CVendorConnectBase::TakeSerial(Kessa_DeviceInfo* out, const char* serial, size_t size)
{
    // An SDK that reports no serial must not wipe the one the record already has.
    const QByteArray bytes = fieldBytes(serial, size);
    if (!bytes.isEmpty())
        copyToField(out->CloudID, sizeof out->CloudID, bytes);
}

} // namespace kessa
