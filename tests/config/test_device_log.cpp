// The device-log reader: the parse table, and paging over the simulator's
// log through Kessa_Client_QueryDeviceLogInfo.
#include "ConfigRoadFixture.h"

#include "engine/CConfigureMdl.h"

#include <QString>

#include <cstring>
#include <ctime>

namespace configtest {

namespace {

// One parser case: the type word and content as a device sends them, then the fields the record
// must hold afterwards. mainType is compared with Type, subType with Status, name with Name and
// text with Info. An empty string means the field must stay empty.
struct ParseRow {
    const char* word;
    const char* content;
    int mainType, subType;
    const char* name;
    const char* text;
};

// Rows that differ only in content pin down the choice of text. The LogIn row "admin,%s
// failed,207" shows the substitution: the part before the first comma becomes the name, and the %s
// in the rest is replaced by the whole content, giving "admin,%s failed,207" followed by "
// failed,207". The %s that comes in with the content is not expanded a second time.
const ParseRow kParse[] = {
    // system
    {"ShutDown", "Power off[12:00]", 1, 0, "", "Power off"},
    {"ShutDown", "Abnormal off[12:00]", 1, 0, "", "Abnormal"},
    {"ShutDown", "admin,Shut down", 1, 0, "admin", "Shut down"},
    {"TimeChanged", "x", 1, 1, "", "TimeChanged"},
    {"ModifyTime", "x", 1, 2, "", "TimeChanged"},
    {"RecoverTime", "x", 1, 3, "", "RecoverTime"},
    {"NTP", "x", 1, 4, "", "ServerError"},
    {"ClearLog", "all", 1, 5, "", "all"},
    {"Reboot", "by user", 1, 6, "", "by user"},
    {"Upgrade", "V2", 1, 7, "", "V2"},
    {"Update", "x", 1, 8, "", "UpdateFailed"},
    {"SetTime", "client", 1, 9, "", "client"},
    {"NatServer", "Update host ip 1.2.3.4", 1, 10, "&Update host ip", ""},
    {"NatServer", "something else", 1, 10, "", ""},
    {"SaveSystemState", "ok", 1, 11, "", "ok"},
    // configuration
    {"SaveConfig", "Encode:channel 1", 2, 0, "Encode", ":channel 1"},
    {"SaveConfig", "General", 2, 0, "", "General"},
    // storage
    {"SetDriverType", "Disk1,Set %s to read-only", 3, 0, "Set %s to read-only", "Set Disk1 to read-only"},
    {"SetDriverType", "no comma", 3, 0, "", ""},
    {"ClearDriver", "x", 3, 1, "", "ClearDriver"},
    {"DiskOver", "x", 3, 2, "", "DiskOver"},
    {"DiskChanged", "x", 3, 3, "", "DiskChanged"},
    {"StorageDeviceError", "x", 3, 4, "", "StorageDeviceError"},
    // events
    {"EventStart", "LocalAlarm 3", 4, 0, "", " 3"},
    {"EventStop", "MotionDetect channel 2", 4, 15, "", " channel 2"},
    {"EventLatch", "NetIPConflict here", 4, 35, "", ""},
    {"EventStart", "Nothing known", 4, 0, "", ""},
    // record
    {"Record", "Timing,channel 1", 5, 1, "", "channel 1"},
    {"Record", "Close,channel 2", 5, 2, "", "channel 2"},
    {"Record", "Timing only", 5, 0, "", ""},
    // account
    {"LogIn", "admin logged in", 6, 0, "", "admin logged in"},
    {"LogIn", "admin,%s failed,207", 6, 0, "admin", "admin,%s failed,207 failed,207"},
    {"LogIn", "guest,Login ok", 6, 0, "guest", "Login ok"},
    {"LogOut", "admin,bye", 6, 1, "admin", "LogOut"},
    {"LogOut", "bye", 6, 1, "", "bye"},
    {"AccountRestore", "x", 6, 2, "", "AccountManual"},
    {"AddUser", "u1", 6, 3, "", "u1"},
    {"ModifyGroup", "g1", 6, 9, "", "g1"},
    // file
    {"FileAccessError", "Delete x", 7, 0, "", "DeleteFileFailed"},
    {"FileAccessError", "Read x", 7, 0, "", "ReadFileFailed"},
    {"FileAccessError", "Write x", 7, 0, "", "IWriteFileFailed"},
    {"FileAccessError", "Other", 7, 0, "", ""},
    {"FileSearch", "2026-01-02 03:04:05, 1, M", 7, 1, "", "SearchDetect"},
    {"FileSearch", "2026-01-02 03:04:05, 1, *", 7, 1, "", "SearchAll"},
    {"FileSearch", "user,free text", 7, 1, "user", "free text"},
    {"FileAccess", "PlayBack,channel 1", 7, 2, "PlayBack", "PlayBack"},
    {"FileAccess", "Copy,channel 1", 7, 2, "", ""},
    {"FileAccess", "Copy", 7, 2, "", "Copy"},
    // other: device text never reaches a formatter
    {"Whatever", "%n%s%x%p", 8, 0, "", "%n%s%x%p"},
    {"Whatever", "who,%n%s%x%p", 8, 0, "who", "%n%s%x%p"},
};

} // namespace

// EXPECT checks let the remaining rows run after a mismatch. The trace names the word and content
// of the failing row, because the failing statement is the same for each of them.
TEST(DeviceLogParse, EveryGroupOfTypeWords)
{
    for (const ParseRow& r : kParse) {
        SCOPED_TRACE(std::string(r.word) + " / " + r.content);
        Kessa_LogInfo rec;
        // The record starts as zeros so that a field the parser leaves alone reads as 0 or as an
        // empty string.
        std::memset(&rec, 0, sizeof rec);
        kessa::CConfigureMdl::ParseDeviceLog(r.word, r.content, &rec, sizeof rec.Info);
        EXPECT_EQ(rec.Type, r.mainType);
        EXPECT_EQ(rec.Status, r.subType);
        EXPECT_STREQ(rec.Name, r.name);
        EXPECT_STREQ(rec.Info, r.text);
    }
}

// The name before the comma is 72 bytes and is cut to 63. The content is 400 bytes and is cut to
// 254, which is 127 whole two-byte characters. The name's cut falls among its one-byte letters, so
// it is the content that exercises the character boundary.
TEST(DeviceLogParse, LongTextsAreCutWithoutSplittingACharacter)
{
    std::string name(70, 'n');
    name += "\xC3\xA9";
    std::string content;
    for (int i = 0; i < 200; ++i)
        content += "\xC3\xA9";   // 400 bytes of two-byte characters
    Kessa_LogInfo rec;
    std::memset(&rec, 0, sizeof rec);
    kessa::CConfigureMdl::ParseDeviceLog("Other", (name + "," + content).c_str(), &rec, sizeof rec.Info);
    EXPECT_EQ(std::strlen(rec.Name), 63u);
    EXPECT_EQ(std::strlen(rec.Info), 254u) << "255 would split the last character";
}

// Pages through a simulated device log by way of the public query call. A test adds a device,
// fills name, gives the simulator its entries and then calls step, which queries and gathers the
// events that the query causes.
class DeviceLogRoad : public ConfigRoad
{
protected:
    std::vector<devsim::LogEntry> entries(int n)
    {
        std::vector<devsim::LogEntry> out;
        const int64_t now = time(nullptr);
        for (int i = 0; i < n; ++i) {
            devsim::LogEntry e;
            e.type = 6;
            e.typeText = "LogIn";
            e.content = "user" + std::to_string(i) + ",Login ok";
            // Entries are one second apart and start an hour ago, so their order in time matches
            // the number in the user name. All of them fall inside the window of one day either
            // side of now that query asks for.
            e.time = now - 3600 + i;
            out.push_back(e);
        }
        return out;
    }
    // Direction 0 asks for the first page, 1 for the previous one and 2 for the next. The device
    // is addressed by the name member, so a test must fill it before the first query.
    void query(int direction)
    {
        const int64_t now = time(nullptr);
        Kessa_Client_QueryDeviceLogInfo(QString::fromLatin1(name), 0, 0, now - 86400, now + 86400, direction);
    }
    // The records and the paging state a step brings: waits for the state
    // event, or for `records` records when no state follows.
    struct Step {
        std::vector<Kessa_LogInfo> records;
        // These stay at -1 when no state event was awaited, which tells "not reported" apart from
        // a reported 0.
        int previous = -1, next = -1;
    };
    // Sends one query and returns what it brought. The checks inside are EXPECT, because ASSERT
    // needs a function that returns void; callers therefore test the record count themselves
    // before they index.
    Step step(int direction, int records, bool state)
    {
        // The position is taken before the query, so events of earlier steps are not counted and
        // an answer that arrives at once is not missed.
        const size_t from = eventCount();
        query(direction);
        Step s;
        if (state) {
            Event e;
            EXPECT_TRUE(waitEvent([](const Event& x) { return x.type == 1 && x.kind == 11; }, &e, from));
            s.previous = int(e.v[1]);
            s.next = int(e.v[2]);
        } else {
            size_t seen = 0;
            EXPECT_TRUE(waitEvent([&](const Event& x) { return x.type == 1 && x.kind == 10 && ++seen == size_t(records); },
                                  nullptr, from));
        }
        const auto all = events();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].type == 1 && all[i].kind == 10) {
                Kessa_LogInfo rec;
                // The payload is raw bytes, so it is copied into a real record before its fields
                // are read.
                std::memcpy(&rec, all[i].payload.data(), sizeof rec);
                s.records.push_back(rec);
            }
        EXPECT_EQ(s.records.size(), size_t(records));
        return s;
    }
    char name[64] = {};
};

