/*
 * Keeps the current operator's session data and puts one interface over the user, group and device
 * stores. A login goes through setUserFolder, which ends the previous operator's work and points
 * the stores at the new folder; startLoadThread then runs init on its own thread, where step can
 * stop the load between stages. Device changes are checked here, written to the store and then
 * passed to the engine through links(). The registries for status, abilities, presets, tours and
 * LAN answers live in memory, each under its own mutex. Ping, logout and events run after the
 * store locks are released, because they can take time or call back.
 */
#include "api/CDataCenter.h"
#include "api/KessaLog.h"

#include "KessaEvents.h"
#include "KessaResult.h"
#include "api/CAppThread.h"
#include "api/CMessageBroker.h"
#include "api/CMonitorHandle.h"
#include "api/CWriteLogThread.h"
#include "api/IDeviceEngineLinks.h"
#include "api/PingHost.h"
#include "api/CPlayWindowInfo.h"
#include "api/PingHost.h"
#include "engine/CLogicMdl.h"
#include "store/CAlarmSettingMap.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CLocalDatabase.h"
#include "store/CRecordSettingManager.h"
#include "store/CUserInfoManager.h"
#include "store/CoreHelpers.h"
#include "store/NameRule.h"
#include "store/PasswordCipher.h"

#include <QDebug>
#include <QDir>

#include <cstring>

