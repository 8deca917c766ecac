// Record-plan module (no module number; its message thread never runs).
// Placeholder: the module's handlers come with its own work; until then it
// is a bare worker with the default handlers.
#pragma once

#include "engine/CProcessBase.h"

namespace kessa {

class CRecordMdl : public CProcessBase
{
public:
    explicit CRecordMdl(CProcessBase* parent);

    void startRecordThread();
    // Stops the plan threads and waits for them without a time limit.
    void stopRecordThread();
};

} // namespace kessa