// 261 entries make pages of 128, 128 and 5. The state pair (previous, next) goes from 0,1 to 1,1
// to 1,0 on the way forward.
TEST_F(DeviceLogRoad, PagesOf128And128And5)
{
    const int dev = addDevice("127.0.4.1");
    std::snprintf(name, sizeof name, "dev 127.0.4.1");
    ASSERT_TRUE(sim().setLogs(simId(dev), entries(261)));

    const Step first = step(0, 128, true);
    EXPECT_EQ(first.previous, 0);
    EXPECT_EQ(first.next, 1);
    ASSERT_EQ(first.records.size(), 128u);
    EXPECT_EQ(first.records[0].LogType, 0);
    EXPECT_EQ(first.records[0].Count, 0);
    EXPECT_EQ(first.records[0].DeviceID, dev);
    EXPECT_EQ(first.records[0].Type, 6);
    EXPECT_STREQ(first.records[0].Name, "user0");
    EXPECT_STREQ(first.records[0].Info, "Login ok");

    const Step second = step(2, 128, true);
    EXPECT_EQ(second.previous, 1);
    EXPECT_EQ(second.next, 1);
    ASSERT_FALSE(second.records.empty());
    EXPECT_STREQ(second.records[0].Name, "user128");

    const Step third = step(2, 5, true);
    EXPECT_EQ(third.previous, 1);
    EXPECT_EQ(third.next, 0);
    ASSERT_EQ(third.records.size(), 5u);
    // Index 4 of the third page is entry 128 + 128 + 4 = 260, the last one.
    EXPECT_STREQ(third.records[4].Name, "user260");

    // Back through the cache: no device call, word 0 = 1 and the page's count.
    sim().clearJournal();
    const Step back = step(1, 128, true);
    EXPECT_EQ(back.previous, 1);
    EXPECT_EQ(back.next, 1);
    ASSERT_FALSE(back.records.empty());
    EXPECT_EQ(back.records[0].LogType, 1);
    EXPECT_EQ(back.records[0].Count, 128);
    EXPECT_STREQ(back.records[0].Name, "user128");
    // The time fields must survive the cache unchanged, so they are compared with those of the
    // page the device delivered.
    EXPECT_EQ(back.records[0].Year, second.records[0].Year);
    EXPECT_EQ(back.records[0].Second, second.records[0].Second);
    const Step front = step(1, 128, true);
    EXPECT_EQ(front.previous, 0);
    const Step again = step(2, 128, true);
    EXPECT_STREQ(again.records[0].Name, "user128");
    // The journal was cleared before the first step back, so this covers the two steps back and
    // the step forward again: none of them may query the device.
    EXPECT_EQ(journalCount("Ardeva_QueryLog"), 0);
}