namespace kessa {

namespace {

// Guards creation and deletion of the single instance. It is a plain, non-recursive mutex held
// while the constructor runs, so nothing the constructor calls may come back into Instance().
std::mutex g_instanceLock;
std::atomic<CDataCenter*> g_instance{nullptr};

// Published for the stores: who is logged in and where their files lie.
std::mutex g_publishedLock;
// A second copy of the folder and account kind, outside the instance and under its own lock. Code
// that runs while Instance() is still constructing can read it without touching g_instanceLock.
QString g_publishedFolder;
std::atomic<int> g_accountKind{0};

// The engine's links: the ICMP ping, the router's hand-overs and the
// broker's window records. A removal goes through the live-view handle,
// which closes the device's windows and then asks the login module for the
// logout (notice 204 with no lost handle); the login module reports back
// through finishRemoval.
class CRouterLinks : public IDeviceEngineLinks
{
public:
    bool ping(const QString& address, int timeoutMs) override
    {
        // A device without an address (cloud serial, UUID) has nothing to
        // ping: it is tried at once, as the link check does.
        if (address.isEmpty())
            return true;
        return pingHost(address.toLocal8Bit().constData(), timeoutMs);
    }
    void addReachableDevice(int id) override { if (CLogicMdl* r = router()) r->AddReachableDevice(id); }
    void addUnreachableDevice(int id) override { if (CLogicMdl* r = router()) r->AddUnreachableDevice(id); }
    void reloginDevice(int id) override { if (CLogicMdl* r = router()) r->ReloginDevice(id); }
    // Starts the logout and returns without waiting for it. The caller, removeLoggedIn, waits for
    // finishRemoval, so whichever branch is taken has to end in that report or the removal runs
    // into its timeout.
    void closeDeviceForRemoval(int id) override
    {
        if (CAppThread::current()) {
            CMonitorHandle::Instance()->onDeviceRemoved(id);
            return;
        }
        // No dispatcher (nothing is shown): ask the login module directly.
        CLogicMdl* r = router();
        if (!r)
            return;
        // Value-initialised, so the fields not set below are zero. The zero handle is what marks
        // this as a logout without a lost connection.
        LogicMsg notice{};
        notice.type = LOT_Request_Relogin;
        notice.kind = LOGIC_MSG_NOTIFICATION;
        notice.deviceId = id;
        r->PostRequest(notice);
    }
    // Goes through Instance() and getRouter(), unlike the other hand-overs here, which use a
    // router if one exists and otherwise do nothing. The loader therefore has to call this before
    // startLinkCheck and startRecordThread, or both could pass without effect.
    void prepareRouter() override { CMessageBroker::Instance()->getRouter(); }
    void startLinkCheck() override { if (CLogicMdl* r = router()) r->StartCheckAllDevLinkStatus(); }
    void startRecordThread() override { if (CLogicMdl* r = router()) r->StartRecordThread(); }
    // Runs from endOperatorState, while the stores still hold the leaving operator's records. The
    // order is recording threads, recording plans, videos, window records and finally the router's
    // own work, so that no later stage finds an earlier one still producing requests.
    void endDeviceWork() override
    {
        // The leaving operator's plans stop first: nothing starts a recording
        // of theirs while their videos close; the loader's last step starts
        // the threads again for the next operator.
        if (CLogicMdl* r = router())
            r->StopRecordThread();
        CRecordSettingManager::Instance()->forgetOperator();
        // The videos first: their close requests are on their way before
        // the devices under them log out. Closing by device also ends a
        // session whose open is still under way.
        if (CAppThread::current()) {
            // The ids are collected under the device lock and used after it is released, so
            // closing videos does not happen with the store locked. getDeviceAt returns null past
            // the last device, which ends the loop.
            std::vector<int> loggedIn;
            CDeviceInfoManager* store = CDeviceInfoManager::Instance();
            {
                QMutexLocker locker(&store->deviceLock());
                for (int i = 0; const Kessa_DeviceInfo* d = store->getDeviceAt(i); ++i)
                    if (d->LoginHandle > 0)
                        loggedIn.push_back(d->ID);
            }
            CMonitorHandle* monitor = CMonitorHandle::Instance();
            monitor->closeAllVideos();
            for (int id : loggedIn)
                monitor->closeDeviceVideos(id, false);
        }
        if (CMessageBroker* broker = CMessageBroker::Existing()) {
            // Windows kept for the leaving operator's devices open nothing
            // for the next operator's devices of the same ids.
            for (int i = 0; i < CMessageBroker::kLiveWindows; ++i) {
                // Windows with device id 0 are assigned to no device and need no reset. Windows in
                // state 1 are left as they are.
                CPlayWindowInfo* w = broker->getWindow(i);
                if (w && w->deviceId() != 0 && w->state() != 1)
                    w->reset();
            }
        }
        if (CLogicMdl* r = router())
            r->EndOperatorWork();
    }
    // Gives a newly added device the first window that has no device, no pending open and no
    // reopen mark. Setting these values makes the window fail the same test for the next caller,
    // so two adds take two different windows. Without a broker or a free window the device is
    // still added, just without a reservation.
    void reserveLiveWindow(int id) override
    {
        CMessageBroker* broker = CMessageBroker::Existing();
        if (!broker)
            return;
        // Devices added at the same time must not take the same free window.
        static std::mutex reserving;
        std::lock_guard<std::mutex> lock(reserving);
        for (int i = 0; i < CMessageBroker::kLiveWindows; ++i) {
            CPlayWindowInfo* w = broker->getWindow(i);
            if (w && w->state() == 0 && w->pendingOpen() == 0 && w->deviceId() == 0 && w->reopen() == 0) {
                w->setPendingOpen(1);
                w->setReopen(1);
                w->setDeviceId(id);
                w->setChannel(0);
                w->setStream(1);
                return;
            }
        }
    }

private:
    // Looks up the router without creating it. Null means there is nothing to notify, and the
    // callers above then drop the request.
    static CLogicMdl* router()
    {
        CMessageBroker* broker = CMessageBroker::Existing();
        return broker ? broker->existingRouter() : nullptr;
    }
};
// Never destroyed: core threads still running while a host's exit handlers
// run may reach it.
CRouterLinks& routerLinks()
{
    static CRouterLinks* links = new CRouterLinks;
    return *links;
}

constexpr int kLoaderShutdownWaitMs = 1000;
constexpr int kMaxDecoderInfos = 1000;
std::atomic<int> g_removalWaitMs{-1};  // -1: the removals' own waits
constexpr int kPingTimeoutMs = 100;

// N is deduced from the array itself, so the check covers exactly the field's own size. A plain
// char pointer does not compile here, which rules out measuring the wrong length.
template <size_t N>
bool terminated(const char (&field)[N])
{
    return fieldTerminated(field, N);
}

// Has to pass before a caller's record is used: editDevice runs strcmp on several of these fields,
// and a field without a terminating zero would be read past its end.
bool deviceTextsTerminated(const Kessa_DeviceInfo& r)
{
    return terminated(r.Name) && terminated(r.Address) && terminated(r.UserName) && terminated(r.Password)
           && terminated(r.MAC) && terminated(r.CloudID);
}

} // namespace

// ---------------------------------------------------------------- life cycle

CDataCenter* CDataCenter::Instance()
{
    // Fast path without the mutex. The acquire load pairs with the release store below, so a
    // thread that sees the pointer also sees the finished object. The second load under the mutex
    // catches an instance created by another thread in between.
    CDataCenter* instance = g_instance.load(std::memory_order_acquire);
    if (instance)
        return instance;
    // Declared before the locker, so it is destroyed after it: the postponed error is raised when
    // g_instanceLock is free again and a handler may call Instance().
    CDatabaseErrorDeferral deferral;  // users.db's error is raised once the lock is given up
    QMutexLocker locker(&g_instanceLock);
    instance = g_instance.load(std::memory_order_relaxed);
    if (!instance) {
        instance = new CDataCenter;
        g_instance.store(instance, std::memory_order_release);
    }
    return instance;
}

// Returns null when there is no instance and never creates one, for callers that must not start
// the stores as a side effect.
CDataCenter* CDataCenter::Existing()
{
    return g_instance.load(std::memory_order_acquire);
}

void CDataCenter::UnInstance()
{
    QMutexLocker locker(&g_instanceLock);
    CDataCenter* instance = g_instance.load(std::memory_order_relaxed);
    delete instance;
    g_instance.store(nullptr, std::memory_order_release);
}

CDataCenter::CDataCenter()
{
    std::memset(&m_user, 0, sizeof m_user);
    CWriteLogThread::Instance();
    CUserInfoManager::Instance()->readAllUsers();
}

// The paths are written first, while the members still hold them. The loader works on the device
// store and the companion stores, so it has to be finished before either is deleted. The published
// folder and account kind are reset last and read afterwards as if nobody had logged in.
CDataCenter::~CDataCenter()
{
    savePaths();
    {
        QMutexLocker presets(&m_presetLock);
        m_presets.clear();
    }
    {
        QMutexLocker tours(&m_tourLock);
        m_tours.clear();
    }
    // Never delete a store under a running load.
    stopLoader();
    CWriteLogThread::UnInstance();
    CDeviceInfoManager::UnInstance();
    deleteCompanionStores();
    CUserInfoManager::UnInstance();
    QMutexLocker published(&g_publishedLock);
    g_publishedFolder.clear();
    g_accountKind = 0;
}

// Returns the links set with setEngineLinks, or the process-wide router links when none are set.
// Passing null to setEngineLinks brings the default back. The pointer is borrowed and is not
// deleted here, so its owner has to keep it alive while it is set.
IDeviceEngineLinks& CDataCenter::links()
{
    IDeviceEngineLinks* links = m_links.load();
    return links ? *links : routerLinks();
}

void CDataCenter::setEngineLinks(IDeviceEngineLinks* links)
{
    m_links = links;
}

void CDataCenter::logLine(const QString& line)
{
    CWriteLogThread::Instance()->addLine(line);
}

void CDataCenter::setRegisteredCallbacks(intptr_t a, intptr_t b, intptr_t c)
{
    QMutexLocker locker(&m_userLock);
    m_callbacks[0] = a;
    m_callbacks[1] = b;
    m_callbacks[2] = c;
}

// ------------------------------------------------------ user, folder, loader

int CDataCenter::currentAccountKind()
{
    return g_accountKind.load();
}

// Returns a copy under the published lock. The string is empty before the first login, after the
// instance is gone, and when the user's name or account kind gives no folder.
QString CDataCenter::currentDataFolder()
{
    QMutexLocker locker(&g_publishedLock);
    return g_publishedFolder;
}

// Switches the session to another user. A user called operator1 gets data/users/operator1 with
// kind 0 and data/cloudusers/operator1 with kind 1, so equal names of the two kinds do not share
// files. An unusable name or another kind leaves the folder empty. If the folder equals the one
// the stores already serve, the user record is refreshed and everything else stays in place.
void CDataCenter::setUserFolder(Kessa_UserInfo user)
{
    const QString name = fieldText(user.Name, sizeof user.Name);
    QString folder;
    const QString app = CCoreSettings::applicationFolder();
    if (!isSafePathComponent(name))
        KESSA_WARN() << "CDataCenter: user name" << name << "cannot name a data folder";
    else if (user.AccountKind == 0)
        folder = app + QStringLiteral("/data/users/") + name;
    else if (user.AccountKind == 1)
        folder = app + QStringLiteral("/data/cloudusers/") + name;

    bool moved;
    {
        // m_dataFolder follows the login at once, while m_storesFolder keeps naming the folder the
        // stores still serve. The comparison is against the latter, and it is updated at the very
        // end, when the stores have moved.
        QMutexLocker locker(&m_userLock);
        m_user = user;
        m_dataFolder = folder;
        moved = folder != m_storesFolder;
    }
    if (moved) {
        // The first user's files are never read or written for the second:
        // stop a load of the old folder before the stores move.
        m_cancelLoad = true;
        // Waits without a limit, but the load stops at its next step because the cancel flag is
        // set. The flag is cleared afterwards so that it does not stop the next operator's load.
        waitForLoader(-1);
        m_cancelLoad = false;
        endOperatorState();
    }
    {
        // Published after endOperatorState, so code that asks for the current folder while the old
        // operator's work ends still gets the old one.
        QMutexLocker published(&g_publishedLock);
        g_publishedFolder = folder;
        g_accountKind = user.AccountKind;
    }
    if (!moved)
        return;
    CDatabaseErrorDeferral deferral;  // raised once the data lock is given up
    QMutexLocker data(&m_dataLock);
    // A cloud account's list lives in memory and is filled before the load;
    // a local account's file is opened by the loader, once its folder exists.
    if (CDeviceInfoManager* devices = CDeviceInfoManager::existingInstance()) {
        if (user.AccountKind == 1)
            devices->reopen();
        else
            devices->detach();
    }
    // m_userLock is taken inside m_dataLock here, as it is in init and loadSettings. Keep this
    // order: taking them the other way round somewhere else could deadlock with a running load.
    QMutexLocker locker(&m_userLock);
    m_storesFolder = folder;
}

// Called by setUserFolder once the loader has stopped. savePaths has to come before the folders
// are cleared. With m_pathsKnown false, a later savePaths writes nothing until a load or a setter
// supplies folders again.
void CDataCenter::endOperatorState()
{
    // Their devices' work ends while the stores still hold their records.
    links().endDeviceWork();
    // Their folders go to their own file; the next operator's come with
    // their load.
    savePaths();
    {
        QMutexLocker locker(&m_userLock);
        m_capturePath.clear();
        m_recordPath.clear();
        m_downloadPath.clear();
        m_pathsKnown = false;
        m_pathsFolder.clear();
    }
    clearDeviceStates();
    CAlarmSettingMap::Instance()->clear();
}

// Each registry is locked and released by itself, so no two of these mutexes are held together and
// no lock order arises. The LAN cache is keyed by text instead of by device id and is kept.
void CDataCenter::clearDeviceStates()
{
    // Keyed by device ids, which start at 1 for every operator.
    {
        QMutexLocker locker(&m_statusLock);
        m_status.clear();
    }
    {
        QMutexLocker locker(&m_abilityLock);
        m_abilities.clear();
    }
    {
        QMutexLocker locker(&m_openStateLock);
        m_openStates.clear();
    }
    {
        QMutexLocker locker(&m_recordStateLock);
        m_recordStates.clear();
    }
    {
        QMutexLocker locker(&m_presetLock);
        m_presets.clear();
    }
    {
        QMutexLocker locker(&m_tourLock);
        m_tours.clear();
    }
    {
        QMutexLocker locker(&m_decoderLock);
        m_decoders.clear();
    }
    {
        QMutexLocker locker(&m_channelAbilityLock);
        m_channelAbilities.clear();
    }
}

Kessa_UserInfo CDataCenter::getUserInfo() const
{
    QMutexLocker locker(&m_userLock);
    return m_user;
}

QString CDataCenter::getDataFolder() const
{
    QMutexLocker locker(&m_userLock);
    return m_dataFolder;
}

// Returns 1 or 0 for one bit of the user's rights. With Right = 5, bits 0 and 2 give 1 and bit 1
// gives 0. The cast to unsigned keeps the shift well defined for bit 31, and bits outside 0 to 31
// count as not granted.
int CDataCenter::getUserPower(int bit) const
{
    if (bit < 0 || bit > 31)
        return 0;
    QMutexLocker locker(&m_userLock);
    return int((uint32_t(m_user.Right) >> bit) & 1u);
}

void CDataCenter::setLoadObserver(std::function<void(LoadStep)> observer)
{
    QMutexLocker locker(&m_loaderLock);
    m_observer = std::move(observer);
}

// Starts one load at a time: a call during a load, or after stopLoader, does nothing. Nothing is
// queued, so a caller that needs a fresh load has to wait for the running one first.
void CDataCenter::startLoadThread()
{
    std::lock_guard<std::mutex> locker(m_loaderLock);
    if (m_loading || m_loaderStopped)
        return;
    // Joining with m_loaderLock held cannot deadlock: m_loading is already false, so the old
    // thread has passed its last use of this lock and has at most the notification left.
    if (m_loader.joinable())
        m_loader.join();  // the last load has ended
    m_loading = true;
    m_storesLoading = true;
    m_cancelLoad = false;
    // The thread object is assigned while m_loaderLock is held. The new thread needs the same lock
    // for its first observer lookup, so by then m_loader carries its id and the self-checks in the
    // wait functions work.
    m_loader = std::thread([this] {
        init();
        {
            std::lock_guard<std::mutex> done(m_loaderLock);
            m_loading = false;
        }
        m_loaderDone.notify_all();
    });
}

// Blocks until the stores have been read, which is earlier than the end of the whole load: the
// Loaded step and its event come after it. Returns at once when no load is running. The loader
// thread itself is let through, since it would otherwise wait for its own progress.
void CDataCenter::waitForStores()
{
    std::unique_lock<std::mutex> locker(m_loaderLock);
    if (m_loader.get_id() == std::this_thread::get_id())
        return;
    m_loaderDone.wait(locker, [this] { return !m_storesLoading; });
}

// Returns true when no load is running and false when the time ran out. A negative timeout waits
// without limit. On the loader thread it returns true although the load goes on, because waiting
// there could never end.
bool CDataCenter::waitForLoader(int timeoutMs)
{
    std::unique_lock<std::mutex> locker(m_loaderLock);
    if (m_loader.get_id() == std::this_thread::get_id())
        return true;
    if (timeoutMs < 0) {
        m_loaderDone.wait(locker, [this] { return !m_loading; });
        return true;
    }
    return m_loaderDone.wait_for(locker, std::chrono::milliseconds(timeoutMs), [this] { return !m_loading; });
}

// Ends loading for good. m_loaderStopped is set under the lock before the cancel flag, because
// startLoadThread clears that flag; once it sees the stop mark it returns early and cannot undo
// the cancel.
void CDataCenter::stopLoader()
{
    {
        std::lock_guard<std::mutex> locker(m_loaderLock);
        m_loaderStopped = true;
    }
    m_cancelLoad = true;
    // The 1000 ms limit decides just when the warning is logged. After it the wait goes on without
    // a limit, since the stores may not be deleted while the loader still uses them.
    if (!waitForLoader(kLoaderShutdownWaitMs)) {
        KESSA_WARN() << "CDataCenter: the loader has not ended after" << kLoaderShutdownWaitMs << "ms; waiting for it";
        waitForLoader(-1);
    }
    std::lock_guard<std::mutex> locker(m_loaderLock);
    // A thread cannot join itself, hence the id check. Joining also matters for the member:
    // destroying a std::thread that is still joinable ends the program.
    if (m_loader.joinable() && m_loader.get_id() != std::this_thread::get_id())
        m_loader.join();
}

// Called before each stage of init. Returns false once the load is cancelled, so a stage already
// begun is finished and the next one is not started. The observer is copied under the lock and
// called without it, which lets it call functions that take m_loaderLock.
bool CDataCenter::step(LoadStep s)
{
    if (m_cancelLoad)
        return false;
    std::function<void(LoadStep)> observer;
    {
        QMutexLocker locker(&m_loaderLock);
        observer = m_observer;
    }
    if (observer)
        observer(s);
    return true;
}

// Runs on the loader thread. A cancelled load returns between two stages and leaves the later ones
// undone, and the Loaded event is not raised for it.
void CDataCenter::init()
{
    // Given up between the data lock and the deferred events: changes and
    // listings waiting for the stores go on then (see waitForStores).
    struct StoresRead {
        CDataCenter* dc;
        ~StoresRead()
        {
            {
                std::lock_guard<std::mutex> locker(dc->m_loaderLock);
                dc->m_storesLoading = false;
            }
            dc->m_loaderDone.notify_all();
        }
    };
    {
        CDatabaseErrorDeferral deferral;  // raised once the data lock is given up
        // Locals are destroyed in reverse order: first the data lock is released, then the waiters
        // in waitForStores wake, then the deferred database errors are raised. Because this is a
        // destructor, it also runs on each early return below, so a cancelled load does not leave
        // waiters blocked.
        StoresRead storesRead{this};
        QMutexLocker data(&m_dataLock);
        // Stores opened for another folder (or none) follow the logged-in user.
        const QString folder = currentDataFolder();
        CDeviceInfoManager* devices = CDeviceInfoManager::Instance();
        // Reopens the store when its folder or its local mode does not fit the user. For a cloud
        // account setUserFolder has already reopened it, so a match here keeps the list that was
        // filled in memory since then.
        if (devices->servedFolder() != folder || devices->isLocalMode() != (currentAccountKind() == 0))
            devices->reopen();
        // The companion stores are reopened when the folder changes, not on each load. The
        // remembered folder makes a second load for the same user reuse them.
        if (m_companionFolder != folder) {
            reopenCompanionStores();
            m_companionFolder = folder;
        }
        {
            QMutexLocker locker(&m_userLock);
            m_storesFolder = folder;
        }
        // A cloud account's groups and devices are in memory, not in a file.
        const bool local = devices->isLocalMode();
        if (!step(LoadStep::Groups)) return;
        if (local) devices->readAllGroups();
        if (!step(LoadStep::RecordPlans)) return;
        loadRecordPlans();
        if (!step(LoadStep::Devices)) return;
        if (local) devices->readAllDevices();
        if (!step(LoadStep::Router)) return;
        links().prepareRouter();
        if (!step(LoadStep::FirstDevice)) return;
        devices->getFirstDevice();
        if (!step(LoadStep::LinkCheck)) return;
        links().startLinkCheck();
        if (!step(LoadStep::ViewProjects)) return;
        loadViewProjects();
        if (!step(LoadStep::TourProjects)) return;
        loadTourProjects();
        if (!step(LoadStep::XmlFiles)) return;
        loadXmlFiles();
        if (!step(LoadStep::Settings)) return;
        loadSettings();
        if (!step(LoadStep::WindowSchedules)) return;
        loadWindowSchedules();
        if (!step(LoadStep::AlarmSettings)) return;
        loadAlarmSettings();
        if (!step(LoadStep::RecordThread)) return;
        links().startRecordThread();
    }
    if (!step(LoadStep::Loaded))
        return;
    // Reached with the data lock released and the waiters woken, so a handler of this event can
    // use the stores straight away.
    CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED, -1, -1, -1, 0, 0, 0);
}

