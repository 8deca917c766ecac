// Against the real core and the device simulator, under an Xvfb of its own:
// the login row of logs.db, alarms from a simulated recorder through the
// gate to the log, the alarm list signal and the sound player, automatic
// capture of two panes of one device, and the update check against the
// cloud stand-in's answers with the updater it starts.
#include "CAppVersionInfo.h"
#include "CAutoCapture.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CSqlLogManager.h"
#include "store/CIniStore.h"

#include <DevSim.h>
#include <Nimbrel.h>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstring>

namespace {

// The folder of the test program. initTestCase hands it to CMainIni, so the files the tests write
// here (version.txt, nimbrel.json, the updater script) and the user's logs.db share one root.
QString app()
{
    return QCoreApplication::applicationDirPath();
}

// Collects what the log manager emits for one table. The lambda has no context object, so it runs
// inside the emit, and the list holds the rows emitted before backupLogInfo returns. Without a
// manager the list is empty, which lets the polling checks simply try again.
QList<Kessa_LogInfo> rows(int table, int subType = 0)
{
    QList<Kessa_LogInfo> out;
    CSqlLogManager* m = CSqlLogManager::existing();
    if (!m)
        return out;
    auto c = QObject::connect(m, &CSqlLogManager::emitGetBackupLogInfo, [&out](Kessa_LogInfo r, int) { out << r; });
    // A day on both sides of now, so that a row written moments ago lies well inside the range.
    const QDateTime now = QDateTime::currentDateTime();
    m->backupLogInfo(now.addDays(-1), now.addDays(1), table, subType, -1);
    // The lambda refers to the local list and must not stay connected after the return.
    QObject::disconnect(c);
    return out;
}

// Counts the rows of table 1 over the whole range, not since the last call. A caller therefore
// needs a channel of its own or a count taken beforehand.
int alarmRowsOn(long device, int channel)
{
    int n = 0;
    for (const Kessa_LogInfo& r : rows(1))
        n += r.DeviceID == device && r.Channel == channel ? 1 : 0;
    return n;
}

// Kind 3 has no switch and falls to the default, so the case loop can pass it like the others
// without changing a setting.
void setGate(int kind, bool on)
{
    switch (kind) {
    case 0: CMainIni::setVideoLoss(on); break;
    case 1: CMainIni::setIOAlarm(on); break;
    case 2: CMainIni::setMotionDetect(on); break;
    case 4: CMainIni::setBlindDetect(on); break;
    default: break;
    }
}

void setSound(int kind, bool on)
{
    switch (kind) {
    case 0: CMainIni::setSoundVL(on); break;
    case 1: CMainIni::setSoundIOAlarm(on); break;
    case 2: CMainIni::setSoundMD(on); break;
    case 4: CMainIni::setSoundBD(on); break;
    default: break;
    }
}

// The maker's event codes of the alarm kinds the gate knows, and of kind 3.
int codeOf(int kind)
{
    switch (kind) {
    case 0: return 5;
    case 1: return 1;
    case 2: return 4;
    case 4: return 6;
    default: return 25;
    }
}

// True when the file opened and took the whole text. The file closes on return, so a reader
// started afterwards finds all of it.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

bool loadCloudAnswer(int result, const QString& version, const QString& url)
{
    const QJsonObject update{{"result", result}, {"version", version}, {"url", url}, {"notes", "Fixes"}};
    const QString path = app() + QStringLiteral("/nimbrel.json");
    return writeText(path, QJsonDocument(QJsonObject{{"accounts", QJsonArray()}, {"update", update}}).toJson()) &&
           ZephCloudSim_Load(path.toLocal8Bit().constData()) == 1;
}

// Two sections, the program's and Calendo's, with different version numbers so that a mix-up
// shows. The updatable flag is the one part that varies.
bool writeVersionFile(bool updatable)
{
    return writeText(app() + QStringLiteral("/version.txt"),
                     QByteArray("[info]\nversion=V3.1.2.7.9\nreleasedate=20261201\nappname=Norla\nupdatable=") +
                         (updatable ? "true" : "false") + "\n[CalendoInfo]\nversion=V1.0.0.0.4\nappname=Calendo\n");
}

// An https address on the host that updateCheckAnswers puts into the configuration. The refused
// addresses there differ from it in scheme or host, or are empty.
const char kUpdateUrl[] = "https://updates.example.org/norla-3.20.5.9.bin";

} // namespace

