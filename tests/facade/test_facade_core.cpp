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
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <functional>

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

// The pane shows a picture: a grid over its grab from the X server holds
// more than a few colours (an empty pane is black).
bool showsPicture(QWidget* pane)
{
    const QPoint at = pane->mapToGlobal(QPoint(0, 0));
    const QImage img = pane->screen()->grabWindow(0, at.x(), at.y(), pane->width(), pane->height()).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 9)
        for (int x = 0; x < img.width(); x += 9)
            colours.insert(img.pixel(x, y));
    return colours.size() > 8;
}

// The windows of the preview list that show a device, in list order.
QList<sWindowPreview> previewsOf(long deviceId)
{
    QList<sWindowPreview> out;
    for (const sWindowPreview& p : CGlobalData::Instance()->getPreviewList())
        if (p.deviceId == deviceId)
            out << p;
    return out;
}

// The device and channel the core shows in a window, or (-1, -1) when it plays nothing.
QPair<int, int> coreWindow(int window)
{
    int device = 0, channel = 0;
    if (Kessa_Client_GetWndChannelInfo(window, &device, &channel) != 1)
        return {-1, -1};
    return {device, channel};
}

} // namespace

class FacadeCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addDeviceByEachTypeAndOnlineState();
    void playDeviceTable_data();
    void playDeviceTable();
    void windowsComeBackWithTheirDevice();
    void resumedWindowOpensOnceAtFirstOnline();
    void windowClosedBeforeItsOpenAnswerStaysClosed();
    void upgradeOverlayScreenshot();
    void groupsAndDevicesListed();

private:
    int recorder32();
    // Takes the device offline in the simulator and back, waiting for each.
    bool dropAndReturn(long deviceId, const char* address, const std::function<void()>& whileDown = {});

    CGlobalLogic* f = nullptr;
    long cameraA = 0;
    long recorder4 = 0;
    int m_recorder32 = 0;
};

void FacadeCore::initTestCase()
{
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath()));
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    // A device taken offline fails its logins at once, not after 5 s.
    devsim::Simulator::instance().setConnectTimeoutMs(100);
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
    // Live windows without a pane of their own; the pane tests give theirs.
    for (int w = 0; w < 128; ++w)
        f->createPlayWindow(w, 0, 0);
}

