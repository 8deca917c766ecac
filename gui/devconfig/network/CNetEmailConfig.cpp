/*
 * Shows the device's mail settings in a form, writes the form back into the same record for a
 * save, and sends a test request with the values on screen. The constructor registers m_record
 * with the base class; onUpdateConfig reads the form from it, and both onSaveConfig and onbtnTest
 * go through writeForm to fill it. A save hands over to the base class, while a test sends its own
 * copy of the record, kept in m_tests. The outcome of a test arrives in
 * onUpdateNetEmailTestResult.
 */
#include "CNetEmailConfig.h"

#include "CGlobalLogic.h"
#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetEmailConfig.h"

CNetEmailConfig::CNetEmailConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetEmailConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetEmailConfig"));
    ui->pushButtonTest->setObjectName(QStringLiteral("PushButtonNormal"));
    ui->labelStatus->clear();
    netfields::setupNumberEdit(ui->lineEditSMTPPort, 65535);
    // The size must be that of the whole structure, since onUpdateConfig and writeForm cast
    // m_record to it and reach every field through the cast.
    initConfigBuffer(KESSA_CONFIG_NET_EMAIL, &m_record, int(sizeof(KESSA_NET_EMAIL_CONFIG)));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetEmailConfig::onCheckEnabledChanged);
    connect(ui->pushButtonTest, &QPushButton::clicked, this, &CNetEmailConfig::onbtnTest);
}

CNetEmailConfig::~CNetEmailConfig()
{
    delete ui;
}

void CNetEmailConfig::setDependentsEnabled(bool on)
{
    // The casts give the braced list one element type; check boxes, line edits and buttons would
    // not deduce to a common one.
    for (QWidget* w : {static_cast<QWidget*>(ui->checkBoxSafeConnection), static_cast<QWidget*>(ui->lineEditPassword),
                       static_cast<QWidget*>(ui->lineEditRecipient), static_cast<QWidget*>(ui->lineEditSender),
                       static_cast<QWidget*>(ui->lineEditSMTPPort), static_cast<QWidget*>(ui->lineEditSMTPServerAddr),
                       static_cast<QWidget*>(ui->lineEditSubject), static_cast<QWidget*>(ui->lineEditUserName),
                       static_cast<QWidget*>(ui->pushButtonTest)})
        w->setEnabled(on);
}

void CNetEmailConfig::onCheckEnabledChanged(int state)
{
    // Any state other than unchecked counts as on, a partial check included.
    setDependentsEnabled(state != 0);
}

void CNetEmailConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_EMAIL, type, deviceId, channel))
        return;
    // The form is filled from m_record, not from the data argument, which is only passed on to the
    // base class.
    const auto* r = reinterpret_cast<const KESSA_NET_EMAIL_CONFIG*>(m_record);
    m_deviceId = deviceId;
    m_channel = channel;
    qDebug("Update Email Config");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBoxEnable->setChecked(r->enabled != 0);
    ui->lineEditSMTPServerAddr->setText(netfields::text(r->server, int(sizeof r->server)));
    ui->lineEditSMTPPort->setText(QString::number(int(r->port)));
    ui->lineEditSender->setText(netfields::text(r->sender, int(sizeof r->sender)));
    const QString recipient = netfields::text(r->recipient, int(sizeof r->recipient));
    // The word "none" in the record stands for no recipient and is shown as an empty field. The
    // match is exact, so "None" would be shown as it is.
    ui->lineEditRecipient->setText(recipient == QLatin1String("none") ? QString() : recipient);
    ui->lineEditSubject->setText(netfields::text(r->subject, int(sizeof r->subject)));
    ui->lineEditUserName->setText(netfields::text(r->user, int(sizeof r->user)));
    ui->lineEditPassword->setText(netfields::asciiText(r->password, int(sizeof r->password)));
    ui->checkBoxSafeConnection->setChecked(r->secure != 0);
    // Needed even though the check box has its own slot: stateChanged fires only on a change. If
    // the box was already off, the fields switched on by setControlsEnabled above would stay on;
    // if the data is not valid, a box turning on would have enabled them.
    setDependentsEnabled(r->enabled != 0 && valid);
    ui->labelStatus->clear();
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

// Copies the form into m_record and returns true, or returns false with the record untouched. Both
// the save and the test depend on this.
bool CNetEmailConfig::writeForm()
{
    auto* r = reinterpret_cast<KESSA_NET_EMAIL_CONFIG*>(m_record);
    const netfields::TextField texts[] = {
        {ui->lineEditSMTPServerAddr, r->server, int(sizeof r->server), ui->label},
        {ui->lineEditSender, r->sender, int(sizeof r->sender), ui->label_5},
        {ui->lineEditSubject, r->subject, int(sizeof r->subject), ui->label_7},
        {ui->lineEditUserName, r->user, int(sizeof r->user), ui->label_3},
        {ui->lineEditPassword, r->password, int(sizeof r->password), ui->label_4},
        {ui->lineEditRecipient, r->recipient, int(sizeof r->recipient), ui->label_6},
    };
    // All six texts are checked before the first field is written, so one that does not fit cannot
    // leave the record half old and half new.
    if (!netfields::allFit(texts, false))
        return false;
    r->enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    r->port = netfields::number(ui->lineEditSMTPPort->text());
    netfields::putTexts(texts);
    r->secure = ui->checkBoxSafeConnection->isChecked() ? 1 : 0;
    return true;
}

void CNetEmailConfig::onSaveConfig()
{
    // With nothing loaded, the form is not copied into the record; the base class is called only
    // so that it can refuse.
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    if (writeForm())
        CConfigPageBase::onSaveConfig();
}

void CNetEmailConfig::onbtnTest()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // its refusal: nothing read, nothing sent
        return;
    }
    if (!writeForm())
        return;
    ui->pushButtonTest->setEnabled(false);
    ui->labelStatus->setText(tr("Checking..."));
    // Each test gets a copy of its own, so later edits to m_record do not alter bytes still being
    // read. Adding at the back of a deque does not move the vectors already in it, so their data
    // pointers stay valid.
    m_tests.emplace_back(m_record, m_record + sizeof(KESSA_NET_EMAIL_CONFIG));
    CGlobalLogic* logic = CGlobalLogic::existing();
    if (!logic || logic->setDeviceConfig(m_deviceId, m_channel, KESSA_CONFIG_NET_EMAIL_TEST, m_tests.back().data(),
                                         int(sizeof(KESSA_NET_EMAIL_CONFIG))) <= 0) {
        m_tests.pop_back();
        onUpdateNetEmailTestResult(m_deviceId, m_channel, -1);
    }
}

// Gives the test button back whatever the outcome. Only a result of 1 is a success; 0 and -1 both
// show the connection failure, and an answer for another device than the one last loaded shows the
// checking failure.
void CNetEmailConfig::onUpdateNetEmailTestResult(long deviceId, int, int result)
{
    if (!m_tests.empty())
        m_tests.pop_front();
    ui->pushButtonTest->setEnabled(true);
    if (deviceId != m_deviceId)
        ui->labelStatus->setText(tr("Checking Failed!"));
    else
        ui->labelStatus->setText(result == 1 ? tr("Test Success!") : tr("Connect Server Failed!"));
}
