#include "RecordsTestSupport.h"

#include "WindowShot.h"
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

namespace {

std::function<void(CMessageBox*)> g_next;
int g_boxes = 0;

void hook(CMessageBox* box)
{
    ++g_boxes;
    std::function<void(CMessageBox*)> fn = std::move(g_next);
    g_next = nullptr;
    if (fn)
        fn(box);
    if (box->isVisible())
        QTimer::singleShot(0, box, [box] { box->done(-99); });
}

} // namespace

bool startClient()
{
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    CMainIni::resetCache();
    // The per-user keys go to the file of the operator logged in.
    kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{QStringLiteral("Login/username"), QStringLiteral("admin")}});
    CMainIni::resetCache();
    applySkin();
    FancyMessageBox::Instance();
    CMessageBox::setOpenHook(hook);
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

void answerNextBox(std::function<void(CMessageBox*)> fn)
{
    g_next = std::move(fn);
}

int boxesShown()
{
    return g_boxes;
}

std::function<void(CMessageBox*)> press(const QString& button, QString* seen)
{
    return [button, seen](CMessageBox* box) {
        // Checked after the press: a box left open would hold the test.
        const bool exposed = QTest::qWaitForWindowExposed(box->innerBox());
        if (seen)
            *seen = box->textLabel()->text();
        for (QPushButton* b : box->customButtons())
            if (b->text() == button) {
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
        QVERIFY(exposed);
    };
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString screenshot(QWidget* widget, const QString& name)
{
    return kessa_test::windowShot(widget, QStringLiteral(KESSA_TEST_OUTPUT "/records"), name);
}

} // namespace records_test
