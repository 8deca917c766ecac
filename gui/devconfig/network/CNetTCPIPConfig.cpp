/*
 * Fills a form from the network record in m_record and writes it back once every check has passed.
 * onUpdateConfig copies the record into the widgets; edits then run through small slots that keep
 * ports in range and switch the address fields with the DHCP box. onSaveConfig parses the
 * addresses, compares gateway and address under the mask, and runs portConflict before it touches
 * the record. The last step of both directions is the CConfigPageBase method of the same name, so
 * on a save the record must be complete by then.
 */
#include "CNetTCPIPConfig.h"

#include <QLineEdit>

#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetTCPIPConfig.h"

namespace {

// Clears to "1" below 1 and to "65535" above; one body for the three edits.
void clampPort(QLineEdit* edit, const QString& text)
{
    // Empty, non-numeric or overflowing text converts to 0, so it ends up as "1", while 70000
    // becomes 65535. setText fires textChanged again, but the second pass sees a value in range
    // and stops.
    const quint64 v = text.toULongLong();
    if (v < 1)
        edit->setText(QStringLiteral("1"));
    else if (v > 65535)
        edit->setText(QStringLiteral("65535"));
}

}   // namespace

CNetTCPIPConfig::CNetTCPIPConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetTCPIPConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetTCPIPConfig"));
    initConfigBuffer(KESSA_CONFIG_NET_COMMON, &m_record, int(sizeof(NET_CONFIG_INFO)));
    for (QLineEdit* e : {ui->lineEditIP, ui->lineEditSubmask, ui->lineEditGateway, ui->lineEditPrimaryDNS,
                         ui->lineEditSecondaryDNS})
        netfields::setupAddressEdit(e);
    for (QLineEdit* e : {ui->lineEditTCPPort, ui->lineEditHttpPort, ui->lineEditOnvifPort})
        netfields::setupNumberEdit(e, 65535);
    connect(ui->checkBoxEnableDHCP, &QCheckBox::stateChanged, this, &CNetTCPIPConfig::onEnableDHCP);
    connect(ui->lineEditTCPPort, &QLineEdit::textChanged, this, &CNetTCPIPConfig::onTCPPortChanged);
    connect(ui->lineEditHttpPort, &QLineEdit::textChanged, this, &CNetTCPIPConfig::onHttpPortChanged);
    connect(ui->lineEditOnvifPort, &QLineEdit::textChanged, this, &CNetTCPIPConfig::onOnvifPortChanged);
}

CNetTCPIPConfig::~CNetTCPIPConfig()
{
    delete ui;
}

void CNetTCPIPConfig::onEnableDHCP(int state)
{
    // A partly checked box counts as manual too. The DNS edits are left out, so DHCP does not lock
    // them.
    const bool manual = state != Qt::Checked;
    ui->lineEditIP->setEnabled(manual);
    ui->lineEditSubmask->setEnabled(manual);
    ui->lineEditGateway->setEnabled(manual);
}

void CNetTCPIPConfig::onTCPPortChanged(const QString& text)
{
    clampPort(ui->lineEditTCPPort, text);
}

void CNetTCPIPConfig::onHttpPortChanged(const QString& text)
{
    clampPort(ui->lineEditHttpPort, text);
}

void CNetTCPIPConfig::onOnvifPortChanged(const QString& text)
{
    clampPort(ui->lineEditOnvifPort, text);
}

void CNetTCPIPConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_COMMON, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const NET_CONFIG_INFO*>(m_record);
    netfields::setControlsEnabled(this, valid != 0);
    // Unticking first makes the later setChecked a real change when the flag is set, so
    // stateChanged fires and onEnableDHCP locks the address edits even if the box was already
    // ticked by an earlier fill.
    ui->checkBoxEnableDHCP->setChecked(false);
    ui->comboBoxInterface->clear();
    ui->comboBoxInterface->addItem(tr("Wired Interface"));
    ui->comboBoxInterface->setEnabled(false);
    ui->checkBoxEnableDHCP->setVisible(r->dhcpOffered != 0);
    ui->checkBoxEnableDHCP->setChecked(r->dhcpEnabled != 0);
    ui->lineEditIP->setText(netfields::dotted(reinterpret_cast<const char*>(r->address)));
    ui->lineEditSubmask->setText(netfields::dotted(reinterpret_cast<const char*>(r->mask)));
    ui->lineEditGateway->setText(netfields::dotted(reinterpret_cast<const char*>(r->gateway)));
    ui->lineEditPrimaryDNS->setText(netfields::dotted(reinterpret_cast<const char*>(r->dns1)));
    ui->lineEditSecondaryDNS->setText(netfields::dotted(reinterpret_cast<const char*>(r->dns2)));
    ui->lineEditTCPPort->setText(QString::number(r->tcpPort));
    ui->lineEditHttpPort->setText(QString::number(r->httpPort));
    const bool onvif = r->onvifOffered != 0;
    ui->labelOnvifPort->setVisible(onvif);
    ui->lineEditOnvifPort->setVisible(onvif);
    if (onvif)
        ui->lineEditOnvifPort->setText(QString::number(r->onvifPort));
    ui->lineEditMac->setText(netfields::text(r->mac, int(sizeof r->mac)));
    ui->checkBoxHighSpeedDownload->setChecked(r->highSpeedDownload != 0);
    ui->comboBoxPolicy->clear();
    ui->comboBoxPolicy->addItem(tr("Adaptive"));
    ui->comboBoxPolicy->addItem(tr("QualityPre"));
    ui->comboBoxPolicy->addItem(tr("FluencyPre"));
    if (DeviceConfigTarget::deviceType == 2)
        ui->comboBoxPolicy->addItem(tr("TransMission"));
    // An index outside the list selects nothing, and saving then keeps the stored policy. For
    // example, policy 3 on a device type other than 2 meets a list of three entries and gives -1.
    ui->comboBoxPolicy->setCurrentIndex(r->transferPolicy >= 0 && r->transferPolicy < ui->comboBoxPolicy->count()
                                            ? r->transferPolicy
                                            : -1);
    // Unticking the DHCP box above can run onEnableDHCP, which enables the address edits again, so
    // a failed read has to lock everything once more.
    if (!valid)
        netfields::setControlsEnabled(this, false);
    qDebug("update TCPIPConfig");
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

