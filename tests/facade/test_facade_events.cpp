// The facade's event road against the real core: every (type, kind) handed
// to the callback from a core-like thread becomes its signal on the GUI
// thread with its own copy of the payload; plus the result texts, the IPv6
// helpers, the application state and the preview layout file.
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CLoadingWidget.h"
#include "CMainIni.h"
#include "FancyMessageBox.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstring>
#include <thread>

// These tests call the facade's static callbacks from short-lived threads, then run the Qt event
// loop and read what came out through signal spies, public fields of the facade or the text of the
// shared message box. The facade and CGlobalData are process-wide singletons that some tests
// destroy and create again, so the facade is fetched through existing() in each test instead of
// being kept in a member. Later tests leave the event road and call the text, address, state,
// layout file and progress functions directly.
Q_DECLARE_METATYPE(const char*)

namespace {

// Raises one event the way the core does: on a thread of its own.
void raise(int type, int kind, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f)
{
    // Joined before returning, so the callback has finished and the caller may free its payload at
    // once. Delivery is a separate step: the signal appears only when the test's own thread next
    // runs its event loop.
    std::thread t([=] { CGlobalLogic::onClientEvent(type, kind, a, b, c, d, e, f, CGlobalLogic::existing()); });
    t.join();
}

// The message box is one shared instance, so a text left by an earlier toast can still be there.
// Successive checks in this program expect different texts, which keeps a leftover from satisfying
// them; keep that up when adding one.
QString toastText()
{
    return FancyMessageBox::Instance()->text();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, each `_data` slot just before its
// test, with initTestCase once at the start and cleanupTestCase once at the end. State left in the
// singletons therefore passes from one test to the next in this order.
class FacadeEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signalTable_data();
    void signalTable();
    void signalsArriveOnGuiThread();
    void payloadsAreCopies();
    void captureWithoutPathIsToasted();
    void tourEventNeedsTourPage();
    void alarmGate_data();
    void alarmGate();
    void playbackLogStates();
    void rebootToasts();
    void nothingArrivesAfterUnInstance();
    void errorTexts();
    void ipv6Helpers_data();
    void ipv6Helpers();
    void prefixBits();
    void deviceStates();
    void previewXmlRoundTrip();
    void previewXmlSkipsBadPagesAndWindows();
    void upgradeProgress();

private:
    // A member and not a local of initTestCase: the directory is deleted with its QTemporaryDir,
    // and it is the application folder until the facade is shut down in cleanupTestCase.
    QTemporaryDir m_dir;
};

void FacadeEvents::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before the first Instance(), because creating the facade also initialises the core, and
    // that start must already see the temporary folder.
    CMainIni::setApplicationFolder(m_dir.path());
    QVERIFY(CGlobalLogic::Instance());
}

void FacadeEvents::cleanupTestCase()
{
    // Acts on whichever instances exist by now; the facade from initTestCase was replaced in
    // nothingArrivesAfterUnInstance, and CGlobalData in the layout tests.
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
}