int FacadeCore::recorder32()
{
    if (m_recorder32 > 0)
        return m_recorder32;
    devsim::DeviceProfile profile;
    profile.name = "Recorder 32";
    profile.address = "127.0.0.40";
    profile.analog = 32;
    if (devsim::Simulator::instance().addDevice(profile) <= 0)
        return 0;
    const int id = f->addDevice(0, 0, QStringLiteral("127.0.0.40"), 34567, QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Recorder 32"), 0);
    // The channel count is the device's own, known once it is logged in.
    Kessa_DeviceInfo rec;
    if (id <= 0 || !QTest::qWaitFor([&] {
            return f->getDeviceInfo(id, &rec) >= 1 && rec.AnalogChan + rec.DigitalChan == 32 && rec.LoginHandle > 0;
        }, 30000))
        return 0;
    return m_recorder32 = id;
}

bool FacadeCore::dropAndReturn(long deviceId, const char* address, const std::function<void()>& whileDown)
{
    QSignalSpy connected(f, &CGlobalLogic::deviceConnected);
    QSignalSpy disconnected(f, &CGlobalLogic::deviceDisconected);
    const QVariantList id{QVariant::fromValue(deviceId)};
    if (!devsim::Simulator::instance().setOnline(simulatorId(address), false) ||
        !QTest::qWaitFor([&] { return disconnected.contains(id); }, 60000))
        return false;
    if (whileDown)
        whileDown();
    return devsim::Simulator::instance().setOnline(simulatorId(address), true) &&
           QTest::qWaitFor([&] { return connected.contains(id); }, 60000);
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
                                    QStringLiteral("admin"), QLatin1String(devsim::kFactoryPassword), QStringLiteral("Recorder 4"), 0);
    QVERIFY2(byUuid > 0, qPrintable(QString::number(byUuid)));
    recorder4 = byUuid;
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(1).at(0).value<Kessa_DeviceInfo>().LoginType, 4);
    const int bySerial = f->addDevice(0, 2, QString(), 0, QStringLiteral("SIMIPC020000001_00:00:00:00:00:02"),
                                      QStringLiteral("admin"), QLatin1String(devsim::kFactoryPassword), QStringLiteral("Camera B"), 0);
    QVERIFY2(bySerial > 0, qPrintable(QString::number(bySerial)));
    QCOMPARE(added.count(), 3);
    QCOMPARE(added.at(2).at(0).value<Kessa_DeviceInfo>().LoginType, 2);
    // A refused add emits nothing and gives the core's code.
    QCOMPARE(f->addDevice(0, 0, QStringLiteral("127.0.0.13"), 34567, QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Camera A"), 0),
             -12);
    QCOMPARE(added.count(), 3);

    // Online, then taken offline in the simulator and back; back online in
    // any case, so that a failure here leaves the other tests their camera.
    QTRY_VERIFY_WITH_TIMEOUT(connected.contains(QVariantList{QVariant::fromValue(cameraA)}), 20000);
    QVERIFY(status.contains(QVariantList{QVariant::fromValue(cameraA), 1}));
    QTRY_VERIFY_WITH_TIMEOUT(!info.isEmpty(), 5000);

    const auto restore = qScopeGuard([] { devsim::Simulator::instance().setOnline(simulatorId("127.0.0.13"), true); });
    QVERIFY(devsim::Simulator::instance().setOnline(simulatorId("127.0.0.13"), false));
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.contains(QVariantList{QVariant::fromValue(cameraA)}), 30000);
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

void FacadeCore::playDeviceTable_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("panes");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("stream");
    QTest::addColumn<QList<int>>("windows");  // started, channel = window - first
    QTest::newRow("32 channels from window 10, 16 panes") << QByteArray("r32") << 10 << 16 << 0 << 1
                                                          << QList<int>{10, 11, 12, 13, 14, 15};
    QTest::newRow("4 channels from window 5") << QByteArray("r4") << 5 << 16 << 0 << 0 << QList<int>{5, 6, 7, 8};
    QTest::newRow("4 channels at the end of the page") << QByteArray("r4") << 62 << 64 << 0 << 0 << QList<int>{62, 63};
    QTest::newRow("second live page") << QByteArray("r4") << 64 << 4 << 64 << 1 << QList<int>{64, 65, 66, 67};
    QTest::newRow("first window beyond the page") << QByteArray("r4") << 70 << 4 << 64 << 0 << QList<int>{};
}

