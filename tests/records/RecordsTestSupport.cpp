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
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    CMainIni::resetCache();
    // The per-user keys go to the file of the operator logged in.
    kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{QStringLiteral("Login/username"), QStringLiteral("admin")}});
    CMainIni::resetCache();
    applySkin();
    FancyMessageBox::Instance();
    kessa_test::answerBoxes();
    devsim::Simulator::instance().setConnectTimeoutMs(100);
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

} // namespace records_test