// (type, kind, six values) -> signal and the arguments it carries.
void FacadeEvents::signalTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    // Each row needs all six entries, since signalTable reads indexes 0 to 5 without looking at
    // the size.
    QTest::addColumn<QList<qlonglong>>("values");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariantList>("args");
    using L = QList<qlonglong>;
    // The signature must be spelled as Qt normalises it, without spaces or parameter names, since
    // it is looked up as text. One event may raise several signals; each gets a row of its own, so
    // a row says nothing about the others.
    auto row = [](const char* name, int t, int k, L v, const char* sig, QVariantList a) {
        QTest::newRow(name) << t << k << v << QByteArray(sig) << a;
    };
    // A positive third value is reported as plain 1 (5 becomes 1), while the next row shows a
    // negative code passing through unchanged (-3 stays -3).
    row("1,3 ok", 1, 3, L{7, 0, 5, 0, 0, 0}, "updateDeviceStatus(long,int)", {qlonglong(7), 1});
    row("1,3 failed", 1, 3, L{7, 0, -3, 0, 0, 0}, "updateDeviceStatus(long,int)", {qlonglong(7), -3});
    row("1,3 connected", 1, 3, L{7, 0, 1, 0, 0, 0}, "deviceConnected(long)", {qlonglong(7)});
    row("1,4", 1, 4, L{8, 0, 0, 0, 0, 0}, "updateDeviceStatus(long,int)", {qlonglong(8), 0});
    row("1,4 disconnected", 1, 4, L{8, 0, 0, 0, 0, 0}, "deviceDisconected(long)", {qlonglong(8)});
    row("1,4 status", 1, 4, L{8, 0, 0, 0, 0, 0}, "updateDeviceDisconnectStatus(long,int)", {qlonglong(8), 0});
    row("1,7", 1, 7, L{9, 0, -4, 0, 0, 0}, "notifyRebootResult(long,int)", {qlonglong(9), -4});
    row("1,11", 1, 11, L{9, 1, 0, 0, 0, 0}, "emitLoginfoDeviceBtnState(long,int,int)", {qlonglong(9), 1, 0});
    row("1,15", 1, 15, L{9, 0, 1, 0, 0, 0}, "updateGetAutoGetAddressInfo(long,int)", {qlonglong(9), 1});
    row("1,16 a", 1, 16, L{9, 0, -1, 0, 0, 0}, "updateModifyDeviceIPResult(long,int)", {qlonglong(9), -1});
    row("1,16 b", 1, 16, L{9, 0, -1, 0, 0, 0}, "updateModifyDeviceIPResultOnTableView(long,int)", {qlonglong(9), -1});
    row("2,0", 2, 0, L{3, 2, 1, 0, 0, 0}, "updateRealPlayStatus(long,int,int)", {qlonglong(3), 2, 1});
    // The sixth value overrides the third when it carries an error: 1 and -1 give status -1,
    // whereas the row above, with 0 there, gives 1.
    row("2,0 failed", 2, 0, L{3, 2, 1, 0, 0, -1}, "updateRealPlayStatus(long,int,int)", {qlonglong(3), 2, -1});
    row("2,0 started", 2, 0, L{3, 2, 0, 0, 0, 0}, "realPlayStarted(long,int,int)", {qlonglong(3), 2, 0});
    // The status is a fixed 2 here; the third value, 5, does not show up in it.
    row("2,1", 2, 1, L{3, 2, 5, 0, 0, 0}, "updateRealPlayStatus(long,int,int)", {qlonglong(3), 2, 2});
    row("2,1 stopped", 2, 1, L{3, 2, 5, 0, 0, 0}, "realPlayStoped(long,int)", {qlonglong(3), 2});
    row("2,3", 2, 3, L{3, 2, 40, 0, 0, 1}, "closeVideoByDeviceDisConnect(long,int,int,int)", {qlonglong(3), 2, 40, 1});
    // Device and channel travel in one number, with the channel from bit 24 up: device 5, channel
    // 2 gives 5 + 2 * 16777216 = 33554437. The playback answer 3,8 packs them the same way.
    row("3,0", 3, 0, L{5, 2, 4, 0, 0, 0}, "showVideoRsp(int,long)", {4, qlonglong(5 | (2 << 24))});
    row("3,0 fisheye", 3, 0, L{5, 2, 4, 0, 0, 0}, "showFishEyeEnable(int,long,int)", {4, qlonglong(5), 2});
    row("3,1", 3, 1, L{5, 2, 4, 0, 0, 0}, "closeVideoRsp(int)", {4});
    row("3,3", 3, 3, L{5, 2, 4, 1, 0, 0}, "updateRecordStatus(long,int,int,bool)", {qlonglong(5), 2, 4, true});
    // True although the fourth value is 0: kind 4 does not read its flag from there as kind 3 does
    // in the row above.
    row("3,4", 3, 4, L{5, 2, 4, 0, 0, 0}, "updateRecordStatus(long,int,int,bool)", {qlonglong(5), 2, 4, true});
    row("3,7", 3, 7, L{5, 1280, 720, 0, 0, 0}, "resolutionChanged(int,int,int)", {5, 1280, 720});
    row("3,8", 3, 8, L{5, 2, 260, 0, 0, 0}, "openPlaybackRsp(int,long)", {260, qlonglong(5 | (2 << 24))});
    row("3,9", 3, 9, L{5, 2, 260, 0, 0, 0}, "closePlayBackRsp(int)", {260});
    row("3,15", 3, 15, L{5, 2, 0, 0, 77, 0}, "playbackStoped(bool,long,int,int)", {false, qlonglong(5), 2, 77});
    row("3,15 style", 3, 15, L{5, 2, 0, 0, 77, 0}, "emitChangedPausedStyle(bool)", {true});
    row("3,16 fast", 3, 16, L{0, 0, 4, 0, 0, 0}, "playbackFastedSpeed(int)", {4});
    row("3,16 slow", 3, 16, L{0, 0, 4, 0, 0, 0}, "playbackSlowedSpeed(int)", {4});
    row("4,1", 4, 1, L{5, 0, 42, 1, 0, 0}, "deviceConfigSaved(long,int,int,int)", {qlonglong(5), 0, 42, 1});
    row("4,1 output", 4, 1, L{5, 0, 42, 1, 0, 0}, "outputModeConfigChanged(long,int)", {qlonglong(5), 0});
    row("4,6", 4, 6, L{5, 1, 3, 0, 0, 1}, "updateFishEyeEnable(long,bool,int,int)", {qlonglong(5), true, 1, 3});
    // The sixth value moves up to second place and the rest keep their order: 5, 0, 30, 4, 0, 9
    // arrives as 5, 9, 0, 30, 4, 0.
    row("4,7 one", 4, 7, L{5, 0, 30, 4, 0, 9}, "updateDeviceUpgradeProgress(long,long,int,int,int,int)",
        {qlonglong(5), qlonglong(9), 0, 30, 4, 0});
    row("4,7 batch", 4, 7, L{5, 2, 30, 1, 0, 9}, "updateDeviceBatchUpgradeProgress(long,long,int,int,int,int)",
        {qlonglong(5), qlonglong(9), 2, 30, 1, 0});
}

