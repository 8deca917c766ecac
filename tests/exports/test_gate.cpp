// The core's gate through the exports, over the real modules and the device
// simulator: a shutdown that callers on other threads cannot crash, changes
// made right after a login that are kept, every right checked at every
// export of its family, and device passwords kept from operators who may not
// manage devices.
#include "ExportTable.h"
#include "RoadTestSupport.h"
#include "SimClientSupport.h"

#include "DevSim.h"
#include "KessaClient.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/CLoginDeviceMdl.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace kessa;
using roadtest::eventually;

namespace {

// Every export has to answer this code once UnInit has begun, so the shutdown tests compare each
// result with this one value.
constexpr int kClosed = KESSA_CLIENT_ERROR_NOT_SUPPORT;
// One bit per right, from bit 0 up to USER_RIGHT_AUTHORITY. The shift goes one past the highest
// right and the subtraction fills the bits below it: if the highest right were 3, 1 << 4 is 16 and
// 16 - 1 is 15, which is bits 0 to 3.
constexpr int kAllRights = (1 << (USER_RIGHT_AUTHORITY + 1)) - 1;

// The core started with no one logged in: each test logs in as it needs.
class CoreGate : public roadtest::SimClientTest
{
protected:
    // Replaces the fixture's own start step. The work sits in start() so that a test can also call
    // it again after UnInit.
    void startCore() override { start(); }
    void start() { Kessa_Client_Init(0, &roadtest::EventSink::callback, &sink, 0); }
    void stop() { roadtest::stopClient(); }
    // Logs in as another operator and waits for their stores.
    void loginAndWait(const char* name, const char* password)
    {
        // The sink is emptied before the login, not after it. Otherwise a stores-loaded event from
        // an earlier login could end the wait below while this operator's load is still running.
        // The ASSERTs here leave only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        sink.clear();
        ASSERT_EQ(Kessa_Client_UserLogin(name, password, 0, nullptr), 1) << name;
        ASSERT_TRUE(sink.waitForEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED)) << name;
    }
    std::vector<std::string> groupNames()
    {
        Kessa_DeviceGroupInfo groups[16];
        // count carries the capacity of the array into the call, and the loop runs on the returned
        // number. An error code below zero therefore gives an empty list rather than a read of
        // unfilled entries.
        int count = 16;
        std::vector<std::string> names;
        for (int i = 0, n = Kessa_Client_GetGroupList(groups, &count); i < n; ++i)
            names.emplace_back(groups[i].Name);
        return names;
    }
    std::vector<std::string> deviceNames()
    {
        Kessa_DeviceInfo devices[16];
        int count = 16;
        std::vector<std::string> names;
        for (int i = 0, n = Kessa_Client_GetLocalDeviceList(0, devices, &count); i < n; ++i)
            names.emplace_back(devices[i].Name);
        return names;
    }
    std::string capturePath()
    {
        // Zeroed first, so a call that writes nothing yields an empty string instead of stray
        // bytes.
        char buffer[300] = {};
        Kessa_Client_GetCapturePath(buffer, sizeof buffer);
        return buffer;
    }

};

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Builds a plan entry with all other fields zero. Password stays empty, so a test that needs one
// must fill it in afterwards. The strcpy calls have no length check, so a longer name or address
// must still fit its field.
Kessa_CalendoDeviceInfo planSlot(int slot, int deviceId)
{
    Kessa_CalendoDeviceInfo plan{};
    plan.ID = slot;
    plan.DeviceID = deviceId;
    std::strcpy(plan.Name, "Camera");
    std::strcpy(plan.Address, "127.0.0.13");
    plan.Port = 34567;
    plan.RecordChannel = 0;
    return plan;
}

} // namespace

// ---------------------------------------------------------------- shutdown

TEST_F(CoreGate, EveryExportAnswersAtOnceAndTouchesNothingOnceUnInitHasBegun)
{
    // The full login matters here: the stores are loaded and an operator with rights is active, so
    // a refusal below comes from the closed gate and not from a missing login.
    ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "qelto"));
    Kessa_Client_UnInit();
    // Checked before the table of exports runs, so that the same check after it can only fail if
    // one of those calls built the data centre again.
    ASSERT_EQ(CDataCenter::Existing(), nullptr);
    for (const gatetest::ExportRow& row : gatetest::everyExport())
        EXPECT_EQ(row.call(), kClosed) << row.name;
    // Nothing was built again behind the closed gate.
    EXPECT_EQ(CDataCenter::Existing(), nullptr);
    EXPECT_EQ(CMessageBroker::Existing(), nullptr);
    // The next Init opens it again.
    start();
    EXPECT_EQ(Kessa_Client_GetVendorCap(), 143);
    // Init does not bring the earlier operator back, so a new login is needed before a right can
    // be asked for.
    ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "qelto"));
    EXPECT_EQ(Kessa_Client_GetUserPower(USER_RIGHT_AUTHORITY), 1);
}

