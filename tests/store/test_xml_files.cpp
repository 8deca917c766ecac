// The three XML configuration readers against fixture files.
#include "store/CAlarmLinkConfig.h"
#include "store/CXmlBackUpManager.h"
#include "store/CXmlBackupPeriodTimeManager.h"
#include "store/XmlAttributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kessa;

namespace {

// The result is a temporary at most call sites; the pointer from c_str() lasts until the end of
// the full expression, which covers the load call.
std::string fixture(const char* name)
{
    return std::string(STORES2_FIXTURES) + "/" + name;
}

} // namespace

// Every reader gives a clear result for each kind of bad input.
TEST(XmlFiles, BadInputResults)
{
    // One row holds the input and the result expected from each of the three readers.
    struct Case { const char* file; int alarmLink; int backup; int period; };
    const Case cases[] = {
        {nullptr, kXmlNoPath, kXmlNoPath, kXmlNoPath},
        {"", kXmlNoPath, kXmlNoPath, kXmlNoPath},
        {"does_not_exist.xml", kXmlNotLoaded, kXmlNotLoaded, kXmlNotLoaded},
        {"malformed.xml", kXmlNotLoaded, kXmlNotLoaded, kXmlNotLoaded},
        {"wrong_root.xml", kXmlNoRoot, kXmlNoRoot, kXmlNoRoot},
    };
    for (const Case& c : cases) {
        // path stays empty for both a null and an empty name, as fixture("") would name the folder
        // itself; p then keeps the two apart. path must outlive the loads because p points into
        // it.
        std::string path = c.file && *c.file ? fixture(c.file) : std::string();
        const char* p = c.file ? path.c_str() : nullptr;
        SCOPED_TRACE(c.file ? c.file : "(null)");
        // New readers for each row, so the empty lists below show that the failed load added
        // nothing. A reader used before could still hold older contents.
        CAlarmLinkConfig link;
        CXmlBackUpManager backup;
        CXmlBackupPeriodTimeManager period;
        EXPECT_EQ(link.load(p), c.alarmLink);
        EXPECT_EQ(backup.load(p), c.backup);
        EXPECT_EQ(period.load(p), c.period);
        EXPECT_EQ(link.deviceCount(), 0u);
        EXPECT_TRUE(backup.channels().empty());
        EXPECT_TRUE(period.weeks().empty());
    }
}

TEST(XmlFiles, AlarmLinkFull)
{
    CAlarmLinkConfig link;
    ASSERT_EQ(link.load(fixture("alarmlink_full.xml").c_str()), 0);
    // Two elements with one key leave the later device.
    EXPECT_EQ(link.deviceCount(), 2u);
    // A device is found by three numbers together. Motion is expected to be absent here, so the
    // later element stands alone and its kinds are not joined with those of the earlier one.
    const CAlarmLinkDevice* dup = link.device(3, 0, 1);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->kind(kAlarmLinkMotion), nullptr);
    // kind() gives null for a kind the device lacks, hence an ASSERT before the pointer is used.
    ASSERT_NE(dup->kind(kAlarmLinkShelter), nullptr);
    EXPECT_EQ(dup->kind(kAlarmLinkShelter)->Sound, 1);

    const CAlarmLinkDevice* d = link.device(7, 2, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kindCount(), 2u);
    const CAlarmLinkKind* lost = d->kind(kAlarmLinkVideoLost);
    ASSERT_NE(lost, nullptr);
    // Only the first element of a name is read.
    EXPECT_EQ(lost->AlarmRecord, 1);
    EXPECT_EQ(lost->TimeBefore, 5);
    EXPECT_EQ(lost->TimeAfter, 30);
    EXPECT_EQ(lost->Emap, 1);
    EXPECT_EQ(lost->Capture, 0);
    ASSERT_EQ(lost->policies.size(), 2u);
    const CAlarmLinkPolicy& p = lost->policies[0];
    EXPECT_EQ(p.DevID, 8);
    EXPECT_EQ(p.Channel, 1);
    EXPECT_EQ(p.window, 3);
    EXPECT_EQ(p.stayTime, 20);
    EXPECT_EQ(p.Prepoint, 4);
    EXPECT_EQ(p.Decoder, 2);
    EXPECT_EQ(p.DecoderChanner, 1);
    EXPECT_EQ(lost->policies[1].DevID, 9);
    // A non-numeric value reads as 0.
    ASSERT_NE(d->kind(kAlarmLinkSensor), nullptr);
    EXPECT_EQ(d->kind(kAlarmLinkSensor)->TimeBefore, 0);
    // The value after the unreadable number is still taken, so such a number does not stop the
    // parse.
    EXPECT_EQ(d->kind(kAlarmLinkSensor)->Capture, 1);
}

TEST(XmlFiles, AlarmLinkPartialAndReload)
{
    CAlarmLinkConfig link;
    ASSERT_EQ(link.load(fixture("alarmlink_full.xml").c_str()), 0);
    // A file that cannot be loaded keeps the old contents.
    EXPECT_EQ(link.load(fixture("malformed.xml").c_str()), kXmlNotLoaded);
    EXPECT_EQ(link.deviceCount(), 2u);

    // A missing attribute stops the parse; what was read before stays.
    EXPECT_EQ(link.load(fixture("alarmlink_missing_sound.xml").c_str()), kXmlMissingAttribute);
    // The count is 2 as before, but these are other devices: the old list was dropped and the new
    // file got as far as its second device. The lookups below tell the two states apart.
    EXPECT_EQ(link.deviceCount(), 2u);
    ASSERT_NE(link.device(1, 0, 0), nullptr);
    EXPECT_NE(link.device(1, 0, 0)->kind(kAlarmLinkSensor), nullptr);
    const CAlarmLinkDevice* second = link.device(2, 5, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->kind(kAlarmLinkMotion), nullptr);
    // This device was not reached before the parse stopped.
    EXPECT_EQ(link.device(4, 0, 0), nullptr);

    // A valid file without devices succeeds and clears the list, unlike a file that cannot be
    // loaded, which leaves it alone.
    EXPECT_EQ(link.load(fixture("alarmlink_empty.xml").c_str()), 0);
    EXPECT_EQ(link.deviceCount(), 0u);
}

