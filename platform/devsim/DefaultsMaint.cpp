// The records of the maintenance and storage pages on a simulated device:
// version, general settings with the device clock, restore defaults,
// automatic maintenance with the online firmware, the configuration file,
// and the disks with their actions.
#include "ConfigStore.h"

#include "KessaConfigRecords.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace devsim {

namespace {

// These numbers are the first half of the keys in d.config, paired with a channel or with -1 for a
// record the device has once. Saves, defaults and resumeDefaults must agree on them, because a
// record is found and erased by its number alone.
enum : int {
    kVersion = 1, kNetCommon = 2, kRecord = 4, kSnapshot = 5, kGeneral = 6, kDefaultSet = 7, kResumeDefault = 8,
    kEncode = 9, kDisplay = 10, kPtz = 11, kCamera = 12, kAbnormal = 13, kMotion = 14, kShelter = 15, kLoss = 16,
    kAlarmOut = 18, kDiskGet = 28, kDiskControl = 29, kAddGroup = 42, kUart = 60, kMaintain = 61, kUpgradeInfo = 62, kExport = 63, kImport = 64,
    kService = 1000, kRtspService = 1019, kAlarmIn = 1700
};

// Answered in place of 1 when a save has gone through but needs a restart. The new state is
// already stored by then, so it is not a refusal; diskAction refuses with -1.
constexpr int kRebootAnswer = -11400;

// Clears the whole field first, then copies at most size - 1 bytes, so the text always ends in a
// zero: 70 characters in a 64-byte field keep the first 63. The size must be at least 1, since
// size - 1 would wrap round at 0.
void putText(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size - 1, text.size()));
}

// Copies the raw memory of the record, padding included. The type must therefore be a plain struct
// without pointers or strings, and the builders below clear it with memset before they fill it.
template <class T>
std::vector<uint8_t> bytesOf(const T& record)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof record);
}

// Any device type other than 1 gets the recorder's answers in the records below.
bool isCamera(const Device& d) { return d.profile.deviceType == 1; }

// yyyymmdd of the firmware's build and the day after it.
void buildDate(const Device& d, int* y, int* m, int* day)
{
    *y = d.firmwareBuild / 10000;
    *m = d.firmwareBuild / 100 % 100;
    *day = d.firmwareBuild % 100;
}

