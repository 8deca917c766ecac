/*
 * Builds a window record and puts its playback fields back to idle values, field by field and not
 * as one atomic step.
 */
#include "api/CPlayWindowInfo.h"

namespace kessa {

CPlayWindowInfo::CPlayWindowInfo(int32_t index)
    : m_index(index)
{
}

void CPlayWindowInfo::reset()
{
    m_playStatus = 0;
    m_state = 0;
    m_pendingOpen = 0;
    m_stream = 0;
    m_reopen = 0;
    m_deviceId = 0;
    m_channel = 0;
    m_speed = 1024;
    for (auto& w : m_playbackWords)
        w = 0;
    m_sessionId = 0;
    m_byTime = 0;
    m_manualRecording = 0;
    m_sound = 0;
    m_openTime = 0;
}

} // namespace kessa
