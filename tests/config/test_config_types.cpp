// Every configuration type id against the simulator: a get, a save of a
// changed record and a get back that shows the change; unknown ids; the
// reboot answers; per-channel records; short buffers; other families.
#include "ConfigRoadFixture.h"

#include "Tessaro.h"

#include <cstring>
#include <set>
#include <vector>

namespace configtest {

namespace {

// Null stands for an id the library has no row for. The first test relies on that to tell unknown
// ids from known ones, so check the result before reading a field of it unless the id is a known
// constant.
const KessaConfigTypeInfo* row(int id) { return Kessa_ConfigTypeInfo(id); }

// A buffer of the record with guard bytes behind it.
struct Guarded {
    // The whole buffer starts as 0xEE, then only the first n bytes take the fill: n = 4 gives 4
    // fill bytes followed by 64 guard bytes.
    explicit Guarded(size_t n, char fill = 0) : bytes(n + kGuard, char(0xEE)) { std::memset(bytes.data(), fill, n); }
    char* data() { return bytes.data(); }
    // Pass the same n as to the constructor. A smaller one would take record bytes for guard
    // bytes, a larger one would leave the first guard bytes unchecked.
    bool guardIntact(size_t n) const
    {
        // The cast matters where char is signed: the stored byte is then -18 and would never equal
        // the int 0xEE, which is 238.
        for (size_t i = n; i < bytes.size(); ++i)
            if (bytes[i] != char(0xEE))
                return false;
        return true;
    }
    static constexpr size_t kGuard = 64;
    std::vector<char> bytes;
};

// What a save of each writable type answers with a changed record.
int expectedSave(int id)
{
    // A -100 still means the record was stored: the first test reads it back after that answer
    // just as after a 1. The -910 holds for the first registration only; repeating it gives
    // another code.
    switch (id) {
    case KESSA_CONFIG_DDNS_REGISTER: return -910;   // a new domain registered
    case KESSA_CONFIG_IMPORT_EXPORT:
    case KESSA_CONFIG_GENERAL:                      // a changed language or video standard
    case KESSA_CONFIG_CHANNEL_MODE: return -100;    // takes effect after a reboot
    default: return 1;
    }
}

// Bytes of the record a get back must show after the save: [from, to).
std::pair<size_t, size_t> savedPart(int id, size_t size)
{
    // The end is one past the last compared byte. Bytes outside the range belong to the device,
    // which may answer them with values of its own, so comparing them with the saved pattern would
    // fail for no good reason.
    switch (id) {
    case KESSA_CONFIG_NET_DDNS: return {KESSA_CONFIG_DDNS_STATUS_PART, KESSA_CONFIG_DDNS_STATUS_PART + KESSA_CONFIG_DDNS_ENTRY_PART};
    case KESSA_CONFIG_NET_RTSP: return {KESSA_CONFIG_RTSP_OFFSET, KESSA_CONFIG_RTSP_OFFSET + KESSA_CONFIG_RTSP_SIZE};
    case KESSA_CONFIG_OUTPUT_MODE: return {0, KESSA_CONFIG_DISPLAY_PART};
    case KESSA_CONFIG_AUTO_MAINTAIN: return {0, KESSA_CONFIG_AUTO_MAINTAIN_PART};
    case KESSA_CONFIG_GENERAL: return {0, offsetof(GENERAL_CONFIG_INFO, year)};   // the clock runs on
    case KESSA_CONFIG_IMPORT_EXPORT: return {offsetof(DEVICEIMPORTANDEXPORT_CONFIG, data), size};   // the device's own name
    default: return {0, size};
    }
}

// Types whose get back is checked by an effect of their own below.
bool effectChecked(int id)
{
    // The caller leaves out the patterned save as well as the comparison for these ids, so an id
    // added here loses both in the big loop and needs a test of its own.
    static const std::set<int> ids = {0, 1, 6, 9, 10, 25, 36, 40, 55, 56, 57, 58, 59, 60, 61, 66, 93};
    return ids.count(id) != 0;
}

} // namespace

TEST_F(ConfigRoad, EveryTypeIdGetsSavesAndReadsBack)
{
    const int dev = addDevice("127.0.3.1");
    ASSERT_GT(dev, 0);
    // All ids run against the same device, so what one id saves is still in place when the next is
    // tried. Starting at -1 covers a negative id too.
    for (int id = -1; id <= 94; ++id) {
        SCOPED_TRACE("type " + std::to_string(id));
        const KessaConfigTypeInfo* r = row(id);
        if (!r) {
            // An unknown id gets the same answers as a known one that lacks the direction: 0 for a
            // get, -25 for a save.
            char buf[64] = {};
            EXPECT_EQ(get(dev, 0, id, buf, sizeof buf), 0);
            EXPECT_EQ(save(dev, 0, id, buf, sizeof buf), -25);
            continue;
        }
        if (r->path == KESSA_CONFIG_PATH_OWN)
            continue;   // the bit-rate requests have their own exports
        // Channels count from 0, so 1 is the second one; -1 goes with records that belong to the
        // device as a whole.
        const int channel = r->perChannel ? 1 : -1;
        const int flag = id == KESSA_CONFIG_ALARM_IN ? 0 : -1;
        // Two types do not take their length from the table here: the search uses the size of its
        // local result list, and type 93 is given 256 bytes by this test.
        const size_t size = id == KESSA_CONFIG_REMOTE_DEVICE_SEARCH ? KESSA_CONFIG_SEARCH_LOCAL_SIZE
                          : id == KESSA_CONFIG_RAW_SET_93 ? 256 : size_t(r->size);
        if (r->get) {
            // This get runs before the save, so it shows that the record can be read in its
            // untouched state and that no byte is written behind it.
            Guarded before(size);
            EXPECT_GT(get(dev, channel, id, before.data(), int(size), flag), 0);
            EXPECT_TRUE(before.guardIntact(size));
        } else {
            char buf[16] = {};
            EXPECT_EQ(get(dev, channel, id, buf, sizeof buf), 0);
        }
        if (!r->set) {
            // The record has its full length, so the -25 comes from the type having no save and
            // not from a short buffer.
            std::vector<char> rec(size, 0);
            EXPECT_EQ(save(dev, channel, id, rec.data(), int(size)), -25);
            continue;
        }
        if (effectChecked(id))
            continue;
        std::vector<char> changed(size);
        // Neighbouring bytes differ by 7 modulo 128, so a value returns only after 128 bytes and a
        // shifted record shows up. For id 2 the bytes run 2, 9, 16 and wrap to 0 at i = 18. Two
        // ids in this loop differ at every position, and the mask keeps the values the same for
        // signed and unsigned char.
        for (size_t i = 0; i < size; ++i)
            changed[i] = char((i * 7 + size_t(id)) & 0x7F);
        EXPECT_EQ(save(dev, channel, id, changed.data(), int(size)), expectedSave(id));
        if (!r->get)
            continue;
        // The buffer starts as zeros, so a get that reports success without writing the record
        // fails the comparison below.
        Guarded back(size);
        EXPECT_GT(get(dev, channel, id, back.data(), int(size), flag), 0);
        const auto part = savedPart(id, size);
        // The walk stops at the first mismatch or at the end of the range. For a range of 0 to 8
        // with byte 5 wrong it stops at 5, and the failure message gives that offset; full
        // agreement leaves it at 8.
        size_t diff = part.first;
        while (diff < part.second && back.data()[diff] == changed[diff])
            ++diff;
        EXPECT_EQ(diff, part.second) << "first byte that differs";
    }
}

TEST_F(ConfigRoad, ReadOnlyRecordsComeFromTheProfileAndSavesHaveTheirEffects)
{
    const int dev = addDevice("127.0.3.2");
    SDK_SystemFunction cap;
    // The structs in this test are not initialised before their get, so the call is asserted:
    // after a failure the fields would hold nothing worth comparing.
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_SYSTEM_FUNCTION, &cap, sizeof cap), 1);
    EXPECT_EQ(cap.flags[79], 1);
    SYSTEM_VIRSION_INFO version;
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_SYSTEM_VERSION, &version, sizeof version), 1);
    EXPECT_STREQ(version.softwareVersion, "V4.02.R11.00000001");
    EXPECT_EQ(version.videoChannels, 2);
    NET_CONFIG_INFO net;
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_NET_COMMON, &net, sizeof net), 1);
    // The first and last numbers of the address the device was added under, 127.0.3.2.
    EXPECT_EQ(net.address[0], 127);
    EXPECT_EQ(net.address[3], 2);
    EXPECT_EQ(net.tcpPort, 34567);

    // 25 clears the numbers of 24.
    std::vector<char> pms(232, 0x31), back(232, 1);
    // Non-zero numbers go in first and the read buffer starts as ones, so the zeros expected at
    // the end can come only from the clearing save.
    ASSERT_EQ(save(dev, -1, KESSA_CONFIG_NET_PMS, pms.data(), 232), 1);
    int32_t clear = 1;
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_NET_PMS_CLEAR_PHONE, &clear, 4), 1);
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_NET_PMS, back.data(), 232), 1);
    EXPECT_EQ(back, std::vector<char>(232, 0));

    // 40 puts the stored records back.
    std::vector<char> general(8812, 0x44), generalBack(8812, 1);
    ASSERT_EQ(save(dev, -1, KESSA_CONFIG_GENERAL, general.data(), 8812), -100);   // another language
    RESUME_DEFAULT_INFO all;
    // Each byte becomes 1, so every field is non-zero and every group of settings is asked for.
    std::memset(&all, 1, sizeof all);
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_RESUME_DEFAULT, &all, sizeof all), 1);
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_GENERAL, generalBack.data(), 8812), 1);
    // Neither value below can be a leftover of the save: a field filled with 0x44 bytes is neither
    // 4 nor negative.
    const auto* restored = reinterpret_cast<const GENERAL_CONFIG_INFO*>(generalBack.data());
    EXPECT_EQ(restored->languageCount, 4);   // the device's defaults again
    EXPECT_EQ(restored->timeZoneMinutes, -480);

    // 36: a type change is applied, a format needs a reboot.
    STORAGEDEVICEINFO_CONFIG disk;
    // The record is read first and sent back with only its control part changed. Both saves below
    // use the same disk list, so the action alone decides between 1 and -100.
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_STORAGE, &disk, sizeof disk), 1);
    EXPECT_EQ(disk.diskCount, 2);
    disk.control.action = KESSA_DISK_SET_TYPE;
    disk.control.partitionType = KESSA_PARTITION_READ_ONLY;
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_STORAGE, &disk, sizeof disk), 1);
    disk.control.action = KESSA_DISK_FORMAT;
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_STORAGE, &disk, sizeof disk), -100);

    // 8 offers five kinds; 10 registers (the device's own codes), and 9 then shows the domain connected.
    KESSA_DDNS_CONFIG ddns;
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_NET_DDNS, &ddns, sizeof ddns), 1);
    EXPECT_EQ(ddns.kindCount, 5);
    EXPECT_STREQ(ddns.kindNames[0], "Tandro DDNS");
    ddns.entries[0].enabled = 1;
    std::strcpy(ddns.entries[0].host, "cam42");
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_DDNS_REGISTER, &ddns, sizeof ddns), -910);
    // The same record again: the domain is registered by now, so the answer changes from -910 to
    // -908.
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_DDNS_REGISTER, &ddns, sizeof ddns), -908);
    KESSA_DDNS_STATUS status;
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_DDNS_STATUS, &status, sizeof status), 1);
    EXPECT_EQ(status.connected, 1);
    EXPECT_STREQ(status.text, "cam42");
    std::strcpy(ddns.entries[0].host, "Bad name!");
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_DDNS_REGISTER, &ddns, sizeof ddns), -901);
    // The valid name is put back so that the cleared enabled flag is the only cause of the next
    // answer. The status read afterwards shows that this save also took the registration away.
    std::strcpy(ddns.entries[0].host, "cam42");
    ddns.entries[0].enabled = 0;
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_DDNS_REGISTER, &ddns, sizeof ddns), -601);
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_DDNS_STATUS, &status, sizeof status), 1);
    EXPECT_EQ(status.connected, 0);

    // 55 and 60 change the users the device accepts.
    _USER_INFO user;
    std::memset(&user, 0, sizeof user);
    std::strcpy(user.name, "visitor");
    std::strcpy(user.password, "visitorpw");
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_ADD_USER, &user, sizeof user), 1);
    // The database is one block of fixed slots. The user count is at 329808 and 60 users of 6536
    // bytes follow from 329812, which ends exactly at 721972.
    std::vector<char> users(721972);
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_USER_MANAGE, users.data(), int(users.size())), 1);
    int32_t count = 0;
    std::memcpy(&count, users.data() + 329808, 4);
    bool listed = false;
    // A user's name starts 6468 bytes into its slot, so the name of user 1 is at 329812 + 6536 +
    // 6468 = 342816. Only the first count slots are looked at.
    for (int i = 0; i < count; ++i)
        listed |= std::strcmp(users.data() + 329812 + size_t(i) * 6536 + 6468, "visitor") == 0;
    EXPECT_TRUE(listed);
    devsim::Err err;
    // This login goes straight to the simulator and not through the exports, so it shows that the
    // device itself accepts the new account.
    const int session = sim().login(devsim::Family::Maker, devsim::LoginBy::Address, "127.0.3.2", 34567, "visitor",
                                    "visitorpw", {}, nullptr, &err);
    EXPECT_GT(session, 0);
    sim().logout(session);
    // 59 changes the password the device accepts, after checking the present one.
    _CONF_MODIFY_PSW psw;
    std::memset(&psw, 0, sizeof psw);
    std::strcpy(psw.userName, "visitor");
    std::strcpy(psw.oldPassword, "visitorpw");
    std::strcpy(psw.newPassword, "newpw");
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_MODIFY_PASSWORD, &psw, sizeof psw), 1);
    // Sending the same record twice works as the check: its old password was right the first time
    // and is wrong now.
    EXPECT_LE(save(dev, -1, KESSA_CONFIG_MODIFY_PASSWORD, &psw, sizeof psw), 0) << "the old password is gone";
    const int again = sim().login(devsim::Family::Maker, devsim::LoginBy::Address, "127.0.3.2", 34567, "visitor",
                                  "newpw", {}, nullptr, &err);
    EXPECT_GT(again, 0);
    sim().logout(again);
    // The record still carries the first password although it has since been changed, and the
    // delete succeeds all the same.
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_DELETE_USER, &user, sizeof user), 1);
    EXPECT_LE(save(dev, -1, KESSA_CONFIG_DELETE_USER, &user, sizeof user), 0) << "already gone";

    // 65 finds the other simulated devices; 66 moves one of them by its MAC.
    devsim::DeviceProfile camera;
    camera.address = "127.0.3.20";
    camera.password = "campw";
    // The camera is added to the simulator alone, so the test can learn of it only through the
    // search.
    const int cameraSim = sim().addDevice(camera);
    std::vector<char> found(KESSA_CONFIG_SEARCH_LOCAL_SIZE, 0);
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_REMOTE_DEVICE_SEARCH, found.data(), int(found.size()), -1), 1);
    const SDK_CONFIG_NET_COMMON* hit = nullptr;
    // The result carries no count that is used here, so the whole buffer is walked in record
    // steps. Unused slots are zero from the start and fail the test for 127; the loop condition
    // keeps a tail shorter than one record from being read.
    for (size_t off = 0; off + sizeof(SDK_CONFIG_NET_COMMON) <= found.size(); off += sizeof(SDK_CONFIG_NET_COMMON)) {
        const auto* r = reinterpret_cast<const SDK_CONFIG_NET_COMMON*>(found.data() + off);
        if (r->address[0] == 127 && r->address[2] == 3 && r->address[3] == 20)
            hit = r;
    }
    // The pointer is followed below, so the test has to stop here if the camera was not found. It
    // points into the search buffer, which must not be resized while it is in use.
    ASSERT_NE(hit, nullptr);
    SDK_IPSetCfg move;
    std::memset(&move, 0, sizeof move);
    // Everything the search returned is kept, the MAC included, and only the last address number
    // changes, from 20 to 21. The user and password are those of the camera, not of the device
    // that passes the request on.
    move.net = *hit;
    move.net.address[3] = 21;
    std::strcpy(move.user, "admin");
    std::strcpy(move.password, "campw");
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_REMOTE_DEVICE_NET, &move, sizeof move), 1);
    devsim::DeviceView moved;
    ASSERT_TRUE(sim().device(cameraSim, &moved));
    EXPECT_EQ(moved.profile.address, "127.0.3.21");
    move.net.address[0] = 10;   // never off the loopback
    EXPECT_LE(save(dev, -1, KESSA_CONFIG_REMOTE_DEVICE_NET, &move, sizeof move), 0);

    // A scripted reboot need of the next save of a command (the language
    // stored first: a change of it needs a reboot of its own).
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_GENERAL, general.data(), 8812), -100);
    sim().rebootOnNextSave(6);   // the general record's command
    // The stored language is already the one in this record, so the -100 comes from the scripted
    // need alone. The script is then used up, and the next identical save answers 1.
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_GENERAL, general.data(), 8812), -100);
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_GENERAL, general.data(), 8812), 1);
}

