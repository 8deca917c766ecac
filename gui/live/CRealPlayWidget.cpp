/*
 * Runs one live page, which owns a block of 64 window numbers starting at its window base.
 * Requests from the device tree, the panes and the tool panel arrive as signals and become calls
 * to the shared logic or the client library, mostly aimed at the active window. That window is a
 * number across all pages, so it is the base plus the pane and is pulled back into the block
 * whenever it strays. Split changes from the panel, a saved view or a tour pass through one signal
 * to the display. Showing and hiding the page switches drawing for its windows.
 */
#include "CRealPlayWidget.h"

#include "CAddViewProjectDlg.h"
#include "CDeviceTreeWidget.h"
#include "CDisplayWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CSystemState.h"
#include "LocalText.h"
#include "CVToolBtnPanel.h"
#include "CVideoWnd.h"
#include "FancyMessageBox.h"
#include "KessaClient.h"
#include "Skin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

// The tool panel receives the length as a separate 9, so a change to this list must change that
// number too.
const int CRealPlayWidget::kSplits[9] = {1, 4, 6, 8, 9, 16, 25, 36, 64};

// The children are made first and connected afterwards, so nothing they emit while being set up
// reaches the page's slots. The active window starts at the first pane of the block.
CRealPlayWidget::CRealPlayWidget(int windowBase, QWidget* parent)
    : CDropWidget(parent)
    , m_windowBase(windowBase)
    , m_activeWindow(windowBase)
{
    setObjectName(QStringLiteral("MainWidget_CRealPlayWidget"));
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(3, 3, 3, 3);
    main->setSpacing(0);

    auto* videoColumn = new QVBoxLayout;
    videoColumn->setContentsMargins(0, 0, 0, 0);
    videoColumn->setSpacing(0);
    m_display = new CDisplayWidget(this, 0, m_windowBase, 4);
    m_display->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    m_display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_display->setWindowMode(4);
    // The rest of the 64 panes are made while the page waits for the
    // operator: the first switch to 64 then only lays them out.
    m_display->videoWnd()->buildAheadWhenIdle();
    videoColumn->addWidget(m_display);
    auto* tools = new QGridLayout;
    m_panel = new CVToolBtnPanel(kSplits, 9, this, false);
    m_panel->setObjectName(QStringLiteral("VToolBtnPanel"));
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_panel->setMaximumHeight(50);
    m_state = new CSystemState(this);
    tools->addWidget(m_state, 0, 0, 3, 3);
    tools->addWidget(m_panel, 1, 4, 1, 8);
    videoColumn->addLayout(tools);
    main->addLayout(videoColumn);

    auto* treeColumn = new QHBoxLayout;
    treeColumn->setContentsMargins(0, 0, 0, 0);
    treeColumn->setSpacing(0);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("ToggleButton"));
    m_toggle->setCheckable(true);
    m_toggle->setFixedWidth(9);
    m_toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_toggle->setToolTip(tr("Toggle"));
    QIcon toggleIcon;
    // The button starts unchecked with the tree shown, so the Off picture belongs to the open tree
    // and the On picture to the hidden one.
    toggleIcon.addFile(skinPath() + QStringLiteral("/icons/PanelLeftArrow.png"), QSize(9, 192), QIcon::Normal, QIcon::On);
    toggleIcon.addFile(skinPath() + QStringLiteral("/icons/PanelRightArrow.png"), QSize(9, 192), QIcon::Normal, QIcon::Off);
    m_toggle->setIcon(toggleIcon);
    m_toggle->setIconSize(QSize(9, 192));
    treeColumn->addWidget(m_toggle);
    m_tree = new CDeviceTreeWidget(this, 0);
    m_tree->setMinimumSize(200, 200);
    m_tree->setMaximumSize(200, 65535);
    m_tree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    treeColumn->addWidget(m_tree);
    main->addLayout(treeColumn);

    CGlobalLogic* logic = CGlobalLogic::Instance();
    connect(m_tree, &CDeviceTreeWidget::realPlay, this, &CRealPlayWidget::onRealPlay);
    // A stream change in a pane takes the same path as a play request from the tree; the source
    // argument tells onRealPlay how to treat it.
    connect(m_display, &CDisplayWidget::changeStream, this, &CRealPlayWidget::onRealPlay);
    connect(m_tree, &CDeviceTreeWidget::stopRealPlay, this, &CRealPlayWidget::onStopRealPlay);
    connect(m_tree, &CDeviceTreeWidget::playDevice, this, &CRealPlayWidget::onPlayDevice);
    connect(m_tree, &CDeviceTreeWidget::stopDevice, this, &CRealPlayWidget::onStopDevice);
    connect(m_tree, &CDeviceTreeWidget::rebootDevice, this, &CRealPlayWidget::onRebootDevice);
    connect(m_tree, &CDeviceTreeWidget::synDeviceTime, this, &CRealPlayWidget::onSynDeviceTime);
    connect(m_tree, &CDeviceTreeWidget::syncDeviceTimeByGroup, this, &CRealPlayWidget::onSyncDeviceTimeByGroup);
    connect(m_tree, &CDeviceTreeWidget::talk, this, &CRealPlayWidget::onTalk);
    connect(m_tree, &CDeviceTreeWidget::removeGroup, this, &CRealPlayWidget::onRemoveGroup);
    connect(m_tree, &CDeviceTreeWidget::doubleClickedView, this, &CRealPlayWidget::onPlayView);
    connect(m_display, &CDisplayWidget::activeWnd, this, &CRealPlayWidget::onActiveWnd);
    connect(m_display, &CDisplayWidget::stopVideo, this, &CRealPlayWidget::onStopVideo);
    connect(m_display, &CDisplayWidget::ptzControl, this, &CRealPlayWidget::onPTZControl);
    connect(m_display, &CDisplayWidget::cruiseControl, this, &CRealPlayWidget::onCruiseControl);
    connect(m_panel, &CVToolBtnPanel::triggerFunction, this, &CRealPlayWidget::onTriggerFunction);
    connect(logic, &CGlobalLogic::updateRecordStatus, this, &CRealPlayWidget::onUpdateRecordStatus);
    connect(m_toggle, &QToolButton::clicked, this, &CRealPlayWidget::onToggleDeviceTree);
    // This signal is the page's single way into the display's split: the panel, onPlayView and a
    // running tour all emit it.
    connect(this, &CRealPlayWidget::emitChangeWindowMode, m_display, &CDisplayWidget::changeWindowMode);
    connect(this, &CRealPlayWidget::emitMaximizeWindow, m_display, &CDisplayWidget::onShowFullScreen);
    connect(this, &CRealPlayWidget::emitUpdateTourStatus, m_panel, &CVToolBtnPanel::updateTourStatus);
    connect(this, &CRealPlayWidget::emitSelectDeviceChannel, m_tree, &CDeviceTreeWidget::onSelectDeviceChannel);
    connect(m_display, &CDisplayWidget::gotoFunctionWidget, this, &CRealPlayWidget::emitGotoFunctionWidget);
    connect(m_panel, &CVToolBtnPanel::changeWindowMode, this, &CRealPlayWidget::emitChangeWindowMode);
    connect(logic, &CGlobalLogic::showVideoRsp, m_display, &CDisplayWidget::onOpenVideo);
    connect(logic, &CGlobalLogic::closeVideoRsp, m_display, &CDisplayWidget::onCloseVideo);
    connect(logic, &CGlobalLogic::resolutionChanged, m_display, &CDisplayWidget::changeRealResolution);
    // The application state keeps every page's split current.
    connect(m_display, &CDisplayWidget::changeWindowMode, this, &CRealPlayWidget::noteSplit);
    connect(m_display, &CDisplayWidget::setWndModeNum, this, &CRealPlayWidget::noteSplit);
    if (pageIndex() < CGlobalData::kLivePages) {
        CGlobalData::Instance()->setLivePageOpen(pageIndex(), true);
        // The split of 4 was set before the connections above existed, so it is recorded once by
        // hand.
        noteSplit();
    }
}

