// Playback module (module 3).
// Placeholder: the module's handlers come with its own work; until then it
// is a bare worker with the default handlers.
#pragma once

#include "engine/CProcessBase.h"

namespace kessa {

class CPlayBackMdl : public CProcessBase
{
public:
    explicit CPlayBackMdl(CProcessBase* parent);
};

} // namespace kessa
