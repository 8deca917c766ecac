// kessa-glprobe WINDOW: the core's OpenGL probe in a process of its own, so
// that the software renderer's driver it loads goes with it. Exit status 0
// when OpenGL is supported on the window (0: the default screen), 1 when not.
#include "media/GlProbe.h"

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    const uintptr_t window = argc > 1 ? uintptr_t(std::strtoull(argv[1], nullptr, 10)) : 0;
    // Straight out, the driver left loaded: its unloading, its exit
    // handlers and a leak check of what it keeps would only cost time.
    _exit(kessa::media::probeOpenGLHere(window, false) ? 0 : 1);
}
