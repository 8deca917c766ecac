/*
 * Lets the user enter a device's network settings and login, and turns them into the set record
 * its caller reads. The caller passes in the found record or the fallback texts, the recorder's
 * own settings and the channel before the dialog is shown, because showEvent fills the fields from
 * them. Auto only rewrites the fields. OK parses and checks them through the digital helpers,
 * writes the accepted values into the network record, then copies that into the set record with
 * the login. The login stays there until clearLogin or the destructor wipes it.
 */
#include "CRemoteNetSetDlg.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpacerItem>
#include <QToolButton>

#include <cstring>

#include "CBoxDialogFrame.h"
#include "DigitalChannelTables.h"
#include "FancyMessageBox.h"
#include "CGlobalLogic.h"
#include "KessaConfigRecords.h"
#include "RecordField.h"

namespace {

// Offsets in the network record and the set record.
constexpr int kNetAddressAt = 64, kNetMaskAt = 68, kNetGatewayAt = 72, kNetNameAt = 0;
// Each offset follows from the field before it: 8 plus the 144-byte network record gives 152, the
// two 32-byte login fields lead to 184 and 216, and the last 4 bytes end the record at 220.
constexpr int kSetChannelAt = 0, kSetTypeAt = 4, kSetNetAt = 8, kSetUserAt = 152, kSetPasswordAt = 184,
              kSetFormAt = 216, kLoginWidth = 32;

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFixedSize(90, 25);
    return l;
}

QLineEdit* field(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumSize(150, 25);
    return e;
}

}   // namespace

