/*
 * Builds the tab container from a fixed table that pairs a title with a capability byte and a
 * factory. A show empties the tab row and fills it again from the bound device's capability
 * record, making a page when its row is first offered and reusing it afterwards. Taking a tab out
 * does not delete its page, so the pointers in m_pages stay good between rebuilds. Apply and OK
 * act on the page of the current tab; pages on the other tabs are not saved.
 */
#include "CNetworkConfig.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

#include "CConfigPageBase.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "NetPages.h"

namespace {

// The factory for pages that need no wiring beyond their parent. Instantiated per page type, it
// gives the plain function pointer that a Row holds.
template <typename Page>
CConfigPageBase* make(CNetworkConfig* container)
{
    return new Page(container);
}

// The test result reaches the page through the container's signal. The connection is made along
// with the page, so a rebuild of the tabs cannot double it.
CConfigPageBase* makeEmail(CNetworkConfig* container)
{
    auto* page = new CNetEmailConfig(container);
    QObject::connect(container, &CNetworkConfig::updateNetEmailTestResult, page,
                     &CNetEmailConfig::onUpdateNetEmailTestResult);
    return page;
}

// The status signal carries its own type beside device and channel, and goes to the page's by-type
// slot.
CConfigPageBase* makeDdns(CNetworkConfig* container)
{
    auto* page = new CNetDDNSConfig(container);
    QObject::connect(container, &CNetworkConfig::updateDDNSStatus, page, &CNetDDNSConfig::onUpdateConfigByType);
    return page;
}

// Wired both ways: the page's search request leaves as the container's own signal, and the list of
// networks found comes back through the container.
CConfigPageBase* makeWifi(CNetworkConfig* container)
{
    auto* page = new CNetWifiConfig(container);
    QObject::connect(page, &CNetWifiConfig::emitSearchWifiDevices, container, &CNetworkConfig::emitSearchWifiDevices);
    QObject::connect(container, &CNetworkConfig::getSeviceWifiDevices, page, &CNetWifiConfig::ongetSeviceWifiDevices);
    return page;
}

QToolButton* controlButton(const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(QStringLiteral("NormalControlButton"));
    b->setFixedSize(80, 35);
    return b;
}

}   // namespace

// The order here is the tab order and also the index into m_pages. The size must match kRows: a
// surplus row does not compile, while a missing one leaves a zeroed Row whose make is null. Titles
// are only marked for translation here and translated when the tab is added.
const std::array<CNetworkConfig::Row, CNetworkConfig::kRows>& CNetworkConfig::rows()
{
    static const std::array<Row, kRows> table = {{
        {QT_TRANSLATE_NOOP("CNetworkConfig", "TCP/IP"), -1, make<CNetTCPIPConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "IPV6"), KESSA_CAP_NET_IPV6, make<CNetIpv6Config>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "DAS"), KESSA_CAP_NET_DAS, make<CNetDASConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Cloud"), KESSA_CAP_NET_CLOUD, make<CNetZephCloudConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Email"), KESSA_CAP_NET_EMAIL, makeEmail},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "FTP"), KESSA_CAP_NET_FTP, make<CNetFTPConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "DDNS"), KESSA_CAP_NET_DDNS, makeDdns},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "PPPOE"), KESSA_CAP_NET_PPPOE, make<CNetPPOEConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "RTSP"), KESSA_CAP_NET_RTSP, make<CNetRTSPConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "IPFiliter"), KESSA_CAP_NET_IPFILTER, make<CNetIPFiliter>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "NTP"), KESSA_CAP_NET_NTP, make<CNetNTPConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "3G"), KESSA_CAP_NET_3G, make<CNet3GConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Alarm Center"), KESSA_CAP_NET_ALARM_CENTER, make<CNetAlarmCenterConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "ARSP"), KESSA_CAP_NET_ARSP, make<CNetARSPConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Mobile"), KESSA_CAP_NET_MOBILE, make<CNetMobileConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "UPNP"), KESSA_CAP_NET_UPNP, make<CNetUPNPConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Wifi"), KESSA_CAP_NET_WIFI, makeWifi},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Domain Server"), KESSA_CAP_NET_DOMAIN_SERVER,
         make<CNetDomainServerSetConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Omnira"), KESSA_CAP_NET_OMNIRA, make<CNetOmniraConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Key Board"), KESSA_CAP_NET_KEYBOARD, make<CNetKeyBoardConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "LocalSDKPlatForm"), KESSA_CAP_NET_LOCAL_SDK_PLATFORM,
         make<CNetLocalSDKPlatformConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "Phone"), KESSA_CAP_NET_PHONE, make<CNetPhoneConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "PhoneMultiMsg"), KESSA_CAP_NET_MMS, make<CNetPhoneMultiMediaMsgConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "SPVMN"), KESSA_CAP_NET_SPVMN, make<CNetSPVMNConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "VPN"), KESSA_CAP_NET_VPN, make<CNetVPNConfig>},
        {QT_TRANSLATE_NOOP("CNetworkConfig", "PMS"), KESSA_CAP_NET_PMS, make<CNetPMSConfig>},
    }};
    return table;
}

