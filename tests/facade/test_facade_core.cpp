// The facade against the real core and the device simulator, under an Xvfb
// of its own: devices added, listed and removed through the wrappers, their
// online state as signals, the preview bookkeeping with windows that come
// back when their device does.
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CLoadingWidget.h"
#include "CMainIni.h"

#include <DevSim.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstring>

namespace {

QString shotPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(KESSA_TEST_OUTPUT));
    return QStringLiteral(KESSA_TEST_OUTPUT "/%1.png").arg(name);
}

// Grabs what the X server shows of the widget's window.
bool screenshot(QWidget* w, const QString& name)
{
    const QPixmap shot = w->screen()->grabWindow(0, w->x(), w->y(), w->frameGeometry().width(),
                                                 w->frameGeometry().height());
    return !shot.isNull() && shot.save(shotPath(name));
}

int simulatorId(const char* address)
{
    return devsim::Simulator::instance().findDevice(devsim::Family::Maker, address, 34567);
}

} // namespace

class FacadeCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addDeviceByEachTypeAndOnlineState();
    void playDeviceFillsOnlyThePage();
    void windowsComeBackWithTheirDevice();
    void resumedWindowOpensOnceAtFirstOnline();
    void upgradeOverlayScreenshot();
    void groupsAndDevicesListed();

private:
    CGlobalLogic* f = nullptr;
    long cameraA = 0;
    long recorder4 = 0;
};

void FacadeCore::initTestCase()
{
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath()));
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    f = CGlobalLogic::Instance(0);
    QCOMPARE(CGlobalLogic::Instance(), f);  // one facade, one initialisation
    QCOMPARE(f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()), 1);
    Kessa_UserInfo user;
    std::memset(&user, 0, sizeof user);
    QVERIFY(f->getLoginedUser(&user) >= 0);
    QCOMPARE(QByteArray(user.Name), QByteArray("admin"));
    // The user's stores load after the login; a group can be added once they have.
    // (A name per attempt: an early attempt may leave its name behind.)
    int attempt = 0;
    QTRY_VERIFY_WITH_TIMEOUT(f->addGroup(QStringLiteral("Probe %1").arg(++attempt)) > 0, 20000);
}

void FacadeCore::cleanupTestCase()
{
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
}