void FacadeEvents::signalTable()
{
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(QList<qlonglong>, values);
    QFETCH(QByteArray, signal);
    QFETCH(QVariantList, args);
    // The "2" is the prefix the SIGNAL() macro puts before a signature. It is added by hand
    // because the name comes from the table at run time; a misspelt signature leaves the spy
    // invalid and fails on the next line.
    QSignalSpy spy(CGlobalLogic::existing(), QByteArray("2" + signal).constData());
    QVERIFY(spy.isValid());
    raise(type, kind, intptr_t(values[0]), intptr_t(values[1]), intptr_t(values[2]), intptr_t(values[3]),
          intptr_t(values[4]), intptr_t(values[5]));
    // wait() reports only emissions that happen while it runs, so the count also accepts a signal
    // that was delivered before the wait began.
    QVERIFY(spy.wait(5000) || spy.count() > 0);
    QCOMPARE(spy.count(), 1);
    const QList<QVariant> got = spy.at(0);
    QCOMPARE(got.size(), args.size());
    // Compared as numbers because the types differ between the two sides: a long argument stands
    // against a qlonglong, and a bool against true, which reads as 1.
    for (int i = 0; i < args.size(); ++i)
        QCOMPARE(got.at(i).toLongLong(), args.at(i).toLongLong());
}