// Four callers and an operator switcher keep calling while the main thread
// uninitialises mid-flight; every call after UnInit is refused, and no login
// behind the gate starts a load.
TEST_F(CoreGate, ShutdownUnderCallersOnFourThreadsAndAnOperatorSwitcher)
{
    ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "qelto"));
    // The switcher thread logs in as this account, so it must exist before the rounds begin.
    ASSERT_GT(Kessa_Client_AddUser("second", "pw2", kAllRights), 0);
    ASSERT_GT(Kessa_Client_AddDeviceByIP("127.0.0.13", 34567, "admin", "admin", 0, "Camera", 0), 0);
    // Static storage outlives every round and thread, so an answer that arrives late still lands
    // in valid memory. It also lets the captureless lambda below use the buffers.
    static char configAnswer[4][4096];
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Round 0 uses the login made above. Later rounds find the core shut down by the round
        // before, so they start it and log in again, without waiting for the load. Shutdown can
        // then also meet a load under way.
        if (round > 0) {
            start();
            ASSERT_EQ(Kessa_Client_UserLogin("admin", "qelto", 0, nullptr), 1);
        }
        std::atomic<bool> uninitDone{false};
        std::atomic<int> calls[5] = {};
        std::atomic<int> refusedAfter[5] = {};
        std::atomic<int> servedAfter[5] = {};
        // Wraps a body in a thread that repeats it and sorts its results. The counters are shared
        // by reference and outlive the threads, which are joined within the round. who and body
        // are copied, because these parameters are gone as soon as loop returns.
        auto loop = [&](int who, auto body) {
            return std::thread([&, who, body] {
                for (int i = 0;; ++i) {
                    // The flag is read before the call. A call that began before UnInit returned
                    // may rightly be served, so only calls that start afterwards are judged.
                    // Reading it after the call would count such an overlapping call as wrongly
                    // served.
                    const bool after = uninitDone.load();
                    const int result = body(i);
                    ++calls[who];
                    if (after) {
                        (result == kClosed ? refusedAfter[who] : servedAfter[who])++;
                        // Each thread ends after three judged calls, whatever their outcome, so
                        // the joins below finish even when the gate wrongly serves calls. With a
                        // closed gate the tally is 3 refused and 0 served.
                        if (refusedAfter[who] + servedAfter[who] >= 3)
                            return;
                    }
                }
            });
        };
        std::vector<std::thread> threads;
        // Window calls, with i walking windows 0 to 7. Preview starts when i % 16 is 0 and stops
        // when it is 8, and both give w = 0, so window 0 opens at i = 0, closes at i = 8 and opens
        // again at i = 16. As in the other callers, only the last call's result is judged.
        threads.push_back(loop(0, [](int i) {
            const int w = i % 8;
            Kessa_Client_IsWindowPlaying(w);
            int device = 0, channel = 0, width = 0, height = 0;
            Kessa_Client_GetWndChannelInfo(w, &device, &channel);
            Kessa_Client_GetVideoSize(w, &width, &height);
            Kessa_Client_isSounding(w);
            if (i % 16 == 0)
                Kessa_Client_StartPreview(1, w, 0, 1, 0);
            if (i % 16 == 8)
                Kessa_Client_StopPreviewByWnd(w);
            return Kessa_Client_IsWindowPlaying(w);
        }));
        threads.push_back(loop(1, [](int i) {
            Kessa_DeviceInfo devices[4];
            int count = 4;
            Kessa_Client_GetLocalDeviceList(0, devices, &count);
            Kessa_DeviceGroupInfo groups[4];
            // The first list call takes count by pointer and may have changed it, so the capacity
            // is set again before the next one.
            count = 4;
            Kessa_Client_GetGroupList(groups, &count);
            Kessa_DeviceInfo one;
            Kessa_Client_GetDeviceInfo(1, &one);
            // The walk goes on only while the answer is exactly 1, so both the end of the list and
            // a refusal in the middle of it stop the loop.
            for (int k = Kessa_Client_GetFirstDevice(&one, 0); k == 1; k = Kessa_Client_GetNextDevice(&one, 0)) {
            }
            if (i % 4 == 0) {
                // Every fourth pass adds a group and removes it at once, which changes the store
                // while others read it and keeps the list short. A refused add gives no positive
                // id, so nothing is removed.
                const int group = Kessa_Client_AddGroup(("g" + std::to_string(i)).c_str());
                if (group > 0)
                    Kessa_Client_RemoveGroup(group);
            }
            return Kessa_Client_GetDeviceInfo(1, &one);
        }));
        // Sound, colour, PTZ, schedule and capture calls on windows 0 to 3, which overlap the
        // windows the first caller uses.
        threads.push_back(loop(2, [](int i) {
            Kessa_Client_OpenSound(i % 4);
            Kessa_Client_CloseSound(i % 4);
            const int colors[4] = {50, 50, 50, 50};
            Kessa_Client_SetColorInfo(i % 4, colors);
            Kessa_Client_SendPTZCommand(i % 4, 0, 1, 1);
            Kessa_WindowRecordSchedule schedule{};
            schedule.Wnd = i % 4;
            Kessa_Client_SetCalendo(&schedule);
            Kessa_Client_GetCalendo(i % 4, &schedule);
            return Kessa_Client_CaptureByWnd(i % 4, 0, nullptr);
        }));
        // Device requests mixed with tour changes and path reads. The tour is removed only if it
        // was appended, and the judged result is the tour count, which must turn into the refusal
        // code after shutdown.
        threads.push_back(loop(3, [](int i) {
            Kessa_Client_GetDeviceConfig(1, 0, 1, configAnswer[i % 4], sizeof configAnswer[0], 0);
            Kessa_Client_QueryDeviceRecord(1, 0, 0, 100, 0, 0);
            Kessa_ProjectInfo tour{};
            std::snprintf(tour.Name, sizeof tour.Name, "t%d", i);
            if (Kessa_Client_AppendTourProject(&tour) == 1)
                Kessa_Client_RemoveTourProject(tour.TourIndex);
            char folder[300];
            Kessa_Client_GetCapturePath(folder, sizeof folder);
            return Kessa_Client_GetTourProjectsCount();
        }));
        // Even passes log in as admin and odd ones as second, so the operator changes on each pass
        // while the other four threads are using that operator's data.
        threads.push_back(loop(4, [](int i) {
            return i % 2 ? Kessa_Client_UserLogin("second", "pw2", 0, nullptr)
                         : Kessa_Client_UserLogin("admin", "qelto", 0, nullptr);
        }));
        // Mid-flight: every caller is under way, the switcher has switched a
        // number of times that differs from round to round.
        ASSERT_TRUE(eventually([&] {
            // Each of the four callers must have made five calls, and the switcher 1 + round % 4:
            // one in round 0, four in round 3, one again in round 4. This moves the point at which
            // UnInit cuts in.
            for (int who = 0; who < 4; ++who)
                if (calls[who] < 5)
                    return false;
            return calls[4] >= 1 + round % 4;
        }));
        // UnInit runs while all five threads are still calling. The flag is set only after it
        // returns, so calls that overlap it are not judged.
        EXPECT_EQ(Kessa_Client_UnInit(), 0);
        uninitDone = true;
        for (std::thread& t : threads)
            t.join();
        // Checking for exactly three refusals, besides zero served, proves that each thread really
        // did call after the shutdown.
        for (int who = 0; who < 5; ++who) {
            EXPECT_EQ(servedAfter[who].load(), 0) << "caller " << who;
            EXPECT_EQ(refusedAfter[who].load(), 3) << "caller " << who;
        }
        // No login behind the gate brought the data centre or a load back.
        EXPECT_EQ(CDataCenter::Existing(), nullptr);
        EXPECT_EQ(CMessageBroker::Existing(), nullptr);
        // Done only after the joins, when no caller thread can still be inside either manager.
        CDeviceInfoManager::UnInstance();
        CUserInfoManager::UnInstance();
    }
    start();
}