void FacadeCore::playDeviceTable()
{
    QFETCH(QByteArray, device);
    QFETCH(int, first);
    QFETCH(int, panes);
    QFETCH(int, base);
    QFETCH(int, stream);
    QFETCH(QList<int>, windows);
    const int id = device == "r32" ? recorder32() : int(recorder4);
    QVERIFY(id > 0);
    Kessa_DeviceInfo rec;
    QTRY_VERIFY_WITH_TIMEOUT(f->getDeviceInfo(id, &rec) >= 1 && rec.LoginHandle > 0, 30000);
    const int last = rec.AnalogChan + rec.DigitalChan - 1;
    // The device's last channel plays elsewhere, another device in the first window.
    QVERIFY(f->startPreview(id, last, 40, 0) >= 1);
    QVERIFY(f->startPreview(cameraA, 0, first, 0) >= 1);
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(40), qMakePair(id, last), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(first), qMakePair(int(cameraA), 0), 20000);

    QVERIFY(f->playDevice(id, first, panes, stream, base) >= 1);
    const QList<sWindowPreview> list = previewsOf(id);
    QList<int> got;
    for (const sWindowPreview& p : list) {
        got << p.window;
        QCOMPARE(p.channel, p.window - first);
        QCOMPARE(p.stream, stream);
    }
    QCOMPARE(got, windows);
    // Every channel of the device stopped first: window 40 is free; the
    // first window keeps the other device only when it is off the page.
    for (const sWindowPreview& p : CGlobalData::Instance()->getPreviewList())
        QVERIFY(p.window != 40);
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(40), qMakePair(-1, -1), 20000);
    for (int w : windows)
        QTRY_COMPARE_WITH_TIMEOUT(coreWindow(w), qMakePair(id, w - first), 20000);
    if (windows.isEmpty())
        QCOMPARE(previewsOf(cameraA).size(), 1);

    QVERIFY(f->stopDevice(id) >= 1);
    QVERIFY(previewsOf(id).isEmpty());
    f->stopPreviewByWnd(first);
    for (int w : windows)
        QTRY_COMPARE_WITH_TIMEOUT(coreWindow(w), qMakePair(-1, -1), 20000);
    QVERIFY(f->playDevice(99999, first, panes, stream, base) < 1);  // unknown: nothing changes
    QVERIFY(previewsOf(99999).isEmpty());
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

    QSignalSpy closedByDrop(f, &CGlobalLogic::closeVideoByDeviceDisConnect);
    // Camera A's sub stream in window 2; a recorder channel that stays in window 1.
    QVERIFY(f->startPreview(cameraA, 0, 2, 1) >= 1);
    QVERIFY(f->startPreview(recorder4, 1, 1, 0) >= 1);
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(2), qMakePair(int(cameraA), 0), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(1), qMakePair(int(recorder4), 1), 20000);
    QVERIFY2(QTest::qWaitFor([&] { return showsPicture(panes[2]); }, 20000), "no picture before the drop");

    // Dropped in the simulator: the core closes the window and the facade
    // keeps it for the device's return, with its stream.
    QVERIFY(dropAndReturn(cameraA, "127.0.0.13", [&] {
        QVERIFY(QTest::qWaitFor(
            [&] { return closedByDrop.contains(QVariantList{QVariant::fromValue(cameraA), 0, 2, 1}); }, 20000));
        int window = -1, stream = -1;
        QVERIFY(CGlobalData::Instance()->findReconnect(cameraA, 0, &window, &stream));
        QVERIFY(previewsOf(cameraA).isEmpty());
        QCOMPARE(previewsOf(recorder4).size(), 1);
    }));
    int window = -1, stream = -1;
    QVERIFY(!CGlobalData::Instance()->findReconnect(cameraA, 0, &window, &stream));
    // Back in the same window with the same stream (the core may also have
    // kept a window of its own for the device since it was added).
    // The core reports the window it keeps for a newly added device as closed
    // too (camera A's window 0): every record of the channel is served.
    bool back = false;
    for (const sWindowPreview& p : previewsOf(cameraA))
        back = back || (p.window == 2 && p.channel == 0 && p.stream == 1);
    QVERIFY(back);
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(2), qMakePair(int(cameraA), 0), 20000);
    QCOMPARE(coreWindow(1), qMakePair(int(recorder4), 1));
    QVERIFY2(QTest::qWaitFor([&] { return showsPicture(panes[2]); }, 20000), "no picture after the return");
    QVERIFY2(QTest::qWaitFor([&] { return showsPicture(panes[1]); }, 20000), "no picture in the window that stayed");
    QVERIFY(screenshot(&top, QStringLiteral("facade_preview_after_reconnect")));

    // Another channel opened in the window meanwhile keeps it.
    QVERIFY(dropAndReturn(cameraA, "127.0.0.13", [&] {
        QVERIFY(QTest::qWaitFor([&] { return CGlobalData::Instance()->findReconnect(cameraA, 0, &window, &stream); },
                                20000));
        QVERIFY(f->startPreview(recorder4, 2, 2, 0) >= 1);
    }));
    QVERIFY(!CGlobalData::Instance()->findReconnect(cameraA, 0, &window, &stream));
    for (const sWindowPreview& p : previewsOf(cameraA))
        QVERIFY(p.window != 2);
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(2), qMakePair(int(recorder4), 2), 20000);
    for (int w = 1; w < 3; ++w)
        f->stopPreviewByWnd(w);
}

