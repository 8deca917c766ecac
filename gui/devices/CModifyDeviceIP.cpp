/*
 * Shows a LAN device's address settings and asks the core to change them. setDevice comes first:
 * it sets the identity used to look up the device's id and keeps the LAN record that a change
 * request starts from. Both core calls are asynchronous: a button hands the core a heap record and
 * notes the device id, and a later signal with that id ends the wait. An id of -1 means nothing is
 * pending, so each kind of request runs one at a time. Records the core may still write are parked
 * until the logic object is destroyed, even after the dialog has gone.
 */
#include "CModifyDeviceIP.h"

#include "ui_CModifyDeviceIP.h"

#include "CBoxDialogFrame.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "DeviceTextChecks.h"
#include "FancyMessageBox.h"

#include <QDebug>
#include <QIntValidator>
#include <QValidator>

#include <cstring>

using namespace DeviceTextChecks;

namespace {

// Held by the core until it answers; freed once the core has stopped.
std::vector<std::unique_ptr<Kessa_ModifyIPInfo>>& orphans()
{
    static std::vector<std::unique_ptr<Kessa_ModifyIPInfo>> list;
    return list;
}

// Takes ownership of a record the dialog is giving up. Null is accepted, so callers can pass a
// member that was never filled. With no logic object left, the record is freed on return.
void keepUntilCoreStops(std::unique_ptr<Kessa_ModifyIPInfo> record)
{
    if (!record)
        return;
    CGlobalLogic* logic = CGlobalLogic::existing();
    if (!logic)
        return;  // the core has stopped: nothing writes it any more
    // The list shrinks only through clear(), so testing for empty makes one connection per logic
    // object rather than one per record.
    if (orphans().empty())
        QObject::connect(logic, &QObject::destroyed, [] { orphans().clear(); });
    orphans().push_back(std::move(record));
}

// Reads a fixed-size field that may fill its array without a terminating zero; strnlen stops at
// the array's end in that case.
QString text16(const char* field, size_t size)
{
    return QString::fromLocal8Bit(field, qsizetype(strnlen(field, size)));
}

} // namespace

namespace {

// Four dot-separated numbers 0-255; a group still being typed is intermediate.
class QuadValidator : public QValidator
{
public:
    explicit QuadValidator(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int&) const override
    {
        const QStringList parts = input.split(QLatin1Char('.'));
        if (parts.size() > 4)
            return Invalid;
        State state = parts.size() == 4 ? Acceptable : Intermediate;
        for (const QString& raw : parts) {
            // The input mask pads short groups with blanks, which toInt would otherwise have to
            // deal with; an all-blank group counts as still being typed.
            const QString p = raw.trimmed();
            if (p.isEmpty()) {
                state = Intermediate;
                continue;
            }
            bool ok = false;
            const int v = p.toInt(&ok);
            if (!ok || v < 0 || v > 255)
                return Invalid;
        }
        return state;
    }
};

} // namespace

void CModifyDeviceIP::makeAddressEntry(QLineEdit* edit)
{
    edit->setInputMask(QStringLiteral("000.000.000.000"));
    // The mask limits input to digits but would let 999 through; the validator adds the 255 limit.
    // The edit owns the validator as its parent.
    edit->setValidator(new QuadValidator(edit));
}

