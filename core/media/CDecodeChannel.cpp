// Placeholder until the media pipeline lands: the base's own operations.
#include "media/CDecodeChannel.h"

namespace kessa {

CDecodeChannel::CDecodeChannel(int32_t port) : m_port(port) {}
CDecodeChannel::~CDecodeChannel() = default;
bool CDecodeChannel::SetPlayWnd(uintptr_t window) { m_window = window; return true; }
uintptr_t CDecodeChannel::GetPlayWnd() const { return m_window; }
bool CDecodeChannel::DisplayRegion(uintptr_t, int, int, int, int, int, int, bool) { return false; }
void CDecodeChannel::SetPort(int32_t port) { m_port = port; }
int32_t CDecodeChannel::GetPort() const { return m_port; }

} // namespace kessa