void FacadeEvents::signalsArriveOnGuiThread()
{
    QThread* seen = nullptr;
    // The direct connection is the point of the test: the lambda runs on whichever thread emits.
    // An automatic connection would be queued to this object's thread and show the GUI thread even
    // for a signal emitted on the wrong one.
    const auto c = connect(CGlobalLogic::existing(), &CGlobalLogic::notifyRebootResult, this,
                           [&seen](long, int) { seen = QThread::currentThread(); }, Qt::DirectConnection);
    raise(1, 7, 1, 0, 1, 0, 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(seen != nullptr, 5000);
    QCOMPARE(seen, QCoreApplication::instance()->thread());
    // The lambda writes to a local variable, and rebootToasts raises the same signal later, so the
    // connection must not outlive this function.
    disconnect(c);
}

// No event loop runs between the first raise and the end of the inner block, so every buffer is
// already deleted when the first signal is delivered. A signal that kept the core's pointer would
// read freed memory.
void FacadeEvents::payloadsAreCopies()
{
    CGlobalLogic* f = CGlobalLogic::existing();
    QSignalSpy logs(f, &CGlobalLogic::deviceLogInfoSearch);
    QSignalSpy records(f, &CGlobalLogic::recordSearched);
    QSignalSpy shots(f, &CGlobalLogic::capturePicture);
    QSignalSpy files(f, &CGlobalLogic::updateDownloadFilesPos);
    QSignalSpy byTime(f, &CGlobalLogic::downloadByTimePosChanged);
    QSignalSpy fileState(f, &CGlobalLogic::updateDownloadFileState);
    QSignalSpy timeState(f, &CGlobalLogic::downloadByTimeState);
    QSignalSpy picture(f, &CGlobalLogic::showVideoPicture);
    {
        // Freed as soon as the callback returns: the signals must not read them.
        auto* log = new Kessa_LogInfo;
        std::memset(log, 0, sizeof *log);
        log->DeviceID = 12;
        std::strcpy(log->Info, "entry");
        raise(1, 10, 12, 0, 3, intptr_t(log), 0, 0);
        delete log;
        auto* rec = new Kessa_RecordInfo;
        // A fill pattern instead of fields: the first byte must come out as 0x5A for this record
        // and as 0 for the failed search below, which passes no record at all.
        std::memset(rec, 0x5A, sizeof *rec);
        raise(1, 12, 12, 1, 0, intptr_t(rec), 0, 0);
        delete rec;
        raise(1, 12, 12, 1, -4, 0, 0, 0);  // a failed search: an empty record
        char* path = qstrdup("/tmp/shot.bmp");
        raise(3, 2, 12, 1, 0, intptr_t(path), 0, 0);
        delete[] path;
        // 300 characters, to tell two signals apart: the file progress of 3,10 cuts the name to
        // 255, the progress by time of 3,11 carries all 300. qstrdup allocates with new[], hence
        // the delete[] below.
        char* a = qstrdup(QByteArray(300, 'a').constData());
        char* b = qstrdup("b.h264");
        raise(3, 10, 12, 1, 50, intptr_t(a), intptr_t(b), 100);
        // The two texts come out in the opposite order from 3,10: here the fifth value becomes
        // argument 3 and the fourth becomes argument 4.
        raise(3, 11, 12, 1, 60, intptr_t(a), intptr_t(b), 200);
        raise(3, 12, 12, 1, 2, intptr_t(b), 0, 0);
        raise(3, 13, 12, 1, -1, intptr_t(b), 0, 0);
        delete[] a;
        delete[] b;
        auto* bytes = new char[4]{1, 2, 3, 4};
        // The bytes have no terminator, so their length must come from the sixth value, 4. The
        // signal's order is first value, bytes, second, fifth, third: 6, the data, 1, 8, 9.
        raise(3, 23, 6, 1, 9, intptr_t(bytes), 8, 4);
        delete[] bytes;
    }
    // The picture was raised last and events are delivered in order, so once it is here the others
    // are too and can be checked without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(picture.count(), 1, 5000);
    QCOMPARE(logs.count(), 1);
    const auto log = logs.at(0).at(0).value<Kessa_LogInfo>();
    QCOMPARE(log.DeviceID, 12);
    QCOMPARE(QByteArray(log.Info), QByteArray("entry"));
    QCOMPARE(logs.at(0).at(1).toInt(), 3);
    QCOMPARE(records.count(), 2);
    const auto rec = records.at(0).at(2).value<Kessa_RecordInfo>();
    QCOMPARE(reinterpret_cast<const uchar*>(&rec)[0], uchar(0x5A));
    const auto empty = records.at(1).at(2).value<Kessa_RecordInfo>();
    QCOMPARE(reinterpret_cast<const uchar*>(&empty)[0], uchar(0));
    QCOMPARE(records.at(1).at(3).toInt(), -4);
    QCOMPARE(shots.count(), 1);
    QCOMPARE(shots.at(0).at(3).toString(), QStringLiteral("/tmp/shot.bmp"));
    QCOMPARE(files.count(), 1);
    QCOMPARE(files.at(0).at(3).toByteArray(), QByteArray(255, 'a'));  // at most 255 characters
    QCOMPARE(files.at(0).at(4).toByteArray(), QByteArray("b.h264"));
    QCOMPARE(files.at(0).at(5).toLongLong(), 100);
    QCOMPARE(byTime.at(0).at(3).toString(), QStringLiteral("b.h264"));
    QCOMPARE(byTime.at(0).at(4).toString().size(), 300);
    QCOMPARE(fileState.at(0).at(2).toString(), QStringLiteral("b.h264"));
    QCOMPARE(timeState.at(0).at(2).toString(), QStringLiteral("b.h264"));
    QCOMPARE(picture.at(0).at(1).toByteArray(), QByteArray("\x01\x02\x03\x04", 4));
    QCOMPARE(picture.at(0).at(0).toInt(), 6);
    QCOMPARE(picture.at(0).at(2).toInt(), 1);
    QCOMPARE(picture.at(0).at(3).toInt(), 8);
    QCOMPARE(picture.at(0).at(4).toInt(), 9);
}

void FacadeEvents::captureWithoutPathIsToasted()
{
    QSignalSpy shots(CGlobalLogic::existing(), &CGlobalLogic::capturePicture);
    QSignalSpy config(CGlobalLogic::existing(), &CGlobalLogic::capturePictureByDeviceConfig);
    // The fourth value, which holds the path, is 0. The facade answers with a toast and emits
    // neither of the two capture signals.
    raise(3, 2, 1, 0, 0, 0, 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("Capture Failed!"), 5000);
    QCOMPARE(shots.count() + config.count(), 0);
    // Kinds 1 and 0 of type 7 both show their text as it is. String literals outlive the event, so
    // these steps check the toast and not the copying.
    raise(7, 1, 0, 0, 0, intptr_t("plain message"), 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("plain message"), 5000);
    raise(7, 0, 0, 0, 0, intptr_t("database is locked"), 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("database is locked"), 5000);
}

void FacadeEvents::tourEventNeedsTourPage()
{
    CGlobalLogic* f = CGlobalLogic::existing();
    QSignalSpy spy(f, &CGlobalLogic::tourChangeWindowMode);
    // An absent signal can't be waited for, so a second event serves as marker. Once closeVideoRsp
    // has arrived the tour event has been handled, and a count of 0 means it was dropped, not that
    // it is late.
    QSignalSpy marker(f, &CGlobalLogic::closeVideoRsp);
    raise(3, 17, 0, 0, 9, 0, 0, 0);
    raise(3, 1, 0, 0, 1, 0, 0, 0);  // delivered after the tour event: order holds
    QVERIFY(marker.wait(5000));
    QCOMPARE(spy.count(), 0);
    QObject page;
    f->tourPage = &page;
    raise(3, 17, 0, 0, 9, 0, 0, 0);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.at(0).at(0).toInt(), 9);
    // Reset before `page` goes out of scope, which also leaves the following tests without a tour
    // page.
    f->tourPage = nullptr;
}

