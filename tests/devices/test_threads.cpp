// The LAN search thread and the model's refresh loop over the real core and
// the simulator (also under ThreadSanitizer): one search per start, a start
// during a run starts nothing, the refresh asks only logged-in devices and
// stopping returns at once.
#include "DevicesTestSupport.h"

#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CSearchDeviceThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <mutex>

using namespace devices_test;

class DeviceThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(startClient()); }
    void cleanupTestCase() { stopClient(); }
    void searchOncePerStart();
    void refreshAsksLoggedInDevicesOnly();
    void stopRefreshIsQuick();
};

void DeviceThreads::searchOncePerStart()
{
    CGlobalLogic* f = CGlobalLogic::Instance();
    CSearchDeviceThread thread;
    // Counted where the signals are raised (the search thread), in atomics
    // and under a standard lock: Qt's own hand-over of queued calls is
    // invisible to ThreadSanitizer.
    std::mutex stateLock;
    QList<bool> stateSeen;
    std::atomic<int> stateCount{0}, ended{0}, searched{0}, found{0};
    connect(&thread, &CSearchDeviceThread::searchStateChanged, &thread, [&](bool on) {
        std::lock_guard<std::mutex> lock(stateLock);
        stateSeen << on;
        ++stateCount;
    }, Qt::DirectConnection);
    connect(&thread, &CSearchDeviceThread::searchEnded, &thread, [&] { ++ended; }, Qt::DirectConnection);
    connect(f, &CGlobalLogic::searchDeviceStarted, &thread, [&] { ++searched; }, Qt::DirectConnection);
    connect(f, &CGlobalLogic::searchedOneDevice, &thread, [&](Kessa_LanDeviceInfo, int) { ++found; },
            Qt::DirectConnection);
    auto state = [&] {
        std::lock_guard<std::mutex> lock(stateLock);
        return stateSeen;
    };
    // Slow the simulated answers down so that a second start lands in the run.
    devsim::Simulator::instance().delay("Ardeva_SearchDevice", 1000);
    devsim::Simulator::instance().delay("Ardeva_SearchDeviceEx", 1000);
    thread.setTimeout(1500);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(stateCount.load(), 1, 5000);
    thread.setTimeout(800);
    thread.setIpv6(0);
    thread.start();  // running: starts nothing; the values serve the next start
    QTRY_COMPARE_WITH_TIMEOUT(ended.load(), 1, 20000);
    QVERIFY(thread.wait(5000));
    devsim::Simulator::instance().clearFaults();
    QCOMPARE(searched.load(), 1);
    QCOMPARE(state(), (QList<bool>{true, false}));
    QVERIFY(found > 0);  // the simulator's own-protocol devices answer
    QCOMPARE(thread.timeout(), 800);
    thread.start();
    QTRY_COMPARE_WITH_TIMEOUT(ended.load(), 2, 20000);
    QCOMPARE(searched.load(), 2);
    CSearchDeviceThread never;  // destroyed at once
}

void DeviceThreads::refreshAsksLoggedInDevicesOnly()
{
    CModelManager* m = CModelManager::Instance();
    QVERIFY(simulate("Refresh on", "127.0.4.1", 2, 2, 1) > 0);
    const int on = addByAddress(QStringLiteral("Refresh on"), QStringLiteral("127.0.4.1"));
    // nothing answers here: never logged in
    const int off = addByAddress(QStringLiteral("Refresh off"), QStringLiteral("127.0.4.99"));
    QVERIFY(on > 0 && off > 0);
    QVERIFY(waitConnected(on, true));
    QList<long> names, states;
    auto c1 = connect(m, &CModelManager::getChannelName, this, [&](long id, char*) { names << id; },
                      Qt::DirectConnection);
    auto c2 = connect(m, &CModelManager::getDecoderStatus, this, [&](long id, char*) { states << id; },
                      Qt::DirectConnection);
    m->refreshOnce();
    disconnect(c1);
    disconnect(c2);
    QVERIFY(names.contains(on));
    QVERIFY(states.contains(on));
    QVERIFY(!names.contains(off));
    QVERIFY(!states.contains(off));
    // The answers still come and free their buffers (AddressSanitizer checks).
    settle(500);
}

void DeviceThreads::stopRefreshIsQuick()
{
    CModelManager* m = CModelManager::Instance();
    m->stopRefresh();
    int passes = 0;
    QObject here;
    const auto counting =
        connect(m, &CModelManager::refreshPassDone, &here, [&passes] { ++passes; }, Qt::QueuedConnection);
    m->startRefresh();
    QVERIFY(m->isRefreshRunning());
    QTRY_VERIFY_WITH_TIMEOUT(passes >= 1, 10000);  // now in its 30 s pause
    QElapsedTimer t;
    t.start();
    m->stopRefresh();
    // It does not wait out the 30 s pause (a bound far below the pause, so
    // that a loaded machine cannot fail it; its speed is a benchmark's).
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(!m->isRefreshRunning());
    // the loop that runs on must post nothing to this test's own object
    disconnect(counting);
    settle(10);
    m->startRefresh();
    m->startRefresh();  // running: nothing more
    QVERIFY(m->isRefreshRunning());
}

DEVICES_TEST_MAIN(DeviceThreads)
#include "test_threads.moc"