// ------------------------------------------------------ writes after login

namespace {

// The raw results of the calls. group, device and account are positive on success, while tour,
// capture and plan are 1.
struct Written {
    int group, device, tour, account, capture, plan;
};

// The changes a host makes right after its login, without waiting for (3,21).
Written writeAtOnce(const std::string& tag, const std::string& folder)
{
    Written w{};
    w.group = Kessa_Client_AddGroup(("Group " + tag).c_str());
    // The device must come before the plan, because the plan entry carries the id returned here.
    w.device = Kessa_Client_AddDeviceByIP("127.0.0.13", 34567, "admin", "admin", 0, ("Camera " + tag).c_str(), 0);
    Kessa_ProjectInfo tour{};
    std::snprintf(tour.Name, sizeof tour.Name, "Tour %s", tag.c_str());
    w.tour = Kessa_Client_AppendTourProject(&tour);
    w.account = Kessa_Client_AddUser(("op" + tag).c_str(), "pw", kAllRights);
    w.capture = Kessa_Client_SetCapturePath(folder.c_str());
    w.plan = Kessa_Client_AddCalendoDevice(planSlot(1, w.device));
    return w;
}

} // namespace

// The order of the cases matters: opfirst, the operator of the second case, is the account that
// writeAtOnce creates in the first one, from "op" and the tag "first".
TEST_F(CoreGate, ChangesMadeRightAfterALoginAreKeptAtFirstLoginAndAtASwitch)
{
    // Accounts are the administrator's to manage (an operator's word holds
    // at most the ten rights 0-9): after the switch to an operator the
    // account is refused, and nothing of it is stored.
    struct Case {
        const char* user;
        const char* password;
        const char* tag;
        bool managesAccounts;
    } const cases[] = {{"admin", "qelto", "first", true}, {"opfirst", "pw", "switch", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The folder holds the tag, so the second case cannot pass on a path left over from the
        // first.
        const std::string folder = (m_dir.path() + "/captures-" + c.tag).toStdString();
        sink.clear();
        ASSERT_EQ(Kessa_Client_UserLogin(c.user, c.password, 0, nullptr), 1);
        // Runs before the wait for the stores, so the changes can meet the load that the login
        // started. A load that overwrote them would show in the checks below.
        const Written w = writeAtOnce(c.tag, folder);
        EXPECT_GT(w.group, 0);
        EXPECT_GT(w.device, 0);
        EXPECT_EQ(w.tour, 1);
        if (c.managesAccounts) {
            EXPECT_GT(w.account, 0);
        } else {
            EXPECT_EQ(w.account, -15);
        }
        EXPECT_EQ(w.capture, 1);
        EXPECT_EQ(w.plan, 1);
        ASSERT_TRUE(sink.waitForEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED));
        // Kept after the load and after a restart of the core.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass ? "after a restart" : "after the load");
            const std::string tag = c.tag;
            EXPECT_TRUE(contains(groupNames(), "Group " + tag));
            EXPECT_TRUE(contains(deviceNames(), "Camera " + tag));
            // Also 1 in the second case, although admin added a tour in the first: an operator
            // sees only their own. The plan count below works the same way.
            EXPECT_EQ(Kessa_Client_GetTourProjectsCount(), 1);
            EXPECT_EQ(Kessa_Client_CheckUserExist(("op" + tag).c_str()), c.managesAccounts ? 1 : 0);
            EXPECT_EQ(capturePath(), folder);
            Kessa_CalendoDeviceInfo plans[36];
            EXPECT_EQ(Kessa_Client_GetAllCalendoDevices(plans, 0), 1);
            if (pass == 0) {
                stop();
                start();
                sink.clear();
                ASSERT_EQ(Kessa_Client_UserLogin(c.user, c.password, 0, nullptr), 1);
                // Folders read at once are the operator's, not the empty
                // ones of a load under way.
                EXPECT_EQ(capturePath(), folder);
                char record[KESSA_RECORD_PATH_LENGTH] = {};
                EXPECT_EQ(Kessa_Client_RecordPath(record, 0), 1);
                EXPECT_STRNE(record, "");
                ASSERT_TRUE(sink.waitForEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED));
            }
        }
    }
}

