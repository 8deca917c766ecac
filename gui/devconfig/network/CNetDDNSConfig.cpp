/*
 * Edits the device's DDNS entries and registers a domain name through the device. An update lists
 * the named kinds in a combo box, and onSelectDDNS shows the entry behind the chosen row;
 * onSaveConfig writes that entry back. When no kind is named, the registration widgets appear
 * instead and work on entry 0. onBtnApply sends a copy of the record, onUpdateConfigByType reports
 * the result and requests the status, and the status answer comes back to the same method. Both
 * requests use buffers of their own, because they outlive the call that starts them.
 */
#include "CNetDDNSConfig.h"

#include <cstring>

#include "CGlobalLogic.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetDDNSConfig.h"

namespace {

struct Outcome {
    int code;
    const char* text;
};

// Maps a registration result to its message; onUpdateConfigByType shows "Failed!" for a code that
// is not listed. A negative code does not by itself mean failure: -601, -908, -909 and -910 report
// success.
const Outcome kOutcomes[] = {
    {-601, QT_TRANSLATE_NOOP("CNETDDNSConfig", "Domain name successfully removed(601)")},
    {-701, QT_TRANSLATE_NOOP("CNETDDNSConfig", "No record found(701)")},
    {-803, QT_TRANSLATE_NOOP("CNETDDNSConfig", "Flood Detected 30 second block(803)")},
    {-901, QT_TRANSLATE_NOOP("CNETDDNSConfig", "Please enter a valid domain name (901)")},
    {-902, QT_TRANSLATE_NOOP("CNETDDNSConfig",
                             "Domain name creation failed, please try again later or contact support (902)")},
    {-903, QT_TRANSLATE_NOOP("CNETDDNSConfig", "This device is not allowed to work with Tandro DDNS – Free (903)")},
    {-904, QT_TRANSLATE_NOOP("CNETDDNSConfig",
                             "Domain name creation failed, please try again later or contact support (904)")},
    {-905, QT_TRANSLATE_NOOP("CNETDDNSConfig",
                             "Domain name creation failed, please try again later or contact support (905)")},
    {-906, QT_TRANSLATE_NOOP("CNETDDNSConfig",
                             "Domain name creation failed, please try again later or contact support (906)")},
    {-907, QT_TRANSLATE_NOOP("CNETDDNSConfig",
                             "The Domain name is already in use, please choose a different Domain name (907)")},
    {-908, QT_TRANSLATE_NOOP("CNETDDNSConfig", "Domain name successfully updated (908)")},
    {-909, QT_TRANSLATE_NOOP("CNETDDNSConfig", "Domain name replaced successfully (909)")},
    {-910, QT_TRANSLATE_NOOP("CNETDDNSConfig", "Domain name successfully created (910)")},
    {-911, QT_TRANSLATE_NOOP("CNETDDNSConfig",
                             "Domain name creation failed, please try again later or contact support (911)")},
    {-912, QT_TRANSLATE_NOOP("CNETDDNSConfig",
                             "Server is temporarily down, please try again later or contact support (912)")},
    {-3, QT_TRANSLATE_NOOP("CNETDDNSConfig", "Connecting...")},
};

KESSA_DDNS_CONFIG* ddns(char* record)
{
    return reinterpret_cast<KESSA_DDNS_CONFIG*>(record);
}

}   // namespace

QString CNetDDNSConfig::tandroSuffix()
{
    return QStringLiteral(".tandro-ddns.example");
}

bool CNetDDNSConfig::validDomain(const QString& domain)
{
    // The limits apply to the encoded bytes, not to characters. "cam1" passes with 4 bytes, "ab"
    // is too short, and "Cam1" fails on its capital letter; dots and hyphens fail as well, because
    // the suffix is not part of the input.
    const QByteArray bytes = domain.toLocal8Bit();
    if (bytes.size() < 3 || bytes.size() > 16)
        return false;
    for (char c : bytes)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

CNetDDNSConfig::CNetDDNSConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNETDDNSConfig)
    , m_status(new char[sizeof(KESSA_DDNS_STATUS)]())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetDDNSConfig"));
    ui->toolButtonApply->setObjectName(QStringLiteral("NormalControlButton"));
    ui->labelDomainText->setText(tandroSuffix());
    initConfigBuffer(KESSA_CONFIG_NET_DDNS, &m_record, int(sizeof(KESSA_DDNS_CONFIG)));
    connect(ui->comboBoxDDNSType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CNetDDNSConfig::onSelectDDNS);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetDDNSConfig::onCheckEnabledChanged);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CNetDDNSConfig::onBtnApply);
}

CNetDDNSConfig::~CNetDDNSConfig()
{
    delete ui;
    // A status read the core has not answered still writes this block.
    if (!m_statusPending)
        delete[] m_status;
}

