#include "engine/CDevControlMdl.h"

namespace kessa {

CDevControlMdl::CDevControlMdl(CProcessBase* parent)
    : CProcessBase(parent, false)
{
}

} // namespace kessa
