#include "media/COpenGLThread.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace kessa {

namespace {
// A bad window id must not end the process (Xlib's default handler exits).
int ignoreXError(Display*, XErrorEvent*) { return 0; }
} // namespace

COpenGLThread::COpenGLThread(int, uintptr_t window, QObject* parent)
    : QThread(parent), m_window(window)
{
}

uint8_t COpenGLThread::IsSupportOpenGL()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    XErrorHandler previous = XSetErrorHandler(&ignoreXError);
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_ALPHA_SIZE, 8, None};
    uint8_t supported = 0;
    if (XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes)) {
        if (GLXContext context = glXCreateContext(display, visual, nullptr, True)) {
            const Window target = m_window ? Window(m_window) : RootWindow(display, visual->screen);
            supported = glXMakeCurrent(display, target, context) ? 1 : 0;
            glXMakeCurrent(display, None, nullptr);
            glXDestroyContext(display, context);
        }
        XFree(visual);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return supported;
}

} // namespace kessa
