/*
 * Draws fisheye pictures on a pane's X window in place of the player, on a thread with its own GLX
 * context, and probes beforehand whether OpenGL works there. A player information frame of kind 4
 * starts or stops the thread; decoded pictures go straight into the renderer from the player's
 * thread and leave a command to draw them. The run loop takes commands from the queue, or draws on
 * its own when none comes in time. m_mutex guards the queue and the copied information, while
 * m_useLock keeps the renderer alive during calls from other threads. Stop has to come before
 * Reset when the thread runs, since the thread itself frees the renderer and the context.
 */
#include "media/COpenGLThread.h"

#include "api/KessaLog.h"
#include "media/PlayerCalls.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "media/GlProbe.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed on to the probe program, so that it sees the same display settings as this process.
extern char** environ;

namespace kessa {

namespace {

// A bad window id must not end the process (Xlib's default handler exits).
int ignoreXError(Display*, XErrorEvent*) { return 0; }

std::atomic<COpenGLThread::RenderOptionHook> g_renderOptionHook{nullptr};

// The probe program beside the module this code is linked into (the core
// library, or a program that links the core).
std::string probeProgramPath()
{
    // dladdr names the module that holds the given function, so the path is that of the core
    // library when the code lives there, not that of the running program.
    Dl_info info{};
    std::string module;
    if (dladdr(reinterpret_cast<void*>(&media::probeOpenGLHere), &info) && info.dli_fname)
        module = info.dli_fname;
    // A name without a slash gives no folder to search, so the path of the running program is
    // taken instead.
    if (module.find('/') == std::string::npos) {
        char self[4096] = {};
        // readlink writes no terminator; the returned length alone says where the path ends.
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return {};
        module.assign(self, size_t(n));
    }
    // The slash is kept: "/opt/app/libx.so" gives "/opt/app/" and then the probe's name.
    return module.substr(0, module.rfind('/') + 1) + media::kGlProbeProgram;
}

// The probe run in its program: 1 or 0, or -1 when the program is not there
// or cannot be started (the caller then probes in this process). A program
// that crashes or gives no answer within the bound counts as no OpenGL.
int probeInProgram(uintptr_t window)
{
    // Worked out on the first probe and kept for the life of the process.
    static const std::string program = probeProgramPath();
    if (program.empty() || access(program.c_str(), X_OK) != 0)
        return -1;
    // Both texts are held in strings because the argument array needs writable characters that
    // live until the spawn returns.
    std::string path = program, argument = std::to_string(static_cast<unsigned long long>(window));
    char* arguments[] = {path.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return -1;
    constexpr int kBoundMs = 10000;
    bool ended = true;
    // A pidfd becomes readable when its process ends, which lets poll wait for the child with a
    // time limit; waitpid has none.
    const int pidfd = int(syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        pollfd end{pidfd, POLLIN, 0};
        int r;
        while ((r = poll(&end, 1, kBoundMs)) < 0 && errno == EINTR) {
        }
        ended = r > 0;
        close(pidfd);
    }
    // The killed child is still collected by waitpid below, so it does not stay behind as a
    // zombie.
    if (!ended)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) {
        qCWarning(lcCore, "OpenGL probe: no answer within %d ms", kBoundMs);
        return 0;
    }
    // Exit status 0 means OpenGL works and becomes 1, exit status 1 means it does not and becomes
    // 0. A higher status or death by a signal goes on to the warning.
    if (WIFEXITED(status) && WEXITSTATUS(status) <= 1)
        return WEXITSTATUS(status) == 0 ? 1 : 0;
    qCWarning(lcCore, "OpenGL probe: the program ended with status %d", status);
    return 0;
}

// The mode is the second lowest byte of the first word: 0x04000300 shifted right by 8 is 0x040003,
// and its low byte is 3. The cast to unsigned keeps a negative word from shifting in sign bits.
int fisheyeMode(const int32_t words[6]) { return (uint32_t(words[0]) >> 8) & 0xFF; }

} // namespace

// A null hook sends the calls to the player again. The hook is shared by all threads of this
// class.
void COpenGLThread::setRenderOptionHook(RenderOptionHook hook) { g_renderOptionHook.store(hook); }

COpenGLThread::COpenGLThread(int port, uintptr_t window, QObject* parent)
    : QThread(parent)
    , m_port(port)
    , m_window(window)
{
}

COpenGLThread::~COpenGLThread()
{
    // Qt ends the process when a QThread object is destroyed while it still runs, so the wait in
    // Stop has to come first.
    Stop();
    Reset();
}

bool COpenGLThread::shadingVersionSupported(const char* version)
{
    return media::shadingVersionSupported(version);
}

uint8_t COpenGLThread::IsSupportOpenGL()
{
    const uintptr_t window = m_window.load();
    // The separate program goes first because a graphics driver that crashes there takes down just
    // the child. This process probes for itself only on -1.
    const int answer = probeInProgram(window);
    return answer >= 0 ? uint8_t(answer) : media::probeOpenGLHere(window);
}

void COpenGLThread::queue(int command, bool front)
{
    {
        // The lock is dropped before the wake-up, so the woken thread does not run straight into
        // it.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (front)
            m_commands.push_front(command);
        else
            m_commands.push_back(command);
    }
    m_cond.notify_all();
}

std::deque<int> COpenGLThread::queuedCommands()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

void COpenGLThread::fisheyeWords(int32_t out[6])
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(out, m_fisheye, sizeof m_fisheye);
}

