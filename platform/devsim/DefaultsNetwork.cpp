// The network services' records of a simulated device: what a device fresh
// from the box answers for the "Network" tabs, and the saves that store
// only a part of a record.
#include "Internal.h"

#include "KessaConfigRecords.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace devsim {

namespace {

// Most commands are offsets from kService, so kEmail is 1003 and kRtsp 1019. Three values fall
// outside that range: kNetCommon is 2, kWifiSearch is 3, and kKeyboard works out to -4, so a
// command number can be negative. kRtsp has a branch in networkSave only; its data is part of the
// kNetCommon record.
enum : int {
    kNetCommon = 2,
    kService = 1000,
    kIpFilter = kService + 0,
    kDdnsKinds = kService + 1001,
    kEmail = kService + 3,
    kNtp = kService + 5,
    kPppoe = kService + 6,
    kArsp = kService + 8,
    kUpnp = kService + 11,
    kFtp = kService + 12,
    kRtsp = kService + 19,
    kIpv6 = kService + 45,
    kAlarmCenter = kService + 14,
    kKeyboard = kService - 1004,
    kWifi = kService + 13,
    kWifiSearch = 3,
};

// Clears the whole field first, so a short value leaves no old bytes behind, and copies at most
// size - 1 characters so that a terminating zero remains: a 32-byte field keeps 31. The size must
// be at least 1, because size - 1 would wrap at 0.
void text(char* field, size_t size, const std::string& value)
{
    std::memset(field, 0, size);
    std::memcpy(field, value.data(), std::min(size - 1, value.size()));
}

void address(uint8_t* four, const std::string& dotted)
{
    in_addr a{};
    if (inet_pton(AF_INET, dotted.c_str(), &a) == 1)
        std::memcpy(four, &a.s_addr, 4);
}

// Copies the record's memory as it lies, padding included. The callers therefore clear a record
// with memset before filling it, and T must be a plain struct without pointers to own.
template <typename T>
std::vector<uint8_t> bytes(const T& record)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof record);
}

bool camera(const Device& d)
{
    return d.profile.deviceType != 0;
}

// Serves two callers: networkDefault hands it out as it is, and networkSave uses it as the base
// into which a saved RTSP part is merged.
std::vector<uint8_t> netCommon(const Device& d)
{
    NET_CONFIG_INFO n;
    std::memset(&n, 0, sizeof n);
    n.dhcpOffered = camera(d) ? 1 : 0;
    n.onvifOffered = camera(d) ? 1 : 0;
    address(n.address, d.profile.address);
    address(n.mask, d.profile.mask);
    address(n.gateway, d.profile.gateway);
    address(n.dns1, "8.8.8.8");
    address(n.dns2, "8.8.4.4");
    n.httpPort = 80;
    n.tcpPort = d.profile.port;
    n.onvifPort = 8080;
    text(n.mac, sizeof n.mac, d.profile.mac);
    n.rtspEnabled = 1;
    n.rtspPort = 554;
    return bytes(n);
}

// The networks a fresh device sees: one of each encryption the page tells apart.
std::vector<uint8_t> wifiList()
{
    SDK_NetWifiDeviceAll list;
    std::memset(&list, 0, sizeof list);
    struct Seen {
        const char* ssid;
        const char* encryption;
        const char* auth;
        int level;
    };
    const Seen seen[] = {
        {"SimWifi-WEP", "WEP", "SHARED", 3},
        {"SimWifi-AES", "AES", "WPA2-PSK", 5},
        {"SimWifi-Open", "NONE", "OPEN", 1},
    };
    // The count doubles as the next free index, so after the three rows it stands at 3 and needs
    // no separate assignment.
    for (const Seen& s : seen) {
        SDK_NetWifiDevice& e = list.entries[list.count++];
        text(e.ssid, sizeof e.ssid, s.ssid);
        e.level = s.level;
        text(e.networkText, sizeof e.networkText, "infra");
        text(e.encryption, sizeof e.encryption, s.encryption);
        text(e.authMode, sizeof e.authMode, s.auth);
    }
    return bytes(list);
}

}   // namespace