void FacadeEvents::alarmGate_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("gate");
    QTest::addColumn<bool>("shown");
    for (int kind : {0, 1, 2, 3, 4, 5}) {
        for (bool gate : {false, true}) {
            // Kinds 0, 1, 2 and 4 have a setting of their own, so 4 of the 12 rows expect a
            // signal. Kinds 3 and 5 match none of the setters in alarmGate, so both their rows run
            // with all four settings off.
            const bool known = kind == 0 || kind == 1 || kind == 2 || kind == 4;
            QTest::addRow("kind %d gate %d", kind, int(gate)) << kind << gate << (known && gate);
        }
    }
}

void FacadeEvents::alarmGate()
{
    QFETCH(int, kind);
    QFETCH(bool, gate);
    QFETCH(bool, shown);
    // At most one setting is on, the one that belongs to the kind, so an alarm checked against the
    // wrong setting would be lost and fail its row. All four are written each time, which clears
    // what the previous row left.
    CMainIni::setVideoLoss(kind == 0 && gate);
    CMainIni::setIOAlarm(kind == 1 && gate);
    CMainIni::setMotionDetect(kind == 2 && gate);
    CMainIni::setBlindDetect(kind == 4 && gate);
    CGlobalLogic* f = CGlobalLogic::existing();
    QSignalSpy spy(f, &CGlobalLogic::alarmInfo);
    QSignalSpy marker(f, &CGlobalLogic::closeVideoRsp);
    // Built in local time and sent as seconds since the epoch. The fields checked below are local
    // time again, so the result does not depend on the machine's time zone.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    raise(8, kind, 21, 3, intptr_t(when.toSecsSinceEpoch()), 1, 0, 0);
    raise(3, 1, 0, 0, 1, 0, 0, 0);
    QVERIFY(marker.wait(5000));
    QCOMPARE(spy.count(), shown ? 1 : 0);
    // Without a signal there is no first entry, and at(0) below would be out of range.
    if (!shown)
        return;
    const auto info = spy.at(0).at(0).value<Kessa_LogInfo>();
    QCOMPARE(info.LogType, 1);
    QCOMPARE(info.Type, kind);
    QCOMPARE(info.Year, 2026);
    QCOMPARE(info.Month, 3);
    QCOMPARE(info.Day, 4);
    QCOMPARE(info.Hour, 5);
    QCOMPARE(info.Minute, 6);
    QCOMPARE(info.Second, 7);
    QCOMPARE(info.DeviceID, 21);
    QCOMPARE(info.Channel, 3);
    // None of the event's values is -1: the facade fills this field itself.
    QCOMPARE(info.Count, -1);
    QCOMPARE(info.Status, 1);
}

void FacadeEvents::playbackLogStates()
{
    struct Step {
        // 0 stands for the position callback, which is a function of its own and not an event;
        // other numbers are kinds of type 3.
        int kind;
        // Passed as the sixth event value. Starting from state 0, a 1 leads to state 1 (device)
        // and a 0 to state 2 (local).
        int extra;
        long position;  // for the position callback (kind 0)
        int expect;
    };
    // 3,14 / 3,15: none -> device (1), extra 0 -> local (2); end of a device
    // playback goes back to none, a local one stays local.
    const Step steps[] = {{14, 1, 0, 1}, {0, 0, -1, 0}, {15, 0, 0, 2}, {0, 0, -1, 2}, {0, 0, 5, 2},
                          {14, 1, 0, 2}};
    CGlobalLogic* f = CGlobalLogic::existing();
    // The 3,15 rows of signalTable ran on this same facade with a sixth value of 0 and so left it
    // in state 2. From there the first step would stay at 2, as the last step shows, instead of
    // reaching 1.
    f->playbackLogState = 0;
    QSignalSpy pos(f, &CGlobalLogic::playbackTimePos);
    QSignalSpy marker(f, &CGlobalLogic::closeVideoRsp);
    for (const Step& s : steps) {
        if (s.kind == 0) {
            std::thread t([&] { CGlobalLogic::onPlayPosition(3, s.position, 10, 0, f); });
            t.join();
        } else {
            raise(3, s.kind, 5, 1, 0, 0, 0, s.extra);
        }
        // The state changes when the event is delivered, not when it is raised, so each step waits
        // for its marker before the state is read.
        raise(3, 1, 0, 0, 1, 0, 0, 0);
        QVERIFY(marker.wait(5000));
        QCOMPARE(f->playbackLogState, s.expect);
    }
    // Each of the three position steps emits, whatever the state was (1, 2 and 2), and the end
    // value -1 is handed on unchanged.
    QCOMPARE(pos.count(), 3);
    QCOMPARE(pos.at(0).at(1).toLongLong(), -1);
}