// The page goes with its window at the program's end, after the window's
// close has recorded which pages are in use; the layout file is written
// after that, so the page leaves the flag as recorded.
CRealPlayWidget::~CRealPlayWidget() = default;

void CRealPlayWidget::noteSplit()
{
    // A page with an index outside the recorded range leaves the application state alone.
    if (pageIndex() >= 0 && pageIndex() < CGlobalData::kLivePages)
        CGlobalData::Instance()->setLivePageWindowMode(pageIndex(), getWindowMode());
}

int CRealPlayWidget::getWindowMode() const { return m_display->getWindowMode(); }

void CRealPlayWidget::setWindowMode(int panes)
{
    m_display->setWindowMode(panes);
    noteSplit();
}

// Picks the stream for a preview. Source 1 keeps the requested stream, and so does a configuration
// without AutoStream. Otherwise up to 4 panes give stream 0 and 9 or more give stream 1. Between
// them the first pane of the block gets 0 and the others 1: with a split of 6 and base 64, active
// window 64 gives 0 and window 66 gives 1.
int CRealPlayWidget::chooseStream(int requested, int source) const
{
    if (source == 1)
        return requested;
    // The setting is read at each request, so a change applies to the next preview without
    // rebuilding the page.
    const QString path = CMainIni::userConfigPath();
    if (path.isEmpty() || !QSettings(path, QSettings::IniFormat).value(QStringLiteral("Monitor/AutoStream"), false).toBool())
        return requested;
    const int shown = getWindowMode();
    if (shown <= 4)
        return 0;
    if (shown < 9 && m_activeWindow == m_windowBase)
        return 0;
    return 1;
}

