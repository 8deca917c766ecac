/*
 * Edits a record holding five server entries through one form that shows a single entry at a time.
 * EntryKindList drives the combo box and calls back into this page: showEntry copies an entry into
 * the widgets and storeForm checks the widgets and copies them into an entry. A device update
 * refills the list, a row change goes to its select, and a save stores the current entry before
 * CConfigPageBase takes over.
 */
#include "CNetARSPConfig.h"

#include "EntryKindList.h"
#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetARSPConfig.h"

CNetARSPConfig::CNetARSPConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetARSPConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetARSPConfig"));
    initConfigBuffer(KESSA_CONFIG_NET_ARSP, &m_record, int(sizeof(KESSA_NET_ARSP_CONFIG)));
    ui->labelDomainName->hide();
    ui->lineEditDomainName->hide();
    ui->labelArspTip->hide();
    netfields::setupAddressEdit(ui->lineEditHostIP);
    netfields::setupNumberEdit(ui->lineEditHostPort, 65535);
    // The limit is the largest value a 32-bit int can hold, so the int cast in storeForm keeps the
    // typed interval intact.
    netfields::setupNumberEdit(ui->lineEditUpdateInterval, 2147483647u);
    connect(ui->checkBoxEnableDDNS, &QCheckBox::stateChanged, this, &CNetARSPConfig::onstateChanged);
    // Must exist before the connection below, because onchangedDDNSType uses m_kinds without a
    // null check. The callbacks capture this, which is sound as the page owns the list object.
    m_kinds = std::make_unique<EntryKindList>(
        ui->comboBoxDDNSType, [this](int entry) { return storeForm(entry); }, [this](int entry) { showEntry(entry); });
    connect(ui->comboBoxDDNSType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CNetARSPConfig::onchangedDDNSType);
}

CNetARSPConfig::~CNetARSPConfig()
{
    delete ui;
}

void CNetARSPConfig::onstateChanged(int state)
{
    // Only a definite state switches the edits; a partial one leaves them alone.
    if (state == Qt::PartiallyChecked)
        return;
    const bool on = state == Qt::Checked;
    for (QLineEdit* e : {ui->lineEditHostIP, ui->lineEditHostPort, ui->lineEditUpdateInterval, ui->lineEditFtpUser,
                         ui->lineEditPassWord})
        e->setEnabled(on);
}

void CNetARSPConfig::showEntry(int entry)
{
    const KESSA_NET_ARSP_ENTRY& e = reinterpret_cast<const KESSA_NET_ARSP_CONFIG*>(m_record)->entries[entry];
    ui->checkBoxEnableDDNS->setChecked(e.enabled != 0);
    // setChecked sends no signal when the box already has that state, so the edits are set here
    // directly for the entry being shown.
    onstateChanged(e.enabled != 0 ? Qt::Checked : Qt::Unchecked);
    ui->lineEditHostIP->setText(netfields::text(e.server, int(sizeof e.server)));
    ui->lineEditFtpUser->setText(netfields::text(e.user, int(sizeof e.user)));
    ui->lineEditPassWord->setText(netfields::text(e.password, int(sizeof e.password)));
    ui->lineEditHostPort->setText(QString::number(e.port));
    ui->lineEditUpdateInterval->setText(QString::number(e.interval));
}

bool CNetARSPConfig::storeForm(int entry)
{
    KESSA_NET_ARSP_ENTRY& e = reinterpret_cast<KESSA_NET_ARSP_CONFIG*>(m_record)->entries[entry];
    const std::optional<QString> server = netfields::readServer(ui->lineEditHostIP);
    if (!server)
        return false;
    const QString user = ui->lineEditFtpUser->text();
    const QString password = ui->lineEditPassWord->text();
    // The last check before writing: from here on nothing can fail, so the entry is stored whole
    // or not at all. Edits that are disabled are stored too, which keeps an entry's account while
    // it is switched off.
    if (netfields::tooLong(user, 64, true, ui->labelFtpUser->text()) ||
        netfields::tooLong(password, 64, true, ui->labelPassWord->text()))
        return false;
    e.enabled = ui->checkBoxEnableDDNS->isChecked() ? 1 : 0;
    netfields::putText(e.server, 16, *server);
    e.port = int(netfields::number(ui->lineEditHostPort->text()));
    e.interval = int(netfields::number(ui->lineEditUpdateInterval->text()));
    netfields::putText(e.user, 64, user);
    netfields::putText(e.password, 64, password);
    return true;
}

void CNetARSPConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_ARSP, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_ARSP_CONFIG*>(m_record);
    qDebug("updateARSPConfig");
    // The length is bounded by the size of the array, so a kind that fills it without a
    // terminating zero is not read past its end.
    const auto kind = [r](int i) {
        return QByteArray(r->entries[i].kind, int(qstrnlen(r->entries[i].kind, sizeof r->entries[i].kind)));
    };
    // The last callback gives a kind a different display name: an entry whose raw kind is "NanRui"
    // yields "IPServer", while other kinds yield no replacement.
    m_kinds->refill(this, valid != 0, 5, kind, "None", [](const QByteArray& raw) -> std::optional<QString> {
        if (raw == "NanRui")
            return QStringLiteral("IPServer");
        return std::nullopt;
    });
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetARSPConfig::onchangedDDNSType(int row)
{
    // The row is a position in the combo box, whereas storeForm and showEntry take an index into
    // entries; m_kinds stands between the two.
    m_kinds->select(row);
}

void CNetARSPConfig::onSaveConfig()
{
    // The entry is written only when the whole form passes, so a refusal
    // leaves the record as it came (and as the other kinds left it).
    if (isConfigLoaded() && !m_kinds->storeCurrent())
        return;
    CConfigPageBase::onSaveConfig();
}