void FacadeEvents::rebootToasts()
{
    raise(1, 7, 1, 0, 1, 0, 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("Reboot device success"), 5000);
    // A negative result is shown with its reason after the comma; only the success text stands
    // alone.
    raise(1, 7, 1, 0, -4, 0, 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("Reboot error,Timeout"), 5000);
}

void FacadeEvents::nothingArrivesAfterUnInstance()
{
    int arrived = 0;
    // A plain counter, since it is still read after the facade is gone. The connection ends with
    // the facade, so the reference to the local variable is not used later.
    connect(CGlobalLogic::existing(), &CGlobalLogic::closeVideoRsp, this, [&arrived](int) { ++arrived; });
    raise(3, 1, 0, 0, 1, 0, 0, 0);  // queued, not yet delivered
    CGlobalLogic::UnInstance();
    // Gives a queued event that survived the shutdown the chance to arrive; without running the
    // loop the count would be 0 in any case.
    QCoreApplication::processEvents();
    QTest::qWait(50);
    QCOMPARE(arrived, 0);
    QVERIFY(CGlobalLogic::existing() == nullptr);
    QVERIFY(CGlobalLogic::Instance());  // and a new facade initialises the core again
    // The new facade is another object, so it needs a new spy; connections to the old one do not
    // carry over.
    QSignalSpy spy(CGlobalLogic::existing(), &CGlobalLogic::closeVideoRsp);
    raise(3, 1, 0, 0, 1, 0, 0, 0);
    QVERIFY(spy.wait(5000));
}

// Texts are compared letter for letter, spelling included. Codes without an entry (-23, -38) get
// the general text, and upgrade codes have a table of their own with its own general text, which 0
// and 7 both reach.
void FacadeEvents::errorTexts()
{
    QCOMPARE(CGlobalLogic::errorString(1), QStringLiteral("Success"));
    QCOMPARE(CGlobalLogic::errorString(-12), QStringLiteral("Device Name Is Exist"));
    QCOMPARE(CGlobalLogic::errorString(-28), QStringLiteral("In BlackList"));
    QCOMPARE(CGlobalLogic::errorString(-100), QStringLiteral("Success,Take effect affter reboot device"));
    QCOMPARE(CGlobalLogic::errorString(-23), QStringLiteral("Unknow Error"));
    QCOMPARE(CGlobalLogic::errorString(-38), QStringLiteral("Unknow Error"));
    QCOMPARE(CGlobalLogic::upgradeErrorString(0), QStringLiteral("Unkown error"));
    QCOMPARE(CGlobalLogic::upgradeErrorString(-11811), QStringLiteral("Invalid wifi drive"));
    QCOMPARE(CGlobalLogic::upgradeErrorString(-2), QStringLiteral("Device is not existing"));
    QCOMPARE(CGlobalLogic::upgradeErrorString(7), QStringLiteral("Unkown error"));
}

void FacadeEvents::ipv6Helpers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("hex");  // empty: fails
    QTest::newRow("fe80::1") << QByteArray("fe80::1") << QByteArray("fe80" + QByteArray(27, '0') + "1");
    QTest::newRow("::1") << QByteArray("::1") << QByteArray(QByteArray(31, '0') + "1");
    QTest::newRow("::") << QByteArray("::") << QByteArray();  // shorter than 3
    QTest::newRow("fe80::") << QByteArray("fe80::") << QByteArray("fe80" + QByteArray(28, '0'));
    // Each group is padded to four digits: db8 becomes 0db8 and 2 becomes 0002, which makes 8 * 4
    // = 32 digits. In the rows above, "::" stands for as many zeros as are missing.
    QTest::newRow("full") << QByteArray("2001:db8:0:0:0:0:2:1") << QByteArray("20010db8000000000000000000020001");
    QTest::newRow("three groups") << QByteArray("1:2:3") << QByteArray();
    QTest::newRow("two ::") << QByteArray("1::2::3") << QByteArray();
    QTest::newRow("group of 5") << QByteArray("12345::1") << QByteArray();
    QTest::newRow("bad char") << QByteArray("fe80::g") << QByteArray();
    QTest::newRow("single colon start") << QByteArray(":1:2:3:4:5:6:7") << QByteArray();
    QTest::newRow("single colon end") << QByteArray("1:2:3:4:5:6:7:") << QByteArray();
    QTest::newRow("nine groups") << QByteArray("1:2:3:4:5:6:7:8:9") << QByteArray();
    // The longest form in hex groups has 8 * 4 digits and 7 colons, 39 characters; this is one
    // more.
    QTest::newRow("too long") << QByteArray(40, '1') << QByteArray();
}