int CNetDDNSConfig::entryOfRow(int row) const
{
    // An empty combo box reports row -1, which leads to entry 0; this is how the registration form
    // gets its entry when no kinds are listed.
    if (row < 0 || row >= ui->comboBoxDDNSType->count())
        return 0;
    return ui->comboBoxDDNSType->itemData(row).toInt();
}

void CNetDDNSConfig::setRegistrationVisible(bool on)
{
    // The casts give the list one element type, since labels and a tool button have no common type
    // that the compiler would deduce.
    for (QWidget* w : {static_cast<QWidget*>(ui->labelDomainText), static_cast<QWidget*>(ui->labelMac),
                       static_cast<QWidget*>(ui->labelMacText), static_cast<QWidget*>(ui->labelDDNSStatus),
                       static_cast<QWidget*>(ui->labelDDNSStatusText), static_cast<QWidget*>(ui->labelDDNSNotes),
                       static_cast<QWidget*>(ui->toolButtonApply)})
        w->setVisible(on);
}

void CNetDDNSConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_DDNS, type, deviceId, channel))
        return;
    KESSA_DDNS_CONFIG* r = ddns(m_record);
    // Remembered for onBtnApply, which has no device or channel of its own to send to.
    m_deviceId = deviceId;
    m_channel = channel;
    qDebug("Update DDNS Config");
    netfields::setControlsEnabled(this, valid != 0);
    {
        // Clearing the list and adding its first item both change the current row. Without the
        // blocker, onSelectDDNS would run on a half-built list; it is called once below instead.
        QSignalBlocker block(ui->comboBoxDDNSType);
        ui->comboBoxDDNSType->clear();
        // Keeps a count from the device within the five names read here: 7 becomes 5 and -1
        // becomes 0.
        const int count = qBound(0, int(r->kindCount), 5);
        for (int i = 0; i < count; ++i) {
            const QString name = netfields::text(r->kindNames[i], 64);
            // Blank names are skipped, so rows and entries can differ and each item carries its
            // entry index. With the names "A", "" and "C", row 1 holds index 2, which entryOfRow
            // returns.
            if (!name.isEmpty())
                ui->comboBoxDDNSType->addItem(tr(name.toUtf8().constData()), i);
        }
    }
    setRegistrationVisible(ui->comboBoxDDNSType->count() == 0);
    if (ui->comboBoxDDNSType->count() > 0) {
        QSignalBlocker block(ui->comboBoxDDNSType);
        ui->comboBoxDDNSType->setCurrentIndex(0);
    }
    onSelectDDNS(0);
    // onSelectDDNS changes the enabled state of the edits, so an invalid read has to disable the
    // page again after it.
    if (!valid)
        netfields::setControlsEnabled(this, false);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetDDNSConfig::onSelectDDNS(int row)
{
    if (row < 0)
        return;
    const KESSA_DDNS_ENTRY& e = ddns(m_record)->entries[entryOfRow(row)];
    ui->checkBoxEnable->setChecked(e.enabled != 0);
    ui->lineEditDomain->setText(netfields::text(e.host, int(sizeof e.host)));
    ui->lineEditUserName->setText(netfields::text(e.user, int(sizeof e.user)));
    ui->lineEditPassword->setText(netfields::asciiText(e.password, int(sizeof e.password)));
    // setChecked may have run onCheckEnabledChanged, which looks at the box state alone. Testing
    // isEnabled here keeps the edits off while the page is disabled.
    const bool on = e.enabled != 0 && ui->checkBoxEnable->isEnabled();
    ui->lineEditDomain->setEnabled(on);
    ui->lineEditPassword->setEnabled(on);
    ui->lineEditUserName->setEnabled(on);
    if (ui->comboBoxDDNSType->count() > 0)
        setRegistrationVisible(false);
}

void CNetDDNSConfig::onCheckEnabledChanged(int state)
{
    // "APPly" stays usable: unchecked, it removes the domain (the notes'
    // second step), which a disabled button could never do.
    const bool on = state != 0;
    ui->lineEditDomain->setEnabled(on);
    ui->lineEditUserName->setEnabled(on);
    ui->lineEditPassword->setEnabled(on);
}

void CNetDDNSConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    KESSA_DDNS_ENTRY& e = ddns(m_record)->entries[entryOfRow(ui->comboBoxDDNSType->currentIndex())];
    const QString domain = ui->lineEditDomain->text();
    const QString user = ui->lineEditUserName->text();
    const QString password = ui->lineEditPassword->text();
    // Only lengths are checked here, since an ordinary DDNS host may contain dots; "cam.example"
    // can be saved although validDomain would reject it. All three checks precede the first write,
    // so a refusal leaves the entry unchanged.
    if (netfields::tooLong(domain, 64, false, ui->label_3->text()) ||
        netfields::tooLong(user, 64, false, ui->label_4->text()) ||
        netfields::tooLong(password, 64, false, ui->label_5->text()))
        return;
    e.enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    netfields::putText(e.host, 64, domain);
    netfields::putText(e.user, 64, user);
    netfields::putText(e.password, 64, password);
    CConfigPageBase::onSaveConfig();
}

