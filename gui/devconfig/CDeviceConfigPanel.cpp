/*
 * Builds the menu from a static button table and decides which buttons the selected device and
 * channel can use. Visibility is set in two passes. onBindDeviceChannel applies a first set of
 * rules, stores the new target in DeviceConfigTarget, clears the capability record and asks for a
 * fresh one. When the answer arrives, onUpdateConfig checks that it belongs to that target and
 * applies the rules again with the new record. The last setShown call for an id wins, and an id
 * the second pass leaves out keeps its first result.
 */
#include "CDeviceConfigPanel.h"

#include <QCoreApplication>
#include <QIcon>
#include <QImageReader>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "CButtonPanel.h"
#include "CFunToolButton.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "Skin.h"

namespace {

// The box number runs from 3 to 6 and stands for m_boxes[box - 3]. The id is the key boxOf
// searches for, so it must appear in one row only. The texts are source strings; the constructor
// translates them with tr().
struct MenuButton {
    int box;
    int id;
    const char* picture;
    const char* caption;
    const char* whatsThis;
};

const MenuButton kButtons[] = {
    {3, 29, "SystemConfig", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "System Config"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "System Config")},
    {3, 17, "Network", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Network"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Network")},
    {3, 18, "EncodeConfig", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Encode Config"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Encode Config")},
    {3, 20, "CameraParam", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Camera Param"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Camera Param")},
    {3, 39, "OutputMode", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Overlay"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Overlay")},
    {3, 19, "PTZConfig", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "PTZ Config"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "PTZ Config")},
    {3, 30, "VersionInfo", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Version Info"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Version Info")},
    {4, 23, "VideoDetect", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Video Detect"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Video Detect")},
    {4, 22, "ExceptionHandling", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Abnormality"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Exception Handling")},
    {4, 24, "AlarmIn", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Alarm Input"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Alarm Input")},
    {4, 25, "AlarmOut", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Alarm Output"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Alarm Output")},
    {5, 26, "DiskManager", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Disk Manager"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Disk Manager")},
    {5, 27, "RecordSettings", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Record Config"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Record Config")},
    {5, 28, "Pictures", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Snap Config"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Snap Config")},
    {6, 36, "DigitalChannel", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Digital Channel"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Digital Channel")},
    {6, 37, "ChannelMode", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Channel Mode"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Channel Mode")},
    {6, 38, "ChannelStatus", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Channel Status"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Channel Status")},
    {6, 32, "DeviceUserManager", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "User Manager"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "User Manager")},
    {6, 33, "Default", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Default"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Default")},
    {6, 34, "MoreFunction", QT_TRANSLATE_NOOP("CDeviceConfigPanel", "More"),
     QT_TRANSLATE_NOOP("CDeviceConfigPanel", "More")},
};

const char* const kTitles[4] = {
    QT_TRANSLATE_NOOP("CDeviceConfigPanel", "General Config"),
    QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Alarm Config"),
    QT_TRANSLATE_NOOP("CDeviceConfigPanel", "Storage Config"),
    QT_TRANSLATE_NOOP("CDeviceConfigPanel", "System Tool"),
};

// An id that is not in the table gives 0, which box() turns into nullptr, so setShown does nothing
// for it and isFunctionShown answers false.
int boxOf(int functionId)
{
    for (const MenuButton& b : kButtons)
        if (b.id == functionId)
            return b.box;
    return 0;
}

// CDeviceConfigWidget.cpp has its own copy of this list, and the two must change together.
bool configurableVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9;
}

}   // namespace

CDeviceConfigPanel::CDeviceConfigPanel(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigPanel"));
    initConfigBuffer(KESSA_CONFIG_SYSTEM_FUNCTION, &m_capability, int(sizeof(SDK_SystemFunction)));
    // This is the same memory as m_capability, so clearing or refilling the record also changes
    // what is read through DeviceConfigTarget::capability.
    DeviceConfigTarget::capability = reinterpret_cast<unsigned char*>(m_capability);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    for (int i = 0; i < 4; ++i) {
        m_boxes[i] = new CButtonPanel(this);
        m_boxes[i]->setTitle(tr(kTitles[i]));
        m_boxes[i]->setEnabled(false);
        layout->addWidget(m_boxes[i]);
        connect(m_boxes[i], &CButtonPanel::btnClicked, this, &CDeviceConfigPanel::functionSelected);
    }
    const QString skin = skinPath();
    for (const MenuButton& b : kButtons)
        addFunctionButton(b.box, tr(b.caption), tr(b.whatsThis),
                          QIcon(skin + QStringLiteral("/buttons/") + QLatin1String(b.picture) + QStringLiteral(".png")),
                          b.id, QLatin1String(b.picture));
}

