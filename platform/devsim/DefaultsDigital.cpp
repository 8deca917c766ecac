// The digital channels of simulated recorders and decoders: the digital
// channel record kept whole per device, the recorder's remote-channel
// information, its searches for devices on its network, the address change
// of a found device, and what each digital channel shows with its status.
//
// What a channel shows is worked out from the stored record and the other
// devices each time it is asked for, so every save of the record and every
// change of another device (online, offline, moved, removed) shows at once.
#include "Internal.h"

#include "KessaConfigRecords.h"

#include <arpa/inet.h>

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace devsim {

namespace {

// The configuration library's commands of these records.
enum : int { kDigChannel = 48, kDigRemote = 49, kDecoderState = 65, kLocalSearch = 68, kSearchList = 69 };

// The search protocols of a recorder's device search.
enum : int { kByMaker = 129, kByOnvif = 65534, kByMac = 65535, kByAll = 65536 };

constexpr size_t kListEntry = 400, kListEntries = 256;

// How a search found a device, as its entry says; also the channel's protocol "MAC".
constexpr int kFoundByMac = 2;

void putText(uint8_t* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size - 1, text.size()));
}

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

int32_t wordAt(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool isDecoder(const Device& d) { return d.profile.family == Family::Maker && d.profile.deviceType == 3; }

std::vector<uint8_t> freshRecord(const Device& d)
{
    std::vector<uint8_t> out(sizeof(DIGIT_CHANNEL_CONFIG_INFO), 0);
    auto* r = reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(out.data());
    r->channelCount = std::min(64, std::max(0, d.profile.digital));
    r->firstChannel = d.profile.analog;
    if (isDecoder(d)) {
        // A decoder: every channel enabled, single link, nothing configured.
        for (int k = 0; k < r->channelCount; ++k)
            r->channels[k].enable = 1;
        return out;
    }
    // A recorder offers the decode priorities and the time list; its channels start disabled and empty.
    r->timeListShown = 1;
    r->decodePriorityOffered = 1;
    const uint32_t levels[7] = {0, 1, 2, 3, 4, 5, 6};
    std::memcpy(r->decodeLevels, levels, sizeof levels);
    for (int k = 0; k < r->channelCount; ++k)
        r->channels[k].tourTime = 10;
    return out;
}

// The device a remote configuration names, with the reason when none answers.
const Device* remoteOf(const uint8_t* remote, const std::map<int, std::shared_ptr<Device>>& all, const Device& self,
                       std::string* state)
{
    const std::string address = textAt(remote + offsetof(DIGIT_REMOTE_CONFIG, address), 131);
    const int protocol = wordAt(remote + offsetof(DIGIT_REMOTE_CONFIG, protocol));
    const int port = wordAt(remote + offsetof(DIGIT_REMOTE_CONFIG, port));
    const std::string user = textAt(remote + offsetof(DIGIT_REMOTE_CONFIG, userName), 64);
    const std::string password = textAt(remote + offsetof(DIGIT_REMOTE_CONFIG, password), 64);
    const int channel = wordAt(remote + KESSA_DIGIT_REMOTE_CHANNEL_AT);
    const Family family = protocol == 1 ? Family::Onvif : Family::Maker;
    // By "MAC" the address field holds the device's MAC text, which stays when the device moves.
    const bool byMac = protocol == kFoundByMac;
    *state = "NoConnect";
    for (const auto& p : all) {
        const Device& dev = *p.second;
        const bool named = byMac ? strcasecmp(dev.profile.mac.c_str(), address.c_str()) == 0
                                 : dev.profile.address == address;
        if (dev.id == self.id || dev.profile.family != family || !named || dev.profile.port != port || !dev.online ||
            dev.rebooting)
            continue;
        auto u = dev.users.find(user);
        if (u == dev.users.end() || u->second.password != password || u->second.locked) {
            *state = "LoginFailed";
            return nullptr;
        }
        if (channel < 0 || channel >= int(dev.profile.channels.size()))
            return nullptr;
        *state = "Connected";
        return &dev;
    }
    return nullptr;
}

const uint8_t* storedRecord(const Device& d, std::vector<uint8_t>* fresh)
{
    auto it = d.config.find({kDigChannel, -1});
    if (it != d.config.end() && it->second.size() >= sizeof(DIGIT_CHANNEL_CONFIG_INFO))
        return it->second.data();
    *fresh = freshRecord(d);
    return fresh->data();
}

// The status words and the source of one digital channel k.
struct Shown {
    DigitalShown view;
    std::string state;
    std::string resolution = "0x0";
};

Shown shownOf(const Device& d, const std::map<int, std::shared_ptr<Device>>& all, int k)
{
    Shown s;
    s.state = "None";
    std::vector<uint8_t> fresh;
    const uint8_t* rec = storedRecord(d, &fresh);
    const auto* r = reinterpret_cast<const DIGIT_CHANNEL_CONFIG_INFO*>(rec);
    if (k < 0 || k >= std::min(64, std::max(0, r->channelCount)))
        return s;
    const DIGIT_CHANNEL_INFO& c = r->channels[k];
    s.view.enabled = c.enable != 0;
    s.view.linkMode = c.linkMode;
    if (!c.enable)
        return s;
    // Single link: the connected configuration; a tour: its members in order, the first that answers.
    std::vector<int> slots;
    if (c.linkMode == 0) {
        if (c.connectedConfig >= 1 && c.connectedConfig <= 32)
            slots.push_back(c.connectedConfig - 1);
    } else if (c.linkMode == 1) {
        for (int i = 0; i < 32; ++i)
            if (c.remotes[i].tourMember)
                slots.push_back(i);
    }
    s.state = "NoConfig";
    bool first = true;
    for (int slot : slots) {
        const uint8_t* remote = reinterpret_cast<const uint8_t*>(&c.remotes[slot]);
        if (textAt(remote + offsetof(DIGIT_REMOTE_CONFIG, address), 131).empty())
            continue;
        std::string state;
        const Device* src = remoteOf(remote, all, d, &state);
        if (first || src)
            s.state = state;
        first = false;
        if (!src)
            continue;
        const int channel = wordAt(remote + KESSA_DIGIT_REMOTE_CHANNEL_AT);
        const StreamProfile& main = src->profile.channels[size_t(channel)].main;
        s.view.device = src->id;
        s.view.channel = channel;
        s.resolution = std::to_string(main.width) + "x" + std::to_string(main.height);
        break;
    }
    return s;
}

std::vector<uint8_t> statusRecord(const Device& d, const std::map<int, std::shared_ptr<Device>>& all)
{
    std::vector<uint8_t> out(sizeof(SDK_NetDecorderChnStatusAll), 0);
    std::vector<uint8_t> fresh;
    const auto* r = reinterpret_cast<const DIGIT_CHANNEL_CONFIG_INFO*>(storedRecord(d, &fresh));
    const int count = std::min(64, std::max(0, r->channelCount));
    for (int k = 0; k < count; ++k) {
        SDK_NetDecorderChnStatus e;
        std::memset(&e, 0, sizeof e);
        const size_t ch = size_t(std::max(0, r->firstChannel) + k);
        std::string name = ch < d.profile.channels.size() ? d.profile.channels[ch].name : std::string();
        if (name.empty())
            name = "D" + std::to_string(k + 1);
        putText(reinterpret_cast<uint8_t*>(e.channelName), sizeof e.channelName, name);
        if (d.digitalScripted) {
            // A test's fixed answer for every channel.
            const StreamProfile main = ch < d.profile.channels.size() ? d.profile.channels[ch].main : StreamProfile{};
            const std::string size = std::to_string(main.width) + "x" + std::to_string(main.height);
            putText(reinterpret_cast<uint8_t*>(e.maxResolution), sizeof e.maxResolution, size);
            putText(reinterpret_cast<uint8_t*>(e.curResolution), sizeof e.curResolution, size);
            putText(reinterpret_cast<uint8_t*>(e.status), sizeof e.status,
                    *d.digitalScripted ? "Connected" : "No Source");
        } else {
            const Shown s = shownOf(d, all, k);
            putText(reinterpret_cast<uint8_t*>(e.maxResolution), sizeof e.maxResolution, s.resolution);
            putText(reinterpret_cast<uint8_t*>(e.curResolution), sizeof e.curResolution, s.resolution);
            putText(reinterpret_cast<uint8_t*>(e.status), sizeof e.status, s.state);
        }
        std::memcpy(out.data() + size_t(k) * sizeof e, &e, sizeof e);
    }
    return out;
}

std::vector<uint8_t> remoteInfo(const Device& d)
{
    std::vector<uint8_t> out(KESSA_DIGIT_INFO_SIZE, 0);
    std::string text = d.profile.firmware;
    for (const char* series : {"R07", "R08", "R09", "R10"})
        for (size_t at; (at = text.find(series)) != std::string::npos;)
            text.replace(at, 3, "R11");
    putText(out.data(), 64, text);
    const uint8_t flags[6] = {1, 0, 0, 1, 1, 0};
    std::memcpy(out.data() + KESSA_DIGIT_INFO_FLAGS_AT, flags, sizeof flags);
    putAddress(out.data() + KESSA_DIGIT_INFO_ADDRESS_AT, d.profile.address);
    putAddress(out.data() + KESSA_DIGIT_INFO_MASK_AT, d.profile.mask);
    putAddress(out.data() + KESSA_DIGIT_INFO_GATEWAY_AT, d.profile.gateway);
    return out;
}

// How a search found a device: 0 the maker's protocol, 1 ONVIF (the other
// makers' cameras answer ONVIF discovery too), 2 by its MAC (the maker's
// devices answer a MAC search).
int foundBy(const Device& d, int protocol)
{
    if (protocol == kByMac)
        return kFoundByMac;
    return d.profile.family == Family::Maker ? 0 : 1;
}

bool searchMatches(const Device& d, int protocol)
{
    switch (protocol) {
    case kByMaker:
    case kByMac: return d.profile.family == Family::Maker;
    case kByOnvif: return d.profile.family != Family::Maker;
    case kByAll:
    case -1: return true;
    default: return false;
    }
}

SDK_CONFIG_NET_COMMON netRecordOf(const Device& d, int protocol)
{
    SDK_CONFIG_NET_COMMON rec;
    std::memset(&rec, 0, sizeof rec);
    putText(reinterpret_cast<uint8_t*>(rec.name), sizeof rec.name, d.profile.name);
    putAddress(rec.address, d.profile.address);
    putAddress(rec.mask, d.profile.mask);
    putAddress(rec.gateway, d.profile.gateway);
    rec.values[0] = 80;
    rec.values[KESSA_NET_COMMON_TCP_PORT] = d.profile.port;
    rec.values[KESSA_NET_COMMON_FOUND_BY] = foundBy(d, protocol);
    putText(reinterpret_cast<uint8_t*>(rec.mac), sizeof rec.mac, d.profile.mac);
    return rec;
}

std::vector<const Device*> othersFound(const Device& self, const std::map<int, std::shared_ptr<Device>>& all,
                                       int protocol)
{
    std::vector<const Device*> out;
    for (const auto& p : all)
        if (p.first != self.id && p.second->online && !p.second->rebooting && searchMatches(*p.second, protocol))
            out.push_back(p.second.get());
    return out;
}

std::vector<uint8_t> localSearch(const Device& self, const std::map<int, std::shared_ptr<Device>>& all, size_t len)
{
    std::vector<uint8_t> out(len, 0);
    size_t n = 0;
    for (const Device* dev : othersFound(self, all, -1)) {
        if ((n + 1) * sizeof(SDK_CONFIG_NET_COMMON) > len)
            break;
        const SDK_CONFIG_NET_COMMON rec = netRecordOf(*dev, -1);
        std::memcpy(out.data() + n++ * sizeof rec, &rec, sizeof rec);
    }
    return out;
}

std::vector<uint8_t> protocolSearch(const Device& self, const std::map<int, std::shared_ptr<Device>>& all,
                                    int protocol)
{
    std::vector<uint8_t> out(4 + kListEntries * kListEntry, 0);
    int32_t n = 0;
    for (const Device* dev : othersFound(self, all, protocol)) {
        if (size_t(n) == kListEntries)
            break;
        const SDK_CONFIG_NET_COMMON rec = netRecordOf(*dev, protocol);
        uint8_t* e = out.data() + 4 + size_t(n++) * kListEntry;
        std::memcpy(e, rec.name, 64);
        std::memcpy(e + 64, rec.address, 12);
        std::memcpy(e + KESSA_DIGIT_LIST_VALUES_AT, rec.values, sizeof rec.values);
        std::memcpy(e + KESSA_DIGIT_LIST_MAC_AT, rec.mac, sizeof rec.mac);
    }
    std::memcpy(out.data(), &n, 4);
    return out;
}

// The protocol of a device search travels in the command word (69 alone: protocol 0).
bool searchProtocolOf(int command, int* protocol)
{
    if (command == kSearchList) {
        *protocol = 0;
        return true;
    }
    if (command < KESSA_DIGIT_SEARCH_COMMAND - 0x100000 || command > KESSA_DIGIT_SEARCH_COMMAND + 0x100000)
        return false;
    *protocol = command - KESSA_DIGIT_SEARCH_COMMAND;
    return true;
}

// RFC 4648 Base64, standard alphabet with padding; false for any other text.
bool fromBase64(const std::string& in, std::string* out)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (in.empty() || in.size() % 4)
        return false;
    std::string bytes;
    for (size_t i = 0; i < in.size(); i += 4) {
        uint32_t v = 0;
        int pad = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char ch = in[i + j];
            if (ch == '=' && i + 4 == in.size() && j >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            const size_t at = alphabet.find(ch);
            if (at == std::string::npos || pad)
                return false;
            v = (v << 6) | uint32_t(at);
        }
        bytes.push_back(char(v >> 16));
        if (pad < 2)
            bytes.push_back(char((v >> 8) & 0xFF));
        if (pad < 1)
            bytes.push_back(char(v & 0xFF));
    }
    *out = bytes;
    return true;
}

} // namespace