// ------------------------------------------------------------------- rights

namespace {

// The rights the next test walks through. Each one listed here needs at least one row in the
// export table, or that test fails.
const int kCheckedRights[] = {USER_RIGHT_LIVE_VIEW,     USER_RIGHT_PLAYBACK,     USER_RIGHT_PTZ,
                              USER_RIGHT_DEVICE_CONFIG, USER_RIGHT_LOG_AND_SYSTEM, USER_RIGHT_ALARM_CONFIG,
                              USER_RIGHT_CLIENT_CONFIG, USER_RIGHT_RECORD};

} // namespace

TEST_F(CoreGate, EachRightIsCheckedAtEveryExportOfItsFamily)
{
    ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "qelto"));
    for (int right : kCheckedRights) {
        const std::string n = std::to_string(right);
        // Two accounts per right, mirror images of each other. For right 2 the bit is 4:
        // "without2" holds everything but 4, and "with2" holds 4 alone. All are created up front,
        // while admin is still the active operator.
        ASSERT_GT(Kessa_Client_AddUser(("without" + n).c_str(), "pw", kAllRights & ~(1 << right)), 0);
        ASSERT_GT(Kessa_Client_AddUser(("with" + n).c_str(), "pw", 1 << right), 0);
    }
    for (int right : kCheckedRights) {
        SCOPED_TRACE("right " + std::to_string(right));
        const std::string n = std::to_string(right);
        int rows = 0;
        ASSERT_NO_FATAL_FAILURE(loginAndWait(("without" + n).c_str(), "pw"));
        for (const gatetest::ExportRow& row : gatetest::everyExport())
            if (row.right == right) {
                EXPECT_EQ(row.call(), KESSA_CLIENT_ERROR_NO_POWER) << row.name;
                ++rows;
            }
        // Without this, a right that no export row names would pass with nothing checked.
        EXPECT_GT(rows, 0);
        ASSERT_NO_FATAL_FAILURE(loginAndWait(("with" + n).c_str(), "pw"));
        for (const gatetest::ExportRow& row : gatetest::everyExport()) {
            if (row.right == right) {
                // Only the missing-right code is ruled out. With the right held, a call may still
                // fail for another reason, such as its arguments, and that is not what is tested
                // here.
                EXPECT_NE(row.call(), KESSA_CLIENT_ERROR_NO_POWER) << row.name;
            }
        }
    }
}

