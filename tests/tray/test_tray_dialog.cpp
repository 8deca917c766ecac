// Calendo's login dialog and menu in a client-kind-1 process over the real
// core: the login table (run status, state, tooltip, remembered account),
// the watcher on 7, a switch of account (Yes: 799, No: nothing saved),
// the start-with-session entry.
#include "CAutoStart.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CTrayMenu.h"
#include "Calendo.h"
#include "CalendoRunStatus.h"
#include "KessaEvents.h"
#include "FancyMessageBox.h"
#include "PasswordHex.h"
#include "Skin.h"
#include "GuiTestSupport.h"
#include "store/CIniStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// The reaction to the next message box, set before the click that opens it. It serves one box:
// hook() takes it out before running it.
std::function<void(CMessageBox*)> g_answer;
QString g_asked;

// Called for a CMessageBox as it opens, once initTestCase() has registered it. It records the
// question in g_asked and runs the prepared answer from inside the box's opening, so the click
// that caused the box can return to the test.
void hook(CMessageBox* box)
{
    g_asked = box->textLabel()->text();
    // Taken out and cleared before the call, so a further box opened by the answer does not get
    // the same answer again. A moved-from std::function has an unspecified state, hence the
    // explicit nullptr.
    auto fn = std::move(g_answer);
    g_answer = nullptr;
    if (fn)
        fn(box);
    // Reached with a visible box when no answer was set or the answer did not close it. The close
    // is queued, so it runs from the event loop after the hook has returned; with the box as
    // context it is dropped if the box is destroyed first.
    if (box->isVisible())
        QTimer::singleShot(0, box, [box] { box->done(-99); });
}

// Makes an answer for g_answer that clicks the custom button with this text. The text is captured
// by value because the answer runs later, inside hook(). If no button matches, nothing is clicked
// and hook() closes the box with -99.
std::function<void(CMessageBox*)> press(const QString& text)
{
    return [text](CMessageBox* box) {
        // Checked after the press: a box left open would hold the test.
        const bool exposed = QTest::qWaitForWindowExposed(box->innerBox());
        for (QPushButton* b : box->customButtons())
            if (b->text() == text)
                QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(exposed);
    };
}

using kessa_test::typeInto;

} // namespace

