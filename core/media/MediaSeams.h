// Where the media pipeline reaches the fisheye renderer and the GUI's
// widgets, neither of which the core links. TEMPORARY until the renderer
// thread lands: an unset hook answers "no" and "none".
#pragma once

#include <cstdint>
#include <functional>

class QObject;

namespace kessa {

struct MediaHooks {
    // Whether a fisheye renderer can draw on the window
    // (COpenGLThread::IsSupportOpenGL); unset: it cannot.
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
// display or a window the answer is "no".
void probeOpenGL(uintptr_t window);
QObject* findWidget(uintptr_t window);
} // namespace media

} // namespace kessa
