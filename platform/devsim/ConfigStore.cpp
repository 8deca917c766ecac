// The configuration records a simulated device keeps, per device and
// channel: defaults built from its profile, and what a save does beyond
// storing the record.
#include "ConfigStore.h"

#include "KessaConfigRecords.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace devsim {

namespace {

// Commands the configuration library sends (platform/tessaro) and the raw ones of the core.
enum : int {
    // These numbers select the branch in configDefault and configSave, and a stored record sits in
    // the device's config map under the pair (command, channel). Changing a number therefore moves
    // the record and breaks every lookup that names the same pair.
    kCapability = 0, kVersion = 1, kNetCommon = 2, kWifiSearch = 3, kRecord = 4, kSnapshot = 5, kGeneral = 6,
    kDefaultSet = 7, kResumeDefault = 8, kEncode = 9, kDisplay = 10, kDiskGet = 28, kDiskControl = 29,
    kAddUser = 40, kDeleteUser = 41, kAddGroup = 42, kDeleteGroup = 43, kModifyUser = 44, kModifyGroup = 45,
    kPassword = 46, kUserManager = 47, kDigChannel = 48, kDigRemote = 49, kCommNet = 50, kUart = 60,
    kExport = 63, kImport = 64, kDecoderState = 65, kChannelMode = 66, kChannelNames = 67, kLocalSearch = 68,
    kSearchList = 69, kService = 1000, kDdnsStatus = 267, kDdnsRegister = 229
};

constexpr int kRebootAnswer = -11400;   // the maker's "saved, takes effect after a reboot"

// Fills a fixed-size text field: the whole field is cleared first and at most size - 1 bytes are
// copied, so a terminating zero remains even after a cut. A 64-byte field holds 63 characters. The
// size must be at least 1, because size - 1 would wrap around at 0.
void putText(uint8_t* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size - 1, text.size()));
}

// Reads a text field that may fill its whole width without a terminator. The search for the zero
// stays within size bytes, and when there is none the full field is the text.
std::string textAt(const uint8_t* p, size_t size)
{
    const void* end = std::memchr(p, 0, size);
    return std::string(reinterpret_cast<const char*>(p), end ? static_cast<const uint8_t*>(end) - p : size);
}

void putAddress(uint8_t* four, const std::string& dotted)
{
    in_addr a{};
    if (inet_pton(AF_INET, dotted.c_str(), &a) == 1)
        std::memcpy(four, &a.s_addr, 4);
}

// Builds the common network block from the profile. configDefault hands it out for a device that
// has saved nothing, and configSave uses it as the base when only the RTSP part is saved.
std::vector<uint8_t> netCommonRecord(const Device& d)
{
    NET_CONFIG_INFO n;
    // Fields not set below, padding included, must be zero, since the structure is copied out byte
    // for byte.
    std::memset(&n, 0, sizeof n);
    n.dhcpOffered = 1;
    putAddress(n.address, d.profile.address);
    putAddress(n.mask, d.profile.mask);
    putAddress(n.gateway, d.profile.gateway);
    n.httpPort = 80;
    n.tcpPort = d.profile.port;
    putText(reinterpret_cast<uint8_t*>(n.mac), sizeof n.mac, d.profile.mac);
    n.rtspPort = 554;
    const auto* p = reinterpret_cast<const uint8_t*>(&n);
    return std::vector<uint8_t>(p, p + sizeof n);
}

// Maps a picture size to the record's size code by thresholds, largest first: 1280x720 and 704x576
// give 0, 352x288 gives 3, and 176x144 gives 8. The order matters, as a D1 picture would also pass
// the CIF test. The codes are also the slots that encodeRecord marks in its size tables.
int captureSizeOf(const StreamProfile& s)
{
    if (s.width >= 704)
        return 0;    // D1
    if (s.height >= 288 && s.width >= 352)
        return 3;    // CIF
    return 8;        // QCIF
}

