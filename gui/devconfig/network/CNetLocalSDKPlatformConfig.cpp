#include "CNetLocalSDKPlatformConfig.h"

#include <QHBoxLayout>
#include <QRadioButton>

#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetLocalSDKPlatformConfig.h"

namespace {

const char* const kIsps[] = {
    QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ISP_AUTO"),
    QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ISP_TELCOM"),
    QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ISP_UNIONCOM"),
    QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ISP_CNC"),
    QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ISP_MOBILE"),
    QT_TRANSLATE_NOOP("CNetLocalSDKPlatformConfig", "ISP_USER"),
};

// The two modes' radio buttons, bound to nothing and hidden.
void addModes(QGroupBox* box, const char* first, const char* firstText, const char* second, const char* secondText)
{
    auto* layout = new QHBoxLayout(box);
    for (auto [name, text] : {std::pair{first, firstText}, std::pair{second, secondText}}) {
        auto* b = new QRadioButton(QLatin1String(text), box);
        b->setObjectName(QLatin1String(name));
        b->hide();
        layout->addWidget(b);
    }
}

}   // namespace

CNetLocalSDKPlatformConfig::CNetLocalSDKPlatformConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetLocalSDKPlatformConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetLocalSDKPlatformConfig"));
    initConfigBuffer(KESSA_CONFIG_NET_LOCAL_SDK_PLATFORM, &m_record,
                     int(sizeof(KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG)));
    for (const char* isp : kIsps)
        ui->comboBoxNetISP->addItem(tr(isp));
    ui->groupBoxMediaMode->setTitle(tr("Media Mode"));
    ui->groupBoxPlaybackMode->setTitle(tr("Playback Mode"));
    addModes(ui->groupBoxMediaMode, "radioButtonMediaUDP", "UDP", "radioButtonMediaTCP", "TCP");
    addModes(ui->groupBoxPlaybackMode, "radioButtonPlaybackTCP", "TCP", "radioButtonPlaybackUDP", "UDP");
    ui->lineEditDeviceName->hide();
    ui->lineEditDomionID->hide();
    netfields::setupAddressEdit(ui->lineEditIPAddress);
    netfields::setupNumberEdit(ui->lineEditHostPort, 65535);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetLocalSDKPlatformConfig::onStateChanged);
}

CNetLocalSDKPlatformConfig::~CNetLocalSDKPlatformConfig()
{
    delete ui;
}

void CNetLocalSDKPlatformConfig::onStateChanged(int state)
{
    const bool on = state == Qt::Checked;
    ui->comboBoxNetISP->setEnabled(on);
    for (QLineEdit* e : {ui->lineEditHostPort, ui->lineEditID, ui->lineEditUserName, ui->lineEditPassWord,
                         ui->lineEditIPAddress, ui->lineEditNetService})
        e->setEnabled(on);
}

void CNetLocalSDKPlatformConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_LOCAL_SDK_PLATFORM, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG*>(m_record);
    qDebug("update NetLocalSDKPlatformConfig");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnable->setChecked(r->enabled != 0);
    ui->comboBoxNetISP->setCurrentIndex(r->isp >= 0 && r->isp < ui->comboBoxNetISP->count() ? r->isp : -1);
    ui->lineEditNetService->setText(netfields::text(r->netService, int(sizeof r->netService)));
    ui->lineEditID->setText(netfields::text(r->id, int(sizeof r->id)));
    ui->lineEditIPAddress->setText(netfields::dotted(reinterpret_cast<const char*>(r->address)));
    ui->lineEditHostPort->setText(QString::number(r->port));
    ui->lineEditPassWord->setText(netfields::text(r->password, int(sizeof r->password)));
    ui->lineEditUserName->setText(netfields::text(r->user, int(sizeof r->user)));
    onStateChanged(r->enabled != 0 && valid ? Qt::Checked : Qt::Unchecked);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetLocalSDKPlatformConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_LOCAL_SDK_PLATFORM_CONFIG*>(m_record);
    quint32 address = 0;
    const netfields::Dotted parsed = netfields::parseDotted(ui->lineEditIPAddress->text(), &address);
    if (parsed == netfields::Dotted::Partial) {
        FancyMessageBox::showMessage(tr("IP address error"));
        return;
    }
    struct Text {
        QLineEdit* edit;
        char* field;
        QLabel* label;
    };
    const Text texts[] = {
        {ui->lineEditNetService, r->netService, ui->labelNetService},
        {ui->lineEditID, r->id, ui->labelID},
        {ui->lineEditPassWord, r->password, ui->labelPassWord},
        {ui->lineEditUserName, r->user, ui->labelUserName},
    };
    for (const Text& t : texts)
        if (netfields::tooLong(t.edit->text(), 32, true, t.label->text()))
            return;
    r->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    if (ui->comboBoxNetISP->currentIndex() >= 0)
        r->isp = ui->comboBoxNetISP->currentIndex();
    for (const Text& t : texts)
        netfields::putText(t.field, 32, t.edit->text());
    netfields::putAddress(reinterpret_cast<char*>(r->address), parsed == netfields::Dotted::Full ? address : 0);
    r->port = int(netfields::number(ui->lineEditHostPort->text()));
    CConfigPageBase::onSaveConfig();
}