// 56, 58 and 61 change the device's groups; a rename carries the group's
// users with it, as the user database read back through the exports shows.
TEST_F(ConfigRoad, GroupsAddRenameAndDeleteInTheDevicesUserDatabase)
{
    const int dev = addDevice("127.0.3.3");
    std::vector<char> db(721972);
    // The helpers below read whatever copy db holds, so readBack has to run after each change
    // before a count or name is looked at.
    auto readBack = [&] { return get(dev, -1, KESSA_CONFIG_USER_MANAGE, db.data(), int(db.size())); };
    auto groupCount = [&] { int32_t n = 0; std::memcpy(&n, db.data() + 6404, 4); return n; };
    // The group count is at 6404 and groups of 6468 bytes start at 6408, each with its memo at 4
    // and its name at 36. The name of group 1 is thus at 6444 + 6468 = 12912. Room for 50 groups
    // ends at 329808, where the user count sits.
    auto groupName = [&](int k) { return std::string(db.data() + 6444 + size_t(k) * 6468); };
    auto groupMemo = [&](int k) { return std::string(db.data() + 6408 + size_t(k) * 6468 + 4); };
    // The group name lies at 6404 in a user slot and the user name 64 bytes later, which gives the
    // two starting offsets 336216 and 336280.
    auto groupOf = [&](const char* user) {
        int32_t n = 0;
        std::memcpy(&n, db.data() + 329808, 4);
        for (int i = 0; i < n; ++i)
            if (std::string(db.data() + 336280 + size_t(i) * 6536) == user)
                return std::string(db.data() + 336216 + size_t(i) * 6536);
        return std::string("(no such user)");
    };

    ASSERT_EQ(readBack(), 1);
    // New groups are appended, so this count is also the index of the first one added: operators
    // sits at own and guests at own + 1.
    const int own = groupCount();   // the groups a fresh device has
    _USER_GROUP_INFO group;
    for (const char* name : {"operators", "guests"}) {
        // Cleared on each pass, because guests is shorter than operators and the copy would
        // otherwise leave the letters rs behind its terminator.
        std::memset(&group, 0, sizeof group);
        std::strcpy(group.name, name);
        std::strcpy(group.memo, "first memo");
        EXPECT_EQ(save(dev, -1, KESSA_CONFIG_ADD_GROUP, &group, sizeof group), 1) << name;
    }
    // The record still holds guests from the last pass of the loop.
    EXPECT_LE(save(dev, -1, KESSA_CONFIG_ADD_GROUP, &group, sizeof group), 0) << "the name is taken";
    _USER_INFO user;
    std::memset(&user, 0, sizeof user);
    std::strcpy(user.groupName, "operators");
    std::strcpy(user.name, "ann");
    std::strcpy(user.password, "annpw");
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_ADD_USER, &user, sizeof user), 1);
    ASSERT_EQ(readBack(), 1);
    // Asserted before any index from own upwards is used, since those slots hold the added groups
    // only if both were stored.
    ASSERT_EQ(groupCount(), own + 2);
    EXPECT_EQ(groupName(own), "operators");
    EXPECT_EQ(groupOf("ann"), "operators");

    // The outer groupName picks the group to change; groupInfo carries what it becomes.
    _CONF_MODIFYGROUP rename;
    std::memset(&rename, 0, sizeof rename);
    std::strcpy(rename.groupName, "operators");
    std::strcpy(rename.groupInfo.name, "staff");
    std::strcpy(rename.groupInfo.memo, "new memo");
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_MODIFY_GROUP, &rename, sizeof rename), 1);
    ASSERT_EQ(readBack(), 1);
    ASSERT_EQ(groupCount(), own + 2);
    // The rename happens in place: the count is unchanged and the group keeps its index, with
    // guests still behind it.
    EXPECT_EQ(groupName(own), "staff");
    EXPECT_EQ(groupMemo(own), "new memo");
    EXPECT_EQ(groupName(own + 1), "guests");
    EXPECT_EQ(groupOf("ann"), "staff") << "the user follows the group";

    // Refused: the old name is gone; a name another group has.
    EXPECT_LE(save(dev, -1, KESSA_CONFIG_MODIFY_GROUP, &rename, sizeof rename), 0);
    std::strcpy(rename.groupName, "staff");
    std::strcpy(rename.groupInfo.name, "guests");
    EXPECT_LE(save(dev, -1, KESSA_CONFIG_MODIFY_GROUP, &rename, sizeof rename), 0);
    // Read again to show that the refused rename left the stored name alone.
    ASSERT_EQ(readBack(), 1);
    EXPECT_EQ(groupName(own), "staff");

    // This group has no users, as ann belongs to staff.
    std::memset(&group, 0, sizeof group);
    std::strcpy(group.name, "guests");
    EXPECT_EQ(save(dev, -1, KESSA_CONFIG_DELETE_GROUP, &group, sizeof group), 1);
    EXPECT_LE(save(dev, -1, KESSA_CONFIG_DELETE_GROUP, &group, sizeof group), 0) << "already gone";
    ASSERT_EQ(readBack(), 1);
    ASSERT_EQ(groupCount(), own + 1);
    EXPECT_EQ(groupName(own), "staff");
}

