// The simulated recorders' and decoders' digital channels through the real
// core's configuration road: fresh records by device kind, what each
// channel shows and its status, the remote-channel information, the
// searches, the address change of a found device, and the scripted faults.
#include "ConfigRoadFixture.h"

#include "KessaConfigRecords.h"

#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"

#include "Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>

namespace configtest {
namespace {

// The number the simulator stores the digital-channel record under. The journal test looks for the
// same number as text, ", 48, -1, ", so the two must change together.
constexpr int kDigitalCommand = 48;
// Gets, saves and the stored copy all use this full size, and the fresh-record test expects the
// simulator to keep exactly this many bytes.
constexpr size_t kRecordSize = sizeof(DIGIT_CHANNEL_CONFIG_INFO);

// Copies the word out instead of casting the pointer, because the offsets into these byte buffers
// need not be aligned for an int. The caller keeps at + 4 within the buffer.
int32_t wordAt(const std::vector<char>& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Writes a word by byte offset into the slot, for a value reached through an offset constant and
// not through a named member.
void putWord(DIGIT_REMOTE_CONFIG& r, size_t at, int32_t v) { std::memcpy(reinterpret_cast<char*>(&r) + at, &v, 4); }

// Fills one remote slot from nothing. It clears the whole slot first, so anything else, such as
// tourMember, has to be set after this call. The channel counts from 0. As the cases use it,
// protocol 0 is the maker's own, 1 is ONVIF, and 2 means the address text is a MAC. The texts must
// fit their arrays, since strcpy does not check.
void remote(DIGIT_REMOTE_CONFIG& r, const char* address, int port, const char* user, const char* password,
            int channel = 0, int protocol = 0)
{
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.address, address);
    std::strcpy(r.userName, user);
    std::strcpy(r.password, password);
    r.port = port;
    r.protocol = protocol;
    putWord(r, KESSA_DIGIT_REMOTE_CHANNEL_AT, channel);
}

// Gives each test a logged-on recorder with two digital channels and two possible sources: a
// maker's camera and an ONVIF camera. The tests point the recorder's channels at these sources by
// address or MAC.
class DigitalSim : public ConfigRoad {
protected:
    void SetUp() override
    {
        ConfigRoad::SetUp();
        m_recorder = addDevice("127.0.30.1", 0, true, 2, 2);
        ASSERT_GT(m_recorder, 0);
        devsim::DeviceProfile cam;
        cam.name = "cam";
        cam.address = "127.0.30.2";
        // One channel only, so channel 0 is the only valid one; a case below asks for channel 1
        // and gets NoConnect.
        cam.channels.resize(1);
        // This main stream size is what the status must report as 1280x720 once a channel shows
        // this camera.
        cam.channels[0].main = {1280, 720, devsim::Codec::H264, 25};
        m_camera = sim().addDevice(cam);
        devsim::DeviceProfile onvif;
        onvif.family = devsim::Family::Onvif;
        onvif.address = "127.0.30.3";
        onvif.port = 80;
        m_onvif = sim().addDevice(onvif);
        ASSERT_GT(m_camera, 0);
        ASSERT_GT(m_onvif, 0);
    }

    // Asks for the status of all channels at once. The buffer starts as 0x7F, so an entry the
    // answer left unwritten would not pass for an empty one. EXPECT is used because gtest's ASSERT
    // cannot return from a function with a result.
    std::vector<char> status(int device)
    {
        std::vector<char> b(sizeof(SDK_NetDecorderChnStatusAll), 0x7F);
        EXPECT_EQ(get(device, -1, KESSA_CONFIG_DIGITAL_CHANNEL_STATUS, b.data(), int(b.size())), 1);
        return b;
    }
    // Reads a fixed-width text that ends at its first zero or, when it fills the field, after n
    // bytes.
    static std::string field(const std::vector<char>& b, size_t at, size_t n)
    {
        return std::string(b.data() + at, strnlen(b.data() + at, n));
    }
    // Each channel takes 214 bytes: the name at 0 (64 bytes), two resolutions at 64 and 114, and
    // the state at 164 (50 bytes each). Channel 1's state is therefore at 214 + 164 = 378. Every
    // call fetches a new status.
    std::string state(int device, int k) { return field(status(device), size_t(k) * 214 + 164, 50); }

