// The maker's player: argument checks over the shared play engine.
#include "Mirela.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Audio.h"
#include "PlayEngine.h"

using kessa::play::Engine;

namespace {
// Exposes a C interface for playing streams and files, with the work done by one shared play
// engine. Port functions pass the port number on and hand back the engine's result, and a few
// check or convert arguments first. A refusal on a port goes through the engine's fail, so that it
// is recorded with an error code. Microphone capture belongs to a separate process-wide object and
// takes no port, so a refusal there is a bare 0. No state is kept here. The last functions are
// hooks for tests.
Engine &engine() { return Engine::instance(); }
}

// MIRELA_SetDecCallBack hands the caller's function to the engine with only its type changed, so
// both frame-info structs must match in memory. This check compares sizes alone: reordering fields
// of equal size would still compile, so change the two structs together.
static_assert(sizeof(MIRELA_FRAME_INFO) == sizeof(kessa::play::FrameInfo), "frame info layout");

extern "C" {

// The header pointer and its length are unnamed and never read, so a null header is accepted.
int32_t MIRELA_OpenStream(int32_t port, const uint8_t *, uint32_t, uint32_t bufferBytes)
{
    return engine().openStream(port, bufferBytes);
}
int32_t MIRELA_SetStreamOpenMode(int32_t port, uint32_t mode) { return engine().setStreamMode(port, mode); }
int32_t MIRELA_CloseStream(int32_t port) { return engine().closeStream(port); }
int32_t MIRELA_SetFileRefCallBack(int32_t port, MIRELA_FileRefCallBack cb, void *user)
{
    return engine().setFileRefCallback(port, cb, user);
}
int32_t MIRELA_OpenFile(int32_t port, const char *path) { return engine().openFile(port, path); }
int32_t MIRELA_CloseFile(int32_t port) { return engine().closeFile(port); }
int32_t MIRELA_Play(int32_t port, uintptr_t window) { return engine().play(port, window); }
int32_t MIRELA_Stop(int32_t port) { return engine().stop(port); }
int32_t MIRELA_SetDisplayBuf(int32_t port, uint32_t count) { return engine().setDisplayBuf(port, count); }
int32_t MIRELA_InputData(int32_t port, const uint8_t *data, uint32_t length)
{
    return engine().input(port, data, length);
}
int32_t MIRELA_InputDataEx(int32_t port, const uint8_t *data, uint32_t length, uint32_t, uint32_t)
{
    // The stamps are not needed: time comes from the private headers.
    return engine().input(port, data, length);
}

int32_t MIRELA_PlaySoundShare(int32_t port) { return engine().setSound(port, true); }
int32_t MIRELA_StopSoundShare(int32_t port) { return engine().setSound(port, false); }
int32_t MIRELA_StopAudio(int32_t port) { return engine().setSound(port, false); }
int32_t MIRELA_SetVolume(int32_t port, uint16_t volume) { return engine().setVolume(port, volume); }
uint32_t MIRELA_GetVolume(int32_t port) { return engine().volume(port); }
int32_t MIRELA_SetColor(int32_t port, uint32_t region, int32_t b, int32_t c, int32_t s, int32_t h)
{
    return engine().setColour(port, region, b, c, s, h);
}
int32_t MIRELA_GetColor(int32_t port, uint32_t region, int32_t *b, int32_t *c, int32_t *s, int32_t *h)
{
    return engine().colour(port, region, b, c, s, h);
}

int32_t MIRELA_SetDisplayRegion(int32_t port, uint32_t region, const MIRELA_RECT *rect, uintptr_t, int32_t enable)
{
    // The corners are read only when there is a rectangle, because a null one is a valid request.
    // The order left, top, right, bottom matters to the engine; {10, 20, 110, 80} covers 100 by 60
    // pixels, as right and bottom are exclusive.
    const int32_t ltrb[4] = {rect ? rect->left : 0, rect ? rect->top : 0, rect ? rect->right : 0,
                             rect ? rect->bottom : 0};
    return engine().setDisplayRegion(port, region, rect ? ltrb : nullptr, enable);
}
int32_t MIRELA_RefreshPlay(int32_t port) { return engine().refresh(port); }
// Fast and Slow share one engine call, and the sign of the step picks the direction.
int32_t MIRELA_Fast(int32_t port) { return engine().speedStep(port, 1); }
int32_t MIRELA_Slow(int32_t port) { return engine().speedStep(port, -1); }
int32_t MIRELA_OneByOne(int32_t port) { return engine().stepForward(port); }
int32_t MIRELA_OneByOneBack(int32_t port) { return engine().stepBack(port); }
// The 1 is MIRELA_BUF_SOURCE, so this equals MIRELA_ResetBuffer with that kind.
int32_t MIRELA_ResetSourceBuffer(int32_t port) { return engine().resetBuffer(port, 1); }
int32_t MIRELA_Pause(int32_t port, uint32_t pause) { return engine().pause(port, pause != 0); }
int32_t MIRELA_SetPlayPos(int32_t port, float position) { return engine().setPosition(port, position); }
float MIRELA_GetPlayPos(int32_t port) { return engine().position(port); }
uint32_t MIRELA_GetCurTime(int32_t port) { return engine().currentTime(port); }
uint32_t MIRELA_GetBufferValue(int32_t port, uint32_t kind) { return engine().bufferValue(port, kind); }
int32_t MIRELA_ResetBuffer(int32_t port, uint32_t kind) { return engine().resetBuffer(port, kind); }
uint32_t MIRELA_GetSourceBufferRemain(int32_t port) { return engine().sourceRemain(port); }

int32_t MIRELA_GetPictureSize(int32_t port, int32_t *width, int32_t *height)
{
    return engine().pictureSize(port, width, height);
}
int32_t MIRELA_CatchPic(int32_t port, const char *path, uint32_t format)
{
    // Checked before the path is used, so an unsupported format writes no file.
    if (format != 0)
        return engine().fail(port, kessa::play::kErrSupport);
    return engine().snapshot(port, path);
}
int32_t MIRELA_SetDecodeMode(int32_t port, uint32_t mode) { return engine().setDecodeMode(port, mode); }
int32_t MIRELA_SetFluency(int32_t port, uint32_t level) { return engine().setFluency(port, level); }
int32_t MIRELA_SetRenderOption(int32_t port, uint32_t option, const void *value)
{
    // Both tests must come before the value is read below, since a null pointer cannot be
    // dereferenced and another option could point to something other than one byte.
    if (option != MIRELA_RENDER_PLAYER_DRAWS || !value)
        return engine().fail(port, kessa::play::kErrParameter);
    return engine().setRender(port, *static_cast<const uint8_t *>(value) != 0);
}

int32_t MIRELA_SetDrawCallBack(int32_t port, MIRELA_DrawCallBack cb, void *user)
{
    return engine().setDrawCallback(port, cb, user);
}
int32_t MIRELA_SetDecCallBack(int32_t port, MIRELA_DecCallBack cb, void *user)
{
    // The two callback types differ only in the frame-info struct they point to, hence the cast
    // and the layout check at the top.
    return engine().setDecCallback(port, reinterpret_cast<kessa::play::DecCallback>(cb), user);
}
int32_t MIRELA_SetInfoFrameCallBack_V2(int32_t port, MIRELA_InfoFrameCallBack cb, void *user)
{
    return engine().setInfoCallback(port, cb, user);
}
int32_t MIRELA_SetFileEndCallBack(int32_t port, MIRELA_FileEndCallBack cb, void *user)
{
    return engine().setEndCallback(port, cb, user);
}

int32_t MIRELA_StartDataRecord(int32_t port, const char *path, uint32_t)
{
    return engine().startRecord(port, path);
}
int32_t MIRELA_StopDataRecord(int32_t port) { return engine().stopRecord(port); }
int32_t MIRELA_StartAudioCapture(MIRELA_AudioCaptureCallBack cb, uint32_t bits, uint32_t rate, uint32_t block,
                                 void *user)
{
    // Samples are 16-bit only. There is no port to record an error on, so the caller just gets 0.
    if (bits != 16)
        return 0;
    return kessa::play::AudioCapture::instance().start(cb, rate, block, user);
}
int32_t MIRELA_StopAudioCapture(void) { return kessa::play::AudioCapture::instance().stop(); }
int32_t MIRELA_ConvertToAvi(const char *source, const char *target, uint32_t kind, MIRELA_ConvertProgressCallBack cb,
                            void *user)
{
    // Any kind but 2 ends the expression before the engine is called, so no job starts and the
    // callback is not handed over. The result becomes 1 or 0.
    return kind == 2 && engine().convertToAvi(source, target, cb, user);
}
uint32_t MIRELA_GetLastError(int32_t port) { return engine().lastError(port); }

int32_t MIRELA_TestInjectInfoFrame(int32_t port, int32_t kind, const void *data, uint32_t length)
{
    return engine().injectInfo(port, kind, data, length);
}

int32_t MIRELA_TestSetCaptureSource(const int16_t *samples, uint32_t count)
{
    // Null with count 0 is valid and gives an empty source; null with a count would read from
    // nowhere.
    if (!samples && count)
        return 0;
    // The samples are copied into a vector here, so the caller may free its array once the call
    // returns.
    kessa::play::AudioCapture::instance().setSource(std::vector<int16_t>(samples, samples + count));
    return 1;
}

uint32_t MIRELA_TestGetDecodedPcm(int32_t port, int16_t *out, uint32_t capacity)
{
    // Works on its own copy, so the samples copied out and the count returned belong to the same
    // moment.
    const std::vector<int16_t> pcm = engine().decodedPcm(port);
    const uint32_t n = std::min<uint32_t>(capacity, uint32_t(pcm.size()));
    if (out && n)
        std::memcpy(out, pcm.data(), size_t(n) * 2);
    // Returns the number held, not the number copied: with 5,000 samples and a capacity of 1,000,
    // 2,000 bytes are copied and 5,000 is returned. A capacity of 0 thus asks for the size.
    return uint32_t(pcm.size());
}

uint64_t MIRELA_TestGetDrawnPictures(void) { return engine().drawnPictures(); }

} // extern "C"