TEST_F(ConfigRoad, ARecordersDigitalChannelsAndTheirStates)
{
    const int nvr = addDevice("127.0.3.30", 0, true, 2, 2);
    // The recorder's second digital channel keeps a camera on loopback.
    devsim::DeviceProfile camera;
    camera.address = "127.0.3.31";
    ASSERT_GT(sim().addDevice(camera), 0);
    std::vector<uint8_t> seeded;
    // The channel setup is written into the simulator directly. Simulator calls need its own
    // device id, hence simId. The present record is fetched and changed, so the first channel
    // keeps what it had.
    ASSERT_TRUE(sim().configRecord(simId(nvr), 48, -1, sizeof(DIGIT_CHANNEL_CONFIG_INFO), &seeded));
    // This points into the vector, so the edits below land in the bytes handed back to
    // setConfigRecord.
    auto* seed = reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(seeded.data());
    seed->channels[1].enable = 1;
    seed->channels[1].connectedConfig = 1;
    std::strcpy(seed->channels[1].remotes[0].address, "127.0.3.31");
    std::strcpy(seed->channels[1].remotes[0].userName, "admin");
    std::strcpy(seed->channels[1].remotes[0].password, "admin");
    seed->channels[1].remotes[0].port = 34567;
    ASSERT_TRUE(sim().setConfigRecord(simId(nvr), 48, -1, seeded));
    std::vector<char> buf(sizeof(DIGIT_CHANNEL_CONFIG_INFO), 0);
    ASSERT_EQ(get(nvr, -1, KESSA_CONFIG_DIGITAL_CHANNEL, buf.data(), int(buf.size())), 1);
    const auto* dig = reinterpret_cast<const DIGIT_CHANNEL_CONFIG_INFO*>(buf.data());
    EXPECT_EQ(dig->channelCount, 2);
    // The digital channels start at device channel 2, while the arrays count from the first
    // digital one, so index 1 is the second digital channel.
    EXPECT_EQ(dig->firstChannel, 2);
    EXPECT_EQ(dig->channels[1].enable, 1);
    EXPECT_STREQ(dig->channels[1].remotes[0].address, "127.0.3.31");
    // Filled with a non-zero byte so that the empty name expected behind the last channel must
    // have been written by the get.
    std::vector<char> states(sizeof(SDK_NetDecorderChnStatusAll), 0x7F);
    ASSERT_EQ(get(nvr, -1, KESSA_CONFIG_DIGITAL_CHANNEL_STATUS, states.data(), int(states.size())), 1);
    const auto* all = reinterpret_cast<const SDK_NetDecorderChnStatusAll*>(states.data());
    EXPECT_STREQ(all->entries[1].status, "Connected");
    EXPECT_STRNE(all->entries[1].channelName, "");
    EXPECT_STREQ(all->entries[2].channelName, "") << "the list ends";
}