// Refused with well-formed arguments, the stored data and settings stay.
TEST_F(CoreGate, ARefusedChangeLeavesEverythingAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "qelto"));
    ASSERT_GT(Kessa_Client_AddUser("viewer", "pw", 1 << USER_RIGHT_LIVE_VIEW), 0);
    ASSERT_NO_FATAL_FAILURE(loginAndWait("viewer", "pw"));
    // The values are read as the viewer, before any attempt, because the later comparison must be
    // with this operator's own settings.
    const std::string capture = capturePath();
    char download[300] = {}, record[KESSA_RECORD_PATH_LENGTH] = {};
    Kessa_Client_GetDownloadPath(download, sizeof download);
    Kessa_Client_RecordPath(record, 0);
    Kessa_RecordSettings settingsBefore;
    ASSERT_EQ(Kessa_Client_GetRecordSettings(&settingsBefore), 1);

    const std::string other = (m_dir.path() + "/elsewhere").toStdString();
    char otherRecord[KESSA_RECORD_PATH_LENGTH] = {};
    // Copies at most one byte less than the buffer, which is already zeroed, so the text stays
    // terminated even if the path is cut.
    std::strncpy(otherRecord, other.c_str(), sizeof otherRecord - 1);
    Kessa_CalendoTimeInfo plan{};
    plan.DeviceID = 1;
    Kessa_WindowRecordSchedule schedule{};
    schedule.Enable = 1;
    schedule.End = 86399;
    Kessa_RecordSettings settings = settingsBefore;
    // Made different from the stored value on purpose. Sending the same value would hide a change
    // that was refused in name but stored all the same.
    settings.packageTime = settingsBefore.packageTime + 5;
    Kessa_AlarmSettingInfo alarm;
    // The calls run in order while this array is being filled, so every change is attempted before
    // the first result is checked.
    const struct {
        const char* name;
        int result;
    } refused[] = {
        {"SetCapturePath", Kessa_Client_SetCapturePath(other.c_str())},
        {"SetDownloadPath", Kessa_Client_SetDownloadPath(other.c_str())},
        {"RecordPath(set)", Kessa_Client_RecordPath(otherRecord, 1)},
        {"AddCalendoDevice", Kessa_Client_AddCalendoDevice(planSlot(1, 1))},
        {"AddCalendoTime", Kessa_Client_AddCalendoTime(&plan)},
        {"SetCalendo", Kessa_Client_SetCalendo(&schedule)},
        {"SetRecordSettings", Kessa_Client_SetRecordSettings(&settings)},
        {"SetAlarmSettings", Kessa_Client_SetAlarmSettings(0, &alarm)},
    };
    for (const auto& r : refused)
        EXPECT_EQ(r.result, KESSA_CLIENT_ERROR_NO_POWER) << r.name;

    EXPECT_EQ(capturePath(), capture);
    char now[300] = {};
    Kessa_Client_GetDownloadPath(now, sizeof now);
    EXPECT_STREQ(now, download);
    char recordNow[KESSA_RECORD_PATH_LENGTH] = {};
    Kessa_Client_RecordPath(recordNow, 0);
    EXPECT_STREQ(recordNow, record);
    Kessa_CalendoDeviceInfo plans[36];
    // No plan existed before, so a count of zero shows that the refused one was not stored. The
    // time plan and the window schedule below are likewise expected to be absent.
    EXPECT_EQ(Kessa_Client_GetAllCalendoDevices(plans, 0), 0);
    Kessa_CalendoTimeInfo planNow{};
    EXPECT_LE(Kessa_Client_GetCalendoTimeByIDandChannel(&planNow, 1, 0), 0);
    EXPECT_EQ(Kessa_Client_GetCalendo(0, &schedule), -1);
    Kessa_RecordSettings settingsNow;
    ASSERT_EQ(Kessa_Client_GetRecordSettings(&settingsNow), 1);
    EXPECT_EQ(settingsNow.packageTime, settingsBefore.packageTime);
    EXPECT_EQ(Kessa_Client_GetAlarmSettings(0, &alarm), -1);
}