QString CNetTCPIPConfig::portConflict(int tcp, int http, int rtsp, int onvif, bool onvifOffered)
{
    const int values[4] = {tcp, http, rtsp, onvifOffered ? onvif : 0};
    const QString names[4] = {tr("TCP Port"), tr("Http Port"), tr("RTSP Port"), tr("Onvif Port")};
    // These three port numbers are refused for each of the four services, before the ports are
    // compared with one another.
    for (int v : values)
        if (v == 34568 || v == 34569 || v == 34570)
            return tr("Port Conflict");
    static const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (const auto& p : pairs) {
        // Without Onvif its slot holds a placeholder 0, which must not count as a clash with
        // another port of 0. For the rest, TCP 80 and Http 80 yield "TCP Port and Http Port
        // Conflict".
        if ((p[0] == 3 || p[1] == 3) && !onvifOffered)
            continue;
        if (values[p[0]] == values[p[1]])
            return names[p[0]] + tr(" and ") + names[p[1]] + tr(" Conflict");
    }
    return QString();
}

QString CNetTCPIPConfig::portConflict(const char* record)
{
    const auto* r = reinterpret_cast<const NET_CONFIG_INFO*>(record);
    return portConflict(r->tcpPort, r->httpPort, int(r->rtspPort), r->onvifPort, r->onvifOffered != 0);
}

void CNetTCPIPConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // the base refuses with its message
        return;
    }
    auto* r = reinterpret_cast<NET_CONFIG_INFO*>(m_record);
    struct Field {
        QLineEdit* edit;
        uint8_t* target;
        const char* message;
    };
    const Field fields[5] = {
        {ui->lineEditIP, r->address, QT_TR_NOOP("IP address error")},
        {ui->lineEditSubmask, r->mask, QT_TR_NOOP("Submask address error")},
        {ui->lineEditGateway, r->gateway, QT_TR_NOOP("Gateway address error")},
        {ui->lineEditPrimaryDNS, r->dns1, QT_TR_NOOP("DNS address error")},
        {ui->lineEditSecondaryDNS, r->dns2, QT_TR_NOOP("DNS address error")},
    };
    // Everything is checked before anything is written: a refusal leaves
    // the record as it came.
    quint32 addresses[5] = {};
    // All five addresses must be complete, with DHCP on as well, so an empty DNS field stops the
    // save.
    for (int i = 0; i < 5; ++i)
        if (netfields::parseDotted(fields[i].edit->text(), &addresses[i]) != netfields::Dotted::Full) {
            FancyMessageBox::showMessage(tr(fields[i].message));
            return;
        }
    // A typed gateway outside the device's own network would cut it off.
    const quint32 address = addresses[0], mask = addresses[1], gateway = addresses[2];
    // With a 24-bit mask, an address whose third byte is 1 and a gateway whose third byte is 2
    // differ after masking and are refused. With DHCP ticked the test is skipped.
    if (!ui->checkBoxEnableDHCP->isChecked() && (mask & gateway) != (mask & address)) {
        FancyMessageBox::showMessage(tr("SetGatewayFailed!"));
        return;
    }
    const int tcp = int(netfields::number(ui->lineEditTCPPort->text()));
    const int http = int(netfields::number(ui->lineEditHttpPort->text()));
    const bool onvifOffered = r->onvifOffered != 0;
    const int onvif = onvifOffered ? int(netfields::number(ui->lineEditOnvifPort->text())) : r->onvifPort;
    // The RTSP port has no field here and comes from the record, so a clash with it still shows
    // up.
    const QString clash = portConflict(tcp, http, int(r->rtspPort), onvif, onvifOffered);
    if (!clash.isEmpty()) {
        FancyMessageBox::showMessage(clash);
        return;
    }
    for (int i = 0; i < 5; ++i)
        netfields::putAddress(reinterpret_cast<char*>(fields[i].target), addresses[i]);
    r->dhcpEnabled = ui->checkBoxEnableDHCP->isChecked() ? 1 : 0;
    r->tcpPort = tcp;
    r->httpPort = http;
    // The hidden Onvif edit is not filled on an update, so its text must not overwrite the stored
    // port.
    if (onvifOffered)
        r->onvifPort = onvif;
    r->highSpeedDownload = ui->checkBoxHighSpeedDownload->isChecked() ? 1 : 0;
    if (ui->comboBoxPolicy->currentIndex() >= 0)
        r->transferPolicy = ui->comboBoxPolicy->currentIndex();
    CConfigPageBase::onSaveConfig();
}
