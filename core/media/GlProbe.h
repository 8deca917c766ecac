// The OpenGL capability probe: a context made current on a window (or the
// default screen), GLEW started and the shading language's version read.
// Built into the core and into the probe program "kessa-glprobe": a
// software renderer's driver, once loaded, keeps some 50 MB in the process
// for its life, so the core runs the probe in that program when it is at
// hand.
#pragma once

#include <cstdint>

namespace kessa::media {

// The probe program's file name, looked for beside the core.
constexpr const char* kGlProbeProgram = "kessa-glprobe";

// The probe in this process: 1 when supported, else 0. A process that
// ends right after it leaves the context, the display and the driver as
// they are (`tearDown` false): undone they would only cost it time.
uint8_t probeOpenGLHere(uintptr_t window, bool tearDown = true);

// The version text's first four characters against "1.50", as text.
bool shadingVersionSupported(const char* version);

} // namespace kessa::media