// ------------------------------------------------------------------ settings

QString CDataCenter::userSettingsFolder() const
{
    const QString folder = getDataFolder();
    return folder.isEmpty() ? CCoreSettings::applicationFolder() : folder;
}

// Reads the operator's settings file, or the application's when there is no data folder. Missing
// paths get default folders below the same base, which are created here. The values are collected
// in locals first and stored under one lock, so readers do not see a mix of old and new folders.
bool CDataCenter::loadSettings()
{
    const QString base = userSettingsFolder();
    auto settings = CCoreSettings::open(base);
    QString capture = settings->value(QStringLiteral("Path/CapturePath")).toString();
    QString download = settings->value(QStringLiteral("Path/DownloadPath")).toString();
    int fluency = settings->value(QStringLiteral("Local/FluencyLevel"), 4).toInt();
    // Keeps the level within 1 to 7: 0 becomes 1, 4 is the default and stays, and 9 becomes 7.
    if (fluency < 1)
        fluency = 1;
    else if (fluency > 6)
        fluency = 7;
    m_fluencyLevel = fluency;
    if (capture.isEmpty()) {
        capture = base + QStringLiteral("/pictures");
        QDir().mkpath(capture);
    }
    if (download.isEmpty()) {
        download = base + QStringLiteral("/downloads");
        QDir().mkpath(download);
    }
    // Manual recordings without a folder of their own go here, never to the
    // root of the file system.
    QString record = settings->value(QStringLiteral("Path/RecordPath")).toString();
    // A relative path is replaced as well as an empty one, because it would depend on the
    // process's working directory.
    if (record.isEmpty() || QDir::isRelativePath(record)) {
        record = base + QStringLiteral("/records");
        QDir().mkpath(record);
    }
    RecordSettingsValues values;
    values.cover = settings->value(QStringLiteral("Record/IsCover"), false).toBool();
    values.leaveSpace = settings->value(QStringLiteral("Record/LeaveSpace"), 0).toInt();
    values.packageTime = settings->value(QStringLiteral("Record/PackageTime"), 30).toInt();
    if (values.packageTime < 1)
        values.packageTime = 30;   // below a minute every pass would cut a file
    values.disks = settings->value(QStringLiteral("Record/Disks")).toStringList();
    {
        QMutexLocker locker(&m_userLock);
        m_capturePath = capture;
        m_downloadPath = download;
        m_recordPath = record;
        m_recordValues = values;
        m_pathsKnown = true;
        m_pathsFolder = base;
    }
    applyRecordSettings(values);
    return true;
}

