// An operator switch through the login export, with the login module and the
// simulator: the old operator's device work ends at the switch, nothing of
// theirs reaches the new operator's store, state or files; and the devices of
// a cloud account keep their cloud serial through logins, drops and removal.
#include "KessaClient.h"

#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "store/CAlarmManager.h"
#include "store/CAlarmSettingMap.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"

#include "DevSim.h"
#include "KessaResult.h"
#include "LoginFixture.h"
#include "Nimbrel.h"
#include "Wait.h"

#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using devsim::Simulator;
using namespace kessa;

namespace {

Simulator& sim() { return Simulator::instance(); }

class OperatorSwitchTest : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginTiming t;
        t.reloginPauseMs = 20;
        t.linkCheckPauseMs = 1;
        t.linkCheckPingMs = 50;
        ASSERT_NO_FATAL_FAILURE(startCore(t, nullptr, nullptr));
        // The ICMP echo of loopback always answers; the simulator decides here.
        LoginNetwork network;
        network.ping = [](const char* host, int) {
            return sim().findDevice(devsim::Family::Maker, host, 34567) != 0;
        };
        CLoginDeviceMdl::setNetwork(network);
        ASSERT_GT(dc()->addUser("op", "pw", 0xFFFF), 0);
        ASSERT_GT(dc()->addUser("b", "pw", 0xFFFF), 0);
    }
    void TearDown() override
    {
        setRemovalWaitMs(-1);
        ZephCloudSim_Load(nullptr);
        LoginFixture::TearDown();
    }
    static void setRemovalWaitMs(int ms) { CDataCenter::setRemovalWaitMs(ms); }

    // A login of another operator through the export, with its load.
    void switchTo(const char* name)
    {
        ASSERT_EQ(Kessa_Client_UserLogin(name, "pw", 0, nullptr), 1) << name;
        ASSERT_TRUE(dc()->waitForLoader(10000)) << name;
    }
    int simDevice(const char* address, int analog, const char* cloudSerial = "")
    {
        devsim::DeviceProfile s;
        s.address = address;
        // The cloud account's login: Recorder 16's factory account, Camera A's changed one.
        s.password = !cloudSerial[0] ? "pw"
                     : std::string(cloudSerial) == "sim-cloud-nvr16" ? devsim::kFactoryPassword
                                                                      : devsim::kChangedPassword;
        s.analog = analog;
        s.serial = std::string("FACTORY-") + address;
        s.cloudSerial = cloudSerial;
        return sim().addDevice(s);
    }
    int storeDevice(const char* name, const char* address)
    {
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        std::strcpy(d.Name, name);
        std::strcpy(d.Address, address);
        std::strcpy(d.Password, "pw");
        return dc()->addDevice(&d);
    }
    QVariant dbValue(const QString& user, const QString& sql)
    {
        QVariant v;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "probe");
            db.setDatabaseName(m_dir.path() + "/data/users/" + user + "/devices.db");
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    v = q.value(0);
            }
        }
        QSqlDatabase::removeDatabase("probe");
        return v;
    }
    static int calls(const char* function)
    {
        int n = 0;
        for (const devsim::JournalEntry& e : sim().journal())
            n += e.function == function ? 1 : 0;
        return n;
    }
    static int logouts() { return calls("Ardeva_Logout"); }
};

} // namespace

// A login still connecting when the operator changes: its result is dropped
// and its session closed; the new operator's device of the same id keeps its
// record and row, and logs in itself.
TEST_F(OperatorSwitchTest, LoginConnectingAtTheSwitchStaysWithItsOperator)
{
    ASSERT_GT(simDevice("127.0.0.1", 8), 0);
    const int simB = simDevice("127.0.0.2", 2);
    ASSERT_GT(simB, 0);
    switchTo("op");
    sim().delay("Ardeva_Login", 600);
    const int id = storeDevice("op cam", "127.0.0.1");
    ASSERT_EQ(id, 1);
    ASSERT_TRUE(waitFor([&] { return dc()->getDeviceStatus(id) == 1; }, 5000));
    const int logoutsBefore = logouts();

    switchTo("b");
    ASSERT_EQ(storeDevice("b cam", "127.0.0.2"), 1);  // ids start at 1 for every operator
    ASSERT_TRUE(online(1));
    sim().clearFaults();
    const Kessa_DeviceInfo d = cached(1);
    EXPECT_STREQ(d.Name, "b cam");
    EXPECT_STREQ(d.Address, "127.0.0.2");
    EXPECT_EQ(d.AnalogChan, 2);
    EXPECT_EQ(sim().sessionDevice(d.LoginHandle), simB);
    EXPECT_EQ(dbValue("b", "SELECT Name FROM Devices WHERE ID=1").toString().toStdString(), "b cam");
    EXPECT_EQ(dbValue("b", "SELECT AnalogChan FROM Devices WHERE ID=1").toInt(), 2);
    EXPECT_EQ(dbValue("b", "SELECT COUNT(*) FROM Devices").toInt(), 1);
    // The old login's session is closed again.
    EXPECT_TRUE(waitFor([&] { return logouts() > logoutsBefore; }, 5000));
    EXPECT_EQ(dbValue("op", "SELECT Name FROM Devices WHERE ID=1").toString().toStdString(), "op cam");
}