bool digitalDefault(const Device& d, const std::map<int, std::shared_ptr<Device>>& all, int command, size_t len,
                    std::vector<uint8_t>* out)
{
    int protocol = 0;
    switch (command) {
    case kDigChannel: *out = freshRecord(d); return true;
    case kDigRemote: *out = remoteInfo(d); return true;
    case kDecoderState: *out = statusRecord(d, all); return true;
    case kLocalSearch: *out = localSearch(d, all, len); return true;
    default:
        if (!searchProtocolOf(command, &protocol))
            return false;
        *out = protocolSearch(d, all, protocol);
        return true;
    }
}

bool digitalSave(Device& d, int command, const uint8_t* buf, size_t len, int* answer)
{
    (void)d;
    (void)buf;
    if (command == kDigRemote || command == kDecoderState) {
        *answer = 1;   // read-only: accepted, changes nothing
        return true;
    }
    if (command != kDigChannel)
        return false;
    if (len < sizeof(DIGIT_CHANNEL_CONFIG_INFO)) {
        *answer = -10002;   // the record is kept whole or not at all
        return true;
    }
    return false;   // stored whole by the common store
}

std::string netMovePassword(const std::string& deviceName, const std::string& sent)
{
    if (deviceName == "Dahua" || deviceName == "Jovision" || deviceName == "Hikvision")
        return sent;
    std::string plain;
    // A recorder that sends the plain text (not Base64) is taken at its word.
    return fromBase64(sent, &plain) ? plain : sent;
}

int netMoveResult(Err e)
{
    // Moved: 1; a wrong login or no device with that MAC: the maker's code
    // without a text of its own (the client reads 0); anything else invalid.
    if (e == Err::Ok)
        return 1;
    if (e == Err::WrongPassword || e == Err::UserNotFound || e == Err::Unreachable)
        return -1;
    return -10002;
}

bool digitalShownOf(const Device& d, const std::map<int, std::shared_ptr<Device>>& all, int k, DigitalShown* out)
{
    const Shown s = shownOf(d, all, k);
    *out = s.view;
    out->status = s.state;
    return true;
}

void Simulator::setDigitalFaults(int deviceId, int getDelayMs, bool failGet, bool failSave)
{
    // -1 is the maker's code without a text of its own: the client reads 0.
    delay("Ardeva_GetDevConfig", std::max(0, getDelayMs), deviceId);
    failAlways("Ardeva_GetDevConfig", failGet ? -1 : 0, deviceId);
    failAlways("Ardeva_SetDevConfig", failSave ? -10002 : 0, deviceId);
}

} // namespace devsim
