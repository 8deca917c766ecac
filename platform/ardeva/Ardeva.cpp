// Ardeva over the device simulator.
#include "Ardeva.h"

#include "DevSim.h"

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <chrono>
#include <condition_variable>
#include <thread>

using devsim::Err;
using devsim::Simulator;

namespace {

// Kept per thread, so Ardeva_GetLastError must be asked on the thread whose call failed. Success
// does not reset it: after a failed login and a good Ardeva_RealPlay it still holds the login's
// code, so it means something only right after a failure.
thread_local int32_t t_lastError = 0;

// State shared by all sessions. mu guards the fields below dispatchMu and is held only briefly.
// Where both locks are needed, dispatchMu is taken first; a reverse order could deadlock with a
// callback in progress. dispatchMu is recursive so that a callback may itself call Ardeva_Cleanup.
struct Globals {
    std::mutex mu;
    // Held while a disconnect or message callback runs, so that the last
    // Cleanup returns only when none runs any more.
    std::recursive_mutex dispatchMu;
    // Counts Ardeva_Init calls not yet matched by Ardeva_Cleanup; the callbacks are dropped when
    // it returns to 0.
    int initCount = 0;
    ArdevaDisconnectCallBack disconnect = nullptr;
    void* disconnectUser = nullptr;
    ArdevaMessCallBack message = nullptr;
    void* messageUser = nullptr;
    int connectWaitMs = 5000;
    int connectTries = 2;
    // The open handles, one set for each kind of stream or upgrade. They let a call refuse a
    // handle of another kind, such as a playback handle given to Ardeva_StopRealPlay.
    std::set<int> live, playbacks, downloads, talks, upgrades;
};

Globals& g()
{
    static Globals* globals = new Globals;   // callbacks may run during exit
    return *globals;
}

Simulator& sim() { return Simulator::instance(); }

// Several simulator errors fold into ARDEVA_ERR_PARAM, so that code alone does not tell a bad
// handle from a short buffer. The return after the switch covers a value outside the enum.
int32_t code(Err e)
{
    switch (e) {
    case Err::Ok: return 0;
    case Err::Unreachable: return ARDEVA_ERR_OFFLINE;
    case Err::NotFound: return ARDEVA_ERR_NOT_FOUND;
    case Err::WrongPassword: return ARDEVA_ERR_PASSWORD;
    case Err::UserNotFound: return ARDEVA_ERR_NO_USER;
    case Err::UserLocked: return ARDEVA_ERR_USER_LOCKED;
    case Err::NoRight: return ARDEVA_ERR_NO_RIGHT;
    case Err::Timeout: return ARDEVA_ERR_TIMEOUT;
    case Err::Busy: return ARDEVA_ERR_BUSY;
    case Err::NotSupported: return ARDEVA_ERR_NOT_SUPPORTED;
    case Err::BadHandle:
    case Err::BadParam:
    case Err::ShortBuffer: return ARDEVA_ERR_PARAM;
    }
    return ARDEVA_ERR_PARAM;
}

// Records a failure and returns the given failure value.
template <typename R>
R fail(int32_t error, R result)
{
    t_lastError = error;
    return result;
}

// The scripted part of every call: journal, delay, injected error.
bool gate(const char* fn, const std::string& args, int timeoutMs = 0, int deviceId = 0)
{
    // Callers pass through here before they check their pointers, so a call with bad arguments is
    // journaled too. An injected error takes precedence over a timeout. Either one leaves its code
    // in t_lastError, and the caller only has to return its own failure value.
    const devsim::Gate gt = sim().enter(fn, args, timeoutMs, deviceId);
    if (gt.error) {
        t_lastError = gt.error;
        return false;
    }
    if (gt.timedOut) {
        t_lastError = ARDEVA_ERR_TIMEOUT;
        return false;
    }
    return true;
}

// The journal text is built before the null checks, and constructing a std::string from a null
// pointer is undefined.
std::string text(const char* s) { return s ? std::string(s) : std::string("(null)"); }

// The link-local IPv6 address of a MAC (modified EUI-64), as a device
// without a configured address reports it.
std::string linkLocal(const std::string& mac)
{
    // Flips bit 1 of the first byte and puts ff and fe in the middle: bytes 00, 11 and 22 become
    // the groups 211 and 22ff, and a fourth byte 33 becomes fe33. A text that does not yield six
    // hex numbers gives an empty string.
    unsigned b[6] = {};
    if (std::sscanf(mac.c_str(), "%x:%x:%x:%x:%x:%x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6)
        return std::string();
    char out[48];
    std::snprintf(out, sizeof out, "fe80::%x:%x:%x:%x", ((b[0] ^ 2u) << 8) | b[1], (b[2] << 8) | 0xffu,
                  0xfe00u | b[3], (b[4] << 8) | b[5]);
    return out;
}

// Copies a text into a fixed field, always terminated.
void put(char* dst, size_t n, const std::string& s)
{
    // Clearing the whole field first leaves no old bytes behind a shorter text. At most n - 1
    // bytes are copied, so ten letters put into a field of 8 keep their first seven. n must be at
    // least 1, or n - 1 wraps round.
    std::memset(dst, 0, n);
    std::memcpy(dst, s.data(), std::min(n - 1, s.size()));
}

// The counterpart of put for incoming records: strnlen stops at the field's end, so a field filled
// to its last byte without a terminator is still read within its bounds.
std::string field(const char* src, size_t n) { return std::string(src, strnlen(src, n)); }

// Reads the fields as local time of this machine, with -1 letting mktime decide about daylight
// saving. Callers run validTime first. That check allows day 31 in every month, and mktime rolls
// such a day over: 31 April becomes 1 May.
int64_t toEpoch(const ARDEVA_TIME& t)
{
    struct tm tmv {};
    tmv.tm_year = t.year - 1900;
    tmv.tm_mon = t.month - 1;
    tmv.tm_mday = t.day;
    tmv.tm_hour = t.hour;
    tmv.tm_min = t.minute;
    tmv.tm_sec = t.second;
    tmv.tm_isdst = -1;
    return int64_t(mktime(&tmv));
}

// The way back from toEpoch, again in local time, with the weekday filled in. localtime_r writes
// into its own buffer here, so threads do not share one.
ARDEVA_TIME fromEpoch(int64_t e)
{
    const time_t tt = time_t(e);
    struct tm tmv {};
    localtime_r(&tt, &tmv);
    ARDEVA_TIME t{};
    t.year = tmv.tm_year + 1900;
    t.month = tmv.tm_mon + 1;
    t.day = tmv.tm_mday;
    t.wday = tmv.tm_wday;
    t.hour = tmv.tm_hour;
    t.minute = tmv.tm_min;
    t.second = tmv.tm_sec;
    return t;
}

// A range check field by field, not a calendar check. Second 60 passes as a leap second. A zeroed
// record fails on its year, which Ardeva_QueryLog uses to recognise an open bound.
bool validTime(const ARDEVA_TIME& t)
{
    return t.year >= 1970 && t.year < 2100 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
           t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 61;
}

// The result is in network byte order, as the records carry it. A text that is no IPv4 address,
// the empty one included, gives 0.
uint32_t ipv4(const std::string& s)
{
    in_addr a{};
    return inet_pton(AF_INET, s.c_str(), &a) == 1 ? a.s_addr : 0;
}

void fillDeviceInfo(const devsim::DeviceView& v, ARDEVA_DEVICEINFO* info)
{
    if (!info)
        return;
    // nLoginFlag is the one field the caller sets before the login, so it is saved across the
    // memset and put back at the end.
    const int32_t flag = info->nLoginFlag;
    std::memset(info, 0, sizeof *info);
    put(info->sSoftWareVersion, sizeof info->sSoftWareVersion, v.profile.firmware);
    put(info->sHardWareVersion, sizeof info->sHardWareVersion, "SIM-HW-1");
    put(info->sDeviceName, sizeof info->sDeviceName, v.profile.name);
    put(info->sSerialNumber, sizeof info->sSerialNumber, v.profile.serial);
    put(info->sMac, sizeof info->sMac, v.profile.mac);
    info->byChanNum = v.profile.analog;
    info->iDigChannel = v.profile.digital;
    info->byAlarmInPortNum = v.profile.alarmIn;
    info->byAlarmOutPortNum = v.profile.alarmOut;
    info->iDevType = v.profile.deviceType;
    info->nTalkInChannel = 1;
    info->nAudioInChannel = 1;
    info->nLoginFlag = flag;
}

// The common path of both login calls: look up the target, pass the gate, check the arguments,
// build the hooks, log in, then fill the outputs. It returns a session handle above 0, or 0 with
// the reason in t_lastError and, when given, in *error.
int32_t doLogin(const char* fn, const char* addr, uint16_t port, const char* user, const char* password,
                ARDEVA_DEVICEINFO* info, int32_t* error, int32_t kind)
{
    int waitMs, tries;
    {
        // The limits are copied and mu is released at once, so a slow login does not hold up other
        // threads that need the lock.
        std::lock_guard<std::mutex> lock(g().mu);
        waitMs = g().connectWaitMs;
        tries = g().connectTries;
    }
    const int32_t flag = info ? info->nLoginFlag : 0;
    devsim::LoginBy by = devsim::LoginBy::Address;
    if (kind == ARDEVA_LOGIN_CLOUD_SN)
        by = devsim::LoginBy::CloudSerial;
    else if (kind == ARDEVA_LOGIN_UUID)
        by = devsim::LoginBy::Uuid;
    // Found before the gate so that a script can act on this one device. Only an address login
    // uses the port; the other kinds treat addr as a key. A null addr names no device and gives 0.
    const int target = !addr ? 0
                       : by == devsim::LoginBy::Address ? sim().findDevice(devsim::Family::Maker, addr, port)
                                                        : sim().findByKey(by, addr);
    // The time allowed covers all tries together: with the defaults, 5000 ms times 2 makes 10000
    // ms. The user name goes into the journal, the password does not.
    const bool ok = gate(fn, devsim::args(text(addr), port, text(user), kind, flag), waitMs * std::max(1, tries),
                         target);
    // Keeps *error and t_lastError equal on each failure below. After a failed gate it is handed
    // t_lastError itself, so that the code also reaches *error.
    auto failWith = [&](int32_t e) {
        if (error)
            *error = e;
        return fail<int32_t>(e, 0);
    };
    if (!ok)
        return failWith(t_lastError);
    if (!addr || !user || !password)
        return failWith(ARDEVA_ERR_PARAM);
    const std::string address = addr;
    devsim::SessionHooks hooks;
    // The hook lives on with the session, so it captures a copy of the address instead of the
    // caller's pointer. It looks the callback up only when it fires; a later Ardeva_Init therefore
    // also changes what existing sessions call.
    hooks.onDisconnect = [address, port](int session) {
        std::lock_guard<std::recursive_mutex> dispatch(g().dispatchMu);
        ArdevaDisconnectCallBack cb;
        void* user;
        {
            // mu is released before the callback runs, because the callback may call functions
            // here that lock mu, and a std::mutex must not be locked twice by one thread.
            // dispatchMu stays held until the callback returns.
            std::lock_guard<std::mutex> lock(g().mu);
            cb = g().disconnect;
            user = g().disconnectUser;
        }
        if (cb) {
            // The callback takes a writable char*, so each call gets its own copy and cannot alter
            // the captured address.
            std::string a = address;
            cb(session, a.data(), port, user);
        }
    };
    hooks.onAlarm = [](int session, const devsim::AlarmEvent& e) {
        std::lock_guard<std::recursive_mutex> dispatch(g().dispatchMu);
        ArdevaMessCallBack cb;
        void* user;
        {
            std::lock_guard<std::mutex> lock(g().mu);
            cb = g().message;
            user = g().messageUser;
        }
        if (!cb)
            return;
        // The words live on this stack frame, so the receiver must copy what it wants to keep. The
        // length passed is in bytes, not in words.
        int32_t words[ARDEVA_ALARM_MSG_WORDS] = {};
        words[ARDEVA_ALARM_CHANNEL] = e.channel;
        words[ARDEVA_ALARM_EVENT] = e.code;
        words[ARDEVA_ALARM_VALUE] = e.value;
        words[ARDEVA_ALARM_YEAR] = e.year;
        words[ARDEVA_ALARM_MONTH] = e.month;
        words[ARDEVA_ALARM_DAY] = e.day;
        words[ARDEVA_ALARM_HOUR] = e.hour;
        words[ARDEVA_ALARM_MINUTE] = e.minute;
        words[ARDEVA_ALARM_SECOND] = e.second;
        cb(session, reinterpret_cast<char*>(words), sizeof words, user);
    };
    devsim::DeviceView view;
    Err err = Err::Ok;
    const int h = sim().login(devsim::Family::Maker, by, address, port, user, password, hooks, &view, &err);
    if (h <= 0)
        return failWith(code(err));
    // Must come before the cloud serial is written, since it clears the record and puts the
    // ordinary serial in.
    fillDeviceInfo(view, info);
    // A device reached through the cloud reports the serial the cloud knows
    // it by, as a real one does.
    if (info && by == devsim::LoginBy::CloudSerial && !view.profile.cloudSerial.empty())
        put(info->sSerialNumber, sizeof info->sSerialNumber, view.profile.cloudSerial);
    if (error)
        *error = 0;
    return h;
}

bool known(const std::set<int>& s, int h)
{
    std::lock_guard<std::mutex> lock(g().mu);
    return s.count(h) != 0;
}

void track(std::set<int>& s, int h)
{
    std::lock_guard<std::mutex> lock(g().mu);
    s.insert(h);
}

// Search and removal happen under one lock, so of two threads closing the same handle only one
// gets true.
bool untrack(std::set<int>& s, int h)
{
    std::lock_guard<std::mutex> lock(g().mu);
    return s.erase(h) != 0;
}

// The Stop* calls of every stream kind: forget the handle, close its stream.
ArdevaBool stopStream(const char* fn, std::set<int>& handles, int32_t h)
{
    if (!gate(fn, devsim::args(h)))
        return 0;
    // The handle is forgotten before the stream is closed. A second stop of the same handle, or a
    // stop through the wrong kind's function, ends here with ARDEVA_ERR_PARAM.
    if (!untrack(handles, h))
        return fail<ArdevaBool>(ARDEVA_ERR_PARAM, 0);
    sim().closeStream(h);   // false when the device already dropped it
    return 1;
}

devsim::FrameSink playSink(ArdevaPlayDataCallBack cb, void* user)
{
    if (!cb)
        return nullptr;
    // The callback gets the simulator's own frame buffer, not a copy; const is cast away only to
    // fit the callback's signature. Any frame that is not audio is reported as video.
    return [cb, user](const devsim::Frame& f) {
        cb(f.stream, f.kind == devsim::Frame::Audio ? ARDEVA_DATA_AUDIO : ARDEVA_DATA_VIDEO,
           const_cast<uint8_t*>(f.data), int32_t(f.size), user);
    };
}

devsim::PositionFn posSink(ArdevaPosCallBack cb, void* user)
{
    if (!cb)
        return nullptr;
    // The callback takes 32-bit numbers while the simulator counts in 64 bits, so larger values
    // are capped: 3000000000 arrives as 2147483647.
    return [cb, user](int id, int64_t total, int64_t done) {
        cb(id, int32_t(std::min<int64_t>(total, INT32_MAX)), int32_t(std::min<int64_t>(done, INT32_MAX)), user);
    };
}

int32_t startUpgrade(const char* fn, int32_t login, const char* file, int32_t type, ArdevaUpgradeCallBack cb,
                     void* user)
{
    if (!gate(fn, devsim::args(login, text(file), type), 0, sim().sessionDevice(login)))
        return 0;
    if (!file)
        return fail<int32_t>(ARDEVA_ERR_PARAM, 0);
    Err e;
    // A report names the upgrade handle, which the simulator gives only on
    // return: a report due meanwhile (a late caller thread) waits for it.
    struct Known {
        std::mutex mu;
        std::condition_variable reportedCv;
        int id = 0;
        bool reported = false;
    };
    // Shared with the report lambda, which may run long after this function has returned and its
    // stack is gone.
    auto known = std::make_shared<Known>();
    // Held across the start, so a report on another thread blocks at its first lock until the id
    // is stored. The simulator must therefore not report on the calling thread inside upgrade(),
    // since that thread would wait for itself.
    std::unique_lock<std::mutex> starting(known->mu);
    const int h = sim().upgrade(login, file, [cb, user, login, known](int64_t total, int64_t sent) {
        int id;
        {
            std::lock_guard<std::mutex> lock(known->mu);
            id = known->id;
        }
        // Called without known->mu, so the callback can close the upgrade or take its time without
        // blocking this lock.
        if (cb)
            cb(login, id, int32_t(std::min<int64_t>(total, INT32_MAX)), int32_t(std::min<int64_t>(sent, INT32_MAX)), user);
        {
            std::lock_guard<std::mutex> lock(known->mu);
            known->reported = true;
        }
        known->reportedCv.notify_all();
    }, &e);
    known->id = h;
    if (h <= 0)
        return fail<int32_t>(code(e), 0);
    track(g().upgrades, h);   // before any report, which may close it
    if (devsim::Simulator::upgradeStartReturnsAfterFirstReport()) {
        // wait_for gives up the lock while it waits, which is what lets the blocked report go on.
        // After ten seconds the handle is returned even if no report has come.
        known->reportedCv.wait_for(starting, std::chrono::seconds(10), [&] { return known->reported; });
    }
    return h;
}

} // namespace

extern "C" {

// Calls nest, and each one replaces the disconnect callback and its user pointer for all sessions.
// The message callback is left as it is.
int32_t Ardeva_Init(ArdevaDisconnectCallBack cbDisConnect, void* dwUser)
{
    gate("Ardeva_Init", devsim::args(reinterpret_cast<void*>(cbDisConnect), dwUser));
    sim();
    std::lock_guard<std::mutex> lock(g().mu);
    ++g().initCount;
    g().disconnect = cbDisConnect;
    g().disconnectUser = dwUser;
    return 1;
}

void Ardeva_Cleanup(void)
{
    gate("Ardeva_Cleanup", "");
    // Waits for a callback running on another thread. When called from within a callback, the
    // recursive lock lets the same thread through.
    std::lock_guard<std::recursive_mutex> dispatch(g().dispatchMu);
    std::lock_guard<std::mutex> lock(g().mu);
    // After two Ardeva_Init calls the first cleanup only counts down, and the second clears the
    // callbacks. A surplus cleanup changes nothing. Sessions and handles are not closed here;
    // their hooks merely find no callback any more.
    if (g().initCount > 0 && --g().initCount == 0) {
        g().disconnect = nullptr;
        g().disconnectUser = nullptr;
        g().message = nullptr;
        g().messageUser = nullptr;
    }
}

void Ardeva_SetMessCallBack(ArdevaMessCallBack cb, void* dwUser)
{
    gate("Ardeva_SetMessCallBack", devsim::args(reinterpret_cast<void*>(cb), dwUser));
    // Takes mu alone, so an alarm hook that has already read the old callback may still call it
    // after this returns. Only Ardeva_Cleanup waits for running callbacks.
    std::lock_guard<std::mutex> lock(g().mu);
    g().message = cb;
    g().messageUser = dwUser;
}

void Ardeva_SetSubDisconnectCallBack(ArdevaDisconnectCallBack cb, void* dwUser)
{
    // Sub-connections are not simulated; the callback never fires.
    gate("Ardeva_SetSubDisconnectCallBack", devsim::args(reinterpret_cast<void*>(cb), dwUser));
}

// Does not pass the gate, so asking for the error neither adds to the journal nor changes the
// error.
int32_t Ardeva_GetLastError(void) { return t_lastError; }

void Ardeva_SetConnectTime(int32_t nWaitTime, int32_t nTryTimes)
{
    gate("Ardeva_SetConnectTime", devsim::args(nWaitTime, nTryTimes));
    std::lock_guard<std::mutex> lock(g().mu);
    // Values below 1 become 1, which keeps the product in doLogin above zero. Logins already under
    // way keep the values they read at their start.
    g().connectWaitMs = std::max(1, nWaitTime);
    g().connectTries = std::max(1, nTryTimes);
}

int32_t Ardeva_Login(const char* sDVRIP, uint16_t wDVRPort, const char* sUserName, const char* sPassword,
                     ARDEVA_DEVICEINFO* lpDeviceInfo, int32_t* error, int32_t socketType)
{
    return doLogin("Ardeva_Login", sDVRIP, wDVRPort, sUserName, sPassword, lpDeviceInfo, error, socketType);
}

// Logs in by address only. Mind the parameter order: error comes before the device record here,
// the reverse of Ardeva_Login.
int32_t Ardeva_LoginEx(const char* sDVRIP, uint16_t wDVRPort, const char* sUserName, const char* sPassword,
                       int32_t* error, int32_t nSpecCap, ARDEVA_DEVICEINFO* lpDeviceInfo)
{
    (void)nSpecCap;
    return doLogin("Ardeva_LoginEx", sDVRIP, wDVRPort, sUserName, sPassword, lpDeviceInfo, error,
                   ARDEVA_LOGIN_ADDRESS);
}

int32_t Ardeva_Logout(int32_t lLoginID)
{
    if (!gate("Ardeva_Logout", devsim::args(lLoginID)))
        return 0;
    // Stream handles opened under this session stay in their sets, so a later Stop call for one of
    // them still finds it and returns 1.
    const Err e = sim().logout(lLoginID);
    return e == Err::Ok ? 1 : fail<int32_t>(code(e), 0);
}

int32_t Ardeva_SetupAlarmChan(int32_t lLoginID)
{
    if (!gate("Ardeva_SetupAlarmChan", devsim::args(lLoginID)))
        return 0;
    // This only switches the delivery on. The alarms go through the hook set at login to whatever
    // callback Ardeva_SetMessCallBack has stored.
    const Err e = sim().setAlarmListening(lLoginID, true);
    return e == Err::Ok ? 1 : fail<int32_t>(code(e), 0);
}

int32_t Ardeva_CloseAlarmChan(int32_t lLoginID)
{
    if (!gate("Ardeva_CloseAlarmChan", devsim::args(lLoginID)))
        return 0;
    const Err e = sim().setAlarmListening(lLoginID, false);
    return e == Err::Ok ? 1 : fail<int32_t>(code(e), 0);
}

int32_t Ardeva_RealPlay(int32_t lLoginID, const ARDEVA_CLIENTINFO* info)
{
    if (!gate("Ardeva_RealPlay", devsim::args(lLoginID, info ? info->nChannel : -1, info ? info->nStream : -1), 0,
              sim().sessionDevice(lLoginID)))
        return 0;
    if (!info)
        return fail<int32_t>(ARDEVA_ERR_PARAM, 0);
    Err e;
    // Opened without a sink; the caller attaches one afterwards with Ardeva_SetRealDataCallBack,
    // using the handle returned here.
    const int h = sim().openLive(lLoginID, info->nChannel, info->nStream, nullptr, &e);
    if (h <= 0)
        return fail<int32_t>(code(e), 0);
    track(g().live, h);
    return h;
}

int32_t Ardeva_SetRealDataCallBack(int32_t lRealHandle, ArdevaRealDataCallBack cb, void* dwUser)
{
    if (!gate("Ardeva_SetRealDataCallBack", devsim::args(lRealHandle, reinterpret_cast<void*>(cb), dwUser)))
        return 0;
    // Accepts live handles only; a playback handle got its callback when it was opened and is
    // refused here.
    if (!known(g().live, lRealHandle))
        return fail<int32_t>(ARDEVA_ERR_PARAM, 0);
    // Stays empty for a null callback, which replaces the sink set before and so detaches the old
    // callback.
    devsim::FrameSink sink;
    if (cb)
        sink = [cb, dwUser](const devsim::Frame& f) {
            cb(f.stream, f.kind == devsim::Frame::Audio ? ARDEVA_DATA_AUDIO : ARDEVA_DATA_VIDEO,
               const_cast<uint8_t*>(f.data), int32_t(f.size), dwUser);
        };
    return sim().setSink(lRealHandle, std::move(sink)) ? 1 : fail<int32_t>(ARDEVA_ERR_PARAM, 0);
}

ArdevaBool Ardeva_StopRealPlay(int32_t lRealHandle, void* hWnd)
{
    (void)hWnd;
    return stopStream("Ardeva_StopRealPlay", g().live, lRealHandle);
}

int32_t Ardeva_MakeKeyFrame(int32_t lLoginID, int32_t nChannel, int32_t nStream)
{
    if (!gate("Ardeva_MakeKeyFrame", devsim::args(lLoginID, nChannel, nStream)))
        return 0;
    const Err e = sim().makeKeyFrame(lLoginID, nChannel, nStream);
    return e == Err::Ok ? 1 : fail<int32_t>(code(e), 0);
}

int32_t Ardeva_GetDevConfig(int32_t lLoginID, uint32_t dwCommand, int32_t nChannel, void* lpOutBuffer,
                            uint32_t dwOutBufferSize, uint32_t* lpBytesReturned, int32_t waittime)
{
    // Cleared ahead of the gate, so each failure leaves a length of 0 rather than an old value.
    if (lpBytesReturned)
        *lpBytesReturned = 0;
    if (!gate("Ardeva_GetDevConfig", devsim::args(lLoginID, dwCommand, nChannel, dwOutBufferSize, waittime), waittime,
              sim().sessionDevice(lLoginID)))
        return t_lastError;
    // The system function record must fit as a whole. For other commands any size above 0 goes on
    // to the simulator, and a short buffer reported from there comes back as ARDEVA_ERR_PARAM too.
    if (!lpOutBuffer || dwOutBufferSize == 0 ||
        (dwCommand == ARDEVA_CMD_SYSTEM_FUNCTION && dwOutBufferSize < sizeof(SDK_SystemFunction)))
        return fail<int32_t>(ARDEVA_ERR_PARAM, ARDEVA_ERR_PARAM);
    size_t n = 0;
    const Err e = sim().getConfig(lLoginID, int(dwCommand), nChannel, static_cast<uint8_t*>(lpOutBuffer),
                                  dwOutBufferSize, &n);
    // The config calls return the error code itself where most others return 0, so a caller must
    // compare with 1 and not test for non-zero.
    if (e != Err::Ok)
        return fail<int32_t>(code(e), code(e));
    if (lpBytesReturned)
        *lpBytesReturned = uint32_t(n);
    return 1;
}

int32_t Ardeva_SetDevConfig(int32_t lLoginID, uint32_t dwCommand, int32_t nChannel, const void* lpInBuffer,
                            uint32_t dwInBufferSize, int32_t waittime)
{
    if (!gate("Ardeva_SetDevConfig", devsim::args(lLoginID, dwCommand, nChannel, dwInBufferSize, waittime), waittime,
              sim().sessionDevice(lLoginID)))
        return t_lastError;
    if (!lpInBuffer || dwInBufferSize == 0)
        return fail<int32_t>(ARDEVA_ERR_PARAM, ARDEVA_ERR_PARAM);
    int answer = 0;
    const Err e = sim().setConfig(lLoginID, int(dwCommand), nChannel, static_cast<const uint8_t*>(lpInBuffer),
                                  dwInBufferSize, &answer);
    // Success returns the answer the simulator filled in, not a fixed 1.
    return e == Err::Ok ? answer : fail<int32_t>(code(e), code(e));
}

ArdevaBool Ardeva_GetDevAbility(int32_t lLoginID, void* pBuf, int32_t nAbilityKind, int32_t waittime)
{
    if (!gate("Ardeva_GetDevAbility", devsim::args(lLoginID, nAbilityKind, waittime), waittime))
        return 0;
    if (!pBuf)
        return fail<ArdevaBool>(ARDEVA_ERR_PARAM, 0);
    // The call has no size parameter, so the caller's buffer must hold at least the 16 bytes
    // stated here.
    const Err e = sim().getAbility(lLoginID, nAbilityKind, static_cast<uint8_t*>(pBuf), 16);
    return e == Err::Ok ? 1 : fail<ArdevaBool>(code(e), 0);
}

int32_t Ardeva_SetNetCommand(int32_t nMode, uint32_t dwCommand, int32_t nChannel, const void* lpInBuffer,
                             uint32_t dwInBufferSize, int32_t waittime)
{
    if (!gate("Ardeva_SetNetCommand", devsim::args(nMode, dwCommand, nChannel, dwInBufferSize, waittime), waittime))
        return t_lastError;
    if (dwCommand != ARDEVA_CMD_NET_CHANGE)
        return fail<int32_t>(ARDEVA_ERR_NOT_SUPPORTED, ARDEVA_ERR_NOT_SUPPORTED);
    if (!lpInBuffer || dwInBufferSize < sizeof(ARDEVA_NET_CONFIG))
        return fail<int32_t>(ARDEVA_ERR_PARAM, ARDEVA_ERR_PARAM);
    ARDEVA_NET_CONFIG rec;
    // Copied out because the caller's buffer need not be aligned for the record.
    std::memcpy(&rec, lpInBuffer, sizeof rec);
    // The reverse of ipv4: takes an address in network byte order, and 0 becomes the text with
    // four zeros.
    auto dotted = [](uint32_t v) {
        char b[INET_ADDRSTRLEN] = {};
        in_addr a{};
        a.s_addr = v;
        inet_ntop(AF_INET, &a, b, sizeof b);
        return std::string(b);
    };
    // No session is involved. The record's MAC selects the device, and the user name and password
    // inside the record stand in for a login.
    const Err e = sim().changeNetwork(field(rec.sMac, sizeof rec.sMac), field(rec.UserName, sizeof rec.UserName),
                                      field(rec.Password, sizeof rec.Password), dotted(rec.HostIP),
                                      dotted(rec.Submask), dotted(rec.GateWay), rec.TCPPort);
    if (e == Err::Ok)
        return 1;
    // A wrong password has its own code for this command, different from the one a login reports.
    const int32_t c = e == Err::WrongPassword ? ARDEVA_ERR_NET_PASSWORD : code(e);
    return fail<int32_t>(c, c);
}

ArdevaBool Ardeva_QueryLog(int32_t lLoginID, const ARDEVA_LOG_QUERY* q, char* pBuffer, int32_t bufSize,
                           int32_t waittime)
{
    if (!gate("Ardeva_QueryLog", devsim::args(lLoginID, q ? q->nType : -1, q ? q->nPosition : -1, bufSize), waittime))
        return 0;
    if (!q || !pBuffer || bufSize < int32_t(sizeof(int32_t)))
        return fail<ArdevaBool>(ARDEVA_ERR_PARAM, 0);
    // The buffer holds a 4-byte count followed by the items. The check above keeps bufSize - 4
    // from going negative, which would turn into a huge size_t. A buffer of exactly 4 bytes is
    // allowed and leaves room for no item.
    const size_t room = std::min<size_t>(ARDEVA_LOG_PAGE_ENTRIES, size_t(bufSize - 4) / sizeof(ARDEVA_LOG_ITEM));
    // A begin or end time that is not valid leaves that side open, so a zeroed query covers the
    // whole log.
    const int64_t begin = validTime(q->stBeginTime) ? toEpoch(q->stBeginTime) : 0;
    const int64_t end = validTime(q->stEndTime) ? toEpoch(q->stEndTime) : INT64_MAX;
    Err e;
    const auto entries = sim().queryLog(lLoginID, q->nType, begin, end, std::max(0, q->nPosition), room, &e);
    if (e != Err::Ok)
        return fail<ArdevaBool>(code(e), 0);
    // Clears the room for a full page, not just for the items found, so unused items read as zero.
    // queryLog was given the same room as its limit, which keeps the copies below inside the
    // buffer.
    std::memset(pBuffer, 0, 4 + room * sizeof(ARDEVA_LOG_ITEM));
    const int32_t count = int32_t(entries.size());
    std::memcpy(pBuffer, &count, 4);
    for (size_t i = 0; i < entries.size(); ++i) {
        ARDEVA_LOG_ITEM item{};
        put(item.sType, sizeof item.sType, entries[i].typeText);
        put(item.sData, sizeof item.sData, entries[i].content);
        item.stTime = fromEpoch(entries[i].time);
        item.nPosition = entries[i].position;
        // Items start 4 bytes into a char buffer and may be misaligned, so each is built locally
        // and copied.
        std::memcpy(pBuffer + 4 + i * sizeof item, &item, sizeof item);
    }
    return 1;
}

int32_t Ardeva_FindFile(int32_t lLoginID, const ARDEVA_FINDINFO* q, ARDEVA_FILE_DATA* out, int32_t lMaxCount,
                        int32_t* findcount, int32_t waittime)
{
    if (findcount)
        *findcount = 0;
    // Success is 1 here, so an injected error that is not negative is turned into -1, or the
    // caller could take it for success.
    if (!gate("Ardeva_FindFile", devsim::args(lLoginID, q ? q->nChannelN0 : -1, q ? q->nFileType : -1, lMaxCount),
              waittime, sim().sessionDevice(lLoginID)))
        return t_lastError < 0 ? t_lastError : -1;
    // lMaxCount is the buffer size in bytes.
    if (!q || !out || !findcount || lMaxCount < int32_t(sizeof(ARDEVA_FILE_DATA)) || !validTime(q->startTime) ||
        !validTime(q->endTime))
        return fail<int32_t>(ARDEVA_ERR_PARAM, ARDEVA_ERR_PARAM);
    // Whole records only: a buffer for three and a half of them takes 3, and the page size caps it
    // further.
    const size_t room = std::min<size_t>(ARDEVA_FIND_PAGE_FILES, size_t(lMaxCount) / sizeof(ARDEVA_FILE_DATA));
    Err e;
    // Finding nothing is no error: the call then returns 1 with *findcount at 0.
    const auto files = sim().findFiles(lLoginID, q->nChannelN0, q->nFileType, toEpoch(q->startTime),
                                       toEpoch(q->endTime), room, &e);
    if (e != Err::Ok)
        return fail<int32_t>(code(e), code(e));
    for (size_t i = 0; i < files.size(); ++i) {
        ARDEVA_FILE_DATA& f = out[i];
        std::memset(&f, 0, sizeof f);
        f.ch = files[i].channel;
        // Rounded down, so 1535 bytes count as 1 and a file under 1024 bytes as 0.
        f.size = int32_t(files[i].size / 1024);   // in KiB, as the maker's records count it
        put(f.sFileName, sizeof f.sFileName, files[i].name);
        f.stBeginTime = fromEpoch(files[i].begin);
        f.stEndTime = fromEpoch(files[i].end);
        // nLast carries the record's type here.
        f.nLast = files[i].type;
    }
    *findcount = int32_t(files.size());
    return 1;
}

int32_t Ardeva_PlayBackByName(int32_t lLoginID, const ARDEVA_FILE_DATA* file, ArdevaPosCallBack cbPos,
                              ArdevaPlayDataCallBack cbData, void* dwDataUser)
{
    if (!gate("Ardeva_PlayBackByName", devsim::args(lLoginID, file ? field(file->sFileName, 108) : "(null)")))
        return 0;
    if (!file)
        return fail<int32_t>(ARDEVA_ERR_PARAM, 0);
    devsim::RecordFile rf;
    int64_t begin, end;
    int channel;
    // A file the device knows by name supplies its own span and channel, whatever times the
    // caller's record holds. An unknown name falls back to those times when both are valid.
    if (sim().fileByName(lLoginID, field(file->sFileName, sizeof file->sFileName), &rf)) {
        begin = rf.begin;
        end = rf.end;
        channel = rf.channel;
    } else if (validTime(file->stBeginTime) && validTime(file->stEndTime)) {
        begin = toEpoch(file->stBeginTime);
        end = toEpoch(file->stEndTime);
        channel = file->ch;
    } else {
        // With no span at all, the code depends on the login: a known session means the file is
        // missing, an unknown one means a bad handle.
        return fail<int32_t>(sim().sessionDevice(lLoginID) ? ARDEVA_ERR_NOT_FOUND : ARDEVA_ERR_PARAM, 0);
    }
    Err e;
    // One user pointer serves both callbacks here; Ardeva_PlayBackByTime takes one for each.
    const int h = sim().openPlayback(lLoginID, channel, begin, end, playSink(cbData, dwDataUser),
                                     posSink(cbPos, dwDataUser), &e);
    if (h <= 0)
        return fail<int32_t>(code(e), 0);
    track(g().playbacks, h);
    return h;
}

int32_t Ardeva_PlayBackByTime(int32_t lLoginID, const ARDEVA_PLAYFILEINFO* span, ArdevaPlayDataCallBack cbData,
                              void* dwDataUser, ArdevaPosCallBack cbPos, void* dwPosUser)
{
    if (!gate("Ardeva_PlayBackByTime", devsim::args(lLoginID, span ? span->nChannel : -1)))
        return 0;
    // Checked before toEpoch, because mktime would turn impossible fields into some other date
    // instead of failing.
    if (!span || !validTime(span->stBeginTime) || !validTime(span->stEndTime))
        return fail<int32_t>(ARDEVA_ERR_PARAM, 0);
    Err e;
    const int h = sim().openPlayback(lLoginID, span->nChannel, toEpoch(span->stBeginTime), toEpoch(span->stEndTime),
                                     playSink(cbData, dwDataUser), posSink(cbPos, dwPosUser), &e);
    if (h <= 0)
        return fail<int32_t>(code(e), 0);
    track(g().playbacks, h);
    return h;
}

ArdevaBool Ardeva_PlayBackControl(int32_t lPlayHandle, int32_t lControlCode, int32_t lCtrlValue)
{
    if (!gate("Ardeva_PlayBackControl", devsim::args(lPlayHandle, lControlCode, lCtrlValue)))
        return 0;
    if (!known(g().playbacks, lPlayHandle))
        return fail<ArdevaBool>(ARDEVA_ERR_PARAM, 0);
    using A = Simulator::PlayAction;
    A a;
    // Translates the public control code into the simulator's action; lCtrlValue is passed on
    // unchanged for each of them. A code without a case is answered as not supported.
    switch (lControlCode) {
    case ARDEVA_PLAY_PAUSE: a = A::Pause; break;
    case ARDEVA_PLAY_RESUME: a = A::Resume; break;
    case ARDEVA_PLAY_SEEK: a = A::Seek; break;
    case ARDEVA_PLAY_SLOW: a = A::Slow; break;
    case ARDEVA_PLAY_FAST: a = A::Fast; break;
    default: return fail<ArdevaBool>(ARDEVA_ERR_NOT_SUPPORTED, 0);
    }
    const Err e = sim().controlPlayback(lPlayHandle, a, lCtrlValue);
    return e == Err::Ok ? 1 : fail<ArdevaBool>(code(e), 0);
}

ArdevaBool Ardeva_StopPlayBack(int32_t lPlayHandle)
{
    return stopStream("Ardeva_StopPlayBack", g().playbacks, lPlayHandle);
}

int32_t Ardeva_GetFileByName(int32_t lLoginID, const ARDEVA_FILE_DATA* file, const char* sSavedFileName,
                             ArdevaPosCallBack cbPos, void* dwDataUser, void* reserved)
{
    (void)reserved;
    if (!gate("Ardeva_GetFileByName", devsim::args(lLoginID, file ? field(file->sFileName, 108) : "(null)",
                                                   text(sSavedFileName))))
        return 0;
    if (!file || !sSavedFileName || !*sSavedFileName)
        return fail<int32_t>(ARDEVA_ERR_PARAM, 0);
    devsim::RecordFile rf;
    // Unlike Ardeva_PlayBackByName, a download has no fallback to the times in the caller's
    // record: the device must know the file.
    if (!sim().fileByName(lLoginID, field(file->sFileName, sizeof file->sFileName), &rf))
        return fail<int32_t>(sim().sessionDevice(lLoginID) ? ARDEVA_ERR_NOT_FOUND : ARDEVA_ERR_PARAM, 0);
    Err e;
    const int h = sim().openDownload(lLoginID, rf.channel, rf.begin, rf.end, sSavedFileName,
                                     posSink(cbPos, dwDataUser), &e);
    if (h <= 0)
        return fail<int32_t>(code(e), 0);
    track(g().downloads, h);
    return h;
}

int32_t Ardeva_GetFileByTime(int32_t lLoginID, ARDEVA_PLAYFILEINFO* span, const char* sSavedFileDIR, int32_t bMerge,
                             ArdevaPosCallBack cbPos, void* dwDataUser, void* reserved)
{
    (void)reserved;
    if (!gate("Ardeva_GetFileByTime", devsim::args(lLoginID, span ? span->nChannel : -1, text(sSavedFileDIR), bMerge)))
        return 0;
    struct stat st {};
    // The target directory must already exist; it is not created here. The && order matters
    // little, but stat must come after the null test on the path.
    if (!span || !sSavedFileDIR || !validTime(span->stBeginTime) || !validTime(span->stEndTime) ||
        stat(sSavedFileDIR, &st) != 0 || !S_ISDIR(st.st_mode))
        return fail<int32_t>(ARDEVA_ERR_PARAM, 0);
    const ARDEVA_TIME& b = span->stBeginTime;
    const ARDEVA_TIME& en = span->stEndTime;
    char name[96];
    // Channels count from 0 in the call and from 1 in the name, so nChannel 0 gives a name that
    // starts with ch01.
    std::snprintf(name, sizeof name, "ch%02d_%04d%02d%02d%02d%02d%02d_%04d%02d%02d%02d%02d%02d.h264",
                  span->nChannel + 1, b.year, b.month, b.day, b.hour, b.minute, b.second, en.year, en.month,
                  en.day, en.hour, en.minute, en.second);
    std::string path = sSavedFileDIR;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    // The path has to fit the caller's field with its terminator, since put would cut it silently.
    // Checked before the download starts, so a refusal leaves nothing running.
    if (path.size() >= sizeof span->sSavedFileName)
        return fail<int32_t>(ARDEVA_ERR_PARAM, 0);
    Err e;
    const int h = sim().openDownload(lLoginID, span->nChannel, toEpoch(b), toEpoch(en), path,
                                     posSink(cbPos, dwDataUser), &e);
    if (h <= 0)
        return fail<int32_t>(code(e), 0);
    // Holds back the return after the download has started, by as many milliseconds as the
    // simulator is set to; 0 skips the pause.
    if (const int ms = devsim::Simulator::downloadStartReturnMs())
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // span is also an output: it tells the caller which file the download writes.
    put(span->sSavedFileName, sizeof span->sSavedFileName, path);
    track(g().downloads, h);
    return h;
}

ArdevaBool Ardeva_StopGetFile(int32_t lFileHandle)
{
    return stopStream("Ardeva_StopGetFile", g().downloads, lFileHandle);
}

ArdevaBool Ardeva_PTZControl(int32_t lLoginID, int32_t nChannelNo, int32_t lPTZCommand, ArdevaBool bStop, int32_t lSpeed)
{
    if (!gate("Ardeva_PTZControl", devsim::args(lLoginID, nChannelNo, lPTZCommand, int(bStop), lSpeed)))
        return 0;
    // This entry takes commands 0 to 13 only. Ardeva_PTZControlEx hands its command on without
    // such a check and leaves the verdict to the simulator.
    if (lPTZCommand < 0 || lPTZCommand > 13)
        return fail<ArdevaBool>(ARDEVA_ERR_PARAM, 0);
    // The speed travels as the first of three parameters, with the other two at 0.
    const Err e = sim().ptz(lLoginID, nChannelNo, lPTZCommand, lSpeed, 0, 0, bStop != 0);
    return e == Err::Ok ? 1 : fail<ArdevaBool>(code(e), 0);
}

ArdevaBool Ardeva_PTZControlRecord(int32_t lLoginID, int32_t nChannelNo, const ARDEVA_PTZ_RECORD* r)
{
    if (!gate("Ardeva_PTZControlRecord", devsim::args(lLoginID, nChannelNo, r ? r->v1 : 0, r ? r->v2 : 0,
                                                      r ? r->v3 : 0, r ? r->stop : 0)))
        return 0;
    if (!r)
        return fail<ArdevaBool>(ARDEVA_ERR_PARAM, 0);
    // The command is fixed at 31, which lies outside the range of Ardeva_PTZControl; the record
    // supplies the three parameters and the stop flag.
    const Err e = sim().ptz(lLoginID, nChannelNo, 31, r->v1, r->v2, r->v3, r->stop != 0);
    return e == Err::Ok ? 1 : fail<ArdevaBool>(code(e), 0);
}

ArdevaBool Ardeva_PTZControlEx(int32_t lLoginID, int32_t nChannelNo, int32_t lPTZCommand, int32_t lParam1,
                               int32_t lParam2, int32_t lParam3, ArdevaBool bStop)
{
    if (!gate("Ardeva_PTZControlEx", devsim::args(lLoginID, nChannelNo, lPTZCommand, lParam1, lParam2, lParam3,
                                                  int(bStop))))
        return 0;
    const Err e = sim().ptz(lLoginID, nChannelNo, lPTZCommand, lParam1, lParam2, lParam3, bStop != 0);
    return e == Err::Ok ? 1 : fail<ArdevaBool>(code(e), 0);
}

int32_t Ardeva_StartVoiceCom(int32_t lLoginID, ArdevaVoiceCallBack pVCb, void* dwDataUser)
{
    if (!gate("Ardeva_StartVoiceCom", devsim::args(lLoginID)))
        return 0;
    Err e;
    // A null callback is accepted: the talk still opens and can send, while incoming sound is
    // dropped.
    const int h = sim().openTalk(lLoginID, [pVCb, dwDataUser](int id, const uint8_t* data, size_t len) {
        if (pVCb)
            pVCb(id, reinterpret_cast<char*>(const_cast<uint8_t*>(data)), int32_t(len), 1, dwDataUser);
    }, &e);
    if (h <= 0)
        return fail<int32_t>(code(e), 0);
    track(g().talks, h);
    return h;
}

ArdevaBool Ardeva_VoiceComSendData(int32_t lVoiceHandle, const char* pSendBuf, int32_t lBufSize)
{
    if (!gate("Ardeva_VoiceComSendData", devsim::args(lVoiceHandle, lBufSize)))
        return 0;
    // A null buffer is allowed only with length 0. The upper limit applies to a single call, so
    // longer sound has to be sent in pieces.
    if (!known(g().talks, lVoiceHandle) || lBufSize < 0 || lBufSize > ARDEVA_TALK_MAX || (!pSendBuf && lBufSize))
        return fail<ArdevaBool>(ARDEVA_ERR_PARAM, 0);
    // Nothing to send counts as success, but only after the handle has been checked.
    if (lBufSize == 0)
        return 1;
    const Err e = sim().sendTalk(lVoiceHandle, reinterpret_cast<const uint8_t*>(pSendBuf), size_t(lBufSize));
    return e == Err::Ok ? 1 : fail<ArdevaBool>(code(e), 0);
}

ArdevaBool Ardeva_StopVoiceCom(int32_t lVoiceHandle)
{
    return stopStream("Ardeva_StopVoiceCom", g().talks, lVoiceHandle);
}

ArdevaBool Ardeva_SetSystemDateTime(int32_t lLoginID, const ARDEVA_TIME* t, void* reserved)
{
    (void)reserved;
    if (!gate("Ardeva_SetSystemDateTime", devsim::args(lLoginID, t ? t->year : 0, t ? t->month : 0, t ? t->day : 0,
                                                       t ? t->hour : 0, t ? t->minute : 0, t ? t->second : 0)))
        return 0;
    if (!t || !validTime(*t))
        return fail<ArdevaBool>(ARDEVA_ERR_PARAM, 0);
    // The fields are taken as local time of this machine, not of the device.
    const Err e = sim().setTime(lLoginID, toEpoch(*t));
    return e == Err::Ok ? 1 : fail<ArdevaBool>(code(e), 0);
}

ArdevaBool Ardeva_ControlDevice(int32_t lLoginID, int32_t type, int32_t waittime)
{
    if (!gate("Ardeva_ControlDevice", devsim::args(lLoginID, type, waittime), waittime))
        return 0;
    // Type 0, a reboot, is the one control supported.
    if (type != 0)
        return fail<ArdevaBool>(ARDEVA_ERR_NOT_SUPPORTED, 0);
    const Err e = sim().reboot(lLoginID);
    return e == Err::Ok ? 1 : fail<ArdevaBool>(code(e), 0);
}

ArdevaBool Ardeva_SearchDevice(char* szBuf, int32_t nBufLen, int32_t* pRetLen, int32_t nSearchTime)
{
    if (pRetLen)
        *pRetLen = 0;
    if (!gate("Ardeva_SearchDevice", devsim::args(nBufLen, nSearchTime), nSearchTime))
        return 0;
    if (!szBuf || !pRetLen || nBufLen < 0)
        return fail<ArdevaBool>(ARDEVA_ERR_PARAM, 0);
    const auto found = sim().search(devsim::Family::Maker);
    // Counts whole records. Devices beyond that are left out without an error, so a full buffer
    // may mean that more were found.
    const size_t room = size_t(nBufLen) / sizeof(ARDEVA_NET_CONFIG);
    size_t n = 0;
    for (; n < found.size() && n < room; ++n) {
        const devsim::DeviceProfile& s = found[n].profile;
        ARDEVA_NET_CONFIG rec{};
        put(rec.HostName, sizeof rec.HostName, s.name);
        rec.HostIP = ipv4(s.address);
        rec.Submask = ipv4(s.mask);
        rec.GateWay = ipv4(s.gateway);
        rec.HttpPort = 80;
        rec.TCPPort = s.port;
        rec.SSLPort = 8443;
        // The UDP port is derived from the TCP port: 5000 gives 5001.
        rec.UDPPort = s.port + 1;
        rec.MaxConn = 10;
        rec.MaxBps = 8192;
        put(rec.sMac, sizeof rec.sMac, s.mac);
        put(rec.sSerialNumber, sizeof rec.sSerialNumber, s.serial);
        // szBuf is a plain char buffer that may be misaligned, so the finished record is copied
        // in. The length reported afterwards is in bytes; the caller divides by the record size to
        // get the count.
        std::memcpy(szBuf + n * sizeof rec, &rec, sizeof rec);
    }
    *pRetLen = int32_t(n * sizeof(ARDEVA_NET_CONFIG));
    return 1;
}

ArdevaBool Ardeva_SearchDeviceEx(int32_t nMaxCount, ArdevaSearchCallBack cb, void* dwUser, int32_t nSearchTime)
{
    if (!gate("Ardeva_SearchDeviceEx", devsim::args(nMaxCount, nSearchTime), nSearchTime))
        return 0;
    if (!cb || nMaxCount < 0)
        return fail<ArdevaBool>(ARDEVA_ERR_PARAM, 0);
    const auto found = sim().search(devsim::Family::Maker);
    // Answers arrive on the SDK's thread while the caller waits.
    std::thread t([&] {
        for (size_t i = 0; i < found.size() && i < size_t(nMaxCount); ++i) {
            const devsim::DeviceProfile& s = found[i].profile;
            ARDEVA_SEARCH_DEVICE_EX rec{};
            put(rec.HostName, sizeof rec.HostName, s.name);
            const uint32_t ip = ipv4(s.address), mask = ipv4(s.mask), gw = ipv4(s.gateway);
            // The numbers are already in network byte order, so the copied bytes stand in the
            // order in which an address is written.
            std::memcpy(rec.HostIP, &ip, 4);
            std::memcpy(rec.Submask, &mask, 4);
            std::memcpy(rec.GateWay, &gw, 4);
            put(rec.sMac, sizeof rec.sMac, s.mac);
            put(rec.sSerialNumber, sizeof rec.sSerialNumber, s.serial);
            rec.TCPPort = s.port;
            rec.HttpPort = 80;
            rec.UDPPort = s.port + 1;
            rec.MaxConn = 10;
            rec.MaxBps = 8192;
            // The extended texts are the device's IPv6 side.
            put(rec.sExtra1, sizeof rec.sExtra1, std::to_string(s.ipv6Prefix));
            put(rec.sExtra2, sizeof rec.sExtra2, s.ipv6Address.empty() ? linkLocal(s.mac) : s.ipv6Address);
            put(rec.sExtra3, sizeof rec.sExtra3, s.ipv6Gateway);
            // rec is rebuilt for each device, so the pointer is valid only during this call.
            cb(&rec, dwUser);
        }
    });
    t.join();
    return 1;
}

int32_t Ardeva_Upgrade(int32_t lLoginID, const char* sFileName, int32_t nType, ArdevaUpgradeCallBack cb, void* dwUser)
{
    return startUpgrade("Ardeva_Upgrade", lLoginID, sFileName, nType, cb, dwUser);
}

// Differs from Ardeva_Upgrade only in the name passed to the gate.
int32_t Ardeva_UpgradeEx(int32_t lLoginID, const char* sFileName, int32_t nType, ArdevaUpgradeCallBack cb, void* dwUser)
{
    return startUpgrade("Ardeva_UpgradeEx", lLoginID, sFileName, nType, cb, dwUser);
}

int32_t Ardeva_GetUpgradeState(int32_t lUpgradechannel)
{
    if (!gate("Ardeva_GetUpgradeState", devsim::args(lUpgradechannel)))
        return 0;
    const int s = sim().upgradeState(lUpgradechannel);
    // A state of 0 from the simulator is treated as a failure, so a caller never gets 0 as a valid
    // state.
    return s ? s : fail<int32_t>(ARDEVA_ERR_PARAM, 0);
}

int32_t Ardeva_CloseUpgradeHandle(int32_t lUpgradeHandle)
{
    if (!gate("Ardeva_CloseUpgradeHandle", devsim::args(lUpgradeHandle)))
        return 0;
    // Works from inside a progress callback as well: startUpgrade tracks the handle before the
    // first report can pass, and it calls back without holding a lock needed here.
    if (!untrack(g().upgrades, lUpgradeHandle))
        return fail<int32_t>(ARDEVA_ERR_PARAM, 0);
    sim().closeUpgrade(lUpgradeHandle);
    return 1;
}

} // extern "C"
