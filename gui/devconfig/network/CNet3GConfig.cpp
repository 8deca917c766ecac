/*
 * Shows a device's mobile dial-up settings in a form and writes the edited form back into the same
 * record. The constructor hands m_record to initConfigBuffer, and both onUpdateConfig and
 * onSaveConfig view that buffer as a KESSA_NET_3G_CONFIG. An update fills the widgets from it; a
 * save checks the inputs, copies them in and then passes on to CConfigPageBase. The enable box
 * decides through setInputsEnabled whether the other inputs can be edited.
 */
#include "CNet3GConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNet3GConfig.h"

namespace {

// The position in this table is both the combo box row and the networkType number in the record,
// so reordering it would change what stored numbers mean. The texts are only marked here; tr()
// translates them in the constructor.
const char* const kTypes[] = {
    QT_TRANSLATE_NOOP("CNet3GConfig", "AUTO"),   QT_TRANSLATE_NOOP("CNet3GConfig", "TD-SCDMA"),
    QT_TRANSLATE_NOOP("CNet3GConfig", "WCDMA"),  QT_TRANSLATE_NOOP("CNet3GConfig", "CDMA1X"),
    QT_TRANSLATE_NOOP("CNet3GConfig", "GPRS"),   QT_TRANSLATE_NOOP("CNet3GConfig", "EVDO"),
};

}   // namespace

CNet3GConfig::CNet3GConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNet3GConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNet3GConfig"));
    initConfigBuffer(KESSA_CONFIG_NET_3G, &m_record, int(sizeof(KESSA_NET_3G_CONFIG)));
    for (const char* t : kTypes)
        ui->comboBoxWirelessType->addItem(tr(t));
    netfields::setupAddressEdit(ui->lineEditIPAddress);
    for (QLineEdit* e : {ui->lineEditWirelessAP, ui->lineEditWirelessDialNum, ui->lineEditUserName,
                         ui->lineEditPassWord, ui->lineEditIPAddress})
        e->setContextMenuPolicy(Qt::NoContextMenu);
    connect(ui->checkBoxEnableWireless, &QCheckBox::stateChanged, this, &CNet3GConfig::onstateChanged);
}

CNet3GConfig::~CNet3GConfig()
{
    delete ui;
}

void CNet3GConfig::setInputsEnabled(bool on)
{
    ui->comboBoxWirelessType->setEnabled(on);
    for (QLineEdit* e : {ui->lineEditWirelessAP, ui->lineEditWirelessDialNum, ui->lineEditUserName,
                         ui->lineEditPassWord, ui->lineEditIPAddress})
        e->setEnabled(on);
}

void CNet3GConfig::onstateChanged(int state)
{
    // A partially checked box leaves the inputs as they are.
    if (state == Qt::Checked || state == Qt::Unchecked)
        setInputsEnabled(state == Qt::Checked);
}

void CNet3GConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_3G, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_3G_CONFIG*>(m_record);
    qDebug("update3GConfig");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnableWireless->setChecked(r->enabled != 0);
    // Needed although setChecked may already have run onstateChanged: that signal comes only when
    // the box changes, and it knows nothing of valid.
    setInputsEnabled(r->enabled != 0 && valid);
    // A number outside the list selects no row. With six types, networkType 6 gives -1, and
    // onSaveConfig then skips the field, so the unknown 6 survives a save.
    ui->comboBoxWirelessType->setCurrentIndex(
        r->networkType >= 0 && r->networkType < ui->comboBoxWirelessType->count() ? r->networkType : -1);
    ui->lineEditWirelessAP->setText(netfields::text(r->accessPoint, int(sizeof r->accessPoint)));
    ui->lineEditWirelessDialNum->setText(netfields::text(r->dialNumber, int(sizeof r->dialNumber)));
    ui->lineEditUserName->setText(netfields::text(r->user, int(sizeof r->user)));
    ui->lineEditPassWord->setText(netfields::text(r->password, int(sizeof r->password)));
    ui->lineEditIPAddress->setText(netfields::dotted(reinterpret_cast<const char*>(r->address)));
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNet3GConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_3G_CONFIG*>(m_record);
    // The address and the text lengths are both checked before the first write to r, so a refused
    // form leaves the record unchanged.
    const std::optional<quint32> address = netfields::readAddress(ui->lineEditIPAddress);
    if (!address)
        return;
    const netfields::TextField texts[] = {
        {ui->lineEditWirelessAP, r->accessPoint, 64, ui->labelWirelessAP},
        {ui->lineEditWirelessDialNum, r->dialNumber, 64, ui->labelWirelessDialNum},
        {ui->lineEditUserName, r->user, 64, ui->labelUserName},
        {ui->lineEditPassWord, r->password, 64, ui->labelPassWord},
    };
    if (!netfields::allFit(texts, true))
        return;
    r->enabled = ui->checkBoxEnableWireless->isChecked() ? 1 : 0;
    if (ui->comboBoxWirelessType->currentIndex() >= 0)
        r->networkType = ui->comboBoxWirelessType->currentIndex();
    netfields::putTexts(texts);
    netfields::putAddress(reinterpret_cast<char*>(r->address), *address);
    CConfigPageBase::onSaveConfig();
}
