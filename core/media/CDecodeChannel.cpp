/*
 * Holds what decode channels share: the window handle and its signal wiring, the player port, and
 * the wait for a first picture. Control calls, player threads and the GUI thread meet here, so
 * plain values are atomics, while the picture wait and the link to GUI work each have their own
 * lock.
 */
#include "media/CDecodeChannel.h"

#include "media/MediaSeams.h"
#include "media/PlayerCalls.h"

namespace kessa {

CDecodeChannel::CDecodeChannel(int32_t port)
    : m_windowLink(std::make_shared<WindowLink>())
    , m_port(port)
{
    m_windowLink->owner = this;
}

// Taking the lock waits for GUI work already running on this channel; work that runs later finds
// no owner and returns.
CDecodeChannel::~CDecodeChannel()
{
    std::lock_guard<std::mutex> lock(m_windowLink->lock);
    m_windowLink->owner = nullptr;
}

bool CDecodeChannel::SetPlayWnd(uintptr_t window)
{
    if (window == 0)
        return false;
    // The exchange hands each caller the handle it replaced. An unchanged handle stops below,
    // since connecting again would deliver every signal twice.
    const uintptr_t old = m_window.exchange(window);
    if (old == window)
        return true;
    // Sessions call this on their own threads; widgets are the GUI thread's.
    media::onGuiThread([link = m_windowLink, old, window] {
        std::lock_guard<std::mutex> lock(link->lock);
        if (!link->owner)
            return;
        if (QObject* oldWidget = old ? media::findWidget(old) : nullptr)
            QObject::disconnect(link->owner, SIGNAL(sig_setVRFishType(int, int, int)), oldWidget,
                                SIGNAL(sig_setVRFishType(int, int, int)));
        if (QObject* widget = media::findWidget(window))
            QObject::connect(link->owner, SIGNAL(sig_setVRFishType(int, int, int)), widget,
                             SIGNAL(sig_setVRFishType(int, int, int)));
    });
    return true;
}

uintptr_t CDecodeChannel::GetPlayWnd() const
{
    return m_window.load();
}

bool CDecodeChannel::DisplayRegion(uintptr_t, int left, int top, int right, int bottom, int, int, bool enable)
{
    // Switching the region off passes no rectangle at all, so the four edges then have no effect.
    const MIRELA_RECT rect{left, top, right, bottom};
    return callPlayer(playerCalls().mirela.SetDisplayRegion, m_port.load(), 0u, enable ? &rect : nullptr,
                      uintptr_t(0), enable ? 1 : 0) != 0;
}

void CDecodeChannel::SetPort(int32_t port)
{
    m_port = port;
}

int32_t CDecodeChannel::GetPort() const
{
    return m_port.load();
}

bool CDecodeChannel::waitForPicture(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(m_pictureLock);
    // Returns at once when a picture is already there; the test also covers wake-ups without a
    // picture.
    return m_pictureArrived.wait_for(lock, bound, [this] { return m_hasPicture.load(); });
}

void CDecodeChannel::pictureDecoded()
{
    if (m_hasPicture.load())
        return;
    {
        // Setting the flag under the lock keeps it from falling between a waiter's test and its
        // sleep, where the notify would be missed.
        std::lock_guard<std::mutex> lock(m_pictureLock);
        m_hasPicture = true;
    }
    m_pictureArrived.notify_all();
}

void CDecodeChannel::forgetPictures()
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    m_hasPicture = false;
}

} // namespace kessa
