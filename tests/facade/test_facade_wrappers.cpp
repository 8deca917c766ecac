// The facade's wrappers against the real core and the device simulator, one
// row per family: each wrapper reaches its export (seen in the core's
// answer, its stores or the simulator's journal) and re-publishes what the
// family's signals carry. Records and texts handed to the wrappers are
// freed right after the call, so a signal that kept a pointer into them
// would be caught by AddressSanitizer in the queued receivers.
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CSqlLogManager.h"

#include <DevSim.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>

namespace {

devsim::Simulator& sim()
{
    return devsim::Simulator::instance();
}

// Matches on the start of the recorded function name, so a prefix also counts longer names that
// begin with it. The total covers the whole journal, so callers take a count before the action and
// wait for it to grow instead of expecting a fixed number.
int journalCount(const char* prefix)
{
    int n = 0;
    for (const devsim::JournalEntry& j : sim().journal())
        n += j.function.rfind(prefix, 0) == 0;
    return n;
}

// Asks the core's export directly, bypassing the facade, which device and channel a window shows.
// A refusal becomes {-1, -1}, which equals no real camera pair, so the polling comparisons simply
// keep waiting until the preview is up.
QPair<int, int> coreWindow(int window)
{
    int device = 0, channel = 0;
    if (Kessa_Client_GetWndChannelInfo(window, &device, &channel) != 1)
        return {-1, -1};
    return {device, channel};
}

// Operation rows of a sub-type with their text, read from the user's logs.db.
QStringList operationTexts(int subType)
{
    const QString name = QStringLiteral("wrappers-check");
    // The callers poll this function, so the named connection is added once and then reused;
    // adding the same name again would replace the connection already registered.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(CSqlLogManager::Instance()->file());
    QStringList texts;
    // A failed open gives the same empty list as no rows, so a polling caller tries again until
    // its timeout.
    if (!db.open())
        return texts;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Info FROM operateLogInfo WHERE SubLogType = ?"));
    q.addBindValue(subType);
    if (q.exec())
        while (q.next())
            texts << q.value(0).toString();
    return texts;
}

// Receives on the GUI thread through queued connections, after the
// wrapper has returned and its caller has freed what it passed.
struct QueuedReceiver : QObject {
    // Filled only when the event loop runs, which in these rows happens while a QTRY macro waits.
    // Entries pile up across rows, so a row clears its lists or compares against an earlier count.
    QList<Kessa_ProjectInfo> projects;
    QList<int> removed;
    QList<QPair<int, QString>> views;
    int cleared = 0;
};

} // namespace

// All rows share one facade login, one camera and one receiver, set up once in initTestCase. The
// private methods hold the actual checks and are reached through the table in families, so a new
// family needs a method, a name and a table entry.
class FacadeWrappers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void families_data();
    void families();

private:
    void talk();
    void ptz();
    void rebootAndClock();
    void tours();
    void views();
    void recording();
    void plans();
    void folders();
    void deviceFile();
    void alarmSettings();
    void capabilities();
    void playback();
    void downloads();

    // Borrowed from the singleton: cleanupTestCase releases it through UnInstance, never through
    // delete.
    CGlobalLogic* f = nullptr;
    // The id that addDevice returned; greater than zero once initTestCase has passed.
    int camera = 0;
    QTemporaryDir m_dir;
    QueuedReceiver m_rx;
};

