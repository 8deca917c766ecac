/*
 * Runs the read and save cycle that the pages share. A page calls initConfigBuffer before its
 * first show, since showEvent sends that type, buffer and size to the window with getConfig. The
 * page stays disabled until onUpdateConfig or onNotifyUpdateResult handles an answer of its own
 * type. Saving sends the same buffer back, but only while isConfigLoaded finds that the last good
 * read belongs to the current target.
 */
#include "CConfigPageBase.h"

#include <QByteArray>
#include <QComboBox>
#include <QDataStream>
#include <QIODevice>

#include <cstring>

#include "CDeviceConfigWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalLogic.h"
#include "ConfigTypeGui.h"
#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"

CConfigPageBase::CConfigPageBase(QWidget* parent)
    : CLoadingWidget(parent)
{
}

CConfigPageBase::~CConfigPageBase()
{
    delete[] m_configBuffer;
}

void CConfigPageBase::initConfigBuffer(int configType, char** outBuffer, int size)
{
    if (!outBuffer || size < 0)
        return;
    // A second call frees the earlier buffer, so pointers handed out before it are no longer
    // valid. The new one is zero-filled and stays owned by this object.
    delete[] m_configBuffer;
    m_configBuffer = new char[size_t(size)]();
    m_configType = configType;
    m_configSize = size;
    *outBuffer = m_configBuffer;
}

// ORs the number stored with item i into byte i, for at most 128 items, and returns whether some
// byte ended up positive. The mask must have room for 128 bytes; a null box still clears it.
bool CConfigPageBase::comboToChannelMask(char* mask, QComboBox* box)
{
    if (!mask)
        return false;
    std::memset(mask, 0, 128);
    if (!box)
        return false;
    bool any = false;
    for (int i = 0; i < box->count() && i < 128; ++i) {
        mask[i] = char(mask[i] | box->itemData(i, Qt::UserRole).toInt());
        if (mask[i] > 0)
            any = true;
    }
    return any;
}

// Writes the value as big-endian bytes and reads them back in host order. On a little-endian host
// 1 becomes 0x01000000; on a big-endian host the value is unchanged.
int swapByteOrder32(int value)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::BigEndian);
        out << qint32(value);
    }
    qint32 back = 0;
    std::memcpy(&back, bytes.constData(), sizeof back);
    return back;
}

// Comparing with the current target makes a record stale as soon as the device or channel changes,
// without anyone having to reset m_loaded.
bool CConfigPageBase::isConfigLoaded() const
{
    return m_loaded && m_loadedDevice == DeviceConfigTarget::deviceId &&
           m_loadedChannel == DeviceConfigTarget::channel;
}

CDeviceConfigWidget* CConfigPageBase::configWindow() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* window = qobject_cast<CDeviceConfigWidget*>(w))
            return window;
    if (CFuncWidgetManager* manager = CFuncWidgetManager::existing())
        return qobject_cast<CDeviceConfigWidget*>(manager->getWidget(13));
    return nullptr;
}

void CConfigPageBase::showEvent(QShowEvent* event)
{
    CLoadingWidget::showEvent(event);
    // Cleared before the request goes out, so a record from an earlier show cannot be saved while
    // the new read is pending.
    m_loaded = false;
    setEnabled(false);
    if (m_configType == 0)
        emit hideLoading();
    if (CDeviceConfigWidget* window = configWindow()) {
        // Dropping the connections first leaves one of each however often the page is shown.
        // Without this, the second show would send every request twice.
        disconnect(this, &CConfigPageBase::getConfig, window, &CDeviceConfigWidget::onGetDeviceConfig);
        disconnect(this, &CConfigPageBase::saveConfig, window, &CDeviceConfigWidget::onSaveDeviceConfig);
        disconnect(window, &CDeviceConfigWidget::updateConfig, this, &CConfigPageBase::onUpdateConfig);
        disconnect(window, &CDeviceConfigWidget::notifySaveConfigResult, this, &CConfigPageBase::onNotifySavedResult);
        disconnect(window, &CDeviceConfigWidget::notifyUpdateConfigResult, this,
                   &CConfigPageBase::onNotifyUpdateResult);
        connect(this, &CConfigPageBase::getConfig, window, &CDeviceConfigWidget::onGetDeviceConfig);
        connect(this, &CConfigPageBase::saveConfig, window, &CDeviceConfigWidget::onSaveDeviceConfig);
        connect(window, &CDeviceConfigWidget::updateConfig, this, &CConfigPageBase::onUpdateConfig);
        connect(window, &CDeviceConfigWidget::notifySaveConfigResult, this, &CConfigPageBase::onNotifySavedResult);
        connect(window, &CDeviceConfigWidget::notifyUpdateConfigResult, this, &CConfigPageBase::onNotifyUpdateResult);
    }
    // Must follow the connections above, or neither the request nor its answer would arrive.
    emit getConfig(m_configType, m_configBuffer, m_configSize);
}

void CConfigPageBase::onUpdateConfig(int type, long deviceId, int channel, char*, int valid)
{
    if (type != m_configType)
        return;
    // An answer for another device or channel does not change what counts as loaded. One with
    // valid 0 for the current target marks the record as not loaded.
    if (deviceId == DeviceConfigTarget::deviceId && channel == DeviceConfigTarget::channel) {
        m_loaded = valid != 0;
        m_loadedDevice = deviceId;
        m_loadedChannel = channel;
    }
    setEnabled(true);
}

void CConfigPageBase::onSaveConfig()
{
    if (!isConfigLoaded()) {
        FancyMessageBox::showMessage(tr("The configuration has not been read yet, nothing was saved"));
        return;
    }
    emit saveConfig(m_configType, m_configBuffer, m_configSize);
}

void CConfigPageBase::onNotifyUpdateResult(int type, int result)
{
    if (type != m_configType)
        return;
    m_loaded = false;
    setEnabled(true);
    FancyMessageBox::showMessage(getFailedText(type, result));
}

QString CConfigPageBase::getFailedText(int type, int result) const
{
    return configGetName(type) + QLatin1Char(' ') + tr("Get Config") + QLatin1Char(' ') + CGlobalLogic::errorString(result);
}

void CConfigPageBase::onNotifySavedResult(int type, int result)
{
    if (type != m_configType)
        return;
    // This pair of type and result gets its own text in place of the general save message.
    if (type == 37 && result == -40) {
        FancyMessageBox::showMessage(tr("this time  must be greater than 0 seconds"));
        return;
    }
    FancyMessageBox::showMessage(configSaveName(type) + QLatin1Char(' ') + tr("Save Config") + QLatin1Char(' ') +
                                 CGlobalLogic::errorString(result));
}