CButtonPanel* CDeviceConfigPanel::box(int box) const
{
    return box >= 3 && box <= 6 ? m_boxes[box - 3] : nullptr;
}

int CDeviceConfigPanel::addFunctionButton(int boxNumber, const QString& caption, const QString& whatsThis,
                                          const QIcon&, int functionId, const QString& pictureName)
{
    CButtonPanel* panel = box(boxNumber);
    if (!panel)
        return -1;
    const QString base = skinPath() + QStringLiteral("/buttons/") + pictureName;
    // size() is invalid when the file is missing or unreadable; the button then gets 100 by 100.
    QSize size = QImageReader(base + QStringLiteral("_normal.png")).size();
    if (!size.isValid())
        size = QSize(100, 100);
    return panel->addButton(caption, whatsThis, base + QStringLiteral(".png"), functionId, size.width(),
                            size.height(), pictureName);
}

void CDeviceConfigPanel::setFunctionHidden(int boxNumber, int functionId, bool hidden)
{
    if (CButtonPanel* panel = box(boxNumber))
        panel->setButtonHidden(functionId, hidden);
}

// isHidden() reports whether the button itself was hidden, not whether it is on screen, so the
// answer also holds while the window is closed or another page covers the menu.
bool CDeviceConfigPanel::isFunctionShown(int functionId) const
{
    CButtonPanel* panel = box(boxOf(functionId));
    CFunToolButton* button = panel ? panel->button(functionId) : nullptr;
    return button && !button->isHidden();
}

void CDeviceConfigPanel::setShown(int functionId, bool shown)
{
    setFunctionHidden(boxOf(functionId), functionId, !shown);
}

void CDeviceConfigPanel::setBoxesEnabled(bool enabled)
{
    for (CButtonPanel* panel : m_boxes)
        panel->setEnabled(enabled);
}

QString CDeviceConfigPanel::getFailedText(int type, int result) const
{
    if (type != KESSA_CONFIG_SYSTEM_FUNCTION)
        return CConfigPageBase::getFailedText(type, result);
    // An unlisted vendor replaces whatever result came back, so the user reads the cause and not a
    // general read error.
    const int reason = m_configurable ? result : int(KESSA_CLIENT_ERROR_NOT_SUPPORT);
    return tr("Device Config") + QLatin1Char(' ') + tr("Get Config") + QLatin1Char(' ') +
           CGlobalLogic::errorString(reason);
}

// An id of 0 or less disables the boxes and stops there; DeviceConfigTarget, the record and the
// visibility of the buttons stay as they were. An unlisted vendor also disables the boxes, but the
// capability request is still sent.
void CDeviceConfigPanel::onBindDeviceChannel(long deviceId, int channel)
{
    setBoxesEnabled(deviceId > 0);
    m_boundDevice = deviceId;
    if (deviceId <= 0)
        return;
    Kessa_DeviceInfo info{};
    if (CGlobalLogic* logic = CGlobalLogic::existing())
        logic->getDeviceInfo(deviceId, &info);
    m_configurable = configurableVendor(info.Vendor);
    if (!m_configurable)
        setBoxesEnabled(false);

    const auto* cap = reinterpret_cast<const unsigned char*>(m_capability);
    // Channel -1 stands for the whole device, so c is true only for a single channel. Device type
    // 2 gets both device and channel functions: channel 0 shows 17 and 23 there, but only 23 on a
    // device of type 1.
    const bool c = channel >= 0;
    const bool ipc = info.DeviceType == 2;
    const int a = DeviceConfigTarget::analogChannels;
    const int ai = DeviceConfigTarget::alarmInChannels;
    const int ao = DeviceConfigTarget::alarmOutChannels;
    for (int id : {17, 22, 26, 29, 30, 32, 33, 34})
        setShown(id, !c || ipc);
    setShown(18, ((cap[KESSA_CAP_DIGITAL_ENCODE] || channel < a) && c) || ipc);
    setShown(19, c && a != 0 && cap[KESSA_CAP_PTZ]);
    setShown(20, ipc);
    for (int id : {23, 27, 28})
        setShown(id, c || ipc);
    setShown(24, (cap[KESSA_CAP_ALARM_IO] || cap[KESSA_CAP_ALARM_IN_EXTRA]) && (c || ipc) &&
                     (ai > channel || (ai < channel && channel >= a)));
    setShown(25, cap[KESSA_CAP_ALARM_IO] && (!c || ipc) && ao > 0);
    for (int id : {36, 37, 38})
        setShown(id, !ipc);

    // The target must be stored before getConfig is emitted, because onUpdateConfig compares the
    // answer with it, and a request that is refused at once can be answered inside the emit.
    DeviceConfigTarget::deviceId = deviceId;
    // Clearing first and copying at most size - 1 bytes keeps cloudId zero-terminated even if the
    // source fills its whole array.
    std::memset(DeviceConfigTarget::cloudId, 0, sizeof DeviceConfigTarget::cloudId);
    std::memcpy(DeviceConfigTarget::cloudId, info.CloudID,
                std::min(sizeof DeviceConfigTarget::cloudId - 1, sizeof info.CloudID));
    DeviceConfigTarget::deviceType = info.DeviceType;
    DeviceConfigTarget::channel = channel;
    DeviceConfigTarget::analogChannels = info.AnalogChan;
    DeviceConfigTarget::digitalChannels = info.DigitalChan;
    DeviceConfigTarget::alarmInChannels = info.AlarmInputChan;
    DeviceConfigTarget::alarmOutChannels = info.AlarmChan;
    // A failed read leaves zeros, not the previous device's bytes.
    std::memset(m_capability, 0, sizeof(SDK_SystemFunction));
    emit getConfig(KESSA_CONFIG_SYSTEM_FUNCTION, m_capability, int(sizeof(SDK_SystemFunction)));
}

