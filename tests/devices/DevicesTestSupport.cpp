#include "DevicesTestSupport.h"

#include "WindowShot.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "FancyMessageBox.h"
#include "Skin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace devices_test {

bool startClient()
{
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    CMainIni::resetCache();
    applySkin();
    FancyMessageBox::Instance();
    CModelManager* models = CModelManager::Instance();
    CGlobalLogic* f = CGlobalLogic::Instance();
    if (!kessa_test::loginAdmin())
        return false;
    f->loadDevices();
    models->startRefresh();
    return true;
}

void stopClient()
{
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
}

int simulate(const char* name, const char* address, int analog, int digital, int deviceType, int port,
             const char* password)
{
    devsim::DeviceSpec s;
    s.name = name;
    s.address = address;
    s.port = port;
    s.analog = analog;
    s.digital = digital;
    s.deviceType = deviceType;
    s.password = password;
    return devsim::Simulator::instance().addDevice(s);
}

int simulatorId(const char* address, int port)
{
    return devsim::Simulator::instance().findDevice(devsim::Family::Maker, address, port);
}

int addByAddress(const QString& name, const QString& address, int group, int port)
{
    // The account of the simulated device there: the built-in set's factory one (Camera A's changed one), or a
    // test's own device's.
    devsim::DeviceView device;
    const bool known = devsim::Simulator::instance().device(simulatorId(address.toLatin1().constData(), port), &device);
    return CGlobalLogic::Instance()->addDevice(group, 0, address, port, QString(), QStringLiteral("admin"),
                                               known ? QString::fromStdString(device.profile.password)
                                                     : QStringLiteral("admin"), name, 0);
}

bool waitConnected(long deviceId, bool connected, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, deviceId);
        if (item && (item->data(RoleConnected).toInt() > 0) == connected)
            return true;
        QTest::qWait(20);
    }
    return false;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString screenshot(QWidget* widget, const QString& name)
{
    return kessa_test::windowShot(widget, QStringLiteral(KESSA_TEST_OUTPUT "/devices"), name);
}

} // namespace devices_test
