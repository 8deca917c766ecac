/*
 * Ties the device tree, the menu and the pages to the core. A selection sets the target,
 * m_deviceId and m_channel, which addresses requests and filters answers. For a get,
 * onGetDeviceConfig registers a block in m_pending and hands it to the core; onDeviceConfigUpdate
 * recognises the answer by the block's address, copies it to the page's buffer, emits it and frees
 * the block. Saves leave through onSaveDeviceConfig and their results return through
 * onDeviceConfigSaved.
 */
#include "CDeviceConfigWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStackedLayout>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "CAlarmOutputConfig.h"
#include "CDeviceConfigPages.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "cuartconfig.h"
#include "CMessageBox.h"
#include "ConfigTypeGui.h"
#include "FancyMessageBox.h"
#include "KessaClient.h"
#include "KessaConfigRecords.h"

namespace {

// Blocks the core may still write when the window goes: they are freed at
// process exit, after the core has stopped.
struct LeftBlocks {
    std::mutex mutex;
    std::vector<std::unique_ptr<char[]>> blocks;
};

LeftBlocks& leftBlocks()
{
    static LeftBlocks left;
    return left;
}

// A vendor outside this list sends the window back to the menu. The panel disables its boxes by
// the same list, so if the two differ, a page could stay open over a disabled menu.
bool configurableVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9;
}

}   // namespace

CDeviceConfigWidget::CDeviceConfigWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CDeviceConfigWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_tree = new CDeviceTreeWidget(this, 7);
    m_tree->setMinimumSize(200, 200);
    m_tree->setMaximumWidth(200);
    layout->addWidget(m_tree);
    m_stack = new QStackedLayout;
    layout->addLayout(m_stack);
    m_menu = new CDeviceConfigPanel(this);
    // The menu must be added first, because setCurrentIndex(0) is how this class returns to it.
    m_stack->addWidget(m_menu);
    for (const DeviceConfigPageRow& row : deviceConfigPageTable()) {
        QWidget* page = row.create(this);
        m_pages[row.functionId] = page;
        // An unstacked page is a child of the window with no place in a layout, so without hide()
        // it would appear on top of the other widgets as soon as the window is shown. It stays in
        // m_pages, where page() can find it.
        if (row.stacked)
            m_stack->addWidget(page);
        else
            page->hide();
    }

    // Qt calls slots in the order they were connected. The window's slot comes first in both
    // pairs, so m_deviceId and m_channel already hold the new target when the menu's slot asks for
    // the capability record.
    connect(m_tree, &CDeviceTreeWidget::channelClicked, this, &CDeviceConfigWidget::onBindDeviceChannel);
    connect(m_tree, &CDeviceTreeWidget::channelClicked, m_menu, &CDeviceConfigPanel::onBindDeviceChannel);
    connect(this, &CDeviceConfigWidget::bindDeviceChannel, this, &CDeviceConfigWidget::onBindDeviceChannel);
    connect(this, &CDeviceConfigWidget::bindDeviceChannel, m_menu, &CDeviceConfigPanel::onBindDeviceChannel);
    connect(m_menu, &CDeviceConfigPanel::functionSelected, this, &CDeviceConfigWidget::onFunctionSelected);

    if (CGlobalLogic* logic = CGlobalLogic::existing()) {
        connect(logic, &CGlobalLogic::deviceConfigUpdated, this, &CDeviceConfigWidget::onDeviceConfigUpdate);
        connect(logic, &CGlobalLogic::deviceConfigSaved, this, &CDeviceConfigWidget::onDeviceConfigSaved);
        connect(logic, &CGlobalLogic::updateDeviceDisconnectStatus, this,
                &CDeviceConfigWidget::onUpdateDeviceDisconnectStatus);
        connect(logic, &CGlobalLogic::updateDeviceUpgradeProgress, m_menu,
                &CDeviceConfigPanel::onUpdateDeviceUpgradeProgress);
        connect(logic, &CGlobalLogic::deviceConfigGetEncodeBitRateValue, this,
                &CDeviceConfigWidget::onDeviceConfigGetEncodeBitRateValue);
        connect(logic, &CGlobalLogic::getQualifiedRate, this, &CDeviceConfigWidget::onUpdateQualifiedRate);
        connect(logic, &CGlobalLogic::capturePictureByDeviceConfig, this,
                &CDeviceConfigWidget::onCapturePictureByDeviceConfig);
    }
}

