/*
 * Starts the client core against the simulator for each test and records what the core reports.
 * onEvent appends each report to m_events under m_mutex and wakes waitEvent, which scans that list
 * by index. get and save note the list's length before they post, so a quick answer still counts
 * and an older one does not. SetUp has to end before devices are added, and TearDown stops the
 * core before it resets the simulator.
 */
#include "ConfigRoadFixture.h"

#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/CConfigureMdl.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include "CoreEvent.h"
#include "Wait.h"

#include <QDir>

#include <chrono>
#include <cstring>

using namespace kessa;

namespace configtest {

void KESSA_CALL ConfigRoad::onEvent(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                    intptr_t v5, intptr_t v6, void* user)
{
    auto* self = static_cast<ConfigRoad*>(user);
    Event e = kessa_test::coreEvent<Event>(type, kind, v1, v2, v3, v4, v5, v6);
    // The log record behind v4 is copied while the callback still runs. Other pointers are kept as
    // plain numbers in v, so a test that follows one reads memory the fixture does not own.
    if (type == 1 && kind == 10 && v4)
        e.payload.assign(reinterpret_cast<const char*>(v4), reinterpret_cast<const char*>(v4) + sizeof(Kessa_LogInfo));
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_events.push_back(std::move(e));
    self->m_cond.notify_all();
}

void ConfigRoad::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    CCoreSettings::setApplicationFolder(m_dir.path());
    sim().reset(false);
    sim().setRebootMs(200);
    sim().setConnectTimeoutMs(100);   // silent devices fail fast here
    sim().setUpgradeStepMs(5);
    CConfigureMdl::setRegisterPauseMs(10);
    Kessa_Client_Init(0, &ConfigRoad::onEvent, this, 0);
    Kessa_UserInfo op;
    std::memset(&op, 0, sizeof op);
    std::strcpy(op.Name, "op");
    op.Right = 0xFFFF;
    CDataCenter::Instance()->setUserFolder(op);
    QDir().mkpath(m_dir.path() + "/data/users/op");
    CDataCenter::Instance()->startLoadThread();
    ASSERT_TRUE(CDataCenter::Instance()->waitForLoader(10000));
    // The load's end reaches the host as an event after the loader is done:
    // a test that reads the events from here on must not meet it later.
    ASSERT_TRUE(waitEvent([](const Event& e) {
        return e.type == KESSA_CLIENT_EVENT_MEDIA && e.kind == KESSA_MEDIA_STORES_LOADED;
    }));
}

void ConfigRoad::TearDown()
{
    Kessa_Client_UnInit();
    CMessageBroker::UnInstance();
    CDataCenter::UnInstance();
    CDeviceInfoManager::UnInstance();
    CUserInfoManager::UnInstance();
    // The pause is set by a static call and would outlive this test, so -1 replaces the 10 ms from
    // SetUp.
    CConfigureMdl::setRegisterPauseMs(-1);
    sim().reset(false);
}

int ConfigRoad::addDevice(const char* address, int vendor, bool online, int analog, int digital)
{
    devsim::DeviceProfile s;
    s.address = address;
    s.password = "pw";
    s.analog = analog;
    s.digital = digital;
    s.name = std::string("sim ") + address;
    const int simDevice = sim().addDevice(s);
    // An offline device does not answer before it is stored, or the login
    // the store queues at once could get through.
    if (!online)
        sim().setOnline(simDevice, false);
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    std::snprintf(d.Name, sizeof d.Name, "dev %s", address);
    std::strcpy(d.Address, address);
    std::strcpy(d.Password, "pw");
    d.Vendor = vendor;
    const int id = CDataCenter::Instance()->addDevice(&d);
    m_simIds.emplace_back(id, simDevice);
    if (id > 0 && online) {
        auto* login = dynamic_cast<CLoginDeviceMdl*>(CMessageBroker::Instance()->getRouter()->module(MODULE_LOGIN));
        bool changed = false;
        login->LoginDevice(id, &changed);
        // Status 2 is what the tests take as logged in; waiting for it here lets a test send
        // requests as soon as addDevice returns.
        EXPECT_TRUE(waitFor([&] { return CDataCenter::Instance()->getDeviceStatus(id) == 2; }));
    }
    return id;
}

