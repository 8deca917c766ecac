// Contract of the Tessaro stand-in: every typed operation becomes the
// registered get or save callback, which here reaches the simulated device
// through Ardeva as the core's callbacks do.
#include "Ardeva.h"
#include "DevSim.h"
#include "Tessaro.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The record the callbacks share with the tests. Its address goes to Tessaro_init and comes back
// as ctx, so each call leaves its arguments here for the test to compare. There is no lock: the
// callbacks are expected to run in the caller's thread, which the first test checks row by row.
struct Context {
    int32_t login = 0;
    int gets = 0, saves = 0;
    // The start values match no row of the operations table: -1 is a channel that device-wide
    // operations do pass, so lastChannel starts at -2.
    int32_t lastCommand = -1, lastChannel = -2, lastLength = 0;
    std::thread::id thread;
    int32_t forced = 1;   // 1: go to the device; other values are returned as they are
};

// Notes the call, then reads from the simulated device through Ardeva with the login held in the
// context. A forced result returns early and leaves buf and returned untouched.
int32_t onGet(int32_t cmd, int32_t ch, char* buf, int32_t len, void* ctx, int32_t* returned)
{
    auto* c = static_cast<Context*>(ctx);
    ++c->gets;
    c->lastCommand = cmd;
    c->lastChannel = ch;
    c->lastLength = len;
    c->thread = std::this_thread::get_id();
    // Checked after the counting, so a forced call still shows up in gets and in the last
    // arguments.
    if (c->forced != 1)
        return c->forced;
    // Ardeva reports the length in an unsigned variable and the callback hands it on as a signed
    // one, hence the local.
    uint32_t ret = 0;
    const int32_t r = Ardeva_GetDevConfig(c->login, uint32_t(cmd), ch, buf, uint32_t(len), &ret, 3000);
    *returned = int32_t(ret);
    return r;
}

// The save side of onGet, with the same recording and the same forced shortcut, but with no
// returned length to fill in.
int32_t onSave(int32_t cmd, int32_t ch, char* buf, int32_t len, void* ctx)
{
    auto* c = static_cast<Context*>(ctx);
    ++c->saves;
    c->lastCommand = cmd;
    c->lastChannel = ch;
    c->lastLength = len;
    c->thread = std::this_thread::get_id();
    if (c->forced != 1)
        return c->forced;
    return Ardeva_SetDevConfig(c->login, uint32_t(cmd), ch, buf, uint32_t(len), cmd == 29 ? 300000 : 5000);
}

// Gives each test a logged-in device and callbacks registered for it. GoogleTest builds a new
// fixture object for each test, so ctx starts with zero counts and forced at 1 whatever an earlier
// test left in it.
class TessaroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulator is reached through one instance() while the tests save into it, so each
        // test begins by resetting it.
        devsim::Simulator::instance().reset(true);
        devsim::Simulator::instance().setConnectTimeoutMs(100);   // silent devices fail fast here
        ARDEVA_DEVICEINFO info{};
        int32_t err = 0;
        ctx.login = Ardeva_Login("127.0.0.12", 34567, "admin", devsim::kFactoryPassword, &info, &err, 0);
        // A fatal failure here skips the registration and the test body, but GoogleTest still runs
        // TearDown.
        ASSERT_GT(ctx.login, 0);
        // Registered only after the login, because the callbacks use ctx.login. Tessaro is given
        // the address of ctx, which lives as long as the fixture and so past TearDown.
        ASSERT_EQ(Tessaro_init(onGet, onSave, &ctx, kDevice), 1);
    }
    // Undoes SetUp in reverse, so the callbacks are gone before their login is. ResultsAndGuards
    // has already unregistered the device itself; the result is not looked at here.
    void TearDown() override
    {
        Tessaro_UnInit(kDevice);
        Ardeva_Logout(ctx.login);
    }
    // The id the callbacks are registered under. Calls must pass the same one to reach them; 12345
    // in ResultsAndGuards is one that was not registered.
    static constexpr int32_t kDevice = 77;
    Context ctx;
};