void COpenGLThread::Start(uintptr_t window)
{
    m_window.store(window);
    // Cleared before the start, because run tests it first and would otherwise end without taking
    // a command.
    m_stopped.store(false);
    start(QThread::InheritPriority);
}

void COpenGLThread::Stop()
{
    // Nothing is queued for a thread that does not run: the release would stay in the queue and
    // end the next run at its first command.
    if (!isRunning()) {
        m_end.waitFor(*this, -1);
        return;
    }
    // In front of the waiting commands, so the stop does not first work through pictures and
    // redraws. What is still behind it stays queued until Reset.
    queue(kRelease, true);
    // Until its end: the thread holds the renderer and its context.
    m_end.waitFor(*this, -1);
}

void COpenGLThread::Reset()
{
    KESSA_DEBUG() << "COpenGLThread::Reset before";
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commands.clear();
        std::memset(m_fisheye, 0, sizeof m_fisheye);
    }
    // Goes together with the emptied queue: left set, it would tell onDecodedFrame that a picture
    // command is still waiting, and no new one would be queued.
    m_picturePending.store(false);
    m_renderer.store(nullptr);
    // The render thread releases its context itself; one is left only when
    // the thread never ran its loop to the end.
    if (!isRunning())
        releaseContext();
    KESSA_DEBUG() << "COpenGLThread::Reset after";
}

void COpenGLThread::setPlayerDrawing(bool on)
{
    if (RenderOptionHook hook = g_renderOptionHook.load()) {
        hook(m_port, on ? 1 : 0);
        return;
    }
    const int32_t value = on ? 1 : 0;
    callPlayer(playerCalls().mirela.SetRenderOption, int32_t(m_port), uint32_t(1), static_cast<const void*>(&value));
}

void COpenGLThread::onPlayerInfo(int port, int kind, const void* data)
{
    // Information for another port is dropped, as is a call without data.
    if (port < 0 || port != m_port || !data)
        return;
    if (kind == 8) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Copied because the render thread reads the block later, after this callback has
            // returned. The data must hold at least 64 bytes for kind 8 and 24 bytes for kind 4.
            std::memcpy(m_rects, data, sizeof m_rects);
        }
        if (isRunning())
            queue(kDisplayRects);
        return;
    }
    if (kind != 4)
        return;
    int32_t words[6];
    std::memcpy(words, data, sizeof words);
    const int mode = fisheyeMode(words);
    // Modes 1 to 127 start the renderer and mode 0 ends it; from 128 up the thread is left as it
    // is. While it already runs, a new mode just updates the parameters below.
    if (mode >= 1 && mode <= 127 && !isRunning()) {
        // The player stops drawing before the thread makes its context, so the two do not paint
        // the same window. The way back has the opposite order: the renderer goes first, then the
        // player draws again.
        setPlayerDrawing(false);
        Stop();
        Start(m_window.load());
        queue(kCreate);
        queue(kReinit);
    } else if (mode == 0 && isRunning()) {
        Stop();
        Reset();
        setPlayerDrawing(true);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::memcpy(m_fisheye, words, sizeof words);
    }
    // Queued after the words are stored, and behind kCreate on a fresh start, so the parameters
    // meet a renderer that exists and are the new ones.
    queue(kFisheyeParams);
}

