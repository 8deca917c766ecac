// Where the media pipeline reaches the OpenGL capability probe and the
// GUI's widgets. Tests answer the probe themselves (no GLX on a test
// window); TEMPORARY: the widget hook is replaced by QWidget::find once the
// GUI has landed, until then an unset hook answers "none".
#pragma once

#include <cstdint>
#include <functional>

class QObject;

namespace kessa {

struct MediaHooks {
    // In place of COpenGLThread::IsSupportOpenGL: whether a fisheye
    // renderer can draw on the window.
    std::function<bool(uintptr_t window)> supportsOpenGL;
    // QWidget::find for a native window handle (the GUI side of the fisheye
    // mode signal); none where no widget has the handle.
    std::function<QObject*(uintptr_t window)> findWidget;
};

// The hooks in use. Set them only while no session or channel works.
MediaHooks& mediaHooks();

namespace media {
// The one-time OpenGL probe: while the data centre's OpenGL state is -1 it
// asks once and stores 1 or 0 there; the state is never reset. Without an X
// display the answer is "no" without asking.
void probeOpenGL(uintptr_t window);
// GUI thread only (as every touch of a widget).
QObject* findWidget(uintptr_t window);
// Runs the job on the thread of the application object: at once when called
// there, queued otherwise. Without an application object there is no widget
// either, and the job is dropped.
void onGuiThread(std::function<void()> job);
} // namespace media

} // namespace kessa
