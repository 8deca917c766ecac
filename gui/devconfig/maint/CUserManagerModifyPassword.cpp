/*
 * Lets one listed user's password be changed: initDialog loads the user list and allocates the
 * request record, OK fills that record from the fields and sends it, and the answer comes back
 * through onUpdateModifyPasswordResult. initDialog has to succeed before OK does anything, because
 * OK returns at once without m_record. A successful answer drops the record again, so the next
 * change needs a new initDialog. A failed one keeps both record and typed texts for another try.
 */
#include "CUserManagerModifyPassword.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstring>

#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"

using namespace user_account;

CUserManagerModifyPassword::CUserManagerModifyPassword(QWidget* parent)
    : CUserAccountDialog(QStringLiteral("CUserManagerModifyPassword"), parent)
{
    setWindowTitle(QStringLiteral("CUserManagerModifyPassword"));
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_3"));
    outer->setHorizontalSpacing(10);
    outer->setVerticalSpacing(20);
    outer->setContentsMargins(40, 60, 40, 40);
    auto* fields = new QGridLayout;
    fields->setObjectName(QStringLiteral("gridLayout"));
    fields->setHorizontalSpacing(0);
    fields->setVerticalSpacing(20);
    auto label = [&](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // The 16-character limit only restrains typing; putField in onbtnOK still decides whether a
    // text goes into its record field.
    auto password = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setFixedSize(150, 25);
        e->setMaxLength(16);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    comboBoxUserName = new QComboBox(this);
    comboBoxUserName->setObjectName(QStringLiteral("comboBoxUserName"));
    comboBoxUserName->setFixedSize(120, 25);
    lineEditOldPassword = password("lineEditOldPassword");
    lineEditNewPassword = password("lineEditNewPassword");
    lineEditConfirmPassword = password("lineEditConfirmPassword");
    fields->addWidget(label(tr("UserName"), "labelUserName"), 0, 0);
    fields->addWidget(comboBoxUserName, 0, 1);
    fields->addWidget(label(tr("Old Password"), "labelOldPassword"), 1, 0);
    fields->addWidget(lineEditOldPassword, 1, 1);
    fields->addWidget(label(tr("New Password"), "labelNewPassword"), 2, 0);
    fields->addWidget(lineEditNewPassword, 2, 1);
    fields->addWidget(label(tr("Confirm Password"), "labelConfirmPassword"), 3, 0);
    fields->addWidget(lineEditConfirmPassword, 3, 1);
    outer->addLayout(fields, 0, 0);
    // buttonRow receives the addresses of both button members, so it must run before the connect
    // calls below use them.
    QGridLayout* buttons = buttonRow(QStringLiteral("gridLayout_2"), -1, &toolButtonOK, &toolButtonCancel);
    outer->addLayout(buttons, 1, 0);
    resize(448, 314);
    connect(toolButtonOK, &QToolButton::clicked, this, &CUserManagerModifyPassword::onbtnOK);
    connect(toolButtonCancel, &QToolButton::clicked, this, &CUserManagerModifyPassword::onbtnCancel);
}

CUserManagerModifyPassword::~CUserManagerModifyPassword() = default;

void CUserManagerModifyPassword::clearPasswords()
{
    for (QLineEdit* e : {lineEditOldPassword, lineEditNewPassword, lineEditConfirmPassword})
        e->clear();
}

// Returns 1 when the dialog is ready and -1 when prepare refuses. In the second case the old
// record, list and texts are left untouched.
int CUserManagerModifyPassword::initDialog(long deviceId, int channel, int configType,
                                           const _USER_MANAGE_INFO* database)
{
    if (!prepare(deviceId, channel, configType, database, nullptr))
        return -1;
    m_record = secretBuffer(sizeof(_CONF_MODIFY_PSW));
    clearPasswords();
    // The parameter hides the method of the same name, hence this->. The list is read through the
    // base class after prepare has accepted the input.
    const _USER_MANAGE_INFO& db = *this->database();
    comboBoxUserName->clear();
    for (int i = 0; i < userCount(db); ++i) {
        const QString name = fieldText(db.userList[i].name);
        // The "default" account is left out when m_hideDefault is set, so a row number need not
        // match its place in userList. The name itself is stored as item data and onbtnOK reads
        // that, not the row.
        if (m_hideDefault && name == QLatin1String("default"))
            continue;
        comboBoxUserName->addItem(name, name);
    }
    comboBoxUserName->setCurrentIndex(comboBoxUserName->count() > 0 ? 0 : -1);
    return 1;
}

void CUserManagerModifyPassword::onbtnOK()
{
    // A second click while a request is unanswered would overwrite the record already handed to
    // send.
    if (!m_record || requestPending())
        return;
    if (lineEditNewPassword->text() != lineEditConfirmPassword->text()) {
        FancyMessageBox::showMessage(tr("The New Password is not the same with the Confirm Password !"));
        return;
    }
    if (comboBoxUserName->currentIndex() < 0) {
        FancyMessageBox::showMessage(tr("Please Select One User!"));
        return;
    }
    auto* p = reinterpret_cast<_CONF_MODIFY_PSW*>(m_record.get());
    // Clearing first leaves no bytes of an earlier attempt behind a shorter text.
    std::memset(p, 0, sizeof *p);
    if (!putField(p->userName, comboBoxUserName->currentData().toString(), tr("UserName")) ||
        !putField(p->oldPassword, lineEditOldPassword->text(), tr("Old Password")) ||
        !putField(p->newPassword, lineEditNewPassword->text(), tr("New Password"))) {
        // The first field that putField refuses ends the chain, and fields before it may already
        // be filled. The wipe keeps an old password from lingering in a record that is not sent.
        std::memset(p, 0, sizeof *p);
        return;
    }
    send(KESSA_CONFIG_MODIFY_PASSWORD, m_record.get(), int(sizeof(_CONF_MODIFY_PSW)));
}

void CUserManagerModifyPassword::onbtnCancel()
{
    // The typed texts are cleared here because the widgets live on after the dialog closes and may
    // be shown again.
    clearPasswords();
    closeAndRelease();
}

void CUserManagerModifyPassword::onUpdateModifyPasswordResult(int result)
{
    // An answer that takeAnswer does not accept changes nothing, neither the record nor the
    // fields.
    if (!takeAnswer())
        return;
    if (finish(result, tr("Modify Password Success!"), tr("Modify Password Failed!"))) {
        m_record.reset();
        clearPasswords();
    }
}