void FacadeCore::resumedWindowOpensOnceAtFirstOnline()
{
    // Camera B is stored while it is down, so its first online is still to come.
    devsim::Simulator& sim = devsim::Simulator::instance();
    QVERIFY(sim.setOnline(simulatorId("127.0.0.14"), false));
    const int cameraB = f->addDevice(0, 0, QStringLiteral("127.0.0.14"), 34567, QString(), QStringLiteral("admin"),
                                     QLatin1String(devsim::kFactoryPassword), QStringLiteral("Camera B again"), 0);
    QVERIFY(cameraB > 0);
    QTemporaryDir user;
    CGlobalData* data = CGlobalData::Instance();
    auto writeLayout = [&](int windowNo, int streamNo) {
        QFile file(user.filePath(QStringLiteral("preview.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("<?xml version=\"1.0\"?><preview><page PageNo=\"0\" WndCount=\"16\">"
                                  "<Monitor WndNo=\"%1\" DeviceID=\"%2\" Channel=\"0\" Stream=\"%3\"/></page></preview>")
                       .arg(windowNo)
                       .arg(cameraB)
                       .arg(streamNo)
                       .toLatin1());
    };
    writeLayout(5, 1);
    data->setResumePreview(true);
    QCOMPARE(data->loadPreviewXml(user.path()).size(), 1);
    QCOMPARE(data->resumeCount(), 1);
    QSignalSpy connected(f, &CGlobalLogic::deviceConnected);
    QVERIFY(sim.setOnline(simulatorId("127.0.0.14"), true));
    QTRY_VERIFY_WITH_TIMEOUT(connected.contains(QVariantList{QVariant::fromValue(long(cameraB))}), 60000);
    QCOMPARE(data->resumeCount(), 0);
    QCOMPARE(previewsOf(cameraB).size(), 1);
    QCOMPARE(previewsOf(cameraB).at(0).window, 5);
    QCOMPARE(previewsOf(cameraB).at(0).stream, 1);
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(5), qMakePair(cameraB, 0), 20000);
    f->stopPreviewByWnd(5);
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(5), qMakePair(-1, -1), 20000);

    // A saved window that plays already when its device comes is dropped
    // without a call; the window opened above does not open again.
    writeLayout(6, 0);
    QCOMPARE(data->loadPreviewXml(user.path()).size(), 1);
    QVERIFY(f->startPreview(recorder4, 3, 6, 0) >= 1);
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(6), qMakePair(int(recorder4), 3), 20000);
    QVERIFY(dropAndReturn(cameraB, "127.0.0.14"));
    QCOMPARE(data->resumeCount(), 0);
    QVERIFY(previewsOf(cameraB).isEmpty());
    QCOMPARE(coreWindow(6), qMakePair(int(recorder4), 3));
    QCOMPARE(coreWindow(5), qMakePair(-1, -1));
    data->setResumePreview(false);
    f->stopPreviewByWnd(6);
}

// A window closed right after its open was asked for stays closed: the
// open's answer comes after the close and does not take the window back.
void FacadeCore::windowClosedBeforeItsOpenAnswerStaysClosed()
{
    QSignalSpy closed(f, &CGlobalLogic::closeVideoRsp);
    for (int window : {7, 8, 9}) {
        closed.clear();
        QVERIFY(f->startPreview(recorder4, window - 7, window, 0) >= 1);
        f->stopPreviewByWnd(window);
        QVERIFY2(QTest::qWaitFor([&] { return closed.contains(QVariantList{window}); }, 20000),
                 qPrintable(QStringLiteral("window %1 never reported closed").arg(window)));
        QCOMPARE(coreWindow(window), qMakePair(-1, -1));
        QCOMPARE(f->isWindowPlaying(window), 0);
    }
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