CRemoteNetSetDlg::CRemoteNetSetDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CRemoteNetSetDlg"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    CBoxDialogFrame::install(this, false);
    setWindowTitle(tr("Net Set"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(40, 60, 40, 40);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(20);
    m_address = field("lineEditIPAddress", this);
    m_mask = field("lineEditNetMask", this);
    m_gateway = field("lineEditDefaultGateWay", this);
    m_user = field("lineEditUserName", this);
    m_password = field("lineEditPassword", this);
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(label(tr("IPAddress"), this), 0, 0);
    grid->addWidget(m_address, 0, 1);
    grid->addWidget(label(tr("NetMask"), this), 1, 0);
    grid->addWidget(m_mask, 1, 1);
    grid->addWidget(label(tr("DefaultGateWay"), this), 2, 0);
    grid->addWidget(m_gateway, 2, 1);
    grid->addWidget(label(tr("User Name"), this), 3, 0);
    grid->addWidget(m_user, 3, 1);
    grid->addWidget(label(tr("Password"), this), 5, 0);
    grid->addWidget(m_password, 5, 1);
    auto* buttons = new QHBoxLayout;
    // Expanding spacers on both sides of the row keep the three buttons centred.
    buttons->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding));
    m_auto = new QToolButton(this);
    m_auto->setText(tr("Auto"));
    m_auto->setObjectName(QStringLiteral("toolButtonAuto"));
    m_ok = new QToolButton(this);
    m_ok->setText(tr("OK"));
    m_ok->setObjectName(QStringLiteral("toolButtonOK"));
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    for (QToolButton* b : {m_auto, m_ok, m_cancel}) {
        b->setMinimumSize(80, 35);
        buttons->addWidget(b);
    }
    buttons->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding));
    grid->addLayout(buttons, 6, 0, 1, 2);
    // The style sheet knows the buttons by this name; the tests by their texts.
    for (QToolButton* b : {m_auto, m_ok, m_cancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(m_auto, &QToolButton::clicked, this, &CRemoteNetSetDlg::onBtnAuto);
    connect(m_ok, &QToolButton::clicked, this, &CRemoteNetSetDlg::onbtnOK);
    connect(m_cancel, &QToolButton::clicked, this, &CRemoteNetSetDlg::onbtnCancel);
    resize(389, 357);
    // Needs the resize above, as rect() must already have the final size: a width of 389 has its
    // centre at 194, so on an available area 1920 wide starting at 0, whose centre is 959, the
    // left edge lands at 765.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

CRemoteNetSetDlg::~CRemoteNetSetDlg()
{
    // Covers a login that was accepted with OK but not cleared by the caller.
    clearLogin();
}

void CRemoteNetSetDlg::setFoundRecord(const char* net)
{
    m_found = net != nullptr;
    // The bytes are copied, so the caller's buffer need not outlive this call, but it must hold a
    // full 144 bytes.
    if (net)
        std::memcpy(m_net, net, sizeof m_net);
}

// These two are shown only when there is no found device; a found one brings its own mask and
// gateway.
void CRemoteNetSetDlg::setMaskGateway(const uint8_t mask[4], const uint8_t gateway[4])
{
    std::memcpy(m_shownMask, mask, 4);
    std::memcpy(m_shownGateway, gateway, 4);
}

void CRemoteNetSetDlg::setRecorder(const uint8_t address[4], const uint8_t mask[4], const uint8_t gateway[4])
{
    std::memcpy(m_recorderAddress, address, 4);
    std::memcpy(m_recorderMask, mask, 4);
    std::memcpy(m_recorderGateway, gateway, 4);
}

void CRemoteNetSetDlg::clearLogin()
{
    // One call wipes both fields because the password directly follows the user name; the rest of
    // the record stays readable.
    std::memset(m_set + kSetUserAt, 0, 2 * kLoginWidth);
}

// Refills the address fields at each showing, so edits left from a cancelled run disappear. The
// user name is not touched and carries over to the next showing.
void CRemoteNetSetDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const auto* net = reinterpret_cast<const uint8_t*>(m_net);
    if (m_found) {
        m_address->setText(digital::dotted(net + kNetAddressAt));
        m_mask->setText(digital::dotted(net + kNetMaskAt));
        m_gateway->setText(digital::dotted(net + kNetGatewayAt));
    } else {
        m_address->setText(m_addressText);
        m_mask->setText(digital::dotted(m_shownMask));
        m_gateway->setText(digital::dotted(m_shownGateway));
    }
    // A password is typed for each change, never kept in the form.
    m_password->clear();
}

// Proposes the recorder's neighbour address with the recorder's own mask and gateway. Nothing is
// stored until OK, so the user can still edit or cancel.
void CRemoteNetSetDlg::onBtnAuto()
{
    m_address->setText(digital::autoAddress(m_recorderAddress));
    m_mask->setText(digital::dotted(m_recorderMask));
    m_gateway->setText(digital::dotted(m_recorderGateway));
}

void CRemoteNetSetDlg::onbtnOK()
{
    uint8_t a[4], m[4], g[4];
    const bool okA = digital::readAddress(m_address->text(), a);
    const bool okM = digital::readAddress(m_mask->text(), m);
    const bool okG = digital::readAddress(m_gateway->text(), g);
    const bool zero = okA && (a[0] | a[1] | a[2] | a[3]) == 0;
    if (!okA || !okM || !okG || zero) {
        FancyMessageBox::showMessage(CGlobalLogic::errorString(-1));
        return;
    }
    // The mask is tested before the gateway because an all-zero mask would make any gateway match.
    if (!digital::isContiguousMask(m)) {
        FancyMessageBox::showMessage(tr("SetSubMarkFailed"));
        return;
    }
    if (!digital::gatewayInNetwork(a, m, g)) {
        FancyMessageBox::showMessage(tr("SetGatewayFailed"));
        return;
    }
    const QByteArray user = m_user->text().toLocal8Bit();
    RecordField net(m_net, int(sizeof m_net));
    QByteArray password = m_password->text().toLocal8Bit();
    // The helper may return the password itself, sharing its data; fill detaches first, so wiping
    // password on the next line leaves sent intact.
    QByteArray sent = digital::passwordForm(net.text(kNetNameAt, 64), password);
    password.fill('\0');
    // Limits count bytes in the local encoding, not characters, and exactly 32 bytes still pass.
    if (user.size() > kLoginWidth) {
        sent.fill('\0');
        FancyMessageBox::showMessage(tr("User Name is too long!"));
        return;
    }
    // Tests the form that is sent, not the typed text: 24 bytes become 32 in Base64 and pass,
    // while 25 become 36 and are refused.
    if (sent.size() > kLoginWidth) {
        sent.fill('\0');
        FancyMessageBox::showMessage(tr("Password is too long!"));
        return;
    }
    // Written only after the last check, so refused input leaves both records as they were.
    std::memcpy(m_net + kNetAddressAt, a, 4);
    std::memcpy(m_net + kNetMaskAt, m, 4);
    std::memcpy(m_net + kNetGatewayAt, g, 4);
    RecordField set(m_set, int(sizeof m_set));
    std::memset(m_set, 0, sizeof m_set);
    set.setBytes(kSetUserAt, kLoginWidth, user, false);
    set.setBytes(kSetPasswordAt, kLoginWidth, sent, false);
    sent.fill('\0');
    set.setI32(kSetChannelAt, m_channel);
    set.setI32(kSetTypeAt, m_found ? m_deviceType : 3);
    std::memcpy(m_set + kSetNetAt, m_net, sizeof m_net);
    if (!m_found) {
        // No found device: the values a recorder's own network record carries.
        const int32_t values[8] = {80, 34567, 8443, 34562, 10, 0, 0, 0};
        // The eight values fill bytes 76 to 107 of the embedded network record, right after the
        // gateway at 72.
        for (int i = 0; i < 8; ++i)
            set.setI32(kSetNetAt + 76 + 4 * i, values[i]);
    }
    // The recorders read 1 here whatever the password's form.
    set.setI32(kSetFormAt, 1);
    accept();
}

void CRemoteNetSetDlg::onbtnCancel()
{
    reject();
}
