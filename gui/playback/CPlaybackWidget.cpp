/*
 * Joins the search forms, the video panes, the two record panels and the tool strip into one page,
 * with CGlobalLogic doing the actual playback. A search stops playback, empties the panels and
 * sends the queries; the records found reach both panels, and m_current, the panel of the chosen
 * mode, handles the play controls. Panes count from 0 within the page, while CGlobalLogic knows
 * them as windows, m_windowBase plus the pane, in a range of 64. Mixing the two numbers up would
 * address another page's window whenever the base is not 0.
 */
#include "CPlaybackWidget.h"

#include "CDisplayWidget.h"
#include "CGlobalLogic.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordTime.h"
#include "CPlaybackSearchDevice.h"
#include "CPlaybackSearchLocal.h"
#include "CPlaybackToolBtnPanel.h"
#include "FancyMessageBox.h"
#include "LocalText.h"
#include "PlaybackTypes.h"
#include "Skin.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <cstring>

namespace {

// Makes a bar 9 pixels thick that stretches along its other direction. The arrow follows the check
// state, so the callers need to connect nothing but toggled.
QToolButton* toggleStrip(QWidget* parent, bool vertical)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("ToggleButton"));
    b->setCheckable(true);
    b->setToolTip(QObject::tr("Toggle"));
    QIcon icon;
    const QString skin = skinPath();
    if (vertical) {
        b->setFixedWidth(9);
        b->setIconSize(QSize(9, 192));
        icon.addFile(skin + QStringLiteral("/icons/PanelLeftArrow.png"), QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(skin + QStringLiteral("/icons/PanelRightArrow.png"), QSize(), QIcon::Normal, QIcon::On);
    } else {
        b->setFixedHeight(9);
        b->setIconSize(QSize(192, 9));
        icon.addFile(skin + QStringLiteral("/icons/PanelDownArrow.png"), QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(skin + QStringLiteral("/icons/PanelUpArrow.png"), QSize(), QIcon::Normal, QIcon::On);
    }
    b->setIcon(icon);
    b->setSizePolicy(vertical ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                     vertical ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    return b;
}

} // namespace

CPlaybackWidget::CPlaybackWidget(int windowBase, QWidget* parent)
    : CDropWidget(parent)
    , m_windowBase(windowBase)
    , m_activeWindow(windowBase)
{
    // Registered so that signals carrying records can also be delivered through a queued
    // connection, which has to copy its arguments by type.
    qRegisterMetaType<Kessa_RecordInfo>();
    qRegisterMetaType<QList<Kessa_RecordInfo>>();
    setObjectName(QStringLiteral("MainWidget_CPlaybackWidget"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TabSearchRecord"));
    m_tabs->setFixedWidth(220);
    // Made without a parent because addTab hands them to the tab widget, which then owns them.
    m_deviceForm = new CPlaybackSearchDevice;
    m_localForm = new CPlaybackSearchLocal;
    m_tabs->addTab(m_deviceForm, tr("Device"));
    m_tabs->addTab(m_localForm, tr("Local"));

    m_display = new CDisplayWidget(this, 2, m_windowBase, 64);
    m_display->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    m_display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Four panes match the Split 4 entry the tool strip starts with; change both together.
    m_display->setWindowMode(4);

    m_slider = new QSlider(Qt::Horizontal, this);
    // The slider counts in thousandths, and onSeek passes positions on in the same unit. Seeking
    // hangs on the mouse events caught by the filter, not on valueChanged, which would also fire
    // when playback itself moves the handle.
    m_slider->setRange(0, 1000);
    m_slider->installEventFilter(this);

    m_toolBar = new CPlaybackToolBtnPanel(this);
    m_toolBar->setFixedHeight(52);
    m_fileList = new CPlaybackRecordList(m_windowBase, this);
    m_fileList->setFixedHeight(100);
    m_timeList = new CPlaybackRecordTime(m_windowBase, this);
    m_timeList->setFixedHeight(100);
    // File mode is entry 0 of the mode box, so the file list is in charge at the start.
    m_current = m_fileList;

    m_searchToggle = toggleStrip(this, true);
    m_recordToggle = toggleStrip(this, false);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addWidget(m_display, 0, 0);
    layout->addWidget(m_slider, 1, 0);
    layout->addWidget(m_toolBar, 2, 0);
    // The vertical strip and the tabs span six rows. The record panels have rows 4 and 5, but at
    // most one is shown, and a hidden one takes no space.
    layout->addWidget(m_searchToggle, 0, 1, 6, 1);
    layout->addWidget(m_recordToggle, 3, 0);
    layout->addWidget(m_fileList, 4, 0);
    layout->addWidget(m_timeList, 5, 0);
    layout->addWidget(m_tabs, 0, 2, 6, 1);
    m_fileList->hide();
    m_timeList->hide();

    CGlobalLogic* logic = CGlobalLogic::Instance();
    // The two strips work in opposite senses: checked hides the search tabs, but checked shows the
    // record panel. That lets the forms open the panel below by passing noticeHasSelectedChannels
    // straight to setChecked.
    connect(m_searchToggle, &QToolButton::toggled, m_tabs, &QWidget::setHidden);
    connect(m_recordToggle, &QToolButton::toggled, this, &CPlaybackWidget::onToggleRecordPannel);
    connect(m_display, &CDisplayWidget::activeWnd, this, &CPlaybackWidget::onActiveWnd);
    connect(m_display, &CDisplayWidget::activeWnd, m_timeList, &CPlaybackRecordTime::onChangeCurrentItem);
    connect(this, &CPlaybackWidget::preSearchRecord, m_fileList, &CPlaybackRecordList::onClearRecordList);
    connect(this, &CPlaybackWidget::preSearchRecord, m_timeList, &CPlaybackRecordTime::onClearRecordList);
    connect(m_localForm, &CPlaybackSearchLocal::noticeHasSelectedChannels, m_recordToggle, &QToolButton::setChecked);
    connect(m_deviceForm, &CPlaybackSearchDevice::noticeHasSelectedChannels, m_recordToggle,
            &QToolButton::setChecked);
    connect(m_localForm, &CPlaybackSearchLocal::preSearchRecord, this,
            &CPlaybackWidget::onSearchRecord_CloseAllPlayBack);
    connect(m_deviceForm, &CPlaybackSearchDevice::preSearchRecord, this,
            &CPlaybackWidget::onSearchRecord_CloseAllPlayBack);
    connect(m_deviceForm, &CPlaybackSearchDevice::isDownloading, m_fileList, &CPlaybackRecordList::onIsDownloading);
    connect(m_deviceForm, &CPlaybackSearchDevice::recordTypeSearch, m_fileList,
            &CPlaybackRecordList::onRecordTypeSearch);
    connect(m_deviceForm, &CPlaybackSearchDevice::recordTypeSearch, m_timeList,
            &CPlaybackRecordTime::onRecordTypeSearch);
    connect(m_localForm, &CPlaybackSearchLocal::queryRecord, this, &CPlaybackWidget::onQueryLocalRecord);
    connect(m_deviceForm, &CPlaybackSearchDevice::queryRecord, this, &CPlaybackWidget::onQueryDeviceRecord);
    // Results go to both panels, not just the visible one, so switching between file and time mode
    // needs no new search.
    connect(logic, &CGlobalLogic::recordSearched, m_fileList, &CPlaybackRecordList::onRecordSearched);
    connect(logic, &CGlobalLogic::recordSearched, m_timeList, &CPlaybackRecordTime::onRecordSearched);
    connect(m_fileList, &CPlaybackRecordList::playAlarmRecord, this, &CPlaybackWidget::onPlaybackAlarmRecord);
    connect(m_fileList, &CPlaybackRecordList::playRecords, this, &CPlaybackWidget::onPlaybackRecordsByFile);
    connect(m_timeList, &CPlaybackRecordTime::playRecords, this, &CPlaybackWidget::onPlaybackRecordsByTime);
    connect(m_timeList, &CPlaybackRecordTime::currentItemChanged, this, &CPlaybackWidget::onActiveWnd);
    connect(m_tabs, &QTabWidget::currentChanged, m_fileList, &CPlaybackRecordList::onGetRecordSource);
    // playbackStoped is overloaded, so the wanted signature has to be spelled out.
    connect(logic, qOverload<bool, long, int, int>(&CGlobalLogic::playbackStoped), this,
            &CPlaybackWidget::onStoped);
    // The strip's own signals act as relays here: the facade reports changes as they happen, and
    // the page sends the same looks when the active window changes.
    connect(logic, &CGlobalLogic::emitChangedStopedStyle, m_toolBar, &CPlaybackToolBtnPanel::emitChangedStopedStyle);
    connect(this, &CPlaybackWidget::emitChangedStopedStyle, m_toolBar,
            &CPlaybackToolBtnPanel::emitChangedStopedStyle);
    connect(logic, &CGlobalLogic::emitChangedPausedStyle, m_toolBar, &CPlaybackToolBtnPanel::emitChangedPausedStyle);
    connect(this, &CPlaybackWidget::emitChangedPausedStyle, m_toolBar,
            &CPlaybackToolBtnPanel::emitChangedPausedStyle);
    connect(logic, &CGlobalLogic::playbackSlowedSpeed, m_toolBar, &CPlaybackToolBtnPanel::onSlowedSpeed);
    connect(this, &CPlaybackWidget::playbackSlowedSpeed, m_toolBar, &CPlaybackToolBtnPanel::onSlowedSpeed);
    connect(logic, &CGlobalLogic::playbackFastedSpeed, m_toolBar, &CPlaybackToolBtnPanel::onFastedSpeed);
    connect(this, &CPlaybackWidget::playbackFastedSpeed, m_toolBar, &CPlaybackToolBtnPanel::onFastedSpeed);
    connect(logic, &CGlobalLogic::playbackTimePos, this, &CPlaybackWidget::onPlayTimeChanged);
    connect(m_toolBar, &CPlaybackToolBtnPanel::playOrPause, this, &CPlaybackWidget::onPlayOrPause);
    connect(m_toolBar, &CPlaybackToolBtnPanel::stop, this, &CPlaybackWidget::onStopBtnClicked);
    connect(m_toolBar, &CPlaybackToolBtnPanel::slow, this, &CPlaybackWidget::onSlowBtnClicked);
    connect(m_toolBar, &CPlaybackToolBtnPanel::fast, this, &CPlaybackWidget::onFastBtnClicked);
    connect(m_toolBar, &CPlaybackToolBtnPanel::emitPlayLocalFile, this, &CPlaybackWidget::onPlayLocalFile);
    connect(m_toolBar, &CPlaybackToolBtnPanel::emitChangeRecordPanelType, this,
            &CPlaybackWidget::onToggleRecordPanelType);
    connect(m_toolBar, &CPlaybackToolBtnPanel::emitChangeRecordPanelType, m_localForm,
            &CPlaybackSearchLocal::onChangeRecordPannelType);
    connect(m_toolBar, &CPlaybackToolBtnPanel::emitChangeRecordPanelType, m_deviceForm,
            &CPlaybackSearchDevice::onChangeRecordPannelType);
    connect(m_toolBar, &CPlaybackToolBtnPanel::changeWindowMode, m_display, &CDisplayWidget::changeWindowMode);
    connect(m_toolBar, &CPlaybackToolBtnPanel::changeSynPlayState, m_timeList,
            &CPlaybackRecordTime::onSynPlayStateChanged);
    connect(m_toolBar, &CPlaybackToolBtnPanel::emitMaximizeWindow, m_display, &CDisplayWidget::onShowFullScreen);
    connect(logic, &CGlobalLogic::openPlaybackRsp, m_display, &CDisplayWidget::onOpenVideo);
    connect(logic, &CGlobalLogic::closePlayBackRsp, m_display, &CDisplayWidget::onCloseVideo);
    connect(this, &CPlaybackWidget::emitclosePlayWnd, m_display, &CDisplayWidget::onCloseVideo);
    connect(m_fileList, &CPlaybackRecordList::playbackStoped, m_toolBar,
            &CPlaybackToolBtnPanel::emitChangedStopedStyle);
    connect(m_fileList, &CPlaybackRecordList::playbackPaused, m_toolBar,
            &CPlaybackToolBtnPanel::emitChangedPausedStyle);
    connect(m_display, &CDisplayWidget::setWndModeNum, m_toolBar, &CPlaybackToolBtnPanel::onSetWndModeNum);
}

// Makes a pane the active one and brings the slider, speed tips and play button into line with it.
// A pane of -1, meaning none, is raised to the first window: with a base of 64 it would give 63,
// which lies outside the page, and becomes 64. state starts at 0, so the slider and speed part is
// skipped unless the facade sets it to 3.
void CPlaybackWidget::onActiveWnd(int pane)
{
    m_activeWindow = qMax(m_windowBase, m_windowBase + pane);
    int state = 0;
    CGlobalLogic* logic = CGlobalLogic::Instance();
    const int status = logic->getPlayStatus(m_activeWindow, &state);
    if (state == 3) {
        if (status == 0) {
            m_slider->setValue(0);
        } else if (status == 1) {
            const int speed = logic->getPlaySpeed(m_activeWindow);
            if (speed > 0) {
                // Both tips get the same speed, since each slot knows its own half and clears its
                // suffix for the rest: 512 marks Slow with " X1/2" and leaves Fast plain.
                emit playbackFastedSpeed(speed);
                emit playbackSlowedSpeed(speed);
            }
        }
    }
    showActivePlayState();
    m_display->onActiveWnd(m_activeWindow - m_windowBase);
}

// Sets the play button and tips from the facade's status rather than from the last click. Status 1
// gives the Pause look, any other status the Play look.
void CPlaybackWidget::showActivePlayState()
{
    const int status = CGlobalLogic::Instance()->getPlaybackStatus(m_activeWindow);
    emit emitChangedPausedStyle(status != 1);
    // A window that plays nothing plays at no other speed than normal.
    if (status == 0) {
        emit playbackFastedSpeed(1024);
        emit playbackSlowedSpeed(1024);
    }
}

// StopPlayback takes the window number, unlike the slow, fast and play calls on the panel, which
// take the pane.
void CPlaybackWidget::onStopBtnClicked() { m_current->StopPlayback(m_activeWindow); }

// Handles starts as well as stops: stopped true closes the window's video, false shows the channel
// in it. With a base of 64, a start for window 70 goes to 70, while one for 130 falls outside 64
// to 127 and goes to the active window.
void CPlaybackWidget::onStoped(bool stopped, long deviceId, int channel, int window)
{
    if (stopped) {
        m_display->onCloseVideo(window);
        return;
    }
    // A start report names its window when it is one of ours; play by time
    // and Sync Play start panes that are not the active one.
    const int target = window >= m_windowBase && window < m_windowBase + 64 ? window : m_activeWindow;
    m_display->onOpenVideo(target, PlaybackTypes::channelKey(deviceId, channel));
}

// Status 0 and 3 lead to a new start by the current panel; any other status pauses or resumes what
// the window already has. The pane is taken before the start, because a successful one may change
// m_activeWindow.
void CPlaybackWidget::onPlayOrPause()
{
    const int status = CGlobalLogic::Instance()->getPlaybackStatus(m_activeWindow);
    const int pane = m_activeWindow - m_windowBase;
    if (status == 0 || status == 3) {
        m_current->onPlayRecord(pane);
        // The click flipped the button; a start moves on to the next pane,
        // a refusal leaves this one idle.
        showActivePlayState();
        return;
    }
    // Pausing and resuming both take the speed suffixes off the tips, 1024 being normal speed.
    emit playbackSlowedSpeed(1024);
    emit playbackFastedSpeed(1024);
    m_current->onPlayOrPause(pane);
}

void CPlaybackWidget::onSlowBtnClicked() { m_current->onPlaybackSlowed(m_activeWindow - m_windowBase); }
void CPlaybackWidget::onFastBtnClicked() { m_current->onPlaybackFasted(m_activeWindow - m_windowBase); }

// A position of -1 reports the end of playback in that window: its video is closed and the
// controls go back to idle. The return matters, since the time is not used in that case and -1 is
// no slider position.
void CPlaybackWidget::onPlayTimeChanged(long window, long position, long time)
{
    if (position == -1) {
        emit emitclosePlayWnd(int(window));
        emit emitChangedStopedStyle(true);
        emit emitChangedPausedStyle(true);
        m_slider->setValue(0);
        return;
    }
    // Where long has 32 bits, a late time arrives as a negative number; going through quint32
    // restores it, so -1 reads as 4294967295 seconds. The time list follows whichever window
    // reports, while the slider follows the active one and rests in time mode, where it is hidden.
    m_timeList->setItemCurrentTime(int(window - m_windowBase), QDateTime::fromSecsSinceEpoch(qint64(quint32(time))));
    if (m_slider->isVisible() && window == m_activeWindow)
        m_slider->setValue(int(position));
}

void CPlaybackWidget::onSeek(int position) { CGlobalLogic::Instance()->seekPlayback(m_activeWindow, position); }

// Plays the records in the active window and moves on to the next pane if that worked. Before the
// start, a channel already playing on the page refuses the whole list with a message. That check
// ends at the first record whose Source is 0, and playback then goes ahead.
void CPlaybackWidget::onPlaybackRecordsByFile(const QList<Kessa_RecordInfo>& records)
{
    for (const Kessa_RecordInfo& r : records) {
        if (r.Source == 0)
            break;
        if (m_display->isChannelPlaying(r.DeviceID, r.Channel)) {
            Kessa_DeviceInfo info;
            Kessa_InitDeviceInfo(&info);
            CGlobalLogic::Instance()->getDeviceInfo(r.DeviceID, &info);
            // Channels count from 0 inside and from 1 for the user, so channel 0 is shown as 1.
            FancyMessageBox::showMessage(tr("Device %1 channel %2 is playing, close this channel first please")
                                             .arg(LocalText::read(info.Name, sizeof info.Name))
                                             .arg(r.Channel + 1));
            return;
        }
    }
    // Kept before activeNext, which can change m_activeWindow through onActiveWnd; the time list
    // must mark the pane that really started.
    const int pane = m_activeWindow - m_windowBase;
    if (CGlobalLogic::Instance()->playbackByFile(m_activeWindow, records, QDateTime()) > 0) {
        m_display->activeNext(true);
        m_timeList->onPlayRecordsDirect(pane, records);
    }
}

// Starts at the record's own begin time and, unlike playing from the file list, stays on the same
// pane afterwards.
void CPlaybackWidget::onPlaybackAlarmRecord(const Kessa_RecordInfo& record)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(record.BeginTime);
    if (CGlobalLogic::Instance()->playbackByFile(m_activeWindow, {record}, start) > 0)
        m_timeList->onPlayRecordsDirect(m_activeWindow - m_windowBase, {record});
}

// The pane comes from the time list and need not be the active one, so several panes can be
// started in a row without moving the selection.
void CPlaybackWidget::onPlaybackRecordsByTime(int pane, const QList<Kessa_RecordInfo>& records,
                                              const QDateTime& start)
{
    CGlobalLogic::Instance()->playbackByFile(m_windowBase + pane, records, start);
}

// Wraps a bare path in a record so that a file from disk takes the same way as a searched one.
void CPlaybackWidget::onPlayLocalFile(const QString& path)
{
    Kessa_RecordInfo r;
    // Zeroing first gives the unset fields a defined value and ends the path: at most one byte
    // less than the field is copied, so the last byte stays 0.
    std::memset(&r, 0, sizeof r);
    const QByteArray bytes = path.toLocal8Bit();
    std::memcpy(r.FilePath, bytes.constData(), size_t(qMin(bytes.size(), int(sizeof r.FilePath) - 1)));
    // A local file's record carries the path length in its size word.
    r.FileSize = int32_t(path.size());
    CGlobalLogic::Instance()->playbackByFile(m_activeWindow, {r}, QDateTime());
}

// Acts on the current panel alone; the other one stays hidden until the mode changes.
void CPlaybackWidget::onToggleRecordPannel(bool shown) { m_current->setVisible(shown); }

// Swaps the panels but keeps the open or closed state: if the old panel was hidden, the new one
// stays hidden too. Visibility is therefore read before m_current is changed.
void CPlaybackWidget::onToggleRecordPanelType(int mode)
{
    const bool shown = m_current->isVisible();
    if (mode == 0) {
        if (shown) {
            m_timeList->hide();
            m_fileList->show();
        }
        m_slider->show();
        m_current = m_fileList;
    } else {
        if (shown) {
            m_fileList->hide();
            m_timeList->show();
        }
        m_slider->hide();
        m_current = m_timeList;
    }
}

void CPlaybackWidget::onQueryLocalRecord(long deviceId, int channel, const QDateTime& begin, const QDateTime& end,
                                         int type)
{
    CGlobalLogic::Instance()->queryLocalRecordByChannel(deviceId, channel, begin, end, type);
}

void CPlaybackWidget::onQueryDeviceRecord(long deviceId, int channel, const QDateTime& begin, const QDateTime& end,
                                          int type, int sequence)
{
    CGlobalLogic::Instance()->queryDeviceRecord(deviceId, channel, begin, end, type, sequence);
}

// Sixteen is the largest split the strip offers. Playback stops while the panels still hold their
// records, and they are emptied afterwards. These are direct calls within one thread, so all of it
// is done before the form sends its first query.
void CPlaybackWidget::onSearchRecord_CloseAllPlayBack()
{
    for (int i = 0; i < 16; ++i)
        m_current->StopPlayback(m_windowBase + i);
    emit preSearchRecord();
}

// Turns a click or drag on the slider into one seek, made on release. The filter sees the press
// before the slider does, so m_pressValue is the position before the click. The events are still
// passed on, so the slider behaves as usual.
bool CPlaybackWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_slider && event->type() == QEvent::MouseButtonPress)
        m_pressValue = m_slider->value();
    // A width of 0 would divide by zero below. With a width of 500, a release at x = 125 gives 125
    // / 500 * 1000 = 250.
    if (watched == m_slider && event->type() == QEvent::MouseButtonRelease && m_slider->width() > 0) {
        const double x = static_cast<QMouseEvent*>(event)->position().x();
        const int span = m_slider->maximum() - m_slider->minimum();
        // A release outside the slider seeks to its ends, never beyond.
        const int v = qBound(m_slider->minimum(), int(m_slider->minimum() + x / m_slider->width() * span),
                             m_slider->maximum());
        // The style may already have moved the handle on the press.
        if (v != m_slider->value() || v != m_pressValue) {
            m_slider->setValue(v);
            onSeek(v);
        }
    }
    return CDropWidget::eventFilter(watched, event);
}

// Turns rendering on for the panes on show and off for the rest of the range. With a base of 0 and
// four panes the calls are (0, 4, 1) and (4, 64, 0).
void CPlaybackWidget::showEvent(QShowEvent* event)
{
    CDropWidget::showEvent(event);
    const int n = m_display->getWindowMode();
    CGlobalLogic* logic = CGlobalLogic::Instance();
    logic->setPlayRenderStatus(m_windowBase, m_windowBase + n, 1);
    logic->setPlayRenderStatus(m_windowBase + n, m_windowBase + 64, 0);
}

// A hidden page gives up rendering for its whole range, but nothing is stopped here; showEvent
// turns it on again.
void CPlaybackWidget::hideEvent(QHideEvent* event)
{
    CDropWidget::hideEvent(event);
    CGlobalLogic::Instance()->setPlayRenderStatus(m_windowBase, m_windowBase + 64, 0);
}