TEST_F(ConfigRoad, PerChannelRecordsStayApartAcrossChannelsAndDevices)
{
    const int a = addDevice("127.0.3.3");
    const int b = addDevice("127.0.3.4");
    const struct { int dev, channel; char fill; } cells[] = {{a, 0, 0x11}, {a, 1, 0x22}, {b, 0, 0x33}, {b, 1, 0x44}};
    for (const int type : {KESSA_CONFIG_RECORD, KESSA_CONFIG_MOTION_ALARM, KESSA_CONFIG_CAMERA_PARAM}) {
        const size_t size = size_t(row(type)->size);
        // All four cells are saved before the first is read. If the channel were ignored, the save
        // of 0x22 would overwrite the 0x11 of channel 0, and the read back would show it.
        for (const auto& c : cells) {
            std::vector<char> rec(size, c.fill);
            ASSERT_EQ(save(c.dev, c.channel, type, rec.data(), int(size)), 1);
        }
        for (const auto& c : cells) {
            std::vector<char> back(size, 0);
            ASSERT_EQ(get(c.dev, c.channel, type, back.data(), int(size)), 1);
            EXPECT_EQ(back, std::vector<char>(size, c.fill)) << type << " " << c.dev << ":" << c.channel;
        }
    }
}

TEST_F(ConfigRoad, OneByteShortIsRefusedWithoutALibraryCall)
{
    const int dev = addDevice("127.0.3.5");
    for (const int type : {KESSA_CONFIG_SYSTEM_VERSION, KESSA_CONFIG_NET_COMMON, KESSA_CONFIG_NET_DDNS,
                           KESSA_CONFIG_ENCODE, KESSA_CONFIG_UART, KESSA_CONFIG_AUTO_MAINTAIN,
                           KESSA_CONFIG_REMOTE_DEVICE_SEARCH, KESSA_CONFIG_DDNS_STATUS}) {
        SCOPED_TRACE(type);
        const int size = type == KESSA_CONFIG_REMOTE_DEVICE_SEARCH ? KESSA_CONFIG_SEARCH_LOCAL_SIZE : row(type)->size;
        // The buffer really is one byte shorter than the record, with guard bytes right behind it,
        // so a write of the full record would hit the first guard byte.
        Guarded buf(size_t(size - 1), 0x5A);
        // Adding the device may leave calls in the journal; clearing it here makes the count cover
        // this get alone. The save below gets a fresh start for the same reason.
        sim().clearJournal();
        EXPECT_EQ(get(dev, 0, type, buf.data(), size - 1), -1);
        EXPECT_EQ(journalCount("Tessaro_") + journalCount("Ardeva_GetDevConfig"), 0);
        for (int i = 0; i < size - 1; ++i)
            ASSERT_EQ(buf.data()[i], 0x5A) << "nothing is written";
        EXPECT_TRUE(buf.guardIntact(size_t(size - 1)));
        if (row(type)->set) {
            sim().clearJournal();
            EXPECT_EQ(save(dev, 0, type, buf.data(), size - 1), -1);
            EXPECT_EQ(journalCount("Tessaro_") + journalCount("Ardeva_SetDevConfig"), 0);
        }
    }
}

