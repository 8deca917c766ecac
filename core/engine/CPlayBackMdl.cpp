#include "engine/CPlayBackMdl.h"

namespace kessa {

CPlayBackMdl::CPlayBackMdl(CProcessBase* parent)
    : CProcessBase(parent, false)
{
}

} // namespace kessa