TEST_F(DeviceLogRoad, AnEmptyLogGivesOneZeroRecordAndShortPagesNoState)
{
    const int dev = addDevice("127.0.4.2");
    std::snprintf(name, sizeof name, "dev 127.0.4.2");
    ASSERT_TRUE(sim().setLogs(simId(dev), {}));
    const size_t from = eventCount();
    query(0);
    Event e;
    ASSERT_TRUE(waitEvent([](const Event& x) { return x.type == 1 && x.kind == 10; }, &e, from));
    // An empty log is still answered, so a caller waiting for a record is not left hanging: one
    // record event comes with 0 in this word and a payload of zeros.
    EXPECT_EQ(e.v[2], 0);
    Kessa_LogInfo zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(0, std::memcmp(e.payload.data(), &zero, sizeof zero));

    ASSERT_TRUE(sim().setLogs(simId(dev), entries(127)));
    const Step s = step(0, 127, false);
    EXPECT_EQ(s.records.size(), 127u);
    // The page's records arrive before any state; a previous page request on the first page sends nothing.
    query(1);
    // This fresh first page follows the previous-page request and acts as a fence. Extra records
    // from that request arriving during the step would push the count past 127.
    const Step after = step(0, 127, false);
    EXPECT_EQ(after.records.size(), 127u);
    // Looks through the whole event list rather than one step, so a state sent by either
    // first-page query or by the request between them is caught.
    for (const Event& x : events())
        EXPECT_FALSE(x.type == 1 && x.kind == 11) << "a page of 127 sends no state";
}

} // namespace configtest
