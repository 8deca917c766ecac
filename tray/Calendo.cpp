/*
 * Implements the login dialog and the running tray program around it. The constructor builds the
 * form, then the tray icon and a thread that polls the run status. login() passes the fields to
 * the facade and publishes the outcome as run status and tooltip. Showing the dialog refills it
 * from the stored settings, and OK then logs in, just hides, or restarts with another account.
 * Menu exit, polled stop request and restart all go through quit(), which ends the thread before
 * the event loop.
 */
#include "Calendo.h"

#include "CAutoStart.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CMyThread.h"
#include "CTrayMenu.h"
#include "CalendoRunStatus.h"
#include "PasswordHex.h"
#include "TrayIcons.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QToolButton>

#include <cstring>

namespace {

// The right login() asks the facade for; a value above zero is needed to reach login state 1.
constexpr int kRecordRight = 9;

} // namespace

QString Calendo::programPath()
{
    return QCoreApplication::applicationFilePath();
}

QString Calendo::autoStartName()
{
    QString name = QFileInfo(programPath()).fileName();
    // "Calendo.exe" gives "Calendo"; a file name without ".exe" is used whole.
    const int exe = name.lastIndexOf(QStringLiteral(".exe"));
    return exe >= 0 ? name.left(exe) : name;
}

Calendo::Calendo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Calendo"));
    setWindowTitle(QCoreApplication::applicationName());
    resize(480, 320);
    auto* grid = new QGridLayout(this);
    // The top margin of 85 keeps the form clear of the title band, which paintEvent() draws down
    // to row 57.
    grid->setContentsMargins(80, 85, 80, 40);
    grid->setSpacing(10);
    m_autoRun = new QCheckBox(tr("Auto Run with Window Start"), this);
    m_autoRun->setObjectName(QStringLiteral("checkBoxAutoRun"));
    m_autoRun->setFixedHeight(30);
    grid->addWidget(m_autoRun, 0, 1, 1, 2);
    auto* userLabel = new QLabel(tr("User Name"), this);
    userLabel->setFixedSize(90, 30);
    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("lineEditUserName"));
    m_userName->setFixedSize(150, 30);
    grid->addWidget(userLabel, 1, 0);
    grid->addWidget(m_userName, 1, 1, 1, 2);
    auto* passwordLabel = new QLabel(tr("Password"), this);
    passwordLabel->setFixedSize(90, 30);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("lineEditPassword"));
    m_password->setFixedSize(150, 30);
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(m_password, 2, 1, 1, 2);
    auto* space = new QWidget(this);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // This row takes the spare height and so holds the buttons at the bottom: of 195 pixels
    // between the margins, four rows of 30 and four gaps of 10 use 160, leaving 35.
    grid->addWidget(space, 3, 0, 1, 3);
    auto* side = new QWidget(this);
    side->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    side->setFixedHeight(30);
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("CommonToolButton"));
    m_ok->setText(tr("OK"));
    m_ok->setFixedSize(80, 30);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setFixedSize(80, 30);
    grid->addWidget(side, 4, 0);
    grid->addWidget(m_ok, 4, 1);
    grid->addWidget(m_cancel, 4, 2);

    const QPixmap logo(CMainIni::applicationFolder() + QStringLiteral("/skin/default/logos/logo_top_login.png"));
    if (!logo.isNull()) {
        auto* frame = new QLabel(this);
        frame->setPixmap(logo);
        frame->setGeometry(0, 0, logo.width(), logo.height());
        if (!logo.mask().isNull())
            frame->setMask(logo.mask());
        // Puts the picture beneath the other children, which were created earlier and would
        // otherwise be covered where they overlap.
        frame->lower();
    }

    connect(m_ok, &QToolButton::clicked, this, &Calendo::onBtnOk);
    connect(m_cancel, &QToolButton::clicked, this, &Calendo::onBtnCancel);
    setupTray();
    // Windows without a native handle: the core binds the planned channels
    // to them and draws nothing.
    for (int w = 0; w < kPlayWindows; ++w)
        CGlobalLogic::Instance(1)->createPlayWindow(w, 0, 0);
}

Calendo::~Calendo()
{
    // The thread works on this object through a raw pointer, so it must have ended before any
    // member goes away.
    stopWatcher();
    delete m_watcher;
    m_watcher = nullptr;
}