// The address comes from the vendor, so vendor 7 sits at 127.0.9.8. The login handle is written
// straight into the cached record, under the device lock because getDevice hands out a pointer to
// that record.
int ConfigRoad::addForeignDevice(const char* name, int vendor, int loginHandle)
{
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    std::strcpy(d.Name, name);
    std::snprintf(d.Address, sizeof d.Address, "127.0.9.%d", vendor + 1);
    d.Vendor = vendor;
    const int id = CDataCenter::Instance()->addDevice(&d);
    std::lock_guard<std::recursive_mutex> lock(CDeviceInfoManager::Instance()->deviceLock());
    if (Kessa_DeviceInfo* cached = CDeviceInfoManager::Instance()->getDevice(id))
        cached->LoginHandle = loginHandle;
    return id;
}

int ConfigRoad::simId(int deviceId) const
{
    for (const auto& p : m_simIds)
        if (p.first == deviceId)
            return p.second;
    return 0;
}

// Index from itself is included: with five events recorded, eventCount() gives 5 and the next
// event is number 5. The position is kept across wake-ups, so match sees an event once per call.
// It runs with m_mutex held and must not call events() or eventCount(), which would lock again.
bool ConfigRoad::waitEvent(const std::function<bool(const Event&)>& match, Event* out, size_t from, int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    size_t seen = from;
    return m_cond.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        for (; seen < m_events.size(); ++seen)
            if (match(m_events[seen])) {
                if (out)
                    *out = m_events[seen];
                return true;
            }
        return false;
    });
}

size_t ConfigRoad::eventCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

std::vector<Event> ConfigRoad::events()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

// The answer is recognised by device and type, not by channel, so two requests alike in both must
// not overlap. The result is in v[5] here but in v[3] for a save; -999 means no answer came.
int ConfigRoad::get(int deviceId, int channel, int type, void* buffer, int length, int flag)
{
    const size_t from = eventCount();
    EXPECT_EQ(Kessa_Client_GetDeviceConfig(deviceId, channel, type, buffer, length, flag), 1);
    Event e;
    const bool got = waitEvent([&](const Event& x) {
        return x.type == KESSA_CLIENT_EVENT_CONFIG && x.kind == KESSA_CONFIG_EVENT_GOT && x.v[0] == deviceId &&
               x.v[2] == type;
    }, &e, from);
    EXPECT_TRUE(got) << "no got event for type " << type;
    return got ? int(e.v[5]) : -999;
}

int ConfigRoad::save(int deviceId, int channel, int type, void* buffer, int length)
{
    const size_t from = eventCount();
    EXPECT_EQ(Kessa_Client_SetDeviceConfig(deviceId, channel, type, buffer, length), 1);
    Event e;
    const bool got = waitEvent([&](const Event& x) {
        return x.type == KESSA_CLIENT_EVENT_CONFIG && x.kind == KESSA_CONFIG_EVENT_SAVED && x.v[0] == deviceId &&
               x.v[2] == type;
    }, &e, from);
    EXPECT_TRUE(got) << "no saved event for type " << type;
    return got ? int(e.v[3]) : -999;
}

int ConfigRoad::journalCount(const std::string& prefix)
{
    int n = 0;
    // Only the start of a name is compared, so "Tessaro_" counts all functions with that beginning
    // and a full name also counts longer names that start with it.
    for (const devsim::JournalEntry& j : sim().journal())
        if (j.function.rfind(prefix, 0) == 0)
            ++n;
    return n;
}

} // namespace configtest
