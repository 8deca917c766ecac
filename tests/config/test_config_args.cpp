// Bad arguments of every configuration export: refused in the caller's
// thread, nothing posted.
#include "ConfigRoadFixture.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace configtest {

TEST_F(ConfigRoad, BadArgumentsOfEveryExportAreRefusedAndPostNothing)
{
    char buf[64] = {};
    std::vector<char> dig(KESSA_CONFIG_DIG_CHANNEL_SIZE);
    Kessa_LanDeviceInfo lan[4];
    int count = 4, negative = -3;
    const std::string longPath(516, 'p');
    const int ids[2] = {1, 2};
    const struct Row {
        const char* name;
        std::function<int()> call;
        int expected;
    } rows[] = {
        {"GetDeviceConfig null", [&] { return Kessa_Client_GetDeviceConfig(1, 0, 39, nullptr, 8812, -1); }, -1},
        {"GetDeviceConfig length", [&] { return Kessa_Client_GetDeviceConfig(1, 0, 39, buf, -1, -1); }, -1},
        {"SetDeviceConfig null", [&] { return Kessa_Client_SetDeviceConfig(1, 0, 39, nullptr, 8812); }, -1},
        {"SetDeviceConfig length", [&] { return Kessa_Client_SetDeviceConfig(1, 0, 39, buf, -5); }, -1},
        {"GetDeviceConfig_V2 type", [&] { return Kessa_Client_GetDeviceConfig_V2(1, 0, 62, dig.data(), int(dig.size()), 0); }, -1},
        {"GetDeviceConfig_V2 null", [&] { return Kessa_Client_GetDeviceConfig_V2(1, 0, 63, nullptr, int(dig.size()), 0); }, -1},
        {"SetDeviceConfig_V2 short", [&] { return Kessa_Client_SetDeviceConfig_V2(1, 0, 63, dig.data(), int(dig.size()) - 1); }, -1},
        {"DevGetConfig null", [&] { return Kessa_Client_DevGetConfig(1, 93, nullptr, 10); }, -1},
        {"DevGetConfig length", [&] { return Kessa_Client_DevGetConfig(1, 93, buf, -1); }, -1},
        {"DevSetConfig null", [&] { return Kessa_Client_DevSetConfig(1, 93, nullptr, 10); }, -1},
        {"BitRate null", [&] { return Kessa_Client_GetDeviceEncodeConfigBitRateValue(1, 0, nullptr, 0, 0, nullptr); }, -1},
        {"BitRate stream", [&] { return Kessa_Client_GetDeviceEncodeConfigBitRateValue(1, 0, buf, 0, 2, nullptr); }, -1},
        {"ByFrame format", [&] { return Kessa_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(1, 0, buf, 0, nullptr, 0, 0); }, -1},
        {"ByFrame record", [&] { return Kessa_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(1, 0, nullptr, 0, buf, 0, 0); }, -1},
        {"SearchWifiDevices", [&] { return Kessa_Client_SearchWifiDevices(1, 0, nullptr); }, -1},
        {"GetChannelName", [&] { return Kessa_Client_GetChannelName(1, nullptr); }, -1},
        {"GetDecoderStatus", [&] { return Kessa_Client_GetDecoderStatus(1, nullptr); }, -1},
        {"SearchDevice records", [&] { return Kessa_Client_SearchDevice(nullptr, &count, 1, 100, 0); }, -1},
        {"SearchDevice count", [&] { return Kessa_Client_SearchDevice(lan, nullptr, 1, 100, 0); }, -1},
        {"SearchDevice capacity", [&] { return Kessa_Client_SearchDevice(lan, &negative, 1, 100, 0); }, -1},
        {"SearchDevice time-out", [&] { return Kessa_Client_SearchDevice(lan, &count, 1, -1, 0); }, -1},
        {"GetAutoGetAddress", [&] { return Kessa_Client_GetAutoGetAddress(1, nullptr); }, -1},
        {"ModifyDeviceIP", [&] { return Kessa_Client_ModifyDeviceIP(1, nullptr); }, -1},
        {"ModifyIPWithoutLogin key", [&] { return Kessa_Client_ModifyIPWithoutLogin(nullptr, "127.0.0.9", 34567, "", "", "", ""); }, -1},
        {"ModifyIPWithoutLogin address", [&] { return Kessa_Client_ModifyIPWithoutLogin("k", "not an address", 34567, "", "", "", ""); }, -1},
        {"ModifyIPWithoutLogin port", [&] { return Kessa_Client_ModifyIPWithoutLogin("k", "127.0.0.9", 0, "", "", "", ""); }, -1},
        {"QueryDeviceLogInfo unknown", [&] { return Kessa_Client_QueryDeviceLogInfo(QStringLiteral("nobody"), 0, 0, 0, 0, 0); }, 0},
        {"StartDeviceUpgrade null", [&] { return Kessa_Client_StartDeviceUpgrade(1, nullptr, 0, 0); }, -1},
        {"StartDeviceUpgrade empty", [&] { return Kessa_Client_StartDeviceUpgrade(1, "", 0, 0); }, -1},
        {"StartDeviceUpgrade long", [&] { return Kessa_Client_StartDeviceUpgrade(1, longPath.c_str(), 0, 0); }, -1},
        {"StartDeviceBatchUpgrade ids", [&] { return Kessa_Client_StartDeviceBatchUpgrade("f", 0, nullptr, 2); }, -1},
        {"StartDeviceBatchUpgrade count", [&] { return Kessa_Client_StartDeviceBatchUpgrade("f", 0, ids, 0); }, -1},
        {"StartDeviceBatchUpgrade path", [&] { return Kessa_Client_StartDeviceBatchUpgrade(nullptr, 0, ids, 2); }, -1},
        {"StartDeviceBatchUpgrade long", [&] { return Kessa_Client_StartDeviceBatchUpgrade(longPath.c_str(), 0, ids, 2); }, -1},
    };
    const size_t from = eventCount();
    for (const Row& r : rows)
        EXPECT_EQ(r.call(), r.expected) << r.name;
    EXPECT_EQ(negative, 0);
    // A request after them is the first thing the dispatcher reports (the
    // record disk round reports its state whenever it runs: not theirs).
    std::vector<char> general(8812);
    ASSERT_EQ(Kessa_Client_GetDeviceConfig(4242, -1, KESSA_CONFIG_GENERAL, general.data(), 8812, -1), 1);
    Event first;
    ASSERT_TRUE(waitEvent(
        [](const Event& e) { return e.type != KESSA_CLIENT_EVENT_MEDIA || e.kind != KESSA_MEDIA_RECORD_DISK_STATE; },
        &first, from));
    EXPECT_EQ(first.type, KESSA_CLIENT_EVENT_CONFIG);
    EXPECT_EQ(first.v[0], 4242);
    EXPECT_EQ(first.v[2], KESSA_CONFIG_GENERAL);
}

} // namespace configtest

