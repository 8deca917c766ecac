// The login dialog driven by keyboard and mouse on an Xvfb of the test's
// own, over the real core (default administrator) and the cloud stand-in;
// screenshots of the empty and the filled dialog into test-output/startup/.
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CLoginDlg.h"
#include "CMainIni.h"
#include "FancyMessageBox.h"
#include "GuiTestSupport.h"
#include "PasswordHex.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <DevSim.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

const char* kAdminPassword = "qelto";

QString config() { return CMainIni::applicationConfigPath(); }

// Goes past CMainIni and its cache, so a test checks what the dialog really stored.
QVariant setting(const char* name)
{
    return kessa::CIniStore(config()).value(QLatin1String(name));
}

// The tests compare the whole file before and after, which also catches a changed key that they do
// not name.
QByteArray configBytes()
{
    QFile f(config());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the remembered-login keys (and drops the settings cache).
void remember(const QString& user, const QString& hex, int type, bool save, bool autoLogin = false)
{
    kessa::CIniStore::write(config(), {{QStringLiteral("Login/username"), user},
                                       {QStringLiteral("Login/password"), hex},
                                       {QStringLiteral("Login/type"), type},
                                       {QStringLiteral("Login/savepassword"), save},
                                       {QStringLiteral("Login/autologin"), autoLogin}});
    // The write above bypasses CMainIni, whose cache would otherwise hand the next dialog the old
    // values.
    CMainIni::resetCache();
}

// A hidden toast counts as no text, so a message from an earlier step cannot satisfy a check once
// hideToast() has run.
QString toastText()
{
    FancyMessageBox* toast = FancyMessageBox::Instance();
    return toast && toast->isVisible() ? toast->text() : QString();
}

void hideToast()
{
    if (FancyMessageBox* toast = FancyMessageBox::Instance()) {
        // Stopped before hiding, so that a running animation does not go on working on the hidden
        // toast.
        toast->animation()->stop();
        toast->hide();
        toast->clear();
    }
}

// The dialog as the X server shows it, into test-output/startup/.
using kessa_test::screenshot;

// Keys go where the keyboard focus is, as the window system sends them.
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    // There is a focus widget only while a window of the program is active, so a test gets its
    // dialog from shown() or waits for activation itself before it sends keys.
    QTest::keyClick(QApplication::focusWidget(), k, m);
}
void type(const QString& text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

} // namespace

// QtTest runs the private slots in the order of their declaration, with init() and cleanup()
// around each test and each data row. The tests share one core and one settings file, so init()
// puts the remembered login back each time.
class LoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void keyboardLoginWithTabAndReturn();
    void keypadEnterFromTheUserField();
    void tabOrder();
    void escapeRejects();
    void wrongPasswordToastsAndChangesNothing();
    void emptyUserToasts();
    void rememberTable_data();
    void rememberTable();
    void undecipherablePasswordShowsNone();
    void automaticLoginStoresNothing();
    void failedAutomaticLoginLeavesTheDialog();
    void cloudTypeShowsTheLinkAndUsesTheCloudUrl();
    void pressOnAnEmptySpotMovesTheDialog();
    void unofferedKindLogsInAsLocal();

private:
    // Not a slot, or QtTest would run it as a test.
    std::unique_ptr<CLoginDlg> shown();
};

void LoginDialog::initTestCase()
{
    const QString folder = QCoreApplication::applicationDirPath();
    // The skin is looked for beside the test program. The result is ignored, because the link may
    // be there from an earlier run.
    QFile::link(QStringLiteral(KESSA_BUILD_BIN "/skin"), folder + QStringLiteral("/skin"));
    CMainIni::setApplicationFolder(folder);
    CMainIni::resetCache();
    applySkin();
    // Creates the core that the dialogs log in to; the later Instance() calls without an argument
    // rely on it.
    QVERIFY(CGlobalLogic::Instance(0));
}

void LoginDialog::cleanupTestCase()
{
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    // Deleted while the application object still exists, as a widget must be; deleting null does
    // nothing.
    delete FancyMessageBox::Instance();
}

void LoginDialog::init()
{
    // Each test starts from the local user "admin" with no password and nothing remembered; a test
    // that needs another state calls remember() again.
    remember(QStringLiteral("admin"), QString(), 0, false);
    hideToast();
}

void LoginDialog::cleanup()
{
    hideToast();
}

std::unique_ptr<CLoginDlg> LoginDialog::shown()
{
    auto dlg = std::make_unique<CLoginDlg>();
    dlg->show();
    dlg->activateWindow();
    // QVERIFY cannot be used here, since on failure it returns without a value. Null stands for a
    // window that did not become active, and the callers check for it.
    if (!QTest::qWaitForWindowActive(dlg.get()))
        return nullptr;
    return dlg;
}