    // The recorder is held by its id in the core, the two cameras by their ids in the simulator.
    // Simulator calls about the recorder therefore need simId(m_recorder).
    int m_recorder = 0, m_camera = 0, m_onvif = 0;
};

// What a digital channel shows, by its block of the record, as the status
// page, the device tree and the decoder test hook read it.
TEST_F(DigitalSim, WhatAChannelShowsAndItsStatus)
{
    // One row of the table: edit works on a zeroed channel block, and the other members are what
    // the status page and the decoder hook must then report.
    struct Case {
        const char* name;
        std::function<void(DIGIT_CHANNEL_INFO&)> edit;
        const char* state;
        const char* resolution;
        int shows;   // 0 nothing, 1 the camera, 2 the ONVIF camera
    };
    // The profile in SetUp gives no MAC, so the one in use is read back from the simulator.
    devsim::DeviceView cam;
    ASSERT_TRUE(sim().device(m_camera, &cam));
    const std::string mac = cam.profile.mac;
    const Case cases[] = {
        {"fresh", [](DIGIT_CHANNEL_INFO&) {}, "None", "0x0", 0},
        {"enabled, nothing connected", [](DIGIT_CHANNEL_INFO& c) { c.enable = 1; }, "NoConfig", "0x0", 0},
        {"connected number past the slots", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             // connectedConfig counts from 1, and 0 means nothing is connected. 33 names no slot,
             // so the usable settings in the first slot must not be taken instead.
             c.connectedConfig = 33;
             remote(c.remotes[0], "127.0.30.2", 34567, "admin", "admin");
         }, "NoConfig", "0x0", 0},
        {"single link to the camera", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             // Number 2 picks remotes[1]. The first slot names an address where nobody answers, so
             // reading the number as an index from 0 could not give Connected here.
             c.connectedConfig = 2;
             remote(c.remotes[0], "127.0.30.9", 34567, "admin", "admin");
             remote(c.remotes[1], "127.0.30.2", 34567, "admin", "admin");
         }, "Connected", "1280x720", 1},
        {"configured but disabled", [](DIGIT_CHANNEL_INFO& c) {
             // enable stays 0, and that outranks a complete configuration: the state is None, not
             // Connected.
             c.connectedConfig = 1;
             remote(c.remotes[0], "127.0.30.2", 34567, "admin", "admin");
         }, "None", "0x0", 0},
        {"wrong password", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             c.connectedConfig = 1;
             // The device is reached but refuses the login, which is reported apart from
             // NoConnect.
             remote(c.remotes[0], "127.0.30.2", 34567, "admin", "nope");
         }, "LoginFailed", "0x0", 0},
        {"nobody at the address", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             c.connectedConfig = 1;
             remote(c.remotes[0], "127.0.30.9", 34567, "admin", "admin");
         }, "NoConnect", "0x0", 0},
        {"another port", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             c.connectedConfig = 1;
             remote(c.remotes[0], "127.0.30.2", 34568, "admin", "admin");
         }, "NoConnect", "0x0", 0},
        {"a channel the camera lacks", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             c.connectedConfig = 1;
             remote(c.remotes[0], "127.0.30.2", 34567, "admin", "admin", 1);
         }, "NoConnect", "0x0", 0},
        {"ONVIF protocol", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             c.connectedConfig = 1;
             remote(c.remotes[0], "127.0.30.3", 80, "admin", "admin", 0, 1);
         }, "Connected", "704x576", 2},
        {"by its MAC", [mac](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             c.connectedConfig = 1;
             // Under protocol 2 the address field carries the MAC text.
             remote(c.remotes[0], mac.c_str(), 34567, "admin", "admin", 0, 2);
         }, "Connected", "1280x720", 1},
        {"an unknown MAC", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             c.connectedConfig = 1;
             remote(c.remotes[0], "02:00:00:00:00:99", 34567, "admin", "admin", 0, 2);
         }, "NoConnect", "0x0", 0},
        {"the camera's address by MAC", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             c.connectedConfig = 1;
             // The same field is then matched as a MAC only, so even the camera's real address
             // finds nothing.
             remote(c.remotes[0], "127.0.30.2", 34567, "admin", "admin", 0, 2);
         }, "NoConnect", "0x0", 0},
        {"the maker's protocol to the ONVIF camera", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             c.connectedConfig = 1;
             // The address and port are right, but a source answers only to its own protocol.
             remote(c.remotes[0], "127.0.30.3", 80, "admin", "admin", 0, 0);
         }, "NoConnect", "0x0", 0},
        {"tour: its first member that answers", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             c.linkMode = 1;
             c.connectedConfig = 1;   // not read while touring
             // This slot would answer with 1280x720, but it is not a tour member. The second slot
             // is a member with nobody there, so the tour goes on to the third and shows the ONVIF
             // camera's 704x576.
             remote(c.remotes[0], "127.0.30.2", 34567, "admin", "admin");
             remote(c.remotes[1], "127.0.30.9", 34567, "admin", "admin");
             remote(c.remotes[2], "127.0.30.3", 80, "admin", "admin", 0, 1);
             c.remotes[1].tourMember = 1;
             c.remotes[2].tourMember = 1;
         }, "Connected", "704x576", 2},
        {"tour without members", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             c.linkMode = 1;
             // The slot is usable but is not marked as a member, and an enabled tour without
             // members counts as unconfigured.
             remote(c.remotes[0], "127.0.30.2", 34567, "admin", "admin");
         }, "NoConfig", "0x0", 0},
        {"tour whose members do not answer", [](DIGIT_CHANNEL_INFO& c) {
             c.enable = 1;
             c.linkMode = 1;
             // The first member's failed login is what is reported, not the second member's
             // missing answer.
             remote(c.remotes[0], "127.0.30.2", 34567, "admin", "bad");
             remote(c.remotes[1], "127.0.30.9", 34567, "admin", "admin");
             c.remotes[0].tourMember = c.remotes[1].tourMember = 1;
         }, "LoginFailed", "0x0", 0},
    };
    const int recSim = simId(m_recorder);
    for (const Case& c : cases) {
        // Each round reads the recorder's current record and replaces channel 1 only, so channel 0
        // must stay None throughout.
        std::vector<char> rec(kRecordSize, 0);
        ASSERT_EQ(get(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);
        auto* r = reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(rec.data());
        // Clears what the previous case left in the block; without this, old slots and tour marks
        // would carry over.
        std::memset(&r->channels[1], 0, sizeof r->channels[1]);
        c.edit(r->channels[1]);
        ASSERT_EQ(save(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1) << c.name;
        // Channel 1's entry starts at byte 214, so the offsets below are 214 plus the place within
        // the entry.
        const std::vector<char> st = status(m_recorder);
        EXPECT_EQ(field(st, 214 + 164, 50), c.state) << c.name;
        EXPECT_EQ(field(st, 214 + 114, 50), c.resolution) << c.name;
        EXPECT_EQ(field(st, 214 + 64, 50), c.resolution) << c.name;
        // Names go on counting after the recorder's two analog channels: digital channel 1 is 2 +
        // 1 + 1 = 4. The name does not depend on what the channel shows.
        EXPECT_EQ(field(st, 214, 64), "CAM4") << c.name;
        EXPECT_EQ(field(st, 164, 50), "None") << c.name << ": the other channel";
        // With two channels the third entry has an empty name, which marks the end.
        EXPECT_EQ(field(st, 2 * 214, 64), "") << "the list ends";
        devsim::DigitalShown shown;
        // The decoder hook must agree with the status page on the same saved record.
        ASSERT_TRUE(sim().decoderChannel(recSim, 1, &shown));
        EXPECT_EQ(shown.status, c.state) << c.name;
        EXPECT_EQ(shown.enabled, r->channels[1].enable != 0) << c.name;
        EXPECT_EQ(shown.linkMode, r->channels[1].linkMode) << c.name;
        // The hook gives the source's simulator id, or 0 when nothing is shown; the channel is
        // then -1, otherwise 0, as both sources are shown by their first channel.
        EXPECT_EQ(shown.device, c.shows == 1 ? m_camera : c.shows == 2 ? m_onvif : 0) << c.name;
        EXPECT_EQ(shown.channel, c.shows ? 0 : -1) << c.name;
    }
    devsim::DigitalShown none;
    // A channel past the count still succeeds and shows nothing; only an unknown device id makes
    // the call fail.
    EXPECT_TRUE(sim().decoderChannel(recSim, 2, &none));
    EXPECT_EQ(none.device, 0) << "past the channel count";
    EXPECT_FALSE(sim().decoderChannel(99999, 0, &none));
}

// Another device's change shows at once: the source offline and back, moved away, removed.
TEST_F(DigitalSim, TheSourcesOnlineChangesShowAtOnce)
{
    // This buffer is kept untouched after the save, because the end of the test compares the
    // record read back with it.
    std::vector<char> rec(kRecordSize, 0);
    ASSERT_EQ(get(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);
    auto* r = reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(rec.data());
    r->channels[0].enable = 1;
    r->channels[0].connectedConfig = 1;
    remote(r->channels[0].remotes[0], "127.0.30.2", 34567, "admin", "admin");
    ASSERT_EQ(save(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);
    EXPECT_EQ(state(m_recorder, 0), "Connected");
    // Nothing is saved between these steps, so each new state must come from the source's
    // condition at the time of asking.
    sim().setOnline(m_camera, false);
    EXPECT_EQ(state(m_recorder, 0), "NoConnect");
    sim().setOnline(m_camera, true);
    EXPECT_EQ(state(m_recorder, 0), "Connected");
    // Removing the source leaves the recorder's configuration in place; the channel only loses its
    // connection.
    sim().removeDevice(m_camera);
    EXPECT_EQ(state(m_recorder, 0), "NoConnect");
    devsim::DigitalShown shown;
    ASSERT_TRUE(sim().decoderChannel(simId(m_recorder), 0, &shown));
    EXPECT_EQ(shown.device, 0);
    // The saved record comes back byte for byte.
    std::vector<char> back(kRecordSize, 0x5A);
    // The buffer was filled with another byte value, so equality can only come from what this get
    // wrote.
    ASSERT_EQ(get(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, back.data(), int(back.size())), 1);
    EXPECT_TRUE(back == rec);
}

// Fresh records by kind: a recorder's channels start disabled and empty, a
// decoder's enabled in single link; bytes the device does not read stay as written.
TEST_F(DigitalSim, FreshRecordsByDeviceKindAndKeptWhole)
{
    // A decoder with 4 analog and 60 digital channels. Its password must match the one given to
    // the core below, or the login would not succeed.
    devsim::DeviceProfile dec;
    dec.address = "127.0.30.5";
    dec.password = "pw";
    dec.deviceType = 3;
    dec.analog = 4;
    dec.digital = 60;
    const int decSim = sim().addDevice(dec);
    ASSERT_GT(decSim, 0);
    Kessa_DeviceInfo d;
    // Sets the structure up before the fields are filled; done afterwards, it could wipe them.
    Kessa_InitDeviceInfo(&d);
    std::strcpy(d.Name, "dec");
    std::strcpy(d.Address, "127.0.30.5");
    std::strcpy(d.Password, "pw");
    const int decoder = kessa::CDataCenter::Instance()->addDevice(&d);
    ASSERT_GT(decoder, 0);
    auto* login = dynamic_cast<kessa::CLoginDeviceMdl*>(
        kessa::CMessageBroker::Instance()->getRouter()->module(kessa::MODULE_LOGIN));
    bool changed = false;
    login->LoginDevice(decoder, &changed);
    // The login finishes after LoginDevice returns, so the test waits for status 2 before it reads
    // any configuration.
    ASSERT_TRUE(waitFor([&] { return kessa::CDataCenter::Instance()->getDeviceStatus(decoder) == 2; }));

    // count is the number of digital channels and first is the number of analog ones before them:
    // 2 and 2 for the recorder, 60 and 4 for the decoder.
    struct Case {
        int device, count, first;
        bool decoder;
    };
    for (const Case& c : {Case{m_recorder, 2, 2, false}, Case{decoder, 60, 4, true}}) {
        // The nonzero fill makes the zero checks below prove that the device wrote those bytes.
        std::vector<char> rec(kRecordSize, 0x11);
        ASSERT_EQ(get(c.device, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);
        EXPECT_EQ(wordAt(rec, 4), c.count);
        EXPECT_EQ(wordAt(rec, 8), c.first);
        EXPECT_EQ(rec[2] != 0, !c.decoder) << "time list";
        EXPECT_EQ(rec[3] != 0, !c.decoder) << "decode priority";
        // The record has 64 blocks whatever the channel count. Those past the count must be
        // disabled too: on the decoder blocks 0 to 59 are enabled and 60 to 63 are not.
        for (int k = 0; k < 64; ++k) {
            // The blocks start at byte 296. Within a block the enable byte is at 0, the link mode
            // at 4 and the connected number at 12.
            const size_t at = 296 + size_t(k) * sizeof(DIGIT_CHANNEL_INFO);
            EXPECT_EQ(rec[at] != 0, c.decoder && k < c.count) << k;
            EXPECT_EQ(wordAt(rec, at + 4), 0) << "single link";
            EXPECT_EQ(wordAt(rec, at + 12), 0) << "nothing connected";
            EXPECT_EQ(rec[at + 20 + 129], 0) << "no configuration";
        }
        // The status is read before the record is overwritten below, while the channels still hold
        // their fresh settings.
        const std::vector<char> st = status(c.device);
        for (int k = 0; k < c.count; ++k)
            EXPECT_EQ(field(st, size_t(k) * 214 + 164, 50), c.decoder ? "NoConfig" : "None") << k;
        // A list shorter than 64 ends with an empty name; a full one would have no entry left to
        // check.
        if (c.count < 64) {
            EXPECT_EQ(field(st, size_t(c.count) * 214, 64), "");
        }
        // Kept whole: every byte as written, the unread ones too.
        for (size_t i = 0; i < rec.size(); i += 997)
            rec[i] = char(i * 7);
        // Every 997th byte has just been changed, whatever it means to the device: byte 997 gets
        // 6979 cut to one byte, which is 67. The save must accept the record all the same.
        ASSERT_EQ(save(c.device, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);
        std::vector<uint8_t> stored;
        // Looks at the simulator's own copy, so the comparison does not pass through the core's
        // get.
        ASSERT_TRUE(sim().storedConfig(c.decoder ? decSim : simId(c.device), kDigitalCommand, -1, &stored));
        ASSERT_EQ(stored.size(), kRecordSize);
        EXPECT_EQ(std::memcmp(stored.data(), rec.data(), kRecordSize), 0);
    }
}

// The recorder's remote-channel information and its searches, by search protocol.
TEST_F(DigitalSim, RemoteChannelInformationAndSearches)
{
    devsim::DeviceProfile hc;
    hc.family = devsim::Family::HcNet;
    hc.address = "127.0.30.4";
    hc.port = 8000;
    ASSERT_GT(sim().addDevice(hc), 0);
    devsim::DeviceProfile off;
    off.address = "127.0.30.6";
    // This device is offline, so its address must be missing from every search below.
    sim().setOnline(sim().addDevice(off), false);

    std::vector<char> info(KESSA_DIGIT_INFO_SIZE, 0x7F);
    ASSERT_EQ(get(m_recorder, 1, KESSA_CONFIG_DIGITAL_REMOTE_CHANNEL, info.data(), int(info.size())), 1);
    const std::string text = field(info, 0, 64);
    EXPECT_FALSE(text.empty());
    for (const char* series : {"R07", "R08", "R09", "R10"})
        EXPECT_EQ(text.find(series), std::string::npos) << text;
    const char flags[6] = {1, 0, 0, 1, 1, 0};
    EXPECT_EQ(std::memcmp(info.data() + 64, flags, 6), 0);
    // Three addresses of four bytes each, the first being the recorder's own 127.0.30.1. The
    // unsigned type is needed to hold 255.
    const uint8_t address[12] = {127, 0, 30, 1, 255, 0, 0, 0, 127, 0, 0, 1};
    EXPECT_EQ(std::memcmp(info.data() + 136, address, 12), 0);

    // flag chooses the search protocol and is passed as the last argument of get. The devices are
    // compared as a set, so their order in the answer does not matter.
    struct Case {
        int flag;
        std::set<std::string> found;   // address and found-by protocol
    };
    // The first two searches split the online devices between them and the last returns both
    // parts. The recorder that does the searching is not in any list.
    const Case cases[] = {
        {129, {"127.0.30.2/0"}},
        {65534, {"127.0.30.3/1", "127.0.30.4/1"}},
        {65535, {"127.0.30.2/2"}},   // the maker's devices answer by their MAC
        {65536, {"127.0.30.2/0", "127.0.30.3/1", "127.0.30.4/1"}},
    };
    // Goes through uint8_t so that address bytes above 127 do not print as negative numbers.
    auto dotted = [](const char* a) {
        const auto* u = reinterpret_cast<const uint8_t*>(a);
        return std::to_string(u[0]) + "." + std::to_string(u[1]) + "." + std::to_string(u[2]) + "." +
               std::to_string(u[3]);
    };
    for (const Case& c : cases) {
        // The answer begins with the number of devices, and the fixed-size entries follow at
        // KESSA_DIGIT_LIST_AT.
        std::vector<char> list(KESSA_DIGIT_LIST_AT + KESSA_DIGIT_LIST_ENTRIES * KESSA_DIGIT_LIST_ENTRY, 0x7F);
        ASSERT_EQ(get(m_recorder, -1, KESSA_CONFIG_REMOTE_DEVICE_SEARCH, list.data(), int(list.size()), c.flag), 1);
        const int n = wordAt(list, 0);
        std::set<std::string> found;
        for (int i = 0; i < n; ++i) {
            const size_t e = KESSA_DIGIT_LIST_AT + size_t(i) * KESSA_DIGIT_LIST_ENTRY;
            found.insert(dotted(list.data() + e + 64) + "/" +
                         std::to_string(wordAt(list, e + KESSA_DIGIT_LIST_VALUES_AT + 4 * KESSA_NET_COMMON_FOUND_BY)));
            EXPECT_GT(wordAt(list, e + KESSA_DIGIT_LIST_VALUES_AT + 4 * KESSA_NET_COMMON_TCP_PORT), 0);
            EXPECT_GT(strnlen(list.data() + e + KESSA_DIGIT_LIST_MAC_AT, 35), 0u);
        }
        // The count is checked apart from the set, because a device listed twice would vanish in
        // the set but still raise n.
        EXPECT_EQ(n, int(c.found.size())) << c.flag;
        EXPECT_EQ(found, c.found) << c.flag;
        // Reads the first entry only when there is one; otherwise the fill bytes would be
        // compared.
        if (c.flag == 65535 && n > 0) {
            devsim::DeviceView cam;
            ASSERT_TRUE(sim().device(m_camera, &cam));
            EXPECT_EQ(field(list, KESSA_DIGIT_LIST_AT + KESSA_DIGIT_LIST_MAC_AT, 35), cam.profile.mac);
        }
    }
    // The local search: the same devices as 144-byte records, the rest zero.
    std::vector<char> local(KESSA_CONFIG_SEARCH_LOCAL_SIZE, 0x7F);
    // The same request with flag -1 and the local size returns plain records without a leading
    // count.
    ASSERT_EQ(get(m_recorder, -1, KESSA_CONFIG_REMOTE_DEVICE_SEARCH, local.data(), int(local.size()), -1), 1);
    std::set<std::string> found;
    // An entry counts as used when the first byte of its address, at 64, is not zero; the found-by
    // word is at 96. Unused entries must really be zeroed, as the 0x7F fill would read as more
    // devices.
    for (size_t off = 0; off + 144 <= local.size(); off += 144)
        if (local[off + 64])
            found.insert(dotted(local.data() + off + 64) + "/" + std::to_string(wordAt(local, off + 96)));
    EXPECT_EQ(found, (std::set<std::string>{"127.0.30.2/0", "127.0.30.3/1", "127.0.30.4/1"}));
    // Three devices are found, so the fourth record must be empty.
    EXPECT_EQ(local[3 * 144 + 64], 0);
}

// The address change of a found device: named by its MAC, its login
// checked with the password in the form the recorder sends.
TEST_F(DigitalSim, AddressChangeOfAFoundDevice)
{
    devsim::DeviceView cam;
    ASSERT_TRUE(sim().device(m_camera, &cam));
    // last is the final number of the new address. The cases build on each other: the camera moves
    // to 12, 14 and 15, and each refused case asks for an address it does not hold at that moment.
    struct Case {
        const char* name;
        const char* deviceName;
        const char* mac;
        const char* password;
        uint8_t last;
        bool moved;
    };
    // The cases keep pointers into this copy. cam itself is read again in every round, so pointers
    // into it could go stale.
    const std::string mac = cam.profile.mac;
    // The device name decides how the password is read: one group of names takes the text as it
    // stands, others take it as Base64. The last two cases send the same text and differ only in
    // the case of the name's first letter, with opposite results.
    const Case cases[] = {
        {"Base64 password", "cam", mac.c_str(), "YWRtaW4=", 12, true},
        {"wrong password", "cam", mac.c_str(), "bm9wZQ==", 13, false},
        {"unknown MAC", "cam", "02:00:00:00:00:99", "YWRtaW4=", 13, false},
        {"plain for the three makers", "Hikvision", mac.c_str(), "admin", 14, true},
        {"Base64 text taken as it is for them", "Hikvision", mac.c_str(), "YWRtaW4=", 15, false},
        {"names compare exactly", "hikvision", mac.c_str(), "YWRtaW4=", 15, true},
    };
    for (const Case& c : cases) {
        SDK_IPSetCfg set;
        std::memset(&set, 0, sizeof set);
        std::strcpy(set.net.name, c.deviceName);
        std::strcpy(set.net.mac, c.mac);
        const uint8_t address[12] = {127, 0, 30, c.last, 255, 0, 0, 0, 127, 0, 0, 1};
        // The new address goes in as the same three groups of four bytes that the remote-channel
        // information returns.
        std::memcpy(set.net.address, address, 12);
        set.net.values[KESSA_NET_COMMON_TCP_PORT] = 34567;
        std::strcpy(set.user, "admin");
        std::strcpy(set.password, c.password);
        set.passwordForm = 1;
        // A successful change gives a positive result and a refused one gives 0. The device itself
        // is read again to see where it really is.
        const int result = save(m_recorder, -1, KESSA_CONFIG_REMOTE_DEVICE_NET, &set, sizeof set);
        ASSERT_TRUE(sim().device(m_camera, &cam));
        if (c.moved) {
            EXPECT_GT(result, 0) << c.name;
            EXPECT_EQ(cam.profile.address, "127.0.30." + std::to_string(c.last)) << c.name;
        } else {
            EXPECT_EQ(result, 0) << c.name;
            EXPECT_NE(cam.profile.address, "127.0.30." + std::to_string(c.last)) << c.name;
        }
    }
    // Moved away from its first address, the camera still answers a channel that names its MAC.
    ASSERT_NE(cam.profile.address, "127.0.30.2");
    // By now the camera is at 127.0.30.15. The channel names only its MAC, so the connection does
    // not depend on where it was moved.
    std::vector<char> rec(kRecordSize, 0);
    ASSERT_EQ(get(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);
    auto* r = reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(rec.data());
    r->channels[0].enable = 1;
    r->channels[0].connectedConfig = 1;
    remote(r->channels[0].remotes[0], mac.c_str(), 34567, "admin", "admin", 0, 2);
    ASSERT_EQ(save(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);
    EXPECT_EQ(state(m_recorder, 0), "Connected");
}

// Scripted faults of one device: a failing get (0), a failing save (-1),
// a delayed get; the journal names the device of each call.
TEST_F(DigitalSim, ScriptedFaultsOfOneDeviceAndTheJournal)
{
    // A second recorder, used to show that a fault set on one device does not reach another.
    const int other = addDevice("127.0.30.7", 0, true, 1, 1);
    const int recSim = simId(m_recorder);
    std::vector<char> rec(kRecordSize, 0), rec2(kRecordSize, 0);
    ASSERT_EQ(get(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);
    // The get above only fetched a valid record; clearing the journal here keeps it out of the
    // counts at the end.
    sim().clearJournal();
    // The arguments are the device, the delay in milliseconds, failing gets and failing saves.
    // Each call replaces all the earlier settings, so the next one makes gets work again while it
    // breaks saves.
    sim().setDigitalFaults(recSim, 0, true, false);
    EXPECT_EQ(get(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 0);
    EXPECT_EQ(get(other, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec2.data(), int(rec2.size())), 1) << "only that device";
    EXPECT_EQ(save(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);
    sim().setDigitalFaults(recSim, 0, false, true);
    EXPECT_EQ(get(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);
    EXPECT_EQ(save(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), -1);
    EXPECT_EQ(save(other, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec2.data(), int(rec2.size())), 1);
    sim().setDigitalFaults(recSim, 400, false, false);
    // A steady clock is used because a change of the system time could spoil the measurement. Only
    // the lower bound is checked, so a slow machine does not fail the test.
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(get(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(400));
    // Lifts the delay, and the save that follows shows that the device works normally again.
    sim().setDigitalFaults(recSim, 0, false, false);
    EXPECT_EQ(save(m_recorder, -1, KESSA_CONFIG_DIGITAL_CHANNEL, rec.data(), int(rec.size())), 1);

    // The journal: the recorder's saves of the record, failed ones marked.
    std::vector<int> saves;
    int gets = 0;
    for (const devsim::JournalEntry& j : sim().journal()) {
        // Keeps this recorder's calls for the whole-device record and drops those of the other
        // recorder.
        if (j.deviceId != recSim || j.args.find(", 48, -1, ") == std::string::npos)
            continue;
        if (j.function == "Ardeva_SetDevConfig")
            saves.push_back(j.result);
        if (j.function == "Ardeva_GetDevConfig")
            ++gets;
    }
    // The journal holds the device-level results, where 0 is success. The core turned these three
    // saves into 1, -1 and 1.
    EXPECT_EQ(saves, (std::vector<int>{0, -10002, 0}));
    // The failed, the normal and the delayed get: a scripted failure is still entered in the
    // journal.
    EXPECT_EQ(gets, 3);
}

} // namespace
} // namespace configtest