// ------------------------------------------------------------- passwords

TEST_F(CoreGate, DevicePasswordsReachOnlyDeviceManagers)
{
    ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "qelto"));
    ASSERT_GT(Kessa_Client_AddUser("keeper", "pw", kAllRights), 0);
    ASSERT_NO_FATAL_FAILURE(loginAndWait("keeper", "pw"));
    // The keeper adds the device and not admin, since the lists read below are the keeper's own.
    const int id = Kessa_Client_AddDeviceByUUID("UUIDSECRET", "admin", "s3cret", 0, "Cloud camera", 0);
    ASSERT_GT(id, 0);
    Kessa_CalendoDeviceInfo planned = planSlot(1, id);
    // The plan holds its own copy of the password, which has to be withheld separately from the
    // one in the device record.
    std::strcpy(planned.Password, "s3cret");
    ASSERT_EQ(Kessa_Client_AddCalendoDevice(planned), 1);
    // The first case shows that the password is stored and readable. The empty strings in the
    // later cases then mean it was withheld, not lost.
    struct Case {
        const char* who;
        int rights;
        const char* password;
    } const cases[] = {
        {"device manager", kAllRights, "s3cret"},
        {"every other right", kAllRights & ~(1 << USER_RIGHT_DEVICE_MANAGER), ""},
        {"live view only", 1 << USER_RIGHT_LIVE_VIEW, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "qelto"));
        // The same account is edited rather than a new one made, so its device and plan stay in
        // place. Admin makes the edit, and the keeper then logs in again so that the checks run
        // under the new rights.
        ASSERT_EQ(Kessa_Client_EditUser("keeper", "keeper", "pw", c.rights), 1);
        ASSERT_NO_FATAL_FAILURE(loginAndWait("keeper", "pw"));
        Kessa_DeviceInfo d;
        ASSERT_EQ(Kessa_Client_GetDeviceInfo(id, &d), 1);
        EXPECT_STREQ(d.Password, c.password) << "GetDeviceInfo";
        // Expected in all three cases: the user name is still given out, and only the password is
        // blanked.
        EXPECT_STREQ(d.UserName, "admin");
        int count = 4;
        Kessa_DeviceInfo list[4];
        ASSERT_EQ(Kessa_Client_GetLocalDeviceList(0, list, &count), 1);
        EXPECT_STREQ(list[0].Password, c.password) << "GetLocalDeviceList";
        ASSERT_EQ(Kessa_Client_GetFirstDevice(&d, 0), 1);
        EXPECT_STREQ(d.Password, c.password) << "GetFirstDevice";
        ASSERT_EQ(Kessa_Client_GetDeviceByCloudID("UUIDSECRET", &d), 1);
        EXPECT_STREQ(d.Password, c.password) << "GetDeviceByCloudID";
        // This lookup must find the device even though the text passed is longer than the stored
        // id, so it is a separate way to the record and needs its own password check.
        ASSERT_EQ(Kessa_Client_GetDeviceByID("UUIDSECRET_rest", &d), 1);
        EXPECT_STREQ(d.Password, c.password) << "GetDeviceByID";
        Kessa_CalendoDeviceInfo plans[36];
        ASSERT_EQ(Kessa_Client_GetAllCalendoDevices(plans, 0), 1);
        EXPECT_STREQ(plans[0].Password, c.password) << "GetAllCalendoDevices";
    }
}
