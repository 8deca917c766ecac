/*
 * Moves the FTP upload settings between the device record and the form, and keeps the form's
 * fields enabled according to two check boxes. onUpdateConfig fills the form from m_record, and
 * onSaveConfig checks the texts, writes them back into m_record and lets the base class send it.
 * Both check box slots and the update end in applyEnableRule, so the rule for what may be edited
 * lives in one place. The port is also corrected while the user works in its field.
 */
#include "CNetFTPConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetFTPConfig.h"

CNetFTPConfig::CNetFTPConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetFTPConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetFTPConfig"));
    netfields::setupNumberEdit(ui->lineEditServerPort, 65535);
    netfields::setupNumberEdit(ui->lineEditMaxFileLen, 65535);
    initConfigBuffer(KESSA_CONFIG_NET_FTP, &m_record, int(sizeof(KESSA_NET_FTP_CONFIG)));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetFTPConfig::onCheckEnabledChanged);
    connect(ui->lineEditServerPort, &QLineEdit::cursorPositionChanged, this, &CNetFTPConfig::onServerPortChanged);
    connect(ui->checkBoxAnonymous, &QCheckBox::stateChanged, this, &CNetFTPConfig::oncheckBoxAnonymousChanged);
}

CNetFTPConfig::~CNetFTPConfig()
{
    delete ui;
}

void CNetFTPConfig::applyEnableRule()
{
    // Reads the boxes themselves rather than a signal's argument, so it gives the same answer
    // whichever box changed. With enable on and anonymous on, the address, port, length and path
    // can be edited but the account cannot; with enable off, nothing here can.
    const bool on = ui->checkBoxEnable->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui->checkBoxAnonymous), static_cast<QWidget*>(ui->lineEditServerAddr),
                       static_cast<QWidget*>(ui->lineEditServerPort), static_cast<QWidget*>(ui->lineEditMaxFileLen),
                       static_cast<QWidget*>(ui->lineEditRemotePath)})
        w->setEnabled(on);
    const bool named = on && !ui->checkBoxAnonymous->isChecked();
    ui->lineEditUserName->setEnabled(named);
    ui->lineEditPassword->setEnabled(named);
}

void CNetFTPConfig::onCheckEnabledChanged(int)
{
    applyEnableRule();
}

void CNetFTPConfig::oncheckBoxAnonymousChanged(int)
{
    applyEnableRule();
}

// Runs when the cursor moves in the port field. Empty text converts to 0 and becomes 1, and 70000
// becomes 65535. Setting the text may move the cursor and call this again, but the second pass
// finds a value in range and changes nothing.
void CNetFTPConfig::onServerPortChanged(int, int)
{
    const quint64 v = ui->lineEditServerPort->text().toULongLong();
    if (v == 0)
        ui->lineEditServerPort->setText(QStringLiteral("1"));
    else if (v > 65535)
        ui->lineEditServerPort->setText(QStringLiteral("65535"));
}

void CNetFTPConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_FTP, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_FTP_CONFIG*>(m_record);
    ui->checkBoxAnonymous->setChecked(false);
    qDebug("Update FTP Config");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnable->setChecked(r->enabled != 0);
    ui->checkBoxAnonymous->setChecked(r->anonymous != 0);
    ui->lineEditServerAddr->setText(netfields::text(r->server, int(sizeof r->server)));
    ui->lineEditUserName->setText(netfields::text(r->user, int(sizeof r->user)));
    ui->lineEditRemotePath->setText(netfields::text(r->remotePath, int(sizeof r->remotePath)));
    ui->lineEditPassword->setText(netfields::asciiText(r->password, int(sizeof r->password)));
    ui->lineEditServerPort->setText(QString::number(int(r->port)));
    ui->lineEditMaxFileLen->setText(QString::number(int(r->maxFileLength)));
    // Called directly because the check boxes signal only when their state changes, while
    // setControlsEnabled above has just set the controls without regard to them.
    applyEnableRule();
    // applyEnableRule looks only at the check boxes and may have enabled fields again, so data
    // that is not valid must disable them after it.
    if (!valid)
        netfields::setControlsEnabled(this, false);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetFTPConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_FTP_CONFIG*>(m_record);
    const QString server = ui->lineEditServerAddr->text();
    const QString user = ui->lineEditUserName->text();
    const QString password = ui->lineEditPassword->text();
    const QString path = ui->lineEditRemotePath->text();
    // The checks stop at the first text that is too long, before any field of the record is
    // written, so a refused save leaves m_record as it was.
    if (netfields::tooLong(server, int(sizeof r->server), false, ui->label->text()) ||
        netfields::tooLong(user, int(sizeof r->user), false, ui->label_3->text()) ||
        netfields::tooLong(password, int(sizeof r->password), false, ui->label_4->text()) ||
        netfields::tooLong(path, int(sizeof r->remotePath), false, ui->label_6->text()))
        return;
    r->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    r->anonymous = ui->checkBoxAnonymous->isChecked() ? 1 : 0;
    r->port = netfields::number(ui->lineEditServerPort->text());
    r->maxFileLength = netfields::number(ui->lineEditMaxFileLen->text());
    netfields::putText(r->server, int(sizeof r->server), server);
    netfields::putText(r->remotePath, int(sizeof r->remotePath), path);
    // Kept under Anonymous too: the device keeps the account for later.
    netfields::putText(r->user, int(sizeof r->user), user);
    netfields::putText(r->password, int(sizeof r->password), password);
    CConfigPageBase::onSaveConfig();
}