// Qt Test runs the slots in the order they are declared, and they build on each other: the login
// opens the stores the alarm test reads, and updateCheckAnswers leaves the update host and an
// updatable version file for updaterGetsItsArguments.
class LogsCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loginRowOnceTheStoresLoaded();
    void alarmsFromTheSimulator();
    void pictureNames();
    void automaticCaptureOfTwoPanes();
    void updateCheckAnswers();
    void updaterGetsItsArguments();

private:
    // Returns the core's device id, which is positive. Otherwise -1 when the simulator did not
    // take the device, the core's own result when the core did not, and -2 when the connection or
    // the channel count did not come in time.
    int addSimulated(const char* name, const char* address, int channels);

    // Set by initTestCase and not owned here; it is invalid once cleanupTestCase has called
    // UnInstance.
    CGlobalLogic* f = nullptr;
};

int LogsCore::addSimulated(const char* name, const char* address, int channels)
{
    devsim::DeviceProfile profile;
    profile.name = name;
    profile.address = address;
    profile.analog = channels;
    if (devsim::Simulator::instance().addDevice(profile) <= 0)
        return -1;
    // The spy stands before addDevice, so a connection reported quickly is not missed.
    QSignalSpy connected(f, &CGlobalLogic::deviceConnected);
    const int id = f->addDevice(0, 0, QString::fromLatin1(address), 34567, QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QString::fromUtf8(name), 0);
    if (id <= 0)
        return id;
    Kessa_DeviceInfo rec;
    // Two waits, up to 30 s each: first the signal with this id, then a record whose analog and
    // digital channels add up to the number asked for. Callers can then use channels up to the
    // last one.
    if (!QTest::qWaitFor([&] { return connected.contains(QVariantList{QVariant::fromValue(long(id))}); }, 30000) ||
        !QTest::qWaitFor(
            [&] { return f->getDeviceInfo(id, &rec) >= 1 && rec.AnalogChan + rec.DigitalChan == channels; }, 30000))
        return -2;
    return id;
}

// The folders are set before the first CGlobalLogic instance and the login. When a check fails
// here, Qt Test runs none of the test functions.
void LogsCore::initTestCase()
{
    CMainIni::setApplicationFolder(app());
    CGlobalData::Instance()->setSoundPath(QStringLiteral(KESSA_SOUND_FOLDER));
    f = CGlobalLogic::Instance(0);
    QCOMPARE(f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()), 1);
}

// The capture and version objects go before CGlobalLogic, and CGlobalData goes last. The update
// tests drop CAppVersionInfo themselves, but a failed check returns early and leaves it to this
// function.
void LogsCore::cleanupTestCase()
{
    CAutoCapture::UnInstance();
    CAppVersionInfo::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
}

void LogsCore::loginRowOnceTheStoresLoaded()
{
    // The core reports the user's stores loaded; the login row then
    // reaches the user's file, once.
    QTRY_VERIFY_WITH_TIMEOUT(CSqlLogManager::existing() && CSqlLogManager::existing()->isOpened(), 30000);
    QCOMPARE(CSqlLogManager::existing()->file(), app() + QStringLiteral("/data/users/admin/logs.db"));
    // The row is written after the store opens, so the count is polled. Device and channel are -1
    // because a login belongs to no device.
    QTRY_COMPARE_WITH_TIMEOUT(rows(0, 1).size(), 1, 10000);
    const Kessa_LogInfo login = rows(0, 1).at(0);
    QCOMPARE(login.DeviceID, -1);
    QCOMPARE(login.Channel, -1);
    QVERIFY(QFile::exists(app() + QStringLiteral("/data/users/admin/logs.db")));
}

