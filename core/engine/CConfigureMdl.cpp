#include "engine/CConfigureMdl.h"

namespace kessa {

CConfigureMdl::CConfigureMdl(CProcessBase* parent)
    : CProcessBase(parent, false)
{
}

} // namespace kessa