// Keeps the rule that the active window lies in this page's block. With base 64 the numbers 64 to
// 127 stay, while 128 or 3 falls back to 64. Without it, play and PTZ commands could go to another
// page's window.
void CRealPlayWidget::keepActiveInBlock()
{
    if (m_activeWindow < m_windowBase || m_activeWindow >= m_windowBase + 64)
        m_activeWindow = m_windowBase;
}

void CRealPlayWidget::onRealPlay(long deviceId, int channel, int stream, int source)
{
    // The stream is chosen before anything is started because the choice depends on the window
    // that is active now; activeNext may change it below.
    stream = chooseStream(stream, source);
    CGlobalLogic* logic = CGlobalLogic::Instance();
    // The channel is stopped by device and channel rather than by window, so a picture of it in
    // another pane ends before it starts here.
    logic->stopPreview(deviceId, channel);
    const int result = logic->startPreview(deviceId, channel, m_activeWindow, stream);
    // The selection moves on only after a successful start, so that several channels can be opened
    // one after another. After a failure the next attempt uses the same pane, and source 1 leaves
    // the selection where it is.
    if (source != 1 && result > 0)
        m_display->activeNext();
}

void CRealPlayWidget::onStopRealPlay(long deviceId, int channel) { CGlobalLogic::Instance()->stopPreview(deviceId, channel); }

// Ends what the device is playing before its channels are started again from the active window.
// The split and the base go along to describe this page, and the stream is passed as requested,
// without chooseStream.
void CRealPlayWidget::onPlayDevice(long deviceId, int stream)
{
    const int shown = getWindowMode();
    CGlobalLogic* logic = CGlobalLogic::Instance();
    logic->stopDevice(deviceId);
    logic->playDevice(deviceId, m_activeWindow, shown, stream, m_windowBase);
}

void CRealPlayWidget::onStopDevice(long deviceId) { CGlobalLogic::Instance()->stopDevice(deviceId); }