// Runs 20 cases: five kinds, each with gate and sound off and on. Every case has its own channel,
// 0 to 19, so its row count starts at zero; channel 31 is kept for the alarm that marks the end of
// a case.
void LogsCore::alarmsFromTheSimulator()
{
    const int id = addSimulated("Alarm Recorder", "127.0.0.42", 32);
    QVERIFY2(id > 0, qPrintable(QString::number(id)));
    // The simulator has its own id for the device. Alarms are injected with simId, while signals
    // and log rows carry the core's id.
    const int simId = devsim::Simulator::instance().findDevice(devsim::Family::Maker, "127.0.0.42", 34567);
    QVERIFY(simId > 0);
    QSoundEffect* player = f->alarmSoundPlayer();
    QCOMPARE(f->alarmSoundPlayer(), player);  // one player
    for (int kind : {0, 1, 2, 4}) {
        setGate(kind, false);
        setSound(kind, false);
    }
    QSignalSpy alarms(f, &CGlobalLogic::alarmInfo);
    // Counts the channel 31 alarms since the spy was last cleared.
    auto sentinelsSeen = [&alarms]() {
        int n = 0;
        for (const QList<QVariant>& a : alarms)
            n += a.at(0).value<Kessa_LogInfo>().Channel == 31 ? 1 : 0;
        return n;
    };
    // The device listens for alarms shortly after its login: until then an
    // alarm goes nowhere.
    setGate(1, true);
    // Injects again every half second until one alarm comes through. Several may have been sent by
    // then, which is why the row check below accepts one or more.
    QVERIFY(QTest::qWaitFor(
        [&] {
            devsim::Simulator::instance().injectAlarm(simId, 31, codeOf(1), true);
            return QTest::qWaitFor([&] { return sentinelsSeen() > 0; }, 500);
        },
        30000));
    QTRY_VERIFY_WITH_TIMEOUT(alarmRowsOn(id, 31) >= 1, 10000);
    // Gives events already queued a turn before the first case clears the spy.
    QTest::qWait(0);

    int channel = 0;
    for (int kind : {0, 1, 2, 4, 3}) {
        for (bool gate : {false, true}) {
            for (bool sound : {false, true}) {
                const QByteArray what = QStringLiteral("kind %1 gate %2 sound %3").arg(kind).arg(gate).arg(sound).toLatin1();
                // The case's flags; an alarm of another kind, always shown and
                // silent, follows on channel 31 and tells when the case is done.
                const int sentinel = kind == 1 ? 0 : 1;
                // Closes what the previous case opened, so that the case's own kind and the marker
                // are the only ones let through.
                for (int k : {0, 1, 2, 4}) {
                    setGate(k, false);
                    setSound(k, false);
                }
                setGate(kind, gate);
                setSound(kind, sound);
                // The marker's gate opens but its sound stays off from the loop above; otherwise
                // it would replace the sound source the case is checked for.
                setGate(sentinel, true);
                // Empties the source, so that a sound set by an earlier case cannot pass for this
                // one's.
                player->setSource(QUrl());
                alarms.clear();
                // Taken before the injections: channel 31 gathers rows across the cases, so the
                // wait below looks for one more than this.
                const int sentinelRows = alarmRowsOn(id, 31);
                // The case's alarm goes first and the marker second. Once the marker has been both
                // signalled and logged, a missing case alarm counts as held back, with no fixed
                // waiting time.
                devsim::Simulator::instance().injectAlarm(simId, channel, codeOf(kind), true);
                devsim::Simulator::instance().injectAlarm(simId, 31, codeOf(sentinel), true);
                QVERIFY2(QTest::qWaitFor([&] { return sentinelsSeen() == 1; }, 20000), what);
                QTRY_VERIFY2_WITH_TIMEOUT(alarmRowsOn(id, 31) == sentinelRows + 1, what, 10000);

                // Kind 3 stays hidden even with gate true, as no gate setting exists for it.
                const bool shown = gate && kind != 3;
                int forCase = 0;
                for (const QList<QVariant>& a : alarms) {
                    const auto r = a.at(0).value<Kessa_LogInfo>();
                    if (r.Channel != channel)
                        continue;
                    ++forCase;
                    QCOMPARE(r.LogType, 1);
                    QCOMPARE(r.Type, kind);
                    QCOMPARE(long(r.DeviceID), long(id));
                    QCOMPARE(r.Status, 0);   // a start
                }
                // Kind 2 with the gate on and sound off is channel 10: it expects one signal, no
                // row and an empty source. Kind 0 with both on is channel 3: one signal, one row
                // and its sound file.
                QVERIFY2(forCase == (shown ? 1 : 0), what);
                // Motion alarms are never logged.
                QVERIFY2(alarmRowsOn(id, channel) == (shown && kind != 2 ? 1 : 0), what);
                const QUrl expected = shown && sound
                                          ? QUrl::fromLocalFile(QStringLiteral(KESSA_SOUND_FOLDER "/") +
                                                                CGlobalLogic::alarmSoundFile(kind))
                                          : QUrl();
                QVERIFY2(player->source() == expected, what + " " + player->source().toString().toLatin1());
                // Moves on for hidden cases too, so that no channel is used twice.
                ++channel;
            }
        }
    }
    QVERIFY(f->removeDevice(id) >= 0);
}