// Adds one to the day and lets mktime carry it over month and year: 20231231 becomes day 32 of
// December and comes back as 20240101.
int dayAfter(int yyyymmdd)
{
    struct tm t {};
    t.tm_year = yyyymmdd / 10000 - 1900;
    t.tm_mon = yyyymmdd / 100 % 100 - 1;
    t.tm_mday = yyyymmdd % 100 + 1;
    // Noon leaves room for a daylight-saving correction of an hour, which at midnight could move
    // the result to the neighbouring date.
    t.tm_hour = 12;
    mktime(&t);
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

std::string onlineVersion(const Device& d) { return d.profile.firmware + ".1"; }
// maintOnlineFirmware compares against this exact name, so the name a client reads in the upgrade
// record is the one it must send back.
std::string onlineFileName(const Device& d) { return "SimFirmware_" + onlineVersion(d) + ".bin"; }

std::vector<uint8_t> versionRecord(const Device& d)
{
    SYSTEM_VIRSION_INFO v;
    std::memset(&v, 0, sizeof v);
    putText(v.softwareVersion, sizeof v.softwareVersion, d.profile.firmware);
    v.videoChannels = d.profile.analog;
    v.extraChannels = d.profile.digital;
    v.alarmInChannels = d.profile.alarmIn;
    v.alarmOutChannels = d.profile.alarmOut;
    // Uptime is measured on the host's clock, not on the device clock with its offset, so setting
    // the device's time does not change it. The clamp keeps it at 0 if the host's clock falls
    // behind upSince.
    v.runTime = int32_t(std::max<int64_t>(0, int64_t(time(nullptr)) - d.upSince));
    buildDate(d, &v.buildYear, &v.buildMonth, &v.buildDay);
    v.buildHour = 10;
    v.buildMinute = 30;
    v.natStatus = 3;
    putText(v.natText, sizeof v.natText, "Sim NAT");
    // The flag goes up only together with the text, so a device without a cloud serial reports
    // zeros in all three fields. The uuid below follows the same rule.
    if (!d.profile.cloudSerial.empty()) {
        v.cloudFlag = 1;
        putText(v.cloudId, sizeof v.cloudId, d.profile.cloudSerial);
        putText(v.cloudInfo, sizeof v.cloudInfo, "cloud");
    }
    v.modelInfoValid = 1;
    putText(v.modelName, sizeof v.modelName, isCamera(d) ? "SIMIPC" : "SIMNVR");
    v.hardwareVersion = 0x01020304;
    if (!d.profile.uuid.empty()) {
        v.uuidValid = 1;
        putText(v.uuid, sizeof v.uuid, d.profile.uuid);
    }
    return bytesOf(v);
}

// The device clock is kept as a distance in seconds from the host's clock, so it runs on without a
// timer: an offset of 3600 reads one hour ahead. Only the six date and time fields are written.
void putClock(const Device& d, GENERAL_CONFIG_INFO& g)
{
    localFields(int64_t(time(nullptr)) + d.clockOffset, &g.year, &g.month, &g.day, &g.hour, &g.minute, &g.second);
}

std::vector<uint8_t> generalRecord(const Device& d)
{
    GENERAL_CONFIG_INFO g;
    std::memset(&g, 0, sizeof g);
    g.zoneShowFlag = 1;
    g.timeZoneMinutes = -480;
    const char* languages[4] = {"English", "French", "SimpChinese", "Elvish"};
    g.languageCount = 4;
    for (int i = 0; i < 4; ++i)
        putText(g.languageNames[i], sizeof g.languageNames[i], languages[i]);
    g.videoStandardCount = 2;
    putText(g.videoStandardNames[0], sizeof g.videoStandardNames[0], "PAL");
    putText(g.videoStandardNames[1], sizeof g.videoStandardNames[1], "NTSC");
    putClock(d, g);
    g.diskFullAction = 1;
    g.standbyMinutes = 10;
    g.dateFormat = 0;
    g.dateSeparator = 1;
    g.timeFormat = 0;
    // Both daylight-saving dates take their year from the clock fields, so putClock has to run
    // before them; earlier, the year would still be 0.
    g.dstBegin = {g.year, 3, 5, 0, 2, 0};
    g.dstEnd = {g.year, 10, 5, 0, 3, 0};
    return bytesOf(g);
}

// A channel's schedule: weekdays all day General, the weekend 08:00-20:00
// General and Detect.
template <class Record>
void putWeek(Record& r)
{
    // Day 0 and day 6 are the weekend. Only the first section of each day is filled; the others
    // stay disabled through the caller's memset. sections and typeMask are parallel arrays, so an
    // entry in one needs its partner at the same indexes in the other.
    for (int day = 0; day < KESSA_SCHEDULE_DAYS; ++day) {
        const bool weekend = day == 0 || day == 6;
        DeviceTimeSection& s = r.sections[day][0];
        s.enable = 1;
        s.startHour = weekend ? 8 : 0;
        s.endHour = weekend ? 20 : 24;
        r.typeMask[day][0] = weekend ? KESSA_SCHEDULE_GENERAL | KESSA_SCHEDULE_DETECT : KESSA_SCHEDULE_GENERAL;
    }
}

std::vector<uint8_t> recordRecord()
{
    RECORDSETTING_CONFIG r;
    std::memset(&r, 0, sizeof r);
    r.alarmSupported = 1;
    r.sdSupported = 1;
    r.usbSupported = 1;
    r.preRecordSeconds = 5;
    r.packetMinutes = 60;
    r.recordMode = KESSA_SCHEDULE_AUTO;
    putWeek(r);
    return bytesOf(r);
}

std::vector<uint8_t> snapshotRecord()
{
    SDK_SnapshotConfig r;
    std::memset(&r, 0, sizeof r);
    r.preSnapCount = 1;
    r.snapMode = KESSA_SCHEDULE_AUTO;
    putWeek(r);
    return bytesOf(r);
}

std::vector<uint8_t> defaultSet(const Device& d)
{
    RESUME_DEFAULT_INFO r;
    std::memset(&r, 0, sizeof r);
    // The two flags are opposites: a camera offers the camera group and no comm group, every other
    // type the reverse. The encode group is offered by both.
    r.flags[KESSA_RESUME_HAS_COMM] = isCamera(d) ? 0 : 1;
    r.flags[KESSA_RESUME_HAS_CAMERA] = isCamera(d) ? 1 : 0;
    r.flags[KESSA_RESUME_HAS_ENCODE] = 1;
    return bytesOf(r);
}

std::vector<uint8_t> maintainRecord()
{
    AUTOMAINTAIN_CONFIG a;
    std::memset(&a, 0, sizeof a);
    a.autoUpgradeGateA = 1;
    a.autoUpgradeGateB = 1;
    a.autoRebootDay = 0;
    a.autoRebootHour = 2;
    return bytesOf(a);
}

std::vector<uint8_t> upgradeRecord(const Device& d)
{
    UPGRADE_CONFIG u;
    std::memset(&u, 0, sizeof u);
    putText(u.hardware, sizeof u.hardware, isCamera(d) ? "KSB-SIM-IPC-BOARD" : "KSB-SIM-NVR-BOARD");
    buildDate(d, &u.buildYear, &u.buildMonth, &u.buildDay);
    u.onlineQueryResult = 1;
    u.onlineUpgradeShown = 1;
    u.onlineVersionFound = 1;
    putText(u.onlineVersion.fileName, sizeof u.onlineVersion.fileName, onlineFileName(d));
    // The offered firmware is dated one day after the running build, so it always looks newer:
    // build 20240229 gives "2024-03-01".
    const int next = dayAfter(d.firmwareBuild);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", next / 10000, next / 100 % 100, next % 100);
    putText(u.onlineVersion.date, sizeof u.onlineVersion.date, date);
    return bytesOf(u);
}

std::vector<uint8_t> exportRecord(const Device& d)
{
    DEVICEIMPORTANDEXPORT_CONFIG e;
    std::memset(&e, 0, sizeof e);
    putText(e.name, sizeof e.name, d.profile.name);
    auto imported = d.config.find({kImport, -1});
    // An imported block carries its length in the first 4 bytes and its data from byte 68 on. A
    // shorter block has no data part and is passed over for the generated text. The name stays the
    // device's own in either case.
    if (imported != d.config.end() && imported->second.size() >= 68) {
        // what was imported is what the device exports
        std::memcpy(&e.length, imported->second.data(), 4);
        // Limited by both sides: what was received after the 68 bytes, and what the export record
        // can hold.
        const size_t n = std::min<size_t>(imported->second.size() - 68, sizeof e.data);
        std::memcpy(e.data, imported->second.data() + 68, n);
        return bytesOf(e);
    }
    const std::string text = "[devsim config]\nname=" + d.profile.name + "\nfirmware=" + d.profile.firmware + "\n";
    e.length = int32_t(text.size());
    std::memcpy(e.data, text.data(), text.size());
    return bytesOf(e);
}

void spanOf(int64_t epoch, StorageTime* t)
{
    std::memset(t, 0, sizeof *t);
    localFields(epoch, &t->year, &t->month, &t->day, &t->hour, &t->minute, &t->second);
}

// Sizes and status are taken as given. A start of 0 or less means nothing is recorded yet and
// leaves both times zero, which is how diskAction makes new partitions.
StoragePartitionInfo partition(int type, int32_t total, int32_t free, int status, int64_t from, int64_t to)
{
    StoragePartitionInfo p;
    std::memset(&p, 0, sizeof p);
    p.type = type;
    p.totalSize = total;
    p.freeSize = free;
    p.status = status;
    if (from > 0) {
        spanOf(from, &p.startTime);
        spanOf(to, &p.endTime);
    }
    return p;
}

// Disk 0: one read/write partition; disk 1: a read/write partition in error
// and a snapshot partition. The spans cover the days the channels record.
std::vector<uint8_t> diskRecord(const Device& d)
{
    STORAGEDEVICEINFO_CONFIG s;
    std::memset(&s, 0, sizeof s);
    s.snapshotSupported = 1;
    s.controlEnabled = 1;
    s.diskCount = 2;
    // Uses the device's clock with its offset, so the recorded span ends at the time the general
    // settings show.
    const int64_t now = int64_t(time(nullptr)) + d.clockOffset;
    // At least one day is covered even if recordDays is 0 or negative; 3 days put the start 259200
    // seconds back.
    const int64_t from = now - int64_t(std::max(1, d.profile.recordDays)) * 86400;
    s.disks[0].diskNo = 0;
    s.disks[0].partitionCount = 1;
    s.disks[0].partitions[0] = partition(KESSA_PARTITION_READ_WRITE, 953869, 400000, 0, from, now);
    s.disks[1].diskNo = 1;
    s.disks[1].partitionCount = 2;
    // Status 3 is the error state that KESSA_DISK_RECOVER sets back to 0.
    s.disks[1].partitions[0] = partition(KESSA_PARTITION_READ_WRITE, 476934, 200000, 3, from, now);
    s.disks[1].partitions[1] = partition(KESSA_PARTITION_SNAPSHOT, 20480, 10240, 0, from, now);
    return bytesOf(s);
}

// The disk action of a save: a role change and a recover are done at once
// (1); a partition and a format need the restart (-11400).
int diskAction(Device& d, const uint8_t* buf, size_t len)
{
    if (len < sizeof(STORAGEDEVICEINFO_CONFIG))
        return -1;
    STORAGEDEVICEINFO_CONFIG sent;
    std::memcpy(&sent, buf, sizeof sent);
    // Kept before the request is checked, so a refused action can be read back here too, while the
    // layout under kDiskGet stays as it was.
    d.config[{kDiskControl, -1}].assign(buf, buf + sizeof sent);   // what the device received
    auto stored = d.config.find({kDiskGet, -1});
    // Works on the stored layout, or on the default one until a first action has succeeded. Later
    // actions thus build on earlier ones.
    std::vector<uint8_t> now = stored != d.config.end() ? stored->second : diskRecord(d);
    STORAGEDEVICEINFO_CONFIG s;
    std::memset(&s, 0, sizeof s);
    std::memcpy(&s, now.data(), std::min(now.size(), sizeof s));
    const StorageDiskControl& c = sent.control;
    // The disk count comes from a stored record, so it is capped at the size of the array before
    // it serves as the limit for the index.
    if (!s.controlEnabled || c.diskIndex < 0 || c.diskIndex >= std::min(s.diskCount, KESSA_STORAGE_DISKS))
        return -1;
    StorageDiskInfo& disk = s.disks[c.diskIndex];
    // Worked out for every action but required only by the two that address a single partition;
    // partitioning and formatting act on the whole disk.
    const bool partitionOk = c.partitionIndex >= 0 && c.partitionIndex < std::min(disk.partitionCount, KESSA_STORAGE_PARTITIONS);
    int answer = 1;
    switch (c.action) {
    case KESSA_DISK_SET_TYPE:
        // Types 0, 1, 3 and 4 are accepted; 2 is refused.
        if (!partitionOk || c.partitionType < 0 || c.partitionType > 4 || c.partitionType == 2)
            return -1;
        disk.partitions[c.partitionIndex].type = c.partitionType;
        break;
    case KESSA_DISK_RECOVER:
        if (!partitionOk)
            return -1;
        disk.partitions[c.partitionIndex].status = 0;
        break;
    case KESSA_DISK_PARTITION: {
        if (c.recordSize < 1024 || c.snapshotSize < 1024)
            return -1;
        // The old partitions are dropped entirely. The two new ones start with all their space
        // free and no recorded span.
        std::memset(disk.partitions, 0, sizeof disk.partitions);
        disk.partitionCount = 2;
        disk.partitions[0] = partition(KESSA_PARTITION_READ_WRITE, c.recordSize, c.recordSize, 0, 0, 0);
        disk.partitions[1] = partition(KESSA_PARTITION_SNAPSHOT, c.snapshotSize, c.snapshotSize, 0, 0, 0);
        answer = kRebootAnswer;
        break;
    }
    case KESSA_DISK_FORMAT:
        // Formatting empties each partition but keeps its type, size and status: one of 953869
        // with 400000 free ends with 953869 free and no recorded span.
        for (int p = 0; p < std::min(disk.partitionCount, KESSA_STORAGE_PARTITIONS); ++p) {
            StoragePartitionInfo& part = disk.partitions[p];
            part.freeSize = part.totalSize;
            std::memset(&part.startTime, 0, sizeof part.startTime);
            std::memset(&part.endTime, 0, sizeof part.endTime);
        }
        answer = kRebootAnswer;
        break;
    default:
        return -1;
    }
    // Reached only by actions that passed their checks, as every refusal returns earlier. The
    // change is therefore stored whole or not at all.
    d.config[{kDiskGet, -1}] = bytesOf(s);
    return answer;
}

// Removes the command's records for all channels. Erasing from the map already yields the next
// position, so the loop steps forward itself only when it keeps an entry.
void erase(Device& d, int command)
{
    for (auto it = d.config.begin(); it != d.config.end();)
        it = it->first.first == command ? d.config.erase(it) : std::next(it);
}

// Puts the flagged groups back to their defaults.
void resumeDefaults(Device& d, const uint8_t* f)
{
    // Only the stored record goes. d.clockOffset is left alone, so the device keeps its current
    // time and the default general record shows it.
    if (f[KESSA_RESUME_GENERAL])
        erase(d, kGeneral);
    if (f[KESSA_RESUME_ENCODE])
        erase(d, kEncode);
    if (f[KESSA_RESUME_RECORD]) {
        erase(d, kRecord);
        erase(d, kSnapshot);
    }
    // Covers the commands from 1000 up to 1699, except 1019, whose record survives this group.
    if (f[KESSA_RESUME_NET_SERVICE])
        for (auto it = d.config.begin(); it != d.config.end();)
            it = it->first.first >= kService && it->first.first < kAlarmIn && it->first.first != kRtspService
                     ? d.config.erase(it)
                     : std::next(it);
    if (f[KESSA_RESUME_NET_COMMON])
        erase(d, kNetCommon);
    if (f[KESSA_RESUME_ALARM]) {
        for (int c : {kAbnormal, kMotion, kShelter, kLoss, kAlarmOut})
            erase(d, c);
        // Alarm inputs have a command number each, so the 100 numbers from 1700 to 1799 are
        // cleared as a range.
        for (auto it = d.config.begin(); it != d.config.end();)
            it = it->first.first >= kAlarmIn && it->first.first < kAlarmIn + 100 ? d.config.erase(it) : std::next(it);
    }
    if (f[KESSA_RESUME_COMM]) {
        erase(d, kPtz);
        erase(d, kUart);
    }
    if (f[KESSA_RESUME_USER_MANAGER]) {
        erase(d, kAddGroup);
        accountReset(d);
    }
    if (f[KESSA_RESUME_DISPLAY])
        erase(d, kDisplay);
    if (f[KESSA_RESUME_CAMERA])
        erase(d, kCamera);
}

}   // namespace

