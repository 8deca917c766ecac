#include "engine/CMonitorMdl.h"

namespace kessa {

CMonitorMdl::CMonitorMdl(CProcessBase* parent)
    : CProcessBase(parent, false)
{
}

int CMonitorMdl::isChannelRecording(int, int)
{
    return 0;
}

} // namespace kessa