// Writes four bytes through memcpy, so the offset needs no alignment. There is no bounds check: at
// + 4 must lie within the vector.
void putWord(std::vector<uint8_t>& out, size_t at, int32_t v) { std::memcpy(out.data() + at, &v, 4); }

ENCODE_STREAM_FORMAT formatOf(const StreamProfile& s, int bitRate)
{
    ENCODE_STREAM_FORMAT f;
    std::memset(&f, 0, sizeof f);
    // The codec codes 7 and 8 are the same slots that encodeRecord marks in its codec tables, so a
    // new codec needs an entry in both places.
    f.compression = s.codec == Codec::H265 ? 8 : 7;
    f.captureSize = captureSizeOf(s);
    f.bitRateControl = 1;
    f.quality = 4;
    f.fps = s.fps;
    f.bitRate = bitRate;
    f.gop = 2;
    f.videoEnable = 1;
    return f;
}

// The channels' stream profiles, in the encode record of the whole device.
std::vector<uint8_t> encodeRecord(const Device& d)
{
    std::vector<uint8_t> out(sizeof(ENCODE_CONFIG_INFO), 0);
    // The smaller of the record's capacity and the profile's channel count bounds both the stored
    // count and the loop, so channels beyond the capacity are left out rather than written past
    // their array.
    const int analog = std::min<int>(KESSA_ENCODE_MAX_ANALOG, int(d.profile.channels.size()));
    putWord(out, KESSA_ENCODE_ANALOG_COUNT_AT, analog);
    putWord(out, KESSA_ENCODE_MAIN_FPS_AT, 25);
    putWord(out, KESSA_ENCODE_EXTRA_FPS_AT, 25);
    for (int i = 0; i < analog; ++i) {
        const ChannelProfile& c = d.profile.channels[size_t(i)];
        ENCODE_CHANNEL_RECORD rec;
        // Only the main and the extra stream are filled; whatever else the channel record holds
        // stays zero.
        std::memset(&rec, 0, sizeof rec);
        rec.streams[0] = formatOf(c.main, 2048);
        rec.streams[KESSA_ENCODE_EXTRA_STREAM] = formatOf(c.sub, 512);
        rec.streams[0].audioEnable = c.audio ? 1 : 0;
        // Channel records lie back to back, so channel 2 starts two record sizes after the start
        // of the analog array.
        std::memcpy(out.data() + KESSA_ENCODE_ANALOG_AT + size_t(i) * sizeof rec, &rec, sizeof rec);
    }
    // Each table has a four-byte slot per size code from captureSizeOf, so CIF, code 3, is 12
    // bytes in. The main stream gets all three sizes, while the extra stream gets CIF and QCIF but
    // not D1.
    for (int n : {0, 3, 8}) {
        putWord(out, KESSA_ENCODE_MAIN_SIZES_AT + size_t(n) * 4, 1);
        putWord(out, KESSA_ENCODE_EXTRA_SIZES_AT + size_t(n) * 4, n == 0 ? 0 : 1);
    }
    // The slots follow the compression codes of formatOf, 7 for H.264 and 8 for H.265, and both
    // streams offer both.
    for (int n : {7, 8}) {
        putWord(out, KESSA_ENCODE_MAIN_CODECS_AT + size_t(n) * 4, 1);
        putWord(out, KESSA_ENCODE_EXTRA_CODECS_AT + size_t(n) * 4, 1);
    }
    return out;
}

std::vector<uint8_t> channelNames(const Device& d)
{
    std::vector<uint8_t> out(KESSA_CONFIG_CHANNEL_NAMES_SIZE, 0);
    // Names stand in slots of 64 bytes, so channel 2 begins at byte 128. Slots without a channel
    // stay zero and read as empty names.
    for (size_t i = 0; i < d.profile.channels.size() && i < 64; ++i)
        putText(out.data() + i * 64, 64, d.profile.channels[i].name);
    return out;
}

} // namespace