CDeviceConfigWidget::~CDeviceConfigWidget()
{
    LeftBlocks& left = leftBlocks();
    std::lock_guard<std::mutex> lock(left.mutex);
    // The static store becomes the owner of each block. The keys of m_pending are raw pointers, so
    // the clear() below frees nothing.
    for (auto& p : m_pending)
        left.blocks.emplace_back(const_cast<char*>(p.first));
    m_pending.clear();
}

void CDeviceConfigWidget::selectDevice(long deviceId)
{
    // Channel -1 selects the whole device. The signal reaches the same two slots as a click in the
    // tree, which keeps window and menu on one target.
    emit bindDeviceChannel(deviceId, -1);
}

QWidget* CDeviceConfigWidget::currentPage() const
{
    return m_stack ? m_stack->currentWidget() : nullptr;
}

QWidget* CDeviceConfigWidget::page(int functionId) const
{
    auto it = m_pages.find(functionId);
    return it == m_pages.end() ? nullptr : it->second;
}

CAlarmOutputConfig* CDeviceConfigWidget::alarmOutputPage() const
{
    return pageOf<CAlarmOutputConfig>(25);
}

cuartconfig* CDeviceConfigWidget::uartPage() const
{
    // No menu button carries id 21, so this page is reached through this accessor and not through
    // onFunctionSelected.
    return pageOf<cuartconfig>(21);
}

void CDeviceConfigWidget::showEvent(QShowEvent* event)
{
    if (m_stack)
        m_stack->setCurrentIndex(0);
    QWidget::showEvent(event);
}

void CDeviceConfigWidget::onFunctionSelected(int functionId)
{
    // Ids without a page, and the serial page (never stacked), keep the
    // current page.
    QWidget* target = page(functionId);
    if (target && m_stack->indexOf(target) >= 0)
        m_stack->setCurrentWidget(target);
}

void CDeviceConfigWidget::onUpdateCurrentConfigPage()
{
    // A re-show fetches the record of the new target.
    QWidget* page = m_stack->currentWidget();
    // The menu is left out because it fetches its record in its own onBindDeviceChannel.
    if (page && page != m_menu && page->isVisible()) {
        page->hide();
        page->show();
    }
}

// Binding the same target again only repeats deviceChanged. Otherwise a whole device, an unknown
// device or an unlisted vendor leads back to the menu, and a channel keeps the open page and
// refreshes it. The members are set before the refresh, because the page's new request is
// addressed with them.
void CDeviceConfigWidget::onBindDeviceChannel(long deviceId, int channel)
{
    if (deviceId == m_deviceId && channel == m_channel) {
        emit deviceChanged(deviceId, channel);
        return;
    }
    CGlobalLogic* logic = CGlobalLogic::existing();
    // The old device's type has to be read before m_deviceId is overwritten. It stays 0 when there
    // was no device or its data cannot be read.
    int oldType = 0;
    Kessa_DeviceInfo old{};
    if (logic && m_deviceId > 0 && logic->getDeviceInfo(m_deviceId, &old) > 0)
        oldType = old.DeviceType;
    m_deviceId = deviceId;
    m_channel = channel;
    Kessa_DeviceInfo info{};
    if (channel == -1 || !logic || logic->getDeviceInfo(deviceId, &info) <= 0 || !configurableVendor(info.Vendor)) {
        m_stack->setCurrentIndex(0);
    } else if (oldType == info.DeviceType) {
        onUpdateCurrentConfigPage();
    } else {
        // The channel pages of one device type make no sense on another.
        bool channelPage = false;
        for (int id : {36, 38, 37})
            if (QWidget* p = page(id))
                channelPage = channelPage || p->isVisible();
        if (channelPage)
            m_stack->setCurrentIndex(0);
        else
            onUpdateCurrentConfigPage();
    }
    emit deviceChanged(deviceId, channel);
}