// Runs once before the rows. If a check fails here Qt Test skips the test functions, so the rows
// may rely on the login, the connected camera and the created windows.
void FacadeWrappers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    sim().setConnectTimeoutMs(100);
    devsim::Simulator::setDownloadStepMs(20);
    f = CGlobalLogic::Instance(0);
    QCOMPARE(f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()), 1);
    int attempt = 0;
    // The macro may evaluate its expression several times, so the counter gives each attempt a
    // fresh name: "Probe 1", then "Probe 2", and so on.
    QTRY_VERIFY_WITH_TIMEOUT(f->addGroup(QStringLiteral("Probe %1").arg(++attempt)) > 0, 20000);
    // Set up before addDevice so that a connection reported early is not missed.
    QSignalSpy connected(f, &CGlobalLogic::deviceConnected);
    camera = f->addDevice(0, 0, QStringLiteral("127.0.0.13"), 34567, QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Camera A"), 0);
    QVERIFY(camera > 0);
    // Compares the complete argument list of each recorded signal, so it matches only a signal
    // that carries this camera's id and nothing else.
    QTRY_VERIFY_WITH_TIMEOUT(connected.contains(QVariantList{QVariant::fromValue(long(camera))}), 30000);
    for (int w = 0; w < 4; ++w)
        f->createPlayWindow(w, 0, 0);
    // Window 256 is the one the playback row uses; windows 0 to 3 serve the preview, view,
    // recording and alarm rows.
    f->createPlayWindow(256, 0, 1);
    // The queued connection posts a copy of the arguments and runs the lambda later, in the event
    // loop. Passing m_rx as the context ties the connection's life to the receiver the lambda
    // writes to.
    connect(f, &CGlobalLogic::projectAdded, &m_rx, [this](Kessa_ProjectInfo p) { m_rx.projects << p; },
            Qt::QueuedConnection);
    connect(f, &CGlobalLogic::projectRemoved, &m_rx, [this](int i) { m_rx.removed << i; }, Qt::QueuedConnection);
    connect(f, &CGlobalLogic::viewProjectAdded, &m_rx, [this](int id, QString n) { m_rx.views << qMakePair(id, n); },
            Qt::QueuedConnection);
    connect(f, &CGlobalLogic::clearViewProjects, &m_rx, [this] { ++m_rx.cleared; }, Qt::QueuedConnection);
}

void FacadeWrappers::cleanupTestCase()
{
    // The logic singleton goes first and the data singleton after it; keep this order.
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
}

void FacadeWrappers::families_data()
{
    // The only column is the row's position in the names array, and families uses it as an index
    // into its own table.
    QTest::addColumn<int>("family");
    // The reboot and the device file last: after them the device's login is
    // the core's own business (an import reloads the stored devices).
    const char* names[] = {"talk",         "PTZ",          "tours",     "view projects", "recording",
                           "record plans", "folders",      "alarm settings", "capabilities", "playback",
                           "downloads",    "reboot and clock", "device file"};
    for (int i = 0; i < int(sizeof names / sizeof *names); ++i)
        QTest::newRow(names[i]) << i;
}

void FacadeWrappers::families()
{
    QFETCH(int, family);
    // Must keep the same order and length as the names in families_data, because only the position
    // links them. For example, name 11 is "reboot and clock" and entry 11 here calls
    // rebootAndClock.
    const std::function<void()> rows[] = {
        [this] { talk(); },          [this] { ptz(); },          [this] { tours(); },     [this] { views(); },
        [this] { recording(); },     [this] { plans(); },        [this] { folders(); },   [this] { alarmSettings(); },
        [this] { capabilities(); },  [this] { playback(); },     [this] { downloads(); }, [this] { rebootAndClock(); },
        [this] { deviceFile(); }};
    // A failed check returns only from the called method, but Qt Test still records the failure
    // against the current row.
    rows[family]();
}

void FacadeWrappers::talk()
{
    // The wrapper's return value does not show that the device was reached, so the row also waits
    // for a new journal entry beyond those already there.
    const int started = journalCount("Ardeva_StartVoiceCom");
    QCOMPARE(f->startTalk(camera), 1);
    QTRY_VERIFY_WITH_TIMEOUT(journalCount("Ardeva_StartVoiceCom") > started, 20000);
    const int stopped = journalCount("Ardeva_StopVoiceCom");
    QCOMPARE(f->stopTalk(camera), 1);
    QTRY_VERIFY_WITH_TIMEOUT(journalCount("Ardeva_StopVoiceCom") > stopped, 20000);
}