// Shared gate for the reboot and both time commands. It tells the operator about a refusal itself,
// so the callers simply return.
bool CRealPlayWidget::mayConfigureDevices()
{
    // The tree offers device-changing commands to everyone; only the device
    // configuration right may use them.
    if (Kessa_Client_GetUserPower(3) > 0)
        return true;
    FancyMessageBox::showMessage(tr("No Power!"));
    return false;
}

// The right is checked before the device is looked up or the operator is asked, so a user without
// it never sees the question. A device that cannot be read ends the action quietly.
void CRealPlayWidget::onRebootDevice(long deviceId)
{
    if (!mayConfigureDevices())
        return;
    Kessa_DeviceInfo device;
    std::memset(&device, 0, sizeof device);
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &device) <= 0)
        return;
    // The field size is passed so that the reading is bounded by the array.
    const QString name = LocalText::read(device.Name, int(sizeof device.Name));
    // The answer is the button's position, so 0 is Yes and everything else cancels the restart.
    if (CMessageBox::question(this, tr("Prompt"), tr("Are you sure to restart device:") + name + QStringLiteral(" ?"),
                              tr("Yes"), tr("No"))
        != 0)
        return;
    const int result = Kessa_Client_RebootDevice(int(deviceId));
    if (result < 0)
        FancyMessageBox::showMessage(CGlobalLogic::errorString(result));
}

void CRealPlayWidget::onSynDeviceTime(long deviceId)
{
    if (!mayConfigureDevices())
        return;
    const int result = Kessa_Client_SycDeviceTime(int(deviceId));
    if (result < 0)
        FancyMessageBox::showMessage(CGlobalLogic::errorString(result));
}

// Walks the group with a first and next pair that refills the same structure, and stops at the
// first result of zero or less. The result of each sync is not looked at, so one device that
// refuses does not keep the others from being set.
void CRealPlayWidget::onSyncDeviceTimeByGroup(long groupId)
{
    if (!mayConfigureDevices())
        return;
    Kessa_DeviceInfo device;
    std::memset(&device, 0, sizeof device);
    CGlobalLogic* logic = CGlobalLogic::Instance();
    for (int r = logic->getFirstDevice(&device, groupId); r > 0; r = logic->getNextDevice(&device, groupId))
        Kessa_Client_SycDeviceTime(device.ID);
}

// Works as a switch with at most one talk at a time, where -1 means none. If device 5 is talking,
// a request for 5 only ends it, while a request for 7 ends 5 and then starts 7.
void CRealPlayWidget::onTalk(long deviceId)
{
    CGlobalData* data = CGlobalData::Instance();
    const long current = data->getTalkDeviceId();
    if (current != -1) {
        // The talk ends even when the device's state went with the device.
        Kessa_Client_StopTalk(int(current));
        if (sDeviceState* state = data->findDeviceState(current))
            state->talking = 0;
        // Cleared before the return below, otherwise the next request for this device would stop a
        // talk that has already ended.
        data->setTalkDeviceId(-1);
        if (deviceId == current)
            return;
    }
    // A device without a state starts no talk, and the stored id stays -1.
    if (sDeviceState* state = data->findDeviceState(deviceId)) {
        Kessa_Client_StartTalk(int(deviceId));
        state->talking = 1;
        data->setTalkDeviceId(deviceId);
    }
}

// Removing a group needs right 4, not the right 3 that mayConfigureDevices tests.
void CRealPlayWidget::onRemoveGroup(long groupId)
{
    // The tree offers Remove to everyone; only the device manager right may.
    if (Kessa_Client_GetUserPower(4) <= 0) {
        FancyMessageBox::showMessage(tr("No Power!"));
        return;
    }
    CGlobalLogic::Instance()->removeGroup(int(groupId));
}

