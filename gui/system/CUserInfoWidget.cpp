/*
 * Shows one account and lets it be edited in place, with m_user as the last known record and the
 * line edits as the draft. loadUserInfo fills both; onOK sends the draft to CGlobalLogic and
 * writes it into m_user only after a positive result, while onCancel and a failed save put the
 * record's texts back. The edits' textChanged slots check the name and compare the two passwords,
 * and they also run when the code itself changes a text. Rights take another path: a copy of the
 * record goes to the dialog by signal and comes back through onSetUserInfo.
 */
#include "CUserInfoWidget.h"

#include "CUserAuthorityWidget.h"
#include "FancyMessageBox.h"
#include "LocalText.h"
#include "Skin.h"

#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstring>

namespace {

QToolButton* iconButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLineEdit* textEdit(QWidget* parent, bool password)
{
    auto* edit = new QLineEdit(parent);
    // The limit of 32 counts characters, not bytes: 32 characters of three bytes each make 96
    // bytes, so onOK still has to measure the encoded text against kTextLimit.
    edit->setMaxLength(32);
    if (password) {
        edit->setEchoMode(QLineEdit::Password);
        // The context menu would offer the clipboard actions that eventFilter blocks on the
        // keyboard.
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    }
    return edit;
}

} // namespace

CUserInfoWidget::CUserInfoWidget(QWidget* parent)
    : QWidget(parent)
{
    std::memset(&m_user, 0, sizeof m_user);
    // This runs before m_remove and m_mark exist. Qt holds back the resize event of a widget that
    // is not shown yet, so resizeEvent reaches placeMarks only once both are there.
    setFixedSize(210, 220);

    m_userButton = iconButton(this, "UserButton");
    m_userButton->setFixedSize(80, 80);
    m_userButton->setIconSize(QSize(80, 80));
    m_userButton->setToolTip(tr("Click to Setup the User Rights."));
    m_name = textEdit(this, false);
    m_password = textEdit(this, true);
    m_confirm = textEdit(this, true);
    m_editButton = iconButton(this, "EditDeviceButton");
    m_editButton->setIcon(QIcon(skinPath() + QStringLiteral("/icons/edit.png")));
    m_editButton->setToolTip(tr("Edit"));
    m_confirmLabel = new QLabel(tr("Confirm:"), this);
    m_agree = new QLabel(QStringLiteral("√"), this);
    m_ok = iconButton(this, "NormalFunctionToolButton");
    m_ok->setText(tr("OK"));
    m_cancel = iconButton(this, "NormalFunctionToolButton");
    m_cancel->setText(tr("Cancel"));

    auto* grid = new QGridLayout(this);
    grid->setRowMinimumHeight(0, 10);
    grid->setRowMinimumHeight(1, 10);
    grid->addWidget(m_userButton, 2, 0, 1, 3, Qt::AlignHCenter);
    grid->addWidget(new QLabel(tr("Name:"), this), 3, 0);
    grid->addWidget(m_name, 3, 1);
    grid->addWidget(new QLabel(tr("Password:"), this), 4, 0);
    grid->addWidget(m_password, 4, 1);
    grid->addWidget(m_editButton, 4, 2);
    grid->addWidget(m_confirmLabel, 5, 0);
    grid->addWidget(m_confirm, 5, 1);
    grid->addWidget(m_agree, 5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 6, 0, 1, 3);

    // Placed by hand over the card's top edge.
    m_remove = iconButton(this, "TabCloseButton");
    m_remove->setFixedSize(20, 20);
    m_remove->setAutoRaise(true);
    m_mark = iconButton(this, "ButtonUserTag");
    m_mark->setFixedSize(30, 25);
    m_mark->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/checked.png")));
    placeMarks();

    // A child of the card, so it is destroyed with it; the last two connections below carry the
    // record to the dialog and back.
    m_dialog = new CUserAuthorityWidget(this);
    m_dialog->hide();

    m_password->installEventFilter(this);
    m_confirm->installEventFilter(this);

    connect(m_editButton, &QToolButton::clicked, this, &CUserInfoWidget::onEditPassword);
    connect(m_ok, &QToolButton::clicked, this, &CUserInfoWidget::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CUserInfoWidget::onCancel);
    connect(m_userButton, &QToolButton::clicked, this, &CUserInfoWidget::onEditUserAuthority);
    connect(m_remove, &QToolButton::clicked, this, &CUserInfoWidget::onRemove);
    connect(m_name, &QLineEdit::textChanged, this, &CUserInfoWidget::onEditUserName);
    connect(m_confirm, &QLineEdit::textChanged, this, &CUserInfoWidget::onConfirmPasswordChanged);
    connect(m_password, &QLineEdit::textChanged, this, &CUserInfoWidget::onPasswordChanged);
    connect(this, &CUserInfoWidget::showUserAuthority, m_dialog, &CUserAuthorityWidget::onShowUserAuthority);
    connect(m_dialog, &CUserAuthorityWidget::setUserInfo, this, &CUserInfoWidget::onSetUserInfo);

    // Touches the edits, labels and buttons, so it has to follow their creation.
    setEditMode(false);
}

