// Device control module (module 2).
// Placeholder: the module's handlers come with its own work; until then it
// is a bare worker with the default handlers.
#pragma once

#include "engine/CProcessBase.h"

namespace kessa {

class CDevControlMdl : public CProcessBase
{
public:
    explicit CDevControlMdl(CProcessBase* parent);
};

} // namespace kessa