void FacadeEvents::ipv6Helpers()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, hex);
    // Room for 32 digits and the terminator. The fill of 'x' makes a position that was never
    // written show up in the comparison. After a failure only the null result is checked, so
    // nothing is promised about the buffer then.
    char out[33];
    std::memset(out, 'x', sizeof out);
    const char* result = CGlobalLogic::ipv6ToHex(out, text.constData());
    if (hex.isEmpty()) {
        QVERIFY(result == nullptr);
    } else {
        QVERIFY(result != nullptr);
        QCOMPARE(QByteArray(out), hex);
    }
}

void FacadeEvents::prefixBits()
{
    // Works on hex digits, four bits each: "fe" matches for 8 bits, then 8 (1000) and 9 (1001)
    // share three more, 11 in all. With unequal lengths it stops at the shorter text, so "ab" and
    // "a" give 4.
    QCOMPARE(CGlobalLogic::commonPrefixBits("fe80", "fe90"), 11);
    const QByteArray a(32, 'f');
    QCOMPARE(CGlobalLogic::commonPrefixBits(a.constData(), a.constData()), 128);
    QCOMPARE(CGlobalLogic::commonPrefixBits("0", "8"), 0);
    QCOMPARE(CGlobalLogic::commonPrefixBits("ab", "a"), 4);
}

void FacadeEvents::deviceStates()
{
    CGlobalData* d = CGlobalData::Instance();
    auto* first = new sDeviceState{1, 40, 0};
    // The store takes over the pointer itself: the lookup below returns the same address, and the
    // test deletes neither object. The second member, 40, is the key, so the next add is refused
    // although its other values differ.
    QVERIFY(d->addDeviceState(first));
    QVERIFY(!d->addDeviceState(new sDeviceState{2, 40, 1}));  // refused and freed
    QCOMPARE(d->findDeviceState(40), first);
    QCOMPARE(d->findDeviceState(40)->vendorType, 1);
    d->removeDeviceState(40);
    QVERIFY(d->findDeviceState(40) == nullptr);
}

void FacadeEvents::previewXmlRoundTrip()
{
    QTemporaryDir user;
    // Drops the previews and pages that earlier tests may have left, since the counts below are
    // exact.
    CGlobalData::UnInstance();
    CGlobalData* d = CGlobalData::Instance();
    d->setLivePageOpen(0, true);
    d->setLivePageOpen(2, true);
    d->setLivePageWindowMode(0, 4);
    d->setLivePageWindowMode(2, 9);
    // The arguments are device, channel, window, stream, record and audio. The page follows from
    // the window, 64 to a page: window 3 is on page 0, 130 on page 2 and 70 on page 1.
    d->addPreview(7, 0, 3, 1, false, false);
    d->addPreview(8, 2, 130, 0, false, false);
    d->addPreview(9, 0, 70, 0, false, false);  // page 1 is not open: lost
    d->savePreviewXml(user.path());
    QFile file(user.filePath(QStringLiteral("preview.xml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\"?>"));
    QCOMPARE(xml.count("<page "), 2);
    QCOMPARE(xml.count("<Monitor "), 2);
    QVERIFY(xml.contains("<page PageNo=\"0\" WndCount=\"4\" Detach=\"0\" Actived=\"0\">"));
    QVERIFY(xml.contains("<Monitor WndNo=\"3\" DeviceID=\"7\" Channel=\"0\" Stream=\"1\" Record=\"0\" Audio=\"0\"/>"));
    // The positions prove the nesting: window 3 is written before page 2 begins, and window 130
    // after it.
    QVERIFY(xml.indexOf("WndNo=\"3\"") < xml.indexOf("PageNo=\"2\""));
    QVERIFY(xml.indexOf("PageNo=\"2\"") < xml.indexOf("WndNo=\"130\""));

    const auto pages = d->loadPreviewXml(user.path());
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.at(1), qMakePair(2, 9));
    d->loadPreviewXml(user.path());  // twice: the windows twice
    QCOMPARE(d->resumeCount(), 4);
    int window = -1, stream = -1;
    // Looked up by device and channel. Taking a window removes it, so of the two copies of device
    // 7 one stays and the count goes from 4 to 3.
    QVERIFY(d->takeResumeWindow(7, 0, &window, &stream));
    QCOMPARE(window, 3);
    QCOMPARE(stream, 1);
    QCOMPARE(d->resumeCount(), 3);  // only the first match
    QVERIFY(!d->takeResumeWindow(9, 0, &window, &stream));
}

