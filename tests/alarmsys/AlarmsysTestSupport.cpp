#include "AlarmsysTestSupport.h"

#include "WindowShot.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CSqlLogManager.h"
#include "FancyMessageBox.h"
#include "Skin.h"

#include <DevSim.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace alarmsys_test {

bool startClient()
{
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    CMainIni::resetCache();
    applySkin();
    FancyMessageBox::Instance();
    CModelManager* models = CModelManager::Instance();
    CGlobalLogic* f = CGlobalLogic::Instance();
    if (f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()) != 1)
        return false;
    CMainIni::setLoginInfo(QStringLiteral("admin"), QString(), 0);
    // The user's stores load after the login: a probe group tells when.
    QDeadlineTimer deadline(20000);
    int probe = 0;
    int attempt = 0;
    while (!deadline.hasExpired() && probe <= 0) {
        probe = f->addGroup(QStringLiteral("Probe %1").arg(++attempt));
        if (probe <= 0)
            QTest::qWait(50);
    }
    if (probe <= 0)
        return false;
    f->removeGroup(probe);
    f->loadDevices();
    (void)models;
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

void whenModal(std::function<void()> fn)
{
    QTimer::singleShot(0, qApp, [fn] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        fn();
    });
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void clickBox(QWidget* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

void doubleClick(QWidget* w, const QPoint& at)
{
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(w, Qt::LeftButton, {}, at, QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

QPoint cellPoint(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    return view->visualRect(index).center();
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString screenshot(QWidget* widget, const QString& name)
{
    return kessa_test::windowShot(widget, QStringLiteral(KESSA_TEST_OUTPUT "/alarmsys"), name);
}

} // namespace alarmsys_test