CNetworkConfig::CNetworkConfig(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetworkConfig"));
    auto* grid = new QGridLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tabs, 0, 0, 1, 4);
    // The tabs span all four columns above; this frame takes the spare width of the second row and
    // pushes the three buttons to the right.
    auto* spare = new QFrame(this);
    spare->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(spare, 1, 0);
    QToolButton* apply = controlButton(tr("Apply"), this);
    QToolButton* ok = controlButton(tr("OK"), this);
    QToolButton* cancel = controlButton(tr("Cancel"), this);
    grid->addWidget(apply, 1, 1);
    grid->addWidget(ok, 1, 2);
    grid->addWidget(cancel, 1, 3);
    connect(apply, &QToolButton::clicked, this, &CNetworkConfig::onApply);
    connect(ok, &QToolButton::clicked, this, &CNetworkConfig::onOk);
    connect(cancel, &QToolButton::clicked, this, &CNetworkConfig::onCancel);
    // This second connection is what leaves the panel on Cancel; onCancel() itself does nothing.
    connect(cancel, &QToolButton::clicked, this, &CNetworkConfig::returnToMainPanel);
}

void CNetworkConfig::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    rebuildTabs();
}

void CNetworkConfig::rebuildTabs()
{
    // Removing a tab would make the next one current and show it, which
    // fetches its record: the row is rebuilt out of sight, and only the
    // current page is shown (and fetches) when the tabs come back.
    m_tabs->hide();
    // The remaining tabs move down after a removal, so index 0 is taken until none is left.
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    const unsigned char* caps = DeviceConfigTarget::capability;
    for (int i = 0; i < kRows; ++i) {
        const Row& row = rows()[size_t(i)];
        // Without a capability record, or with a zero byte in it, a gated row is left out. With no
        // record at all just TCP/IP remains, the one row whose gate is -1.
        if (row.gate >= 0 && !(caps && caps[row.gate]))
            continue;
        // A row that is missing for one device and back for the next gets its old page again,
        // connections included.
        if (!m_pages[size_t(i)])
            m_pages[size_t(i)] = row.make(this);
        m_tabs->addTab(m_pages[size_t(i)], QCoreApplication::translate("CNetworkConfig", row.title));
    }
    // Set while the tabs are still hidden, so the page of the first tab is the one that show()
    // brings up. TCP/IP has no gate, so index 0 exists.
    m_tabs->setCurrentIndex(0);
    m_tabs->show();
}

// Null when there is no current tab or its widget is not a config page; the callers then skip the
// save.
CConfigPageBase* CNetworkConfig::currentConfigPage() const
{
    return qobject_cast<CConfigPageBase*>(m_tabs->currentWidget());
}

void CNetworkConfig::onApply()
{
    if (CConfigPageBase* page = currentConfigPage())
        page->onSaveConfig();
}

// onSaveConfig() returns nothing to decide on, so the panel is left as soon as the call comes
// back.
void CNetworkConfig::onOk()
{
    if (CConfigPageBase* page = currentConfigPage())
        page->onSaveConfig();
    emit returnToMainPanel();
}

void CNetworkConfig::onCancel()
{
}