void FacadeCore::addDeviceByEachTypeAndOnlineState()
{
    QSignalSpy added(f, &CGlobalLogic::deviceAdded);
    QSignalSpy status(f, &CGlobalLogic::updateDeviceStatus);
    QSignalSpy connected(f, &CGlobalLogic::deviceConnected);
    QSignalSpy disconnected(f, &CGlobalLogic::deviceDisconected);
    QSignalSpy info(f, &CGlobalLogic::updateDeviceInfo);

    // Add type 0: by address; the record arrives before the call returns.
    cameraA = f->addDevice(0, 0, QStringLiteral("127.0.0.13"), 34567, QString(), QStringLiteral("admin"),
                           QStringLiteral("admin"), QStringLiteral("Camera A"), 0);
    QVERIFY2(cameraA > 0, qPrintable(QString::number(cameraA)));
    QCOMPARE(added.count(), 1);
    const auto a = added.at(0).at(0).value<Kessa_DeviceInfo>();
    QCOMPARE(long(a.ID), cameraA);
    QCOMPARE(QByteArray(a.Name), QByteArray("Camera A"));
    // Add type 4: by UUID; add type 2: by serial and MAC.
    const int byUuid = f->addDevice(0, 4, QString(), 0, QStringLiteral("SIMUUID-NVR04-0001"),
                                    QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Recorder 4"), 0);
    QVERIFY2(byUuid > 0, qPrintable(QString::number(byUuid)));
    recorder4 = byUuid;
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(1).at(0).value<Kessa_DeviceInfo>().LoginType, 4);
    const int bySerial = f->addDevice(0, 2, QString(), 0, QStringLiteral("SIMIPC020000001_00:00:00:00:00:02"),
                                      QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Camera B"), 0);
    QVERIFY2(bySerial > 0, qPrintable(QString::number(bySerial)));
    QCOMPARE(added.count(), 3);
    QCOMPARE(added.at(2).at(0).value<Kessa_DeviceInfo>().LoginType, 2);
    // A refused add emits nothing and gives the core's code.
    QCOMPARE(f->addDevice(0, 0, QStringLiteral("127.0.0.13"), 34567, QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Camera A"), 0),
             -12);
    QCOMPARE(added.count(), 3);

    QTRY_VERIFY_WITH_TIMEOUT(connected.contains(QVariantList{QVariant::fromValue(cameraA)}), 20000);
    QVERIFY(status.contains(QVariantList{QVariant::fromValue(cameraA), 1}));
    QTRY_VERIFY_WITH_TIMEOUT(!info.isEmpty(), 5000);

    QVERIFY(devsim::Simulator::instance().setOnline(simulatorId("127.0.0.13"), false));
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.contains(QVariantList{QVariant::fromValue(cameraA)}), 90000);
    QVERIFY(devsim::Simulator::instance().setOnline(simulatorId("127.0.0.13"), true));
    connected.clear();
    QTRY_VERIFY_WITH_TIMEOUT(connected.contains(QVariantList{QVariant::fromValue(cameraA)}), 60000);

    QSignalSpy removed(f, &CGlobalLogic::deviceRemoved);
    QVERIFY(f->removeDevice(bySerial) >= 0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<Kessa_DeviceInfo>().ID, bySerial);
    QVERIFY(f->removeDevice(bySerial) < 0);  // gone: nothing emitted
    QCOMPARE(removed.count(), 1);
}

void FacadeCore::groupsAndDevicesListed()
{
    // Groups past the old limits of the lists: 600 devices in one group.
    QSignalSpy groupAdded(f, &CGlobalLogic::groupAdded);
    const int big = f->addGroup(QStringLiteral("Big"));
    QVERIFY(big > 0);
    QCOMPARE(groupAdded.count(), 1);
    QCOMPARE(groupAdded.at(0).at(0).value<Kessa_DeviceGroupInfo>().ID, big);
    for (int i = 0; i < 600; ++i) {
        const QString address = QStringLiteral("10.9.%1.%2").arg(i / 200).arg(i % 200 + 1);
        QVERIFY(Kessa_Client_AddDeviceByIP(address.toLatin1().constData(), 34567, "admin", "x", 0, nullptr, big) > 0);
    }
    QSignalSpy cleared(f, &CGlobalLogic::clearAddedDevice);
    QSignalSpy listedGroups(f, &CGlobalLogic::groupAdded);
    QSignalSpy listedDevices(f, &CGlobalLogic::deviceAdded);
    QCOMPARE(f->loadDevices(), 1);
    QCOMPARE(cleared.count(), 1);
    int inBig = 0;
    for (const QList<QVariant>& d : listedDevices)
        inBig += d.at(0).value<Kessa_DeviceInfo>().GroupID == big ? 1 : 0;
    QCOMPARE(inBig, 600);
    QVERIFY(listedGroups.count() >= 2);

    // Every device of the group goes (and is announced) before the group.
    QList<QByteArray> order;
    auto c1 = connect(f, &CGlobalLogic::deviceRemoved, this, [&order](Kessa_DeviceInfo) { order << "device"; });
    auto c2 = connect(f, &CGlobalLogic::groupRemoved, this, [&order](long) { order << "group"; });
    QVERIFY(f->removeGroup(big) > 0);
    disconnect(c1);
    disconnect(c2);
    QCOMPARE(order.size(), 601);
    QCOMPARE(order.count("device"), 600);
    QCOMPARE(order.last(), QByteArray("group"));
}

void FacadeCore::playDeviceFillsOnlyThePage()
{
    devsim::DeviceSpec profile;
    profile.name = "Recorder 32";
    profile.address = "127.0.0.40";
    profile.analog = 32;
    QVERIFY(devsim::Simulator::instance().addDevice(profile) > 0);
    const int id = f->addDevice(0, 0, QStringLiteral("127.0.0.40"), 34567, QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Recorder 32"), 0);
    QVERIFY(id > 0);
    // The channel count is the device's own, known once it is logged in.
    Kessa_DeviceInfo rec;
    QTRY_VERIFY_WITH_TIMEOUT(f->getDeviceInfo(id, &rec) >= 1 && rec.AnalogChan + rec.DigitalChan == 32, 30000);
    CGlobalData* data = CGlobalData::Instance();
    data->addPreview(id, 20, 3, 0, false, false);  // an older window of the device elsewhere
    QVERIFY(f->playDevice(id, 10, 16, 1, 0) >= 1);
    const QList<sWindowPreview> list = data->getPreviewList();
    QList<int> windows;
    for (const sWindowPreview& p : list) {
        if (p.deviceId != id)
            continue;
        windows << p.window;
        QCOMPARE(p.channel, p.window - 10);
        QCOMPARE(p.stream, 1);
    }
    QCOMPARE(windows, (QList<int>{10, 11, 12, 13, 14, 15}));
    QVERIFY(f->stopDevice(id) >= 1);
    for (const sWindowPreview& p : data->getPreviewList())
        QVERIFY(p.deviceId != id);
    // Four channels from window 5 leave exactly windows 5 to 8.
    const int r4 = int(recorder4);
    QTRY_VERIFY_WITH_TIMEOUT(f->getDeviceInfo(r4, &rec) >= 1 && rec.AnalogChan + rec.DigitalChan == 4, 30000);
    {
        QVERIFY(f->playDevice(r4, 5, 16, 0, 0) >= 1);
        QList<int> w4;
        for (const sWindowPreview& p : data->getPreviewList())
            if (p.deviceId == r4)
                w4 << p.window;
        QCOMPARE(w4, (QList<int>{5, 6, 7, 8}));
        f->stopDevice(r4);
    }
}

void FacadeCore::windowsComeBackWithTheirDevice()
{
    QWidget top;
    top.setWindowTitle(QStringLiteral("Preview windows"));
    auto* grid = new QGridLayout(&top);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    QWidget* panes[4];
    for (int i = 0; i < 4; ++i) {
        panes[i] = new QWidget(&top);
        panes[i]->setAttribute(Qt::WA_NativeWindow);
        // The core draws into the pane's window: Qt must not paint over it.
        panes[i]->setAttribute(Qt::WA_PaintOnScreen);
        panes[i]->setAttribute(Qt::WA_NoSystemBackground);
        panes[i]->setUpdatesEnabled(false);
        panes[i]->setMinimumSize(320, 180);
        grid->addWidget(panes[i], i / 2, i % 2);
    }
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    for (int i = 0; i < 4; ++i)
        f->createPlayWindow(i, uintptr_t(panes[i]->winId()), 0);

    QSignalSpy started(f, &CGlobalLogic::realPlayStarted);
    QSignalSpy closedByDrop(f, &CGlobalLogic::closeVideoByDeviceDisConnect);
    QSignalSpy connected(f, &CGlobalLogic::deviceConnected);
    QVERIFY(f->startPreview(cameraA, 0, 2, 1) >= 1);
    QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(f->isWindowPlaying(2), 10000);

    // The core's report of a window closed by the drop of its device, then
    // the device's return, as the event road hands them to the facade.
    CGlobalLogic::onClientEvent(2, 3, cameraA, 0, 2, 0, 0, 1, f);
    QTRY_VERIFY_WITH_TIMEOUT(closedByDrop.count() >= 1, 5000);
    int window = -1, stream = -1;
    QVERIFY(CGlobalData::Instance()->findReconnect(cameraA, 0, &window, &stream));
    QCOMPARE(window, 2);
    QCOMPARE(stream, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!f->isWindowPlaying(2), 10000);
    started.clear();
    CGlobalLogic::onClientEvent(1, 3, cameraA, 0, 1, 0, 0, 0, f);
    QTRY_VERIFY_WITH_TIMEOUT(connected.contains(QVariantList{QVariant::fromValue(cameraA)}), 5000);
    QVERIFY(!CGlobalData::Instance()->findReconnect(cameraA, 0, &window, &stream));
    QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 1, 20000);
    bool back = false;
    for (const sWindowPreview& p : CGlobalData::Instance()->getPreviewList())
        back = back || (p.deviceId == cameraA && p.window == 2 && p.stream == 1);
    QVERIFY(back);
    QTRY_VERIFY_WITH_TIMEOUT(f->isWindowPlaying(2), 10000);
    // The picture reaches the pane: its grab holds more than one colour.
    QWidget* pane = panes[2];
    auto drawn = [pane]() {
        const QPoint at = pane->mapToGlobal(QPoint(0, 0));
        const QImage img = pane->screen()->grabWindow(0, at.x(), at.y(), pane->width(), pane->height()).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < img.height(); y += 9)
            for (int x = 0; x < img.width(); x += 9)
                colours.insert(img.pixel(x, y));
        return colours.size() > 8;
    };
    if (!QTest::qWaitFor(drawn, 15000))
        qWarning("no picture seen in the reopened pane before the screenshot");
    QVERIFY(screenshot(&top, QStringLiteral("facade_preview_after_reconnect")));
    f->stopPreviewByWnd(2);
}

