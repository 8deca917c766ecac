/*
 * Ties a window's widget to a render thread with signals in both directions, and undoes the tie.
 * attach and release both hand their widget work to onGuiThread, so a release can come before the
 * link is made; the shared State, with its lock and released flag, settles that case.
 */
#include "media/CRenderWidgetLink.h"

#include "media/COpenGLThread.h"
#include "media/MediaSeams.h"

namespace kessa {

CRenderWidgetLink::CRenderWidgetLink(QObject* widget, std::weak_ptr<COpenGLThread> thread)
    : QObject(widget)
    , m_thread(std::move(thread))
{
}

void CRenderWidgetLink::attach(const std::shared_ptr<State>& state, std::weak_ptr<COpenGLThread> thread,
                               uintptr_t window)
{
    // Only a weak state is captured, so a link still waiting to be made is dropped once its owners
    // have let go of the state.
    media::onGuiThread([weakState = std::weak_ptr<State>(state), thread = std::move(thread), window] {
        std::shared_ptr<State> s = weakState.lock();
        if (!s)
            return;
        std::lock_guard<std::mutex> lock(s->lock);
        std::shared_ptr<COpenGLThread> t = thread.lock();
        // A second attach on a state that has a link makes no other.
        if (s->released || !t || s->link)
            return;
        QObject* widget = media::findWidget(window);
        if (!widget)
            return;
        auto* link = new CRenderWidgetLink(widget, thread);
        s->link = link;
        // Queued: the thread emits on its own thread, the widget takes it on its own.
        s->fishType = QObject::connect(t.get(), SIGNAL(setVRFishType(int,int,int)), widget,
                                       SIGNAL(sig_setVRFishType(int,int,int)), Qt::QueuedConnection);
        // These two connections end with the link; fishType runs straight from thread to widget,
        // so release has to cut it by hand.
        QObject::connect(widget, SIGNAL(sig_setVRMountAndShapeType(int,int)), link,
                         SLOT(onSetVRMountAndShapeType(int,int)));
        QObject::connect(widget, SIGNAL(sig_vrMouseEventType(int,int,int,int)), link,
                         SLOT(onVRMouseEventType(int,int,int,int)));
    });
}

void CRenderWidgetLink::release(const std::shared_ptr<State>& state)
{
    {
        // The lock ends before onGuiThread is called, because the step handed over takes it again
        // and one thread cannot lock a std::mutex twice.
        std::lock_guard<std::mutex> lock(state->lock);
        if (state->released)
            return;
        state->released = true;
        // Nothing the thread emits from now on reaches the widget.
        QObject::disconnect(state->fishType);
        state->fishType = QMetaObject::Connection();
    }
    media::onGuiThread([state] {
        QPointer<CRenderWidgetLink> link;
        {
            std::lock_guard<std::mutex> lock(state->lock);
            link.swap(state->link);
        }
        // The link may already have gone with its parent widget, which leaves nothing to undo.
        if (!link)
            return;
        QObject* widget = link->parent();
        delete link.data();
        if (widget)
            QMetaObject::invokeMethod(widget, "sig_setVRFishType", Qt::DirectConnection, Q_ARG(int, 0), Q_ARG(int, 0),
                                      Q_ARG(int, 0));
    });
}

void CRenderWidgetLink::onSetVRMountAndShapeType(int mount, int shape)
{
    if (std::shared_ptr<COpenGLThread> t = m_thread.lock())
        t->onSetVRMountAndShapeType(mount, shape);
}

void CRenderWidgetLink::onVRMouseEventType(int gesture, int x, int y, int extra)
{
    if (std::shared_ptr<COpenGLThread> t = m_thread.lock())
        t->onVRMouseEventType(gesture, x, y, extra);
}

} // namespace kessa