QString CUserInfoWidget::userName() const
{
    return LocalText::read(m_user.Name, int(sizeof m_user.Name));
}

void CUserInfoWidget::placeMarks()
{
    // At the fixed width of 210 the remove button starts at 180 and the 30 wide mark at 90. No
    // layout manages the two, so they are raised to stay above the grid's widgets.
    m_remove->move(width() - 30, 0);
    m_mark->move((width() - m_mark->width()) / 2, 0);
    m_remove->raise();
    m_mark->raise();
}

void CUserInfoWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeMarks();
}

void CUserInfoWidget::loadUserInfo(const Kessa_UserInfo& user)
{
    const QString name = LocalText::read(user.Name, int(sizeof user.Name));
    // Set before setText, whose textChanged signal runs onEditUserName: should the stored name
    // break the rules, that slot falls back to m_lastName, which is then this same name.
    m_lastName = name;
    m_name->setText(name);
    m_password->setText(LocalText::read(user.Password, int(sizeof user.Password)));
    // Type 0 is the administrator, whose card offers no removal. The same value in the logged-in
    // record decides below who may open the rights dialog or start editing.
    if (user.Type != 0) {
        m_userButton->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/user_operator.png")));
        m_remove->show();
    } else {
        m_userButton->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/user_admin.png")));
        m_remove->hide();
    }
    Kessa_UserInfo logged;
    std::memset(&logged, 0, sizeof logged);
    CGlobalLogic::Instance()->getLoginedUser(&logged);
    m_mark->setVisible(user.ID == logged.ID);
    m_user = user;
    const bool admin = logged.Type == 0;
    m_userButton->setEnabled(admin);
    m_editButton->setEnabled(admin);
}

void CUserInfoWidget::setEditMode(bool edit)
{
    // Set first, because clearing m_confirm can emit textChanged and the slot behind it reads
    // m_edit.
    m_edit = edit;
    m_editButton->setVisible(!edit);
    m_name->setReadOnly(!edit);
    m_name->setEnabled(edit);
    m_password->setReadOnly(!edit);
    m_password->setEnabled(edit);
    if (edit)
        m_confirm->clear();
    m_confirm->setVisible(edit);
    m_confirmLabel->setVisible(edit);
    m_ok->setVisible(edit);
    m_cancel->setVisible(edit);
    // On entering edit mode m_confirm is empty, so OK stays disabled until the password is
    // repeated. Only an empty password matches at once, and onOK refuses that one.
    setAgreement(edit && m_password->text() == m_confirm->text());
    m_ok->setEnabled(m_password->text() == m_confirm->text());
}

void CUserInfoWidget::setAgreement(bool agree)
{
    m_agree->setVisible(agree);
    m_ok->setEnabled(agree);
}

void CUserInfoWidget::onPasswordChanged(const QString& text)
{
    // Outside edit mode the result is false, so loading a password into the card never shows the
    // tick.
    setAgreement(m_edit && m_confirm->text() == text);
}

void CUserInfoWidget::onConfirmPasswordChanged(const QString& text)
{
    setAgreement(m_edit && m_password->text() == text);
}

bool CUserInfoWidget::checkUserName(const QString& name)
{
    // Runs on each change of the name, so an empty text passes to let the user clear the field;
    // onOK refuses it later. Trimming comes before the test of the first character: " &a" is
    // refused, while "a&b" passes.
    const QByteArray bytes = name.trimmed().toLocal8Bit();
    if (bytes.isEmpty())
        return true;
    if (bytes.at(0) == '&') {
        FancyMessageBox::showMessage(tr("user name an not begin with &"));
        return false;
    }
    static const char kForbidden[] = "<>.[]%\"\\/|:*'?";
    for (char c : bytes) {
        // strchr also finds the terminating zero of kForbidden, so a zero byte has to be excluded
        // by the second test.
        if (std::strchr(kForbidden, c) && c != '\0') {
            FancyMessageBox::showMessage(tr("User name can not contain <>.[ ] %\"\\ /|:*'?"));
            return false;
        }
    }
    return true;
}