// The old operator's logged-in devices are logged out at the switch and the
// registry forgets their state: the new operator's device 1 is not taken for
// online and logs in on its own.
TEST_F(OperatorSwitchTest, SwitchLogsOutAndForgetsTheOldDevices)
{
    const int simA = simDevice("127.0.0.1", 4);
    const int simB = simDevice("127.0.0.2", 2);
    ASSERT_GT(simA, 0);
    switchTo("op");
    const int id = storeDevice("op cam", "127.0.0.1");
    ASSERT_TRUE(online(id));
    const int32_t oldHandle = cached(id).LoginHandle;
    ASSERT_EQ(sim().sessionDevice(oldHandle), simA);
    const uint8_t ability[2304] = {1};
    dc()->setDeviceAbility(id, ability);
    dc()->setChannelOpenState(CDataCenter::channelKey(id, 0), 1, 1);
    dc()->setRecordState(CDataCenter::channelKey(id, 0), 1);
    dc()->setChannelAbility(CDataCenter::channelKey(id, 0), 1, 2, 3, 4);
    uint8_t preset[CDataCenter::kPresetSize] = {0, 3};
    dc()->setPreset(CDataCenter::channelKey(id, 0), preset);
    uint8_t tour[1 + CDataCenter::kPresetSize] = {2, 0, 3};
    dc()->addTourPreset(CDataCenter::channelKey(id, 0), tour);

    switchTo("b");
    EXPECT_EQ(sim().sessionDevice(oldHandle), 0) << "the old session stays open";
    EXPECT_EQ(dc()->getDeviceStatus(1), 0);
    EXPECT_FALSE(dc()->hasDeviceAbility(1));
    EXPECT_FALSE(dc()->getChannelOpenState(CDataCenter::channelKey(1, 0), nullptr, nullptr));
    EXPECT_EQ(dc()->getRecordState(CDataCenter::channelKey(1, 0)), 0);
    int32_t four[4];
    EXPECT_EQ(dc()->getChannelAbility(CDataCenter::channelKey(1, 0), four), -1);
    uint8_t out[CDataCenter::kPresetSize];
    EXPECT_FALSE(dc()->findPreset(CDataCenter::channelKey(1, 0), 3, out));
    EXPECT_EQ(dc()->tourPresetCount(CDataCenter::channelKey(1, 0), 2), 0);
    EXPECT_TRUE(login->reachableList().empty());
    EXPECT_TRUE(login->unreachableList().empty());

    ASSERT_EQ(storeDevice("b cam", "127.0.0.2"), 1);
    ASSERT_TRUE(online(1));
    EXPECT_EQ(sim().sessionDevice(cached(1).LoginHandle), simB);

    // And back: the first operator's device logs in again for them.
    switchTo("op");
    ASSERT_TRUE(waitFor([&] { return cached(1).LoginHandle > 0; }));
    EXPECT_EQ(sim().sessionDevice(cached(1).LoginHandle), simA);
}