CModifyDeviceIP::CModifyDeviceIP(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CModifyDeviceIP)
{
    CBoxDialogFrame::install(this);
    ui->setupUi(this);
    setObjectName(QStringLiteral("CModifyDeviceIP"));
    setWindowTitle(tr("Modify device IP"));
    std::memset(&m_lan, 0, sizeof m_lan);
    for (QLineEdit* e : {ui->lineEditHttpPort, ui->lineEditTcpPort})
        e->setValidator(new QIntValidator(1, 65535, e));
    // The port and MAC entries below are hidden; setDevice still fills them, but a change request
    // takes those values from m_lan, not from the entries.
    for (QLineEdit* e : {ui->lineEditIPAddress, ui->lineEditNetMask, ui->lineEditDefaultGateWay})
        makeAddressEntry(e);
    ui->lineEditMac->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(ui->labelHttpPort), static_cast<QWidget*>(ui->lineEditHttpPort),
                       static_cast<QWidget*>(ui->labelTcpPort), static_cast<QWidget*>(ui->lineEditTcpPort),
                       static_cast<QWidget*>(ui->labelMac), static_cast<QWidget*>(ui->lineEditMac)})
        w->hide();
    connect(ui->toolButtonAutoGetAddress, &QToolButton::clicked, this, &CModifyDeviceIP::onbtnAutoGetAddress);
    connect(ui->toolButtonModify, &QToolButton::clicked, this, &CModifyDeviceIP::onbtnModifyIPAddress);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CModifyDeviceIP::onbtnClose);
    CGlobalLogic* logic = CGlobalLogic::Instance();
    // These signals carry a device id and can concern a device other than this dialog's, so both
    // slots compare it with the id they wait for.
    connect(logic, &CGlobalLogic::updateGetAutoGetAddressInfo, this, &CModifyDeviceIP::onUpdateGetAutoGetAddressInfo);
    connect(logic, &CGlobalLogic::updateModifyDeviceIPResult, this, &CModifyDeviceIP::onUpdateModifyDeviceIPResult);
}

CModifyDeviceIP::~CModifyDeviceIP()
{
    // The core may still write a record it was given (an answer of another
    // device cleared nothing it holds): they live until the core stops.
    keepUntilCoreStops(std::move(m_answer));
    keepUntilCoreStops(std::move(m_request));
    delete ui;
}

QString CModifyDeviceIP::identity() const
{
    return QStringLiteral("%1_%2").arg(m_serial, m_mac);
}

// Returns 0 when the lookup finds no stored device. That 0 is still sent as the request's id and
// matched in the answer, so it must stay distinct from the idle mark -1.
long CModifyDeviceIP::storedDeviceId() const
{
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    if (CGlobalLogic::Instance()->getDeviceByID(identity(), &d) > 0)
        return d.ID;
    return 0;
}

// Returns 0 after telling the user when the device has no LAN record, otherwise the lookup's
// positive result. The address entries are filled only in the second case.
int CModifyDeviceIP::setDevice(const QString& serial, const QString& mac)
{
    m_serial = serial;
    m_mac = mac;
    ui->lineEditPassword->clear();
    Kessa_LanDeviceInfo found;
    Kessa_InitLanDeviceInfo(&found);
    const int result = CGlobalLogic::Instance()->getLanDeviceInfo(identity(), &found);
    if (result <= 0) {
        FancyMessageBox::showMessage(tr("No information is available on the LAN"));
        return 0;
    }
    // Kept whole so that a change request carries along the values the user cannot edit here.
    m_lan = found;
    ui->lineEditIPAddress->setText(text16(found.IPAddress, sizeof found.IPAddress));
    ui->lineEditNetMask->setText(text16(found.SubMask, sizeof found.SubMask));
    ui->lineEditDefaultGateWay->setText(text16(found.GateWay, sizeof found.GateWay));
    ui->lineEditHttpPort->setText(QString::number(found.NetWord[1]));
    ui->lineEditTcpPort->setText(QString::number(found.TCPPort));
    ui->lineEditMac->setText(text16(found.MAC, sizeof found.MAC));
    ui->lineEditName->setText(CMainIni::getDefaultUser());
    return result;
}