// Control characters must go before the leading dots are stripped: "..\x01.y" then becomes "...y"
// and ends as "y", where the other order would leave ".y". Dots inside a name stay, and a name of
// dots alone gives an empty one.
void LogsCore::pictureNames()
{
    struct Case {
        QString name;
        QString folder;
    };
    const QList<Case> cases = {{"DVR", "DVR"},           {"../Yard", "Yard"},   {"a/b\\c", "abc"},
                               {"..\x01.y", "y"},        {"a..b", "a..b"},     {"...", ""},
                               {QString::fromUtf8("\xe5\x89\x8d\xe9\x97\xa8\n"), QString::fromUtf8("\xe5\x89\x8d\xe9\x97\xa8")}};
    const QDateTime when(QDate(2026, 12, 19), QTime(8, 9, 10, 11));
    for (const Case& c : cases) {
        QCOMPARE(CAutoCapture::safeDeviceName(c.name), c.folder);
        // Channel 0 gives the suffix _1, and 08:09:10.011 on 19 December 2026 gives
        // 20261219080910011, milliseconds in the last three digits.
        QCOMPARE(CAutoCapture::picturePath(QStringLiteral("/c"), c.name, 0, when),
                 QStringLiteral("/c/%1_1/20261219080910011.bmp").arg(c.folder));
    }
}

void LogsCore::automaticCaptureOfTwoPanes()
{
    QTemporaryDir root;
    // One level below the temporary root, so that a picture escaping through the "../" of the
    // device name would land beside it and be found by the check of the root.
    const QString capture = root.filePath(QStringLiteral("capture"));
    QVERIFY(QDir().mkpath(capture));
    QCOMPARE(Kessa_Client_SetCapturePath(capture.toLocal8Bit().constData()), 1);
    const int id = addSimulated("../Yard", "127.0.0.43", 2);
    QVERIFY2(id > 0, qPrintable(QString::number(id)));

    QWidget top;
    auto* grid = new QGridLayout(&top);
    QWidget* panes[2];
    // The core draws into these windows by their native id. Qt's own background and updates are
    // switched off so that it does not paint over the video.
    for (int i = 0; i < 2; ++i) {
        panes[i] = new QWidget(&top);
        panes[i]->setAttribute(Qt::WA_NativeWindow);
        panes[i]->setAttribute(Qt::WA_PaintOnScreen);
        panes[i]->setAttribute(Qt::WA_NoSystemBackground);
        panes[i]->setUpdatesEnabled(false);
        panes[i]->setMinimumSize(320, 180);
        grid->addWidget(panes[i], 0, i);
    }
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    // Pane, window number and channel share one index, so the folder Yard_1 belongs to pane 0 and
    // Yard_2 to pane 1.
    for (int i = 0; i < 2; ++i) {
        f->createPlayWindow(i, uintptr_t(panes[i]->winId()), 0);
        QVERIFY(f->startPreview(id, i, i, 0) >= 1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(f->isWindowPlaying(0) && f->isWindowPlaying(1), 20000);

    CAutoCapture* autoCapture = CAutoCapture::Instance();
    QCOMPARE(CAutoCapture::Instance(), autoCapture);
    QVERIFY(!autoCapture->isRunning());
    autoCapture->onAutoCapture(true, 1);
    QVERIFY(autoCapture->isRunning());
    QCOMPARE(QDir(capture).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());  // not at once

    // Seventeen digits are year, month, day, hour, minute, second and milliseconds: 4+2+2+2+2+2+3.
    // Files named otherwise are not counted.
    const QRegularExpression name(QStringLiteral("^\\d{17}\\.bmp$"));
    auto pictures = [&](const QString& folder) {
        QStringList out;
        for (const QString& file : QDir(capture + QLatin1Char('/') + folder).entryList(QDir::Files, QDir::Name))
            if (name.match(file).hasMatch())
                out << file;
        return out;
    };
    // At least two pictures of each pane are needed to see them alternate.
    QTRY_VERIFY_WITH_TIMEOUT(pictures(QStringLiteral("Yard_1")).size() >= 2 && pictures(QStringLiteral("Yard_2")).size() >= 2,
                             30000);
    // Stopped before the folders are read for the order.
    autoCapture->onAutoCapture(false, 0);
    QVERIFY(!autoCapture->isRunning());
    // One folder per channel, inside the capture folder only.
    QCOMPARE(QDir(capture).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("Yard_1"), QStringLiteral("Yard_2")}));
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("capture")});
    // Each tick takes both panes: from the first tick that found both panes
    // drawing, the pictures (names sort by time) alternate pane 1, pane 2
    // (the last may be a pane 1 whose pane 2 was still being written).
    const QStringList yard1 = pictures(QStringLiteral("Yard_1"));
    const QStringList yard2 = pictures(QStringLiteral("Yard_2"));
    QList<QPair<QString, int>> merged;
    for (const QString& n : yard1)
        merged << qMakePair(n, 1);
    for (const QString& n : yard2)
        merged << qMakePair(n, 2);
    // Pairs sort by name, then by pane, so two pictures of the same millisecond still stand as
    // pane 1, pane 2.
    std::sort(merged.begin(), merged.end());
    // Finds the first picture of pane 2. Those of pane 1 before it may come from ticks when pane 2
    // was not drawing yet; just the last of them belongs to the first full tick.
    int k = 0;
    while (k < merged.size() && merged.at(k).second != 2)
        ++k;
    QString order;
    for (const auto& p : merged)
        order += QString::number(p.second);
    QVERIFY2(k >= 1 && k < merged.size(), qPrintable(order));
    // With the order 11212, k is 2 and the check starts at position 1, reading 1, 2, 1, 2. An
    // order such as 1221 fails at its third picture.
    for (int i = k - 1; i < merged.size(); ++i)
        QVERIFY2(merged.at(i).second == ((i - (k - 1)) % 2 == 0 ? 1 : 2),
                 qPrintable(order));
    QVERIFY(QDateTime::fromString(yard1.first().left(17), QStringLiteral("yyyyMMddhhmmsszzz")).isValid());
    for (const QString& folder : {QStringLiteral("Yard_1"), QStringLiteral("Yard_2")}) {
        QFile bmp(capture + QLatin1Char('/') + folder + QLatin1Char('/') + pictures(folder).first());
        QVERIFY(bmp.open(QIODevice::ReadOnly));
        QCOMPARE(bmp.read(2), QByteArray("BM"));
    }
    // Both previews stop while the panes still exist; the widgets are destroyed when the function
    // returns.
    f->stopPreviewByWnd(0);
    f->stopPreviewByWnd(1);
    QVERIFY(f->removeDevice(id) >= 0);
}