// Copies the paths under the lock and writes the file after releasing it, so disk access does not
// hold up the getters. m_pathsFolder names the target; m_dataFolder may already belong to the next
// operator when endOperatorState calls this.
bool CDataCenter::savePaths()
{
    QString capture, record, download, folder;
    {
        QMutexLocker locker(&m_userLock);
        // Nothing loaded or set: writing empty folders would wipe the file's.
        if (!m_pathsKnown)
            return true;
        capture = m_capturePath;
        record = m_recordPath;
        download = m_downloadPath;
        folder = m_pathsFolder;
    }
    // The file of the operator the folders belong to, whoever is current.
    auto settings = CCoreSettings::open(folder);
    settings->setValue(QStringLiteral("Path/CapturePath"), capture);
    settings->setValue(QStringLiteral("Path/RecordPath"), record);
    settings->setValue(QStringLiteral("Path/DownloadPath"), download);
    settings->sync();
    return true;
}

// Read from the application's settings, not the operator's, so it is the same for all users. It is
// read again on each call and counts as true when the file has no value.
bool CDataCenter::readAutoSyncSystemTime()
{
    return CCoreSettings::openApplication()->value(QStringLiteral("Local/AutoSyncSystemTime"), true).toBool();
}

CDataCenter::RecordSettingsValues CDataCenter::loadedRecordSettings() const
{
    QMutexLocker locker(&m_userLock);
    return m_recordValues;
}

// The caller must hold m_userLock. Once the paths are known, m_pathsFolder is left alone, so a
// change made during a session goes back to the file the paths came from.
void CDataCenter::pathsSetLocked()
{
    // Set before their operator's load: they belong to the current operator.
    if (!m_pathsKnown)
        m_pathsFolder = m_dataFolder.isEmpty() ? CCoreSettings::applicationFolder() : m_dataFolder;
    m_pathsKnown = true;
}

QString CDataCenter::getCapturePath() const { QMutexLocker l(&m_userLock); return m_capturePath; }
void CDataCenter::setCapturePath(const QString& path) { QMutexLocker l(&m_userLock); m_capturePath = path; pathsSetLocked(); }
QString CDataCenter::getRecordPath() const { QMutexLocker l(&m_userLock); return m_recordPath; }
void CDataCenter::setRecordPath(const QString& path) { QMutexLocker l(&m_userLock); m_recordPath = path; pathsSetLocked(); }
QString CDataCenter::getDownloadPath() const { QMutexLocker l(&m_userLock); return m_downloadPath; }
void CDataCenter::setDownloadPath(const QString& path) { QMutexLocker l(&m_userLock); m_downloadPath = path; pathsSetLocked(); }

// ------------------------------------------------ store facade: devices, groups