// Builds the default afresh on each call and stores nothing, so clock, uptime and disk spans are
// current. False means the command belongs to neither the accounts nor this switch, and out is
// then not written by the switch.
bool maintDefault(const Device& d, int command, int channel, std::vector<uint8_t>* out)
{
    (void)channel;
    if (accountDefault(d, command, out))
        return true;
    switch (command) {
    case kVersion: *out = versionRecord(d); return true;
    case kGeneral: *out = generalRecord(d); return true;
    case kDefaultSet: *out = defaultSet(d); return true;
    case kMaintain: *out = maintainRecord(); return true;
    case kUpgradeInfo: *out = upgradeRecord(d); return true;
    case kExport: *out = exportRecord(d); return true;
    case kDiskGet: *out = diskRecord(d); return true;
    case kRecord: *out = recordRecord(); return true;
    case kSnapshot: *out = snapshotRecord(); return true;
    default: return false;
    }
}

// Changes only the clock fields in place and leaves the other saved settings as they are. A block
// too short for the record, or one of another command, passes through untouched.
void maintRefresh(const Device& d, int command, std::vector<uint8_t>& block)
{
    // A stored general record reads with the clock the device keeps now.
    if (command == kGeneral && block.size() >= sizeof(GENERAL_CONFIG_INFO)) {
        // Goes through a local copy because a byte buffer promises no alignment for the struct.
        GENERAL_CONFIG_INFO g;
        std::memcpy(&g, block.data(), sizeof g);
        putClock(d, g);
        std::memcpy(block.data(), &g, sizeof g);
    }
}