void CDeviceConfigWidget::onGetDeviceConfig(int type, char* buffer, int length)
{
    if (m_deviceId <= 0 || !buffer || length <= 0)
        return;
    // Only the alarm input record changes the flag. A device with alarm inputs of its own gives 0.
    // With none, 4 analog and 8 digital channels, channel 5 gives 1 and channel 2 keeps -1.
    int flag = -1;
    CGlobalLogic* logic = CGlobalLogic::existing();
    if (type == KESSA_CONFIG_ALARM_IN && logic) {
        Kessa_DeviceInfo info{};
        logic->getDeviceInfo(m_deviceId, &info);
        if (info.AlarmInputChan != 0)
            flag = 0;
        else if (info.DigitalChan > 0 && m_channel >= info.AnalogChan)
            flag = 1;
    }
    // The core writes to this zeroed block and not to the page's buffer. It is registered before
    // the call, so that an answer can be matched by address however early it comes.
    char* block = new char[size_t(length)]();
    m_pending[block] = PendingGet{buffer, length, type, ++m_requests};
    if (!logic)
        return;   // no core: the block waits (the page tests answer it)
    // A refused request gets no answer that would free the block, so it is released here and the
    // page is told at once.
    if (logic->getDeviceConfig(m_deviceId, m_channel, type, block, length, flag) <= 0) {
        m_pending.erase(block);
        delete[] block;
        failGet(m_deviceId, m_channel, type);
    }
}

void CDeviceConfigWidget::onSaveDeviceConfig(int type, char* buffer, int length)
{
    if (m_deviceId <= 0 || !buffer || length <= 0)
        return;
    CGlobalLogic* logic = CGlobalLogic::existing();
    if (!logic)
        return;
    // The core copies the record before the call returns.
    logic->setDeviceConfig(m_deviceId, m_channel, type, buffer, length);
}

// Returns the oldest open request of a type, or nullptr if there is none. With two requests of
// order 3 and 7, the one with 3 is found, whatever order the map iterates in.
char* CDeviceConfigWidget::pendingBlock(int type) const
{
    const char* found = nullptr;
    quint64 order = 0;
    for (const auto& p : m_pending)
        if (p.second.type == type && (!found || p.second.order < order)) {
            found = p.first;
            order = p.second.order;
        }
    return const_cast<char*>(found);
}

// An address that is not in m_pending, null included, is ignored, so memory this window did not
// allocate is not deleted.
void CDeviceConfigWidget::dropBlock(const char* block)
{
    auto it = m_pending.find(block);
    if (it == m_pending.end())
        return;
    delete[] it->first;
    m_pending.erase(it);
}

// Null data with valid 0 is how updateConfig reports a failed get.
void CDeviceConfigWidget::failGet(long deviceId, int channel, int type)
{
    emit notifyUpdateConfigResult(type, 0);
    emit updateConfig(type, deviceId, channel, nullptr, 0);
}

void CDeviceConfigWidget::onDeviceConfigUpdate(long deviceId, int channel, int type, const char* data, int length,
                                               int result)
{
    qDebug("CDeviceConfigWidget----->>> before");
    auto pending = m_pending.find(data);
    const bool ours = pending != m_pending.end();
    // Taken by value, so the details stay usable even if a slot called from here changes
    // m_pending.
    const PendingGet asked = ours ? pending->second : PendingGet{nullptr, 0, 0, 0};
    // Frees the block on every way out of this method, after the signals have been emitted. Slots
    // that receive the raw bytes may therefore use them only during the call.
    struct Drop {
        CDeviceConfigWidget* self;
        const char* block;
        ~Drop() { self->dropBlock(block); }
    } drop{this, data};

    // Two types may answer under another channel than the selected one: the remote channel record
    // under any, the device search under -1. Other answers for an earlier target are dropped
    // without a signal.
    const bool channelOk = channel == m_channel || type == KESSA_CONFIG_DIGITAL_REMOTE_CHANNEL ||
                           (type == KESSA_CONFIG_REMOTE_DEVICE_SEARCH && channel == -1);
    if (deviceId != m_deviceId || !channelOk)
        return;
    // Handled before the result check, so its listeners also receive failures, with the result
    // code.
    if (type == KESSA_CONFIG_DDNS_STATUS) {
        emit updateDDNSStatus(deviceId, channel, type, const_cast<char*>(data), result);
        return;
    }
    // For the alarm input record a result of -1 still counts as an answer with data.
    const bool failed = result <= 0 && !(type == KESSA_CONFIG_ALARM_IN && result == -1);
    if (failed) {
        emit notifyUpdateConfigResult(type, result);
        emit updateConfig(type, deviceId, channel, nullptr, 0);
        return;
    }
    // A positive expected length must match exactly, 0 marks a type that cannot be used, and a
    // negative one accepts whatever length arrived.
    const int expected = configGetLength(type);
    if (!data || expected == 0 || (expected > 0 && length != expected)) {
        // Every request ends: an answer that cannot be used is a failed get.
        qDebug("device config answer of type %d unusable (length %d)", type, length);
        failGet(deviceId, channel, type);
        return;
    }
    char* bytes = const_cast<char*>(data);
    switch (configTypeGui(type)->route) {
    case ConfigAnswerRoute::WifiDevices:
        if (ours)
            std::memcpy(asked.pageBuffer, data, size_t(std::min(length, asked.length)));
        emit getSeviceWifiDevices(ours ? asked.pageBuffer : bytes);
        return;
    case ConfigAnswerRoute::UserManagerInfo:
        emit updateUserManagerInfo(deviceId, channel, type, bytes, result);
        return;
    case ConfigAnswerRoute::DigRemoteChannel:
        emit updateDigRemoteChannelConfig(deviceId, channel, type, bytes, result);
        return;
    case ConfigAnswerRoute::RemoteSearch:
        emit updateDigRemoteChannelSearchDevice(deviceId, channel, type, bytes, result, length);
        return;
    case ConfigAnswerRoute::ExportThenPages:
        emit updateDeviceExportConfig(deviceId, channel, type, bytes, result);
        break;
    default:
        break;
    }
    // The page's buffer is filled before updateConfig is emitted, since a receiver such as the
    // menu reads its own buffer. The copy never exceeds the size the page gave: an answer of 500
    // bytes without a fixed length, for a buffer of 300, copies 300.
    if (ours) {
        const int n = expected > 0 ? expected : std::min(length, asked.length);
        std::memcpy(asked.pageBuffer, data, size_t(std::min(n, asked.length)));
    }
    // Receivers get a writable copy of the full answer, which lives only until the emit returns.
    std::vector<char> copy(data, data + length);
    emit updateConfig(type, deviceId, channel, copy.data(), 1);
}

