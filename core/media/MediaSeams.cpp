#include "media/MediaSeams.h"

#include "api/CDataCenter.h"
#include "media/COpenGLThread.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>
#include <dlfcn.h>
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
    bool supported = false;
    if (display && *display) {
        if (mediaHooks().supportsOpenGL) {
            supported = mediaHooks().supportsOpenGL(window);
        } else {
            COpenGLThread probe(0, window, nullptr);
            supported = probe.IsSupportOpenGL() > 0;
        }
    }
    dc->setOpenGLState(supported ? 1 : 0);
}

QObject* findWidget(uintptr_t window)
{
    if (mediaHooks().findWidget)
        return mediaHooks().findWidget(window);
    // The host's widgets share this process's Qt: its QWidget::find, looked
    // up at run time, since the core itself links no widget library.
    using Find = QObject* (*)(quintptr);
    static const Find find = reinterpret_cast<Find>(dlsym(RTLD_DEFAULT, "_ZN7QWidget4findEy"));
    return find && window ? find(quintptr(window)) : nullptr;
}

void onGuiThread(std::function<void()> job)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread())
        job();
    else
        QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}

} // namespace media

} // namespace kessa