void CUserInfoWidget::onEditUserName(const QString& text)
{
    // Putting the last accepted name back emits textChanged again. The nested call ends there,
    // since it either accepts the text or sets the one already shown.
    if (checkUserName(text))
        m_lastName = text;
    else
        m_name->setText(m_lastName);
}

void CUserInfoWidget::restoreTexts()
{
    m_name->setText(LocalText::read(m_user.Name, int(sizeof m_user.Name)));
    m_password->setText(LocalText::read(m_user.Password, int(sizeof m_user.Password)));
    m_confirm->clear();
}

void CUserInfoWidget::onEditPassword()
{
    setEditMode(true);
}

void CUserInfoWidget::onOK()
{
    const QString name = m_name->text();
    const QString password = m_password->text();
    if (name.isEmpty()) {
        FancyMessageBox::showMessage(tr("Input username please!"));
        return;
    }
    if (password != m_confirm->text()) {
        FancyMessageBox::showMessage(tr("Two input password inconsistency!"));
        return;
    }
    // No account is saved without a password: the login refuses an empty one.
    if (password.isEmpty()) {
        FancyMessageBox::showMessage(tr("Input password please!"));
        return;
    }
    // A field needs one byte for its terminator, so the encoded length counts: 21 characters of
    // three bytes make 63 and fit, 22 make 66 and are refused.
    if (name.toLocal8Bit().size() > kTextLimit) {
        FancyMessageBox::showMessage(tr("User name is too long!"));
        return;
    }
    if (password.toLocal8Bit().size() > kTextLimit) {
        FancyMessageBox::showMessage(tr("Password is too long!"));
        return;
    }
    // userName() still gives the saved name and tells which account to change; name is the new
    // one. The rights go along unchanged.
    const int result = CGlobalLogic::Instance()->editUser(userName(), name, password, m_user.Right);
    if (result > 0) {
        LocalText::copyInto(m_user.Name, int(sizeof m_user.Name), name, kTextLimit);
        LocalText::copyInto(m_user.Password, int(sizeof m_user.Password), password, kTextLimit);
        setEditMode(false);
        return;
    }
    // Each failure brings the stored texts back. After -2 the card stays in edit mode for another
    // try, and OK is set afresh because m_confirm is now empty; other failures leave edit mode.
    restoreTexts();
    if (result == -2) {
        FancyMessageBox::showMessage(tr("the user was exist"));
        setAgreement(m_password->text() == m_confirm->text());
        return;
    }
    FancyMessageBox::showMessage(tr("User edit error!") + QString::number(result));
    setEditMode(false);
}

void CUserInfoWidget::onCancel()
{
    restoreTexts();
    setEditMode(false);
}

void CUserInfoWidget::onEditUserAuthority()
{
    setEditMode(false);
    // Both objects live in the same thread, so the dialog's slot has run when emit returns and the
    // dialog is filled before exec() blocks.
    emit showUserAuthority(m_user);
    m_dialog->exec();
}

void CUserInfoWidget::onSetUserInfo(Kessa_UserInfo user)
{
    m_user = user;
    const QString name = userName();
    // Old and new name are the same, so this call renames nothing; it carries the record's
    // password and the new rights.
    CGlobalLogic::Instance()->editUser(name, name, LocalText::read(m_user.Password, int(sizeof m_user.Password)),
                                       m_user.Right);
}

void CUserInfoWidget::onRemove()
{
    // Only a request: the list widget looks the card up by this ID and does the removal.
    emit removeUser(m_user.ID);
}

bool CUserInfoWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_password || watched == m_confirm) {
        switch (event->type()) {
        // A double click or a drag would select the text.
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy) ||
                key->matches(QKeySequence::Paste))
                return true;
            break;
        }
        case QEvent::ShortcutOverride: {
            // Kept from reaching the edit's own shortcut handling as well.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy) ||
                key->matches(QKeySequence::Paste)) {
                // Accepting the override makes Qt deliver the keys as a KeyPress instead of firing
                // a shortcut, and the KeyPress case above then swallows them.
                event->accept();
                return true;
            }
            break;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
