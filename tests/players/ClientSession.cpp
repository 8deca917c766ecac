/*
 * Brings the client up inside a test process and gives tests the steps they share. Control runs
 * from startClient() through loginAdmin() into waitStoresLoaded(), and the device list is loaded
 * only when all of that has succeeded. simulate() puts a device into the simulator, where
 * addByAddress() later looks up its password. The waits poll through QTest::qWait, so the event
 * loop keeps turning meanwhile.
 */
#include "ClientSession.h"

#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CSqlLogManager.h"
#include "FancyMessageBox.h"
#include "KessaClient.h"
#include "Skin.h"

#include <DevSim.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace kessa_test {

bool startClient()
{
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    CMainIni::resetCache();
    applySkin();
    FancyMessageBox::Instance();
    CModelManager::Instance();
    if (!loginAdmin())
        return false;
    CMainIni::setLoginInfo(QStringLiteral("admin"), QString(), 0);
    CGlobalLogic::Instance()->loadDevices();
    return true;
}

bool loginAdmin()
{
    CGlobalLogic* f = CGlobalLogic::Instance();
    // Only 1 counts as a successful login; every other result ends the start.
    if (f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()) != 1)
        return false;
    return waitStoresLoaded();
}

bool waitStoresLoaded(int timeoutMs)
{
    // A listing waits in the core until the load has ended: asked from a
    // thread of its own, so that the wait keeps its bound and events run.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The detached thread may outlive a wait that timed out. It therefore shares ownership of the
    // flag and keeps group and count on its own stack.
    std::thread([done] {
        Kessa_DeviceGroupInfo group;
        int count = 1;
        Kessa_Client_GetGroupList(&group, &count);
        done->store(true);
    }).detach();
    QDeadlineTimer deadline(timeoutMs);
    while (!done->load() && !deadline.hasExpired())
        QTest::qWait(20);
    // Reading the flag again lets a load that ended during the last qWait still count.
    return done->load();
}

void stopClient()
{
    CSqlLogManager::UnInstance();
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
}

int simulate(const char* name, const char* address, int analog, int digital, int deviceType, int port,
             const char* password)
{
    devsim::DeviceProfile s;
    s.name = name;
    s.address = address;
    s.port = port;
    s.analog = analog;
    s.digital = digital;
    s.deviceType = deviceType;
    s.password = password;
    return devsim::Simulator::instance().addDevice(s);
}

int addByAddress(const QString& name, const QString& address, int group, int port)
{
    // The account of the simulated device there: the built-in set's factory one (Camera A's changed one), or a
    // test's own device's.
    devsim::Simulator& sim = devsim::Simulator::instance();
    devsim::DeviceView device;
    // An address and port the simulator does not know leave known false, so the profile is not
    // read.
    const bool known = sim.device(sim.findDevice(devsim::Family::Maker, address.toStdString(), port), &device);
    return CGlobalLogic::Instance()->addDevice(group, 0, address, port, QString(), QStringLiteral("admin"),
                                               known ? QString::fromStdString(device.profile.password)
                                                     : QStringLiteral("admin"), name, 0);
}

bool waitLoggedIn(long deviceId, bool loggedIn, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The deadline is tested before the first look, so a timeout of 0 returns false without
    // asking.
    while (!deadline.hasExpired()) {
        Kessa_DeviceInfo d;
        std::memset(&d, 0, sizeof d);
        // The record must be readable for either outcome: a device without one does not count as
        // logged out.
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

} // namespace kessa_test