void CModifyDeviceIP::onbtnAutoGetAddress()
{
    if (m_autoDevice != -1)
        return;  // one query at a time: the core holds the record
    const long id = storedDeviceId();
    // An earlier answer record is parked, not freed, before a new one takes its place.
    keepUntilCoreStops(std::move(m_answer));
    m_answer = std::make_unique<Kessa_ModifyIPInfo>();
    std::memset(m_answer.get(), 0, sizeof(Kessa_ModifyIPInfo));
    // Set before the call, so an answer delivered while the call is still running would already
    // match.
    m_autoDevice = id;
    ui->toolButtonAutoGetAddress->setEnabled(false);
    const int asked = CGlobalLogic::Instance()->getAutoGetAddress(id, m_answer.get());
    if (asked < 0) {
        // Refused at once: no answer will come.
        m_autoDevice = -1;
        ui->toolButtonAutoGetAddress->setEnabled(true);
        if (!FancyMessageBox::showIfNoPower(asked))
            FancyMessageBox::showMessage(tr("Get ip failed!"));
    }
}

void CModifyDeviceIP::onUpdateGetAutoGetAddressInfo(long deviceId, int result)
{
    // The idle test comes first because an answer carrying -1 would otherwise match the idle mark.
    // Past this line m_answer is set, since a query creates it before noting its id.
    if (m_autoDevice == -1 || deviceId != m_autoDevice)
        return;
    m_autoDevice = -1;
    ui->toolButtonAutoGetAddress->setEnabled(true);
    const Kessa_LanDeviceInfo& a = m_answer->LanInfo;
    if (result == 1) {
        FancyMessageBox::showMessage(tr("Get ip success!"));
        ui->lineEditIPAddress->setText(text16(a.IPAddress, sizeof a.IPAddress));
        ui->lineEditNetMask->setText(text16(a.SubMask, sizeof a.SubMask));
        ui->lineEditDefaultGateWay->setText(text16(a.GateWay, sizeof a.GateWay));
    } else if (result == 0) {
        FancyMessageBox::showMessage(tr("Please modify ip by hand!"));
    } else if (result == -1) {
        FancyMessageBox::showMessage(tr("Get ip failed!"));
    }
}

// Writes all four bytes even on failure, with 0 for each unreadable group, so callers can print
// them. "10.0..5" gives 10, 0, 0, 5 and false; a fifth group also gives false.
bool CModifyDeviceIP::readQuad(const QString& text, unsigned char out[4])
{
    const QStringList parts = text.split(QLatin1Char('.'));
    bool complete = parts.size() == 4;
    for (int i = 0; i < 4; ++i) {
        const QString p = i < parts.size() ? parts[i].trimmed() : QString();
        bool ok = false;
        const int v = p.toInt(&ok);
        if (!ok || v < 0 || v > 255) {
            complete = false;
            out[i] = 0;
        } else {
            out[i] = static_cast<unsigned char>(v);
        }
    }
    return complete;
}

bool CModifyDeviceIP::isContiguousMask(const unsigned char m[4])
{
    const quint32 v = (quint32(m[0]) << 24) | (quint32(m[1]) << 16) | (quint32(m[2]) << 8) | quint32(m[3]);
    // Zero needs its own test: its inverse is all ones, adding 1 wraps to 0, and the check below
    // would accept it.
    if (v == 0)
        return false;
    const quint32 inverted = ~v;
    return (inverted & (inverted + 1)) == 0;
}

bool CModifyDeviceIP::gatewayInNetwork(const unsigned char a[4], const unsigned char m[4], const unsigned char g[4])
{
    for (int i = 0; i < 4; ++i) {
        if ((m[i] & g[i]) != (m[i] & a[i]))
            return false;
    }
    return true;
}