// The order of the checks matters, because most special cases return before the general result at
// the end. Storage returns before the -100 check, for example, so it never brings up the restart
// question.
void CDeviceConfigWidget::onDeviceConfigSaved(long deviceId, int channel, int type, int result)
{
    if (type == KESSA_CONFIG_NET_PMS_CLEAR_PHONE) {
        emit updateNetPMSClearPhoneInfoNum(result);
        return;
    }
    if (type == KESSA_CONFIG_NET_EMAIL_TEST) {
        emit updateNetEmailTestResult(deviceId, channel, result);
        return;
    }
    // There is no return here, so user and group changes also reach the general handling below.
    // The range test needs the user and group types to stay consecutive.
    if (type >= KESSA_CONFIG_ADD_USER && type <= KESSA_CONFIG_DELETE_GROUP)
        emit updateUserManagerResult(deviceId, channel, type, result);
    if (type == KESSA_CONFIG_DDNS_REGISTER) {
        emit updateDDNSStatus(deviceId, channel, type, nullptr, result);
        return;
    }
    if (type == KESSA_CONFIG_REMOTE_DEVICE_NET) {
        emit updateDigitalChannelModifyDeviceIP(deviceId, channel, type, result);
        return;
    }
    if (type == KESSA_CONFIG_OUTPUT_MODE && result == -40) {
        FancyMessageBox::showMessage(tr("channel name is too long"));
        return;
    }
    if (type == KESSA_CONFIG_STORAGE) {
        emit updateSaveOpertionStorageInfoResult(deviceId, channel, type, result);
        return;
    }
    // With -100 the user is asked whether to restart the device, and notifySaveConfigResult is not
    // sent. An import passes the code to its own listener and asks nothing.
    if (result == -100) {
        if (type == KESSA_CONFIG_IMPORT_EXPORT) {
            emit updateDeviceImportConfigResult(deviceId, channel, type, -100);
            return;
        }
        QString text;
        // The selection may have moved on since the save, so the question then names the device it
        // would restart.
        if (deviceId != m_deviceId) {
            Kessa_DeviceInfo info{};
            if (CGlobalLogic* logic = CGlobalLogic::existing())
                if (logic->getDeviceInfo(deviceId, &info) > 0)
                    text = QString::fromLocal8Bit(info.Name) + QStringLiteral(": ");
        }
        text += tr("Save Config") + CGlobalLogic::errorString(-100) + QLatin1Char(',') +
                tr("Whether to restart immediately?");
        const int answer = CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), text, tr("Yes"),
                                                 tr("No"));
        if (answer == 0)
            if (CGlobalLogic* logic = CGlobalLogic::existing())
                logic->rebootDevice(deviceId);
        return;
    }
    emit notifySaveConfigResult(type, result);
    if (type == KESSA_CONFIG_IMPORT_EXPORT)
        emit updateDeviceImportConfigResult(deviceId, channel, type, result);
}