Kessa_DeviceInfo* CDataCenter::getDeviceInfo(int id) { return CDeviceInfoManager::Instance()->getDevice(id); }
Kessa_DeviceInfo* CDataCenter::getDeviceByName(const char* name)
{
    return name ? CDeviceInfoManager::Instance()->getDeviceByName(QString::fromLocal8Bit(name)) : nullptr;
}
Kessa_DeviceInfo* CDataCenter::getDeviceBySerial(const QString& s) { return CDeviceInfoManager::Instance()->getDeviceBySerial(s); }
Kessa_DeviceInfo* CDataCenter::getDeviceByCloudID(const QString& c) { return CDeviceInfoManager::Instance()->getDeviceByCloudID(c); }
Kessa_DeviceInfo* CDataCenter::getDeviceByLoginHandle(int h) { return CDeviceInfoManager::Instance()->getDeviceByLoginHandle(h); }
Kessa_DeviceInfo* CDataCenter::getDeviceByUpgradeHandle(int h) { return CDeviceInfoManager::Instance()->getDeviceByUpgradeHandle(h); }
Kessa_DeviceInfo* CDataCenter::getFirstDevice() { return CDeviceInfoManager::Instance()->getFirstDevice(); }
Kessa_DeviceInfo* CDataCenter::getNextDevice() { return CDeviceInfoManager::Instance()->getNextDevice(); }
Kessa_DeviceInfo* CDataCenter::getDeviceAt(int index) { return CDeviceInfoManager::Instance()->getDeviceAt(index); }
// Fills the caller's own record, which stays valid after the device is edited or deleted.
// removeDevice relies on this, since it waits for a logout between reading the record and deleting
// it.
bool CDataCenter::copyDeviceInfo(int id, Kessa_DeviceInfo* out) { return CDeviceInfoManager::Instance()->copyDevice(id, out); }
Kessa_DeviceGroupInfo* CDataCenter::getFirstGroup() { return CDeviceInfoManager::Instance()->getFirstGroup(); }
Kessa_DeviceGroupInfo* CDataCenter::getNextGroup() { return CDeviceInfoManager::Instance()->getNextGroup(); }
Kessa_DeviceGroupInfo* CDataCenter::getGroupInfo(int id) { return CDeviceInfoManager::Instance()->getGroup(id); }
int CDataCenter::getGroupCount() { return CDeviceInfoManager::Instance()->groupCount(); }
int CDataCenter::getDeviceCount() { return CDeviceInfoManager::Instance()->deviceCount(); }

// Returns the new group's ID, 0 when the store could not save it, -1 for a name already in use, or
// the invalid-parameter code. For a refused name the record's ID is set to -1 too.
int CDataCenter::addGroup(Kessa_DeviceGroupInfo* group)
{
    if (!group)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // An empty name or one with control characters cannot be shown in the tree.
    if (!terminated(group->Name) || !isPrintableName(getField(group->Name))) {
        group->ID = -1;
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    }
    CDeviceInfoManager* store = CDeviceInfoManager::Instance();
    QMutexLocker locker(&store->groupLock());  // the check and the insert as one step
    if (store->getGroupByName(getField(group->Name))) {
        group->ID = -1;
        return -1;
    }
    return store->insertGroup(*group) ? group->ID : 0;
}

bool CDataCenter::removeGroup(int id)
{
    return CDeviceInfoManager::Instance()->deleteGroup(id);
}

// Writes the record as it now stands in memory back to the store. The lock spans lookup and write,
// so the record cannot be replaced in between. An unknown id is ignored.
void CDataCenter::saveDevice(int id)
{
    CDeviceInfoManager* store = CDeviceInfoManager::Instance();
    QMutexLocker locker(&store->deviceLock());
    if (Kessa_DeviceInfo* cached = store->getDevice(id))
        store->updateDevice(*cached);
}

// ------------------------------------------------ store facade: local accounts

Kessa_UserInfo* CDataCenter::getFirstUser() { return CUserInfoManager::Instance()->getFirstUser(); }
Kessa_UserInfo* CDataCenter::getNextUser() { return CUserInfoManager::Instance()->getNextUser(); }
Kessa_UserInfo* CDataCenter::findUser(const char* name) { return CUserInfoManager::Instance()->getUserByName(name); }
bool CDataCenter::copyUser(const char* name, Kessa_UserInfo* out) { return CUserInfoManager::Instance()->copyUser(name, out); }
bool CDataCenter::copyFirstUser(Kessa_UserInfo* out) { return CUserInfoManager::Instance()->copyFirstUser(out); }
bool CDataCenter::copyNextUser(Kessa_UserInfo* out) { return CUserInfoManager::Instance()->copyNextUser(out); }

int CDataCenter::verifyUserPassword(const char* name, const char* password)
{
    return CUserInfoManager::Instance()->verifyPassword(name, password);
}

// Creates an operator account and returns the store's result. Rights outside
// USER_RIGHT_OPERATOR_ALL are dropped without an error, so a caller that asks for more gets an
// account with fewer rights than requested.
int CDataCenter::addUser(const char* name, const char* password, int right)
{
    if (!name || !password)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    const QByteArray nameBytes(name), passwordBytes(password);
    // Longer texts would be cut by the 64-byte fields; the name also names a folder.
    if (nameBytes.size() > kMaxPasswordBytes || passwordBytes.size() > kMaxPasswordBytes
        || !isSafePathComponent(QString::fromLocal8Bit(nameBytes)))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CUserInfoManager* store = CUserInfoManager::Instance();
    if (store->getUserByName(name))
        return KESSA_CLIENT_ERROR_USER_HASEXIST;
    Kessa_UserInfo record;
    // Zeroing the record first supplies the terminators: the copies below write just the text
    // bytes, and the length check above leaves room after them.
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.Name, nameBytes.constData(), size_t(nameBytes.size()));
    std::memcpy(record.Password, passwordBytes.constData(), size_t(passwordBytes.size()));
    record.Right = right & USER_RIGHT_OPERATOR_ALL;
    record.Type = 1;
    return store->addUser(record);
}

bool CDataCenter::removeUser(const char* name)
{
    return CUserInfoManager::Instance()->deleteUser(name);
}

// An unknown user is reported before a missing record, so the not-exist code wins when both apply.
int CDataCenter::editUser(const char* name, const Kessa_UserInfo* record)
{
    CUserInfoManager* store = CUserInfoManager::Instance();
    Kessa_UserInfo found;
    if (!store->copyUser(name, &found))
        return KESSA_CLIENT_ERROR_USER_NOTEXIST;
    if (!record)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    if (!fieldTerminated(record->Name, sizeof record->Name) || !fieldTerminated(record->Password, sizeof record->Password)
        || !isSafePathComponent(getField(record->Name)))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    Kessa_UserInfo changed = *record;
    // The stored Type decides about the mask, not the Type in the passed record, so a changed
    // record cannot lift the limit on an operator's rights. The ID below is taken from the stored
    // user for the same reason.
    if (found.Type != 0)
        changed.Right &= USER_RIGHT_OPERATOR_ALL;
    return store->editUser(found.ID, changed);
}

// ----------------------------------------------------- device records (rules)

