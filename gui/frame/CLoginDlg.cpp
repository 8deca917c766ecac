/*
 * Collects a user name, a password and an account kind and hands them to the facade's userLogin.
 * The constructor builds the widgets, wires them, and only then fills in the remembered login and
 * the account kinds, so that the first selection already reaches the slot that shows or hides the
 * cloud rows. onAccept does the login and, if the dialog is visible, writes the settings that the
 * next construction reads. Exit, Escape and a close by the window system all end in onCancel.
 * Title strip, rounded outline and moving by mouse are done here because the window has no frame.
 */
#include "CLoginDlg.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "FancyMessageBox.h"
#include "PasswordHex.h"
#include "Skin.h"

#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QRegion>
#include <QSpacerItem>
#include <QToolButton>
#include <QWindow>

namespace {

// Longest user name and password the fields take, in characters.
constexpr int kMaxText = 32;

// The kind numbers are also the bit positions tested in fillAccountTypes and the item data of the
// combo box, so a new kind has to be added in both places.
QString kindName(int kind)
{
    switch (kind) {
    case 0: return CLoginDlg::tr("Local");
    case 1: return CLoginDlg::tr("Cloud");
    case 2: return CLoginDlg::tr("Platform");
    case 3: return CLoginDlg::tr("ARSP");
    default: return QString();
    }
}

} // namespace

CLoginDlg::CLoginDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    buildForm();

    // Step 1: the cloud rows start hidden; the register link's target is a
    // setting (the anchor is left open, as the form has always had it).
    m_noAccount->hide();
    m_register->hide();
    // Both values go in through one arg call, which replaces them in a single pass; a percent
    // sequence inside the address is therefore not taken for a placeholder.
    m_register->setText(QStringLiteral("<a href=\"%1\">%2").arg(CMainIni::getCloudRegisterUrl().toHtmlEscaped(),
                                                                 tr("Register")));

    // Step 2: the logo strip and the names the style sheet knows.
    const QPixmap logo(skinPath() + QStringLiteral("/logos/logo_top_login.png"));
    m_logo = new QFrame(this);
    m_logo->setObjectName(QStringLiteral("LoginLogo"));
    m_logo->move(0, 0);
    if (!logo.isNull()) {
        m_logo->setFixedSize(logo.size());
        QPalette palette = m_logo->palette();
        palette.setBrush(QPalette::Window, QBrush(logo));
        m_logo->setPalette(palette);
        m_logo->setAutoFillBackground(true);
        // The mask is null for a picture without transparency, and the frame then stays a plain
        // rectangle.
        const QBitmap shape = logo.mask();
        if (!shape.isNull())
            m_logo->setMask(shape);
    } else {
        m_logo->setFixedSize(0, 0);
    }
    // Created after the form, the frame would otherwise cover the widgets it overlaps.
    m_logo->lower();
    m_licence->setObjectName(QStringLiteral("Licence"));
    setObjectName(QStringLiteral("LoginDlg"));
    // Replaces the names given in buildForm. Both buttons now share one name, so a lookup by
    // object name cannot tell them apart; use loginButton() and exitButton().
    m_accept->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    m_remember->setObjectName(QStringLiteral("CommonCheckButton"));
    m_licence->setText(CMainIni::getLoginLicence());

    // Step 3.
    connect(m_accept, &QToolButton::clicked, this, &CLoginDlg::onAccept);
    connect(m_password, &QLineEdit::returnPressed, this, &CLoginDlg::onAccept);
    connect(m_cancel, &QToolButton::clicked, this, &CLoginDlg::onCancel);
    connect(m_accountType, qOverload<int>(&QComboBox::currentIndexChanged), this, &CLoginDlg::onAccountTypeChanged);
    // Key_Enter is the key of the number pad. The main Return key logs in through returnPressed,
    // which needs the focus in the password field.
    m_accept->setShortcut(QKeySequence(Qt::Key_Enter));

    // Steps 4 and 5.
    readRememberedLogin();
    fillAccountTypes();

    // Lowers the minimum height of 310 set in buildForm; the maximum of 720 x 720 stays in force.
    setMinimumSize(500, 300);
    resize(500, 300);
    setWindowModality(Qt::WindowModal);
    // paintEvent draws the window title, so the strip stays without text until a title is set.
    setWindowTitle(QString());

    // Step 6: fade in.
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(500);
    fade->setStartValue(0.7);
    fade->setEndValue(1.0);
    fade->start();
}

CLoginDlg::~CLoginDlg() = default;