// ---------------------------------------------------------------- keyboard

void LoginDialog::keyboardLoginWithTabAndReturn()
{
    auto dlg = shown();
    QVERIFY(dlg);
    screenshot(dlg.get(), QStringLiteral("login_empty"));
    QCOMPARE(QApplication::focusWidget(), dlg->userNameEdit());
    // init() had "admin" remembered, so the field is already filled; it is emptied to prove that
    // typing works.
    dlg->userNameEdit()->clear();
    type(QStringLiteral("admin"));
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dlg->passwordEdit());
    type(QLatin1String(kAdminPassword));
    QCOMPARE(dlg->passwordEdit()->echoMode(), QLineEdit::Password);
    screenshot(dlg.get(), QStringLiteral("login_filled"));
    key(Qt::Key_Return);
    // Polled rather than checked once, so the login may finish through the event loop.
    QTRY_VERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    Kessa_UserInfo user{};
    QVERIFY(CGlobalLogic::Instance()->getLoginedUser(&user) >= 0);
    QCOMPARE(QByteArray(user.Name), QByteArray("admin"));
}

void LoginDialog::keypadEnterFromTheUserField()
{
    auto dlg = shown();
    QVERIFY(dlg);
    dlg->passwordEdit()->setText(QLatin1String(kAdminPassword));
    dlg->userNameEdit()->setFocus();
    QCOMPARE(QApplication::focusWidget(), dlg->userNameEdit());
    QSignalSpy accepted(dlg.get(), &QDialog::accepted);
    // The keypad's Enter is a different key code from Return, so it needs a test of its own. Here
    // it is pressed in the user field, with the password already filled in.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(accepted.count(), 1);
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    // The keypad Enter from the password field logs in once, too.
    auto again = shown();
    QVERIFY(again);
    again->passwordEdit()->setText(QLatin1String(kAdminPassword));
    again->passwordEdit()->setFocus();
    QSignalSpy acceptedAgain(again.get(), &QDialog::accepted);
    key(Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(acceptedAgain.count(), 1);
}

void LoginDialog::tabOrder()
{
    auto dlg = shown();
    QVERIFY(dlg);
    // Focus starts in the user field, so five Tabs go once round the ring and end where they
    // began. The account type box is not part of it.
    const QList<QWidget*> order = {dlg->passwordEdit(), dlg->rememberBox(), dlg->loginButton(), dlg->exitButton(),
                                   dlg->userNameEdit()};
    QCOMPARE(QApplication::focusWidget(), dlg->userNameEdit());
    for (QWidget* next : order) {
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Space on the focused Exit button leaves like Escape.
    key(Qt::Key_Backtab);
    // One step back from the user field wraps round to Exit, the last stop before it in the ring.
    QCOMPARE(QApplication::focusWidget(), dlg->exitButton());
    key(Qt::Key_Space);
    QTRY_VERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
}

void LoginDialog::escapeRejects()
{
    auto dlg = shown();
    QVERIFY(dlg);
    QSignalSpy rejected(dlg.get(), &QDialog::rejected);
    key(Qt::Key_Escape);
    QTRY_COMPARE(rejected.count(), 1);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
}

// ---------------------------------------------------------------- failures

void LoginDialog::wrongPasswordToastsAndChangesNothing()
{
    const QByteArray before = configBytes();
    auto dlg = shown();
    QVERIFY(dlg);
    dlg->passwordEdit()->setFocus();
    type(QStringLiteral("wrong"));
    key(Qt::Key_Return);
    QTRY_COMPARE(toastText(), QStringLiteral("Invalid Password"));
    QVERIFY(dlg->isVisible());
    // QDialog::Rejected is 0 as well, so this alone would not tell an open dialog from a dismissed
    // one; the visibility check above does.
    QCOMPARE(dlg->result(), 0);
    QCOMPARE(dlg->userNameEdit()->text(), QStringLiteral("admin"));
    // The rejected password stays in the field, so the user can correct it.
    QCOMPARE(dlg->passwordEdit()->text(), QStringLiteral("wrong"));
    QCOMPARE(configBytes(), before);
}

void LoginDialog::emptyUserToasts()
{
    const QByteArray before = configBytes();
    auto dlg = shown();
    QVERIFY(dlg);
    dlg->userNameEdit()->clear();
    dlg->passwordEdit()->setText(QLatin1String(kAdminPassword));
    // The password is right, so only the missing user name can cause the refusal. The button is
    // used here, where the wrong password test uses Return.
    QTest::mouseClick(dlg->loginButton(), Qt::LeftButton);
    QTRY_COMPARE(toastText(), QStringLiteral("Identification failed: user is empty!"));
    QVERIFY(dlg->isVisible());
    QCOMPARE(configBytes(), before);
}

// ---------------------------------------------------------------- remembered login

void LoginDialog::rememberTable_data()
{
    // Each row is a full run of rememberTable(), with init() before it, so the second row does not
    // see what the first one stored.
    QTest::addColumn<bool>("ticked");
    QTest::newRow("remembered") << true;
    QTest::newRow("not remembered") << false;
}

void LoginDialog::rememberTable()
{
    QFETCH(bool, ticked);
    // Text in "Login/password" while "Login/savepassword" is false is not shown.
    remember(QStringLiteral("admin"), QString::fromLatin1(encryptToHex("stale")), 0, false);
    {
        auto dlg = shown();
        QVERIFY(dlg);
        QVERIFY(dlg->passwordEdit()->text().isEmpty());
        QVERIFY(!dlg->rememberBox()->isChecked());
        dlg->passwordEdit()->setText(QLatin1String(kAdminPassword));
        dlg->rememberBox()->setChecked(ticked);
        QTest::mouseClick(dlg->loginButton(), Qt::LeftButton);
        QTRY_COMPARE(dlg->result(), int(QDialog::Accepted));
    }
    QCOMPARE(setting("Login/username").toString(), QStringLiteral("admin"));
    QCOMPARE(setting("Login/type").toInt(), 0);
    // The user name and kind are stored in both rows; the tick decides only about the password and
    // its flag.
    QCOMPARE(setting("Login/savepassword").toBool(), ticked);
    const QString hex = setting("Login/password").toString();
    if (ticked) {
        QByteArray plain;
        QVERIFY(decryptFromHex(hex.toLatin1(), &plain));
        // Compared up to the first zero byte: constData() is read as a C string, so whatever the
        // decrypted block holds after that is left out.
        QCOMPARE(QByteArray(plain.constData()), QByteArray(kAdminPassword));
        // The password must not appear in the settings file as plain text.
        QVERIFY(!hex.contains(QLatin1String(kAdminPassword)));
    } else {
        QVERIFY(hex.isEmpty());
    }
    // A rebuilt dialog shows what was remembered.
    CMainIni::resetCache();
    // Never shown: the constructor alone fills the fields. The cache was dropped just before, so
    // the values come from the file.
    CLoginDlg rebuilt;
    QCOMPARE(rebuilt.rememberBox()->isChecked(), ticked);
    QCOMPARE(rebuilt.passwordEdit()->text(), ticked ? QLatin1String(kAdminPassword) : QString());
    QCOMPARE(rebuilt.userNameEdit()->text(), QStringLiteral("admin"));
}

void LoginDialog::undecipherablePasswordShowsNone()
{
    const QString valid = QString::fromLatin1(encryptToHex("secret"));
    // Three ways to be unreadable: an odd number of digits, characters that are not hex digits,
    // and a valid text short of its last byte. Each must give an empty field, not garbage, while
    // the box stays ticked.
    for (const QString& bad : {QStringLiteral("ABC"), QStringLiteral("ZZ00112233445566"), valid.left(valid.size() - 2)}) {
        remember(QStringLiteral("admin"), bad, 0, true);
        CLoginDlg dlg;
        QVERIFY2(dlg.passwordEdit()->text().isEmpty(), qPrintable(bad));
        QVERIFY(dlg.rememberBox()->isChecked());
    }
}

// ---------------------------------------------------------------- automatic login

void LoginDialog::automaticLoginStoresNothing()
{
    remember(QStringLiteral("admin"), QString::fromLatin1(encryptToHex(kAdminPassword)), 0, true, true);
    const QByteArray before = configBytes();
    CLoginDlg dlg;
    QVERIFY(CMainIni::getAutoLogin());
    // Called directly on a dialog that was never shown; the constructor has already filled in the
    // remembered login. True means logged in.
    QVERIFY(dlg.onAccept());
    QVERIFY(!dlg.isVisible());
    // Unlike a login by hand, this one leaves the file untouched byte for byte.
    QCOMPARE(configBytes(), before);
}

void LoginDialog::failedAutomaticLoginLeavesTheDialog()
{
    remember(QStringLiteral("admin"), QString::fromLatin1(encryptToHex("not the password")), 0, true, true);
    const QByteArray before = configBytes();
    CLoginDlg dlg;
    // The remembered text deciphers well but is the wrong password, so the failure comes from the
    // login and not from reading the settings.
    QVERIFY(!dlg.onAccept());
    QTRY_COMPARE(toastText(), QStringLiteral("Invalid Password"));
    QCOMPARE(configBytes(), before);
    // Start-up then shows the same dialog, which logs in by hand.
    dlg.show();
    // key() needs a focus widget, and this dialog did not come from shown(), so the wait is done
    // here.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.passwordEdit()->setText(QLatin1String(kAdminPassword));
    dlg.passwordEdit()->setFocus();
    key(Qt::Key_Return);
    QTRY_COMPARE(dlg.result(), int(QDialog::Accepted));
}

// ---------------------------------------------------------------- cloud

void LoginDialog::cloudTypeShowsTheLinkAndUsesTheCloudUrl()
{
    // Written before remember(), whose cache reset makes these keys visible to the next dialog
    // too. No test removes them, so they stay in the file for the tests after this one.
    kessa::CIniStore::write(config(), {{QStringLiteral("Cloud/Url"), QStringLiteral("cloud.startup.test")},
                                       {QStringLiteral("Cloud/RegisterUrl"), QStringLiteral("https://register.startup.test/")}});
    remember(QStringLiteral("demo"), QString(), 1, false);
    auto dlg = shown();
    QVERIFY(dlg);
    QVERIFY(dlg->registerLabel()->isVisible());
    QVERIFY(dlg->noAccountLabel()->isVisible());
    // The box stays hidden although it has two entries to choose from.
    QVERIFY(!dlg->accountTypeBox()->isVisible());
    QVERIFY(dlg->registerLabel()->text().contains(QStringLiteral("https://register.startup.test/")));
    QCOMPARE(dlg->accountTypeBox()->count(), 2);  // the core offers local and cloud
    // Cleared only after the dialog is up, so an entry found below was made by the login and not
    // by an earlier step.
    devsim::Simulator::instance().clearJournal();
    dlg->passwordEdit()->setText(QStringLiteral("demo"));
    QTest::mouseClick(dlg->loginButton(), Qt::LeftButton);
    QTRY_COMPARE(dlg->result(), int(QDialog::Accepted));
    bool sent = false;
    for (const devsim::JournalEntry& e : devsim::Simulator::instance().journal())
        if (e.function == "ZephCloudClient_Init" && e.args.find("cloud.startup.test") != std::string::npos)
            sent = true;
    QVERIFY(sent);
    QCOMPARE(setting("Login/type").toInt(), 1);
    QCOMPARE(setting("Login/username").toString(), QStringLiteral("demo"));

    // A local account hides both again.
    remember(QStringLiteral("admin"), QString(), 0, false);
    CLoginDlg local;
    local.show();
    // Being exposed is enough here: no keys are sent, and the labels' visibility does not depend
    // on focus.
    QVERIFY(QTest::qWaitForWindowExposed(&local));
    QVERIFY(!local.registerLabel()->isVisible());
    QVERIFY(!local.noAccountLabel()->isVisible());
}

void LoginDialog::pressOnAnEmptySpotMovesTheDialog()
{
    auto dlg = shown();
    QVERIFY(dlg);
    const QPoint before = dlg->pos();
    // Five pixels from the right edge and 60 down. The check below makes sure that no child widget
    // lies there, since a press on one would go to that widget and not to the dialog.
    const QPoint empty(dlg->width() - 5, 60);
    QVERIFY(!dlg->childAt(empty));
    // Sent to the window and not to the widget, so the events take the route of real mouse input,
    // with positions relative to the window.
    QTest::mousePress(dlg->windowHandle(), Qt::LeftButton, {}, empty);
    QTest::mouseMove(dlg->windowHandle(), empty + QPoint(40, 30));
    // The window followed the cursor: the release is at the same spot of it.
    QTest::mouseRelease(dlg->windowHandle(), Qt::LeftButton, {}, empty);
    // Polled because the X server moves the window in its own time. The dialog must have moved by
    // exactly the 40 and 30 pixels of the drag.
    QTRY_COMPARE(dlg->pos(), before + QPoint(40, 30));
}

void LoginDialog::unofferedKindLogsInAsLocal()
{
    // Kind 2 is not offered by the core: no current kind, a local login.
    remember(QStringLiteral("admin"), QString(), 2, false);
    auto dlg = shown();
    QVERIFY(dlg);
    // The box has no entry for kind 2, so nothing is selected, and the login has to cope with an
    // index of -1.
    QCOMPARE(dlg->accountTypeBox()->currentIndex(), -1);
    QVERIFY(!dlg->registerLabel()->isVisible());
    dlg->passwordEdit()->setText(QLatin1String(kAdminPassword));
    QTest::mouseClick(dlg->loginButton(), Qt::LeftButton);
    QTRY_COMPARE(dlg->result(), int(QDialog::Accepted));
    // The login replaces the stored 2 with 0, so the next start finds a kind that is offered.
    QCOMPARE(setting("Login/type").toInt(), 0);
}

int main(int argc, char** argv)
{
    return kessa_test::runOnXvfb<LoginDialog>(argc, argv);
}

#include "test_login_dialog.moc"
