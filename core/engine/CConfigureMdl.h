// Configuration module (module 4).
// Placeholder: the module's handlers come with its own work; until then it
// is a bare worker with the default handlers.
#pragma once

#include "engine/CProcessBase.h"

namespace kessa {

class CConfigureMdl : public CProcessBase
{
public:
    explicit CConfigureMdl(CProcessBase* parent);
};

} // namespace kessa