namespace configtest {

// A save carries no more than its type's record: a longer length is
// refused in the caller's thread, nothing is copied, posted or saved, and
// the device keeps its settings. The record's own length still saves.
TEST_F(ConfigRoad, SavesLongerThanTheirRecordAreRefusedBeforeAnyCopy)
{
    const int dev = addDevice("127.0.3.7");
    ASSERT_GT(dev, 0);
    std::vector<char> stored(8812);
    ASSERT_GT(get(dev, -1, KESSA_CONFIG_GENERAL, stored.data(), 8812), 0);
    // A changed record, big enough for every length that is copied; the
    // refused lengths above it would read past it.
    std::vector<char> record(stored);
    for (size_t i = 64; i < record.size(); ++i)
        record[i] = char(i * 7);
    struct Row {
        int type, channel, length;
    };
    const Row refused[] = {
        {KESSA_CONFIG_GENERAL, -1, 8813},
        {KESSA_CONFIG_GENERAL, -1, 1 << 30},
        {KESSA_CONFIG_GENERAL, -1, INT32_MAX},
        {KESSA_CONFIG_NET_COMMON, -1, 2981},
        {KESSA_CONFIG_UART, -1, 2 * 2980},
        {KESSA_CONFIG_RAW_SET_93, 0, 3916304 + 1},
        {KESSA_CONFIG_RAW_SET_93, 0, INT32_MAX},
    };
    // What reached the device as a save (the record read back holds the
    // device's clock, so it is compared by the saves, not by its bytes).
    auto saves = [&] { return journalCount("Ardeva_SetDevConfig") + journalCount("Tessaro_Save"); };
    for (const Row& r : refused) {
        SCOPED_TRACE("type " + std::to_string(r.type) + ", length " + std::to_string(r.length));
        const size_t from = eventCount();
        const int savedBefore = saves();
        EXPECT_EQ(Kessa_Client_SetDeviceConfig(dev, r.channel, r.type, record.data(), r.length), -1);
        // A read posted after it is answered, and no save came before it.
        std::vector<char> back(8812);
        ASSERT_GT(get(dev, -1, KESSA_CONFIG_GENERAL, back.data(), 8812), 0);
        EXPECT_EQ(saves(), savedBefore) << "the device keeps its settings";
        const std::vector<Event> seen = events();
        for (size_t i = from; i < seen.size(); ++i)
            EXPECT_FALSE(seen[i].type == KESSA_CLIENT_EVENT_CONFIG && seen[i].kind == KESSA_CONFIG_EVENT_SAVED)
                << "a refused save was posted";
    }
    // The record's own length is posted and saved as before (save() waits
    // for the saved event).
    std::vector<char> common(2980);
    ASSERT_GT(get(dev, -1, KESSA_CONFIG_NET_COMMON, common.data(), 2980), 0);
    const int savedBefore = saves();
    EXPECT_GT(save(dev, -1, KESSA_CONFIG_NET_COMMON, common.data(), 2980), 0);
    EXPECT_GT(saves(), savedBefore) << "a save that is taken reaches the device";
}

} // namespace configtest