void FacadeEvents::previewXmlSkipsBadPagesAndWindows()
{
    QTemporaryDir user;
    QFile file(user.filePath(QStringLiteral("preview.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><preview>"
               "<page PageNo=\"5\" WndCount=\"4\"><Monitor WndNo=\"320\" DeviceID=\"1\"/></page>"
               "<page PageNo=\"-1\"><Monitor WndNo=\"1\" DeviceID=\"1\"/></page>"
               "<page PageNo=\"1\" WndCount=\"16\"><Monitor WndNo=\"3\" DeviceID=\"1\"/>"
               "<Monitor WndNo=\"65\" DeviceID=\"4294967295\" Channel=\"2\" Stream=\"1\" Record=\"1\"/></page>"
               "</preview>");
    // Closed before loading, so that the buffered text is really in the file.
    file.close();
    CGlobalData::UnInstance();
    CGlobalData* d = CGlobalData::Instance();
    const auto pages = d->loadPreviewXml(user.path());
    // Page 5 and page -1 are dropped together with their windows. Page 1 holds windows 64 to 127,
    // so its window 3 is skipped and only 65 is left to resume.
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.at(0), qMakePair(1, 16));
    QCOMPARE(d->resumeCount(), 1);
    int window = -1, stream = -1;
    // The id is the largest 32-bit unsigned number, so it must not be read as a signed int. The
    // cast gives the key whatever value it has in a long on this platform.
    QVERIFY(d->takeResumeWindow(long(4294967295UL), 2, &window, &stream));
    QCOMPARE(window, 65);
    QVERIFY(d->loadPreviewXml(user.filePath(QStringLiteral("missing"))).isEmpty());
}

void FacadeEvents::upgradeProgress()
{
    CLoadingWidget w;
    w.resize(300, 200);
    QSignalSpy shown(&w, &CLoadingWidget::showUpgrading);
    QSignalSpy hidden(&w, &CLoadingWidget::hideUpgrading);
    w.showUpgradeProgress(999, 0, 0, 0, 5, 0);
    QCOMPARE(w.upgradeLabel()->text(), QStringLiteral("Upgrading"));
    // The bar runs from 1 to 99 in state 5, so the progress of 0 passed above shows as 1. States 3
    // and 4 need the range up to 100 and show their value as it is.
    QCOMPARE(w.upgradeBar()->minimum(), 1);
    QCOMPARE(w.upgradeBar()->maximum(), 99);
    QCOMPARE(w.upgradeBar()->value(), 1);
    QCOMPARE(shown.count(), 1);
    w.showUpgradeProgress(999, 0, 0, 100, 3, 0);
    QCOMPARE(w.upgradeLabel()->text(), QStringLiteral("Downloading"));
    QCOMPARE(w.upgradeBar()->value(), 100);
    w.showUpgradeProgress(999, 0, 0, 40, 4, 0);
    QCOMPARE(w.upgradeLabel()->text(), QStringLiteral("SendData"));
    QCOMPARE(w.upgradeBar()->maximum(), 100);
    for (int state : {2, 6, -1})
        w.showUpgradeProgress(999, 0, 0, 7, state, 0);
    // Only states 5, 3 and 4 announced themselves. The unknown states 2, 6 and -1 change nothing,
    // so the bar stays at 40 and never shows their 7.
    QCOMPARE(shown.count(), 3);
    QCOMPARE(w.upgradeBar()->value(), 40);
    // The end of the upgrade must be handled on a disabled widget too: toast, signal and hidden
    // overlay are all expected below. The calls are direct, so nothing has to be waited for.
    w.setEnabled(false);
    w.showUpgradeProgress(999, 0, 0, 0, 1, 0);  // unknown device: empty address
    QCOMPARE(toastText(), QStringLiteral("Device: Upgrade Success"));
    QCOMPARE(hidden.count(), 1);
    QVERIFY(w.overlay()->isHidden());
    w.showUpgradeProgress(999, 0, 0, 0, 0, 0);
    QCOMPARE(toastText(), QStringLiteral("Device: Upgrade Failed"));
}

// Makes the application object and runs the slots; the widgets and the message box need it to
// exist first.
QTEST_MAIN(FacadeEvents)
#include "test_facade_events.moc"
