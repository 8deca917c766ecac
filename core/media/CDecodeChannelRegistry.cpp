// Placeholder until the media pipeline lands: the registry records its
// window capacity and has no channels yet.
#include "media/CDecodeChannelRegistry.h"

namespace kessa {

CDecodeChannelRegistry* CDecodeChannelRegistry::Instance()
{
    // Lives until the process ends.
    static CDecodeChannelRegistry* registry = new CDecodeChannelRegistry();
    return registry;
}

bool CDecodeChannelRegistry::init(int windowCount)
{
    if (windowCount > kMaxWindows || windowCount < 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count = windowCount;
    return true;
}

int CDecodeChannelRegistry::windowCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

std::shared_ptr<CDecodeChannel> CDecodeChannelRegistry::getChannel(int) { return nullptr; }
void CDecodeChannelRegistry::releaseChannel(int) {}
bool CDecodeChannelRegistry::openTalkStream(int, int) { return false; }
bool CDecodeChannelRegistry::closeTalkStream(int, int) { return false; }
bool CDecodeChannelRegistry::inputTalkData(int, int, const uint8_t*, uint32_t) { return false; }
bool CDecodeChannelRegistry::startAudioCapture(AudioCaptureCallBack, int, int, int, int, void*, int) { return false; }
bool CDecodeChannelRegistry::stopAudioCapture(int) { return false; }
bool CDecodeChannelRegistry::convertFile(const char*, const char*, ConvertProgressCallBack, void*) { return false; }
void CDecodeChannelRegistry::onDecodeExceptionCallBack(int32_t, int32_t, void*) {}
void CDecodeChannelRegistry::onDecodeException(int, int) {}
void CDecodeChannelRegistry::onDecodeExceptionAt(int, int, int64_t) {}
std::shared_ptr<CDecodeChannel> CDecodeChannelRegistry::makeChannel(int) { return nullptr; }

} // namespace kessa
