/*
 * Edits a device's time server, port, update interval and time zone. An update for the current
 * target fills the controls from the record behind m_record; a save checks the server first, then
 * writes the controls back into the same record and hands over to the base class. The checkbox
 * opens or closes the other fields, both on a click and after a fill. The zone is kept as a
 * position in the table below, which ties the combo box to the record.
 */
#include "CNetNTPConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetNTPConfig.h"

namespace {

// The order is part of the record format, because the position in this table is what timeZone
// stores: 0 is GMT+00:00, 4 is GMT+03:30, 13 is GMT+08:00 and 32 is GMT-12:00. Moving or inserting
// an entry would give stored values another meaning. QT_TRANSLATE_NOOP only marks the texts for
// translation; tr() looks them up when the combo box is filled.
const char* const kZones[] = {
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+00:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+01:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+02:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+03:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+03:30"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+04:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+04:30"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+05:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+05:30"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+05:45"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+06:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+06:30"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+07:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+08:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+09:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+09:30"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+10:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+11:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+12:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+13:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-01:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-02:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-03:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-03:30"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-04:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-05:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-06:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-07:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-08:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-09:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-10:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-11:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-12:00"),
};

}   // namespace

CNetNTPConfig::CNetNTPConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetNTPConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetNTPConfig"));
    initConfigBuffer(KESSA_CONFIG_NET_NTP, &m_record, int(sizeof(KESSA_NET_NTP_CONFIG)));
    for (const char* zone : kZones)
        ui->comboBoxTimeZone->addItem(tr(zone));
    netfields::setupAddressEdit(ui->lineEditHostIP);
    netfields::setupNumberEdit(ui->lineEditHostPort, 65535);
    netfields::setupNumberEdit(ui->lineEditUpdateInterval, 99999);
    connect(ui->checkBoxEnableNtp, &QCheckBox::stateChanged, this, &CNetNTPConfig::onstateChanged);
}

CNetNTPConfig::~CNetNTPConfig()
{
    delete ui;
}

// A partly checked box leaves the fields as they are; only a clear on or off changes them.
void CNetNTPConfig::onstateChanged(int state)
{
    if (state == Qt::PartiallyChecked)
        return;
    const bool on = state == Qt::Checked;
    ui->lineEditHostIP->setEnabled(on);
    ui->lineEditHostPort->setEnabled(on);
    ui->comboBoxTimeZone->setEnabled(on);
    ui->lineEditUpdateInterval->setEnabled(on);
}

void CNetNTPConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_NTP, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_NTP_CONFIG*>(m_record);
    qDebug("updateNTPConfig");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnableNtp->setChecked(r->enabled != 0);
    // Called by hand because setChecked emits nothing when the box already has that state, and
    // setControlsEnabled has just changed the fields.
    onstateChanged(r->enabled != 0 ? Qt::Checked : Qt::Unchecked);
    ui->lineEditHostIP->setText(netfields::text(r->server, int(sizeof r->server)));
    ui->lineEditHostPort->setText(QString::number(r->port));
    ui->lineEditUpdateInterval->setText(QString::number(r->interval));
    // A zone outside the table, such as 33 or -1, selects nothing instead of a wrong entry.
    ui->comboBoxTimeZone->setCurrentIndex(r->timeZone >= 0 && r->timeZone < ui->comboBoxTimeZone->count() ? r->timeZone
                                                                                                         : -1);
    // An enabled record makes onstateChanged reopen the fields, so they are closed again when the
    // data is not valid.
    if (!valid)
        netfields::setControlsEnabled(this, false);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetNTPConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_NTP_CONFIG*>(m_record);
    // Read before anything is written: without a usable server the save ends here, with the record
    // unchanged.
    const std::optional<QString> server = netfields::readServer(ui->lineEditHostIP);
    if (!server)
        return;
    netfields::putText(r->server, int(sizeof r->server), *server);
    r->enabled = ui->checkBoxEnableNtp->isChecked() ? 1 : 0;
    // With no zone selected the stored number stays, so a value the table does not know survives a
    // save.
    if (ui->comboBoxTimeZone->currentIndex() >= 0)
        r->timeZone = ui->comboBoxTimeZone->currentIndex();
    r->port = int(netfields::number(ui->lineEditHostPort->text()));
    r->interval = int(netfields::number(ui->lineEditUpdateInterval->text()));
    CConfigPageBase::onSaveConfig();
}
