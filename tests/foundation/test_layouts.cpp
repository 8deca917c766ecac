// Every shared header in one translation unit: their layout assertions
// compile, and the helpers that build records behave.
#include "KessaClient.h"
#include "KessaCppRecords.h"
#include "api/LogicMsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kessa;

TEST(Layouts, NewDeviceRecordHasTheDefaults)
{
    Kessa_DeviceInfo info;
    // The record is filled with a non-zero pattern first, so a byte the initialiser forgets stays
    // visible as 0x5A.
    std::memset(&info, 0x5A, sizeof info);
    Kessa_InitDeviceInfo(&info);
    EXPECT_STREQ(info.UserName, "admin");
    EXPECT_EQ(info.Port, 34567);
    EXPECT_EQ(info.DeviceType, 2);
    EXPECT_EQ(info.UseCount, 1);

    // Every other byte is zero.
    Kessa_DeviceInfo expected;
    // Zeroed as raw memory because memcmp below also compares padding and the unused rest of the
    // text fields.
    std::memset(&expected, 0, sizeof expected);
    std::memcpy(expected.UserName, "admin", 6);
    expected.Port = 34567;
    expected.DeviceType = 2;
    expected.UseCount = 1;
    EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0);

    Kessa_LanDeviceInfo lan;
    std::memset(&lan, 0x5A, sizeof lan);
    Kessa_InitLanDeviceInfo(&lan);
    EXPECT_EQ(lan.TCPPort, 34567);
    EXPECT_EQ(lan.HostName[0], '\0');
    EXPECT_EQ(lan.Family, 0);
}

TEST(Layouts, NewAlarmSettingsHoldTheirKindPerEntry)
{
    // Deliberately left without an init call: the constructor alone has to supply these defaults.
    Kessa_AlarmSettingInfo info;
    for (int k = 0; k < Kessa_AlarmSettingInfo::kEntries; ++k) {
        EXPECT_EQ(info.entries[k].Type, k);
        EXPECT_EQ(info.entries[k].Enable, 0);
        EXPECT_EQ(info.entries[k].Sound, 1);
        EXPECT_EQ(info.entries[k].MaxWnd, 0);
        EXPECT_TRUE(info.entries[k].SoundFile.empty());
    }
}

TEST(Layouts, TheLastWordIsTheRecordsLastFourBytes)
{
    LogicMsg msg;
    EXPECT_EQ(lastWord(msg), 0);

    setLastWord(msg, 0x11223344);
    EXPECT_EQ(lastWord(msg), 0x11223344);
    int32_t raw;
    // Reads the bytes at the end of the record directly, so the accessors are checked against the
    // real position and not just against each other. The copy also avoids an unaligned read.
    std::memcpy(&raw, reinterpret_cast<const char*>(&msg) + sizeof(LogicMsg) - sizeof raw, sizeof raw);
    EXPECT_EQ(raw, 0x11223344);
    EXPECT_EQ(msg.payload[0], '\0');
}

TEST(Layouts, PayloadTextIsCutToFitAndTerminated)
{
    struct Case { std::string text; size_t offset; size_t room; bool whole; std::string read; };
    const std::string longText(600, 'x');
    // The terminator takes one place: a room of 4 keeps "abc". 600 characters at offset 0 leave
    // 515, so the payload ends at 516; from offset 500 that leaves 516 - 500 - 1 = 15, although
    // the room passed in is the full size.
    const Case cases[] = {
        {"C:/records", 0, LogicMsg::kPayloadSize, true, "C:/records"},
        {"folder", 256, LogicMsg::kPayloadSize, true, "folder"},
        {"abcdef", 0, 4, false, "abc"},
        {longText, 0, LogicMsg::kPayloadSize, false, std::string(515, 'x')},
        {longText, 500, LogicMsg::kPayloadSize, false, std::string(15, 'x')},
    };
    for (const Case& c : cases) {
        LogicMsg msg;
        EXPECT_EQ(setPayloadText(msg, c.text.c_str(), c.offset, c.room), c.whole) << c.text.size() << "@" << c.offset;
        EXPECT_EQ(std::string(payloadText(msg, c.offset)), c.read) << c.text.size() << "@" << c.offset;
    }

    LogicMsg msg;
    // At this offset not even the terminator fits, so the call fails. A null text counts as an
    // empty one and succeeds.
    EXPECT_FALSE(setPayloadText(msg, "x", LogicMsg::kPayloadSize));
    EXPECT_TRUE(setPayloadText(msg, nullptr));
    EXPECT_STREQ(payloadText(msg), "");

    // A payload filled to its end without a terminator reads as empty, not past the record.
    std::memset(msg.payload, 'y', sizeof msg.payload);
    EXPECT_STREQ(payloadText(msg, 10), "");
    EXPECT_STREQ(payloadText(msg, LogicMsg::kPayloadSize), "");
}
