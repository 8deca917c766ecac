// Contract of the Nimbrel stand-in over an account file.
#include "DevSim.h"
#include "Nimbrel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

// Gives each test a fresh account file holding account ann with two devices and an update answer,
// loaded into the simulator before the client is initialised. Tests change the file through the
// client calls, so SetUp writes it anew each time and no test depends on what another left behind.
class NimbrelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time off each other's file.
        path = (std::filesystem::temp_directory_path() / ("nimbrel_" + std::to_string(getpid()) + ".json")).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before ZephCloudSim_Load reads it.
        std::ofstream(path) << R"({"accounts":[{"name":"ann","password":"pw1","devices":[
            {"serial":"SN0001","name":"Shop","user":"admin","password":"a1"},
            {"serial":"SN0002","name":"Yard","user":"admin","password":"a2"}]}],
            "update":{"result":1,"version":"V2.0","url":"http://127.0.0.1/fw","notes":"fixes"}})";
        ASSERT_EQ(ZephCloudSim_Load(path.c_str()), 1);
        ASSERT_GT(ZephCloudClient_Init("127.0.0.1", 15010, 5000), 0);
    }
    void TearDown() override { std::filesystem::remove(path); }

    // Fetches ann's devices as typed entries. The call's raw return value, which is a count or a
    // negative error, goes to *result when the caller passes a pointer.
    std::vector<CloudDeviceEntry> list(int32_t* result = nullptr)
    {
        std::vector<char> buf(NIMBREL_LIST_SIZE, 0);
        const int32_t n = ZephCloudClient_GetDeviceByUserName(buf.data(), "ann", "pw1");
        if (result)
            *result = n;
        // A negative error code is clamped to 0, so a failed call gives an empty vector instead of
        // a huge size. With n = 2, two entries are copied from the front of the buffer.
        std::vector<CloudDeviceEntry> out(size_t(std::max(0, n)));
        std::memcpy(out.data(), buf.data(), out.size() * sizeof(CloudDeviceEntry));
        return out;
    }
    std::string path;
};

TEST_F(NimbrelTest, AccountDeviceListAddChangeDeleteAndPersistence)
{
    auto devices = list();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_STREQ(devices[0].serial, "SN0001");
    EXPECT_STREQ(devices[1].password, "a2");

    CloudAddDevice add{};
    std::snprintf(add.serial, sizeof add.serial, "SN0003");
    std::snprintf(add.name, sizeof add.name, "Gate");
    std::snprintf(add.port, sizeof add.port, "34567");
    std::snprintf(add.user, sizeof add.user, "admin");
    EXPECT_GE(ZephCloudClient_AddDevice(&add, "ann", "pw1"), 1);
    EXPECT_LT(ZephCloudClient_AddDevice(&add, "ann", "pw1"), 1) << "duplicate serial";

    CloudDeviceEntry change{};
    std::snprintf(change.serial, sizeof change.serial, "SN0001");
    std::snprintf(change.name, sizeof change.name, "Shop front");
    EXPECT_GT(ZephCloudClient_ChangeDevInfo(&change, "ann", "pw1"), 0);
    // The same request with an unknown serial must fail, as the serial selects the device to
    // change.
    std::snprintf(change.serial, sizeof change.serial, "SN9999");
    EXPECT_LE(ZephCloudClient_ChangeDevInfo(&change, "ann", "pw1"), 0);
    EXPECT_GT(ZephCloudClient_DeleteDevice("SN0002", "ann", "pw1"), 0);
    EXPECT_LE(ZephCloudClient_DeleteDevice("SN0002", "ann", "pw1"), 0);

    // Read back from the file the changes were written to.
    ASSERT_EQ(ZephCloudSim_Load(path.c_str()), 1);
    devices = list();
    // Two devices, one added and one deleted leave two again, so SN0003 now stands at index 1.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_STREQ(devices[0].name, "Shop front");
    EXPECT_STREQ(devices[1].serial, "SN0003");
}

TEST_F(NimbrelTest, FailuresAndScriptedErrors)
{
    std::vector<char> buf(NIMBREL_LIST_SIZE);
    struct Case {
        const char* account;
        const char* password;
        // A null account is expected to be refused, which differs from the answer for an unknown
        // name.
        int32_t expect;
    } cases[] = {{"ann", "bad", NIMBREL_ERR_PASSWORD}, {"bob", "pw1", NIMBREL_ERR_NO_ACCOUNT},
                 {nullptr, "pw1", NIMBREL_ERR_REFUSED}};
    for (const Case& c : cases)
        EXPECT_EQ(ZephCloudClient_GetDeviceByUserName(buf.data(), c.account, c.password), c.expect);
    EXPECT_EQ(ZephCloudClient_GetDeviceByUserName(nullptr, "ann", "pw1"), NIMBREL_ERR_REFUSED);
    EXPECT_EQ(ZephCloudClient_AddDevice(nullptr, "ann", "pw1"), NIMBREL_ERR_REFUSED);
    EXPECT_EQ(ZephCloudClient_Init(nullptr, 15010, 5000), NIMBREL_ERR_REFUSED);
    // The scripted error applies to one call: the next query returns -12 and the one after it
    // returns the normal count of 2.
    devsim::Simulator::instance().failNext("ZephCloudClient_GetDeviceByUserName", -12);
    EXPECT_EQ(ZephCloudClient_GetDeviceByUserName(buf.data(), "ann", "pw1"), -12);
    EXPECT_EQ(ZephCloudClient_GetDeviceByUserName(buf.data(), "ann", "pw1"), 2);
}

TEST_F(NimbrelTest, UpdateAnswer)
{
    CloudUpdateAnswer answer{};
    // The answer struct carries data both ways: V1.0 goes in as the version and is overwritten
    // with V2.0 from the account file.
    std::snprintf(answer.version, sizeof answer.version, "V1.0");
    std::vector<char> client(NIMBREL_CLIENT_RECORD_SIZE, 0);
    // The client record is filled as raw bytes at offsets 4 and 68. Neither copy brings a
    // terminator; the zeroed buffer supplies it.
    std::memcpy(client.data() + 4, "1", 1);
    std::memcpy(client.data() + 68, "2015-06-23-15", 13);
    EXPECT_GE(ZephCloudClient_TestUpdate(&answer, client.data(), 1), 0);
    EXPECT_EQ(answer.result, 1);
    EXPECT_STREQ(answer.version, "V2.0");
    EXPECT_STREQ(answer.url, "http://127.0.0.1/fw");
    EXPECT_STREQ(answer.notes, "fixes");
    EXPECT_LT(ZephCloudClient_TestUpdate(nullptr, client.data(), 1), 0);
}

} // namespace