int CDataCenter::addDevice(Kessa_DeviceInfo* record, int)
{
    if (!record || !deviceTextsTerminated(*record))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CDeviceInfoManager* store = CDeviceInfoManager::Instance();
    {
        // The checks and the insert as one step: two adds of one name cannot both pass.
        QMutexLocker locker(&store->deviceLock());
        if (store->deviceCount() >= kMaxDevices)
            return KESSA_CLIENT_ERROR_DEVICE_LIMIT;
        if (store->getDeviceByName(getField(record->Name))) {
            logLine(QStringLiteral("Add device failed: KESSA_CLIENT_ERROR_DEVICE_NAMEHASEXIST"));
            record->ID = -1;
            return KESSA_CLIENT_ERROR_DEVICE_NAMEHASEXIST;
        }
        // Devices without an address, such as those reached by a cloud serial, skip this check;
        // otherwise the second of them would be refused as a duplicate.
        if (record->Address[0] != '\0' && store->getDeviceByAddress(getField(record->Address))) {
            logLine(QStringLiteral("Add device failed: KESSA_CLIENT_ERROR_DEVICE_IPHASEXIST"));
            record->ID = -1;
            return KESSA_CLIENT_ERROR_DEVICE_IPHASEXIST;
        }
        if (!store->getGroup(record->GroupID)) {
            logLine(QStringLiteral("Add device failed: KESSA_CLIENT_ERROR_GROUP_NOTEXIST"));
            return KESSA_CLIENT_ERROR_GROUP_NOTEXIST;
        }
        if (!store->insertDevice(*record))
            return 0;
    }
    const int id = record->ID;
    // Done after the device lock is released, because the ping may take up to its 100 ms timeout
    // and other threads would be kept from the store for that long.
    const bool reachable = links().ping(getField(record->Address), kPingTimeoutMs);
    logLine(QStringLiteral("Add device succeed, ping result = %1").arg(reachable ? QStringLiteral("true") : QStringLiteral("false")));
    if (reachable)
        links().addReachableDevice(id);
    else
        links().addUnreachableDevice(id);
    links().reserveLiveWindow(id);
    return id;
}

// Returns 0 on success, -1 when another device has the name, or an error code. A device may keep
// its own name, because a match with the same id is not a conflict.
int CDataCenter::editDevice(int id, const Kessa_DeviceInfo* record)
{
    if (!record || !deviceTextsTerminated(*record))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CDeviceInfoManager* store = CDeviceInfoManager::Instance();
    bool relogin = false;
    {
        QMutexLocker locker(&store->deviceLock());
        const Kessa_DeviceInfo* named = store->getDeviceByName(getField(record->Name));
        if (named && named->ID != id)
            return -1;
        const Kessa_DeviceInfo* cached = store->getDevice(id);
        if (!cached)
            return KESSA_CLIENT_ERROR_DEVICE_NOTEXIST;
        // A copy, not a reference: cached points into the store, and updateDevice may overwrite
        // that record before the comparison below needs the old values.
        const Kessa_DeviceInfo before = *cached;
        Kessa_DeviceInfo next = *record;
        next.ID = id;
        // What the login module keeps in the record is not the editor's to change.
        next.LoginResult = before.LoginResult;
        next.LoginHandle = before.LoginHandle;
        next.UpgradeHandle = before.UpgradeHandle;
        next.FromCloud = before.FromCloud;
        if (!store->updateDevice(next))
            return kNotStored;
        // A new login is needed when something that identifies the connection changed: address,
        // port, user, password, cloud id or login type. Renaming the device or moving it to
        // another group keeps the session running.
        relogin = std::strcmp(before.Address, next.Address) != 0 || std::strcmp(before.UserName, next.UserName) != 0
                  || std::strcmp(before.Password, next.Password) != 0 || std::strcmp(before.CloudID, next.CloudID) != 0
                  || before.LoginType != next.LoginType || before.Port != next.Port;
    }
    if (relogin)
        links().reloginDevice(id);
    CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_INFO_CHANGED, id, 0, 1, 0, 0, 0);
    return 0;
}

void CDataCenter::setRemovalWaitMs(int ms)
{
    g_removalWaitMs = ms;
}

// Called with the outcome of a logout. A report for a device nobody is waiting for is ignored, and
// so is a second report for the same removal, which keeps the first result.
void CDataCenter::finishRemoval(int deviceId, int result)
{
    {
        std::lock_guard<std::mutex> state(m_removalStateLock);
        if (deviceId != m_removalId || m_removalFinished)
            return;
        m_removalResult = result;
        m_removalFinished = true;
    }
    m_removalDone.notify_all();
}

// Asks for the logout and waits for its report. m_removalLock is held throughout, because there is
// one set of removal fields; a second removal waits until the first is through. When timedOut is
// set the returned value does not belong to this device, so callers have to test the flag first.
int CDataCenter::removeLoggedIn(int id, int waitMs, bool* timedOut)
{
    QMutexLocker removal(&m_removalLock);
    {
        // Set before the logout is asked for, so a quick answer is not lost.
        std::lock_guard<std::mutex> state(m_removalStateLock);
        m_removalId = id;
        m_removalFinished = false;
    }
    links().closeDeviceForRemoval(id);
    // A value of 0 or more from setRemovalWaitMs replaces the wait of each caller; -1 leaves
    // kRemovalWaitMs and kSerialRemovalWaitMs in force.
    const int shortened = g_removalWaitMs.load();
    if (shortened >= 0)
        waitMs = shortened;
    std::unique_lock<std::mutex> state(m_removalStateLock);
    *timedOut = !m_removalDone.wait_for(state, std::chrono::milliseconds(waitMs), [this] { return m_removalFinished; });
    // Clearing the id makes finishRemoval ignore a report that arrives after the wait has ended.
    m_removalId = -1;
    return m_removalResult;
}

// A device without a login handle is deleted directly. Otherwise the logout has to be reported
// first, and the record stays stored when that times out or reports a negative result, so the
// removal can be tried again.
int CDataCenter::removeDevice(int id)
{
    Kessa_DeviceInfo record;
    if (!copyDeviceInfo(id, &record))
        return KESSA_CLIENT_ERROR_DEVICE_NOTEXIST;
    if (record.LoginHandle == 0)
        return removeDeviceState(id) ? 0 : kNotStored;
    bool timedOut = false;
    const int result = removeLoggedIn(id, kRemovalWaitMs, &timedOut);
    if (timedOut) {
        logLine(QStringLiteral("Remove device %1 failed: the logout was not reported in time").arg(id));
        return KESSA_CLIENT_ERROR_TIMEOUT;
    }
    if (result >= 0 && !removeDeviceState(id))
        return kNotStored;
    return result;
}

// Splits the text at its first underscore: SN12_A0B1 looks for cloud id SN12 and MAC A0B1, and
// both have to match. Text without an underscore, or with nothing on one side of it, returns
// false. Here a timeout keeps the record, while the logout's result value is not considered.
bool CDataCenter::removeDeviceBySerial(const QString& serialAndMac)
{
    const int underscore = serialAndMac.indexOf(QLatin1Char('_'));
    if (underscore <= 0 || underscore == serialAndMac.size() - 1)
        return false;
    const QByteArray cloudId = serialAndMac.left(underscore).toLocal8Bit();
    const QByteArray mac = serialAndMac.mid(underscore + 1).toLocal8Bit();
    CDeviceInfoManager* store = CDeviceInfoManager::Instance();
    Kessa_DeviceInfo record;
    bool found = false;
    {
        QMutexLocker locker(&store->deviceLock());
        for (int i = 0; const Kessa_DeviceInfo* r = store->getDeviceAt(i); ++i) {
            if (fieldBytes(r->CloudID, sizeof r->CloudID) == cloudId && fieldBytes(r->MAC, sizeof r->MAC) == mac) {
                record = *r;
                found = true;
                break;
            }
        }
    }
    if (!found)
        return false;
    bool ok = true;
    if (record.LoginHandle != 0) {
        bool timedOut = false;
        removeLoggedIn(record.ID, kSerialRemovalWaitMs, &timedOut);
        ok = !timedOut;
    }
    return ok && removeDeviceState(record.ID);
}