// The rules read m_capability and not data, because the window copies the answer into that buffer
// before it emits updateConfig. After a failed read data is null and the record is still zero, so
// 19, 23, 24, 25 and 28 end up hidden.
void CDeviceConfigPanel::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_SYSTEM_FUNCTION || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    const auto* cap = reinterpret_cast<const unsigned char*>(m_capability);
    const bool c = channel >= 0;
    const bool ipc = DeviceConfigTarget::deviceType == 2;
    const int a = DeviceConfigTarget::analogChannels;
    const int d = DeviceConfigTarget::digitalChannels;
    const int ai = DeviceConfigTarget::alarmInChannels;
    const int ao = DeviceConfigTarget::alarmOutChannels;
    CModelManager* models = CModelManager::existing();
    // Without a model u is false. A single channel with state 0 sets inv, while -1 does not.
    // Channel 3 with state 0 therefore loses 18, 19, 23, 24, 25, 28 and 39 but keeps 27.
    const bool u = models && models->channelState(deviceId, channel) != 0;
    const bool inv = !u && channel != -1;

    setShown(19, c && a != 0 && cap[KESSA_CAP_PTZ] && !inv);
    setShown(23, (c || ipc) &&
                     (cap[KESSA_CAP_MOTION_DETECT] || cap[KESSA_CAP_BLIND_DETECT] || cap[KESSA_CAP_VIDEO_LOSS] ||
                      cap[KESSA_CAP_DETECT_EXTRA]) &&
                     !inv);
    setShown(24, (cap[KESSA_CAP_ALARM_IO] || cap[KESSA_CAP_ALARM_IN_EXTRA]) && (c || ipc) &&
                     (channel < ai || channel >= a) && !inv);
    setShown(25, cap[KESSA_CAP_ALARM_IO] && (!c || ipc) && ao > 0 && !inv);
    setShown(39, !inv);
    // Channels below the analog count pass by number alone; the others need the digital encode
    // capability and a nonzero state. With 4 analog channels, channel 2 passes at once and channel
    // 5 only with both.
    const bool t = (((cap[KESSA_CAP_DIGITAL_ENCODE] && u) || channel < a) && c) || ipc;
    setShown(18, t && !inv);
    // This has to follow the rules above, since it takes back what they showed for these four ids.
    if (!t)
        for (int id : {23, 24, 19, 25})
            setShown(id, false);
    setShown(28, cap[KESSA_CAP_SNAPSHOT] && a != 0 && c && !inv);
    setShown(27, c || ipc);
    // True for a whole device with digital channels, and for a channel at or above the analog
    // count. With 4 analog and 8 digital channels, -1 and 4 give true, 3 gives false.
    const bool e = (!c && d > 0) || (c && channel >= a);
    setShown(36, e && !ipc);
    setShown(37, !c && !ipc && !inv);
    setShown(38, e);
    for (int id : {32, 33, 34})
        setShown(id, (!c || ipc) && !inv);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

// Progress is passed on for whichever device reports it, but only the bound one locks the menu.
// The boxes then stay disabled until onBindDeviceChannel runs again for a device it accepts.
void CDeviceConfigPanel::onUpdateDeviceUpgradeProgress(long deviceId, long value1, int channel, int value2,
                                                       int value3, int value4)
{
    showUpgradeProgress(deviceId, value1, channel, value2, value3, value4);
    if (deviceId == m_boundDevice)
        setBoxesEnabled(false);
}