// The return value says whether the command was handled here, while the outcome for the client
// travels in answer. A refused disk action therefore still returns true.
bool maintSave(Device& d, int command, int channel, const uint8_t* buf, size_t len, int* answer)
{
    if (accountSave(d, command, buf, len, answer))
        return true;
    switch (command) {
    case kGeneral: {
        if (len < sizeof(GENERAL_CONFIG_INFO))
            return false;
        GENERAL_CONFIG_INFO next;
        std::memcpy(&next, buf, sizeof next);
        // The earlier record is needed to see whether language or video standard changed, so it
        // must be copied before the new one is stored over it.
        auto stored = d.config.find({kGeneral, channel});
        std::vector<uint8_t> before = stored != d.config.end() ? stored->second : generalRecord(d);
        GENERAL_CONFIG_INFO was;
        std::memcpy(&was, before.data(), std::min(before.size(), sizeof was));
        struct tm t {};
        t.tm_year = next.year - 1900;
        t.tm_mon = next.month - 1;
        t.tm_mday = next.day;
        t.tm_hour = next.hour;
        t.tm_min = next.minute;
        t.tm_sec = next.second;
        // Lets the C library decide whether daylight saving applies on that date; a fixed 0 would
        // shift summer times by an hour.
        t.tm_isdst = -1;
        const time_t when = mktime(&t);
        // Sent 13:30:00 while the host reads 12:00:00, the offset becomes 5400. If mktime cannot
        // convert the fields, the clock stays as it was and the rest of the record is still saved.
        if (when != time_t(-1))
            d.clockOffset = int64_t(when) - int64_t(time(nullptr));
        // The clock fields stored here go stale at once; maintRefresh replaces them with the
        // running clock in a block that is read.
        d.config[{kGeneral, channel}].assign(buf, buf + sizeof next);
        *answer = next.language != was.language || next.videoStandard != was.videoStandard ? kRebootAnswer : 1;
        return true;
    }
    case kResumeDefault:
        if (len >= sizeof(RESUME_DEFAULT_INFO))
            resumeDefaults(d, buf);
        *answer = 1;
        return true;
    case kDiskControl:
        *answer = diskAction(d, buf, len);
        return true;
    case kMaintain:
        // the automatic-maintenance part only; the upgrade information is the device's
        d.config[{kMaintain, channel}].assign(buf, buf + std::min<size_t>(len, sizeof(AUTOMAINTAIN_CONFIG)));
        *answer = 1;
        return true;
    default:
        return false;
    }
}

// The name must match the current offer exactly, so the file of an earlier offer no longer counts
// once the firmware has changed. version is written only on a match.
bool maintOnlineFirmware(const Device& d, const std::string& file, std::string* version)
{
    if (file != onlineFileName(d))
        return false;
    *version = onlineVersion(d);
    return true;
}

// Starting from firmware 1.0, the offered file SimFirmware_1.0.1.bin leads to 1.0.1, and any other
// file to 1.0.new. The check has to come before the firmware is changed, because the offer is
// derived from it.
void maintFirmwareUpgraded(Device& d, const std::string& file)
{
    std::string version;
    if (maintOnlineFirmware(d, file, &version))
        d.profile.firmware = version;
    else
        d.profile.firmware += ".new";
    // Moves the build to the date the upgrade record announced, which also pushes the next offer
    // one day further.
    d.firmwareBuild = dayAfter(d.firmwareBuild);
    // The upgrade counts as a restart, so the uptime in the version record begins again at 0.
    d.upSince = int64_t(time(nullptr));
}

} // namespace devsim
