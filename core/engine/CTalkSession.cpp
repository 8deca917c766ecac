/*
 * Carries a two-way voice talk with one device and also sends it two single commands, reboot and
 * clock setting. StartTalk opens the sound capture, the playback stream and the vendor's voice
 * talk in this order. Captured blocks then pass through SendAudio and buildFrame to the
 * connection, while onDeviceAudio feeds the device's sound to the playback stream. m_talkHandle
 * ties both directions to the running talk: SendAudio sends nothing while it is 0, and
 * onDeviceAudio drops sound of another handle. The callbacks get a plain pointer to the session,
 * so the talk has to end before the session does.
 */
#include "engine/CTalkSession.h"

#include "api/CDataCenter.h"
#include "api/KessaLog.h"
#include "engine/ISocketInterFace.h"
#include "media/CDecodeChannelRegistry.h"
#include "media/G711Encoder.h"

#include <cstring>

namespace kessa {

namespace {

constexpr int kOnline = 2;

// The length is that of the audio alone, in 16 bits with the low byte first: 320 is 0x0140 and is
// written as 0x40, 0x01.
void writeHeader(uint8_t* out, uint8_t marker, uint8_t codec, int length)
{
    out[0] = 0x00;
    out[1] = 0x00;
    out[2] = 0x01;
    out[3] = marker;
    out[4] = codec;
    out[5] = 0x02;
    out[6] = uint8_t(length & 0xFF);
    out[7] = uint8_t((length >> 8) & 0xFF);
}

} // namespace

CTalkSession::CTalkSession(std::string key, int32_t deviceId)
    : CDeviceSession(std::move(key), deviceId, nullptr, -1)
{
}

CTalkSession::~CTalkSession()
{
    // The copy taken at the start: the data centre may be gone by now.
    if (isTalking())
        stopWith(m_device);
}

bool CTalkSession::takeDeviceRecord(Kessa_DeviceInfo* out) const
{
    return CDataCenter::Instance()->copyDeviceInfo(m_deviceId, out);
}

bool CTalkSession::StartTalk()
{
    Kessa_DeviceInfo record;
    if (!takeDeviceRecord(&record))
        return false;
    m_device = record;
    // Stored before capture starts, because SendAudio and onDeviceAudio pick the connection and
    // the playback by them without asking the data centre.
    m_deviceType.store(record.DeviceType);
    m_vendor.store(record.Vendor);
    ISocketInterFace* conn = CreateVendorConnection(record.DeviceType, record.Vendor);
    if (CDataCenter::Instance()->getDeviceStatus(m_deviceId) != kOnline || !conn)
        return false;
    m_reserved1 = 0;
    m_reserved2 = 0;
    CDecodeChannelRegistry* registry = CDecodeChannelRegistry::Instance();
    // A step that fails takes back the ones before it: a talk handle of 0 closes the stream and
    // then stops the capture below. Blocks captured before the handle is stored are dropped by
    // SendAudio.
    if (!registry->startAudioCapture(&CTalkSession::onCaptureBlock, kCaptureBits, kCaptureRate, kCaptureBlockBytes,
                                     0, this, record.Vendor))
        return false;
    if (registry->openTalkStream(m_playbackPort, record.Vendor)) {
        const int32_t handle = conn->StartVoiceTalk(record.LoginHandle, 0, &CTalkSession::onDeviceAudio, this);
        if (handle != 0) {
            m_talkHandle.store(handle);
            return true;
        }
        registry->closeTalkStream(m_playbackPort, record.Vendor);
    }
    registry->stopAudioCapture(record.Vendor);
    return false;
}

bool CTalkSession::StopTalk()
{
    Kessa_DeviceInfo record;
    if (takeDeviceRecord(&record))
        return stopWith(record);
    // A device removed while it talks: the copy taken at the start still
    // names its connection, so capture, port and voice talk end too.
    if (isTalking())
        return stopWith(m_device);
    m_talkHandle.store(0);
    std::memset(&m_device, 0, sizeof m_device);
    return true;
}

bool CTalkSession::stopWith(const Kessa_DeviceInfo& record)
{
    {
        // Capture is one for the process: a session without a talk leaves
        // another session's capture alone.
        if (!isTalking())
            return false;
        CDecodeChannelRegistry* registry = CDecodeChannelRegistry::Instance();
        // Capture first: once it stopped no block is being sent.
        if (!registry->stopAudioCapture(record.Vendor))
            return false;
        registry->closeTalkStream(m_playbackPort, record.Vendor);
        if (ISocketInterFace* conn = CreateVendorConnection(record.DeviceType, record.Vendor)) {
            // On a refusal the handle and the device copy stay, though capture and playback stream
            // are closed by now.
            if (!conn->StopVoiceTalk(m_talkHandle.load(), 0)) {
                KESSA_WARN() << "CTalkSession::StopTalk: the device refused the stop" << m_deviceId;
                return false;
            }
            m_talkHandle.store(0);
        }
    }
    m_talkHandle.store(0);
    std::memset(&m_device, 0, sizeof m_device);
    return true;
}

// Needs a login but no running talk; 0 also stands for a missing record or connection.
uint8_t CTalkSession::Reboot()
{
    Kessa_DeviceInfo record;
    if (!takeDeviceRecord(&record))
        return 0;
    if (record.LoginHandle < 1)
        return 0;
    ISocketInterFace* conn = CreateVendorConnection(record.DeviceType, record.Vendor);
    if (!conn)
        return 0;
    return uint8_t(conn->RebootDevice(record.LoginHandle));
}

uint8_t CTalkSession::SyncTime()
{
    Kessa_DeviceInfo record;
    if (!takeDeviceRecord(&record) || record.LoginHandle <= 0)
        return 0;
    ISocketInterFace* conn = CreateVendorConnection(record.DeviceType, record.Vendor);
    if (!conn)
        return 0;
    return uint8_t(conn->SycDeviceTime(record.LoginHandle));
}

void CTalkSession::onCaptureBlock(const uint8_t* data, uint32_t length, void* user)
{
    if (user)
        static_cast<CTalkSession*>(user)->SendAudio(data, length);
}

void CTalkSession::onDeviceAudio(int32_t talkHandle, char* data, int32_t length, int32_t, void* user)
{
    auto* self = static_cast<CTalkSession*>(user);
    // Sound that arrives before StartTalk has stored the handle, or that belongs to another talk,
    // is dropped.
    if (!self || !data || length <= 0 || talkHandle != self->m_talkHandle.load())
        return;
    CDecodeChannelRegistry::Instance()->inputTalkData(self->m_playbackPort, self->m_vendor.load(),
                                                     reinterpret_cast<const uint8_t*>(data), uint32_t(length));
}

// Returns the bytes to send including the header, -1 when the input does not fit or encoding
// fails, 0 for an unlisted kind. out must hold kFrameBufferBytes, as the whole buffer is cleared.
int CTalkSession::buildFrame(int kind, const uint8_t* data, uint32_t length, uint8_t* out)
{
    std::memset(out, 0, kFrameBufferBytes);
    if (!data && length)
        return -1;
    switch (kind) {
    case 0:
    case 1: {
        if (length > uint32_t(kFrameBufferBytes - kFrameHeaderBytes))
            return -1;
        // Moves unsigned 8-bit samples to signed ones: the middle value 128 becomes 0, 0 becomes
        // 0x80 and 255 becomes 0x7F.
        for (uint32_t i = 0; i < length; ++i)
            out[kFrameHeaderBytes + i] = uint8_t(data[i] - 128);
        writeHeader(out, 0xF0, 7, int(length));
        return int(length) + kFrameHeaderBytes;
    }
    case 2:
    case 4: {
        // Two input bytes give one encoded byte, so 640 bytes need 320 behind the header.
        if (length / 2 > uint32_t(kFrameBufferBytes - kFrameHeaderBytes))
            return -1;
        // The samples may sit at any address: encode from an aligned copy.
        int16_t samples[kFrameBufferBytes];
        std::memcpy(samples, data, length & ~1u);
        int encoded = 0;
        const int r = kind == 2 ? pcm16ToAlaw(samples, out + kFrameHeaderBytes, int(length), &encoded)
                                : pcm16ToUlaw(samples, out + kFrameHeaderBytes, int(length), &encoded);
        if (r != 1)
            return -1;
        // The header comes last, as its length is the encoded count and not the input's.
        writeHeader(out, kind == 2 ? 0xFA : 0xF0, kind == 2 ? 14 : 10, encoded);
        return encoded + kFrameHeaderBytes;
    }
    default:
        return 0;
    }
}

void CTalkSession::SendAudio(const uint8_t* data, uint32_t length)
{
    ISocketInterFace* conn = CreateVendorConnection(m_deviceType.load(), m_vendor.load());
    const int32_t handle = m_talkHandle.load();
    if (handle == 0)
        return;
    // Made at the first block and used again for later ones, so calls of one session must not
    // overlap.
    if (!m_frame)
        m_frame.reset(new uint8_t[kFrameBufferBytes]);
    const int frameLength = buildFrame(m_talkKind.load(), data, length, m_frame.get());
    if (frameLength < 0)
        return;
    if (conn)
        conn->SendVoiceData(handle, reinterpret_cast<const char*>(m_frame.get()), frameLength);
}

} // namespace kessa