bool CDataCenter::removeAllDevices()
{
    // The ids are collected first because each removal changes the list that getDeviceAt walks,
    // and because removeDevice waits for logouts, which must not happen under the device lock.
    std::vector<int> ids;
    CDeviceInfoManager* store = CDeviceInfoManager::Instance();
    {
        QMutexLocker locker(&store->deviceLock());
        for (int i = 0; const Kessa_DeviceInfo* r = store->getDeviceAt(i); ++i)
            ids.push_back(r->ID);
    }
    bool all = true;
    // removeDevice stands left of the &&, so it still runs for the remaining devices after one has
    // failed.
    for (int id : ids)
        all = removeDevice(id) >= 0 && all;
    return all;
}

bool CDataCenter::removeDeviceState(int id)
{
    if (!CDeviceInfoManager::Instance()->deleteDevice(id))
        return false;  // still stored: it keeps its state too
    {
        QMutexLocker locker(&m_statusLock);
        m_status.erase(id);
    }
    {
        QMutexLocker locker(&m_abilityLock);
        m_abilities.erase(id);
    }
    // The colon belongs to the prefix: for device 1 it is 1: and matches 1:0 but not 12:0.
    const QString prefix = QString::number(id) + QLatin1Char(':');
    QMutexLocker locker(&m_openStateLock);
    for (auto it = m_openStates.begin(); it != m_openStates.end();)
        it = it->first.startsWith(prefix) ? m_openStates.erase(it) : std::next(it);
    return true;
}

// ------------------------------------------------------ device state registry

QString CDataCenter::channelKey(int deviceId, int channel)
{
    // Device 3, channel 0 gives 3:0. removeDeviceState and updateChannelStates search by the part
    // up to the colon, so this format and their prefixes have to change together.
    return QStringLiteral("%1:%2").arg(deviceId).arg(channel);
}

// Returns 0 for a device without an entry, which cannot be told apart from a stored status of 0.
int CDataCenter::getDeviceStatus(int deviceId)
{
    QMutexLocker locker(&m_statusLock);
    auto it = m_status.find(deviceId);
    return it == m_status.end() ? 0 : it->second;
}

void CDataCenter::setDeviceStatus(int deviceId, int status)
{
    QMutexLocker locker(&m_statusLock);
    m_status[deviceId] = status;
}

int CDataCenter::setDeviceAbility(int deviceId, const void* ability)
{
    if (!ability)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    QMutexLocker locker(&m_abilityLock);
    // Copies a fixed 2304 bytes, so the caller's buffer has to be at least that long. The copy is
    // owned by the registry, and the buffer may be freed afterwards.
    m_abilities[deviceId] = QByteArray(static_cast<const char*>(ability), 2304);
    return 0;
}

bool CDataCenter::hasDeviceAbility(int deviceId)
{
    QMutexLocker locker(&m_abilityLock);
    return m_abilities.count(deviceId) != 0;
}

int CDataCenter::setChannelAbility(const QString& key, int32_t a, int32_t b, int32_t c, int32_t d)
{
    QMutexLocker locker(&m_channelAbilityLock);
    m_channelAbilities[key] = {a, b, c, d};
    return 0;
}

// Returns 0 and fills four values, or returns -1 for an unknown key or a null out and writes
// nothing.
int CDataCenter::getChannelAbility(const QString& key, int32_t out[4])
{
    QMutexLocker locker(&m_channelAbilityLock);
    auto it = m_channelAbilities.find(key);
    if (it == m_channelAbilities.end() || !out)
        return -1;
    std::memcpy(out, it->second.data(), sizeof(int32_t) * 4);
    return 0;
}

void CDataCenter::setDecoderInfo(const void* record)
{
    if (!record)
        return;
    QMutexLocker locker(&m_decoderLock);
    // Nothing reads the list back: keep the newest records only.
    if (m_decoders.size() >= size_t(kMaxDecoderInfos))
        m_decoders.erase(m_decoders.begin());
    // Copies a fixed 424 bytes from the caller's record. Once 1000 records are held, each new one
    // pushes out the oldest and the count stays at 1000.
    m_decoders.emplace_back(static_cast<const char*>(record), 424);
}

int CDataCenter::decoderInfoCount()
{
    QMutexLocker locker(&m_decoderLock);
    return int(m_decoders.size());
}

void CDataCenter::setChannelOpenState(const QString& key, int32_t a, int32_t b)
{
    QMutexLocker locker(&m_openStateLock);
    m_openStates[key] = {a, b};
}

// Either output may be null when the caller needs just one of the two values. For an unknown key
// both are left untouched.
bool CDataCenter::getChannelOpenState(const QString& key, int32_t* a, int32_t* b)
{
    QMutexLocker locker(&m_openStateLock);
    auto it = m_openStates.find(key);
    if (it == m_openStates.end())
        return false;
    if (a)
        *a = it->second.first;
    if (b)
        *b = it->second.second;
    return true;
}

// Changes the entries already present for the device's channels and creates none, so a channel
// that was never recorded stays unknown.
void CDataCenter::updateChannelStates(int deviceId, int32_t a, int32_t b)
{
    const QString prefix = QString::number(deviceId) + QLatin1Char(':');
    QMutexLocker locker(&m_openStateLock);
    for (auto& entry : m_openStates)
        if (entry.first.startsWith(prefix))
            entry.second = {a, b};
}

int CDataCenter::setRecordState(const QString& key, uint8_t flag)
{
    QMutexLocker locker(&m_recordStateLock);
    m_recordStates[key] = flag;
    return 0;
}

uint8_t CDataCenter::getRecordState(const QString& key)
{
    QMutexLocker locker(&m_recordStateLock);
    auto it = m_recordStates.find(key);
    return it == m_recordStates.end() ? 0 : it->second;
}

// Stores a LAN answer and, if a stored device has the same serial, compares its address and port
// with the answer. With automatic correction on, a difference updates the stored device and raises
// an event. Finally a device whose status is not 2 is pinged and handed to the router.
void CDataCenter::setLanDeviceInfo(const QString& key, const Kessa_LanDeviceInfo& record)
{
    // Held only for the cache: the ping, the router and the event's callback
    // must not keep the LAN lookups waiting (or call back into them).
    {
        QMutexLocker locker(&m_lanLock);
        m_lan[key] = record;
    }
    CDeviceInfoManager* store = CDeviceInfoManager::Instance();
    Kessa_DeviceInfo device;
    {
        QMutexLocker devices(&store->deviceLock());
        const Kessa_DeviceInfo* cached = store->getDeviceBySerial(key);
        if (!cached)
            return;
        // Works on a copy so that logging and comparing need no store lock. The price is that the
        // stored record can change meanwhile, which is why it is fetched again before the update.
        device = *cached;
    }
    const QString found = fieldText(record.IPAddress, sizeof record.IPAddress);
    const QString address = getField(device.Address);
    const bool moves = address != found || device.Port != record.TCPPort;
    // Any answer may be cached, but only automatic address correction lets
    // an answer on the LAN move a stored device.
    if (moves && m_autoModifyIP == 0)
        return;
    if (moves) {
        logLine(QStringLiteral("LAN search moved device %1 from %2:%3 to %4:%5")
                    .arg(device.ID).arg(address).arg(device.Port).arg(found).arg(record.TCPPort));
        // A device named after its address gets the new address as its name; one with a name of
        // its own, such as Gate, keeps it.
        if (getField(device.Name) == address)
            setField(device.Name, found);
        setField(device.Address, found);
        device.Port = record.TCPPort;
        {
            QMutexLocker devices(&store->deviceLock());
            Kessa_DeviceInfo* cached = store->getDevice(device.ID);
            if (!cached)
                return;
            // Starts from the record as it is now and replaces name, address and port. Writing
            // back the earlier copy would undo a login handle or another field changed since then.
            // If the device was deleted in the meantime, nothing more is done.
            Kessa_DeviceInfo next = *cached;
            std::memcpy(next.Name, device.Name, sizeof next.Name);
            std::memcpy(next.Address, device.Address, sizeof next.Address);
            next.Port = device.Port;
            if (!store->updateDevice(next))
                return;
        }
        // The login module pings the new address itself: no new login here.
        CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_INFO_CHANGED, device.ID, 0, 1, 0, 0, 0);
    }
    if (getDeviceStatus(device.ID) != 2) {
        if (links().ping(getField(device.Address), kPingTimeoutMs))
            links().addReachableDevice(device.ID);
        else
            links().addUnreachableDevice(device.ID);
    }
}