void CDeviceConfigWidget::onUpdateDeviceDisconnectStatus(long deviceId, int status)
{
    if (deviceId != m_deviceId)
        return;
    // Binding the same target again makes the window's slot only repeat deviceChanged, while the
    // menu enables its boxes and reads the capability record anew. Binding 0 disables the menu and
    // makes later gets and saves return early.
    if (status == 1)
        emit bindDeviceChannel(deviceId, m_channel);
    else
        emit bindDeviceChannel(0, 0);
}

void CDeviceConfigWidget::onReturnMainPanel()
{
    if (m_stack && m_stack->count() > 0)
        m_stack->setCurrentIndex(0);
}

void CDeviceConfigWidget::onDeviceConfigGetEncodeBitRateValue(long deviceId, int, int stream, char* data, int result)
{
    // A rate computed for a device no longer on screen belongs to no page.
    if (deviceId == m_deviceId)
        emit updateEncodeBitRateValue(stream, data, result);
}

void CDeviceConfigWidget::onUpdateQualifiedRate(long deviceId, int, int stream, char* list)
{
    if (deviceId == m_deviceId)
        emit updateQualifiedRate(stream, list);
}

void CDeviceConfigWidget::ongetCodeStearmValue(char* encode, int channel, int stream, int* rate)
{
    if (CGlobalLogic* logic = CGlobalLogic::existing())
        logic->getDeviceEncodeConfigBitRateValue(m_deviceId, m_channel, encode, channel, stream, rate);
}

// The caller's int* is not used; the core receives 0 in its place.
void CDeviceConfigWidget::ongetCodeStearmValueByFrameChanged(char* encode, int channel, char* videoFormat, int stream,
                                                             int*)
{
    if (CGlobalLogic* logic = CGlobalLogic::existing())
        logic->getDeviceEncodeConfigBitRateValueByFrameChanged(m_deviceId, m_channel, encode, channel, videoFormat,
                                                               stream, 0);
}

void CDeviceConfigWidget::onSearchWifiDevices(char* buffer)
{
    if (m_deviceId <= 0 || !buffer)
        return;
    CGlobalLogic* logic = CGlobalLogic::existing();
    if (!logic)
        return;
    // The list comes back as a type-22 answer into a block of our own, which
    // the answer copies into the page's buffer on this thread.
    const int length = configGetLength(KESSA_CONFIG_WIFI_SEARCH);
    char* block = new char[size_t(length)]();
    m_pending[block] = PendingGet{buffer, length, KESSA_CONFIG_WIFI_SEARCH, ++m_requests};
    // A refused search only frees its block; no signal is sent.
    if (logic->searchWifiDevices(m_deviceId, m_channel, block) <= 0) {
        m_pending.erase(block);
        delete[] block;
    }
}

// An ordinary save whose result, for the clear-phone type, comes back as
// updateNetPMSClearPhoneInfoNum.
void CDeviceConfigWidget::onClearPboneInfoNum(int type, char* buffer, int length)
{
    onSaveDeviceConfig(type, buffer, length);
}

void CDeviceConfigWidget::onCatchPicture()
{
    // With the whole device selected, channel -1 becomes 0, so the first channel is captured.
    if (CGlobalLogic* logic = CGlobalLogic::existing())
        FancyMessageBox::showIfNoPower(logic->captureByChannel(m_deviceId, m_channel < 0 ? 0 : m_channel, nullptr));
}

// Device and channel are not compared with the target, so the path of each reported capture is
// passed on.
void CDeviceConfigWidget::onCapturePictureByDeviceConfig(long, int, int, QString path)
{
    emit updateCapturePic(path);
}

// Progress does not come back here but goes to the menu, which disables its boxes meanwhile.
void CDeviceConfigWidget::onStartUpgrade(char* path, int selector, int mode)
{
    if (CGlobalLogic* logic = CGlobalLogic::existing())
        logic->startDeviceUpgrade(m_deviceId, path, selector, mode);
}
