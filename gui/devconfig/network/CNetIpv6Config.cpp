/*
 * Shows a static IPv6 address, prefix and gateway, and lets a save through only when the three
 * agree. onUpdateConfig fills the form from m_record. onSaveConfig checks lengths, converts both
 * addresses to compare them, and writes the record only after the last check, so a refused save
 * leaves it unchanged.
 */
#include "CNetIpv6Config.h"

#include "CGlobalLogic.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetIpv6Config.h"

CNetIpv6Config::CNetIpv6Config(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetIpv6Config)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetIpv6Config"));
    initConfigBuffer(KESSA_CONFIG_NET_IPV6, &m_record, int(sizeof(KESSA_NET_IPV6_CONFIG)));
    // 128 is the width of an IPv6 address in bits, the longest prefix possible.
    netfields::setupNumberEdit(ui->lineEditPrefix, 128);
    // The DNS fields are neither filled by an update nor read by a save, so they stay hidden.
    for (QWidget* w : {static_cast<QWidget*>(ui->labelDNSTip), static_cast<QWidget*>(ui->labelPrimaryDNS),
                       static_cast<QWidget*>(ui->lineEditPrimaryDNS), static_cast<QWidget*>(ui->labelSecondaryDNS),
                       static_cast<QWidget*>(ui->lineEditSecondaryDNS)})
        w->hide();
}

CNetIpv6Config::~CNetIpv6Config()
{
    delete ui;
}

void CNetIpv6Config::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_IPV6, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_IPV6_CONFIG*>(m_record);
    netfields::setControlsEnabled(this, valid != 0);
    ui->lineEditIpv6Address->setText(netfields::text(r->address, int(sizeof r->address)));
    ui->lineEditPrefix->setText(QString::number(r->prefix));
    ui->lineEditDefaultGateWay->setText(netfields::text(r->gateway, int(sizeof r->gateway)));
    qDebug("update Ipv6Config");
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetIpv6Config::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_IPV6_CONFIG*>(m_record);
    const QString address = ui->lineEditIpv6Address->text();
    const QString gateway = ui->lineEditDefaultGateWay->text();
    if (netfields::tooLong(address, int(sizeof r->address), true, ui->labelIpv6Address->text()) ||
        netfields::tooLong(gateway, int(sizeof r->gateway), true, ui->labelDefaultGateWay->text()))
        return;
    const int prefix = int(netfields::number(ui->lineEditPrefix->text()));
    char addressHex[64] = {};
    char gatewayHex[64] = {};
    // The converted forms serve only the checks here; the record receives the text as typed. Both
    // conversions must succeed before the prefix check, which compares their results.
    if (!CGlobalLogic::ipv6ToHex(addressHex, address.toLocal8Bit().constData())) {
        FancyMessageBox::showMessage(tr("IPv6 invalid"));
        return;
    }
    if (!CGlobalLogic::ipv6ToHex(gatewayHex, gateway.toLocal8Bit().constData())) {
        FancyMessageBox::showMessage(tr("Gateway invalid"));
        return;
    }
    // The gateway must lie in the address's own subnet, so the prefix may not be longer than the
    // run of leading bits the two share. If they share 64 bits, a prefix of 64 passes and 65 is
    // refused.
    if (prefix > CGlobalLogic::commonPrefixBits(addressHex, gatewayHex)) {
        FancyMessageBox::showMessage(tr("Set prefix error"));
        return;
    }
    r->prefix = prefix;
    netfields::putText(r->address, int(sizeof r->address), address);
    netfields::putText(r->gateway, int(sizeof r->gateway), gateway);
    CConfigPageBase::onSaveConfig();
}