void COpenGLThread::onDecodedFrame(int port, const uint8_t* yuv, int32_t size, int32_t width, int32_t height)
{
    if (port < 0)
        return;
    {
        // The renderer is loaded inside the lock: kRelease takes it away under the same lock, so
        // it cannot be freed while the texture is being filled.
        std::lock_guard<std::mutex> use(m_useLock);
        ORBISK_HANDLE r = m_renderer.load();
        // Pictures that come before kCreate has finished are dropped; the next one after it is
        // shown.
        if (!r)
            return;
        Orbisk_SetYUV420PTexture(r, yuv, size, width, height);
    }
    // One waiting picture command serves any number of pictures: the
    // renderer keeps only the latest, so a second would draw it again.
    if (!m_picturePending.exchange(true))
        queue(kPicture);
}

void COpenGLThread::onSetVRMountAndShapeType(int mount, int shape)
{
    std::lock_guard<std::mutex> use(m_useLock);
    ORBISK_HANDLE r = m_renderer.load();
    if (!r)
        return;
    // A mount of 4 or more leaves the mount as it is and sets the shape alone. No draw is queued
    // here; the next picture or timed redraw shows the change.
    if (mount < 4)
        Orbisk_SetCameraMount(r, mount);
    Orbisk_SetShape(r, shape);
}

void COpenGLThread::onVRMouseEventType(int gesture, int x, int y, int extra)
{
    // A unique_lock, so that it can be given up before queue takes m_mutex; the two locks are not
    // held together here.
    std::unique_lock<std::mutex> use(m_useLock);
    ORBISK_HANDLE r = m_renderer.load();
    if (!r)
        return;
    const float fx = float(x), fy = float(y);
    switch (gesture) {
    case 0: Orbisk_OnTouchDown(r, fx, fy); break;
    case 1:
        Orbisk_OnTouchUp(r, fx, fy);
        Orbisk_AutoAdjust(r);
        break;
    case 2: Orbisk_OnTouchMove(r, fx, fy); break;
    case 3:
        // The value divides below, so zero has to be turned away. For a fling with x at 30 and
        // extra at 150 the renderer gets 30 * 1000 / 150 = 200.
        if (extra <= 0)
            return;
        Orbisk_OnTouchUp(r, fx, fy);
        Orbisk_OnTouchFling(r, fx * 1000.0f / float(extra), fy * 1000.0f / float(extra));
        break;
    case 4:
        Orbisk_OnTouchDown(r, fx, fy);
        // The sign of extra alone picks the scale: above zero enlarges by 1.06, zero or less
        // shrinks to 0.89.
        Orbisk_OnTouchPinchScale(r, extra > 0 ? 1.06f : 0.89f);
        break;
    // An unknown gesture changes nothing and so asks for no redraw.
    default: return;
    }
    use.unlock();
    queue(kDrawTick);
}

bool COpenGLThread::windowSize(int* width, int* height)
{
    // Uses the render thread's display connection, so it belongs on that thread. On failure the
    // outputs stay untouched, which is why callers set them to 0 first.
    auto* display = static_cast<Display*>(m_display);
    XWindowAttributes a;
    if (!display || !XGetWindowAttributes(display, Window(m_window.load()), &a))
        return false;
    *width = a.width;
    *height = a.height;
    return true;
}

