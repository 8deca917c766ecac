/*
 * Moves one server registration between a device record and a form. onUpdateConfig reads the
 * record in m_record into the widgets, and onSaveConfig checks the texts, writes them back into
 * that record and continues in CConfigPageBase. The enable box governs the five edits through
 * onCheckEnabledChanged, which also runs at the end of an update so that an invalid read leaves
 * them disabled.
 */
#include "CNetDASConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetDASConfig.h"

CNetDASConfig::CNetDASConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetDASConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetDASConfig"));
    netfields::setupNumberEdit(ui->lineEditServerPort, 65535);
    initConfigBuffer(KESSA_CONFIG_NET_DAS, &m_record, int(sizeof(KESSA_NET_DAS_CONFIG)));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetDASConfig::onCheckEnabledChanged);
}

CNetDASConfig::~CNetDASConfig()
{
    delete ui;
}

void CNetDASConfig::onCheckEnabledChanged(int state)
{
    // Only the edits follow the box, which itself stays usable so that it can be checked again.
    for (QLineEdit* e : {ui->lineEditSerialNO, ui->lineEditServerAddr, ui->lineEditServerPort, ui->lineEditUserName,
                         ui->lineEditPassword})
        e->setEnabled(state != 0);
}

void CNetDASConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_DAS, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_DAS_CONFIG*>(m_record);
    qDebug("Update DAS Config");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnable->setChecked(r->enabled != 0);
    ui->lineEditSerialNO->setText(netfields::text(r->serial, int(sizeof r->serial)));
    ui->lineEditUserName->setText(netfields::text(r->user, int(sizeof r->user)));
    ui->lineEditServerAddr->setText(netfields::text(r->server, int(sizeof r->server)));
    ui->lineEditServerPort->setText(QString::number(r->port));
    ui->lineEditPassword->setText(netfields::asciiText(r->password, int(sizeof r->password)));
    // Comes after setControlsEnabled and setChecked so that it has the last word. If the box was
    // already checked, setChecked sends no signal and this call alone applies the state; with
    // valid 0 it disables the edits even for an enabled record.
    onCheckEnabledChanged(r->enabled != 0 && valid ? Qt::Checked : Qt::Unchecked);
    qDebug("DAS serial \"%s\", user \"%s\", server \"%s\"", qPrintable(ui->lineEditSerialNO->text()),
           qPrintable(ui->lineEditUserName->text()), qPrintable(ui->lineEditServerAddr->text()));
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetDASConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_DAS_CONFIG*>(m_record);
    // Pairs each edit with its target field, its size limit and the label that names it. The same
    // table serves the check and the copy, so a new text field needs just one more row.
    const netfields::TextField texts[] = {
        {ui->lineEditSerialNO, r->serial, 64, ui->labelSerialNO},
        {ui->lineEditUserName, r->user, 64, ui->labelUserName},
        {ui->lineEditServerAddr, r->server, 64, ui->labelServerAddr},
        {ui->lineEditPassword, r->password, 64, ui->labelPassword},
    };
    // Nothing has been written to r yet, so a text that does not fit leaves the whole record
    // unchanged.
    if (!netfields::allFit(texts, false))
        return;
    r->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    netfields::putTexts(texts);
    r->port = netfields::number(ui->lineEditServerPort->text());
    // Reads the texts back from the record, not from the edits, so the log shows what was really
    // stored.
    qDebug("DAS saved: serial \"%s\", user \"%s\", server \"%s\"", qPrintable(netfields::text(r->serial, 64)),
           qPrintable(netfields::text(r->user, 64)), qPrintable(netfields::text(r->server, 64)));
    CConfigPageBase::onSaveConfig();
}
