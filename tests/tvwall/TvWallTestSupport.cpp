#include "TvWallTestSupport.h"

#include "WindowShot.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CSqlLogManager.h"
#include "FancyMessageBox.h"
#include "Skin.h"

#include <DevSim.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstring>

namespace tvwall_test {

bool startClient()
{
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    CMainIni::resetCache();
    applySkin();
    FancyMessageBox::Instance();
    CModelManager::Instance();
    CGlobalLogic* f = CGlobalLogic::Instance();
    if (f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()) != 1)
        return false;
    CMainIni::setLoginInfo(QStringLiteral("admin"), QString(), 0);
    // The user's stores load after the login: a probe group tells when.
    QDeadlineTimer deadline(20000);
    int probe = 0;
    for (int attempt = 1; !deadline.hasExpired() && probe <= 0; ++attempt) {
        probe = f->addGroup(QStringLiteral("Probe %1").arg(attempt));
        if (probe <= 0)
            QTest::qWait(50);
    }
    if (probe <= 0)
        return false;
    f->removeGroup(probe);
    f->loadDevices();
    return true;
}

void stopClient()
{
    CSqlLogManager::UnInstance();
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
}

int simulate(const char* name, const char* address, int analog, int digital, int deviceType)
{
    devsim::DeviceSpec s;
    s.name = name;
    s.address = address;
    s.port = 34567;
    s.analog = analog;
    s.digital = digital;
    s.deviceType = deviceType;
    s.password = "admin";
    return devsim::Simulator::instance().addDevice(s);
}

int addByAddress(const QString& name, const QString& address)
{
    return CGlobalLogic::Instance()->addDevice(0, 0, address, 34567, QString(), QStringLiteral("admin"),
                                               QStringLiteral("admin"), name, 0);
}

bool waitLoggedIn(long deviceId, bool loggedIn, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        Kessa_DeviceInfo d;
        std::memset(&d, 0, sizeof d);
        if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &d) == 1 && (d.LoginHandle > 0) == loggedIn)
            return true;
        QTest::qWait(20);
    }
    return false;
}

QString toast()
{
    FancyMessageBox* t = FancyMessageBox::Instance();
    return t ? t->text() : QString();
}

void clearToast()
{
    if (FancyMessageBox* t = FancyMessageBox::Instance())
        t->setText(QString());
}

void whenModal(std::function<void(QWidget*)> fn)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    auto* deadline = new QDeadlineTimer(10000);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, deadline, fn] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && !deadline->hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        delete deadline;
        if (modal)
            fn(modal);
    });
    poll->start();
}

void answerNextBox(const QString& button, QString* asked)
{
    whenModal([button, asked](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        if (asked)
            *asked = box->text();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
    });
}

void whenPopup(std::function<void(QWidget*)> fn)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    auto* deadline = new QDeadlineTimer(10000);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, deadline, fn] {
        QWidget* popup = QApplication::activePopupWidget();
        if ((!popup || !popup->isVisible()) && !deadline->hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        delete deadline;
        if (popup)
            fn(popup);
    });
    poll->start();
}

namespace {

bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    // The GUI keeps running while the pointer moves: a drag runs its own loop.
    QDeadlineTimer deadline(20000);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    return p.state() == QProcess::NotRunning && p.exitCode() == 0;
}

QString n(int v) { return QString::number(v); }

} // namespace

bool pointerDrag(const QPoint& from, const QPoint& to, bool viaDrag)
{
    // Past the start distance first, then on to the target in steps, so the
    // toolkit sees a drag begin and the target sees it move.
    QStringList a{"mousemove", n(from.x()), n(from.y()), "sleep", "0.2", "mousedown", "1", "sleep", "0.2"};
    const QPoint start = viaDrag ? from + QPoint(20, 0) : from;
    if (viaDrag)
        a << "mousemove" << n(start.x()) << n(start.y()) << "sleep" << "0.3";
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = start + (to - start) * i / steps;
        a << "mousemove" << n(p.x()) << n(p.y()) << "sleep" << "0.15";
    }
    a << "sleep" << "0.3" << "mouseup" << "1" << "sleep" << "0.2";
    return xdotool(a);
}

bool pointerClick(const QPoint& global, int button, int repeat)
{
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    return xdotool({"mousemove", n(global.x()), n(global.y()), "sleep", "0.1", "click", "--repeat", n(repeat),
                    "--delay", "60", n(button)});
}

bool pointerMove(const QPoint& global) { return xdotool({"mousemove", n(global.x()), n(global.y())}); }

QPoint centreOf(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    return view->viewport()->mapToGlobal(view->visualRect(index).center());
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString screenshot(QWidget* widget, const QString& name)
{
    return kessa_test::windowShot(widget, QStringLiteral(KESSA_TEST_OUTPUT "/tvwall"), name);
}

} // namespace tvwall_test
