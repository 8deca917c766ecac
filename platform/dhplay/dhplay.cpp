// The player of vendor type 3 over the shared play engine.
#include "dhplay.h"

#include "PlayEngine.h"

#include <cstring>
#include <ctime>

using kessa::play::Engine;

namespace {
// The exported functions keep no state of their own: each forwards to this one shared engine, so
// the port number is all that ties one call to the next.
Engine &engine() { return Engine::instance(); }
}

extern "C" {

int32_t DHPLAY_SetStreamOpenMode(int32_t port, uint32_t mode) { return engine().setStreamMode(port, mode); }
// The stream header and its length are accepted but ignored; only the port and the buffer size
// reach the engine.
int32_t DHPLAY_OpenStream(int32_t port, const uint8_t *, uint32_t, uint32_t bufferBytes)
{
    return engine().openStream(port, bufferBytes);
}
int32_t DHPLAY_CloseStream(int32_t port) { return engine().closeStream(port); }
int32_t DHPLAY_Play(int32_t port, uintptr_t window) { return engine().play(port, window); }
int32_t DHPLAY_Stop(int32_t port) { return engine().stop(port); }
int32_t DHPLAY_InputData(int32_t port, const uint8_t *data, uint32_t length)
{
    return engine().input(port, data, length);
}
int32_t DHPLAY_SetFileRefCallBack(int32_t port, DHPLAY_FileRefCallBack cb, void *user)
{
    return engine().setFileRefCallback(port, cb, user);
}
int32_t DHPLAY_OpenFile(int32_t port, const char *path) { return engine().openFile(port, path); }
int32_t DHPLAY_CloseFile(int32_t port) { return engine().closeFile(port); }

int32_t DHPLAY_PlaySoundShare(int32_t port) { return engine().setSound(port, true); }
int32_t DHPLAY_StopSoundShare(int32_t port) { return engine().setSound(port, false); }
int32_t DHPLAY_CatchPic(int32_t port, const char *path) { return engine().snapshot(port, path); }
int32_t DHPLAY_SetColor(int32_t port, uint32_t region, int32_t b, int32_t c, int32_t s, int32_t h)
{
    return engine().setColour(port, region, b, c, s, h);
}
int32_t DHPLAY_GetColor(int32_t port, uint32_t region, int32_t *b, int32_t *c, int32_t *s, int32_t *h)
{
    return engine().colour(port, region, b, c, s, h);
}

int32_t DHPLAY_Fast(int32_t port) { return engine().speedStep(port, 1); }
int32_t DHPLAY_Slow(int32_t port) { return engine().speedStep(port, -1); }
// Any nonzero value pauses and 0 resumes.
int32_t DHPLAY_Pause(int32_t port, uint32_t pause) { return engine().pause(port, pause != 0); }
int32_t DHPLAY_SetPlayPos(int32_t port, float position) { return engine().setPosition(port, position); }
float DHPLAY_GetPlayPos(int32_t port) { return engine().position(port); }
int32_t DHPLAY_OneByOne(int32_t port) { return engine().stepForward(port); }
int32_t DHPLAY_OneByOneBack(int32_t port) { return engine().stepBack(port); }
uint32_t DHPLAY_GetBufferValue(int32_t port, uint32_t kind) { return engine().bufferValue(port, kind); }
uint32_t DHPLAY_GetSourceBufferRemain(int32_t port) { return engine().sourceRemain(port); }
// Same as DHPLAY_ResetBuffer with kind 1, the source bytes.
int32_t DHPLAY_ResetSourceBuffer(int32_t port) { return engine().resetBuffer(port, 1); }
int32_t DHPLAY_ResetBuffer(int32_t port, uint32_t kind) { return engine().resetBuffer(port, kind); }
int32_t DHPLAY_RefreshPlay(int32_t port) { return engine().refresh(port); }

int32_t DHPLAY_QueryInfo(int32_t port, int32_t query, char *buffer, int32_t size, int32_t *outLength)
{
    // An unknown query fails before *outLength is touched, so the caller's value stays as it was.
    if (query != DHPLAY_QUERY_TIME)
        return engine().fail(port, kessa::play::kErrSupport);
    // The length goes out before the buffer is checked, so a call with a null or short buffer
    // still fails but tells the caller that 24 bytes are needed.
    if (outLength)
        *outLength = 24;
    if (!buffer || size < 24)
        return engine().fail(port, kessa::play::kErrParameter);
    // A time of 0 counts as no current picture. localtime_r fills the local tm rather than the
    // static one of localtime, so queries from several threads do not overwrite each other.
    const std::time_t t = engine().currentTime(port);
    std::tm tm{};
    if (t == 0 || !localtime_r(&t, &tm))
        return engine().fail(port, kessa::play::kErrNoPicture);
    // tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 2 go out as 2024 and
    // 3. Six 32-bit values make the 24 bytes checked above.
    const int32_t v[6] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    // Copied as bytes because the caller's char buffer need not be aligned for int32_t.
    std::memcpy(buffer, v, sizeof v);
    return 1;
}

// The format argument is ignored.
int32_t DHPLAY_StartDataRecord(int32_t port, const char *path, int32_t) { return engine().startRecord(port, path); }
int32_t DHPLAY_StopDataRecord(int32_t port) { return engine().stopRecord(port); }
int32_t DHPLAY_SetVolume(int32_t port, uint16_t volume) { return engine().setVolume(port, volume); }
uint32_t DHPLAY_GetVolume(int32_t port) { return engine().volume(port); }
int32_t DHPLAY_GetPictureSize(int32_t port, int32_t *width, int32_t *height)
{
    return engine().pictureSize(port, width, height);
}
int32_t DHPLAY_SetFileEndCallBack(int32_t port, DHPLAY_FileEndCallBack cb, void *user)
{
    return engine().setEndCallback(port, cb, user);
}
int32_t DHPLAY_SetDrawCallBack(int32_t port, DHPLAY_DrawCallBack cb, void *user)
{
    return engine().setDrawCallback(port, cb, user);
}

} // extern "C"