void FacadeWrappers::ptz()
{
    QVERIFY(f->startPreview(camera, 0, 0, 0) >= 1);
    // Waits until the core has the camera in window 0, since the commands below follow that
    // preview.
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(0), qMakePair(camera, 0), 20000);
    const int before = journalCount("Ardeva_PTZControl");
    QCOMPARE(f->sendPTZCommand(0, 0, 4, 0), 1);  // up, speed 4
    QTRY_VERIFY_WITH_TIMEOUT(journalCount("Ardeva_PTZControl") > before, 20000);
    f->sendPTZCommand(0, 0, 4, 1);  // stop
    f->stopPreviewByWnd(0);
}

void FacadeWrappers::rebootAndClock()
{
    const int clock = journalCount("Ardeva_SetSystemDateTime");
    QCOMPARE(f->sycDeviceTime(camera), 1);
    QTRY_VERIFY_WITH_TIMEOUT(journalCount("Ardeva_SetSystemDateTime") > clock, 20000);
    // The reboot's result comes back as the facade's own signal; the device
    // is back before the next row.
    sim().setRebootMs(200);
    // Both spies are created before the reboot is requested. The connection spy starts empty, so
    // the login from initTestCase cannot satisfy the wait for the reconnect.
    QSignalSpy result(f, &CGlobalLogic::notifyRebootResult);
    QSignalSpy connected(f, &CGlobalLogic::deviceConnected);
    QCOMPARE(f->rebootDevice(camera), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!result.isEmpty(), 20000);
    QCOMPARE(result.at(0).at(0).toLongLong(), qlonglong(camera));
    // The second argument must be positive for the reboot to count as successful.
    QVERIFY(result.at(0).at(1).toInt() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(connected.contains(QVariantList{QVariant::fromValue(long(camera))}), 60000);
}

void FacadeWrappers::tours()
{
    m_rx.projects.clear();
    m_rx.removed.clear();
    // Taken as a baseline, so tours that are already stored do not disturb the later comparisons.
    const int count = f->getTourProjectsCount();
    {
        auto project = std::make_unique<Kessa_ProjectInfo>();
        // Zeroes the unused windows and the rest of the name, so the record holds no leftover heap
        // bytes when it is passed on.
        std::memset(project.get(), 0, sizeof *project);
        project->TourIndex = 0;
        std::strcpy(project->Name, "Tour seven");
        project->StayTime = 5;
        project->WindowMode = 4;
        project->windows[0] = {1, {0, 0, 0}, camera, 0, 1};
        QVERIFY(f->appendTourProject(project.get()) > 0);
    }  // freed: the queued receiver reads the signal's own copy
    QTRY_COMPARE_WITH_TIMEOUT(m_rx.projects.size(), 1, 5000);
    QCOMPARE(QByteArray(m_rx.projects.at(0).Name), QByteArray("Tour seven"));
    QCOMPARE(m_rx.projects.at(0).windows[0].DeviceID, camera);
    QCOMPARE(f->getTourProjectsCount(), count + 1);
    // The listing carries the index the store gave it.
    QCOMPARE(f->loadTourProjects(), 1);
    // One signal came from the append and the listing adds count + 1 more. With no earlier tours
    // that makes 2 in total.
    QTRY_COMPARE_WITH_TIMEOUT(m_rx.projects.size(), 2 + count, 5000);
    // Starts at 1 to skip the append's own signal and take the index from the listing. Should
    // several tours carry this name, the last one listed wins.
    int index = -1;
    for (int i = 1; i < m_rx.projects.size(); ++i)
        if (QByteArray(m_rx.projects.at(i).Name) == "Tour seven")
            index = m_rx.projects.at(i).TourIndex;
    QVERIFY(index >= 0);
    Kessa_ProjectInfo read;
    QCOMPARE(f->getTourProject(index, &read), 1);
    QCOMPARE(read.StayTime, 5);
    // Changes 5 to 9 and reads the tour again, so the check proves the edit was stored and not
    // just accepted.
    read.StayTime = 9;
    QVERIFY(f->editTourProject(index, &read) >= 0);
    QCOMPARE(f->getTourProject(index, &read), 1);
    QCOMPARE(read.StayTime, 9);
    QVERIFY(f->startTour(0) >= 0);
    // Start and stop take effect later than their calls return, hence the polling on isTouring in
    // both directions.
    QTRY_VERIFY_WITH_TIMEOUT(f->isTouring() == 1, 10000);
    QVERIFY(f->stopTour() >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(f->isTouring() == 0, 10000);
    QVERIFY(f->removeTourProject(index) > 0);
    // Compares the whole list, so exactly one removal with this index must have arrived since the
    // list was cleared at the top of the row.
    QTRY_COMPARE_WITH_TIMEOUT(m_rx.removed, QList<int>{index}, 5000);
    QCOMPARE(f->getTourProjectsCount(), count);
}

void FacadeWrappers::views()
{
    m_rx.views.clear();
    QVERIFY(f->startPreview(camera, 0, 1, 1) >= 1);
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(1), qMakePair(camera, 0), 20000);
    int id = 0;
    {
        // qstrdup allocates with new[], which matches the array form of unique_ptr. The name is
        // freed at the end of the block, before the event loop delivers the queued signal.
        std::unique_ptr<char[]> name(qstrdup("Front door"));
        id = f->createViewProject(name.get(), 0, 4);
    }
    QVERIFY2(id >= 1, qPrintable(QString::number(id)));
    QTRY_COMPARE_WITH_TIMEOUT(m_rx.views.size(), 1, 5000);
    QCOMPARE(m_rx.views.at(0), qMakePair(id, QStringLiteral("Front door")));
    QCOMPARE(f->createViewProject("Front door", 0, 4), -33);  // the name exists: nothing emitted
    // Remembered because the counter is never reset; the reload must raise it by exactly one.
    const int cleared = m_rx.cleared;
    QCOMPARE(f->loadViewProjects(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_rx.cleared, cleared + 1, 5000);
    // One entry comes from the creation and the second from this listing. A signal from the
    // refused duplicate would have made it three.
    QTRY_VERIFY_WITH_TIMEOUT(m_rx.views.count(qMakePair(id, QStringLiteral("Front door"))) == 2, 5000);
    Kessa_ViewProjectInfo view;
    QCOMPARE(f->getViewProject(id, &view), 1);
    QCOMPARE(QByteArray(view.Name), QByteArray("Front door"));
    // "Save View" and "Call View" rows, named by the view.
    QTRY_VERIFY_WITH_TIMEOUT(operationTexts(18).contains(QStringLiteral("View Name : Front door")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(operationTexts(20).contains(QStringLiteral("View Name : Front door")), 10000);
    QVERIFY(f->removeViewProject(id) > 0);
    QVERIFY(f->getViewProject(id, &view) < 1);
    f->stopPreviewByWnd(1);
}

void FacadeWrappers::recording()
{
    // A window records through its schedule: on, off, and toggled.
    QCOMPARE(f->startRecord(2), 1);
    // The schedule is read back through the core's export, so the check sees what the wrapper
    // really changed in the core.
    Kessa_WindowRecordSchedule schedule;
    QCOMPARE(Kessa_Client_GetCalendo(2, &schedule), 1);
    QCOMPARE(int(schedule.Enable), 1);
    // 86399 is 24 * 3600 - 1, the last second of a day, so the schedule runs to the day's end.
    QCOMPARE(schedule.End, 86399);
    QCOMPARE(int(schedule.bSun), 1);
    QCOMPARE(f->stopRecord(2), 1);
    QCOMPARE(Kessa_Client_GetCalendo(2, &schedule), 1);
    QCOMPARE(int(schedule.Enable), 0);
    // This state decides what the toggle on the next line does: since nothing is recording, it
    // must switch the schedule on.
    QCOMPARE(f->isRecording(2), 0);
    QCOMPARE(f->toggleRecord(2), 1);  // not recording: switched on
    QCOMPARE(Kessa_Client_GetCalendo(2, &schedule), 1);
    QCOMPARE(int(schedule.Enable), 1);
    // Switches window 2 off again after the toggle, before the alarm recording checks.
    QCOMPARE(f->stopRecord(2), 1);
    QCOMPARE(f->startAlarmRecord(camera, 0, 2), 1);
    QCOMPARE(f->stopAlarmRecord(camera, 0, 2), 1);
    QCOMPARE(f->startAlarmRecord(camera, 0, 3), -1);  // not a trigger kind
    QCOMPARE(f->stopAllRecord(), 1);
    Kessa_RecordSettings settings;
    QCOMPARE(f->getRecordSettings(&settings), 1);
    // A null target is answered with 0 here, while several other wrappers in these rows answer -1.
    QCOMPARE(f->getRecordSettings(nullptr), 0);
}

void FacadeWrappers::plans()
{
    Kessa_CalendoDeviceInfo device;
    std::memset(&device, 0, sizeof device);
    device.ID = 3;
    device.DeviceID = camera;
    device.RecordChannel = 0;
    std::strcpy(device.Name, "Camera A");
    QCOMPARE(f->addCalendoDevice(device), 1);  // stored in calendo.db
    // The buffer has as many elements as the size passed in the next call, which is the limit the
    // wrapper is given.
    std::vector<Kessa_CalendoDeviceInfo> all(KESSA_CALENDO_SLOTS);
    QVERIFY(f->getAllCalendoDevices(all.data(), KESSA_CALENDO_SLOTS) >= 0);
    QCOMPARE(f->getAllCalendoDevices(nullptr), -1);
    Kessa_CalendoTimeInfo plan;
    std::memset(&plan, 0, sizeof plan);
    plan.DeviceID = camera;
    plan.Channel = 0;
    plan.days[2].periods[0] = {CALENDO_RECORD_NORMAL, 3600, 7200};
    QVERIFY(f->addCalendoTime(&plan) >= 0);
    Kessa_CalendoTimeInfo read;
    // Zeroed before the lookup, so the 7200 checked below can only come from the store.
    std::memset(&read, 0, sizeof read);
    QVERIFY(f->getCalendoTimeByIDandChannel(&read, camera, 0) > 0);
    QCOMPARE(read.days[2].periods[0].EndTime, 7200);
    QVERIFY(f->removeCalendoTime(camera, 0) >= 0);
    std::memset(&read, 0, sizeof read);
    // After the removal the same lookup must no longer give a positive answer.
    QVERIFY(f->getCalendoTimeByIDandChannel(&read, camera, 0) <= 0);
}

void FacadeWrappers::folders()
{
    // Both paths lie in the temporary directory, which is deleted together with the test object.
    const QString capture = m_dir.filePath(QStringLiteral("pictures"));
    const QString download = m_dir.filePath(QStringLiteral("downloads"));
    QCOMPARE(f->setCapturePath(capture), 1);
    QCOMPARE(f->getCapturePath(), capture);
    QCOMPARE(f->setDownloadPath(download), 1);
    QCOMPARE(f->getDownloadPath(), download);
}

void FacadeWrappers::deviceFile()
{
    const QString folder = m_dir.filePath(QStringLiteral("backup"));
    // The folder is created first; the caller supplies only the folder, and the export itself
    // names the file devices.backup.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(f->exportDevicesDB(folder) >= 0);
    QVERIFY(QFile::exists(folder + QStringLiteral("/devices.backup")));
    // The store's own answer (the devices are there already), not the right check's refusal.
    QVERIFY(f->importDevicesDB(folder + QStringLiteral("/devices.backup")) != KESSA_CLIENT_ERROR_NO_POWER);
    // An empty path is refused with -1 in both directions.
    QCOMPARE(f->importDevicesDB(QString()), -1);
    QCOMPARE(f->exportDevicesDB(QString()), -1);
}

void FacadeWrappers::alarmSettings()
{
    QVERIFY(f->startPreview(camera, 0, 3, 0) >= 1);
    QTRY_COMPARE_WITH_TIMEOUT(coreWindow(3), qMakePair(camera, 0), 20000);
    Kessa_AlarmSettingInfo settings;
    settings.deviceId = camera;
    settings.channel = 0;
    settings.entries[2].Enable = 1;
    QCOMPARE(f->setAlarmSettings(3, &settings), 1);
    // Read into a second record through the core's export, so the check cannot pass on the values
    // the test itself filled in.
    Kessa_AlarmSettingInfo read;
    QCOMPARE(Kessa_Client_GetAlarmSettings(3, &read), 1);
    QCOMPARE(int(read.entries[2].Enable), 1);
    QCOMPARE(f->setAlarmSettings(3, nullptr), -1);
    QCOMPARE(f->getAlarmArmConfig(0, 0, 0, 0), 0);
    QCOMPARE(f->setAlarmArmConfig(0, 0, 0, 0), 0);
    f->stopPreviewByWnd(3);
}

void FacadeWrappers::capabilities()
{
    QCOMPARE(f->getVendorCap(), 143);
    QCOMPARE(f->getPlatformCap(), 3);
    QCOMPARE(f->registerAllCallback(0, nullptr, nullptr), 1);
    QCOMPARE(f->enableAutoModDeviceIP(0), 1);
    QCOMPARE(f->testIP(0), 0);
    Kessa_LanDeviceInfo lan;
    // An unknown key gives 0, while a null target gives -1, so callers can tell "not found" from a
    // bad argument.
    QCOMPARE(f->getLanDeviceInfo(QStringLiteral("UNKNOWN_00:00:00:00:00:00"), &lan), 0);
    QCOMPARE(f->getLanDeviceInfo(QStringLiteral("UNKNOWN_00:00:00:00:00:00"), nullptr), -1);
    QCOMPARE(f->changeRecordFormatToAvi(QString(), QStringLiteral("x.avi")), -1);
}

void FacadeWrappers::playback()
{
    QSignalSpy found(f, &CGlobalLogic::recordSearched);
    // A full past day in local time, 00:00:00 to 23:59:59, so the result does not depend on the
    // hour at which the test runs.
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(0, 0));
    QCOMPARE(f->queryDeviceRecord(camera, 0, yesterday, yesterday.addSecs(86399), 0, 0), 0);
    // Records arrive one signal at a time, so the row waits for at least 24 of them before reading
    // the first.
    QTRY_VERIFY_WITH_TIMEOUT(found.count() >= 24, 30000);
    const Kessa_RecordInfo first = found.at(0).at(2).value<Kessa_RecordInfo>();
    QCOMPARE(first.Source, 1);
    QCOMPARE(first.DeviceID, camera);
    QCOMPARE(first.BeginTime, yesterday.toSecsSinceEpoch());
    // Emptied so that the exact count below covers the local search alone.
    found.clear();
    QVERIFY(f->queryLocalRecordByChannel(camera, 0, yesterday, yesterday.addSecs(86399), 0) <= 0);
    // Checked without waiting, so the wrapper must emit this signal before it returns.
    QCOMPARE(found.count(), 1);  // nothing local: one empty record with -1
    QCOMPARE(found.at(0).at(3).toInt(), -1);

    QSignalSpy opened(f, &CGlobalLogic::openPlaybackRsp);
    QSignalSpy position(f, &CGlobalLogic::playbackTimePos);
    QCOMPARE(f->playbackByFile(256, QList<Kessa_RecordInfo>{first}, QDateTime()), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!position.isEmpty(), 20000);
    QCOMPARE(position.at(0).at(0).toLongLong(), 256);
    QSignalSpy paused(f, &CGlobalLogic::emitChangedPausedStyle);
    QVERIFY(f->pausePlayback(256) > 0);
    QCOMPARE(paused.count(), 1);
    // The flag carried by the signal must agree with the status queried afterwards, where 2 stands
    // for paused.
    QCOMPARE(paused.at(0).at(0).toBool(), f->getPlaybackStatus(256) == 2);
    QSignalSpy speed(f, &CGlobalLogic::playbackFastedSpeed);
    f->pausePlayback(256);
    QVERIFY(f->fastPlayback(256) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!speed.isEmpty(), 20000);
    QVERIFY(f->slowPlayback(256) > 0);
    QVERIFY(f->seekPlayback(256, 500) > 0);
    // The signal is overloaded, so qOverload selects the version that takes a bool.
    QSignalSpy stopped(f, qOverload<bool>(&CGlobalLogic::playbackStoped));
    QVERIFY(f->stopPlayback(256) > 0);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.at(0).at(0).toBool(), true);
    int state = 0;
    // After the stop either answer is accepted: a negative result, or a state of 0.
    QVERIFY(f->getPlayStatus(256, &state) < 0 || state == 0);
}

void FacadeWrappers::downloads()
{
    // Creates the folder and sets the path again, so this row does not depend on the folders row
    // having run.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("downloads"))));
    QVERIFY(f->setDownloadPath(m_dir.filePath(QStringLiteral("downloads"))) == 1);
    QSignalSpy found(f, &CGlobalLogic::recordSearched);
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(0, 0));
    f->queryDeviceRecord(camera, 0, yesterday, yesterday.addSecs(86399), 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(found.count() >= 24, 30000);
    // Takes the second record found; the wait above guarantees that it exists.
    const Kessa_RecordInfo file = found.at(1).at(2).value<Kessa_RecordInfo>();

    QSignalSpy progress(f, &CGlobalLogic::updateDownloadFilesPos);
    QCOMPARE(f->startDownloadRecordFile(&file), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 20000);
    // Argument 3 is the file's path on the device and argument 4 the local path, which must lie
    // under the download folder.
    QCOMPARE(progress.at(0).at(3).toByteArray(), QByteArray(file.FilePath));
    QVERIFY(progress.at(0).at(4).toByteArray().startsWith(m_dir.filePath(QStringLiteral("downloads")).toLocal8Bit()));
    // Argument 2 of the progress signal identifies the download, and it is what the stop call
    // expects.
    QVERIFY(f->stopDownloadRecordFile(progress.at(0).at(2).toInt()) >= 0);
    // The "Download Record" row: the file's span.
    const QString logged = QDateTime::fromSecsSinceEpoch(file.BeginTime).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                         QLatin1Char('-') + QDateTime::fromSecsSinceEpoch(file.EndTime).toString(QStringLiteral("hh:mm:ss"));
    // The text is the begin with date and time, a dash, and then the end's time without a date. It
    // is polled because the row may reach the database after the call returns.
    QTRY_VERIFY_WITH_TIMEOUT(operationTexts(11).contains(logged), 10000);

    QSignalSpy byTime(f, &CGlobalLogic::downloadByTimePosChanged);
    Kessa_DownloadByTimeInfo span;
    std::memset(&span, 0, sizeof span);
    span.DeviceID = camera;
    span.Channel = 0;
    span.BeginTime = file.BeginTime;
    // Asks for only the first 60 seconds of the file.
    span.EndTime = file.BeginTime + 60;
    std::strcpy(span.FilePath, file.FilePath);
    // The device reports before its start has returned the saved name: even
    // the first report names the local file.
    devsim::Simulator::setDownloadStartReturnMs(500);
    QCOMPARE(f->downloadByTime(&span), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!byTime.isEmpty(), 20000);
    // Back to no delay once the first report is in, so later downloads are not slowed.
    devsim::Simulator::setDownloadStartReturnMs(0);
    // On failure the message prints all the arguments of the first report and the number of
    // reports, which shows whether the path was missing or merely wrong.
    QVERIFY2(byTime.at(0).at(4).toString().startsWith(m_dir.filePath(QStringLiteral("downloads"))),
             qPrintable(QStringLiteral("first report: %1 %2 %3 [%4] [%5] %6 of %7")
                            .arg(byTime.at(0).at(0).toLongLong()).arg(byTime.at(0).at(1).toInt())
                            .arg(byTime.at(0).at(2).toInt()).arg(byTime.at(0).at(3).toString(),
                                                                 byTime.at(0).at(4).toString())
                            .arg(byTime.at(0).at(5).toLongLong()).arg(byTime.count())));
    QVERIFY(!byTime.at(0).at(3).toString().isEmpty());
    // Begin and end are now equal, so the span is empty and the call must return -1.
    span.EndTime = span.BeginTime;  // the export's refusal comes back as it is
    QCOMPARE(f->downloadByTime(&span), -1);
    QCOMPARE(f->startDownloadRecordFile(nullptr), -1);
}

// Supplies main with a QApplication and runs the private slots. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(FacadeWrappers)
#include "test_facade_wrappers.moc"
