/*
 * Hands out decode channels by window index, making each on first use, and passes talk, audio
 * capture and file conversion on to the player library. Channels are shared pointers, so a caller
 * may keep one after its slot has been released. Decode exceptions come back from the channels
 * through a static callback, are thinned out per window and go to the message broker. The channel
 * table and the exception throttle have separate locks, so reporting an exception never waits for
 * channel creation.
 */
#include "media/CDecodeChannelRegistry.h"

#include "media/CDecodeSoftChannel.h"
#include "media/CRawStreamConverter.h"
#include "api/CMessageBroker.h"
#include "media/PlayerCalls.h"

#include <ctime>

namespace kessa {

namespace {

constexpr uint32_t kTalkBufferBytes = 1024000;
constexpr uint32_t kTalkDisplayBuffers = 6;
constexpr uint32_t kConvertToAvi = 2;

// Vendor type 1 passes here but not in isCaptureVendor, so talk audio of that type can be played
// while capture is refused.
bool isTalkVendor(int vendorType)
{
    return vendorType == 0 || vendorType == 1 || vendorType == 8 || vendorType == 9;
}

bool isCaptureVendor(int vendorType)
{
    return vendorType == 0 || vendorType == 8 || vendorType == 9;
}

const MirelaCalls& M() { return playerCalls().mirela; }

} // namespace

CDecodeChannelRegistry* CDecodeChannelRegistry::Instance()
{
    // Never deleted: channels may still be in use while the process ends.
    static CDecodeChannelRegistry* registry = new CDecodeChannelRegistry();
    return registry;
}

// The callback receives the registry as a bare pointer, which stays valid because the registry is
// never deleted. Callers hold m_mutex, so two threads asking for the same window get one channel.
std::shared_ptr<CDecodeChannel> CDecodeChannelRegistry::makeChannel(int port)
{
    auto channel = std::make_shared<CDecodeSoftChannel>(port);
    channel->SetExceptionCallBack(&CDecodeChannelRegistry::onDecodeExceptionCallBack, this);
    return channel;
}

// Must run before getChannel can return anything: until then the windowless channel is null. A
// later call changes the count but keeps the channels already made.
bool CDecodeChannelRegistry::init(int windowCount)
{
    if (windowCount > kMaxWindows || windowCount < 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count = windowCount;
    if (!m_windowless)
        m_windowless = makeChannel(kWindowlessIndex);
    return true;
}

int CDecodeChannelRegistry::windowCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

std::shared_ptr<CDecodeChannel> CDecodeChannelRegistry::getChannel(int windowIndex)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (windowIndex == kWindowlessIndex)
        return m_windowless;
    if (windowIndex < 0 || windowIndex >= m_count)
        return nullptr;
    auto& slot = m_channels[size_t(windowIndex)];
    if (!slot)
        slot = makeChannel(windowIndex);
    return slot;
}

void CDecodeChannelRegistry::releaseChannel(int windowIndex)
{
    // Declared outside the locked block so that the channel's destructor, if this was the last
    // holder, runs after m_mutex is free. The next getChannel for this window makes a fresh
    // channel.
    std::shared_ptr<CDecodeChannel> released;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (windowIndex < 0 || windowIndex >= m_count)
            return;
        released.swap(m_channels[size_t(windowIndex)]);
    }
    // The channel goes when its last holder lets go (here, most often).
}

// Opens the port as a stream with no data yet, sets it up, then plays with a null window. Each
// failure undoes just what has succeeded: before playing, the stream is only closed; once playing,
// it is stopped first and then closed.
bool CDecodeChannelRegistry::openTalkStream(int port, int vendorType)
{
    if (!isTalkVendor(vendorType))
        return false;
    if (!callPlayer(M().OpenStream, int32_t(port), static_cast<const uint8_t*>(nullptr), 0u, kTalkBufferBytes))
        return false;
    if (!callPlayer(M().SetStreamOpenMode, int32_t(port), uint32_t(MIRELA_STREAM_REALTIME))
        || !callPlayer(M().SetDisplayBuf, int32_t(port), kTalkDisplayBuffers)
        || !callPlayer(M().Play, int32_t(port), uintptr_t(0))) {
        callPlayer(M().CloseStream, int32_t(port));
        return false;
    }
    if (!callPlayer(M().PlaySoundShare, int32_t(port))) {
        callPlayer(M().Stop, int32_t(port));
        callPlayer(M().CloseStream, int32_t(port));
        return false;
    }
    return true;
}

