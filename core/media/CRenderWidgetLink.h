// The pane's side of a channel's fisheye renderer. Widgets are found and
// touched on the GUI thread only, while the players call the channel on
// threads of their own: the link is made there, as a child of the pane's
// widget (so it goes with the pane), and holds the render thread weakly.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <mutex>

namespace kessa {

class COpenGLThread;

class CRenderWidgetLink : public QObject
{
    Q_OBJECT
public:
    // What one render thread's channel shares with the work it hands to the
    // GUI thread, which may run after the channel has gone.
    struct State
    {
        std::mutex lock;
        bool released = false;
        // Touched on the GUI thread only.
        QPointer<CRenderWidgetLink> link;
        // The thread's fisheye type to the widget.
        QMetaObject::Connection fishType;
    };

    // Any thread: links the window's widget and the thread on the GUI
    // thread, unless the state is released (or the thread gone) by then.
    static void attach(const std::shared_ptr<State>& state, std::weak_ptr<COpenGLThread> thread, uintptr_t window);
    // Any thread: no link is made after this; the one made is undone on the
    // GUI thread, telling the widget the fisheye view is off.
    static void release(const std::shared_ptr<State>& state);

private slots:
    void onSetVRMountAndShapeType(int mount, int shape);
    void onVRMouseEventType(int gesture, int x, int y, int extra);

private:
    CRenderWidgetLink(QObject* widget, std::weak_ptr<COpenGLThread> thread);

    std::weak_ptr<COpenGLThread> m_thread;
};

} // namespace kessa
