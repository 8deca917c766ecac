// Norla: start-up, the event loop and shutdown. Every step of the start-up
// is written to the debug output, so a run can be followed (and tested)
// from its log.
#include "AllocatorSettings.h"
#include "CAutoCapture.h"
#include "CDesktopInfoTipWidget.h"
#include "CFuncWidgetManager.h"
#include "CBackupWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CLoginDlg.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CNorlaMainWidget.h"
#include "CSingleInstance.h"
#include "CrashHandler.h"
#include "Skin.h"
#include "UserPaths.h"
#include "CWizardDlg.h"
#include "store/CIniStore.h"


#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSplashScreen>
#include <QTranslator>

#include <cstring>
#include <memory>

namespace {

// An event loop that ends with this code asks for a relaunch, which main does at the end of its
// shutdown. Other codes just end the program.
constexpr int kRestartCode = 799;

// Time since main was entered, for the step lines.
QElapsedTimer& startClock()
{
    // One timer shared by the functions here. It has to be started before the first step line,
    // because elapsed() has no defined value until then.
    static QElapsedTimer timer;
    return timer;
}

// One number may be logged more than once: a failed automatic login writes "automatic login
// failed", "login dialog" and, on success, "logged in", all as step 11.
void step(int number, const QString& what)
{
    qDebug().noquote() << QStringLiteral("Norla start-up %1: %2 (+%3 ms)").arg(number).arg(what).arg(startClock().elapsed());
}

// Writes one line when the main window is painted for the first time (what
// the operator first sees of it).
class FirstPaint : public QObject
{
public:
    using QObject::QObject;
    // The filter sees the paint event before the window does, so the time is the one just before
    // the first drawing. It then removes itself, which keeps later paints from being logged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            qDebug().noquote() << QStringLiteral("Norla main window first painted (+%1 ms)").arg(startClock().elapsed());
            watched->removeEventFilter(this);
        }
        // False lets the event go on to the window; true would swallow the paint.
        return false;
    }
};

void step(int number, const char* what)
{
    step(number, QString::fromLatin1(what));
}

// The application name: the program file's name without a ".exe".
QString applicationNameOf(const QString& programFile)
{
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole name.
    // "C:/app/Norla.exe" gives "Norla".
    QString name = programFile.mid(programFile.lastIndexOf(QLatin1Char('/')) + 1);
    const int exe = name.lastIndexOf(QStringLiteral(".exe"));
    return exe >= 0 ? name.left(exe) : name;
}

// Reads a yes/no setting of one user. An empty folder, as after a refused user name, and a missing
// key both read as false.
bool userSetting(const QString& userFolder, const char* key)
{
    if (userFolder.isEmpty())
        return false;
    // The last component of the folder is the user name, so ".../data/users/anna" leads back to
    // "anna" and the file is found through the same name check as elsewhere.
    const kessa::CIniStore settings(UserPaths::userConfigPath(CMainIni::applicationFolder(),
                                                              QFileInfo(userFolder).fileName()));
    return settings.value(QLatin1String(key), false).toBool();
}

// One line per stored device that reaches the models and per status change
// (id and status only).
void connectDiagnostics(CGlobalLogic* facade)
{
    // The facade is also the context object, so both connections end with it and need no
    // disconnecting at shutdown.
    QObject::connect(facade, &CGlobalLogic::deviceAdded, facade, [](const Kessa_DeviceInfo& device) {
        qDebug().noquote() << QStringLiteral("deviceAdded %1").arg(long(device.ID));
    });
    QObject::connect(facade, &CGlobalLogic::updateDeviceStatus, facade, [](long device, int status) {
        qDebug().noquote() << QStringLiteral("updateDeviceStatus %1 %2").arg(device).arg(status);
    });
}

} // namespace

