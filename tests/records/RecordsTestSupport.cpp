/*
 * Brings the client up for a record page test and releases its three singletons again, so that one
 * test process can close the client and start it anew.
 */
#include "RecordsTestSupport.h"

#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "FancyMessageBox.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <DevSim.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace records_test {

bool startClient()
{
    return kessa_test::startRefreshingClient([] {
        // The per-user keys go to the file of the operator logged in.
        kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{QStringLiteral("Login/username"), QStringLiteral("admin")}});
        // The username was written through CIniStore, not CMainIni, so what CMainIni has cached is
        // dropped before it is read again.
        CMainIni::resetCache();
        kessa_test::answerBoxes();
        devsim::Simulator::instance().setConnectTimeoutMs(100);
    });
}

// The page is destroyed before this call; the Calendo test does so midway, then calls
// startClient() again.
void stopClient()
{
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
}

} // namespace records_test