TEST_F(ConfigRoad, OtherFamiliesFailWithoutReachingTheMakersSdk)
{
    for (const int vendor : {1, 2, 3, 7}) {
        SCOPED_TRACE(vendor);
        const int dev = addForeignDevice(("foreign " + std::to_string(vendor)).c_str(), vendor, 9);
        std::vector<char> general(8812, 0);
        // Only failure is required here, not a particular code.
        EXPECT_LE(get(dev, -1, KESSA_CONFIG_GENERAL, general.data(), 8812), 0);
        STORAGEDEVICEINFO_CONFIG disk;
        std::memset(&disk, 0, sizeof disk);
        // Cleared after the get, so the count covers the storage save alone.
        sim().clearJournal();
        EXPECT_LE(save(dev, -1, KESSA_CONFIG_STORAGE, &disk, sizeof disk), 0);
        EXPECT_EQ(journalCount("Ardeva_SetDevConfig"), 0) << "command 29 stays with the maker's devices";
    }
}

TEST_F(ConfigRoad, UnknownDevicesAndOfflineDevicesAnswerOnce)
{
    std::vector<char> rec(8812, 0);
    // No device was added under this number, so get and save both answer -3.
    EXPECT_EQ(get(4242, -1, KESSA_CONFIG_GENERAL, rec.data(), 8812), -3);
    EXPECT_EQ(save(4242, -1, KESSA_CONFIG_GENERAL, rec.data(), 8812), -3);
    // The false adds the device as offline. The caller gets the same -3 as for an unknown device
    // and cannot tell the two apart by the code.
    const int dev = addDevice("127.0.3.6", 0, false);
    EXPECT_EQ(get(dev, -1, KESSA_CONFIG_GENERAL, rec.data(), 8812), -3);
}

} // namespace configtest