bool COpenGLThread::EnbleOpenGL()
{
    KESSA_DEBUG() << "DisplayView EnbleOpenGL  PIXELFORMATDESCRIPTOR before";
    // A connection of its own keeps this thread's Xlib traffic apart from that of the GUI. It and
    // the context are stored as soon as they exist, so releaseContext can free them even when a
    // later step fails.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // The handler applies to the whole process. With it a window that has gone makes the attribute
    // query fail instead of ending the program.
    XSetErrorHandler(&ignoreXError);
    m_display = display;
    KESSA_DEBUG() << "DisplayView EnbleOpenGL  ChoosePixelFormat before";
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_DEPTH_SIZE, 16, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    KESSA_DEBUG() << "DisplayView EnbleOpenGL  SetPixelFormat before";
    if (!visual)
        return false;
    KESSA_DEBUG() << "DisplayView EnbleOpenGL  wglCreateContext before";
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    XFree(visual);
    if (!context)
        return false;
    m_context = context;
    KESSA_DEBUG() << "DisplayView EnbleOpenGL  wglMakeCurrent before";
    // OpenGL calls act on the context current on the calling thread, so GLEW and the renderer can
    // be set up only after this succeeds.
    const bool current = glXMakeCurrent(display, Window(m_window.load()), context);
    KESSA_DEBUG() << "DisplayView EnbleOpenGL  wglMakeCurrent after";
    return current;
}

void COpenGLThread::releaseContext()
{
    auto* display = static_cast<Display*>(m_display);
    if (!display)
        return;
    // The context is first taken off the thread, then destroyed, and the connection it belongs to
    // is closed last. The cleared pointers make a second call do nothing.
    if (m_context) {
        glXMakeCurrent(display, None, nullptr);
        glXDestroyContext(display, static_cast<GLXContext>(m_context));
        m_context = nullptr;
    }
    XCloseDisplay(display);
    m_display = nullptr;
}

void COpenGLThread::applyFisheyeParams(ORBISK_HANDLE r)
{
    int32_t w[6];
    fisheyeWords(w);
    const int mode = fisheyeMode(w);
    // Mode 3 becomes type 1, modes 1 and 2 become type 0, and others keep the renderer's present
    // type.
    const int type = mode == 3 ? 1 : (mode == 1 || mode == 2) ? 0 : -1;
    if (type >= 0 && Orbisk_GetType(r) != type)
        Orbisk_SetType(r, type);
    // Read after the type change, so the signal carries the values the renderer holds now.
    const int mount = Orbisk_GetCameraMount(r);
    const int shape = Orbisk_GetShape(r);
    emit setVRFishType(mode, mount, shape);
    const uint32_t w0 = uint32_t(w[0]), w1 = uint32_t(w[1]), w2 = uint32_t(w[2]);
    // Five 16-bit values lie one after another from the upper half of word 0 on. With word 0 at
    // 0x04000300 the first is 0x0400 = 1024; its lower half holds the mode.
    Orbisk_SetFecParams(r, uint16_t(w0 >> 16), uint16_t(w1 & 0xFFFF), uint16_t(w1 >> 16), uint16_t(w2 & 0xFFFF),
                        uint16_t(w2 >> 16));
}