// Replaces everything on the page with a saved view. The view is read first, so a failed read
// leaves the current pictures running. Then the whole block is stopped, the split is changed and
// the saved channels are started.
void CRealPlayWidget::onPlayView(int viewId)
{
    Kessa_ViewProjectInfo view;
    std::memset(&view, 0, sizeof view);
    if (CGlobalLogic::Instance()->getViewProject(viewId, &view) < 1) {
        FancyMessageBox::showMessage(tr("Read view info error"));
        return;
    }
    CGlobalLogic* logic = CGlobalLogic::Instance();
    for (int i = 0; i < 64; ++i)
        logic->stopPreviewByWnd(m_windowBase + i);
    // The display lives in the same thread and is called directly, so its split is already changed
    // when the loop below starts previews.
    emit emitChangeWindowMode(view.WindowMode);
    for (int i = 0; i < KESSA_PROJECT_WINDOWS; ++i) {
        const Kessa_ProjectWindow& w = view.windows[i];
        // A view may have gaps; an unused entry leaves its pane empty, and the later ones keep
        // their own positions.
        if (!w.isValid)
            continue;
        // The block is already clear, but the channel may still be playing in a window outside it.
        logic->stopPreview(w.DeviceID, w.Channel);
        logic->startPreview(w.DeviceID, w.Channel, m_windowBase + i, w.Stream);
    }
}

// The display reports a pane number within the page, so the base is added: pane 3 on a page with
// base 64 is window 67.
void CRealPlayWidget::onActiveWnd(int pane)
{
    m_activeWindow = m_windowBase + pane;
    keepActiveInBlock();
    const int key = m_display->paneChannelKey(pane);
    // The key holds the device id in its low 24 bits and the channel in the top 8. Key 0x02000005
    // selects channel 2 of device 5, and a key of zero or less leaves the tree's selection alone.
    // The unsigned cast makes the shift fill with zeros.
    if (key > 0)
        emit emitSelectDeviceChannel(key & 0xFFFFFF, int(unsigned(key) >> 24));
}

// Here the number already includes the base, unlike the one in onActiveWnd, so it is used as it
// comes.
void CRealPlayWidget::onStopVideo(int window)
{
    m_activeWindow = window;
    keepActiveInBlock();
    CGlobalLogic::Instance()->stopPreviewByWnd(window);
}

// Translates panel codes into client commands. Codes 0 to 13 keep their number and turn the press
// state round; the others go through the table and keep their parameter, so code 14 with preset 5
// becomes command 19 with value 5. Both outputs are written only when the result is true.
bool CRealPlayWidget::ptzCommandFor(int code, int param, int* command, int* value)
{
    if (code >= 0 && code <= 13) {
        // Pressed starts the movement (0), released stops it (1).
        *command = code;
        *value = param != 0 ? 0 : 1;
        return true;
    }
    static const struct { int code; int command; } table[] = {
        {14, 19}, {15, 17}, {16, 18}, {17, 28}, {18, 29}, {19, 26}, {20, 27}, {21, 30}};
    for (const auto& row : table)
        if (row.code == code) {
            *command = row.command;
            *value = param;
            return true;
        }
    return false;
}

void CRealPlayWidget::onPTZControl(int code, int param)
{
    // Speed is only remembered here and goes out with each later command. Nothing is sent, so
    // moving the slider does not change a movement already under way.
    if (code == 24) {
        m_ptzSpeed = param;
        return;
    }
    int command = -1;
    int value = 0;
    // The command addresses the active window rather than a device, so selecting a pane decides
    // which camera moves. Unknown codes are dropped.
    if (ptzCommandFor(code, param, &command, &value))
        Kessa_Client_SendPTZCommand(m_activeWindow, command, m_ptzSpeed, value);
}

void CRealPlayWidget::onCruiseControl(int code, int cruise, int preset, int stay)
{
    // Three numbers share one parameter: the cruise from bit 0, the preset from bit 8 and the stay
    // time from bit 16. Cruise 2, preset 5 and stay 10 give 2 + 1280 + 655360 = 656642. Cruise and
    // preset must each fit in 8 bits, which the panel's limits of 32 and 255 ensure.
    onPTZControl(code, cruise | preset << 8 | stay << 16);
}