// Each operator's folders go to their own config.ini: those of the first are
// saved to their file at the switch, and a shutdown right after it, before
// the second operator's load, writes nothing of theirs into the second's file.
TEST_F(OperatorSwitchTest, FoldersStayWithTheirOperator)
{
    switchTo("op");
    const QString opFolder = m_dir.path() + "/data/users/op";
    const QString bFolder = m_dir.path() + "/data/users/b";
    EXPECT_EQ(dc()->getCapturePath().toStdString(), QString(opFolder + "/pictures").toStdString());
    dc()->setCapturePath("/op/pictures");
    dc()->setDownloadPath("/op/downloads");
    dc()->setRecordPath("/op/records");

    // The second operator's load waits until the shutdown cancels it.
    CDataCenter* center = dc();
    std::atomic<bool> held{false};
    center->setLoadObserver([&](CDataCenter::LoadStep s) {
        if (s != CDataCenter::LoadStep::Groups)
            return;
        held = true;
        waitFor([&] { return center->loadCancelled(); }, 10000);
    });
    ASSERT_EQ(Kessa_Client_UserLogin("b", "pw", 0, nullptr), 1);
    ASSERT_TRUE(waitFor([&] { return held.load(); }));
    {
        auto op = CCoreSettings::open(opFolder);
        EXPECT_EQ(op->value("Path/CapturePath").toString().toStdString(), "/op/pictures");
        EXPECT_EQ(op->value("Path/DownloadPath").toString().toStdString(), "/op/downloads");
        EXPECT_EQ(op->value("Path/RecordPath").toString().toStdString(), "/op/records");
    }
    CMessageBroker::UnInstance();
    CDataCenter::UnInstance();
    auto b = CCoreSettings::open(bFolder);
    EXPECT_NE(b->value("Path/CapturePath").toString().toStdString(), "/op/pictures");
    EXPECT_NE(b->value("Path/DownloadPath").toString().toStdString(), "/op/downloads");
    EXPECT_NE(b->value("Path/RecordPath").toString().toStdString(), "/op/records");
    auto op = CCoreSettings::open(opFolder);
    EXPECT_EQ(op->value("Path/CapturePath").toString().toStdString(), "/op/pictures");

    // Loaded again, each operator reads their own.
    switchTo("b");
    EXPECT_EQ(dc()->getCapturePath().toStdString(), QString(bFolder + "/pictures").toStdString());
    switchTo("op");
    EXPECT_EQ(dc()->getCapturePath().toStdString(), QString("/op/pictures").toStdString());
    EXPECT_EQ(dc()->getDownloadPath().toStdString(), QString("/op/downloads").toStdString());
}

// The client alarm settings are the operator's: the map is emptied at the
// switch, and setting a channel that has no rows yet writes them.
TEST_F(OperatorSwitchTest, AlarmSettingsAreTheOperators)
{
    switchTo("op");
    CAlarmSettingMap* map = CAlarmSettingMap::Instance();
    Kessa_AlarmSettingInfo given;
    given.deviceId = 1;
    given.channel = 0;
    for (int k = 0; k < Kessa_AlarmSettingInfo::kEntries; ++k) {
        given.entries[k].Enable = 1;
        given.entries[k].SoundFile = "op" + std::to_string(k) + ".wav";
    }
    Kessa_AlarmSettingInfo* stored = map->findOrCreate(1, 0);
    ASSERT_EQ(dc()->setAlarmSetting(stored, given), 1);
    auto rows = [&](const QString& user) {
        QVariant v;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "alarms");
            db.setDatabaseName(m_dir.path() + "/data/users/" + user + "/alarmSetting.db");
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec("SELECT COUNT(*) FROM Alarm WHERE DevID = 1 AND Channel = 0") && q.next())
                    v = q.value(0);
            }
        }
        QSqlDatabase::removeDatabase("alarms");
        return v.toInt();
    };
    EXPECT_EQ(rows("op"), Kessa_AlarmSettingInfo::kEntries) << "an update of missing rows wrote nothing";

    switchTo("b");
    EXPECT_EQ(map->find(1, 0), nullptr) << "the first operator's settings";
    EXPECT_EQ(rows("b"), 0);

    switchTo("op");
    const Kessa_AlarmSettingInfo* back = map->find(1, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->entries[3].SoundFile, "op3.wav");
    // A second update rewrites the same seven rows.
    given.entries[3].SoundFile = "again.wav";
    ASSERT_EQ(dc()->setAlarmSetting(map->find(1, 0), given), 1);
    EXPECT_EQ(rows("op"), Kessa_AlarmSettingInfo::kEntries);
}