void Calendo::setupTray()
{
    setWindowIcon(TrayIcons::program());
    m_trayIcon = new QSystemTrayIcon(TrayIcons::program(), this);
    m_trayIcon->setToolTip(tr("Norla-Calendo"));
    m_trayMenu = new CTrayMenu(this);
    m_trayIcon->setContextMenu(m_trayMenu);
    // Without a tray host the icon lives on as an object, tooltip and menu included.
    m_trayIcon->show();
    connect(m_trayMenu, &CTrayMenu::appShow, this, &Calendo::onShowSetWidget);
    connect(m_trayMenu, &CTrayMenu::appQuit, this, &Calendo::onExitCalendo);
    // A double click may report both reasons; the second call finds the dialog visible and does no
    // harm.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            onShowSetWidget();
    });
    // The signal is emitted on the watcher thread. Queued delivery moves the slot to the dialog's
    // thread; run directly, quit() would make the watcher wait for itself.
    connect(this, &Calendo::closeAllWindows, this, &Calendo::onCloseAllWindows, Qt::QueuedConnection);
    m_settingsPath = CMainIni::applicationConfigPath();
    // A state a former run left is no word about this one.
    CalendoRunStatus::writeDisk(m_settingsPath, -1);
    connect(CGlobalLogic::Instance(1), &CGlobalLogic::recordDiskState, this, &Calendo::onRecordDiskState);
    // The flag and the settings path must both be set before start(), because the thread reads
    // them as soon as it runs.
    m_stop = false;
    m_watcher = new CMyThread;
    m_watcher->setRunFunction(&Calendo::watchRunStatus, this);
    m_watcher->start();
}

void Calendo::watchRunStatus(void* object)
{
    auto* self = static_cast<Calendo*>(object);
    // A copy of its own, taken once; a later change to the member would not reach the running
    // thread.
    const QString path = self->m_settingsPath;
    while (!self->m_stop.load() && !CMyThread::stopRequested()) {
        if (CalendoRunStatus::read(path, CalendoRunStatus::Running) == CalendoRunStatus::Stopped) {
            self->m_stop = true;
            emit self->closeAllWindows();
            break;
        }
        // The pause bounds how long stopWatcher() can block: about 100 ms plus one status read.
        CMyThread::sleepMs(100);
    }
}

void Calendo::stopWatcher()
{
    // Asked to stop and waited for until it has ended.
    m_stop = true;
    // An exit through quit() comes here twice, the second time from the destructor, so waiting for
    // an already ended thread must stay harmless.
    if (m_watcher)
        m_watcher->wait();
}

void Calendo::setAccount(const QString& userName, const QString& password)
{
    m_userName->setText(userName);
    m_password->setText(password);
}

void Calendo::saveAccount()
{
    // The local 8-bit encoding must match the decoding in reloadSettings(), or passwords beyond
    // ASCII would come back changed.
    QByteArray plain = m_password->text().toLocal8Bit();
    const QByteArray hex = encryptToHex(plain);
    std::memset(plain.data(), 0, size_t(plain.size()));
    kessa::CIniStore::write(m_settingsPath, {{QStringLiteral("Calendo/UserName"), m_userName->text()},
                                             {QStringLiteral("Calendo/Password"), QString::fromLatin1(hex)}});
}

void Calendo::updateToolTip()
{
    // With untranslated texts this gives "Norla-Calendo:Login Success(No Power)", followed by a
    // second line only when the disk state has words.
    QString tip = QStringLiteral("%1:%2").arg(tr("Norla-Calendo"), m_loginText);
    const QString disk = CalendoRunStatus::diskText(m_diskState);
    if (!disk.isEmpty())
        tip += QLatin1Char('\n') + disk;
    m_trayIcon->setToolTip(tip);
}

void Calendo::onRecordDiskState(int state, int)
{
    m_diskState = state;
    CalendoRunStatus::writeDisk(m_settingsPath, state);
    // Before the first login there are no words to show; the state is kept and login() includes it
    // when it builds the tip.
    if (!m_loginText.isEmpty())
        updateToolTip();
}

// Returns the facade's result, which is not the same as m_loginState: an account without the
// record right yields 1 here, but state -15 and the status NoPower. It is still saved, since
// saving depends on the result alone. A failed login leaves m_loginState as it was.
int Calendo::login()
{
    CGlobalLogic* facade = CGlobalLogic::Instance(1);
    QString text = tr("Login Failed");
    const int result = facade->userLogin(m_userName->text(), m_password->text(), 0, QString());
    if (result == 1) {
        text = tr("Login Success");
        if (facade->getUserPower(kRecordRight) > 0) {
            m_loginState = 1;
            facade->trayAlarmRecording = true;
            CalendoRunStatus::write(m_settingsPath, CalendoRunStatus::Running);
        } else {
            text += QStringLiteral("(%1)").arg(tr("No Power"));
            m_loginState = -15;
            facade->trayAlarmRecording = false;
            CalendoRunStatus::write(m_settingsPath, CalendoRunStatus::NoPower);
        }
    } else {
        CalendoRunStatus::write(m_settingsPath, CalendoRunStatus::LoginFailed);
    }
    // Only an account that logged in is remembered: a mistyped one would
    // replace the working one for the next start.
    if (result == 1)
        saveAccount();
    m_loginText = text;
    updateToolTip();
    qDebug().noquote()
        << QStringLiteral("Calendo login %1 %2 state %3").arg(m_userName->text()).arg(result).arg(m_loginState);
    return result;
}

