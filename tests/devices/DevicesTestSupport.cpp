/*
 * Starts and stops the client for the device tests and finds devices in the simulator and the
 * tree. The wait polls the tree model while pumping events.
 */
#include "DevicesTestSupport.h"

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
    return kessa_test::startRefreshingClient();
}

void stopClient()
{
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
}

int simulatorId(const char* address, int port)
{
    return devsim::Simulator::instance().findDevice(devsim::Family::Maker, address, port);
}

bool waitConnected(long deviceId, bool connected, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The item is looked up afresh in each round, as the tree may be rebuilt meanwhile. A
        // missing item never matches, not even when the caller waits for a disconnect.
        QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, deviceId);
        if (item && (item->data(RoleConnected).toInt() > 0) == connected)
            return true;
        QTest::qWait(20);
    }
    return false;
}

} // namespace devices_test