void CModifyDeviceIP::onbtnModifyIPAddress()
{
    if (m_modifyDevice != -1)
        return;  // the core still serves the last one
    const QString address = ui->lineEditIPAddress->text();
    const QString mask = ui->lineEditNetMask->text();
    const QString gateway = ui->lineEditDefaultGateWay->text();
    unsigned char a[4], m[4], g[4];
    const bool okA = readQuad(address, a);
    const bool okM = readQuad(mask, m);
    const bool okG = readQuad(gateway, g);
    qDebug() << "Modify IP:" << a[0] << a[1] << a[2] << a[3];
    qDebug() << "Modify submask:" << m[0] << m[1] << m[2] << m[3];
    qDebug() << "Modify gateway:" << g[0] << g[1] << g[2] << g[3];
    if (!okA || !okM || !okG) {
        FancyMessageBox::showMessage(CGlobalLogic::errorString(-1));
        return;
    }
    // The mask is checked before the gateway, because the gateway comparison means little with a
    // broken mask.
    if (!isContiguousMask(m)) {
        FancyMessageBox::showMessage(tr("SetSubMarkFailed"));
        return;
    }
    if (!gatewayInNetwork(a, m, g)) {
        FancyMessageBox::showMessage(tr("SetGatewayFailed"));
        return;
    }
    const QString user = ui->lineEditName->text();
    const QString password = ui->lineEditPassword->text();
    // The limit counts bytes rather than characters, so a name with multi-byte characters reaches
    // it sooner. If both texts are too long, the name is reported.
    if (localBytes(user) >= 64 || localBytes(password) >= 64) {
        FancyMessageBox::showMessage(lengthToast(localBytes(user) >= 64 ? tr("Name") : tr("Password"), 64));
        return;
    }
    auto record = std::make_unique<Kessa_ModifyIPInfo>();
    std::memset(record.get(), 0, sizeof(Kessa_ModifyIPInfo));
    const long id = storedDeviceId();
    // The whole found record is copied first; the lines after it overwrite just the edited fields,
    // so this order matters.
    record->LanInfo = m_lan;
    copyField(record->LanInfo.HostName, sizeof record->LanInfo.HostName, user);
    // The texts as the four numbers read, without the entry's padding.
    auto dotted = [](const unsigned char q[4]) { return QStringLiteral("%1.%2.%3.%4").arg(q[0]).arg(q[1]).arg(q[2]).arg(q[3]); };
    copyField(record->LanInfo.IPAddress, sizeof record->LanInfo.IPAddress, dotted(a));
    copyField(record->LanInfo.SubMask, sizeof record->LanInfo.SubMask, dotted(m));
    copyField(record->LanInfo.GateWay, sizeof record->LanInfo.GateWay, dotted(g));
    copyField(record->UserName, sizeof record->UserName, user);
    copyField(record->Password, sizeof record->Password, password);
    // Copied only when no address query is pending, as the core may still be writing m_answer
    // until then. The last byte is left out and keeps the zero from memset.
    if (m_answer && m_autoDevice == -1)
        std::memcpy(record->HostMAC, m_answer->HostMAC, sizeof record->HostMAC - 1);
    record->Handle = 0;
    // The previous request's record may still be in the core's hands, so it is parked before being
    // replaced.
    keepUntilCoreStops(std::move(m_request));
    m_request = std::move(record);
    m_modifyDevice = id;
    const int asked = CGlobalLogic::Instance()->modifyDeviceIP(id, m_request.get());
    // A negative return means no answer is awaited; clearing the id lets the user try again.
    if (asked < 0) {
        m_modifyDevice = -1;
        if (!FancyMessageBox::showIfNoPower(asked))
            FancyMessageBox::showMessage(tr("Modify device's IP failed!The device isn't existing!"));
    }
}

// Only a positive result closes the dialog; after 0 or -1 it stays open with its entries for
// another try. Other negative values end the wait without a message.
void CModifyDeviceIP::onUpdateModifyDeviceIPResult(long deviceId, int result)
{
    if (m_modifyDevice == -1 || deviceId != m_modifyDevice)
        return;
    m_modifyDevice = -1;
    if (result > 0) {
        FancyMessageBox::showMessage(tr("Modify device's IP success!"));
        accept();
    } else if (result == 0) {
        FancyMessageBox::showMessage(tr("Modify device's IP failed!The device isn't existing!"));
    } else if (result == -1) {
        FancyMessageBox::showMessage(tr("Modify device's IP failed!User name or Password error!"));
    }
}

// Does not cancel a pending request; the destructor later parks its record.
void CModifyDeviceIP::onbtnClose()
{
    close();
}