// One row of the table: a call to make and what the callback must have seen afterwards.
struct Op {
    const char* name;
    // Gets the shared record buffer. The ModifyPassword row ignores it and builds its own record.
    std::function<int32_t(char*)> call;
    // Chooses which counter must rise by one, saves or gets; the other must stay as it is. Only a
    // save may answer -11400.
    bool save;
    int32_t size;
    // The channel the callback must receive, -1 for an operation without one.
    // GetNetServiceConfigInfo is given 2 and SearchDeviceList 0, yet both expect -1: those
    // arguments do not travel as the channel.
    int32_t channel;
};

// Runs the rows in order on one device and one buffer. Before a call the buffer is prepared where
// the device looks at the content; after it the counters, length, channel and thread are compared
// with the row.
TEST_F(TessaroTest, EveryTypedOperationGoesThroughTheCallbacks)
{
    const int32_t D = kDevice;
    // The order matters. A get such as GetRecordConfigInfo leaves the device's record in the
    // buffer for the save after it, users and groups are added before they are deleted, and
    // GetChannelName must stay last for the check after the loop.
    const Op ops[] = {
        {"GetSystemFunction", [&](char* r) { return Tessaro_GetSystemFunction(r, D); }, false, 158, -1},
        {"GetSystemVirsionInfo", [&](char* r) { return Tessaro_GetSystemVirsionInfo(r, D); }, false, 1072, -1},
        {"GetNetCommonConfigInfo", [&](char* r) { return Tessaro_GetNetCommonConfigInfo(r, D); }, false, 2980, -1},
        {"SaveNetCommonConfigInfo", [&](char* r) { return Tessaro_SaveNetCommonConfigInfo(r, D); }, true, 2980, -1},
        {"GetNetService DDNS", [&](char* r) { return Tessaro_GetNetServiceConfigInfo(r, 2, D); }, false, 1680, -1},
        {"SaveNetService NTP", [&](char* r) { return Tessaro_SaveNetServiceConfigInfo(r, 5, D); }, true, 216, -1},
        {"SearchWifiDevices", [&](char* r) { return Tessaro_SearchWifiDevices(r, D); }, false, 4484, -1},
        {"GetDiskInfo", [&](char* r) { return Tessaro_GetDiskInfo(r, D); }, false, 5224, -1},
        {"SetDiskCtlInfo", [&](char* r) { return Tessaro_SetDiskCtlInfo(r, D); }, true, 5224, -1},
        {"GetRecordConfigInfo", [&](char* r) { return Tessaro_GetRecordConfigInfo(r, 1, D); }, false, 1372, 1},
        {"SaveRecordConfigInfo", [&](char* r) { return Tessaro_SaveRecordConfigInfo(r, 1, D); }, true, 1372, 1},
        {"GetSnapshotConfigInfo", [&](char* r) { return Tessaro_GetSnapshotConfigInfo(r, 2, D); }, false, 1356, 2},
        {"SaveSnapshotConfigInfo", [&](char* r) { return Tessaro_SaveSnapshotConfigInfo(r, 2, D); }, true, 1356, 2},
        {"GetGeneralConfigInfo", [&](char* r) { return Tessaro_GetGeneralConfigInfo(r, D); }, false, 8812, -1},
        {"SaveGeneralConfigInfo", [&](char* r) { return Tessaro_SaveGeneralConfigInfo(r, D); }, true, 8812, -1},
        {"GetDefaultSetInfo", [&](char* r) { return Tessaro_GetDefaultSetInfo(r, D); }, false, 14, -1},
        {"ResumeDefault", [&](char* r) { return Tessaro_ResumeDefault(r, D); }, true, 14, -1},
        {"GetEncodeConfigInfo", [&](char* r) { return Tessaro_GetEncodeConfigInfo(r, 0, D); }, false, 3916304, 0},
        {"SaveEncodeConfigInfo", [&](char* r) { return Tessaro_SaveEncodeConfigInfo(r, 0, D); }, true, 3916304, 0},
        {"GetDisplayConfigInfo", [&](char* r) { return Tessaro_GetDisplayConfigInfo(r, D); }, false, 1367824, -1},
        {"SaveDisplayConfigInfo", [&](char* r) { return Tessaro_SaveDisplayConfigInfo(r, D); }, true, 1376640, -1},
        {"GetPTZConfigInfo", [&](char* r) { return Tessaro_GetPTZConfigInfo(r, D); }, false, 17172, -1},
        {"SavePTZConfigInfo", [&](char* r) { return Tessaro_SavePTZConfigInfo(r, D); }, true, 17172, -1},
        {"GetCameraParamInfo", [&](char* r) { return Tessaro_GetCameraParamInfo(r, 0, D); }, false, 23288, 0},
        {"SaveCameraParamInfo", [&](char* r) { return Tessaro_SaveCameraParamInfo(r, 0, D); }, true, 23288, 0},
        {"GetAbnormalAlarmConfigInfo", [&](char* r) { return Tessaro_GetAbnormalAlarmConfigInfo(r, D); }, false, 12828, -1},
        {"SaveAbnormalAlarmConfigInfo", [&](char* r) { return Tessaro_SaveAbnormalAlarmConfigInfo(r, D); }, true, 12828, -1},
        {"GetMotionAlarmConfigInfo", [&](char* r) { return Tessaro_GetMotionAlarmConfigInfo(r, 3, D); }, false, 2720, 3},
        {"SaveMotionAlarmConfigInfo", [&](char* r) { return Tessaro_SaveMotionAlarmConfigInfo(r, 3, D); }, true, 2720, 3},
        {"GetShelterAlarmConfigInfo", [&](char* r) { return Tessaro_GetShelterAlarmConfigInfo(r, 0, D); }, false, 2580, 0},
        {"SaveShelterAlarmConfigInfo", [&](char* r) { return Tessaro_SaveShelterAlarmConfigInfo(r, 0, D); }, true, 2580, 0},
        {"GetVideoLossAlarmConfigInfo", [&](char* r) { return Tessaro_GetVideoLossAlarmConfigInfo(r, 0, D); }, false, 2576, 0},
        {"SaveVideoLossAlarmConfigInfo", [&](char* r) { return Tessaro_SaveVideoLossAlarmConfigInfo(r, 0, D); }, true, 2576, 0},
        {"GetAlarmInConfigInfo", [&](char* r) { return Tessaro_GetAlarmInConfigInfo(r, 1, 0, D); }, false, 166432, 1},
        {"SaveAlarmInConfigInfo", [&](char* r) { return Tessaro_SaveAlarmInConfigInfo(r, 1, 0, D); }, true, 166432, 1},
        {"GetAlarmOutConfigInfo", [&](char* r) { return Tessaro_GetAlarmOutConfigInfo(r, 0, D); }, false, 528, 0},
        {"SaveAlarmOutConfigInfo", [&](char* r) { return Tessaro_SaveAlarmOutConfigInfo(r, 0, D); }, true, 528, 0},
        {"AddUserInfo", [&](char* r) { return Tessaro_AddUserInfo(r, D); }, true, 6536, -1},
        {"DeleteUserInfo", [&](char* r) { return Tessaro_DeleteUserInfo(r, D); }, true, 6536, -1},
        {"AddGroupInfo", [&](char* r) { return Tessaro_AddGroupInfo(r, D); }, true, 6468, -1},
        {"ModifyGroupInfo", [&](char* r) { return Tessaro_ModifyGroupInfo(r, D); }, true, 6500, -1},
        {"DeleteGroupInfo", [&](char* r) { return Tessaro_DeleteGroupInfo(r, D); }, true, 6468, -1},
        {"ModifyUserInfo", [&](char* r) { return Tessaro_ModifyUserInfo(r, D); }, true, 6568, -1},
        {"ModifyPassword", [&](char*) {
             // admin's password, admin again: the device checks the present one.
             _CONF_MODIFY_PSW p{};
             // The record starts zeroed, so the text fields are terminated and the rest is 0. Old
             // and new password are the same, which keeps the factory password valid for later
             // logins.
             std::strcpy(p.userName, "admin");
             std::strcpy(p.oldPassword, devsim::kFactoryPassword);
             std::strcpy(p.newPassword, devsim::kFactoryPassword);
             // The call takes the record by value as 24 words: 24 * 4 = 96 bytes, the size this
             // row expects at the callback.
             int32_t w[24];
             std::memcpy(w, &p, sizeof w);
             return Tessaro_ModifyPassword(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11],
                                           w[12], w[13], w[14], w[15], w[16], w[17], w[18], w[19], w[20], w[21],
                                           w[22], w[23], D);
         }, true, 96, -1},
        {"GetUserManagerConfigInfo", [&](char* r) { return Tessaro_GetUserManagerConfigInfo(r, D); }, false, 721972, -1},
        {"GetDigChannelInfo", [&](char* r) { return Tessaro_GetDigChannelInfo(r, D); }, false, 1239336, -1},
        {"SaveDigChannelInfo", [&](char* r) { return Tessaro_SaveDigChannelInfo(r, D); }, true, 1239336, -1},
        {"GetDigRemoteChannelInfo", [&](char* r) { return Tessaro_GetDigRemoteChannelInfo(r, D); }, false, 216, -1},
        {"SearchLocalDeviceList", [&](char* r) { return Tessaro_SearchLocalDeviceList(r, -1, D); }, false, 72000, -1},
        {"SearchDeviceList", [&](char* r) { return Tessaro_SearchDeviceList(r, 0, D); }, false, 102404, -1},
        {"ModifyDeviceCommNetInfo", [&](char* r) { return Tessaro_ModifyDeviceCommNetInfo(r, D); }, true, 220, -1},
        {"GetUartConfigInfo", [&](char* r) { return Tessaro_GetUartConfigInfo(r, D); }, false, 3256, -1},
        {"SaveUartConfigInfo", [&](char* r) { return Tessaro_SaveUartConfigInfo(r, D); }, true, 3256, -1},
        {"GetAutoMaintainConfigInfo", [&](char* r) { return Tessaro_GetAutoMaintainConfigInfo(r, D); }, false, 96, -1},
        {"SaveAutoMaintainConfigInfo", [&](char* r) { return Tessaro_SaveAutoMaintainConfigInfo(r, D); }, true, 3084, -1},
        {"GetUpgradeConfigInfo", [&](char* r) { return Tessaro_GetUpgradeConfigInfo(r, D); }, false, 2988, -1},
        {"GetExportConfigInfo", [&](char* r) { return Tessaro_GetExportConfigInfo(r, D); }, false, 65604, -1},
        {"SaveImportConfigInfo", [&](char* r) { return Tessaro_SaveImportConfigInfo(r, D); }, true, 65604, -1},
        {"GetDecorderChannelState", [&](char* r) { return Tessaro_GetDecorderChannelState(r, D); }, false, 13696, -1},
        {"GetChannelModeConfigInfo", [&](char* r) { return Tessaro_GetChannelModeConfigInfo(r, D); }, false, 2188, -1},
        {"SaveChannelModeConfigInfo", [&](char* r) { return Tessaro_SaveChannelModeConfigInfo(r, D); }, true, 2188, -1},
        {"GetChannelName", [&](char* r) { return Tessaro_GetChannelName(r, D); }, false, 4096, -1},
    };
    // 4 MiB is 4194304 bytes, above the largest record in the table (3916304). It is not cleared
    // between rows, so a row that needs clean content clears its own part.
    std::vector<char> rec(4 * 1024 * 1024, 0);
    for (const Op& op : ops) {
        // The checks in the loop do not stop it, so several rows can fail in one run; the trace
        // puts the row's name on each failure.
        SCOPED_TRACE(op.name);
        // Matches the add, delete and modify rows and GetUserManagerConfigInfo too. Offset 6468
        // lies 68 bytes before the end of the 6536-byte record that add and delete send.
        if (std::strstr(op.name, "User"))
            std::strcpy(rec.data() + 6468, "tessaro");   // the user the user operations add and delete
        if (std::strstr(op.name, "GroupInfo")) {
            // The group the group operations add, keep the name of and delete.
            std::memset(rec.data(), 0, sizeof(_CONF_MODIFYGROUP));
            // A modify record begins with the present name and holds the group further in, while
            // add and delete send the group alone. The sizes show it: 6500 against 6468, so 32
            // bytes come on top.
            const bool modify = std::strcmp(op.name, "ModifyGroupInfo") == 0;
            if (modify)
                std::strcpy(rec.data(), "tessaro");
            // For add and delete the base offset is 0, for modify it is that of groupInfo; the
            // name's place inside the group is then added to either.
            std::strcpy(rec.data() + (modify ? offsetof(_CONF_MODIFYGROUP, groupInfo) : 0) +
                            offsetof(_USER_GROUP_INFO, name), "tessaro");
        }
        if (std::strcmp(op.name, "ModifyUserInfo") == 0) {
            // This row has matched "User" above as well, so the clearing must come after that step
            // to remove the name written there.
            std::memset(rec.data(), 0, sizeof(_CONF_MODIFYUSER));
            std::strcpy(rec.data(), "admin");   // keeps its name
        }
        if (std::strcmp(op.name, "ModifyDeviceCommNetInfo") == 0) {
            // Camera A, named by its MAC, keeps its address.
            SDK_IPSetCfg set;
            // Fields not set below go to the device as zeros, and the copied strings end in a zero
            // byte.
            std::memset(&set, 0, sizeof set);
            // The MAC is looked up by address instead of being written out here. If no device had
            // that address, set.net.mac would stay empty.
            for (const devsim::DeviceView& v : devsim::Simulator::instance().devices())
                if (v.profile.address == "127.0.0.13")
                    std::strcpy(set.net.mac, v.profile.mac.c_str());
            const uint8_t address[4] = {127, 0, 0, 13}, mask[4] = {255, 0, 0, 0}, gateway[4] = {127, 0, 0, 1};
            std::memcpy(set.net.address, address, 4);
            std::memcpy(set.net.mask, mask, 4);
            std::memcpy(set.net.gateway, gateway, 4);
            std::strcpy(set.user, "admin");
            std::strcpy(set.password, "admin");
            std::memcpy(rec.data(), &set, sizeof set);
        }
        // Taken just before the call, so the differences below belong to this row alone, whatever
        // the earlier rows added.
        const int gets = ctx.gets, saves = ctx.saves;
        const int32_t r = op.call(rec.data());
        // An import and a channel-mode change are saved and take effect after a reboot.
        EXPECT_TRUE(r > 0 || (r == -11400 && op.save)) << r;
        // Both counters are checked: a save that also read from the device, or a get that called
        // back twice, would fail here.
        EXPECT_EQ(ctx.gets - gets, op.save ? 0 : 1);
        EXPECT_EQ(ctx.saves - saves, op.save ? 1 : 0);
        EXPECT_EQ(ctx.lastLength, op.size);
        EXPECT_EQ(ctx.lastChannel, op.channel);
        EXPECT_EQ(ctx.thread, std::this_thread::get_id()) << "the core's callbacks run in the caller's thread";
    }
    // The command of the last row, GetChannelName. A row added after it would change this value.
    EXPECT_EQ(ctx.lastCommand, 67);
}

