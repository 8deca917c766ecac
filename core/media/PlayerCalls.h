// The player and frame-parser functions the decode channels call, gathered
// in one table per library. The core normally uses the linked libraries;
// tests put in their own table to see which player a channel talks to.
#pragma once

#include "Mirela.h"
#include "PlayCtrl.h"
#include "dhplay.h"
#include "Fluvio.h"

#include <type_traits>

namespace kessa {

#define KESSA_MIRELA_CALLS(X)                                                                      \
    X(OpenStream) X(SetStreamOpenMode) X(CloseStream) X(SetFileRefCallBack) X(OpenFile)            \
    X(CloseFile) X(Play) X(Stop) X(SetDisplayBuf) X(InputData) X(InputDataEx) X(PlaySoundShare)    \
    X(StopSoundShare) X(StopAudio) X(SetVolume) X(GetVolume) X(SetColor) X(GetColor)               \
    X(SetDisplayRegion) X(RefreshPlay) X(Fast) X(Slow) X(OneByOne) X(OneByOneBack)                 \
    X(ResetSourceBuffer) X(Pause) X(SetPlayPos) X(GetPlayPos) X(GetCurTime) X(GetBufferValue)      \
    X(ResetBuffer) X(GetSourceBufferRemain) X(GetPictureSize) X(CatchPic) X(SetDecodeMode)         \
    X(SetFluency) X(SetRenderOption) X(SetDrawCallBack) X(SetDecCallBack)                          \
    X(SetInfoFrameCallBack_V2) X(SetFileEndCallBack) X(StartDataRecord) X(StopDataRecord)          \
    X(StartAudioCapture) X(StopAudioCapture) X(ConvertToAvi) X(GetLastError)

#define KESSA_PLAYCTRL_CALLS(X)                                                                    \
    X(OpenStream) X(SetStreamOpenMode) X(CloseStream) X(Play) X(Stop) X(InputData) X(OpenFile)     \
    X(CloseFile)

#define KESSA_DHPLAY_CALLS(X)                                                                      \
    X(SetStreamOpenMode) X(OpenStream) X(CloseStream) X(Play) X(Stop) X(InputData)                 \
    X(SetFileRefCallBack) X(OpenFile) X(CloseFile) X(PlaySoundShare) X(StopSoundShare)             \
    X(CatchPic) X(SetColor) X(GetColor) X(Fast) X(Slow) X(Pause) X(SetPlayPos) X(GetPlayPos)       \
    X(OneByOne) X(OneByOneBack) X(GetBufferValue) X(GetSourceBufferRemain) X(ResetSourceBuffer)    \
    X(ResetBuffer) X(RefreshPlay) X(QueryInfo) X(StartDataRecord) X(StopDataRecord) X(SetVolume)   \
    X(GetVolume) X(GetPictureSize) X(SetFileEndCallBack) X(SetDrawCallBack)

#define KESSA_FLUVIO_CALLS(X) X(Create) X(InputData) X(GetFrame) X(Destroy)

#define KESSA_CALL_FIELD(prefix, name) decltype(&prefix##name) name = nullptr;

struct MirelaCalls {
#define X(n) KESSA_CALL_FIELD(MIRELA_, n)
    KESSA_MIRELA_CALLS(X)
#undef X
};

struct PlayCtrlCalls {
#define X(n) KESSA_CALL_FIELD(PLAYCTRL_, n)
    KESSA_PLAYCTRL_CALLS(X)
#undef X
};

struct DhplayCalls {
#define X(n) KESSA_CALL_FIELD(DHPLAY_, n)
    KESSA_DHPLAY_CALLS(X)
#undef X
};

struct FluvioCalls {
#define X(n) KESSA_CALL_FIELD(Fluvio_, n)
    KESSA_FLUVIO_CALLS(X)
#undef X
};

struct PlayerCalls {
    MirelaCalls mirela;
    PlayCtrlCalls playctrl;
    DhplayCalls dhplay;
    FluvioCalls fluvio;
};

// The functions of the linked libraries.
PlayerCalls linkedPlayerCalls();
// The table in use. Set it only while no channel works (tests, start-up).
const PlayerCalls& playerCalls();
void setPlayerCalls(const PlayerCalls& calls);

// Calls f when the table has it; otherwise the call fails with 0.
template <typename F, typename... A>
auto callPlayer(F f, A... args) -> decltype(f(args...))
{
    using R = decltype(f(args...));
    if (!f) {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    return f(args...);
}

} // namespace kessa
