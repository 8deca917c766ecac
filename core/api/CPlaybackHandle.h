// Playback request handle.
// Placeholder: the handle's work comes with its own family of requests;
// until then it takes what the dispatcher hands it and does nothing.
#pragma once

#include "api/LogicMsg.h"

namespace kessa {

class CPlaybackHandle
{
public:
    static CPlaybackHandle* Instance();
    static void UnInstance();

    int onAnswer(const LogicMsg& answer, const LogicMsg& request);
    int onNotify(const LogicMsg& notification);

private:
    CPlaybackHandle() = default;
    ~CPlaybackHandle() = default;
};

} // namespace kessa