void COpenGLThread::run()
{
    // The view is redrawn when no draw has been for kRedrawMs, not at that
    // interval after every command: pictures already draw it.
    auto redrawDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRedrawMs);
    while (!m_stopped.load()) {
        int command = -1;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Waits for a command until the redraw is due. If none has come by then, the turn
            // becomes a draw tick.
            if (m_commands.empty())
                m_cond.wait_until(lock, redrawDue, [&] { return !m_commands.empty(); });
            if (!m_commands.empty()) {
                command = m_commands.front();
                m_commands.pop_front();
                // Cleared when the command is taken, before the draw: a picture that arrives
                // during the draw then queues its own command and is not missed.
                if (command == kPicture)
                    m_picturePending.store(false);
            } else {
                command = kDrawTick;
            }
        }
        ORBISK_HANDLE r = m_renderer.load();
        switch (command) {
        case kCreate: {
            if (r)
                break;
            KESSA_DEBUG() << "COpenGLThread::run OrbiskType_Create before";
            // On failure the renderer stays null. The thread keeps taking commands, which do
            // nothing without a renderer, until a release ends it.
            if (!EnbleOpenGL()) {
                KESSA_WARN() << "COpenGLThread: no GL context on the window";
                break;
            }
            // Has to be set before glewInit, which then loads entry points the driver does not
            // list as extensions.
            glewExperimental = GL_TRUE;
            if (glewInit() != GLEW_OK) {
                KESSA_DEBUG() << "glewInit error!";
                break;
            }
            glShadeModel(GL_SMOOTH);
            glClearColor(0.6f, 0.2f, 0.0f, 0.5f);
            glClearDepth(1.0);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
            r = Orbisk_Create();
            Orbisk_SetAttribute(r, "PLATFORM", "Windows");
            Orbisk_Prepare(r);
            int w = 0, h = 0;
            windowSize(&w, &h);
            // Remembered for the draw branch, which compares it with the window's present size. If
            // the size could not be read it is 0 by 0, and the first draw that can read it asks
            // for a new setup.
            m_rect[2] = w;
            m_rect[3] = h;
            Orbisk_Init(r, w, h);
            // Published after the setup is complete, since from here on other threads hand it
            // pictures and gestures.
            m_renderer.store(r);
            KESSA_DEBUG() << "CDisplayView::StartDrawOpenGL OrbiskType_Create after";
            break;
        }
        case kReinit: {
            if (!r)
                break;
            KESSA_DEBUG() << "COpenGLThread OrbiskType_Create before";
            int w = 0, h = 0;
            if (windowSize(&w, &h))
                Orbisk_Init(r, w, h);
            KESSA_DEBUG() << "COpenGLThread OrbiskType_Create after";
            break;
        }
        case kPicture:
        case kDrawTick: {
            if (!r)
                break;
            int w = 0, h = 0;
            if (windowSize(&w, &h) && (w != m_rect[2] || h != m_rect[3])) {
                m_rect[2] = w;
                m_rect[3] = h;
                // The new setup is queued behind this draw, so the frame at hand still goes out
                // with the old one. Storing the new size first keeps further draws from queuing
                // the same setup again.
                queue(kReinit);
            }
            Orbisk_Drawself(r);
            glFlush();
            glXSwapBuffers(static_cast<Display*>(m_display), Window(m_window.load()));
            // Counted from the end of this draw, so pictures less than 40 ms apart keep putting
            // off the timed redraw.
            redrawDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRedrawMs);
            break;
        }
        case kFisheyeParams:
            if (r)
                applyFisheyeParams(r);
            break;
        case kDisplayRects: {
            if (!r)
                break;
            uint8_t block[64];
            {
                // Copied out, so that the queue lock is not held during the renderer calls.
                std::lock_guard<std::mutex> lock(m_mutex);
                std::memcpy(block, m_rects, sizeof block);
            }
            // Byte 1 holds the count and the entries of 8 bytes begin at byte 4, so (64 - 4) / 8 =
            // 7 fit into the block. A count of 9 is cut to 7.
            const int count = std::min<int>(block[1], (64 - 4) / 8);
            for (int i = 0; i < count; ++i) {
                uint16_t v[4];
                std::memcpy(v, block + 4 + 8 * i, sizeof v);
                Orbisk_DisplayRect(r, v[0], v[1], v[2], v[3], 8192, 8192);
            }
            break;
        }
        case kRelease:
            // Always the end of the loop, with or without a renderer: a
            // thread whose context could not be made must still stop.
            if (r) {
                // Taken away first, under the use lock: a picture or a
                // gesture still on the renderer finishes before it goes.
                {
                    std::lock_guard<std::mutex> use(m_useLock);
                    m_renderer.store(nullptr);
                }
                // Needs no lock any more, as other threads now load null. It comes before
                // releaseContext because the renderer was made in that context.
                Orbisk_Release(r);
            }
            releaseContext();
            m_stopped.store(true);
            break;
        default: break;
        }
    }
    // The thread's last act, after the context is gone; Stop waits on m_end.
    m_end.mark();
}

} // namespace kessa