void LogsCore::updateCheckAnswers()
{
    {
        // The inner block ends the store's life after its sync, before the version object is
        // created.
        kessa::CIniStore ini(CMainIni::applicationConfigPath());
        ini.setValue(QStringLiteral("Cloud/UpdateServer"), QStringLiteral("updates.example.org"));
        ini.setValue(QStringLiteral("Cloud/UpdateHost"), QStringLiteral("updates.example.org"));
        QVERIFY(ini.sync());
    }
    // The version file and the answer must be in place before Instance, because its thread makes a
    // first check without being asked.
    QVERIFY(writeVersionFile(true));
    QVERIFY(loadCloudAnswer(1, QStringLiteral("1.20.5.9"), QLatin1String(kUpdateUrl)));

    CAppVersionInfo* v = CAppVersionInfo::Instance();
    // The check thread's signal reaches this thread queued.
    QList<bool> found;
    connect(v, &CAppVersionInfo::updateFound, this, [&found](bool on) { found << on; }, Qt::QueuedConnection);
    QVERIFY(v->hasVersionFile());
    QCOMPARE(v->mainVersion().appName, QStringLiteral("Norla"));
    QCOMPARE(QList<unsigned>(v->mainVersion().numbers, v->mainVersion().numbers + 5), (QList<unsigned>{3, 1, 2, 7, 9}));
    QCOMPARE(v->calendoVersion().numbers[4], 4u);
    QCOMPARE(v->mainVersion().releaseDate.date(), QDate(2026, 12, 1));
    QCOMPARE(CAppVersionInfo::requestText(v->mainVersion()), QStringLiteral("2.20.2.7"));
    // The thread's first check, about a second after the start.
    QVERIFY(QTest::qWaitFor([&found] { return !found.isEmpty(); }, 10000));
    QCOMPARE(found, QList<bool>{true});
    QVERIFY(v->isUpdateAvailable());
    QCOMPARE(v->updateVersion().version, QStringLiteral("V3.20.5.9"));
    QCOMPARE(v->updateVersion().downloadUrl, QLatin1String(kUpdateUrl));
    QCOMPARE(v->updateVersion().whatsNew, QStringLiteral("Fixes"));

    struct Case {
        const char* what;
        int result;
        const char* version;
        const char* url;
        bool found;
    };
    // The refused cases each change one thing in the good answer: the result, the scheme, the
    // host, the number of version parts or the address. The good answer at the end shows that
    // refusals do not block a later find.
    const Case cases[] = {
        {"found", 1, "1.20.5.9", kUpdateUrl, true},
        {"negative answer", 0, "1.20.5.9", kUpdateUrl, false},
        {"http", 1, "1.20.5.9", "http://updates.example.org/norla.bin", false},
        {"another host", 1, "1.20.5.9", "https://elsewhere.example.net/norla.bin", false},
        {"three parts", 1, "1.20.5", kUpdateUrl, false},
        {"five parts", 1, "1.20.5.9.1", kUpdateUrl, false},
        {"no address", 1, "1.20.5.9", "", false},
        {"found again", 1, "1.20.6.1", kUpdateUrl, true},
    };
    for (const Case& c : cases) {
        QVERIFY2(loadCloudAnswer(c.result, QLatin1String(c.version), QLatin1String(c.url)), c.what);
        QVERIFY2(v->checkUpdate() == c.found, c.what);
        // The state follows the latest check, so a refused answer also withdraws an update found
        // before.
        QVERIFY2(v->isUpdateAvailable() == c.found, c.what);
    }
    QCOMPARE(v->updateVersion().version, QStringLiteral("V3.20.6.1"));

    // A program that may not be updated finds nothing, and starts nothing.
    CAppVersionInfo::UnInstance();
    // Written while no instance exists, so that the next one starts with the changed file. The
    // last line puts the updatable file back for the next test.
    QVERIFY(writeVersionFile(false));
    v = CAppVersionInfo::Instance();
    QVERIFY(!v->checkUpdate());
    QVERIFY(!v->startUpdater());
    CAppVersionInfo::UnInstance();
    QVERIFY(writeVersionFile(true));
}