// Group statements never meet a switch that closes the file under them.
TEST_F(OperatorSwitchTest, GroupChangesDuringSwitches)
{
    switchTo("op");
    std::atomic<bool> stop{false};
    std::atomic<int> added{0};
    std::thread adder([&] {
        for (int i = 0; !stop; ++i) {
            Kessa_DeviceGroupInfo g;
            std::memset(&g, 0, sizeof g);
            std::snprintf(g.Name, sizeof g.Name, "group %d", i);
            const int id = dc()->addGroup(&g);
            if (id > 0) {
                ++added;
                dc()->removeGroup(id);
            }
            dc()->getGroupCount();
        }
    });
    for (int i = 0; i < 10; ++i)
        ASSERT_NO_FATAL_FAILURE(switchTo(i % 2 ? "op" : "b"));
    ASSERT_TRUE(waitFor([&] { return added > 0; }));
    stop = true;
    adder.join();
}

// A device of a cloud account keeps the cloud serial it is reached by: after
// its login, after a drop and its re-login, and for its removal.
TEST_F(OperatorSwitchTest, CloudDeviceDropReloginAndRemoval)
{
    const int simNvr = simDevice("127.0.0.21", 4, "sim-cloud-nvr16");
    const int simIpc = simDevice("127.0.0.22", 1, "sim-cloud-ipc01");
    ASSERT_GT(simNvr, 0);
    ASSERT_GT(simIpc, 0);
    ZephCloudSim_Load(nullptr);  // the demonstration account holds both
    ASSERT_EQ(Kessa_Client_UserLogin("demo", "demo", 1, "127.0.0.1"), 1);
    ASSERT_TRUE(dc()->waitForLoader(10000));
    Kessa_DeviceInfo* nvrRecord = dc()->getDeviceByName("Recorder 16");
    Kessa_DeviceInfo* ipcRecord = dc()->getDeviceByName("Camera A");
    ASSERT_NE(nvrRecord, nullptr);
    ASSERT_NE(ipcRecord, nullptr);
    const int nvr = nvrRecord->ID;
    const int ipc = ipcRecord->ID;
    ASSERT_TRUE(online(nvr));
    ASSERT_TRUE(online(ipc));
    EXPECT_STREQ(cached(nvr).CloudID, "sim-cloud-nvr16");
    EXPECT_STREQ(cached(ipc).CloudID, "sim-cloud-ipc01");
    EXPECT_EQ(dc()->getDeviceByCloudID("sim-cloud-ipc01"), dc()->getDeviceInfo(ipc));
    EXPECT_EQ(sim().sessionDevice(cached(ipc).LoginHandle), simIpc);

    // Dropped: the live-view handle's clean-up notice, then the way back.
    const int32_t handle = cached(ipc).LoginHandle;
    sim().setOnline(simIpc, false);
    // Lost (3), or already being tried again (1) when a queued turn comes.
    ASSERT_TRUE(waitFor([&] { return dc()->getDeviceStatus(ipc) != 2; }));
    LogicMsg notice;
    notice.type = LOT_Request_Relogin;
    notice.kind = LOGIC_MSG_NOTIFICATION;
    notice.deviceId = ipc;
    notice.param4 = handle;
    router->PostRequest(notice);
    ASSERT_TRUE(waitFor([&] { return cached(ipc).LoginHandle == 0; }));
    // At least one attempt while it is away.
    const int attempts = calls("Ardeva_Login");
    ASSERT_TRUE(waitFor([&] { return calls("Ardeva_Login") > attempts + 1; }));
    sim().setOnline(simIpc, true);
    ASSERT_TRUE(waitFor([&] { return cached(ipc).LoginHandle > 0; }));
    EXPECT_EQ(sim().sessionDevice(cached(ipc).LoginHandle), simIpc);
    EXPECT_STREQ(cached(ipc).CloudID, "sim-cloud-ipc01");

    // Removed: the cloud is told the serial it knows, the device goes.
    setRemovalWaitMs(5000);
    const int32_t last = cached(ipc).LoginHandle;
    EXPECT_GE(Kessa_Client_RemoveDevice(ipc), 0);
    Kessa_DeviceInfo gone;
    EXPECT_FALSE(dc()->copyDeviceInfo(ipc, &gone));
    EXPECT_EQ(sim().sessionDevice(last), 0);
    std::vector<char> buffer(NIMBREL_LIST_SIZE, 0);
    ASSERT_EQ(ZephCloudClient_GetDeviceByUserName(buffer.data(), "demo", "demo"), 1);
    CloudDeviceEntry left;
    std::memcpy(&left, buffer.data(), sizeof left);
    EXPECT_STREQ(left.serial, "sim-cloud-nvr16");
}
