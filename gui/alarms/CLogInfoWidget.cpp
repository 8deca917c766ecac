/*
 * Builds the two log tabs and feeds the device selector of the second. A refresh walks the devices
 * of CGlobalLogic, gathers the ones with a positive login handle in a map by id, and rebuilds the
 * selector from that map. The updateDevicesInfo signal brackets the rebuild, so the device tab
 * hears of it before the selector is cleared and again once it is filled.
 */
#include "CLogInfoWidget.h"

#include "CGlobalLogic.h"
#include "CLogInfoClient.h"
#include "CLogInfoDevice.h"
#include "LocalText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QTabWidget>

#include <cstring>

CLogInfoWidget::CLogInfoWidget(QWidget* parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CLogInfoWidget"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(35, 30, 35, 30);
    m_tabs = new QTabWidget(this);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_client = new CLogInfoClient(m_tabs);
    m_device = new CLogInfoDevice(m_tabs);
    m_tabs->addTab(m_client, tr("Client"));
    m_tabs->addTab(m_device, tr("Device"));
    grid->addWidget(m_tabs, 0, 0);
    // Connected after both addTab calls: adding the first tab makes it current, which would
    // otherwise already start a refresh inside the constructor.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CLogInfoWidget::ontabShowChanged);
    connect(this, &CLogInfoWidget::updateDevicesInfo, m_device, &CLogInfoDevice::onUpdateDevicesInfo);
}

void CLogInfoWidget::showEvent(QShowEvent* event)
{
    refreshDevices();
    CDropWidget::showEvent(event);
}

void CLogInfoWidget::ontabShowChanged(int)
{
    refreshDevices();
}

void CLogInfoWidget::refreshDevices()
{
    m_devices.clear();
    CGlobalLogic* logic = CGlobalLogic::Instance();
    Kessa_DeviceInfo d;
    std::memset(&d, 0, sizeof d);
    for (int more = logic->getFirstDevice(&d, 1); more != 0; more = logic->getNextDevice(&d, 1)) {
        if (d.LoginHandle > 0 && !m_devices.contains(d.ID))
            m_devices.insert(d.ID, LocalText::read(d.Name, int(sizeof d.Name)));
        std::memset(&d, 0, sizeof d);
    }
    emit updateDevicesInfo(0);
    QComboBox* list = m_device->deviceBox();
    list->clear();
    // The map runs in ascending id, so the selector is ordered by id and not by the order of the
    // walk; the id travels as item data.
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it)
        list->addItem(it.value(), it.key());
    emit updateDevicesInfo(1);
}
