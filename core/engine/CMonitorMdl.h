// Live-view module (module 1).
// Placeholder: the module's handlers come with its own work; until then it
// is a bare worker with the default handlers.
#pragma once

#include "engine/CProcessBase.h"

namespace kessa {

class CMonitorMdl : public CProcessBase
{
public:
    explicit CMonitorMdl(CProcessBase* parent);

    // 1 when the live session of the device channel records locally.
    int isChannelRecording(int deviceId, int channel);
};

} // namespace kessa