void LogsCore::updaterGetsItsArguments()
{
    QVERIFY(loadCloudAnswer(1, QStringLiteral("1.20.5.9"), QLatin1String(kUpdateUrl)));
    const QString updater = app() + QStringLiteral("/Ferrow");
    const QString out = app() + QStringLiteral("/ferrow-args.txt");
    // Leftovers of an earlier run would spoil both halves: an old updater would start where none
    // should be, and an old argument file would end the wait too soon.
    QFile::remove(updater);
    QFile::remove(out);

    // Without the updater program: false, and the check has ended.
    CAppVersionInfo* v = CAppVersionInfo::Instance();
    QSignalSpy found(v, &CAppVersionInfo::updateFound);
    QVERIFY(v->checkUpdate());
    // The failed start withdraws the update and ends checking for this instance: the next
    // checkUpdate is false although the cloud's answer is still a good one. A new instance is
    // therefore made for the second half.
    QVERIFY(!v->startUpdater());
    QVERIFY(!v->isUpdateAvailable());
    QVERIFY(!v->checkUpdate());
    // Looks for a false among the signals rather than for an exact list, as the object's own
    // thread may have reported a find too.
    QTRY_VERIFY_WITH_TIMEOUT(found.contains(QVariantList{false}), 5000);
    CAppVersionInfo::UnInstance();

    // The script writes one argument per line into a .part file and then renames it, so
    // ferrow-args.txt appears complete and its existence is enough to wait for.
    QVERIFY(writeText(updater, "#!/bin/sh\nout=\"$(dirname \"$0\")/ferrow-args\"\n"
                               "printf '%s\\n' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out.txt\"\n"));
    // A file made by QFile is not executable, and the script could not be started without this.
    QVERIFY(QFile::setPermissions(updater, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    v = CAppVersionInfo::Instance();
    QVERIFY(v->checkUpdate());
    QVERIFY(v->startUpdater());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
    QFile args(out);
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // In order: the download address, the folder for the download with its closing slash, the
    // program's name and the program's folder.
    QCOMPARE(lines, (QStringList{QLatin1String(kUpdateUrl), app() + QStringLiteral("/updates/"),
                                 QCoreApplication::applicationName(), app()}));
    QVERIFY(QFileInfo(app() + QStringLiteral("/updates")).isDir());
    CAppVersionInfo::UnInstance();
}

// With QtWidgets in use this creates a QApplication, which the panes of the capture test need.
QTEST_MAIN(LogsCore)
#include "test_logs_core.moc"