// Saves a pattern and reads it back through both callbacks, then looks at single flags of the
// capability record and at the command a disk action is sent as.
TEST_F(TessaroTest, SavedRecordsReadBackAndTheCapabilityRecordHasItsFlags)
{
    // The two start out different, so a get that reported success without filling the buffer would
    // fail the comparison.
    std::vector<char> rec(1372, 0x3C), back(1372, 0);
    // Fatal, unlike most checks here: the comparison means nothing unless both the save and the
    // get worked.
    ASSERT_GT(Tessaro_SaveRecordConfigInfo(rec.data(), 2, kDevice), 0);
    ASSERT_GT(Tessaro_GetRecordConfigInfo(back.data(), 2, kDevice), 0);
    EXPECT_EQ(back, rec);
    // 158 bytes, the length the GetSystemFunction row expects at the callback.
    char cap[158] = {};
    ASSERT_GT(Tessaro_GetSystemFunction(cap, kDevice), 0);
    EXPECT_EQ(cap[79], 1);
    EXPECT_EQ(cap[124], 1);
    {
        // a role change of the first partition (the device refuses actions it does not know)
        std::vector<char> disk(5224, 0);
        // The record is all zeros, which the device has to accept as an action it knows.
        EXPECT_GT(Tessaro_SetDiskCtlInfo(disk.data(), kDevice), 0);
        EXPECT_EQ(ctx.lastCommand, TESSARO_CMD_DISK_CONTROL);
    }
}

