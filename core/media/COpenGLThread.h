// The fisheye renderer's thread. Here only its capability probe: whether a
// 32-bit RGBA double-buffered OpenGL context can be made on a window.
#pragma once

#include <QThread>

#include <cstdint>

namespace kessa {

class COpenGLThread : public QThread
{
public:
    COpenGLThread(int value, uintptr_t window, QObject* parent);

    // 1 when a context can be made (on the window, or on the default
    // screen when there is none), 0 otherwise (no X server, no GLX).
    uint8_t IsSupportOpenGL();

private:
    uintptr_t m_window;
};

} // namespace kessa