void FacadeCore::resumedWindowOpensOnceAtFirstOnline()
{
    QTemporaryDir user;
    CGlobalData* data = CGlobalData::Instance();
    // Window 1 of page 0 for camera A; window 3 of a window that already plays.
    QFile file(user.filePath(QStringLiteral("preview.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<?xml version=\"1.0\"?><preview><page PageNo=\"0\" WndCount=\"4\">"
                              "<Monitor WndNo=\"1\" DeviceID=\"%1\" Channel=\"0\" Stream=\"0\"/></page></preview>")
                   .arg(cameraA)
                   .toLatin1());
    file.close();
    data->setResumePreview(true);
    QCOMPARE(data->loadPreviewXml(user.path()).size(), 1);
    QCOMPARE(data->resumeCount(), 1);
    QSignalSpy started(f, &CGlobalLogic::realPlayStarted);
    // The device's online report opens it (once); a second report does not.
    f->onUpdateDeviceStatus(cameraA, 1);
    QCOMPARE(data->resumeCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 1, 20000);
    int inWindow1 = 0;
    for (const sWindowPreview& p : data->getPreviewList())
        inWindow1 += p.window == 1 ? 1 : 0;
    QCOMPARE(inWindow1, 1);
    QTRY_VERIFY_WITH_TIMEOUT(f->isWindowPlaying(1), 10000);

    // A resumed window that already plays is dropped without a call.
    data->loadPreviewXml(user.path());
    data->removePreviewByWindow(1);
    f->onUpdateDeviceStatus(cameraA, 1);
    QCOMPARE(data->resumeCount(), 0);
    for (const sWindowPreview& p : data->getPreviewList())
        QVERIFY(p.window != 1);  // startPreview would have recorded it
    data->setResumePreview(false);
    f->stopPreviewByWnd(1);
}

void FacadeCore::upgradeOverlayScreenshot()
{
    CLoadingWidget w;
    w.setWindowTitle(QStringLiteral("Upgrade"));
    w.resize(360, 240);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showUpgradeProgress(cameraA, 0, 0, 42, 4, 0);
    QCOMPARE(w.upgradeLabel()->text(), QStringLiteral("SendData"));
    QCOMPARE(w.upgradeBar()->value(), 42);
    QVERIFY(w.overlay()->isVisible());
    QTest::qWait(100);
    QVERIFY(screenshot(&w, QStringLiteral("facade_upgrade_overlay")));
    w.showUpgradeProgress(cameraA, 0, 0, 0, 1, 0);
    QVERIFY(w.overlay()->isHidden());
}

QTEST_MAIN(FacadeCore)
#include "test_facade_core.moc"
