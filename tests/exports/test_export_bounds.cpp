// What the exports refuse, through the whole core against the device
// simulator: names an account, group or folder cannot have, rights bits no
// operator holds, records that cannot be records, the default group, and
// lengths, counts, rectangles and levels outside what the core can serve.
// Every refusal leaves nothing behind: no account, group, folder, row or
// request.
#include "RoadTestSupport.h"
#include "SimClientSupport.h"

#include "DevSim.h"
#include "KessaClient.h"
#include "engine/CLoginDeviceMdl.h"
#include "store/CCoreSettings.h"
#include "store/CUserInfoManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace kessa;

namespace {

// An address in the loopback range, so the traffic stays on this machine. The tests that need a
// device online add the simulator's recorder under it.
constexpr const char* kSimRecorder = "127.0.0.11";

// Adds readers to the simulator fixture that fetch the accounts, groups and folders anew on each
// call. The tests compare them before and after a refused call, since a correct error code alone
// would not show that nothing was stored.
class ExportBounds : public roadtest::SimClientTest
{
protected:
    QString usersFolder() const { return m_dir.path() + QStringLiteral("/data/users"); }
    // Leaves out the entries for the folder itself and its parent. QDir sorts by name by default,
    // so two lists of the same folders compare equal.
    QStringList userFolders() const { return QDir(usersFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    // Starts again at the first account on each call and ends at the first result other than 1. An
    // error looks like the end of the list, so a failing core gives a short or empty list.
    std::vector<Kessa_UserInfo> accounts()
    {
        std::vector<Kessa_UserInfo> all;
        Kessa_UserInfo u{};
        for (int r = Kessa_Client_GetFirstUser(&u); r == 1; r = Kessa_Client_GetNextUser(&u))
            all.push_back(u);
        return all;
    }
    // The comparison is bounded by the size of the field, so a name without a terminator is not
    // read past its end. out is written only when the account is found; otherwise it keeps what
    // the caller put there.
    bool account(const char* name, Kessa_UserInfo* out)
    {
        for (const Kessa_UserInfo& u : accounts())
            if (std::strncmp(u.Name, name, sizeof u.Name) == 0) {
                *out = u;
                return true;
            }
        return false;
    }
    std::vector<Kessa_DeviceGroupInfo> groups()
    {
        std::vector<Kessa_DeviceGroupInfo> g(64);
        int count = int(g.size());
        // count tells the core how many elements fit, and the return value is the number of
        // groups. A negative error code is raised to 0 and gives an empty list instead of an
        // enormous size.
        g.resize(size_t(std::max(0, Kessa_Client_GetGroupList(g.data(), &count))));
        return g;
    }
    bool hasGroup(int id)
    {
        for (const Kessa_DeviceGroupInfo& g : groups())
            if (g.ID == id)
                return true;
        return false;
    }
    // The buffer starts zeroed and has room for far more than the 299 bytes tried below, so a
    // folder that was wrongly accepted would show up at full length.
    QByteArray captureFolder()
    {
        char buffer[512] = {};
        Kessa_Client_GetCapturePath(buffer, int(sizeof buffer));
        return QByteArray(buffer);
    }

};

// Names as operators mistype or hosts pass them: each breaks the one rule
// of the core and the GUI.
const char* const kBadNames[] = {
    "op\nline", "op\tname", "op\x01", "op\x7f", "op\r", "op\xc2\x85" /* U+0085 */, "", ".", "..", "op/x", "op\\x",
};

TEST_F(ExportBounds, AccountNamesWithControlCharactersAreRefusedEverywhere)
{
    ASSERT_GT(Kessa_Client_AddUser("op", "pw", 3), 0);
    // Taken after "op" was added, so a folder made for that account does not count as a difference
    // at the end.
    const QStringList foldersBefore = userFolders();
    for (const char* name : kBadNames) {
        // The names contain control characters and one is empty, so a failure shows them in hex:
        // "op" followed by byte 1 appears as 6f7001.
        SCOPED_TRACE(QByteArray(name).toHex().toStdString());
        const size_t before = accounts().size();
        EXPECT_EQ(Kessa_Client_AddUser(name, "pw", 3), KESSA_CLIENT_ERROR_INVALID_PARAM);
        EXPECT_EQ(Kessa_Client_CheckUserExist(name), 0);
        // Tries the same name as a rename of a good account. A rule that only AddUser applied
        // would let a bad name in this way.
        EXPECT_EQ(Kessa_Client_EditUser("op", name, "pw", 3), KESSA_CLIENT_ERROR_INVALID_PARAM);
        EXPECT_EQ(Kessa_Client_CheckUserExist("op"), 1) << "the account keeps its name";
        EXPECT_EQ(accounts().size(), before);
    }
    // An account of such a name stored before the rule (written to the
    // accounts store directly) does not log in, and gets no folder.
    for (const char* name : {"old\x01", "old\nline", "old\x7f"}) {
        SCOPED_TRACE(QByteArray(name).toHex().toStdString());
        Kessa_UserInfo old{};
        std::strcpy(old.Name, name);
        std::strcpy(old.Password, "pw");
        old.Type = 1;
        old.Right = 3;
        // Goes to the store behind the exports, because AddUser would refuse the name. The account
        // with its matching password now exists, so the login below can fail only because of the
        // name.
        ASSERT_GT(CUserInfoManager::Instance()->addUser(old), 0);
        EXPECT_EQ(Kessa_Client_UserLogin(name, "pw", 0, nullptr), KESSA_CLIENT_ERROR_INVALID_PARAM);
        Kessa_UserInfo logged{};
        // The refused login must not have replaced or ended the current session, which is the
        // administrator's.
        ASSERT_EQ(Kessa_Client_GetLoginedUser(&logged), 1);
        EXPECT_STREQ(logged.Name, "admin") << "the administrator stays logged in";
    }
    // Compared once after both loops: it covers the refused names as well as the stored accounts
    // whose login was refused.
    EXPECT_EQ(userFolders(), foldersBefore);
}

TEST_F(ExportBounds, GroupNamesAndTheCaptureFolderFollowTheSameRule)
{
    const std::string longFolder = "/tmp/" + std::string(294, 'c');   // 299 bytes
    // Sets a known folder first. Without it a refused folder would be compared with an empty text,
    // and a core that cleared the setting on refusal would pass.
    ASSERT_EQ(Kessa_Client_SetCapturePath("/tmp/snapshots"), 1);
    const size_t groupsBefore = groups().size();
    // The last name ends in U+009F, a control character that UTF-8 writes as two bytes, c2 9f.
    // Neither byte is below 0x20 or equal to 0x7f, so a check for those values byte by byte would
    // miss it.
    for (const char* name : {"", "hall\nway", "hall\tway", "hall\x01", "hall\x7f", "hall\r", "hall\xc2\x9f"}) {
        SCOPED_TRACE(QByteArray(name).toHex().toStdString());
        EXPECT_EQ(Kessa_Client_AddGroup(name), KESSA_CLIENT_ERROR_INVALID_PARAM);
        EXPECT_EQ(groups().size(), groupsBefore);
    }
    struct Folder {
        const char* text;
        bool taken;
    };
    const Folder folders[] = {
        {"", false},          {"/tmp/snap\nshots", false}, {"/tmp/snap\x01", false}, {"/tmp/snap\x7f", false},
        {longFolder.c_str(), false}, {"/tmp/other snapshots", true},
    };
    for (const Folder& f : folders) {
        SCOPED_TRACE(QByteArray(f.text).toHex().toStdString());
        // Read anew in each round, because a folder that was taken becomes the one the next
        // refusal must leave in place.
        const QByteArray before = captureFolder();
        EXPECT_EQ(Kessa_Client_SetCapturePath(f.text), f.taken ? 1 : KESSA_CLIENT_ERROR_INVALID_PARAM);
        EXPECT_EQ(captureFolder(), f.taken ? QByteArray(f.text) : before);
        EXPECT_EQ(Kessa_Client_SetDownloadPath(f.text), f.taken ? 1 : KESSA_CLIENT_ERROR_INVALID_PARAM);
    }
    // Printable names that are not folder names stay good group names.
    EXPECT_GT(Kessa_Client_AddGroup("Hall / Door"), 0);
}

TEST_F(ExportBounds, AnOperatorsRightsWordKeepsTheTenRights)
{
    struct Case {
        int given;
        int stored;
    };
    // given is what the caller passes, stored is what must remain. The authority bit alone leaves
    // 0, while 0x205, with bits 0, 2 and 9, comes back unchanged; -1 has each bit set and is cut
    // down to the operator's rights.
    const Case cases[] = {{0xFFFF, USER_RIGHT_OPERATOR_ALL}, {-1, USER_RIGHT_OPERATOR_ALL},
                          {1 << USER_RIGHT_AUTHORITY, 0}, {0x7FFFFFFF, USER_RIGHT_OPERATOR_ALL}, {0x205, 0x205}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // A new account for each case, op0 to op4, since a name can be added only once. op0 was
        // given 0xFFFF and is the one that logs in below.
        const std::string name = "op" + std::to_string(n++);
        ASSERT_GT(Kessa_Client_AddUser(name.c_str(), "pw", c.given), 0);
        Kessa_UserInfo u{};
        ASSERT_TRUE(account(name.c_str(), &u));
        EXPECT_EQ(u.Right, c.stored);
        // Keeps name and password and passes the raw word again: editing has to cut the rights in
        // the same way as adding, or it would be a way round the limit.
        ASSERT_EQ(Kessa_Client_EditUser(name.c_str(), name.c_str(), "pw", c.given), 1);
        ASSERT_TRUE(account(name.c_str(), &u));
        EXPECT_EQ(u.Right, c.stored);
    }
    // The operator logs in without the authority right.
    ASSERT_EQ(Kessa_Client_UserLogin("op0", "pw", 0, nullptr), 1);
    EXPECT_EQ(Kessa_Client_GetUserPower(USER_RIGHT_AUTHORITY), 0);
    EXPECT_EQ(Kessa_Client_GetUserPower(USER_RIGHT_RECORD), 1);
    // The effect of the cut word: an account that was asked for with bits beyond the operator's
    // still cannot create accounts.
    EXPECT_EQ(Kessa_Client_AddUser("sneak", "pw", 3), KESSA_CLIENT_ERROR_NO_POWER);
    // The administrator keeps its whole word.
    ASSERT_EQ(Kessa_Client_UserLogin("admin", "qelto", 0, nullptr), 1);
    Kessa_UserInfo admin{};
    ASSERT_TRUE(account("admin", &admin));
    // The cut applies to operators only. The administrator's stored word must still be complete
    // after the operator accounts were added and edited.
    EXPECT_EQ(admin.Right, USER_RIGHT_ALL);
}

TEST_F(ExportBounds, TheDefaultGroupStaysAndTakesDevices)
{
    EXPECT_EQ(Kessa_Client_RemoveGroup(0), KESSA_CLIENT_ERROR_INVALID_PARAM);
    Kessa_DeviceGroupInfo group{};
    ASSERT_EQ(Kessa_Client_GetGroupInfo(0, &group), 1);
    EXPECT_TRUE(hasGroup(0));
    const int id = Kessa_Client_AddDeviceByIP(kSimRecorder, 34567, "admin", devsim::kFactoryPassword, 0, "recorder", 0);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(roadtest::waitDeviceOnline(sink, id));
    Kessa_DeviceInfo listed[4];
    int count = 4;
    // The array has room for four, so the answer 1 means that the new recorder is in the default
    // group and that nothing else is.
    ASSERT_EQ(Kessa_Client_GetLocalDeviceList(0, listed, &count), 1);
    EXPECT_EQ(listed[0].ID, id);
    // Other groups are removed as before.
    const int hall = Kessa_Client_AddGroup("hall");
    ASSERT_GT(hall, 0);
    EXPECT_EQ(Kessa_Client_RemoveGroup(hall), 1);
    EXPECT_FALSE(hasGroup(hall));
    // The second removal finds no such group and gives 0. That differs from the default group,
    // which exists and is refused with an error.
    EXPECT_EQ(Kessa_Client_RemoveGroup(hall), 0);
    EXPECT_TRUE(hasGroup(0));
}

TEST_F(ExportBounds, RecordPlansAndProjectsRefuseWhatCannotBeARecordAndRemoveNothingForNothing)
{
    // A plan slot whose texts are not terminated, one field at a time.
    struct TextField {
        const char* name;
        size_t offset, size;
    };
    // Each size is the full length of the field in the record. It has to follow the header: a
    // smaller number would leave a zero at the end and make the text a valid one.
    const TextField fields[] = {
        {"Name", offsetof(Kessa_CalendoDeviceInfo, Name), 64},
        {"Address", offsetof(Kessa_CalendoDeviceInfo, Address), 64},
        {"CloudID", offsetof(Kessa_CalendoDeviceInfo, CloudID), 64},
        {"MAC", offsetof(Kessa_CalendoDeviceInfo, MAC), 32},
        {"UserName", offsetof(Kessa_CalendoDeviceInfo, UserName), 64},
        {"Password", offsetof(Kessa_CalendoDeviceInfo, Password), 64},
        {"ChannelName", offsetof(Kessa_CalendoDeviceInfo, ChannelName), 64},
    };
    for (const TextField& f : fields) {
        SCOPED_TRACE(f.name);
        Kessa_CalendoDeviceInfo slot{};
        slot.ID = 1;
        slot.DeviceID = 7;
        slot.RecordChannel = 0;
        // Overwrites just this field of a slot that is otherwise valid and zeroed. The text then
        // runs up to the next field without an end, which the core has to notice inside the field.
        std::memset(reinterpret_cast<char*>(&slot) + f.offset, 'x', f.size);
        EXPECT_EQ(Kessa_Client_AddCalendoDevice(slot), KESSA_CLIENT_ERROR_INVALID_PARAM);
        Kessa_CalendoDeviceInfo all[36];
        EXPECT_EQ(Kessa_Client_GetAllCalendoDevices(all, 0), 0) << "nothing stored";
    }
    // A cleared slot (device -1, channel -1) is a record: the page writes it.
    Kessa_CalendoDeviceInfo cleared{};
    cleared.ID = 2;
    cleared.DeviceID = -1;
    cleared.RecordChannel = -1;
    EXPECT_EQ(Kessa_Client_AddCalendoDevice(cleared), 1);

    // Week plans of channels that cannot exist.
    struct Plan {
        int device, channel, added, removed;
    };
    // The first four plans have a device below 1 or a channel below 0. The last is a valid one and
    // shows that the refusals come from these numbers and not from the rest of the record.
    const Plan plans[] = {{-1, 0, -1, 0}, {0, 0, -1, 0}, {7, -1, -1, 0}, {-1, -1, -1, 0}, {7, 0, 1, 1}};
    for (const Plan& p : plans) {
        SCOPED_TRACE(std::to_string(p.device) + ":" + std::to_string(p.channel));
        Kessa_CalendoTimeInfo week{};
        week.DeviceID = p.device;
        week.Channel = p.channel;
        // One period over the whole of a day: it begins at second 0 and ends at 86399, which is 24
        // times 3600 less one. With it the plan is not empty and has something worth storing.
        week.days[1].periods[0] = {CALENDO_RECORD_NORMAL, 0, 86399};
        EXPECT_EQ(Kessa_Client_AddCalendoTime(&week), p.added);
        Kessa_CalendoTimeInfo back{};
        // A refused plan must not be found afterwards. The removal in the next line must then
        // report 0, and 1 only for the plan that was stored.
        EXPECT_EQ(Kessa_Client_GetCalendoTimeByIDandChannel(&back, p.device, p.channel), p.added == 1 ? 1 : 0);
        EXPECT_EQ(Kessa_Client_RemoveCalendoTime(p.device, p.channel), p.removed);
    }

    // Tours: a stay and a layout the tour can show.
    struct Tour {
        int stay, mode, result;
    };
    // Stays from 0 up and modes from 0 to 64 are accepted, and both ends of the mode are tried: 64
    // and 0 are stored, 65 and -1 are not. Each refused case has one bad number.
    const Tour tours[] = {{-1, 4, -1}, {5, INT_MAX, -1}, {5, -1, -1}, {5, 65, -1}, {INT_MIN, 1, -1}, {5, 64, 1},
                          {0, 0, 1}};
    for (const Tour& t : tours) {
        SCOPED_TRACE(std::to_string(t.stay) + " s, mode " + std::to_string(t.mode));
        const int before = Kessa_Client_GetTourProjectsCount();
        Kessa_ProjectInfo tour{};
        std::strcpy(tour.Name, "tour");
        tour.StayTime = t.stay;
        tour.WindowMode = t.mode;
        EXPECT_EQ(Kessa_Client_AppendTourProject(&tour), t.result);
        EXPECT_EQ(Kessa_Client_GetTourProjectsCount(), before + (t.result == 1 ? 1 : 0));
    }
    // Relies on the loop above, which has stored two tours. They are needed here as something to
    // edit and remove.
    Kessa_ProjectInfo first{};
    ASSERT_EQ(Kessa_Client_GetFirstTourProject(&first), 1);
    Kessa_ProjectInfo changed = first;
    changed.StayTime = -1;
    EXPECT_EQ(Kessa_Client_EditTourProject(first.TourIndex, &changed), -1);
    // Puts the stay back to a valid value, so the second edit is refused for its mode alone.
    changed.StayTime = 5;
    changed.WindowMode = INT_MAX;
    EXPECT_EQ(Kessa_Client_EditTourProject(first.TourIndex, &changed), -1);
    Kessa_ProjectInfo kept{};
    // Read back from the core and not taken from changed, to show that neither refused edit was
    // stored in part.
    ASSERT_EQ(Kessa_Client_GetTourProject(first.TourIndex, &kept), 1);
    EXPECT_EQ(kept.StayTime, first.StayTime);
    EXPECT_EQ(kept.WindowMode, first.WindowMode);

    const int tours0 = Kessa_Client_GetTourProjectsCount();
    // TourIndex values come from the core, and none of these three is one. The count afterwards
    // must be unchanged, so none of them may act as a wildcard that removes tours.
    for (int index : {-1, 0, INT_MIN}) {
        EXPECT_EQ(Kessa_Client_RemoveTourProject(index), 0) << index;
        EXPECT_EQ(Kessa_Client_RemoveViewProject(index), 0) << index;
    }
    EXPECT_EQ(Kessa_Client_GetTourProjectsCount(), tours0);
    EXPECT_EQ(Kessa_Client_RemoveTourProject(first.TourIndex), 1);
    EXPECT_EQ(Kessa_Client_GetTourProjectsCount(), tours0 - 1);
}

TEST_F(ExportBounds, WindowCallsRefuseWhatNoWindowCanDo)
{
    const int id = Kessa_Client_AddDeviceByIP(kSimRecorder, 34567, "admin", devsim::kFactoryPassword, 0, "recorder", 0);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(roadtest::waitDeviceOnline(sink, id));
    ASSERT_EQ(Kessa_Client_CreatePlayWindow(256, 0, 1), 0);
    ASSERT_EQ(Kessa_Client_StartPreview(id, 0, 0, 1, 0), 1);
    // The picture arrives some time after StartPreview has returned, so the test polls. The rows
    // below that expect 1 for a region or for sound need a window that is playing.
    ASSERT_TRUE(roadtest::eventually([] { return Kessa_Client_IsWindowPlaying(0) == 1; }));

    struct Row {
        const char* call;
        std::function<int()> run;
        int expected;
    };
    // The calls are held as functions and run one after another in the loop below, so their order
    // counts: the region is set before it is reset, and the sound opened before it is closed.
    // Accepted calls stand beside the refused ones to mark the limits, such as 10..10 against
    // 10..11.
    const Row rows[] = {
        {"DisplayRegion inverted left/right", [] { return Kessa_Client_DisplayRegion(0, 10, 0, 5, 8, 0, 0, nullptr, 1); }, 0},
        {"DisplayRegion inverted top/bottom", [] { return Kessa_Client_DisplayRegion(0, 0, 10, 8, 5, 0, 0, nullptr, 1); }, 0},
        {"DisplayRegion inverted playback", [] { return Kessa_Client_DisplayRegion(256, 10, 10, 5, 5, 0, 0, nullptr, 1); }, 0},
        {"DisplayRegion a region", [] { return Kessa_Client_DisplayRegion(0, 0, 0, 352, 288, 0, 0, nullptr, 1); }, 1},
        {"DisplayRegion reset", [] { return Kessa_Client_DisplayRegion(0, 0, 0, 0, 0, 0, 0, nullptr, 0); }, 1},
        {"SetFluencylevel 0", [] { return Kessa_Client_SetFluencylevel(0); }, -1},
        {"SetFluencylevel 8", [] { return Kessa_Client_SetFluencylevel(8); }, -1},
        {"SetFluencylevel -5", [] { return Kessa_Client_SetFluencylevel(-5); }, -1},
        {"SetFluencylevel INT_MAX", [] { return Kessa_Client_SetFluencylevel(INT_MAX); }, -1},
        {"SetFluencylevel 1", [] { return Kessa_Client_SetFluencylevel(1); }, 1},
        {"SetFluencylevel 7", [] { return Kessa_Client_SetFluencylevel(7); }, 1},
        {"OpenSound unknown", [] { return Kessa_Client_OpenSound(999); }, KESSA_CLIENT_ERROR_WINDOW_NOTEXIST},
        {"CloseSound unknown", [] { return Kessa_Client_CloseSound(999); }, KESSA_CLIENT_ERROR_WINDOW_NOTEXIST},
        {"OpenSound unregistered playback", [] { return Kessa_Client_OpenSound(257); }, KESSA_CLIENT_ERROR_WINDOW_NOTEXIST},
        {"OpenSound live", [] { return Kessa_Client_OpenSound(0); }, 1},
        {"CloseSound live", [] { return Kessa_Client_CloseSound(0); }, 1},
        {"SetPlayRenderStatus empty 10..5", [] { return Kessa_Client_SetPlayRenderStatus(10, 5, 0); }, 0},
        {"SetPlayRenderStatus empty 10..10", [] { return Kessa_Client_SetPlayRenderStatus(10, 10, 0); }, 0},
        {"SetPlayRenderStatus 10..11", [] { return Kessa_Client_SetPlayRenderStatus(10, 11, 0); }, 1},
        {"SetPlayRenderStatus 10 only", [] { return Kessa_Client_SetPlayRenderStatus(10, -1, 1); }, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.run(), r.expected) << r.call;
    // The live window still plays: the refusals changed nothing.
    EXPECT_EQ(Kessa_Client_IsWindowPlaying(0), 1);
}

TEST_F(ExportBounds, PlaybackListsLongerThanTheMaximumAreRefused)
{
    const int id = Kessa_Client_AddDeviceByIP(kSimRecorder, 34567, "admin", devsim::kFactoryPassword, 0, "recorder", 0);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(roadtest::waitDeviceOnline(sink, id));
    ASSERT_EQ(Kessa_Client_CreatePlayWindow(256, 0, 1), 0);
    // Really holds one entry more than the maximum, so the refusal is due to the count and not to
    // a list that is shorter than it claims.
    std::vector<Kessa_RecordInfo> files(size_t(KESSA_PLAYBACK_MAX_FILES) + 1);
    for (Kessa_RecordInfo& r : files) {
        r.DeviceID = id;
        r.Source = 1;
        // Each entry names the same recording. The content does not matter for the limit, but it
        // has to look valid, or the longest allowed list below would not be taken.
        std::strcpy(r.FilePath, "/idea0/2026-12-27/001/00.00.00-00.10.00[R][@1][0].h264");
    }
    sink.clear();
    EXPECT_EQ(Kessa_Client_PlaybackByFile(256, files.data(), int(files.size()), 0, 0, nullptr, nullptr), -1);
    int state = 0;
    // The refused list must not have opened the window. Without this check a list that was cut to
    // the maximum and played would go unnoticed.
    EXPECT_EQ(Kessa_Client_GetPlayStatus(256, &state), KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING) << "nothing opened";
    // The longest list is taken.
    EXPECT_EQ(Kessa_Client_PlaybackByFile(256, files.data(), KESSA_PLAYBACK_MAX_FILES, 0, 0, nullptr, nullptr), 1);
    Kessa_Client_StopPlayback(256);
}

TEST_F(ExportBounds, ConversionOfAMissingFileSaysSo)
{
    const QString missing = m_dir.path() + QStringLiteral("/none.h264");
    const QString target = m_dir.path() + QStringLiteral("/none.avi");
    EXPECT_EQ(Kessa_Client_ChangedRecordFormatFromH264ToAVI(missing, target), 0);
    EXPECT_FALSE(QFileInfo::exists(target));
    // A file that is there starts converting.
    const QString source = m_dir.path() + QStringLiteral("/raw.h264");
    QFile raw(source);
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    // A minimal H.264 stream: a start code with a sequence parameter set (0x67), then a start code
    // with the beginning of a key picture (0x65).
    const char frame[] = {0, 0, 0, 1, 0x67, 0x42, 0, 0x1e, 0, 0, 0, 1, 0x65, char(0x88), char(0x84)};
    raw.write(frame, sizeof frame);
    raw.close();
    const QString made = m_dir.path() + QStringLiteral("/raw.avi");
    EXPECT_EQ(Kessa_Client_ChangedRecordFormatFromH264ToAVI(source, made), 1);
    // The export returns 1 once the conversion has started, and the file appears later. The target
    // takes its name only when finished, so by then the file ending in .part must be gone.
    EXPECT_TRUE(roadtest::eventually([&] { return QFileInfo::exists(made); }));
    EXPECT_FALSE(QFileInfo::exists(made + QStringLiteral(".part")));
}

// A recorded file of about 1 MB in the maker's private frames (the player's
// converter) or as a bare stream (the core's own).
QByteArray recordedFile(bool privateFrames)
{
    QByteArray file;
    for (int i = 0; i < 250; ++i) {
        // A key picture at 0, 25, 50 and so on up to 225: ten among the 250, or one per second at
        // the 25 frames per second entered below.
        const bool key = i % 25 == 0;
        std::vector<unsigned char> picture = {0, 0, 0, 1, static_cast<unsigned char>(key ? 0x65 : 0x41), 0x88};
        // Brings each picture to 4,000 bytes, so 250 of them make 1,000,000 bytes. That is about
        // four times what the small disk of the test below can hold.
        picture.resize(4000, 0x55);   // never a start code
        if (!privateFrames) {
            file.append(reinterpret_cast<const char*>(picture.data()), int(picture.size()));
            continue;
        }
        KESSA_FRAME_DESC desc{};
        // The description carries the address as an integer and does not keep the data alive;
        // picture has to exist until AddPrivateHead1 has returned.
        desc.pData = reinterpret_cast<uintptr_t>(picture.data());
        desc.year = 2026;
        desc.month = 12;
        desc.day = 27;
        desc.frameRate = 25;
        desc.width = 704;
        desc.height = 576;
        std::vector<unsigned char> framed(picture.size() + 16);
        EXPECT_EQ(AddPrivateHead1(&desc, framed.data(), key ? 0 : 1, int(picture.size())), 1);
        // The head takes 16 bytes before a key picture and 8 before the others, so only that much
        // of the buffer is appended. Ten key pictures of 4,016 bytes and 240 others of 4,008 give
        // 1,002,080 bytes.
        file.append(reinterpret_cast<const char*>(framed.data()), int(picture.size()) + (key ? 16 : 8));
    }
    return file;
}

// A conversion whose disk fills up part way leaves no file at the target,
// nor its part, and says so in the core's log; the same file converts onto
// a disk with room.
TEST_F(ExportBounds, AConversionThatFailsPartWayLeavesNoFileAndSaysSo)
{
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const std::string small = mountPoint.path().toStdString();
    // 256 KB are enough to start a conversion but not to finish one of about 1 MB, so the write
    // fails part way. Mounting needs rights that a build machine may lack, and then the test is
    // skipped.
    if (std::system(("mount -t tmpfs -o size=256k tmpfs '" + small + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no small file system can be mounted here: the full disk is NOT tested";
    struct Unmount {
        std::string path;
        // Runs however the test ends, also after a failed assertion. The object is declared after
        // mountPoint and so destroyed before it, which takes the disk away before the folder is
        // deleted; -l detaches it even if a file is still open.
        ~Unmount() { (void)std::system(("umount -l '" + path + "'").c_str()); }
    } unmount{small};

    const struct {
        const char* name;
        bool privateFrames;
    } cases[] = {{"maker's private frames", true}, {"bare stream", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QString::fromLatin1(c.privateFrames ? "framed" : "bare");
        const QString source = m_dir.path() + QLatin1Char('/') + base + QStringLiteral(".h264");
        QFile raw(source);
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        const QByteArray bytes = recordedFile(c.privateFrames);
        ASSERT_EQ(raw.write(bytes), bytes.size());
        raw.close();

        const QString target = mountPoint.path() + QLatin1Char('/') + base + QStringLiteral(".avi");
        // Starts before the conversion does, so that a line logged early by the converter's thread
        // is not missed.
        roadtest::LogCapture log;
        // Still 1 with a disk that is too small: the call reports the start only. The failure can
        // be learned from the log line awaited next, and the files may be looked at only after it.
        ASSERT_EQ(Kessa_Client_ChangedRecordFormatFromH264ToAVI(source, target), 1);
        ASSERT_TRUE(log.waitFor(QStringLiteral("to AVI failed; no file was kept at ") + target));
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
        // Hidden files are included, so a remainder under some other name is found too. It also
        // means that the second case starts with the disk empty again.
        EXPECT_TRUE(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

        const QString roomy = m_dir.path() + QLatin1Char('/') + base + QStringLiteral(".avi");
        ASSERT_EQ(Kessa_Client_ChangedRecordFormatFromH264ToAVI(source, roomy), 1);
        // The end's own line: the converter's thread is done with the file.
        ASSERT_TRUE(log.waitFor(QStringLiteral("to AVI: ") + roomy));
        EXPECT_TRUE(QFileInfo::exists(roomy));
        // More than half of the source, about 500,000 bytes: the pictures themselves must have
        // been written, and not just a header with an index.
        EXPECT_GT(QFileInfo(roomy).size(), bytes.size() / 2);
        EXPECT_FALSE(QFileInfo::exists(roomy + QStringLiteral(".part")));
    }
}

} // namespace
