/*
 * Makes video panes on demand or ahead of time, puts them on a single split page and passes calls
 * and events between them and the host. A new pane enters m_byHandle and m_free; a split that
 * needs it moves it from m_free to m_attached, where its position is its index. Calls that name a
 * handle look the pane up in m_byHandle and do nothing when it is unknown. init has to run before
 * SetShowWndNum, which returns at once while there is no page. The active pane is remembered by
 * handle, and its changes are announced through signals.
 */
#include "CVideoWnd.h"

#include "CColorControlWidget.h"
#include "CMainIni.h"
#include "CMonitorWidget.h"
#include "CPlayViewWidget.h"
#include "CPtzCtrlPanel.h"
#include "CTourViewWidget.h"
#include "CVideoWindow.h"
#include "QSubWidget.h"
#include "Skin.h"

#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

CVideoWnd::CVideoWnd(QWidget* parent)
    : QFrame(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_stack = new QStackedWidget(this);
    m_layout->addWidget(m_stack);
    setObjectName(QStringLiteral("CVideoWnd"));
    // The panes' bars, titles and proportion boxes get their look from this
    // one sheet: a sheet of each pane's own would be parsed and polished
    // again for each of the 64 panes of a page.
    setStyleSheet(QStringLiteral("QWidget#PaneBar QToolButton{background:transparent;}"
                                 "QLabel#PaneTitle{color:white;background:rgba(0,0,0,0)}"
                                 "QComboBox#PaneProportion{background-color:transparent;color:rgb(0,255,0);}"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
}

// Can be called again: the page and the two panels are made only the first time, while a new type,
// limit or style applies to panes made afterwards. The three fields are set before
// SetShowWndNum(1), because that call may already create the first pane from them.
void CVideoWnd::init(int paneType, int paneLimit, int paneStyle)
{
    m_paneType = paneType;
    m_paneLimit = paneLimit;
    m_paneStyle = paneStyle;
    if (m_stack->count() == 0) {
        if (m_pages.isEmpty()) {
            auto* page = new CVideoWindow(this);
            page->hide();
            m_pages.append(page);
        }
        m_stack->addWidget(m_pages[0]);
    }
    SetShowWndNum(1);
    if (!m_ptz) {
        m_ptz = new CPtzCtrlPanel(this);
        m_color = new CColorControlWidget(this);
        // Set before the connection below, so the starting values are not relayed as a change made
        // by the user.
        m_color->setColor(m_colors[0], m_colors[1], m_colors[2], m_colors[3]);
        connect(m_color, &CColorControlWidget::colorChanged, this, &CVideoWnd::colorChanged);
        connect(m_ptz, &CPtzCtrlPanel::ptzContral, this, &CVideoWnd::ptzContral);
        connect(m_ptz, &CPtzCtrlPanel::cruiseControl, this, &CVideoWnd::cruiseControl);
    }
}

// The pane's index is the number of panes made before it. Panes enter m_free at the end and leave
// it at the front, so a pane's position in m_attached equals the index it was given here.
CVideoWidget* CVideoWnd::createPane()
{
    CVideoWidget* pane = nullptr;
    const int index = m_created;
    // Made on the page that lays it out: moving a pane there later would
    // send each of its widgets a style change under the container's sheet
    // (and make each proportion box build its list).
    QWidget* page = m_pages.value(0, nullptr);
    if (!page)
        page = this;
    if (m_paneType == 0) {
        auto* monitor = new CMonitorWidget(page, index, m_paneStyle, this);
        connect(monitor, &CMonitorWidget::sig_onPtzClicked, this, &CVideoWnd::sig_onPtzClicked);
        connect(this, &CVideoWnd::showPtzWidget, monitor, &CMonitorWidget::onShowPtzWidget);
        pane = monitor;
    } else if (m_paneType == 5) {
        pane = new CTourViewWidget(page, index, 5, 5, this);
    } else {
        pane = new CPlayViewWidget(page, index, m_paneStyle, m_paneType, this);
    }
    // Hidden until its split shows it (the page's next show would show it
    // at the corner otherwise).
    pane->hide();
    connect(pane, &CVideoWidget::sig_ChangeProtortion, this, &CVideoWnd::slot_OnChangeProtortion);
    // A new pane takes over the current setting here; setKeepProportion reaches only the panes
    // that already exist. The drop handler below is likewise applied at creation only, so it must
    // be set before the panes are made.
    pane->setKeepProportion(m_keepProportion);
    if (m_dropHandler) {
        pane->setSubAcceptDrops(true);
        pane->installSubEventFilter(m_dropHandler);
    }
    m_byHandle.insert(pane->wndHandle(), pane);
    m_free.append(pane);
    ++m_created;
    return pane;
}

void CVideoWnd::buildAheadWhenIdle()
{
    // The flag keeps a single chain of timers running, however often this is called.
    if (m_buildingAhead)
        return;
    m_buildingAhead = true;
    QTimer::singleShot(0, this, &CVideoWnd::buildOneAhead);
}

// Does one step per call and queues the next: first the missing panes, then prepare() on one
// unprepared pane at a time. The chain ends when all panes report being prepared, so prepare()
// must make isPrepared() true. Clearing the flag at the end lets buildAheadWhenIdle start a new
// chain later.
void CVideoWnd::buildOneAhead()
{
    if (m_pages.isEmpty()) {
        m_buildingAhead = false;
        return;
    }
    if (m_created < m_paneLimit && m_created < 64) {
        // Polished now, hidden: the switch that shows it has only to lay it out.
        createPane()->ensurePolished();
    } else {
        // Then what the panes leave until they play (made at once by a
        // switch that came first).
        auto unprepared = std::find_if(m_byHandle.cbegin(), m_byHandle.cend(),
                                       [](const CVideoWidget* pane) { return !pane->isPrepared(); });
        if (unprepared == m_byHandle.cend()) {
            m_buildingAhead = false;
            return;
        }
        (*unprepared)->prepare();
    }
    // One pane per pass of the event loop: input and pictures go on between.
    QTimer::singleShot(0, this, &CVideoWnd::buildOneAhead);
}

void CVideoWnd::SetShowWndNum(int n)
{
    // The cast also rejects negative counts: -1 becomes a huge unsigned value, well above 64.
    if (unsigned(n) > 64u || m_pages.isEmpty())
        return;
    CVideoWindow* page = m_pages[0];
    // Panes are only ever added to the page. With 4 attached and 6 made, n = 9 needs 5 more: 3 are
    // created, then 5 are taken from m_free. A smaller n leaves need at zero or below, and the
    // surplus panes stay attached but hidden.
    int need = n - page->paneCount();
    if (need > 0) {
        // Checked before anything is made, so a split beyond the limit leaves the current one as
        // it was.
        if (m_attachedCount + need > m_paneLimit)
            return;
        while (m_created < m_attachedCount + need)
            createPane();
        while (need > 0 && !m_free.isEmpty()) {
            CVideoWidget* pane = m_free.takeFirst();
            m_attached.insert(m_attachedCount, pane);
            page->addPane(pane);
            ++m_attachedCount;
            --need;
        }
    }
    m_shown = n;
    // This only records the count; updateLayout then does the laying out, so the order matters.
    page->SetShowWndNum(n);
    page->updateLayout();
}

void* CVideoWnd::getWndHandle(int index) const
{
    // value() yields null for an index out of range, so the caller gets a null handle.
    CVideoWidget* pane = m_attached.value(index);
    return pane ? pane->wndHandle() : nullptr;
}

int CVideoWnd::getWndIndex(void* handle) const
{
    CVideoWidget* pane = m_byHandle.value(handle);
    return pane ? pane->paneIndex() : -1;
}

int CVideoWnd::getActiveWndIndex() const { return getWndIndex(m_active); }

bool CVideoWnd::isActiveWndPlaying() const
{
    CVideoWidget* pane = m_byHandle.value(m_active);
    return pane && pane->isPlaying();
}

bool CVideoWnd::isChannelShowing(long deviceId, int channel) const
{
    const CVideoWindow* current = page();
    const int shown = current ? current->shownCount() : 0;
    // Goes by the split's count, so a pane hidden while another is shown alone still counts as
    // showing.
    for (int i = 0; i < shown && i < m_attached.size(); ++i) {
        const CVideoWidget* pane = m_attached[i];
        // A key keeps only the low 24 bits of the device id, so the id asked for is cut the same
        // way: 0x01000005 is compared as 5.
        if (pane->isPlaying() && channelKeyDevice(pane->m_channelKey) == (deviceId & 0xFFFFFF)
            && channelKeyChannel(pane->m_channelKey) == channel)
            return true;
    }
    return false;
}

void CVideoWnd::setWndStatus(void* handle, int status)
{
    if (CVideoWidget* pane = getWidget(handle))
        pane->setWndStatus(status);
}

void CVideoWnd::setWndChannel(void* handle, int key)
{
    if (CVideoWidget* pane = getWidget(handle))
        pane->m_channelKey = key;
}

void CVideoWnd::resetWnd(void* handle)
{
    if (CVideoWidget* pane = getWidget(handle))
        pane->emitResetWnd();
}

void CVideoWnd::updateWnd(void* handle)
{
    if (CVideoWidget* pane = getWidget(handle))
        pane->updateSubWidget();
}

void CVideoWnd::setWndText(void* handle, const QString& text)
{
    if (CVideoWidget* pane = getWidget(handle))
        pane->setTitleText(text);
}

void CVideoWnd::setWndMessage(void* handle, const QString& text)
{
    if (CVideoWidget* pane = getWidget(handle))
        pane->emitWndMesInfo(WndMsg_Text, 0, text);
}

void CVideoWnd::setWndBtnState(void* handle, Btn_Type_EX button, int checked)
{
    CVideoWidget* pane = getWidget(handle);
    // Just these two buttons take a checked state from outside; other codes are ignored.
    if (pane && (button == Btn_Record || button == Btn_Audio))
        pane->emitSetBtnCheck(button, checked != 0);
}

void CVideoWnd::setWndAudio(void* handle, bool on)
{
    if (CVideoWidget* pane = getWidget(handle))
        pane->setAudioOn(on);
}

void CVideoWnd::setMouseMode(void* handle, int mode)
{
    if (CVideoWidget* pane = getWidget(handle))
        pane->setMouseMode(mode);
}

void CVideoWnd::setColorValues(int b, int c, int s, int h)
{
    // Kept even before the panel exists, since init gives it these values when it makes it.
    m_colors = {b, c, s, h};
    if (m_color)
        m_color->setColor(b, c, s, h);
}

void CVideoWnd::setKeepProportion(bool keep)
{
    if (keep == m_keepProportion)
        return;
    // Covers the panes still waiting in m_free too, so they are right when a later split shows
    // them.
    for (CVideoWidget* pane : std::as_const(m_byHandle))
        pane->setKeepProportion(keep);
    m_keepProportion = keep;
}

// Unlike slot_setActiveWnd, this activates the new pane while m_active still names the old one,
// and it emits activeWnd only on request. soundWndChanged goes out last in both, with a null
// previous handle the first time.
void CVideoWnd::SetActiveWnd(void* handle, bool notify)
{
    if (handle == m_active || !m_byHandle.contains(handle))
        return;
    CVideoWidget* now = m_byHandle.value(handle);
    CVideoWidget* before = m_byHandle.value(m_active);
    void* previous = m_active;
    now->OnActive(true, false);
    m_active = handle;
    if (notify)
        emit activeWnd(now->paneIndex());
    if (before)
        before->OnActive(false, false);
    emit soundWndChanged(previous, handle);
}

void CVideoWnd::SetActiveWnd(int index)
{
    // An index counts only once its pane is attached; panes made ahead cannot be activated this
    // way.
    if (index >= 0 && index < m_attachedCount)
        SetActiveWnd(m_attached[index]->wndHandle(), false);
}

void CVideoWnd::ActiveNext(bool)
{
    CVideoWindow* current = page();
    // With one pane enlarged the next one is hidden, so the active pane stays.
    if (!current || current->showMode() == 2 || m_byHandle.isEmpty())
        return;
    CVideoWidget* pane = m_byHandle.value(m_active);
    if (!pane)
        pane = m_byHandle.first();
    int next = pane->paneIndex() + 1;
    // Wraps within the split: with 4 shown, pane 3 is followed by pane 0.
    if (next >= m_shown)
        next = 0;
    SetActiveWnd(getWndHandle(next), true);
}

void CVideoWnd::slot_setActiveWnd(void* handle)
{
    if (handle == m_active || !m_byHandle.contains(handle))
        return;
    CVideoWidget* now = m_byHandle.value(handle);
    CVideoWidget* before = m_byHandle.value(m_active);
    void* previous = m_active;
    // Stored before OnActive, so a nested call with the same handle returns at the check above.
    m_active = handle;
    now->OnActive(true, true);
    if (before)
        before->OnActive(false, false);
    emit activeWnd(now->paneIndex());
    emit soundWndChanged(previous, handle);
}

void CVideoWnd::slot_OnWndBtnClicked(void* handle, Btn_Type_EX button)
{
    if (button == Btn_Audio) {
        // Toggled before the signal, so receivers that ask the pane see the new state.
        if (CVideoWidget* pane = getWidget(handle))
            pane->setAudioOn(!pane->isAudioOn());
    }
    emit wndBtnClicked(handle, button);
}

void CVideoWnd::slot_dbWndClick(void* handle)
{
    CVideoWindow* current = page();
    if (!current)
        return;
    bool autoStream = false;
    const QString path = CMainIni::userConfigPath();
    // Read at each double click, so a changed setting counts from the next one; without a path it
    // stays off.
    if (!path.isEmpty())
        autoStream = QSettings(path, QSettings::IniFormat).value(QStringLiteral("Monitor/AutoStream"), false).toBool();
    // Switched first, because the signal carries the resulting mode: 2 for one pane alone, 0 for
    // the split.
    current->changeShowMode(handle);
    if (autoStream)
        emit sig_DoubleClickChangedStreamType(handle, current->showMode());
}

void CVideoWnd::slot_OnRightMouseClick(void* handle) { emit sig_OnRightMouseClick(handle); }

void CVideoWnd::slot_ColorBtnClicked()
{
    if (m_color) {
        m_color->show();
        m_color->raise();
    }
}

void CVideoWnd::slot_PtzBtnClicked()
{
    if (m_ptz) {
        m_ptz->show();
        m_ptz->raise();
    }
}

void CVideoWnd::slot_OnChangeProtortion(void* handle, int choice)
{
    CVideoWidget* pane = getWidget(handle);
    if (!pane)
        return;
    switch (choice) {
    case 0:
        pane->setUseRealRatio(false);
        // fitRect reads 0.0 as no ratio and fills the whole room.
        pane->setAspectRatio(0.0);
        break;
    case 1:
        pane->setUseRealRatio(true);
        // No fixed ratio is set here, as the ratio comes from the picture size given to
        // onRealResolutionChanged.
        break;
    case 2:
        pane->setUseRealRatio(false);
        pane->setAspectRatio(4.0 / 3.0);
        break;
    case 3:
        pane->setUseRealRatio(false);
        pane->setAspectRatio(16.0 / 9.0);
        break;
    default:
        break;
    }
}

void CVideoWnd::onRealResolutionChanged(int index, int width, int height)
{
    // Guards the division below. An index may pass here while its pane is still in m_free; value()
    // then gives null and nothing happens.
    if (height == 0 || index < 0 || index >= m_created)
        return;
    if (CVideoWidget* pane = m_attached.value(index))
        pane->setRealRatio(double(width) / double(height));
}