// Returns 1 with the record, 0 when nothing matches and -1 for a null out. Twelve zeros in the key
// stand for an unknown part: SN12_000000000000 is shortened to SN12_ and finds the first entry
// whose key contains that text.
int CDataCenter::getLanDeviceInfo(const QString& key, Kessa_LanDeviceInfo* out)
{
    if (!out)
        return -1;
    static const QString zeros = QStringLiteral("000000000000");
    QMutexLocker locker(&m_lanLock);
    if (!key.contains(zeros)) {
        auto it = m_lan.find(key);
        if (it == m_lan.end())
            return 0;
        *out = it->second;
        return 1;
    }
    QString rest = key;
    rest.remove(zeros);
    for (const auto& entry : m_lan) {
        if (entry.first.contains(rest)) {
            *out = entry.second;
            return 1;
        }
    }
    return 0;
}

// Returns the first entry with this address, although several keys may share one;
// countLanDevicesByAddress shows whether that is the case. The result codes are those of
// getLanDeviceInfo.
int CDataCenter::findLanDeviceByAddress(const char* address, Kessa_LanDeviceInfo* out)
{
    if (!out)
        return -1;
    if (!address)
        return 0;
    const QByteArray wanted(address);
    QMutexLocker locker(&m_lanLock);
    for (const auto& entry : m_lan) {
        if (fieldBytes(entry.second.IPAddress, sizeof entry.second.IPAddress) == wanted) {
            *out = entry.second;
            return 1;
        }
    }
    return 0;
}

// Counts the cached answers with the record's address, including the record itself if it has been
// stored. A result above 1 means that several keys answered with the same address.
int CDataCenter::countLanDevicesByAddress(const Kessa_LanDeviceInfo& record)
{
    const QByteArray wanted = fieldBytes(record.IPAddress, sizeof record.IPAddress);
    QMutexLocker locker(&m_lanLock);
    int n = 0;
    for (const auto& entry : m_lan)
        if (fieldBytes(entry.second.IPAddress, sizeof entry.second.IPAddress) == wanted)
            ++n;
    return n;
}

namespace {
// Byte 1 of a preset record is its preset number.
int presetNumber(const uint8_t* preset) { return preset[1]; }
}

// Replaces the preset with the same number in place, or appends a new one, so a number occurs at
// most once per key. The caller has to supply kPresetSize readable bytes.
void CDataCenter::setPreset(const QString& key, const uint8_t* preset)
{
    if (!preset)
        return;
    QMutexLocker locker(&m_presetLock);
    PresetList& list = m_presets[key];
    for (auto& p : list) {
        if ((*p)[1] == presetNumber(preset)) {
            std::memcpy(p->data(), preset, kPresetSize);
            return;
        }
    }
    auto copy = std::make_unique<Preset>();
    std::memcpy(copy->data(), preset, kPresetSize);
    list.push_back(std::move(copy));
}

// Stops at the first match, which is enough because setPreset keeps numbers unique within a key.
// An unknown key or number changes nothing.
void CDataCenter::clearPreset(const QString& key, const uint8_t* preset)
{
    if (!preset)
        return;
    QMutexLocker locker(&m_presetLock);
    auto it = m_presets.find(key);
    if (it == m_presets.end())
        return;
    PresetList& list = it->second;
    for (auto p = list.begin(); p != list.end(); ++p) {
        if ((**p)[1] == presetNumber(preset)) {
            list.erase(p);
            return;
        }
    }
}

// On success copies kPresetSize bytes, so out has to have room for that many. Otherwise it returns
// false and leaves out untouched.
bool CDataCenter::findPreset(const QString& key, int number, uint8_t* out)
{
    QMutexLocker locker(&m_presetLock);
    auto it = m_presets.find(key);
    if (it == m_presets.end() || !out)
        return false;
    for (auto& p : it->second) {
        if ((*p)[1] == number) {
            std::memcpy(out, p->data(), kPresetSize);
            return true;
        }
    }
    return false;
}

// The request is one byte longer than a preset: byte 0 is the tour number and the preset record
// starts at byte 1. Unlike setPreset this always appends, so a tour can visit the same preset more
// than once.
void CDataCenter::addTourPreset(const QString& key, const uint8_t* request)
{
    if (!request)
        return;
    auto copy = std::make_unique<Preset>();
    std::memcpy(copy->data(), request + 1, kPresetSize);
    QMutexLocker locker(&m_tourLock);
    m_tours[key][request[0]].push_back(std::move(copy));
}

// With position -1 the first entry with the request's preset number goes; otherwise the entry at
// that index goes, whatever its number. For a tour 5, 3, 5 and preset 5, position -1 leaves 3, 5
// and position 2 leaves 5, 3. Positions out of range are ignored.
void CDataCenter::removeTourPreset(const QString& key, const uint8_t* request, int position)
{
    if (!request)
        return;
    QMutexLocker locker(&m_tourLock);
    auto channel = m_tours.find(key);
    if (channel == m_tours.end())
        return;
    auto tour = channel->second.find(request[0]);
    if (tour == channel->second.end())
        return;
    PresetList& list = tour->second;
    const int number = presetNumber(request + 1);
    if (position == -1) {
        for (auto p = list.begin(); p != list.end(); ++p) {
            if ((**p)[1] == number) {
                list.erase(p);
                return;
            }
        }
    } else if (position >= 0 && size_t(position) < list.size()) {
        list.erase(list.begin() + position);
    }
}

void CDataCenter::clearTour(const QString& key, int tourNumber)
{
    QMutexLocker locker(&m_tourLock);
    auto channel = m_tours.find(key);
    if (channel != m_tours.end())
        channel->second.erase(uint8_t(tourNumber));
}

// Takes a plain preset record, without the leading tour byte. Each occurrence goes from all of the
// key's tours, so 5, 3, 5 becomes 3 when preset 5 is removed. A tour that becomes empty stays in
// the map and counts 0.
void CDataCenter::removePresetFromTours(const QString& key, const uint8_t* preset)
{
    if (!preset)
        return;
    const int number = presetNumber(preset);
    QMutexLocker locker(&m_tourLock);
    auto channel = m_tours.find(key);
    if (channel == m_tours.end())
        return;
    for (auto& tour : channel->second) {
        PresetList& list = tour.second;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return (*p)[1] == number; }), list.end());
    }
}

int CDataCenter::tourPresetCount(const QString& key, int tourNumber)
{
    QMutexLocker locker(&m_tourLock);
    auto channel = m_tours.find(key);
    if (channel == m_tours.end())
        return 0;
    auto tour = channel->second.find(uint8_t(tourNumber));
    return tour == channel->second.end() ? 0 : int(tour->second.size());
}

} // namespace kessa
