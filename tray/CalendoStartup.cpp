#include "CalendoStartup.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CSingleInstance.h"
#include "Calendo.h"
#include "CalendoRunStatus.h"
#include "CrashHandler.h"
#include "DetachedStart.h"
#include "PasswordHex.h"
#include "Skin.h"
#include "TrayIcons.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QDate>
#include <QDebug>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <QTranslator>

#include <cstring>
#include <memory>

namespace CalendoStartup {

namespace {

void zero(QByteArray& b)
{
    if (!b.isEmpty())
        std::memset(b.data(), 0, size_t(b.size()));
    b.clear();
}

// The crash reporter's arguments with Calendo's own version record (read
// here; the update check never runs in this program).
QStringList crashArguments(const QString& programFile, const QString& folder)
{
    const kessa::CIniStore version(folder + QStringLiteral("/version.txt"));
    const QString text = version.value(QStringLiteral("CalendoInfo/version")).toString();
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString build = parts.size() >= 5 ? QString::number(parts.at(4).toUInt()) : QStringLiteral("0");
    const QDate date = QDate::fromString(version.value(QStringLiteral("CalendoInfo/releasedate")).toString(),
                                         QStringLiteral("yyyyMMdd"));
    return {programFile, QStringLiteral("Calendo"), QStringLiteral("20"), text, build,
            date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString()};
}

void step(const char* what)
{
    qDebug().noquote() << QStringLiteral("Calendo %1").arg(QLatin1String(what));
}

} // namespace

bool parseIdentity(const QByteArray& text, QString* user, QString* password)
{
    user->clear();
    password->clear();
    const int first = text.indexOf('\0');
    if (first <= 0)
        return false;
    int second = text.indexOf('\0', first + 1);
    if (second < 0)
        second = text.size();
    *user = QString::fromLocal8Bit(text.constData(), first);
    *password = QString::fromLocal8Bit(text.constData() + first + 1, second - first - 1);
    return true;
}

int run()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString programFile = QCoreApplication::applicationFilePath();
    CrashHandler::install(CrashHandler::onCrash, folder);
    CrashHandler::prepareReport(folder + QStringLiteral("/Cindral"), crashArguments(programFile, folder));
    QApplication::setWindowIcon(TrayIcons::program());
    QApplication::setQuitOnLastWindowClosed(false);

    const QString configPath = CMainIni::applicationConfigPath();
    const QString language =
        kessa::CIniStore(configPath).value(QStringLiteral("Local/Language"), QString()).toString();
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(folder + QStringLiteral("/translations/Calendo/") + language + QStringLiteral(".qm")))
        QCoreApplication::installTranslator(translator.get());
    QCoreApplication::addLibraryPath(folder + QStringLiteral("/plugins"));
    applySkin();
    step("skin");

    // The identity the record plan page hands over, if any.
    QByteArray handed = DetachedStart::readSecretFromStdin(128, 1000);
    QString user, password;
    const bool identity = parseIdentity(handed, &user, &password);
    zero(handed);

    auto guard = std::make_unique<CSingleInstance>(QStringLiteral("Calendo"), folder);
    if (!guard->tryLock()) {
        step("second instance");
        if (!identity) {
            CMessageBox box(CMessageBox::Information, QString(),
                            QStringLiteral("%1 %2").arg(QStringLiteral("Calendo"), QCoreApplication::translate("Calendo", "is running")),
                            QDialogButtonBox::Ok, nullptr, true);
            box.setWindowFlags(box.windowFlags() | Qt::Drawer);
            box.setWindowIcon(TrayIcons::program());
            step("is running box");
            box.exec();
        }
        password.fill(QChar(0));
        guard->release();
        return 0;
    }
    // Starting, written once the guard is held and before the watcher runs:
    // a refused second start leaves the running one's status, and a stale
    // 7 cannot end this one.
    CalendoRunStatus::write(configPath, CalendoRunStatus::LoggingIn);
    step("status 2");

    CGlobalLogic::Instance(1);
    auto dialog = std::make_unique<Calendo>();
    if (!identity) {
        const kessa::CIniStore file(configPath);
        user = file.value(QStringLiteral("Calendo/UserName"), QStringLiteral("admin")).toString();
        QByteArray plain;
        const QByteArray hex = file.value(QStringLiteral("Calendo/Password")).toString().toLatin1();
        if (!hex.isEmpty() && !decryptFromHex(hex, &plain))
            plain.clear();
        password = QString::fromLocal8Bit(plain);
        zero(plain);
    }
    dialog->setAccount(user, password);
    password.fill(QChar(0));
    password.clear();
    dialog->login();
    // The fields keep no password once the login has used it.
    dialog->passwordEdit()->clear();
    dialog->hide();
    step("running");

    const int code = QCoreApplication::exec();
    qDebug().noquote() << QStringLiteral("Calendo event loop ended with %1").arg(code);
    CGlobalLogic::Instance(1)->stopAllRecord();
    // Queued answers of the stopping recordings are handled.
    for (int i = 0; i < 200; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(10);
    }
    CGlobalLogic::UnInstance();
    CalendoRunStatus::write(configPath, CalendoRunStatus::NotStarted);
    step("status 0");
    dialog.reset();
    // The guard goes first, so the new copy is never refused.
    guard->release();
    guard.reset();
    step("guard released");
    // 799 is the loop's word for a restart, not an exit status (eight bits
    // here: it would read as 31): this copy ends with 0 once the new one is
    // on its way, with 1 when it could not be started.
    if (code == Calendo::kRestartCode) {
        const bool started = QProcess::startDetached(programFile, QStringList());
        step(started ? "restart started" : "restart failed");
        return started ? 0 : 1;
    }
    return code;
}

} // namespace CalendoStartup