// Asks the specialised groups one after another and returns the first record that one of them
// claims; the switch sees only commands that all of them declined. A command claimed by two groups
// is answered by the earlier one, so the order of these calls is part of the behaviour.
std::vector<uint8_t> configDefault(const Device& d, const std::map<int, std::shared_ptr<Device>>& all, int command,
                                   int channel, size_t len)
{
    if (std::vector<uint8_t> digital; digitalDefault(d, all, command, len, &digital))
        return digital;
    if (std::vector<uint8_t> maint; maintDefault(d, command, channel, &maint))
        return maint;
    if (std::vector<uint8_t> video; videoDefault(d, command, len, &video))
        return video;
    std::vector<uint8_t> window;
    if (windowDefault(d, command, channel, len, &window))
        return window;
    if (std::vector<uint8_t> network; networkDefault(d, command, &network))
        return network;
    switch (command) {
    case kCapability: return capabilityOf(d);
    case kNetCommon: return netCommonRecord(d);
    case kEncode: return encodeRecord(d);
    case kChannelNames: return channelNames(d);
    case kService + 1001: {
        // The DDNS kinds the device offers.
        std::vector<uint8_t> out(KESSA_CONFIG_DDNS_STATUS_PART, 0);
        // The block starts with the count, followed by the names in 64-byte slots: the first at
        // byte 4, the fifth at 4 + 4 * 64 = 260. The count, the array and the loop bound must
        // change together.
        const int32_t kinds = 5;
        std::memcpy(out.data(), &kinds, 4);
        const char* names[5] = {"Tandro DDNS", "DynDNS", "NO-IP", "Oray", "ChangeIP"};
        for (int i = 0; i < 5; ++i)
            putText(out.data() + 4 + i * 64, 64, names[i]);
        return out;
    }
    case kDdnsStatus: {
        KESSA_DDNS_STATUS s;
        std::memset(&s, 0, sizeof s);
        // The status follows from the registration record: a domain that configSave stored for
        // channel -1 makes the device report connected with that domain as its text. Without one,
        // or with an empty one, the status stays all zero.
        auto reg = d.config.find({kDdnsRegister, -1});
        if (reg != d.config.end() && !reg->second.empty()) {
            s.connected = 1;
            putText(reinterpret_cast<uint8_t*>(s.text), sizeof s.text, textAt(reg->second.data(), reg->second.size()));
        }
        const auto* p = reinterpret_cast<const uint8_t*>(&s);
        return std::vector<uint8_t>(p, p + sizeof s);
    }
    default:
        (void)channel;
        // An unclaimed command answers with as many zero bytes as the caller asked for, so the
        // reply still has the expected length.
        return std::vector<uint8_t>(len, 0);
    }
}

// Decodes a move request into plain text fields. Another command or a buffer shorter than the full
// structure gives false and leaves out untouched; extra bytes at the end are ignored.
bool netMoveOf(int command, const uint8_t* buf, size_t len, NetMove* out)
{
    if (command != kCommNet || len < sizeof(SDK_IPSetCfg))
        return false;
    SDK_IPSetCfg set;
    std::memcpy(&set, buf, sizeof set);
    auto dotted = [](const uint8_t* a) {
        return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
               std::to_string(a[3]);
    };
    out->mac = textAt(reinterpret_cast<const uint8_t*>(set.net.mac), sizeof set.net.mac);
    out->user = textAt(reinterpret_cast<const uint8_t*>(set.user), sizeof set.user);
    // The password depends on two fields together, the name in the network part and the password
    // beside the user, and netMovePassword decides what they yield.
    out->password = netMovePassword(textAt(reinterpret_cast<const uint8_t*>(set.net.name), sizeof set.net.name),
                                    textAt(reinterpret_cast<const uint8_t*>(set.password), sizeof set.password));
    out->address = dotted(set.net.address);
    out->mask = dotted(set.net.mask);
    out->gateway = dotted(set.net.gateway);
    // A port of zero or less counts as not given and falls back to 34567, the default that NetMove
    // itself carries.
    const int port = set.net.values[KESSA_NET_COMMON_TCP_PORT];
    out->port = port > 0 ? port : 34567;
    return true;
}

