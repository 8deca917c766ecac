// The configuration module's device-log reader: pages of at most 128
// entries read through the device's connection, parsed into log records,
// and kept so that the log page can step back and forth without asking
// the device again.
#include "engine/CConfigureMdl.h"

#include "api/CDataCenter.h"
#include "engine/ISocketInterFace.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace kessa {

namespace {

// The device fills a page as one 32-bit entry count followed by fixed 160-byte entries, so entry i
// starts at byte 4 + i * 160. A full page ends at 4 + 128 * 160 = 20484, and kDeviceLogBufferSize
// must not be below that.
constexpr int kPageEntries = 128;
constexpr int kEntrySize = 160;

struct LocalTime {
    int32_t year, month, day, hour, minute, second;
};

// Splits seconds since the epoch into full year, month from 1 and so on, in the time zone of this
// computer. It reverses secondsOf, and the cached pages depend on both using the same zone.
LocalTime localOf(int64_t seconds)
{
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t secondsOf(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // With -1, mktime itself decides whether daylight saving applies at that date; 0 would shift
    // summer entries by an hour when sendCachedPage turns them back into fields.
    tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm));
}

// Copies the bytes instead of casting the pointer, because a char buffer gives no alignment
// promise. The value is taken in this machine's byte order.
int32_t wordAt(const char* p, int offset)
{
    int32_t v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// A NUL-terminated text of at most size bytes.
std::string textAt(const char* p, size_t size)
{
    const void* end = std::memchr(p, 0, size);
    return std::string(p, end ? static_cast<const char*>(end) - p : size);
}

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Device text used as a template: each "%s" takes the next value, every
// other character (other % sequences included) is copied as it stands.
std::string fillTemplate(const std::string& pattern, const std::vector<std::string>& values)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            // A "%s" with no value left is dropped from the text: "a%sb%s" with the single value x
            // gives "axb".
            if (next < values.size())
                out += values[next];
            ++next;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// The result of parse. The defaults are what an unknown type word gets: main type 8, subtype 0.
// The main and subtype numbers end up in the record's Type and Status, so changing one changes
// what the receiver sees.
struct Parsed {
    int mainType = 8, subType = 0;
    std::string name, text;
};

// Only the first comma separates: "admin,1,2" gives the name "admin" and the text "1,2". Without a
// comma the name is left as it was and the whole content becomes the text.
void splitAtComma(const std::string& content, Parsed* p)
{
    const size_t comma = content.find(',');
    if (comma == std::string::npos) {
        p->text = content;
        return;
    }
    p->name = content.substr(0, comma);
    p->text = content.substr(comma + 1);
}

// The position returned is more than a yes or no: for the storage, event and some account words it
// becomes part of the subtype, so those arrays must keep their order.
int indexOf(const char* const* words, size_t n, const std::string& word)
{
    for (size_t i = 0; i < n; ++i)
        if (word == words[i])
            return int(i);
    return -1;
}

// Expects a word from the system list in parse. A word added there without a branch here would
// come out as main type 1, subtype 0, the same pair as ShutDown.
void parseSystem(const std::string& w, const std::string& c, Parsed* p)
{
    p->mainType = 1;
    if (w == "ShutDown") {
        p->subType = 0;
        const size_t bracket = c.find('[');
        if (bracket != std::string::npos) {
            // "Abnormal" anywhere in the content wins over the text before the bracket. Otherwise
            // "Normal[5]" becomes "Normal", and the name stays empty in both cases.
            p->text = c.find("Abnormal") != std::string::npos ? std::string("Abnormal") : c.substr(0, bracket);
        } else {
            splitAtComma(c, p);
        }
    } else if (w == "TimeChanged") { p->subType = 1; p->text = "TimeChanged"; }
    else if (w == "ModifyTime") { p->subType = 2; p->text = "TimeChanged"; }
    else if (w == "RecoverTime") { p->subType = 3; p->text = "RecoverTime"; }
    else if (w == "NTP") { p->subType = 4; p->text = "ServerError"; }
    else if (w == "ClearLog") { p->subType = 5; p->text = c; }
    else if (w == "Reboot") { p->subType = 6; p->text = c; }
    else if (w == "Upgrade") { p->subType = 7; p->text = c; }
    else if (w == "Update") { p->subType = 8; p->text = "UpdateFailed"; }
    else if (w == "SetTime") { p->subType = 9; p->text = c; }
    else if (w == "NatServer") {
        p->subType = 10;
        p->name.clear();
        // The phrases are tried at the start of the content, with case counting. The match goes
        // into the name behind an "&", as in "&Update host ip", while the text stays empty;
        // without a match both are empty.
        for (const char* phrase : {"Reboot for update host ip", "Update host ip", "Register Status switch"})
            if (startsWith(c, phrase)) {
                p->name = std::string("&") + phrase;
                break;
            }
    } else if (w == "SaveSystemState") { p->subType = 11; p->text = c; }
}

// The subtype joins the alarm and the event word: k is 0 for EventStart, 1 for EventStop and 2 for
// EventLatch, and each takes a block of 12. MotionDetect has index 3, so its stop event is 3 + 12
// * 1 = 15. Content that matches no alarm leaves subtype 0 and an empty text.
void parseEvent(int k, const std::string& c, Parsed* p)
{
    static const char* const alarms[] = {"LocalAlarm", "AlarmNet", "AlarmManual", "MotionDetect", "LossDetect",
                                         "BlindDetect", "VideoSplit", "StorageFailure", "StorageLowSpace",
                                         "NetAbort", "StorageNotExist", "NetIPConflict"};
    p->mainType = 4;
    for (int i = 0; i < 12; ++i) {
        // The comparison covers the shorter of the two lengths, so content that is cut short still
        // matches: "Storage" stops at StorageFailure, index 7, the first name it begins.
        const size_t len = std::min(std::strlen(alarms[i]), c.size());
        if (c.compare(0, len, alarms[i], len) == 0) {
            p->subType = i + 12 * k;
            // Only the first six alarms carry a detail after their name; "MotionDetect2" leaves
            // "2" as the text. For the others the text stays empty.
            if (i < 6)
                p->text = c.size() > std::strlen(alarms[i]) ? c.substr(std::strlen(alarms[i])) : std::string();
            return;
        }
    }
}

void parseAccount(const std::string& w, const std::string& c, Parsed* p)
{
    p->mainType = 6;
    if (w == "LogIn") {
        p->subType = 0;
        const size_t comma = c.find(',');
        // The search starts behind the first comma, so that comma cannot itself begin the reason.
        // "admin,205" therefore has no reason and is split plainly, while "admin,x,205" finds one
        // and atoi reads 205 from just behind its comma.
        const size_t reasonAt = comma == std::string::npos ? std::string::npos : c.find(",2", comma + 1);
        if (reasonAt == std::string::npos) {
            splitAtComma(c, p);
            return;
        }
        p->name = c.substr(0, comma);
        const int number = std::atoi(c.c_str() + reasonAt + 1);
        const char* reason = number == 203 || number == 205 ? ",2"
                           : number == 206 ? "diserrror!"
                           : number == 207 ? "islocked!"
                           : number == 208 ? "acklist!" : "";
        // What follows the name serves as the template: its first "%s" takes the whole content and
        // its second the reason. The number stays in the text, since it is part of the template.
        p->text = fillTemplate(c.substr(comma + 1), {c, reason});
    } else if (w == "LogOut") {
        p->subType = 1;
        const size_t comma = c.find(',');
        if (comma != std::string::npos) {
            p->name = c.substr(0, comma);
            p->text = "LogOut";
        } else {
            p->text = c;
        }
    } else if (w == "AccountRestore") {
        p->subType = 2;
        p->text = "AccountManual";
    } else {
        // The order here fixes the subtypes 3 to 9: AddUser is 0 + 3 = 3 and ModifyGroup 6 + 3 =
        // 9. The account list in parse has another order, which is harmless because it only tests
        // membership. The index cannot be -1, as parse lets no other word through.
        static const char* const rest[] = {"AddUser", "ModifyUser", "DeleteUser", "ModifyPassword",
                                           "AddGroup", "DeleteGroup", "ModifyGroup"};
        const int i = indexOf(rest, 7, w);
        p->subType = i + 3;
        p->text = c;
    }
}

void parseFile(const std::string& w, const std::string& c, Parsed* p)
{
    p->mainType = 7;
    if (w == "FileAccessError") {
        p->subType = 0;
        const char first = c.empty() ? 0 : c[0];
        p->text = first == 'D' ? "DeleteFileFailed" : first == 'R' ? "ReadFileFailed"
                : first == 'W' ? "IWriteFileFailed" : "";
    } else if (w == "FileSearch") {
        p->subType = 1;
        int v[7];
        char kind = 0;
        // All eight conversions must succeed before kind is used. The date and the number only
        // prove the shape and are dropped: "2020-1-2 3:4:5, 1, M" gives "SearchDetect". Any other
        // shape is split at its comma.
        if (std::sscanf(c.c_str(), "%d-%d-%d %d:%d:%d, %d, %c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                        &kind) == 8) {
            p->text = kind == '*' || kind == '?' ? "SearchAll" : kind == 'A' ? "SearchAlarm"
                    : kind == 'H' ? "SearchHand" : kind == 'M' ? "SearchDetect" : "";
        } else {
            splitAtComma(c, p);
        }
    } else {
        p->subType = 2;
        if (c.find(',') == std::string::npos) {
            p->text = c;
            return;
        }
        // Content with a comma is reduced to its leading word, which fills both name and text. If
        // none of the three words leads, both stay empty.
        for (const char* word : {"Backup", "PlayBack", "Download"})
            if (startsWith(c, word)) {
                p->name = word;
                p->text = word;
                return;
            }
    }
}

// Chooses the main type from the type word by exact, case-sensitive match and passes the content
// to the parser of that group. A word found in no list falls through to main type 8, so an entry
// is never dropped for being unknown.
Parsed parse(const std::string& w, const std::string& c)
{
    static const char* const system[] = {"ShutDown", "TimeChanged", "ModifyTime", "RecoverTime", "Upgrade",
                                         "Update", "NTP", "ClearLog", "SetTime", "NatServer", "SaveSystemState",
                                         "Reboot"};
    static const char* const storage[] = {"SetDriverType", "ClearDriver", "DiskOver", "DiskChanged",
                                          "StorageDeviceError"};
    static const char* const events[] = {"EventStart", "EventStop", "EventLatch"};
    static const char* const account[] = {"LogIn", "LogOut", "AccountRestore", "AddUser", "DeleteUser",
                                          "ModifyUser", "ModifyPassword", "AddGroup", "DeleteGroup", "ModifyGroup"};
    static const char* const files[] = {"FileAccessError", "FileSearch", "FileAccess"};
    Parsed p;
    if (indexOf(system, 12, w) >= 0) {
        parseSystem(w, c, &p);
    } else if (w == "SaveConfig") {
        p.mainType = 2;
        const size_t colon = c.find(':');
        if (colon != std::string::npos) {
            p.name = c.substr(0, colon);
            // The colon stays with the text: "General:ok" gives the name "General" and the text
            // ":ok".
            p.text = c.substr(colon);
        } else {
            p.text = c;
        }
    } else if (const int s = indexOf(storage, 5, w); s >= 0) {
        p.mainType = 3;
        p.subType = s;
        if (s == 0) {
            const size_t comma = c.find(',');
            if (comma != std::string::npos) {
                // Here the part behind the comma is both the name and the template for the text.
                // "disk1,Set %s" gives the name "Set %s" and the text "Set disk1"; without a comma
                // both stay empty.
                p.name = c.substr(comma + 1);
                p.text = fillTemplate(p.name, {c.substr(0, comma)});
            }
        } else {
            p.text = storage[s];
        }
    } else if (const int k = indexOf(events, 3, w); k >= 0) {
        parseEvent(k, c, &p);
    } else if (w == "Record") {
        p.mainType = 5;
        const size_t comma = c.find(',');
        if (comma != std::string::npos) {
            // The start of the content picks the subtype, and an unknown start counts as 0, like
            // "Manual". Without a comma the subtype stays 0 and the text empty.
            p.subType = startsWith(c, "Manual") ? 0 : startsWith(c, "Timing") ? 1 : startsWith(c, "Close") ? 2 : 0;
            p.text = c.substr(comma + 1);
        }
    } else if (indexOf(account, 10, w) >= 0) {
        parseAccount(w, c, &p);
    } else if (indexOf(files, 3, w) >= 0) {
        parseFile(w, c, &p);
    } else {
        p.mainType = 8;
        splitAtComma(c, &p);
    }
    return p;
}

} // namespace

// Writes only Type, Status, Name and Info, so the caller must clear the rest of the record first.
// Null words are read as empty and give main type 8. A textSize of zero or less, or one above the
// field's size, means the whole Info field.
void CConfigureMdl::ParseDeviceLog(const char* typeWord, const char* content, Kessa_LogInfo* record, int textSize)
{
    if (!record)
        return;
    const Parsed p = parse(typeWord ? typeWord : "", content ? content : "");
    record->Type = p.mainType;
    record->Status = p.subType;
    CopyField(record->Name, sizeof record->Name, p.name.c_str());
    const size_t size = textSize > 0 ? std::min<size_t>(size_t(textSize), sizeof record->Info) : sizeof record->Info;
    std::memset(record->Info, 0, sizeof record->Info);
    CopyField(record->Info, size, p.text.c_str());
}

// Reads the page the query names and reports its entries; -1 when the
// device cannot be asked, 0 for no data, else the number of entries + 1
// (so that an empty page reads as 1).
int CConfigureMdl::fetchLogPage(int deviceId, bool newQuery)
{
    Kessa_DeviceInfo d;
    if (!CDataCenter::Instance()->copyDeviceInfo(deviceId, &d) || d.LoginHandle <= 0)
        return -1;
    ISocketInterFace* connection = CreateVendorConnection(d.DeviceType, d.Vendor);
    if (!connection)
        return -1;
    // Zeroed, so that a page the device leaves untouched reads as a count of 0.
    std::vector<char> page(kDeviceLogBufferSize, 0);
    const int r = connection->QueryDeviceLog(d.LoginHandle, m_logQuery, page.data(), kDeviceLogBufferSize, 0);
    // Only 1 is success. A code of -5 is returned as -1000005, which the callers turn back into -5
    // by adding 1000000, so it cannot be mistaken for the plain -1 above. A positive code other
    // than 1 becomes -1000000 and reaches the requester as 0.
    if (r != 1)
        return r == 0 ? 0 : (r > 0 ? 0 : r) - 1000000;   // a device code, kept apart from the counts
    // The count comes from the device, so it is held to 0 to 128 before it bounds the loop over
    // the buffer.
    const int n = std::max(0, std::min(kPageEntries, wordAt(page.data(), 0)));
    if (newQuery)
        m_logPages.clear();
    // An empty first page is still stored, which brings the current page from -1 to 0. An empty
    // later page changes neither the cache nor the counters, so the current page stays on the last
    // one with entries.
    if (n > 0 || newQuery) {
        LogPage& summary = m_logPages[m_pagesFetched];
        summary.clear();
        for (int i = 0; i < n; ++i) {
            const char* entry = page.data() + 4 + i * kEntrySize;
            Kessa_LogInfo rec;
            std::memset(&rec, 0, sizeof rec);
            // The type word is in bytes 0 to 23 and the content in bytes 56 to 123, which is 68
            // bytes. The time words follow from 124, and the one at 136 is not read.
            ParseDeviceLog(textAt(entry, 24).c_str(), textAt(entry + 56, 124 - 56).c_str(), &rec,
                           int(sizeof rec.Info));
            rec.Year = wordAt(entry, 124);
            rec.Month = wordAt(entry, 128);
            rec.Day = wordAt(entry, 132);
            rec.Hour = wordAt(entry, 140);
            rec.Minute = wordAt(entry, 144);
            rec.Second = wordAt(entry, 148);
            rec.DeviceID = deviceId;
            LogEntrySummary s;
            s.mainType = rec.Type;
            s.subType = rec.Status;
            // Name and text are taken from the finished record, after any shortening, so a page
            // sent from the cache shows the same strings as the first time.
            s.name = rec.Name;
            s.text = rec.Info;
            s.time = secondsOf(rec.Year, rec.Month, rec.Day, rec.Hour, rec.Minute, rec.Second);
            summary.push_back(s);
            LogicMsgEnvelope msg = MakeNotify(LOT_Notify_DeviceLog, deviceId, 0, MODULE_APPLICATION);
            msg.msg.channel = n;
            // The payload must be at least as large as Kessa_LogInfo, since the record is copied
            // into it bytewise.
            std::memcpy(msg.msg.payload, &rec, sizeof rec);
            notify(msg);
        }
        ++m_pagesFetched;
        ++m_currentPage;
    }
    // Only a full page moves the start of the next request: one past the word at byte 156 of the
    // last entry. If that word is 127, the next page is asked for from 128.
    if (n >= kPageEntries)
        m_logQuery[1] = wordAt(page.data() + 4 + (n - 1) * kEntrySize, 156) + 1;
    return n + 1;
}

// Rebuilds the records of a stored page and sends one notification per entry, with the page's
// entry count as the channel. Unlike freshly read records, these have LogType 1 and Count set. A
// page that is not stored sends nothing.
void CConfigureMdl::sendCachedPage(int deviceId, int page)
{
    auto it = m_logPages.find(page);
    if (it == m_logPages.end())
        return;
    const int n = int(it->second.size());
    for (const LogEntrySummary& s : it->second) {
        Kessa_LogInfo rec;
        std::memset(&rec, 0, sizeof rec);
        rec.LogType = 1;
        rec.Type = s.mainType;
        rec.Status = s.subType;
        const LocalTime t = localOf(s.time);
        rec.Year = t.year;
        rec.Month = t.month;
        rec.Day = t.day;
        rec.Hour = t.hour;
        rec.Minute = t.minute;
        rec.Second = t.second;
        rec.DeviceID = deviceId;
        rec.Count = n;
        CopyField(rec.Name, sizeof rec.Name, s.name.c_str());
        CopyField(rec.Info, sizeof rec.Info, s.text.c_str());
        LogicMsgEnvelope msg = MakeNotify(LOT_Notify_DeviceLog, deviceId, 0, MODULE_APPLICATION);
        msg.msg.channel = n;
        std::memcpy(msg.msg.payload, &rec, sizeof rec);
        notify(msg);
    }
}

namespace {
// Fills eight words in the order the query expects, with the fourth and the eighth left at zero.
// The caller must have room for all eight.
void setTime(int32_t* words, int64_t seconds)
{
    const LocalTime t = localOf(seconds);
    words[0] = t.year;
    words[1] = t.month;
    words[2] = t.day;
    words[3] = 0;
    words[4] = t.hour;
    words[5] = t.minute;
    words[6] = t.second;
    words[7] = 0;
}
} // namespace

int CConfigureMdl::QueryDeviceLog(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    // The counters are reset before the fetch, which raises the current page from -1 to 0. If the
    // fetch fails it stays at -1, and NextDeviceLogPage then refuses to page.
    m_currentPage = -1;
    m_lastPage = -1;
    m_pagesFetched = 0;
    m_logQueried = true;
    m_logDevice = m.deviceId;
    std::memset(m_logQuery, 0, sizeof m_logQuery);
    m_logQuery[0] = m.param1;
    // The query holds one time in words 2 to 9 and the other in 10 to 17; word 1 is the start
    // position, 0 for the first page. Going through uint32_t keeps times after January 2038
    // positive, so a stored -2147483648 is read as 2147483648.
    setTime(m_logQuery + 2, int64_t(uint32_t(m.param4)));
    setTime(m_logQuery + 10, int64_t(uint32_t(m.window)));
    const int r = fetchLogPage(m.deviceId, true);
    if (r <= 0)
        return r < -1 ? r + 1000000 : r;
    const int n = r - 1;
    // With no entries no record was sent, so one notification with an empty payload tells the log
    // page that the query is finished.
    if (n == 0) {
        LogicMsgEnvelope msg = MakeNotify(LOT_Notify_DeviceLog, m.deviceId, 0, MODULE_APPLICATION);
        notify(msg);
    }
    // A full page may have a successor, so the state offers next but no previous. A shorter page
    // sends no state.
    if (n >= kPageEntries) {
        LogicMsgEnvelope state = MakeNotify(LOT_Notify_DeviceLogState, m.deviceId, 0, MODULE_APPLICATION);
        state.msg.channel = 0;
        state.msg.param1 = 1;
        notify(state);
    }
    return 1;
}

int CConfigureMdl::NextDeviceLogPage(const LogicMsgEnvelope& e)
{
    const int deviceId = e.msg.deviceId;
    if (!m_logQueried || m_currentPage < 0)
        return -1;   // nothing to page through yet
    auto sendState = [&](int previous, int next) {
        LogicMsgEnvelope state = MakeNotify(LOT_Notify_DeviceLogState, deviceId, 0, MODULE_APPLICATION);
        state.msg.channel = previous;
        state.msg.param1 = next;
        notify(state);
    };
    // m_lastPage is a page count, not an index, and -1 while the end is unknown. With pages 0 to 2
    // it is 3, and at page 2 the test 2 + 1 >= 3 stops here.
    if (m_lastPage >= 0 && m_currentPage + 1 >= m_lastPage) {
        sendState(m_currentPage > 0 ? 1 : 0, 0);   // already at the last page
        return 1;
    }
    // True when the current page is the newest one read, so the next must come from the device;
    // otherwise it is already stored. fetchLogPage itself moves the current page on this path.
    if (m_pagesFetched == m_currentPage + 1) {
        const int r = fetchLogPage(deviceId, false);
        if (r <= 0)
            return r < -1 ? r + 1000000 : r;
        const int n = r - 1;
        if (n < kPageEntries) {
            // After a full page 0, a second page of 40 entries gives 2 pages fetched, current page
            // 1 and the state 1, 0. An empty second page leaves 1 fetched and current page 0, so
            // the state is 0, 0.
            m_lastPage = m_pagesFetched;
            sendState(m_currentPage > 0 ? 1 : 0, 0);
        } else {
            sendState(1, 1);
        }
        return 1;
    }
    ++m_currentPage;
    sendCachedPage(deviceId, m_currentPage);
    sendState(1, 1);
    // When the stored page is the last one, this second state follows the first and withdraws the
    // offer of a next page.
    if (m_currentPage + 1 == m_lastPage)
        sendState(1, 0);
    return 1;
}

int CConfigureMdl::PrevDeviceLogPage(const LogicMsgEnvelope& e)
{
    if (m_currentPage <= 0)
        return 0;   // nothing before the first page; the request is still answered
    --m_currentPage;
    sendCachedPage(e.msg.deviceId, m_currentPage);
    LogicMsgEnvelope state = MakeNotify(LOT_Notify_DeviceLogState, e.msg.deviceId, 0, MODULE_APPLICATION);
    state.msg.channel = m_currentPage != 0 ? 1 : 0;
    // Next is on after every step back, because the page just left is still in the cache.
    state.msg.param1 = 1;
    notify(state);
    return 1;
}

} // namespace kessa