// Runs start-up, event loop and shutdown in one sequence, where later steps use what earlier ones
// set up. A cancelled login skips to the shared tail of the shutdown; only a second instance
// returns early. The long-lived objects are held by unique_ptr so that the tail can end them in a
// chosen order.
int main(int argc, char* argv[])
{
    fixAllocatorThresholds();
    // Has to precede step 1, the first reader of the clock.
    startClock().start();
    // 1.
    auto app = std::make_unique<QApplication>(argc, argv);
    step(1, "application");

    // 2. Before anything else can fail.
    CrashHandler::install(CrashHandler::onCrash, QCoreApplication::applicationDirPath());
    step(2, "crash handler");

    // 3.
    const QString folder = QCoreApplication::applicationDirPath();
    // Kept for two uses: the crash report arguments below and the relaunch at the very end.
    const QString programFile = QCoreApplication::applicationFilePath();
    const QString appName = applicationNameOf(programFile);
    QCoreApplication::setApplicationName(appName);
    CrashHandler::prepareReport(folder + QStringLiteral("/Cindral"),
                                CrashHandler::reportArguments(programFile, appName, folder));
    step(3, "application name");

    // 4.
    const QString language = CMainIni::getLanguage();
    // Qt does not take ownership of an installed translator, so both objects stay alive here until
    // they are removed at the end.
    auto translator = std::make_unique<QTranslator>();
    auto qtTranslator = std::make_unique<QTranslator>();
    // A language without a translation here (the C locale's "C", one nobody
    // translated) reads as English, as the local settings page shows it.
    if (translator->load(folder + QStringLiteral("/translations/") + language + QStringLiteral(".qm")) ||
        translator->load(folder + QStringLiteral("/translations/en_US.qm")))
        QCoreApplication::installTranslator(translator.get());
    // No fallback file here: without one for the language, Qt's own texts stay in their built-in
    // English. For "de_DE" the file is "translations/de_DE_Qt.qm".
    if (qtTranslator->load(folder + QStringLiteral("/translations/") + language + QStringLiteral("_Qt.qm")))
        QCoreApplication::installTranslator(qtTranslator.get());
    step(4, "translators");

    // 5. and 6.
    CGlobalData::Instance()->setSoundPath(CGlobalData::soundFolderFor(folder, language));
    step(5, "sound folder");
    // Affects only plugins loaded from now on; the platform plugin was already loaded when the
    // application object was built.
    QCoreApplication::addLibraryPath(folder + QStringLiteral("/plugins"));
    step(6, "library paths");

    // 7. Skin: colours, window icon and the expanded style sheet.
    applySkin();
    step(7, "skin");

    // 8.
    applyApplicationFont();
    step(8, "font");

    // 9.
    auto instance = std::make_unique<CSingleInstance>(appName, folder);
    // Checked after translators, skin and font, so that the message can use them, but before the
    // device model and the login exist. This exit therefore has only the guard and CGlobalData to
    // end.
    if (!instance->tryLock()) {
        const QString text = QStringLiteral("%1 %2").arg(appName, QCoreApplication::translate("main", "is running"));
        step(9, text);
        CMessageBox::information(nullptr, QString(), text, QCoreApplication::translate("main", "OK"));
        instance.reset();
        CGlobalData::UnInstance();
        return 0;
    }
    step(9, "single instance");

    // 10. The device model is the facade's first user: the core starts here.
    CModelManager::Instance();
    // Connected ahead of loadDevices in step 15, so devices announced by that call are logged too.
    connectDiagnostics(CGlobalLogic::Instance());
    step(10, "device model");

    // 11.
    auto login = std::make_unique<CLoginDlg>();
    bool loggedIn = false;
    // Automatic login calls the dialog's accept handler without showing the dialog. If that fails,
    // the same object is shown for a manual login.
    if (CMainIni::getAutoLogin()) {
        loggedIn = login->onAccept();
        step(11, loggedIn ? "automatic login" : "automatic login failed");
    }
    if (!loggedIn) {
        step(11, "login dialog");
        loggedIn = login->exec() == QDialog::Accepted;
    }

    int exitCode = 0;
    // Declared outside the login block because the shutdown needs it again when it saves the
    // preview.
    QString userFolder;
    if (loggedIn) {
        step(11, "logged in");
        // 12.
        QApplication::setQuitOnLastWindowClosed(true);
        // Needs the skin folder set by applySkin; skinPath() is empty before that.
        auto logo = std::make_unique<QPixmap>(skinPath() + QStringLiteral("/logos/logo.png"));
        std::unique_ptr<QSplashScreen> splash;
        // A missing or unreadable logo gives a null pixmap. Start-up then goes on without a
        // splash, and later uses of it test the pointer.
        if (!logo->isNull()) {
            splash = std::make_unique<QSplashScreen>(*logo);
            splash->show();
            splash->showMessage(QCoreApplication::translate("main", "Loading"), Qt::AlignLeft | Qt::AlignBottom,
                                Qt::white);
        }
        step(12, "splash");

        // 13.
        CFuncWidgetManager* pages = CFuncWidgetManager::Instance();
        // Closing all windows through this signal also ends the event loop, since the application
        // quits with its last window.
        QObject::connect(pages, &CFuncWidgetManager::closeAllWidget, app.get(), &QApplication::closeAllWindows);
        step(13, "page manager");

        // 14.
        auto mainWindow = std::make_unique<CNorlaMainWidget>(
            nullptr, CMainIni::getHasFrame() ? Qt::WindowFlags() : Qt::WindowFlags(Qt::FramelessWindowHint), 0);
        step(14, "main window");
        QWidget* window = mainWindow.get();

        // 15.
        CGlobalLogic::Instance()->loadDevices();
        window->setWindowTitle(appName);
        CGlobalLogic::Instance()->loadViewProjects();
        step(15, "devices loaded");

        // 16.
        FirstPaint firstPaint;
        // The filter is a local of this block, which also resets the main window before it ends,
        // so the window never outlives its filter.
        window->installEventFilter(&firstPaint);
        QScreen* screen = QGuiApplication::primaryScreen();
        // The virtual geometry spans all monitors joined into one desktop. The fixed rectangle
        // stands in when Qt reports no screen.
        const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
        window->setMinimumSize(CMainIni::getMinimumSize());
        if (screen)
            window->setMaximumSize(screen->availableGeometry().size());
        const QSize size = CMainIni::getWindowSize();
        // Centres the configured size: 1280x800 on a 1920x1080 desktop goes to (320, 140). The
        // limits must be set first, because setGeometry keeps the size within them.
        window->setGeometry((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2,
                            size.width(), size.height());
        mainWindow->setWindowStatus(CMainIni::getWindowStatus());
        // finish() waits until the main window is displayed and then closes the splash, so no gap
        // shows between the two.
        if (splash)
            splash->finish(window);
        step(16, "main window shown");

        // 17.
        CModelManager::Instance()->startRefresh();
        QObject::connect(pages, &CFuncWidgetManager::activated, mainWindow.get(),
                         &CNorlaMainWidget::OnSystemTrayClicked);
        step(17, "device model refresh");

        // 18.
        QPointer<CDesktopInfoTipWidget> tip = qobject_cast<CDesktopInfoTipWidget*>(pages->getWidget(40));
        if (tip) {
            QObject::connect(tip.data(), &CDesktopInfoTipWidget::showFunction, mainWindow.get(),
                             &CNorlaMainWidget::onSelectedFuction);
            QObject::connect(CModelManager::Instance(), &CModelManager::updateUnprocessedAlarmNum, tip.data(),
                             &CDesktopInfoTipWidget::onUpdateUnprocessedInfoNum);
            // Puts the tip 40 pixels from the right edge and 70 from the top: a tip 300 wide on a
            // 1920 wide desktop starts at x 1580.
            tip->move(desktop.width() - tip->width() - 40, 70);
            tip->show();
        }
        step(18, "desktop alarm tip");

        // 19.
        Kessa_UserInfo user;
        // Cleared first, so that an unfilled record has an empty name. That names no folder, and
        // the per-user settings below then read as false.
        std::memset(&user, 0, sizeof user);
        CGlobalLogic::Instance()->getLoginedUser(&user);
        const QString userName = QString::fromLocal8Bit(user.Name);
        userFolder = UserPaths::userFolder(folder, userName);
        step(19, "user folder");

        // 20.
        if (userSetting(userFolder, "Monitor/ResumePreview")) {
            // Only the start reads the setting here. The shutdown reads it again, so a change made
            // during the session decides whether the preview is saved.
            CGlobalData::Instance()->setResumePreview(true);
            CGlobalData::Instance()->loadPreviewXml(userFolder, mainWindow.get());
        }
        step(20, "resume preview");

        // 21.
        if (kessa::CIniStore(CMainIni::applicationConfigPath()).value(QStringLiteral("Gui/AutoStartTour"), false).toBool())
            CGlobalData::Instance()->autoStartTour(mainWindow.get());
        step(21, "automatic tour");

        // 22.
        CGlobalLogic::Instance()->enableAutoModDeviceIP(userSetting(userFolder, "System/automodifyip") ? 1 : 0);
        step(22, "automatic address correction");

        // 23.
        if (CMainIni::getShowWizard() && user.Type == 0) {
            // Owned by the main window and deleted with it. show() does not block, so start-up
            // goes on while the wizard is open.
            auto* wizard = new CWizardDlg(mainWindow.get());
            QObject::connect(wizard, &CWizardDlg::sig_action, mainWindow.get(), &CNorlaMainWidget::onSelectedFuction);
            wizard->show();
        }
        step(23, "wizard");

        // 24.
        CAutoCapture::Instance()->onAutoCapture(CMainIni::getAutoCapture(), CMainIni::getAutoCaptureTime());
        step(24, "automatic capture");

        // Libraries loaded since may have put handlers of their own in place.
        if (const int replaced = CrashHandler::reinstall())
            qDebug().noquote() << QStringLiteral("crash handler installed again for %1 signals").arg(replaced);

        // 25.
        step(25, "event loop");
        exitCode = QApplication::exec();
        qDebug().noquote() << QStringLiteral("Norla event loop ended with %1").arg(exitCode);

        // Shutdown 1.
        delete tip.data();
        // The window is destroyed while the facade and the managers still exist; they end in the
        // tail below.
        mainWindow.reset();
        splash.reset();
        logo.reset();
    }

    // Shutdown 2: the tail, also after a cancelled login.
    if (loggedIn && userSetting(userFolder, "Monitor/ResumePreview"))
        CGlobalData::Instance()->savePreviewXml(userFolder);
    // 3.
    CAutoCapture::UnInstance();
    // The facade goes after automatic capture and before the page and model managers. Code that
    // runs in their destruction must not count on the facade still being there.
    CGlobalLogic::UnInstance();
    // 4.
    qDebug() << "CMainIni::saveData" << "before";
    CMainIni::saveData();
    // 5.
    qDebug() << "CFuncWidgetManager::UnInstance" << "before";
    CFuncWidgetManager::UnInstance();
    // 6.
    qDebug() << "CModelManager::UnInstance" << "before";
    CModelManager::UnInstance();
    qDebug() << "CModelManager::UnInstance" << "after";
    // Last of the shared objects, as the preview was saved through it above.
    CGlobalData::UnInstance();

    // 7. Restart: the guard goes first, so that the new process never meets
    // this one's "is running".
    login.reset();
    instance.reset();
    // A confirmed recovery: the restore program starts now that no store is open.
    if (CBackupWidget::startPendingRestore())
        qDebug().noquote() << QStringLiteral("Quillon started");
    if (exitCode == kRestartCode) {
        // A detached process outlives this one. It is started with an empty argument list, so
        // arguments given to this run are not passed on.
        const bool started = QProcess::startDetached(programFile, QStringList());
        qDebug().noquote() << QStringLiteral("Norla restart %1").arg(started ? "started" : "failed");
    }

    // 8.
    if (qtTranslator)
        QCoreApplication::removeTranslator(qtTranslator.get());
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    // Widgets and pixmaps have to be gone before the application object, which is why the windows,
    // splash, logo and login dialog were reset above.
    app.reset();
    // The event loop's code is not passed to the system; it serves only the log line and the
    // restart test.
    return 0;
}
