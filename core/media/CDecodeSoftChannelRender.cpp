// The decode channel's side of the fisheye renderer: the player's draw and
// information callbacks feed the channel's render thread, which the channel
// makes on demand and releases when the preview stops.
#include "media/CDecodeSoftChannel.h"

#include "api/CDataCenter.h"
#include "media/COpenGLThread.h"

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
    // Called on the player's thread: the widget is found and linked on its own.
    m_renderLink = std::make_shared<CRenderWidgetLink::State>();
    CRenderWidgetLink::attach(m_renderLink, thread, window);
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
        // The widget hears no more of the thread, and then that the view is off.
        if (m_renderLink)
            CRenderWidgetLink::release(m_renderLink);
        m_renderLink.reset();
        emit thread->setVRFishType(0, 0, 0);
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