// The slots run in the order of their declaration and share one dialog, one core and one config
// file, so each starts from what the one before left behind. A test that ends the dialog's watcher
// makes a new dialog for the next.
class TrayDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<Calendo> dialog;
    // The ini file that the dialog and the tests both use: the tests read what a login saved there
    // and write the run status that the watcher reacts to.
    QString config;
    QTemporaryDir xdg;

    int runStatus() { return CalendoRunStatus::read(config, -1); }
    // Reads the password from the file anew at each call, so it sees what the dialog has just
    // saved. Text that cannot be deciphered gives "<bad>" and not an empty string, which could be
    // mistaken for an empty password.
    QString remembered()
    {
        QByteArray plain;
        const QByteArray hex = kessa::CIniStore(config).value("Calendo/Password").toString().toLatin1();
        if (!decryptFromHex(hex, &plain))
            return QStringLiteral("<bad>");
        return QString::fromLocal8Bit(plain);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(xdg.isValid());
        // Set before the dialog exists, so that the start-with-session entry lands in the
        // temporary directory and not in the user's own configuration; autostartEntry() checks
        // this.
        qputenv("XDG_CONFIG_HOME", xdg.path().toLocal8Bit());
        CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
        CMainIni::resetCache();
        config = CMainIni::applicationConfigPath();
        applySkin();
        FancyMessageBox::Instance();
        CMessageBox::setOpenHook(hook);
        // The 1 is the client kind. The later calls of Instance() without an argument work on this
        // same core, so it has to come before the dialog and its first login.
        CGlobalLogic::Instance(1);
        dialog = std::make_unique<Calendo>();
        // An operator without the record right, made by the administrator.
        dialog->setAccount(QStringLiteral("admin"), QStringLiteral("qelto"));
        QCOMPARE(dialog->login(), 1);
        // The login just above gives the core an administrator to add this user with. The "viewer"
        // account serves the login table and the switch of account.
        QVERIFY(CGlobalLogic::Instance()->addUser(QStringLiteral("viewer"), QStringLiteral("pw1"), 1) > 0);
    }

    void cleanupTestCase()
    {
        // The dialog goes first, while the core it logs in through still exists.
        dialog.reset();
        CGlobalLogic::UnInstance();
    }

    void trayMenu()
    {
        QCOMPARE(dialog->trayIcon()->contextMenu(), dialog->trayMenu());
        QCOMPARE(dialog->trayMenu()->setAction()->text(), QStringLiteral("Set"));
        QCOMPARE(dialog->trayMenu()->exitAction()->text(), QStringLiteral("Exit"));
        QSignalSpy quit(dialog->trayMenu(), &CTrayMenu::appQuit);
        QSignalSpy show(dialog->trayMenu(), &CTrayMenu::appShow);
        dialog->trayMenu()->setAction()->trigger();
        // Checked without waiting, as the signal is emitted within trigger(); only the window's
        // appearance is waited for.
        QCOMPARE(show.count(), 1);
        QTRY_VERIFY(dialog->isVisible());
        kessa_test::screenshot(dialog.get(), QStringLiteral("tray_dialog"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        // A click on the icon opens it as "Set" does.
        emit dialog->trayIcon()->activated(QSystemTrayIcon::Trigger);
        QTRY_VERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCOMPARE(quit.count(), 0);
    }

    // The order of the rows matters, because a failed login leaves the state and the recording
    // flag of the login before it. "wrong password" therefore expects state 1 and recording from
    // the admin row above, and "unknown user" expects -15 and no recording from the viewer row.
    // The last row logs the administrator in again after the viewer.
    void loginTable_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<bool>("recording");
        QTest::newRow("record right") << "admin" << "qelto" << 1 << 5 << 1 << "Norla-Calendo:Login Success" << true;
        QTest::newRow("wrong password") << "admin" << "nope" << -7 << 3 << 1 << "Norla-Calendo:Login Failed" << true;
        QTest::newRow("no record right") << "viewer" << "pw1" << 1 << 4 << -15
                                         << "Norla-Calendo:Login Success(No Power)" << false;
        QTest::newRow("unknown user") << "nobody" << "x" << -8 << 3 << -15 << "Norla-Calendo:Login Failed" << false;
        QTest::newRow("back with the right") << "admin" << "qelto" << 1 << 5 << 1 << "Norla-Calendo:Login Success"
                                             << true;
    }

    void loginTable()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, result);
        QFETCH(int, status);
        QFETCH(int, state);
        QFETCH(QString, tooltip);
        QFETCH(bool, recording);
        // Read before the login, since a successful one overwrites both. A failed row is compared
        // with these values afterwards.
        const QString rememberedUser = kessa::CIniStore(config).value("Calendo/UserName").toString();
        const QString rememberedPassword = remembered();
        dialog->setAccount(user, password);
        const int got = dialog->login();
        // Only success has its exact result compared; for a failed row, a value other than 1 is
        // enough.
        if (result == 1)
            QCOMPARE(got, 1);
        else
            QVERIFY(got != 1);
        QCOMPARE(runStatus(), status);
        QCOMPARE(dialog->loginState(), state);
        // The disks' state follows the login's words when it keeps the
        // program from recording (here no record disk is set).
        const QString disk = CalendoRunStatus::diskText(CalendoRunStatus::readDisk(config));
        // The disk's words form a second line: a failed login gives "Norla-Calendo:Login Failed",
        // then a line break and the disk text if there is one.
        QCOMPARE(dialog->trayIcon()->toolTip(), disk.isEmpty() ? tooltip : tooltip + QLatin1Char('\n') + disk);
        QCOMPARE(CGlobalLogic::Instance()->trayAlarmRecording, recording);
        // An account that logged in is remembered, enciphered; a failed one
        // leaves the remembered account as it was.
        const QString keptUser = result == 1 ? user : rememberedUser;
        const QString keptPassword = result == 1 ? password : rememberedPassword;
        QCOMPARE(kessa::CIniStore(config).value("Calendo/UserName").toString(), keptUser);
        // The raw value must differ from the password while its deciphered form equals it;
        // together the two lines show that the file holds no plain text.
        QVERIFY(kessa::CIniStore(config).value("Calendo/Password").toString() != keptPassword);
        QCOMPARE(remembered(), keptPassword);
        // The dialog shows the remembered account.
        dialog->reloadSettings();
        QCOMPARE(dialog->userNameEdit()->text(), keptUser);
        QCOMPARE(dialog->passwordEdit()->text(), keptPassword);
    }

    // The disks' state as the core reports it: the tip says what keeps the
    // recorder from recording, and the state goes beside the run status.
    void diskStateGoesToTheTipAndBesideTheRunStatus()
    {
        dialog->setAccount(QStringLiteral("admin"), QStringLiteral("qelto"));
        QCOMPARE(dialog->login(), 1);
        for (const int state : {KESSA_RECORD_DISK_FULL, KESSA_RECORD_DISK_LOW, KESSA_RECORD_DISK_NONE,
                                KESSA_RECORD_DISK_USABLE}) {
            // Emitted on the core's object in place of a real disk's report, so each state can be
            // tried without filling a disk.
            emit CGlobalLogic::Instance()->recordDiskState(state, 0);
            QTRY_COMPARE(CalendoRunStatus::readDisk(config), state);
            const QString words = CalendoRunStatus::diskText(state);
            QCOMPARE(dialog->trayIcon()->toolTip(), words.isEmpty() ? QStringLiteral("Norla-Calendo:Login Success")
                                                                    : QStringLiteral("Norla-Calendo:Login Success\n") + words);
        }
    }

    void undecipherablePasswordShowsEmpty()
    {
        // X, Y and Z are not hex digits, so decryptFromHex() has nothing it can decipher.
        kessa::CIniStore::write(config, {{"Calendo/Password", "XYZ"}});
        dialog->reloadSettings();
        QCOMPARE(dialog->passwordEdit()->text(), QString());
        kessa::CIniStore::write(config, {{"Calendo/Password", QString::fromLatin1(encryptToHex("qelto"))}});
    }

    // Presses OK three times: with another user answered "No", with unchanged fields, and with
    // another user answered "Yes". Only the last may save the account and end the loop.
    void okWithAnotherUserAsksForARestart()
    {
        dialog->setAccount(QStringLiteral("admin"), QStringLiteral("qelto"));
        QCOMPARE(dialog->login(), 1);
        // "No": nothing saved, the old login kept.
        dialog->show();
        typeInto(dialog->userNameEdit(), QStringLiteral("viewer"));
        typeInto(dialog->passwordEdit(), QStringLiteral("pw1"));
        // Must be set before the click: the box opens and closes within it, and the lines below
        // already check the outcome.
        g_answer = press(QStringLiteral("No"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QCOMPARE(g_asked, QStringLiteral("Switch account need to restart the software, do you want to restart?"));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(kessa::CIniStore(config).value("Calendo/UserName").toString(), QStringLiteral("admin"));
        Kessa_UserInfo u;
        std::memset(&u, 0, sizeof u);
        // Asks the core itself who is logged in, so a dialog that merely shows the old name would
        // not pass.
        CGlobalLogic::Instance()->getLoginedUser(&u);
        QCOMPARE(QByteArray(u.Name), QByteArray("admin"));
        QCOMPARE(dialog->loginState(), 1);

        // Same fields: no question, the dialog hides.
        dialog->show();
        // Cleared so that the earlier question cannot remain; an empty g_asked afterwards means
        // that no box opened.
        g_asked.clear();
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QCOMPARE(g_asked, QString());
        QVERIFY(!dialog->isVisible());

        // "Yes": the account saved, the loop ends with 799.
        dialog->show();
        typeInto(dialog->userNameEdit(), QStringLiteral("viewer"));
        typeInto(dialog->passwordEdit(), QStringLiteral("pw1"));
        g_answer = press(QStringLiteral("Yes"));
        // The click is queued to run inside exec(). An exit requested before the loop runs has no
        // effect, and exec() would then wait on without returning 799.
        QTimer::singleShot(0, dialog.get(), [this] { QTest::mouseClick(dialog->okButton(), Qt::LeftButton); });
        QCOMPARE(QCoreApplication::exec(), Calendo::kRestartCode);
        QCOMPARE(kessa::CIniStore(config).value("Calendo/UserName").toString(), QStringLiteral("viewer"));
        QCOMPARE(remembered(), QStringLiteral("pw1"));
        // The watcher has ended with it; a new dialog starts its own.
        dialog.reset();
        dialog = std::make_unique<Calendo>();
    }

    void watcherEndsTheLoopOnSeven()
    {
        CalendoRunStatus::write(config, 5);
        // Leaves the watcher time to run with a status other than 7 before the loop starts.
        QTest::qWait(250);
        QVERIFY(dialog->isHidden());
        QSignalSpy close(dialog.get(), &Calendo::closeAllWindows);
        QElapsedTimer t;
        // The clock starts inside the loop, right before the write, so the limit of 1000 ms covers
        // the watcher's reaction and not the start of the loop.
        QTimer::singleShot(0, [&] {
            t.start();
            CalendoRunStatus::write(config, 7);
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(t.elapsed() < 1000);
        QCOMPARE(close.count(), 1);
        // The watcher does not reset the key.
        QCOMPARE(runStatus(), 7);
        dialog.reset();
        // Written between the two dialogs, so the new one does not start over the 7 left in the
        // file.
        CalendoRunStatus::write(config, 0);
        dialog = std::make_unique<Calendo>();
    }

    void autostartEntry()
    {
        const QString entry = CAutoStart::entryPath(Calendo::autoStartName());
        // Checked before OK is pressed, so the test stops here if the entry would be written
        // outside the temporary directory.
        QVERIFY(entry.startsWith(xdg.path()));
        QCOMPARE(QFileInfo(entry).fileName(), QStringLiteral("%1.desktop").arg(Calendo::autoStartName()));
        dialog->setAccount(QStringLiteral("admin"), QStringLiteral("qelto"));
        QCOMPARE(dialog->login(), 1);
        dialog->show();
        QVERIFY(!dialog->autoRunBox()->isChecked());
        // Clicks 8 pixels from the left edge at half height, where the check mark is; for a height
        // of 20 that is (8, 10). The default point is the widget's centre, which in a wide box can
        // lie past the label, where a click does not toggle it.
        QTest::mouseClick(dialog->autoRunBox(), Qt::LeftButton, {}, QPoint(8, dialog->autoRunBox()->height() / 2));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QVERIFY(QFile::exists(entry));
        QFile f(entry);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The path is expected in quotes, which keep a path with spaces together as one argument
        // in a desktop entry.
        QVERIFY(f.readAll().contains("Exec=\"" + Calendo::programPath().toLocal8Bit() + "\""));
        dialog->show();
        QVERIFY(dialog->autoRunBox()->isChecked());
        QTest::mouseClick(dialog->autoRunBox(), Qt::LeftButton, {}, QPoint(8, dialog->autoRunBox()->height() / 2));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QVERIFY(!QFile::exists(entry));
    }
};

int main(int argc, char** argv)
{
    kessa_test::GuiStart start;
    start.xcb = true;
    // The tests hide the dialog and close boxes while a loop may be running. With Qt's default,
    // closing the last window could end exec() by itself, and its result would no longer tell a
    // restart or a 7.
    start.quitOnLastWindowClosed = false;
    return kessa_test::runOnXvfb<TrayDialog>(argc, argv, start);
}
#include "test_tray_dialog.moc"