// Returns true with *out replaced when the command has a default here; for other commands it
// returns false and leaves *out untouched.
bool networkDefault(const Device& d, int command, std::vector<uint8_t>* out)
{
    switch (command) {
    case kNetCommon:
        *out = netCommon(d);
        return true;
    case kEmail: {
        KESSA_NET_EMAIL_CONFIG e;
        std::memset(&e, 0, sizeof e);
        text(e.server, sizeof e.server, "smtp.example");
        e.port = 25;
        text(e.recipient, sizeof e.recipient, "none");
        *out = bytes(e);
        return true;
    }
    case kFtp: {
        KESSA_NET_FTP_CONFIG f;
        std::memset(&f, 0, sizeof f);
        f.port = 21;
        text(f.remotePath, sizeof f.remotePath, "/");
        *out = bytes(f);
        return true;
    }
    case kUpnp: {
        KESSA_NET_UPNP_CONFIG u;
        std::memset(&u, 0, sizeof u);
        u.httpPort = 80;
        u.tcpPort = 34567;
        u.mobilePort = 8081;
        *out = bytes(u);
        return true;
    }
    case kNtp: {
        KESSA_NET_NTP_CONFIG n;
        std::memset(&n, 0, sizeof n);
        text(n.server, sizeof n.server, "127.0.0.1");
        n.port = 123;
        n.interval = 60;
        n.timeZone = 13;
        *out = bytes(n);
        return true;
    }
    case kArsp: {
        KESSA_NET_ARSP_CONFIG a;
        std::memset(&a, 0, sizeof a);
        text(a.entries[0].kind, sizeof a.entries[0].kind, "SimARSP");
        // Starts at 1 to keep the kind just written to slot 0; the other four slots get the text
        // "None" rather than staying blank.
        for (int i = 1; i < 5; ++i)
            text(a.entries[i].kind, sizeof a.entries[i].kind, "None");
        *out = bytes(a);
        return true;
    }
    case kIpv6: {
        KESSA_NET_IPV6_CONFIG v;
        std::memset(&v, 0, sizeof v);
        v.prefix = 64;
        *out = bytes(v);
        return true;
    }
    case kAlarmCenter: {
        KESSA_NET_ALARM_CENTER_CONFIG a;
        std::memset(&a, 0, sizeof a);
        const char* names[5] = {"CENTER-A", "NONE", "CENTER-B", "NONE", "NONE"};
        for (int i = 0; i < 5; ++i)
            text(a.entries[i].protocol, sizeof a.entries[i].protocol, names[i]);
        *out = bytes(a);
        return true;
    }
    case kWifi: {
        KESSA_NET_WIFI_CONFIG w;
        std::memset(&w, 0, sizeof w);
        w.dhcpOffered = 1;
        *out = bytes(w);
        return true;
    }
    case kWifiSearch:
        *out = wifiList();
        return true;
    case kKeyboard: {
        KESSA_NET_KEYBOARD_CONFIG k;
        std::memset(&k, 0, sizeof k);
        k.transferCount = 2;
        text(k.transfers[0], 32, "TCP");
        text(k.transfers[1], 32, "UDP");
        k.protocolCount = 3;
        text(k.protocols[0], 32, "KBD-A");
        text(k.protocols[1], 32, "KBD-B");
        text(k.protocols[2], 32, "KBD-C");
        // The transfer and protocol in use are stored as text, not as an index, so they must match
        // one of the names offered above: "KBD-B" is the second of three.
        text(k.transfer, sizeof k.transfer, "TCP");
        text(k.protocol, sizeof k.protocol, "KBD-B");
        *out = bytes(k);
        return true;
    }
    default:
        return false;
    }
}

// Accepts only the RTSP part and merges it into the stored common record, kept under channel -1.
// Other commands return false without touching the device or *answer.
bool networkSave(Device& d, int command, const uint8_t* buf, size_t len, int* answer)
{
    if (command != kRtsp)
        return false;
    // The RTSP part lives inside the common network record.
    auto it = d.config.find({kNetCommon, -1});
    // Before the first save there is no stored record. Starting from the defaults keeps the
    // address, ports and MAC around the RTSP part filled instead of zero.
    if (it == d.config.end())
        it = d.config.emplace(std::make_pair(kNetCommon, -1), netCommon(d)).first;
    // The max lets the record grow but never shrink. A stored record that ends before the RTSP
    // part is padded with zeros, so the copy below stays inside the buffer.
    it->second.resize(std::max<size_t>(it->second.size(), KESSA_CONFIG_RTSP_OFFSET + KESSA_CONFIG_RTSP_SIZE));
    // A buffer shorter than the part overwrites only its own length and the rest keeps its stored
    // values; bytes beyond the part's size are ignored.
    std::memcpy(it->second.data() + KESSA_CONFIG_RTSP_OFFSET, buf, std::min<size_t>(len, KESSA_CONFIG_RTSP_SIZE));
    *answer = 1;
    return true;
}

}   // namespace devsim
