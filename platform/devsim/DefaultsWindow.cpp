// What the simulated devices keep for the configuration window: the
// capability record per profile, the abnormality, detection, alarm input,
// alarm output and serial port records, and scripted answers of the
// configuration library.
#include "Internal.h"

#include "KessaConfigRecords.h"

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace devsim {

namespace {

enum : int { kCapability = 0, kAbnormal = 13, kMotion = 14, kShelter = 15, kVideoLoss = 16, kAlarmOut = 18,
             kUart = 60, kAlarmInLocal = 1700, kAlarmInIpc = 1701 };

// Recorders have the disks and the channel record lists; cameras neither.
bool isRecorder(const Device& d) { return d.profile.deviceType == 0; }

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

// Every event's linkage off; storage events only where there are disks.
ABNORMAL_ALARM_CONFIG_INFO abnormalDefault(const Device& d)
{
    ABNORMAL_ALARM_CONFIG_INFO r;
    std::memset(&r, 0, sizeof r);
    r.hasPhoneReport = r.hasSendEmail = r.hasBuzzer = r.hasRecord = 1;
    r.hasIpConflict = r.hasNetAbort = 1;
    const bool disks = isRecorder(d);
    r.hasStorageFailure = r.hasStorageLow = r.hasStorageMissing = disks ? 1 : 0;
    r.recordChannels1 = r.recordChannels2 = disks ? 1 : 0;
    r.storageLowLimit = 10;
    for (ALARM_LINKAGE_INFO* l : {&r.storageMissing, &r.storageFailure, &r.storageLow, &r.netAbort, &r.ipConflict})
        defaultLinkage(l);
    return r;
}

// One record per channel with all 65 items; the counts of the profile.
std::vector<uint8_t> alarmInDefault(const Device& d)
{
    std::vector<uint8_t> out(sizeof(ALARM_IN_CONFIG_INFO), 0);
    auto* r = reinterpret_cast<ALARM_IN_CONFIG_INFO*>(out.data());
    ALARM_IN_ABILITY& a = r->ability;
    a.hasPhoneReport = a.hasAlarmType = a.hasFtp = a.hasWriteLog = 1;
    a.hasPtzLink = a.hasRecord = a.hasSnapshot = a.ipcEnableEditable = 1;
    a.localAlarms = d.profile.alarmIn;
    a.digitalChannels = d.profile.digital;
    a.analogChannels = d.profile.analog;
    a.alarmOuts = d.profile.alarmOut;
    for (ALARM_IN_ITEM& item : r->items)
        defaultLinkage(&item.linkage);
    return out;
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

bool windowDefault(const Device& d, int command, int channel, size_t, std::vector<uint8_t>* out)
{
    switch (command) {
    case kAbnormal:
        *out = bytesOf(abnormalDefault(d));
        return true;
    case kAlarmInLocal:
        *out = alarmInDefault(d);
        return true;
    case kAlarmInIpc: {
        // Both kinds read the one record a channel keeps; saves come as kind 0.
        auto stored = d.config.find({kAlarmInLocal, channel});
        *out = stored != d.config.end() ? stored->second : alarmInDefault(d);
        return true;
    }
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