// Creates the widgets and their layout but connects nothing. It has to run first in the
// constructor, since the following steps use the members set here; m_logo alone is created later.
void CLoginDlg::buildForm()
{
    resize(500, 310);
    setMinimumSize(500, 310);
    setMaximumSize(720, 720);

    QFont font10;
    font10.setPointSize(10);

    m_accountTypeLabel = new QLabel(tr("Account Type:"), this);
    m_accountTypeLabel->setObjectName(QStringLiteral("labelAccountType"));
    m_accountType = new QComboBox(this);
    m_accountType->setObjectName(QStringLiteral("comboBoxAccountType"));
    m_accountType->setMinimumWidth(80);
    m_accountType->setMaximumWidth(100);

    auto* userLabel = new QLabel(tr("UserName:"), this);
    userLabel->setObjectName(QStringLiteral("label"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("UserName"));
    m_user->setMinimumSize(160, 30);
    m_user->setFont(font10);
    m_user->setContextMenuPolicy(Qt::NoContextMenu);
    m_user->setMaxLength(kMaxText);

    auto* passwordLabel = new QLabel(tr("Password:"), this);
    passwordLabel->setObjectName(QStringLiteral("label_2"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setMinimumHeight(30);
    m_password->setFont(font10);
    m_password->setContextMenuPolicy(Qt::NoContextMenu);
    m_password->setMaxLength(kMaxText);
    m_password->setEchoMode(QLineEdit::Password);

    m_remember = new QCheckBox(tr("Remember Password"), this);
    m_remember->setObjectName(QStringLiteral("isSaveBtn"));

    m_noAccount = new QLabel(tr("Don't have an account?"), this);
    m_noAccount->setObjectName(QStringLiteral("labelNoAccount"));
    m_noAccount->setEnabled(false);
    m_noAccount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_register = new QLabel(this);
    m_register->setObjectName(QStringLiteral("labelRegister"));
    m_register->setCursor(Qt::PointingHandCursor);
    m_register->setMouseTracking(true);
    m_register->setStyleSheet(QStringLiteral("color:blue; text-decoration: underline; "));
    m_register->setOpenExternalLinks(true);
    m_register->setTextFormat(Qt::RichText);

    m_accept = new QToolButton(this);
    m_accept->setObjectName(QStringLiteral("AcceptBtn"));
    m_accept->setText(tr("Login"));
    m_accept->setMinimumSize(85, 33);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setText(tr("Exit"));
    m_cancel->setMinimumSize(85, 33);
    m_licence = new QLabel(this);
    m_licence->setObjectName(QStringLiteral("labelLoginLicence"));
    m_licence->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* grid = new QGridLayout(this);
    // The top margin of 75 keeps the fields below the painted title strip, which ends at 58 (55
    // plus a 3 pixel line).
    grid->setContentsMargins(10, 75, 10, 30);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0, 1, 4);
    grid->addWidget(m_accountTypeLabel, 0, 4);
    grid->addWidget(m_accountType, 0, 5);
    grid->addWidget(userLabel, 2, 0);
    grid->addWidget(m_user, 2, 1, 1, 3);
    grid->addWidget(passwordLabel, 3, 0);
    grid->addWidget(m_password, 3, 1, 1, 3);
    grid->addWidget(m_remember, 4, 1, 1, 3);
    grid->addWidget(m_noAccount, 6, 0, 1, 3);
    grid->addWidget(m_register, 6, 3);
    auto* buttons = new QGridLayout;
    buttons->setHorizontalSpacing(20);
    buttons->setVerticalSpacing(15);
    buttons->setContentsMargins(20, 0, 0, 0);
    buttons->addWidget(m_accept, 0, 0);
    buttons->addWidget(m_cancel, 0, 1);
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    buttons->addWidget(m_licence, 0, 3);
    grid->addLayout(buttons, 7, 0, 1, 6);

    // Keyboard: user, password, remember, Login, Exit. The tool buttons take
    // the focus by Tab like the rest.
    m_accept->setFocusPolicy(Qt::StrongFocus);
    m_cancel->setFocusPolicy(Qt::StrongFocus);
    // Keeps the combo box out of the Tab chain set up below.
    m_accountType->setFocusPolicy(Qt::NoFocus);
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_remember);
    setTabOrder(m_remember, m_accept);
    setTabOrder(m_accept, m_cancel);
    m_user->setFocus();
}

// The user name comes back in any case, the password only if it was to be remembered. A stored
// text that cannot be deciphered leaves the password field empty.
void CLoginDlg::readRememberedLogin()
{
    sLoginInfo info;
    CMainIni::getLoginInfo(info);
    m_user->setText(info.userName);
    m_remember->setChecked(CMainIni::getSavePassword());
    if (m_remember->isChecked()) {
        QByteArray plain;
        if (decryptFromHex(info.password.toLatin1(), &plain)) {
            // The deciphered bytes may go on after the text: it ends at the first zero byte, or
            // takes all bytes if there is none.
            const int end = plain.indexOf('\0');
            m_password->setText(QString::fromLocal8Bit(end < 0 ? plain : plain.left(end)));
        }
    }
}

void CLoginDlg::fillAccountTypes()
{
    sLoginInfo info;
    CMainIni::getLoginInfo(info);
    const int caps = Kessa_Client_GetPlatformCap();
    // A set bit offers its kind: caps of 5 has bits 0 and 2 and gives Local and Platform. The kind
    // is stored as item data because list position and kind differ; Platform is kind 2 here but
    // sits at index 1.
    for (int kind = 0; kind < 4; ++kind)
        if (caps & (1 << kind))
            m_accountType->addItem(kindName(kind), kind);
    if (m_accountType->count() > 1) {
        // findData returns -1 when the remembered kind is no longer offered. Nothing is selected
        // then, and onAccept falls back to kind 0.
        m_accountType->setCurrentIndex(m_accountType->findData(info.type));
    } else {
        m_accountType->setCurrentIndex(0);
    }
    // The box is hidden for good but still in use: its selection decides the kind of the login.
    m_accountType->hide();
    m_accountTypeLabel->hide();
}

// An index of -1, meaning no selection, hides both rows like a kind other than cloud.
void CLoginDlg::onAccountTypeChanged(int index)
{
    const bool cloud = index >= 0 && m_accountType->itemData(index).toInt() == 1;
    m_noAccount->setVisible(cloud);
    m_register->setVisible(cloud);
}

void CLoginDlg::onClickedShowPassword(bool show)
{
    m_password->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
}

// Returns true only after a successful login. On failure the dialog stays open with its fields
// unchanged, so the user can correct them and try again. An empty password is passed on; only an
// empty user name is stopped here.
bool CLoginDlg::onAccept()
{
    const QString user = m_user->text();
    const QString password = m_password->text();
    if (user.isEmpty()) {
        FancyMessageBox::showMessage(tr("Identification failed: user is empty!"));
        return false;
    }
    const int index = m_accountType->currentIndex();
    const int kind = index >= 0 ? m_accountType->itemData(index).toInt() : 0;
    // Only the cloud kind names a server; the others pass an empty string.
    const QString server = kind == 1 ? CMainIni::getCloudUrl() : QString();
    const int result = CGlobalLogic::Instance()->userLogin(user, password, kind, server);
    // Anything but 1 is an error code, and errorString turns it into the text shown.
    if (result != 1) {
        FancyMessageBox::showMessage(CGlobalLogic::errorString(result));
        return false;
    }
    // Has to be tested before hide() below, which would make it false.
    if (isVisible()) {
        // Stays empty without the check mark, so a password stored earlier is overwritten by the
        // empty text.
        QString stored;
        if (m_remember->isChecked())
            stored = QString::fromLatin1(encryptToHex(password.toLocal8Bit()));
        CMainIni::setLoginInfo(user, stored, kind);
        CMainIni::setSavePassword(m_remember->isChecked());
        hide();
        accept();
    }
    return true;
}

void CLoginDlg::onCancel()
{
    hide();
    // Calls the base class by name: the dialog's own reject() leads back into onCancel and would
    // recurse without end.
    QDialog::reject();
}

void CLoginDlg::reject()
{
    // Escape and a close by the window system act as Exit.
    onCancel();
}

// Paints the strip before the base class runs. The gradient spans 65 pixels but only 55 are
// filled, so the end colour is approached, about 85 percent of the way, and not reached.
void CLoginDlg::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, 65);
    gradient.setColorAt(0, skinColor(LoginTitleBackBegin));
    gradient.setColorAt(1, skinColor(LoginTitleBackEnd));
    painter.fillRect(QRect(0, 0, width(), 55), gradient);
    painter.fillRect(QRect(0, 55, width(), 3), skinColor(LoginTitlePartBack));
    QFont title = font();
    title.setPointSize(11);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, width(), 55), Qt::AlignCenter, windowTitle());
    // Ended before the base class is called, so that no two painters are active on the dialog at
    // once.
    painter.end();
    QDialog::paintEvent(event);
}

// A mask is a fixed region and does not grow with the window, so the rounded outline is cut anew
// at each size. The radius comes from the setting for the main window.
void CLoginDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int radius = CMainIni::getMainWidgetArcR();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void CLoginDlg::mousePressEvent(QMouseEvent* event)
{
    // A press on an empty spot moves the frameless dialog: through the
    // window system where it offers a move, else by hand.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) {
        QWindow* window = windowHandle();
        // If the window system takes over, m_dragging stays false and the two handlers below pass
        // their events on.
        if (window && window->startSystemMove()) {
            event->accept();
            return;
        }
        m_dragging = true;
        // Distance from the frame's corner to the pointer, kept for the whole move. A press at
        // (340, 220) with the corner at (300, 200) gives (40, 20); with the pointer at (400, 260)
        // the dialog then goes to (360, 240).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CLoginDlg::mouseMoveEvent(QMouseEvent* event)
{
    // The held button is tested as well, so a release that never arrived here does not leave the
    // dialog stuck to the pointer.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CLoginDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button ends the move; releasing another one during it goes to the base class.
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}
