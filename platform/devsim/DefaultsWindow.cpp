// What the simulated devices keep for the configuration window: the
// capability record per profile, the detection, alarm output and serial
// port records, and scripted answers of the configuration library.
#include "Internal.h"

#include "KessaConfigRecords.h"

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace devsim {

namespace {

enum : int { kCapability = 0, kMotion = 14, kShelter = 15, kVideoLoss = 16, kAlarmOut = 18, kUart = 60 };

struct ConfigAnswers {
    std::mutex mu;
    // (command, save, library device id or 0) -> codes still due, in order
    std::map<std::tuple<int, bool, int>, std::vector<int>> due;
};

ConfigAnswers& answers()
{
    static auto* a = new ConfigAnswers;
    return *a;
}

template <class Record>
std::vector<uint8_t> bytesOf(const Record& r)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(p, p + sizeof r);
}

// The head of a detection record: every row offered, the profile's counts.
DETECT_ALARM_HEADER detectHeader(const Device& d)
{
    DETECT_ALARM_HEADER h;
    std::memset(&h, 0, sizeof h);
    h.hasPhoneReport = h.hasRecord = h.hasSnapshot = h.hasFtp = h.hasPtzLink = h.hasWriteLog = 1;
    h.channelCount1 = d.profile.analog;
    h.channelCount2 = d.profile.digital;
    h.alarmOutCount = d.profile.alarmOut;
    return h;
}

// No channel or output linked, switches off, both delays 10 s.
void defaultLinkage(ALARM_LINKAGE_INFO* l)
{
    std::memset(l, 0, sizeof *l);
    l->recordDelay = 10;
    l->alarmOutDelay = 10;
}

} // namespace

std::vector<uint8_t> capabilityOf(const Device& d)
{
    if (!d.profile.capability)
        return Simulator::capabilityRecord();
    std::vector<uint8_t> cap(sizeof(SDK_SystemFunction), 0);
    for (int b : *d.profile.capability)
        if (b >= 0 && b < int(cap.size()))
            cap[size_t(b)] = 1;
    return cap;
}

bool windowDefault(const Device& d, int command, int, size_t, std::vector<uint8_t>* out)
{
    switch (command) {
    case kMotion: {
        MOTION_ALARM_CONFIG_INFO r;
        std::memset(&r, 0, sizeof r);
        r.header = detectHeader(d);
        r.regionRows = 18;
        r.regionColumns = 22;
        r.regionValid = 1;
        r.sensitivity = 3;
        defaultLinkage(&r.linkage);
        *out = bytesOf(r);
        return true;
    }
    case kShelter: {
        SHELTER_ALARM_CONFIG_INFO r;
        std::memset(&r, 0, sizeof r);
        r.header = detectHeader(d);
        r.level = 3;
        defaultLinkage(&r.linkage);
        *out = bytesOf(r);
        return true;
    }
    case kVideoLoss: {
        VIDEO_LOSS_ALARM_CONFIG_INFO r;
        std::memset(&r, 0, sizeof r);
        r.header = detectHeader(d);
        defaultLinkage(&r.linkage);
        *out = bytesOf(r);
        return true;
    }
    case kAlarmOut: {
        ALARM_OUT_CONFIG_INFO r;
        std::memset(&r, 0, sizeof r);
        r.count = d.profile.alarmOut;
        // Mode 0 (auto) and status 0: no output of a simulated device is active.
        *out = bytesOf(r);
        return true;
    }
    case kUart: {
        UART_CONFIG_INFO r;
        std::memset(&r, 0, sizeof r);
        std::strcpy(r.function, "None");
        r.dataBits = 8;
        r.stopBits = 1;
        r.parity = 0;
        r.baudRate = 9600;
        *out = bytesOf(r);
        return true;
    }
    default:
        return false;
    }
}

void clearConfigAnswers()
{
    ConfigAnswers& a = answers();
    std::lock_guard<std::mutex> lock(a.mu);
    a.due.clear();
}

void Simulator::answerNextConfig(int command, bool save, int code, int libraryDeviceId)
{
    ConfigAnswers& a = answers();
    std::lock_guard<std::mutex> lock(a.mu);
    a.due[{command, save, libraryDeviceId}].push_back(code);
}

bool Simulator::takeConfigAnswer(int command, bool save, int libraryDeviceId, int* code)
{
    ConfigAnswers& a = answers();
    std::lock_guard<std::mutex> lock(a.mu);
    // A device's own script comes first.
    for (int device : {libraryDeviceId, 0}) {
        auto it = a.due.find({command, save, device});
        if (it == a.due.end() || it->second.empty())
            continue;
        *code = it->second.front();
        it->second.erase(it->second.begin());
        if (it->second.empty())
            a.due.erase(it);
        return true;
    }
    return false;
}

} // namespace devsim