bool CDecodeChannelRegistry::closeTalkStream(int port, int vendorType)
{
    if (!isTalkVendor(vendorType))
        return false;
    // Each result is stored before they are combined, so a failed step does not keep the later
    // ones from running. True needs all three to succeed.
    const bool audio = callPlayer(M().StopAudio, int32_t(port)) != 0;
    const bool stop = callPlayer(M().Stop, int32_t(port)) != 0;
    const bool close = callPlayer(M().CloseStream, int32_t(port)) != 0;
    return audio && stop && close;
}

bool CDecodeChannelRegistry::inputTalkData(int port, int vendorType, const uint8_t* data, uint32_t length)
{
    if (!isTalkVendor(vendorType) || !data || length == 0)
        return false;
    return callPlayer(M().InputData, int32_t(port), data, length) != 0;
}

bool CDecodeChannelRegistry::startAudioCapture(AudioCaptureCallBack callback, int bitsPerSample, int sampleRate,
                                               int blockBytes, int, void* user, int vendorType)
{
    // The sizes are checked while still signed; a negative one would turn into a huge unsigned
    // value in the casts below.
    if (!isCaptureVendor(vendorType) || !callback || bitsPerSample <= 0 || sampleRate <= 0 || blockBytes <= 0)
        return false;
    return callPlayer(M().StartAudioCapture, MIRELA_AudioCaptureCallBack(callback), uint32_t(bitsPerSample),
                      uint32_t(sampleRate), uint32_t(blockBytes), user)
           != 0;
}

bool CDecodeChannelRegistry::stopAudioCapture(int vendorType)
{
    if (!isCaptureVendor(vendorType))
        return false;
    return callPlayer(M().StopAudioCapture) != 0;
}

bool CDecodeChannelRegistry::convertFile(const char* sourcePath, const char* targetPath,
                                         ConvertProgressCallBack callback, void* user)
{
    if (!sourcePath || !targetPath)
        return false;
    // Raw files without private frame headers are bare streams the maker's
    // player cannot read: the core's own reader converts them.
    if (!CRawStreamConverter::isPrivateFrameFile(sourcePath))
        return CRawStreamConverter::Instance()->convert(sourcePath, targetPath, callback, user);
    return callPlayer(M().ConvertToAvi, sourcePath, targetPath, kConvertToAvi,
                      MIRELA_ConvertProgressCallBack(callback), user)
           != 0;
}

// The player side takes a plain function pointer, so the registry travels in user and the call is
// passed on to the object here.
void CDecodeChannelRegistry::onDecodeExceptionCallBack(int32_t windowIndex, int32_t value, void* user)
{
    if (user)
        static_cast<CDecodeChannelRegistry*>(user)->onDecodeException(windowIndex, value);
}

void CDecodeChannelRegistry::onDecodeException(int windowIndex, int value)
{
    onDecodeExceptionAt(windowIndex, value, int64_t(std::time(nullptr)));
}

// The time is a parameter, so the quiet period depends only on the values passed in. An index
// outside the table is dropped without a report.
void CDecodeChannelRegistry::onDecodeExceptionAt(int windowIndex, int value, int64_t now)
{
    size_t entry;
    if (windowIndex == kWindowlessIndex)
        entry = kMaxWindows;
    else if (windowIndex >= 0 && windowIndex < kMaxWindows)
        entry = size_t(windowIndex);
    else
        return;
    {
        std::lock_guard<std::mutex> lock(m_throttleMutex);
        ThrottleEntry& t = m_throttle[entry];
        // Only a repeat of the last value is held back, and a dropped one does not renew the time.
        // If the quiet period were 10 seconds, a value repeating every second from 0 would be
        // reported at 0, then at 11, then at 22. A different value passes at once.
        if (t.lastValue == value && now - t.lastReport <= kExceptionQuietSeconds)
            return;
        t.lastValue = value;
        t.lastReport = now;
    }
    // Sent after the throttle lock is released, so the broker's work does not hold up other
    // windows' reports. The exception value travels in deviceId and the window index in channel.
    LogicMsg msg;
    msg.type = LOT_Notify_DecodeException;
    msg.kind = LOGIC_MSG_NOTIFICATION;
    msg.channel = windowIndex;
    msg.deviceId = value;
    CMessageBroker::Instance()->pushIncoming(msg);
}

} // namespace kessa