// Function 0 asks for full screen, 1 saves the page as a view and 2 starts or stops the tour.
void CRealPlayWidget::onTriggerFunction(int function)
{
    CGlobalLogic* logic = CGlobalLogic::Instance();
    if (function == 0) {
        emit emitMaximizeWindow(true);
    } else if (function == 1) {
        // The dialog has no parent to free it, so it is deleted by hand once exec returns.
        auto* dialog = new CAddViewProjectDlg(nullptr);
        connect(dialog, &CAddViewProjectDlg::viewSaved, this, &CRealPlayWidget::onViewSaved);
        dialog->exec();
        delete dialog;
    } else if (function == 2) {
        // The client library knows one tour for the whole program, so this page may stop a tour
        // that another page started. The shared tourPage tells which page follows the tour's split
        // changes.
        if (Kessa_Client_IsTouring() > 0) {
            const int result = Kessa_Client_StopTour();
            // The null slot removes every connection of this signal to that page; otherwise it
            // would go on changing its split with later tours.
            if (logic->tourPage)
                disconnect(logic, &CGlobalLogic::tourChangeWindowMode, logic->tourPage, nullptr);
            logic->tourPage = nullptr;
            // A failed stop reports the tour as still running, so the button keeps matching the
            // real state.
            emit emitUpdateTourStatus(result <= 0);
        } else if (Kessa_Client_GetTourProjectsCount() == 0) {
            FancyMessageBox::showMessage(tr("No tour projects"));
            emit emitUpdateTourStatus(false);
        } else {
            const int result = Kessa_Client_StartTour(m_windowBase);
            // Dropping the earlier follower first also covers this same page, which would
            // otherwise be connected twice and handle each split change twice.
            if (logic->tourPage)
                disconnect(logic, &CGlobalLogic::tourChangeWindowMode, logic->tourPage, nullptr);
            logic->tourPage = this;
            connect(logic, &CGlobalLogic::tourChangeWindowMode, this, &CRealPlayWidget::emitChangeWindowMode);
            emit emitUpdateTourStatus(result > 0);
        }
    }
}

void CRealPlayWidget::onViewSaved(const QString& name)
{
    // The converted name is a temporary that lives until the end of this statement, so the pointer
    // is valid during the call but must not be kept by it.
    const int result =
        CGlobalLogic::Instance()->createViewProject(name.toLocal8Bit().constData(), m_windowBase, getWindowMode());
    if (result > 0)
        FancyMessageBox::showMessage(tr("View is added success"));
    else if (result == -23)
        FancyMessageBox::showMessage(tr("Edd view error,no video"));
    else if (result == -33)
        FancyMessageBox::showMessage(tr("Edd view error,name is exist"));
}

void CRealPlayWidget::onUpdateRecordStatus(long deviceId, int channel, int window, bool recording)
{
    m_display->setChannelRecordButtons(deviceId, channel, window, recording);
}

// isHidden looks at the tree's own flag, whereas isVisible would also be false when only the page
// around it is hidden.
void CRealPlayWidget::onToggleDeviceTree() { m_tree->setVisible(m_tree->isHidden()); }

void CRealPlayWidget::showEvent(QShowEvent* event)
{
    CDropWidget::showEvent(event);
    keepActiveInBlock();
    // Only the panes of the split draw.
    CGlobalLogic* logic = CGlobalLogic::Instance();
    logic->setPlayRenderStatus(m_windowBase, m_windowBase + getWindowMode(), 1);
    // The two calls divide the block at the split: with base 64 and 9 panes the first ends at 73,
    // where the second begins and runs to 128.
    logic->setPlayRenderStatus(m_windowBase + getWindowMode(), m_windowBase + 64, 0);
}

// Turns drawing off for the whole block whatever the split. The previews themselves are not
// stopped here, so showEvent only has to turn drawing on again.
void CRealPlayWidget::hideEvent(QHideEvent* event)
{
    CDropWidget::hideEvent(event);
    CGlobalLogic::Instance()->setPlayRenderStatus(m_windowBase, m_windowBase + 64, 0);
}