// Checks how callback results reach the caller, which bad arguments are refused, and that the rate
// computations work without calling back. It ends by unregistering the device.
TEST_F(TessaroTest, ResultsAndGuards)
{
    std::vector<char> rec(8812);
    // Only 0 is translated, to TESSARO_ERR_OFFLINE; the negative codes and 5 come back unchanged.
    // 1 is missing because onGet and onSave take it as the order to go to the device.
    struct Case {
        int32_t forced;
        int32_t expect;
    } cases[] = {{0, TESSARO_ERR_OFFLINE}, {-11315, -11315}, {-11401, -11401}, {5, 5}};
    for (const Case& c : cases) {
        ctx.forced = c.forced;
        EXPECT_EQ(Tessaro_GetGeneralConfigInfo(rec.data(), kDevice), c.expect) << c.forced;
        EXPECT_EQ(Tessaro_SaveGeneralConfigInfo(rec.data(), kDevice), c.expect) << c.forced;
    }
    // Back to the device. Left at 5, the last case's value, the calls below that reach the
    // callback would get 5 as their answer.
    ctx.forced = 1;
    EXPECT_EQ(Tessaro_GetGeneralConfigInfo(rec.data(), 12345), TESSARO_ERR_NO_DEVICE);
    EXPECT_EQ(Tessaro_GetGeneralConfigInfo(nullptr, kDevice), TESSARO_ERR_PARAM);
    // 777 stands where the first test passes 2 and 5, so it is the service type that is refused
    // here, not the buffer or the device.
    EXPECT_EQ(Tessaro_GetNetServiceConfigInfo(rec.data(), 777, kDevice), TESSARO_ERR_PARAM);
    // A get callback is required. Id 5 is used so that the registration of kDevice stays as it is.
    EXPECT_EQ(Tessaro_init(nullptr, onSave, &ctx, 5), TESSARO_ERR_PARAM);
    // Makes the named call fail once with the given code, which must arrive unchanged although
    // forced is back at 1.
    devsim::Simulator::instance().failNext("Tessaro_GetGeneralConfigInfo", -11200);
    EXPECT_EQ(Tessaro_GetGeneralConfigInfo(rec.data(), kDevice), -11200);

    // Bit-rate computations need no device.
    const int gets = ctx.gets;
    char rate[128] = {};
    std::vector<char> encode(sizeof(ENCODE_CONFIG_INFO), 0);   // the rates read the channel's streams from it
    // Six rates rising, int 6 set; the suggestion is the answer.
    EXPECT_GT(Tessaro_GetCodeStreamValue(encode.data(), 0, 0, rate, kDevice), 0);
    // The char buffer is copied into integers and not cast. Seven words are 28 of its 128 bytes:
    // six rates and the suggestion's index or mark at int 6.
    int32_t words[7];
    std::memcpy(words, rate, sizeof words);
    EXPECT_GT(words[0], 0);
    EXPECT_GT(words[5], words[0]);
    EXPECT_EQ(words[6], 1);
    SDK_VIDEO_FORMAT fmt{};
    // The other format fields stay 0; only the frame rate is given.
    fmt.nFPS = 12;
    // Writes into the same rate buffer, which is why the first result was copied to words before.
    // The 1 after the format selects the extra stream.
    EXPECT_GT(Tessaro_FrameChange(encode.data(), 0, &fmt, 1, rate, kDevice), 0);
    int32_t extra[7];
    std::memcpy(extra, rate, sizeof extra);
    EXPECT_LT(extra[0], words[0]) << "the extra stream's rates are lower";
    // The format is required here, so null is refused as a parameter error.
    EXPECT_EQ(Tessaro_FrameChange(rec.data(), 0, nullptr, 1, rate, kDevice), TESSARO_ERR_PARAM);
    // Covers everything since gets was taken, both computations and the refused call: none of them
    // may have read from the device.
    EXPECT_EQ(ctx.gets, gets);
    EXPECT_EQ(Tessaro_UnInit(kDevice), 1);
    // The first call removed the registration, so the same id is now as unknown as 12345 was
    // above.
    EXPECT_EQ(Tessaro_UnInit(kDevice), TESSARO_ERR_NO_DEVICE);
}

} // namespace