int netMoveAnswer(Err e)
{
    return netMoveResult(e);
}

// Offers the save to the specialised groups first, in a fixed order, and the first to claim it
// ends the call with its answer. What remains is handled by command, and an unknown one is simply
// stored.
int configSave(Device& d, int command, int channel, const uint8_t* buf, size_t len)
{
    const std::pair<int, int> key{command, channel};
    if (int answer = 0; digitalSave(d, command, buf, len, &answer))
        return answer;
    if (videoSave(d, command, channel, buf, len))
        return 1;
    if (int answer = 0; maintSave(d, command, channel, buf, len, &answer))
        return answer;
    if (int answer = 0; networkSave(d, command, buf, len, &answer))
        return answer;
    switch (command) {
    case kCapability:
    case kVersion:
        return 1;   // read-only: accepted, changes nothing
    case kService + 19: {
        // The RTSP part lives inside the common network record.
        auto it = d.config.find({kNetCommon, -1});
        // A record that held only the RTSP part would lack the address and ports, so the full
        // default is put in place before the part is laid over it.
        if (it == d.config.end())
            it = d.config.emplace(std::make_pair(kNetCommon, -1), netCommonRecord(d)).first;
        // The record may have been saved shorter than the RTSP part's end, so it is grown before
        // the copy and never shrunk. A short request overwrites only its own length and keeps the
        // remaining bytes.
        it->second.resize(std::max<size_t>(it->second.size(), KESSA_CONFIG_RTSP_OFFSET + KESSA_CONFIG_RTSP_SIZE));
        std::memcpy(it->second.data() + KESSA_CONFIG_RTSP_OFFSET, buf, std::min<size_t>(len, KESSA_CONFIG_RTSP_SIZE));
        return 1;
    }
    case kService + 1005:
        d.config.erase({kService + 29, -1});   // clears the phone numbers of the push-message record
        return 1;
    case kService + 1006:
        return 1;   // test mail sent
    case kImport:
        d.config[key].assign(buf, buf + len);
        return kRebootAnswer;
    case kChannelMode:
        d.config[key].assign(buf, buf + len);
        return kRebootAnswer;
    case kDdnsRegister: {
        // The entry that names a domain registers it (enabled) or removes it (disabled).
        const size_t entries = std::min<size_t>(5, len / sizeof(KESSA_DDNS_ENTRY));
        for (size_t i = 0; i < entries; ++i) {
            KESSA_DDNS_ENTRY e;
            std::memcpy(&e, buf + i * sizeof e, sizeof e);
            const std::string domain = textAt(reinterpret_cast<const uint8_t*>(e.host), sizeof e.host);
            // Unnamed entries are skipped, and the first named one decides the answer; later
            // entries are not read. If none has a name, the loop ends and the answer is -901.
            if (domain.empty())
                continue;
            // A domain needs 3 to 16 lower-case letters or digits: "mycam1" passes, while
            // "my-cam", "MyCam" and "ab" are answered with -901 and change nothing.
            if (domain.size() < 3 || domain.size() > 16 ||
                domain.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
                return -901;
            auto it = d.config.find(key);
            // The comparison has to come before the assignment below, which overwrites the old
            // domain. Registering "mycam1" the first time gives -910, and repeating it gives -908.
            const bool same = it != d.config.end() && textAt(it->second.data(), it->second.size()) == domain;
            if (!e.enabled) {
                d.config.erase(key);
                return -601;
            }
            d.config[key].assign(domain.begin(), domain.end());
            return same ? -908 : -910;
        }
        return -901;
    }
    default:
        // Any other block replaces the stored one whole, at the length received, and is kept
        // separately for each channel.
        d.config[key].assign(buf, buf + len);
        return 1;
    }
}

} // namespace devsim
