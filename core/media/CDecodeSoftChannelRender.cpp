// The decode channel's side of the fisheye renderer: the player's draw and
// information callbacks feed the channel's render thread, which the channel
// makes on demand and releases when the preview stops.
#include "media/CDecodeSoftChannel.h"

#include "api/CDataCenter.h"
#include "media/COpenGLThread.h"
#include "media/MediaSeams.h"

namespace kessa {

namespace {

bool openGLUsable() { return CDataCenter::Instance()->getOpenGLState() > 0; }

} // namespace

std::shared_ptr<COpenGLThread> CDecodeSoftChannel::getRenderThread()
{
    std::lock_guard<std::mutex> lock(m_renderMutex);
    if (m_renderThread || !m_renderAllowed)
        return m_renderThread;
    const uintptr_t window = m_window.load();
    auto thread = std::make_shared<COpenGLThread>(int(m_port.load()), window, nullptr);
    if (QObject* widget = media::findWidget(window)) {
        m_renderWidget = widget;
        m_renderConnections[0] = QObject::connect(thread.get(), SIGNAL(setVRFishType(int,int,int)), widget,
                                                  SIGNAL(sig_setVRFishType(int,int,int)), Qt::DirectConnection);
        m_renderConnections[1] = QObject::connect(widget, SIGNAL(sig_setVRMountAndShapeType(int,int)), thread.get(),
                                                  SLOT(onSetVRMountAndShapeType(int,int)), Qt::DirectConnection);
        m_renderConnections[2] = QObject::connect(widget, SIGNAL(sig_vrMouseEventType(int,int,int,int)), thread.get(),
                                                  SLOT(onVRMouseEventType(int,int,int,int)), Qt::DirectConnection);
    }
    thread->Reset();
    m_renderThread = thread;
    return nullptr;
}

std::shared_ptr<COpenGLThread> CDecodeSoftChannel::renderThread()
{
    std::lock_guard<std::mutex> lock(m_renderMutex);
    return m_renderThread;
}

void CDecodeSoftChannel::allowRenderThread(bool allowed)
{
    std::lock_guard<std::mutex> lock(m_renderMutex);
    m_renderAllowed = allowed;
}

void CDecodeSoftChannel::releaseRenderThread()
{
    std::shared_ptr<COpenGLThread> thread;
    {
        std::lock_guard<std::mutex> lock(m_renderMutex);
        m_renderAllowed = false;
        thread.swap(m_renderThread);
        if (!thread)
            return;
        emit thread->setVRFishType(0, 0, 0);
        for (QMetaObject::Connection& c : m_renderConnections) {
            QObject::disconnect(c);
            c = QMetaObject::Connection();
        }
        m_renderWidget.clear();
    }
    // Stopped outside the lock: a callback that holds the thread finishes first.
    thread->Stop();
}

void CDecodeSoftChannel::onDraw(int32_t port, const uint8_t* yuv, int32_t size, int32_t width, int32_t height,
                                void* user)
{
    auto* self = static_cast<CDecodeSoftChannel*>(user);
    if (!self)
        return;
    // The player keeps the picture for a snapshot before it hands it here.
    self->pictureDecoded();
    std::shared_ptr<COpenGLThread> thread = openGLUsable() ? self->getRenderThread() : nullptr;
    if (thread)
        thread->onDecodedFrame(port, yuv, size, width, height);
    if (!thread || !thread->renderer())
        self->stopPictureCopies();
}

void CDecodeSoftChannel::onInfoFrame(int32_t port, int32_t kind, const void* data, void* user)
{
    auto* self = static_cast<CDecodeSoftChannel*>(user);
    if (!self)
        return;
    self->wantPictureCopies();
    if (!openGLUsable())
        return;
    if (std::shared_ptr<COpenGLThread> thread = self->getRenderThread())
        thread->onPlayerInfo(port, kind, data);
}

} // namespace kessa
