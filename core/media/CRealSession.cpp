// Placeholder until the media pipeline lands: a session that opens nothing.
#include "media/CRealSession.h"

namespace kessa {

CRealSession::CRealSession(int32_t deviceId, int32_t channel, int32_t keyWindow)
    : m_deviceId(deviceId), m_channel(channel), m_keyWindow(keyWindow) {}
CRealSession::~CRealSession() = default;
bool CRealSession::OpenVideo(uintptr_t, int32_t windowIndex) { m_window = windowIndex; return false; }
int CRealSession::CloseVideo(uintptr_t, int32_t) { m_realHandle = 0; m_window = -1; return 0; }
bool CRealSession::SetWnd(uintptr_t) { return false; }
bool CRealSession::SetColor(int, int, int, int) { return false; }
bool CRealSession::Capture(const std::string&) { return false; }
bool CRealSession::OpenSound() { return false; }
bool CRealSession::CloseSound() { return false; }
bool CRealSession::DisplayRegion(uintptr_t, int, int, int, int, int, int, bool) { return false; }
bool CRealSession::SetVolume(int) { return false; }
bool CRealSession::GetVolume(int*) { return false; }
bool CRealSession::SetRenderStatus(bool) { return false; }
bool CRealSession::SetFluency(int) { return false; }
void CRealSession::OnRealDataCallBack(int32_t, int32_t, const uint8_t*, int32_t, void*) {}
void CRealSession::OnRealData(int32_t, int32_t, const uint8_t*, int32_t) {}
void CRealSession::keepStream(ILiveConnection*, int32_t, int32_t) {}

} // namespace kessa
