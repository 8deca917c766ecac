/*
 * Edits the link to a platform server: its address and port, the service, the account and the
 * network provider. onUpdateConfig fills the form from m_record, and onSaveConfig checks the
 * address and the texts before it writes anything back and calls the base class. The enable check
 * box governs the other fields through onStateChanged, which an update also calls itself. The
 * media and playback mode buttons and two of the line edits are hidden and take no part in loading
 * or saving.
 */
#include "CNetLocalSDKPlatformConfig.h"

#include <QHBoxLayout>
#include <QRadioButton>

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetLocalSDKPlatformConfig.h"

namespace {

// The position in this array is the number stored in the record, from 0 for ISP_AUTO to 5 for
// ISP_USER, so entries must not be reordered. The context has to stay the class name, because the
// constructor looks the texts up with the class's tr().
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
    // Giving the box as parent installs the layout in it; the box owns the layout and the buttons
    // and deletes them with itself.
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
    // Added in array order, so that an index in the box equals the provider number in the record.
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
    // Only a full check counts as on.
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
    // A provider number outside the list gives no selection instead of a wrong one. With six
    // entries, 5 selects the last, while 6 or -1 selects none.
    ui->comboBoxNetISP->setCurrentIndex(r->isp >= 0 && r->isp < ui->comboBoxNetISP->count() ? r->isp : -1);
    ui->lineEditNetService->setText(netfields::text(r->netService, int(sizeof r->netService)));
    ui->lineEditID->setText(netfields::text(r->id, int(sizeof r->id)));
    ui->lineEditIPAddress->setText(netfields::dotted(reinterpret_cast<const char*>(r->address)));
    ui->lineEditHostPort->setText(QString::number(r->port));
    ui->lineEditPassWord->setText(netfields::text(r->password, int(sizeof r->password)));
    ui->lineEditUserName->setText(netfields::text(r->user, int(sizeof r->user)));
    // Must follow both setControlsEnabled and setChecked. The first enables fields without looking
    // at the check box, and the second signals only on a change, so neither alone leaves the right
    // state.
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
    // No value means the address could not be used, and the save ends before the record is
    // touched.
    const std::optional<quint32> address = netfields::readAddress(ui->lineEditIPAddress);
    if (!address)
        return;
    // The widths are written out here, while onUpdateConfig takes them from the fields with
    // sizeof; the two must stay equal, or a text could overrun its field or be cut on reading.
    const netfields::TextField texts[] = {
        {ui->lineEditNetService, r->netService, 32, ui->labelNetService},
        {ui->lineEditID, r->id, 32, ui->labelID},
        {ui->lineEditPassWord, r->password, 32, ui->labelPassWord},
        {ui->lineEditUserName, r->user, 32, ui->labelUserName},
    };
    // All four texts are checked together before the first write, so one bad field cannot leave a
    // partly changed record.
    if (!netfields::allFit(texts, true))
        return;
    r->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    // With no selection the received number is kept. A record that came with provider 9 shows an
    // empty choice and is saved with 9 again unless the user picks an entry.
    if (ui->comboBoxNetISP->currentIndex() >= 0)
        r->isp = ui->comboBoxNetISP->currentIndex();
    netfields::putTexts(texts);
    netfields::putAddress(reinterpret_cast<char*>(r->address), *address);
    r->port = int(netfields::number(ui->lineEditHostPort->text()));
    CConfigPageBase::onSaveConfig();
}
