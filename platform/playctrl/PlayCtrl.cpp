// The player of vendor type 2 over the shared play engine.
#include "PlayCtrl.h"

#include "PlayEngine.h"

using kessa::play::Engine;

extern "C" {

// The header pointer and its length stay unnamed because the engine takes neither; only the port
// and the buffer size go on. As in the other calls here, the engine's bool turns into 1 or 0,
// which gives the caller nonzero on success.
int32_t PLAYCTRL_OpenStream(int32_t port, const uint8_t *, uint32_t, uint32_t bufferBytes)
{
    return Engine::instance().openStream(port, bufferBytes);
}
int32_t PLAYCTRL_SetStreamOpenMode(int32_t port, uint32_t mode) { return Engine::instance().setStreamMode(port, mode); }
int32_t PLAYCTRL_CloseStream(int32_t port) { return Engine::instance().closeStream(port); }
int32_t PLAYCTRL_Play(int32_t port, uintptr_t window) { return Engine::instance().play(port, window); }
int32_t PLAYCTRL_Stop(int32_t port) { return Engine::instance().stop(port); }
// No copy is made at this level, so data must hold length readable bytes until the call returns.
int32_t PLAYCTRL_InputData(int32_t port, const uint8_t *data, uint32_t length)
{
    return Engine::instance().input(port, data, length);
}
int32_t PLAYCTRL_OpenFile(int32_t port, const char *path) { return Engine::instance().openFile(port, path); }
int32_t PLAYCTRL_CloseFile(int32_t port) { return Engine::instance().closeFile(port); }

} // extern "C"
