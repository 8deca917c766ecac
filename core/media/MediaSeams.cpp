#include "media/MediaSeams.h"

#include "api/CDataCenter.h"

#include <cstdlib>
#include <mutex>

namespace kessa {

MediaHooks& mediaHooks()
{
    static MediaHooks hooks;
    return hooks;
}

namespace media {

void probeOpenGL(uintptr_t window)
{
    // Channels start previews on several threads; only one of them probes.
    static std::mutex probeLock;
    std::lock_guard<std::mutex> lock(probeLock);
    CDataCenter* dc = CDataCenter::Instance();
    if (dc->getOpenGLState() != -1)
        return;
    const char* display = std::getenv("DISPLAY");
    const bool headless = window == 0 || !display || !*display;
    const bool supported = !headless && mediaHooks().supportsOpenGL && mediaHooks().supportsOpenGL(window);
    dc->setOpenGLState(supported ? 1 : 0);
}

QObject* findWidget(uintptr_t window)
{
    return mediaHooks().findWidget ? mediaHooks().findWidget(window) : nullptr;
}

} // namespace media

} // namespace kessa