TEST(XmlFiles, BackupManager)
{
    // One reader goes through all the files of this test, so what a load leaves behind is the
    // starting point of the next and the order of the loads matters.
    CXmlBackUpManager backup;
    // Without "Maininfo" a first load keeps the initial values.
    ASSERT_EQ(backup.load(fixture("backup_nomain.xml").c_str()), 0);
    EXPECT_EQ(backup.PacketTime, 15);
    EXPECT_FALSE(backup.Cover);
    EXPECT_EQ(backup.Linkpackettime, 1);
    EXPECT_EQ(backup.Reservetime, 5);

    ASSERT_EQ(backup.load(fixture("backup_full.xml").c_str()), 0);
    EXPECT_EQ(backup.PacketTime, 30);
    EXPECT_TRUE(backup.Cover);
    EXPECT_EQ(backup.Reservetime, 7);
    EXPECT_EQ(backup.Linkpackettime, 3);
    EXPECT_STREQ(backup.Name, "Nightly");
    EXPECT_STREQ(backup.path(), fixture("backup_full.xml").c_str());
    ASSERT_EQ(backup.disks().size(), 2u);
    EXPECT_EQ(backup.disks()[0]->Diskid, 1);
    EXPECT_EQ(backup.disks()[1]->Diskid, 0);
    ASSERT_EQ(backup.channels().size(), 2u);
    EXPECT_EQ(backup.channels()[0]->DevID, 4);
    EXPECT_EQ(backup.channels()[0]->ChannelNo, 2);
    EXPECT_EQ(backup.channels()[0]->channeltype, 1);
    EXPECT_STREQ(backup.channels()[0]->Name, "Gate");
    EXPECT_EQ(backup.channels()[1]->channeltype, 0);
    // A long name is cut to the field without splitting a character.
    const char* longName = backup.channels()[1]->Name;
    // At most 35 bytes plus the terminator fit. The full name has 40 characters, two of them two
    // bytes long in UTF-8, so 42 bytes, and has to be cut.
    EXPECT_LT(std::strlen(longName), 36u);
    // rfind with position 0 looks at the start only, so 0 means that the stored name is a prefix
    // of the full one.
    EXPECT_EQ(std::string("Ünterführung mit einem sehr langen Namen").rfind(longName, 0), 0u);

    // "Maininfo" with only Name zeroes the numbers.
    ASSERT_EQ(backup.load(fixture("backup_nameonly.xml").c_str()), 0);
    // An absent element leaves the values as they were, but a present one without the attributes
    // sets them to 0: the 30 of the file before is gone.
    EXPECT_EQ(backup.PacketTime, 0);
    EXPECT_FALSE(backup.Cover);
    EXPECT_EQ(backup.Reservetime, 0);
    EXPECT_EQ(backup.Linkpackettime, 0);
    EXPECT_STREQ(backup.Name, "OnlyName");
    EXPECT_TRUE(backup.disks().empty());
    EXPECT_TRUE(backup.channels().empty());

    // A channel without Name ends the parse; the ones before it stay.
    EXPECT_EQ(backup.load(fixture("backup_channel_noname.xml").c_str()), kXmlNoChannelName);
    // The lists start anew with each load that gets this far, so the one channel is from this file
    // although the result is an error.
    ASSERT_EQ(backup.channels().size(), 1u);
    EXPECT_STREQ(backup.channels()[0]->Name, "A");
    EXPECT_STREQ(backup.Name, "OnlyName");  // carried over
}

TEST(XmlFiles, BackupPeriods)
{
    CXmlBackupPeriodTimeManager periods;
    ASSERT_EQ(periods.load(fixture("backupPeriod.xml").c_str()), 0);
    ASSERT_EQ(periods.weeks().size(), 2u);
    // week refers to an object held by periods, so it must not be used after the next load, which
    // empties the list.
    const CXmlBackupWeek& week = *periods.weeks()[0];
    EXPECT_EQ(week.WeekNo, 1);
    ASSERT_EQ(week.periods.size(), 3u);
    struct Row { int index, status, start, end; };
    // The third row runs from 100 to 0: the reader hands on an end before its start and does not
    // reorder or reject it.
    const Row rows[] = {{0, 1, 0, 3600}, {1, 0, 7200, 9000}, {2, 0, 100, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(week.periods[i]->index, rows[i].index);
        EXPECT_EQ(week.periods[i]->Status, rows[i].status);
        EXPECT_EQ(week.periods[i]->StartTime, rows[i].start);
        EXPECT_EQ(week.periods[i]->EndTime, rows[i].end);
    }
    // A week without periods is still listed, with an empty list of its own.
    EXPECT_EQ(periods.weeks()[1]->WeekNo, 0);
    EXPECT_TRUE(periods.weeks()[1]->periods.empty());

    // No weeks at all is a success too, and the two weeks of the earlier load are dropped.
    ASSERT_EQ(periods.load(fixture("backupPeriod_noweeks.xml").c_str()), 0);
    EXPECT_TRUE(periods.weeks().empty());
}