void CNetDDNSConfig::onBtnApply()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // its refusal: nothing read, nothing sent
        return;
    }
    KESSA_DDNS_ENTRY& e = ddns(m_record)->entries[entryOfRow(ui->comboBoxDDNSType->currentIndex())];
    const QString domain = ui->lineEditDomain->text();
    if (!validDomain(domain)) {
        FancyMessageBox::showMessage(QStringLiteral(
            "Domain Name is Invalid (Domain Name should be between 3 to 16 characters. No special characters are "
            "allowed)"));
        return;
    }
    // Only the enabled flag and the host go into the record; the user name and password edits are
    // not read on this path.
    e.enabled = ui->checkBoxEnable->isChecked() ? 1 : 0;
    netfields::putText(e.host, 64, domain);
    // Copied after the two writes so that it includes them. Later edits of m_record do not reach a
    // request under way, and a deque does not move its existing elements when others are added or
    // removed at the ends.
    m_registrations.emplace_back(m_record, m_record + sizeof(KESSA_DDNS_CONFIG));
    // Set before sending, because a failed send calls onUpdateConfigByType at once and that method
    // ignores other devices. It also keeps naming the registering device if an update changes
    // m_deviceId meanwhile.
    m_registeringDevice = m_deviceId;
    CGlobalLogic* logic = CGlobalLogic::existing();
    FancyMessageBox::showMessage(tr("Connecting..."));
    emit showLoading();
    // A missing logic object and a refused request end like a failed answer: -1 is not in
    // kOutcomes, so the user sees "Failed!" and the loading display is hidden.
    if (!logic || logic->setDeviceConfig(m_deviceId, m_channel, KESSA_CONFIG_DDNS_REGISTER,
                                         m_registrations.back().data(), int(sizeof(KESSA_DDNS_CONFIG))) <= 0) {
        m_registrations.pop_back();
        onUpdateConfigByType(m_deviceId, m_channel, KESSA_CONFIG_DDNS_REGISTER, nullptr, -1);
    }
}

void CNetDDNSConfig::onUpdateConfigByType(long deviceId, int channel, int type, char*, int result)
{
    if (type == KESSA_CONFIG_DDNS_REGISTER) {
        // The front is the oldest copy. This and hideLoading come before the device check, so an
        // answer for a device no longer of interest still ends the wait.
        if (!m_registrations.empty())
            m_registrations.pop_front();
        emit hideLoading();
        if (deviceId != m_registeringDevice)
            return;
        QString message = tr("Failed!");
        for (const Outcome& o : kOutcomes)
            if (o.code == result)
                message = tr(o.text);
        // The name is taken, so the edit goes back to the text kept after the previous answer. If
        // that was "cam1" and "cam2" is refused with -907, the edit shows "cam1" again; before a
        // first answer it becomes empty.
        if (result == -907)
            ui->lineEditDomain->setText(m_domain);
        FancyMessageBox::showMessage(message);
        m_domain = ui->lineEditDomain->text();
        CGlobalLogic* logic = CGlobalLogic::existing();
        std::memset(m_status, 0, sizeof(KESSA_DDNS_STATUS));
        // The flag is set only when the request was accepted, as it makes the destructor leave
        // m_status allocated.
        if (logic && logic->getDeviceConfig(deviceId, channel, KESSA_CONFIG_DDNS_STATUS, m_status,
                                            int(sizeof(KESSA_DDNS_STATUS)), -1) > 0)
            m_statusPending = true;
        return;
    }
    if (type != KESSA_CONFIG_DDNS_STATUS)
        return;
    if (deviceId != m_registeringDevice)
        return;
    m_statusPending = false;
    KESSA_DDNS_STATUS& status = ddns(m_record)->status;
    std::memcpy(&status, m_status, sizeof status);
    // The text is read up to 32 bytes and needs no terminating zero. Passing both strings to one
    // arg call fills them in a single pass, so a percent sign in the device's text is not taken
    // for a placeholder.
    if (status.connected != 0)
        ui->labelDDNSStatusText->setText(
            tr("%1(%2)").arg(tr("Connected"), QString::fromLatin1(status.text, int(qstrnlen(status.text, 32)))));
    else
        ui->labelDDNSStatusText->setText(tr("DisConnected"));
}