void Calendo::onBtnOk()
{
    // Applied on every OK, before the account is looked at, so it holds even when the login fails
    // or the switch is declined.
    if (m_autoRun->isChecked())
        CAutoStart::set(autoStartName(), programPath());
    else
        CAutoStart::remove(autoStartName());
    if (m_loginState == 1) {
        Kessa_UserInfo user;
        std::memset(&user, 0, sizeof user);
        CGlobalLogic::Instance(1)->getLoginedUser(&user);
        // strnlen stops at the array's size, so a name or password that fills its array without a
        // terminator is not read past the end.
        const bool same = m_userName->text() == QString::fromLocal8Bit(user.Name, int(strnlen(user.Name, sizeof user.Name))) &&
                          m_password->text() ==
                              QString::fromLocal8Bit(user.Password, int(strnlen(user.Password, sizeof user.Password)));
        // The structure holds the password in plain text, so it is cleared as soon as the
        // comparison is done.
        std::memset(&user, 0, sizeof user);
        // Only answer 0 restarts. Otherwise the dialog just hides, and the typed account is
        // replaced by the stored one at the next show.
        if (!same &&
            CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                  tr("Switch account need to restart the software, do you want to restart?"),
                                  tr("Yes"), tr("No")) == 0) {
            // Must precede quit(): the new copy is started without arguments and takes its account
            // from the settings file.
            saveAccount();
            quit(kRestartCode);
            return;
        }
    } else {
        // State -15 also comes here, so an account without the record right can be exchanged
        // without a restart.
        login();
    }
    hide();
}

void Calendo::onBtnCancel()
{
    hide();
}

void Calendo::onShowSetWidget()
{
    show();
    // show() does nothing for a dialog that is already visible, so it is brought to the front
    // separately.
    raise();
    activateWindow();
}

void Calendo::quit(int code)
{
    stopWatcher();
    // Only asks the loop to end; the code comes back from exec() in CalendoStartup::run(), which
    // does the remaining cleanup and recognises kRestartCode.
    QCoreApplication::exit(code);
}

void Calendo::onExitCalendo()
{
    quit(0);
}

void Calendo::onCloseAllWindows()
{
    quit(0);
}

// Overwrites whatever the fields hold. The check box follows the actual start entry, a missing
// user name becomes "admin", and a password that cannot be decrypted is shown as empty.
void Calendo::reloadSettings()
{
    m_autoRun->setChecked(CAutoStart::isSet(autoStartName(), programPath()));
    const kessa::CIniStore file(m_settingsPath);
    const QString user = file.value(QStringLiteral("Calendo/UserName"), QStringLiteral("admin")).toString();
    const QByteArray hex = file.value(QStringLiteral("Calendo/Password")).toString().toLatin1();
    QByteArray plain;
    if (!hex.isEmpty() && !decryptFromHex(hex, &plain))
        plain.clear();
    setAccount(user, QString::fromLocal8Bit(plain));
    std::memset(plain.data(), 0, size_t(plain.size()));
}

void Calendo::showEvent(QShowEvent* event)
{
    // Needed before OK can be used: startup empties the password field after the login, and
    // onBtnOk() would take that blank for a different account.
    reloadSettings();
    QDialog::showEvent(event);
}

void Calendo::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // The gradient runs to 65 but the band ends at row 55, so the grey stops near 163 and never
    // reaches 151.
    QLinearGradient g(0, 0, 0, 65);
    g.setColorAt(0, QColor(233, 233, 233));
    g.setColorAt(1, QColor(151, 151, 151));
    const QRect band(1, 1, width() - 2, 55);
    p.fillRect(band, g);
    // Covers rows 55 to 57, painting over the band's last row so that no gap shows between them.
    p.fillRect(QRect(1, 55, width() - 2, 3), QColor(202, 202, 202));
    frameless::drawTitle(p, this, band);
    QDialog::paintEvent(event);
}

void Calendo::resizeEvent(QResizeEvent* event)
{
    frameless::roundCorners(this);
    QDialog::resizeEvent(event);
}

// The frameless dialog is dragged by any spot no child covers.
void Calendo::mousePressEvent(QMouseEvent* event)
{
    // The base class gets the event only when the drag helper declines it; mouseMoveEvent() uses
    // the same helper, which carries the drag between the two.
    if (!m_drag.press(this, event))
        QDialog::mousePressEvent(event);
}

void Calendo::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.move(this, event))
        QDialog::mouseMoveEvent(event);
}
