// The fisheye renderer thread of one decode channel. When the player reports
// a fisheye picture it takes the drawing from the player: it owns a GLX
// context on the pane's X window, made and used on this thread only, and an
// Orbisk renderer that dewarps every decoded picture. Commands and pictures
// reach it through a queue; the GUI's gestures arrive through its slots.
#pragma once

#include "Orbisk.h"
#include "engine/ThreadEnd.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace kessa {

class COpenGLThread : public QThread
{
    Q_OBJECT
public:
    enum Command {
        kCreate = 0,
        kReinit = 1,
        kPicture = 2,
        kDrawTick = 3,
        kFisheyeParams = 4,
        kDisplayRects = 5,
        kRelease = 6,
    };
    // Without commands or pictures the view is redrawn this often.
    static constexpr int kRedrawMs = 40;

    COpenGLThread(int port, uintptr_t window, QObject* parent);
    // Stops the thread (waiting for it) and resets.
    ~COpenGLThread() override;

    void Start(uintptr_t window);
    // Puts a release first in the queue and waits until the thread has ended.
    void Stop();
    void Reset();

    // 1 when a context can be made on the window (or the default screen),
    // GLEW starts and the shading language is at least "1.50".
    uint8_t IsSupportOpenGL();
    // The probe's comparison: the version text's first four characters
    // against "1.50", as text.
    static bool shadingVersionSupported(const char* version);

    void onPlayerInfo(int port, int kind, const void* data);
    void onDecodedFrame(int port, const uint8_t* yuv, int32_t size, int32_t width, int32_t height);

    int port() const { return m_port; }
    bool isStopped() const { return m_stopped.load(); }
    ORBISK_HANDLE renderer() const { return m_renderer.load(); }
    // Tests: the queued commands, front first.
    std::deque<int> queuedCommands();
    void fisheyeWords(int32_t out[6]);

    // Tests: player render-option calls go here instead of to the player.
    using RenderOptionHook = void (*)(int port, int value);
    static void setRenderOptionHook(RenderOptionHook hook);

signals:
    void setVRFishType(int type, int mount, int shape);
    void sig_setVRMountAndShapeType(int mount, int shape);

public slots:
    void onSetVRMountAndShapeType(int mount, int shape);
    void onVRMouseEventType(int gesture, int x, int y, int extra);

protected:
    void run() override;

private:
    void queue(int command, bool front = false);
    bool EnbleOpenGL();
    void releaseContext();
    void setPlayerDrawing(bool on);
    bool windowSize(int* width, int* height);
    void applyFisheyeParams(ORBISK_HANDLE r);

    const int m_port;
    std::atomic<bool> m_stopped{true};
    std::atomic<ORBISK_HANDLE> m_renderer{nullptr};
    // Held by the other threads' calls on the renderer (pictures, gestures,
    // mode) and by the render thread while it takes the renderer away, so
    // the release never runs under one of them.
    std::mutex m_useLock;
    std::atomic<uintptr_t> m_window;
    // GLX objects: made, used and released on the render thread.
    void* m_display = nullptr;
    void* m_context = nullptr;
    int m_rect[4] = {0, 0, 0, 0};

    std::mutex m_mutex;   // the queue and the copied information
    std::condition_variable m_cond;
    std::deque<int> m_commands;
    std::atomic<bool> m_picturePending{false};   // a kPicture is queued
    int32_t m_fisheye[6] = {};
    uint8_t m_rects[64] = {};
    ThreadEnd m_end;
};

} // namespace kessa
