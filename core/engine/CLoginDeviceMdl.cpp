#include "engine/CLoginDeviceMdl.h"

namespace kessa {

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase* parent)
    : CProcessBase(parent, false)
{
}

void CLoginDeviceMdl::PushReachable(int) {}
void CLoginDeviceMdl::PushUnreachable(int) {}
void CLoginDeviceMdl::ReloginDevice(int) {}
void CLoginDeviceMdl::StartCheckAllDevLinkStatus() {}
void CLoginDeviceMdl::EnableAutoModDeviceIP(bool) {}

} // namespace kessa
