#include "media/GlProbe.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstring>
#include <malloc.h>

namespace kessa::media {

namespace {
// A bad window id must not end the process (Xlib's default handler exits).
int ignoreXError(Display*, XErrorEvent*) { return 0; }
} // namespace

bool shadingVersionSupported(const char* version)
{
    if (!version)
        return false;
    char head[5] = {};
    std::strncpy(head, version, 4);
    return std::strcmp(head, "1.50") >= 0;
}

uint8_t probeOpenGLHere(uintptr_t window, bool tearDown)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    XErrorHandler previous = XSetErrorHandler(&ignoreXError);
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 16, None};
    uint8_t supported = 0;
    if (XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes)) {
        if (GLXContext context = glXCreateContext(display, visual, nullptr, True)) {
            const Window target = window ? Window(window) : RootWindow(display, visual->screen);
            if (glXMakeCurrent(display, target, context)) {
                glewExperimental = GL_TRUE;
                if (glewInit() == GLEW_OK)
                    supported = shadingVersionSupported(
                                    reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)))
                                    ? 1
                                    : 0;
            }
            if (tearDown) {
                glXMakeCurrent(display, None, nullptr);
                glXDestroyContext(display, context);
            }
        }
        XFree(visual);
    }
    if (!tearDown)
        return supported;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    // What the context took and gave back goes to the system now, rather
    // than stay in the allocator's free lists for the life of the process.
    malloc_trim(0);
    return supported;
}

} // namespace kessa::media
