// dhnetsdk over the device simulator: devices of the simulator's DH family.
#include "dhnetsdk.h"

#include "FacadeKit.h"

#include <algorithm>
#include <climits>
#include <cstring>

using namespace facadekit;
using devsim::Err;

namespace {

// Puts a C-style device API on top of the device simulator. A device call first passes gate(),
// then turns its handle back into a login or stream record, hands the work to the simulator
// through the record's session or stream id, and translates the outcome into a return value plus a
// last-error code. This state is shared by all calls: the init count, one handle counter, the
// login and stream tables, the callbacks and the time limits. DhNet_Init has to come first, then a
// login, whose handle opens streams; a stream gets its own handle and remembers its login's.
// Simulator reports travel the other way, through small adapters that put the handle and the
// caller's user pointer into the callback.
struct State {
    InitCount init;
    HandleCounter counter{0x10000};   // every kind of handle shares one range, far above 1
    HandleTable<Login> logins;
    HandleTable<StreamRec> streams;
    CallbackSlot<fDhNetDisconnect> disconnect;
    CallbackSlot<fDhNetDisconnect> reconnect;   // kept; the SDK never re-logs in by itself
    // The time limit of a login is this value times connectTries, so the defaults give 5,000 × 2 =
    // 10,000 ms.
    std::atomic<int> connectMs{5000};
    std::atomic<int> connectTries{2};
    // The limit gate() applies to calls that pass none of their own.
    std::atomic<int> waitMs{5000};
};

// Never destroyed: simulator threads may still report while the process exits.
State& st()
{
    // Initialisation of a function-local static is thread-safe, so the first calls may arrive on
    // several threads at once.
    static State* s = new State;
    return *s;
}

// One value per thread: an error must be read on the thread whose call failed. It is returned by
// reference so that the same function serves for reading and for setting.
uint32_t& lastError()
{
    thread_local uint32_t e = DHNET_NOERROR;
    return e;
}

// Turns a simulator result into this API's last-error code. The switch has no default, so a
// compiler can warn when a new Err value is not listed; such a value would end at the return below
// the switch.
uint32_t code(Err e)
{
    switch (e) {
    case Err::Ok: return DHNET_NOERROR;
    case Err::Unreachable:
    case Err::NotFound:
    case Err::BadHandle: return DHNET_ERR_CONNECT;  // the session went away under a known handle
    case Err::WrongPassword: return DHNET_ERR_PASSWORD;
    case Err::UserNotFound: return DHNET_ERR_USER_NOT_FOUND;
    case Err::UserLocked: return DHNET_ERR_USER_LOCKED;
    case Err::NoRight: return DHNET_ERR_NO_RIGHT;
    case Err::BadParam: return DHNET_ERR_INVALID_PARAM;
    case Err::ShortBuffer: return DHNET_ERR_SHORT_BUFFER;
    case Err::NotSupported: return DHNET_ERR_NOT_SUPPORTED;
    case Err::Timeout: return DHNET_ERR_TIMEOUT;
    case Err::Busy: return DHNET_ERR_BUSY;
    }
    return DHNET_ERR_INVALID_PARAM;
}

// Second translation step, for the separate error word of DhNet_Login. A wrong password goes from
// Err::WrongPassword to DHNET_ERR_PASSWORD in code() and to DHNET_LOGIN_PASSWORD here. Codes
// without a case of their own, DHNET_ERR_CONNECT among them, end as unreachable.
int32_t loginCode(uint32_t err)
{
    switch (err) {
    case DHNET_ERR_PASSWORD: return DHNET_LOGIN_PASSWORD;
    case DHNET_ERR_USER_NOT_FOUND: return DHNET_LOGIN_USER_NOT_FOUND;
    case DHNET_ERR_LOGIN_TIMEOUT:
    case DHNET_ERR_TIMEOUT: return DHNET_LOGIN_TIMEOUT;
    case DHNET_ERR_USER_LOCKED: return DHNET_LOGIN_USER_LOCKED;
    case DHNET_ERR_BLACKLIST: return DHNET_LOGIN_BLACKLIST;
    case DHNET_ERR_BUSY: return DHNET_LOGIN_BUSY;
    case DHNET_ERR_INVALID_PARAM: return DHNET_LOGIN_PARAM;
    case DHNET_ERR_NOT_INIT: return DHNET_LOGIN_NOT_INIT;
    default: return DHNET_LOGIN_UNREACHABLE;
    }
}

// Gives the shared facade helpers this API's error slot, its translation and its two codes for
// "not initialised" and "bad handle", so that they report failures in its terms.
const ErrorStyle kStyle{lastError, code, DHNET_ERR_NOT_INIT, DHNET_ERR_INVALID_HANDLE};

bool fail(uint32_t err) { return facadekit::fail(kStyle, err); }

// Clears the thread's error, so that after a successful call DhNet_GetLastError does not report an
// older failure.
bool ok()
{
    lastError() = DHNET_NOERROR;
    return true;
}

// Calls without a time-out of their own wait the network parameters' wait time.
bool gate(const char* fn, const std::string& args, int timeoutMs = -1, uint32_t timeoutError = DHNET_ERR_TIMEOUT,
          int deviceId = 0)
{
    // A negative time-out stands for "use the configured wait"; zero is passed on as zero. Callers
    // that accept an optional wait therefore turn a non-positive one into -1 first.
    return facadekit::gate(kStyle, st().init, fn, args, timeoutMs < 0 ? st().waitMs.load() : timeoutMs,
                           timeoutError, deviceId);
}

// Callers return 0 at once on a null result and set no error themselves, so the error must already
// be in place by then.
std::shared_ptr<Login> use(int32_t loginHandle) { return facadekit::use(kStyle, st().logins, loginHandle); }

// The login, with a channel of it checked.
std::shared_ptr<Login> useChannel(int32_t loginHandle, int32_t channel)
{
    // Channels count from 0: a login with 4 channels accepts 0 to 3. The range is tested only when
    // the login was found, so a bad handle keeps its own error and is not reported as a bad
    // channel.
    auto lg = use(loginHandle);
    if (lg && (channel < 0 || channel >= lg->channels())) {
        fail(DHNET_ERR_CHANNEL);
        return nullptr;
    }
    return lg;
}

// Ends a call whose simulator result is its whole answer: sets or clears the thread's error and
// gives the matching return value.
uint8_t result(Err e) { return e == Err::Ok ? ok() : fail(code(e)); }

// A null time becomes -1. Callers treat every negative result as an invalid parameter, so they
// need no null check of their own.
int64_t epochOf(const DHNET_TIME* t)
{
    return t ? localEpoch(t->year, t->month, t->day, t->hour, t->minute, t->second) : -1;
}

// Counterpart of epochOf(), also in local time, so a time given out by a record query can be
// handed back and compared as epoch seconds.
DHNET_TIME timeOf(int64_t epoch)
{
    DHNET_TIME t{};
    localFields(epoch, &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second);
    return t;
}

// The simulator counts in 64 bits, the callbacks in 32. Values beyond the range stick to its end
// instead of wrapping: 3,000,000,000 becomes 2,147,483,647.
int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Without a callback the result is an empty function, not one that calls null. The user pointer is
// captured as it is, so what it points to must outlive the stream's reports.
devsim::PositionFn positionFn(int32_t handle, fDhNetPosCallBack position, void* user)
{
    if (!position)
        return nullptr;
    // The simulator's own first argument is dropped and the API handle passed in its place. Any
    // negative progress is folded into the single value -1, while the total is only clamped.
    return [handle, position, user](int, int64_t total, int64_t done) {
        position(handle, clamp32(total), done < 0 ? -1 : clamp32(done), user);
    };
}

devsim::FrameSink dataFn(int32_t handle, fDhNetDataCallBack data, void* user)
{
    if (!data)
        return nullptr;
    // The callback gets the frame's own memory, not a copy; the cast only fits its non-const
    // parameter.
    return [handle, data, user](const devsim::Frame& f) {
        data(handle, DHNET_DATA_STREAM, const_cast<uint8_t*>(f.data), int32_t(f.size), user);
    };
}

// Enters a started simulator stream under a new handle; 0 when it did not start.
int32_t addStream(int32_t handle, int32_t login, StreamRec::Kind kind, int simId, Err e)
{
    // The error in e matters only here, when there is no stream id. The comma expression records
    // the error and still yields 0 as the handle. The handle number drawn by the caller is then
    // simply not used again.
    if (simId <= 0)
        return fail(code(e)), 0;
    auto rec = std::make_shared<StreamRec>();
    rec->handle = handle;
    rec->login = login;
    rec->kind = kind;
    rec->simId = simId;
    st().streams.put(handle, rec);
    ok();
    return handle;
}

// The stream behind a handle when it is of the kind asked for.
std::shared_ptr<StreamRec> streamOf(int32_t handle, StreamRec::Kind kind)
{
    // All kinds of stream share one table, so a handle can exist and still be the wrong one: a
    // download handle given to DhNet_StopPlayBack is refused as invalid.
    auto rec = st().streams.get(handle);
    if (!rec || rec->kind != kind) {
        fail(DHNET_ERR_INVALID_HANDLE);
        return nullptr;
    }
    return rec;
}

uint8_t stopStream(const char* fn, int32_t handle, StreamRec::Kind kind)
{
    if (!gate(fn, devsim::args(handle)))
        return 0;
    // The kind is checked before anything is removed, so a stop call of the wrong kind leaves the
    // stream in the table.
    if (!streamOf(handle, kind))
        return 0;
    // Taking the record out decides which caller closes the stream: when two threads stop the same
    // handle, the one that gets the record goes on and the other reports an invalid handle.
    auto rec = st().streams.take(handle);
    if (!rec)  // stopped by another thread meanwhile
        return fail(DHNET_ERR_INVALID_HANDLE);
    devsim::Simulator::instance().closeStream(rec->simId);
    return ok();
}

uint8_t playControl(const char* fn, int32_t handle, devsim::Simulator::PlayAction action, int value)
{
    if (!gate(fn, devsim::args(handle, value)))
        return 0;
    // Only playback streams can be paused, resumed or moved; live and download handles fail here.
    auto rec = streamOf(handle, StreamRec::Playback);
    if (!rec)
        return 0;
    return result(devsim::Simulator::instance().controlPlayback(rec->simId, action, value));
}

// Shared by starting and stopping alarm listening, which differ only in the flag and the name
// passed to gate().
uint8_t listen(const char* fn, int32_t loginHandle, bool on)
{
    if (!gate(fn, devsim::args(loginHandle)))
        return 0;
    auto lg = use(loginHandle);
    return lg ? result(devsim::Simulator::instance().setAlarmListening(lg->session, on)) : 0;
}

} // namespace

DHNET_API uint8_t DhNet_Init(fDhNetDisconnect disconnect, void* user)
{
    // Uses enter() and not gate(), because gate() is given the init count, which is not yet up on
    // the first call.
    enter("DhNet_Init", devsim::args(disconnect != nullptr), 0);
    st().init.up();
    // Each call replaces the callback and user pointer of the one before, also when the API is
    // already initialised.
    st().disconnect.set(disconnect, user);
    return ok();
}

DHNET_API void DhNet_Cleanup(void)
{
    enter("DhNet_Cleanup", "", 0);
    // While down() reports false, logins, streams and callbacks all stay as they are.
    if (!st().init.down())
        return;
    // Logins and streams are shut down before the callback slots are emptied. The disconnect
    // slot's mutex goes along, the same one that login and logout are given.
    shutdown(st().logins, st().streams, st().disconnect.mutex());
    st().disconnect.set(nullptr, nullptr);
    st().reconnect.set(nullptr, nullptr);
}

DHNET_API void DhNet_SetAutoReconnect(fDhNetDisconnect reconnect, void* user)
{
    enter("DhNet_SetAutoReconnect", devsim::args(reconnect != nullptr), 0);
    st().reconnect.set(reconnect, user);
}

DHNET_API void DhNet_SetConnectTime(int32_t waitMs, int32_t tries)
{
    enter("DhNet_SetConnectTime", devsim::args(waitMs, tries), 0);
    // A value of zero or less leaves the setting as it was, and each of the two is judged alone.
    // Tries are capped at 10: (3000, 20) gives logins a limit of 3,000 × 10 = 30,000 ms.
    if (waitMs > 0)
        st().connectMs = waitMs;
    if (tries > 0)
        st().connectTries = std::min(tries, 10);
}

DHNET_API void DhNet_SetNetworkParam(const DHNET_NETWORK_PARAM* param)
{
    enter("DhNet_SetNetworkParam",
          param ? devsim::args(param->waitMs, param->connectMs, param->connectTries, param->subConnectGapMs)
                : std::string("(null)"),
          0);
    if (!param)
        return;
    // waitMs changes the default limit of gate(), the two connect values that of logins. Fields
    // that are zero or negative keep the earlier setting, so a partly filled structure changes
    // only what it names.
    if (param->waitMs > 0)
        st().waitMs = param->waitMs;
    if (param->connectMs > 0)
        st().connectMs = param->connectMs;
    if (param->connectTries > 0)
        st().connectTries = std::min(param->connectTries, 10);
}

DHNET_API uint32_t DhNet_GetLastError(void) { return lastError(); }

DHNET_API int32_t DhNet_Login(const char* address, uint16_t port, const char* user, const char* password,
                              DHNET_DEVICE_INFO* info, int32_t* error)
{
    int32_t dummy = 0;
    // Binding to a local when the caller passes no error pointer lets every path below write err
    // without a test.
    int32_t& err = error ? *error : dummy;
    err = DHNET_LOGIN_OK;
    if (!gate("DhNet_Login", devsim::args(text(address), port, text(user)), st().connectMs * st().connectTries,
              DHNET_ERR_LOGIN_TIMEOUT, facadekit::deviceAt(devsim::Family::DhNet, address, port))) {
        // gate() leaves its reason in the thread's error, for example a login time-out; it is
        // translated so that both error channels agree.
        err = loginCode(lastError());
        return 0;
    }
    if (!address || !user || !password || port == 0) {
        fail(DHNET_ERR_INVALID_PARAM);
        err = DHNET_LOGIN_PARAM;
        return 0;
    }
    // Drawn before the login is attempted because the login record is created with it, and the
    // disconnect callback reports that handle. A failed login uses up its number.
    const int32_t handle = st().counter.take();
    Err e = Err::Ok;
    auto lg = loginByAddress(devsim::Family::DhNet, handle, address, port, user, password, st().disconnect.mutex(),
                             [](Login& r) { st().disconnect.call(r.handle, r.address.c_str(), int32_t(r.port)); },
                             &e);
    if (!lg) {
        fail(code(e));
        err = loginCode(lastError());
        return 0;
    }
    st().logins.put(handle, lg);
    // Filled only after a successful login; on failure the caller's structure stays untouched. It
    // is zeroed first so that fields not set below read as 0.
    if (info) {
        const devsim::DeviceProfile& s = lg->view.profile;
        std::memset(info, 0, sizeof *info);
        copyText(info->serialNumber, sizeof info->serialNumber, s.serial);
        info->deviceType = s.deviceType;
        info->channelCount = lg->channels();
        info->alarmInCount = s.alarmIn;
        info->alarmOutCount = s.alarmOut;
        info->diskCount = 1;
    }
    ok();
    return handle;
}

DHNET_API uint8_t DhNet_Logout(int32_t loginHandle)
{
    if (!gate("DhNet_Logout", devsim::args(loginHandle)))
        return 0;
    // The stream table goes along with the login table, since streams are recorded under the
    // handle of their login.
    if (!logout(st().logins, st().streams, loginHandle, st().disconnect.mutex()))
        return fail(DHNET_ERR_INVALID_HANDLE);
    return ok();
}

DHNET_API uint8_t DhNet_SetDeviceTime(int32_t loginHandle, const DHNET_TIME* time, int32_t reserved)
{
    if (!gate("DhNet_SetDeviceTime", devsim::args(loginHandle, reserved)))
        return 0;
    auto lg = use(loginHandle);
    if (!lg)
        return 0;
    const int64_t t = epochOf(time);
    if (t < 0)
        return fail(DHNET_ERR_INVALID_PARAM);
    return result(devsim::Simulator::instance().setTime(lg->session, t));
}

DHNET_API int32_t DhNet_RealPlay(int32_t loginHandle, int32_t channel, intptr_t window, int32_t kind)
{
    if (!gate("DhNet_RealPlay", devsim::args(loginHandle, channel, window, kind)))
        return 0;
    auto lg = useChannel(loginHandle, channel);
    if (!lg)
        return 0;
    // Both the default and the main type open stream 0, the sub type stream 1; other types are
    // refused before the simulator is asked.
    int stream;
    switch (kind) {
    case DHNET_RTYPE_DEFAULT:
    case DHNET_RTYPE_MAIN: stream = 0; break;
    case DHNET_RTYPE_SUB: stream = 1; break;
    default: return fail(DHNET_ERR_INVALID_PARAM), 0;
    }
    Err e = Err::Ok;
    // No data flows until a data callback is set.
    const int simId = devsim::Simulator::instance().openLive(lg->session, channel, stream, nullptr, &e);
    // The handle can be drawn after opening because the stream starts without a sink and no
    // callback needs it yet. Playback and download have to draw theirs first.
    return addStream(st().counter.take(), loginHandle, StreamRec::Live, simId, e);
}

DHNET_API uint8_t DhNet_SetRealDataCallBack(int32_t realHandle, fDhNetDataCallBack callback, void* user)
{
    if (!gate("DhNet_SetRealDataCallBack", devsim::args(realHandle, callback != nullptr)))
        return 0;
    auto rec = streamOf(realHandle, StreamRec::Live);
    if (!rec)
        return 0;
    // A null callback becomes an empty sink, the same state in which DhNet_RealPlay leaves the
    // stream.
    if (!devsim::Simulator::instance().setSink(rec->simId, dataFn(realHandle, callback, user)))
        return fail(DHNET_ERR_CONNECT);  // the device dropped the stream
    return ok();
}

DHNET_API uint8_t DhNet_StopRealPlay(int32_t realHandle)
{
    return stopStream("DhNet_StopRealPlay", realHandle, StreamRec::Live);
}

DHNET_API uint8_t DhNet_MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream)
{
    if (!gate("DhNet_MakeKeyFrame", devsim::args(loginHandle, channel, stream)))
        return 0;
    auto lg = useChannel(loginHandle, channel);
    if (!lg)
        return 0;
    if (stream < 0 || stream > 1)
        return fail(DHNET_ERR_INVALID_PARAM);
    return result(devsim::Simulator::instance().makeKeyFrame(lg->session, channel, stream));
}

DHNET_API uint8_t DhNet_PTZControl(int32_t loginHandle, int32_t channel, int32_t command, int32_t v1, uint8_t stop)
{
    if (!gate("DhNet_PTZControl", devsim::args(loginHandle, channel, command, v1, int(stop))))
        return 0;
    auto lg = useChannel(loginHandle, channel);
    if (!lg)
        return 0;
    // The commands are checked as one continuous range, so a command added outside these two ends
    // is refused until the test is widened.
    if (command < DHNET_PTZ_UP || command > DHNET_PTZ_IRIS_CLOSE)
        return fail(DHNET_ERR_NOT_SUPPORTED);
    return result(devsim::Simulator::instance().ptz(lg->session, channel, command, v1, 0, 0, stop != 0));
}

DHNET_API uint8_t DhNet_QueryRecordFile(int32_t loginHandle, int32_t channel, int32_t recordType,
                                        const DHNET_TIME* begin, const DHNET_TIME* end, const char* cardId,
                                        DHNET_RECORDFILE_INFO* buffer, int32_t maxBytes, int32_t* count,
                                        int32_t waitMs, uint8_t byTime)
{
    // Cleared before any check, so a caller that overlooks a failure reads no entries.
    if (count)
        *count = 0;
    if (!gate("DhNet_QueryRecordFile", devsim::args(loginHandle, channel, recordType, maxBytes, waitMs, int(byTime)),
              waitMs > 0 ? waitMs : -1))
        return 0;
    (void)cardId;
    auto lg = useChannel(loginHandle, channel);
    if (!lg)
        return 0;
    const int64_t b = epochOf(begin), e = epochOf(end);
    // An end equal to the begin is allowed: with both at 100, the search covers the seconds from
    // 100 up to, but not including, 101.
    if (!buffer || !count || b < 0 || e < b || recordType < DHNET_RECORD_ALL || recordType > DHNET_RECORD_MANUAL)
        return fail(DHNET_ERR_INVALID_PARAM);
    // The size comes in bytes and is rounded down to whole entries; a remainder too small for one
    // stays unused. A size of zero or less gives capacity 0 and so a short-buffer error.
    const size_t capacity = maxBytes > 0 ? size_t(maxBytes) / sizeof(DHNET_RECORDFILE_INFO) : 0;
    if (capacity == 0)
        return fail(DHNET_ERR_SHORT_BUFFER);
    Err err = Err::Ok;
    // The span's end second is part of it.
    const auto files = devsim::Simulator::instance().findFiles(lg->session, channel, recordType, b, e + 1, capacity,
                                                               &err);
    if (err != Err::Ok)
        return fail(code(err));
    // The loop has no bound of its own: it relies on findFiles() returning no more than the
    // capacity passed to it.
    for (size_t i = 0; i < files.size(); ++i) {
        const devsim::RecordFile& f = files[i];
        DHNET_RECORDFILE_INFO& r = buffer[i];
        std::memset(&r, 0, sizeof r);
        r.channel = f.channel;
        r.size = f.size;
        copyText(r.fileName, sizeof r.fileName, f.name);
        r.begin = timeOf(f.begin);
        r.end = timeOf(f.end);
        r.driveNo = 0;
        // DhNet_DownloadByRecordFile finds the file again by this word, so the two functions must
        // change together.
        r.startCluster = uint32_t(f.begin);  // where the file starts on the disk: its begin second
        r.partition = 0;
        r.recordType = uint32_t(f.type);
        r.importance = 0;
    }
    *count = int32_t(files.size());
    return ok();
}

DHNET_API int32_t DhNet_PlayBackByTime(int32_t loginHandle, int32_t channel, const DHNET_TIME* begin,
                                       const DHNET_TIME* end, intptr_t window, fDhNetPosCallBack position,
                                       void* positionUser, fDhNetDataCallBack data, void* dataUser)
{
    if (!gate("DhNet_PlayBackByTime", devsim::args(loginHandle, channel, window)))
        return 0;
    auto lg = useChannel(loginHandle, channel);
    if (!lg)
        return 0;
    const int64_t b = epochOf(begin), e = epochOf(end);
    // Unlike a record query, playback needs an end later than its begin; an empty span is refused.
    if (b < 0 || e <= b)
        return fail(DHNET_ERR_INVALID_PARAM), 0;
    // Needed before opening, because the data and position adapters carry the handle into
    // callbacks that the stream may trigger as soon as it runs.
    const int32_t handle = st().counter.take();
    Err err = Err::Ok;
    const int simId = devsim::Simulator::instance().openPlayback(lg->session, channel, b, e,
                                                                 dataFn(handle, data, dataUser),
                                                                 positionFn(handle, position, positionUser), &err);
    return addStream(handle, loginHandle, StreamRec::Playback, simId, err);
}

DHNET_API int32_t DhNet_DownloadByRecordFile(int32_t loginHandle, const DHNET_RECORDFILE_INFO* file,
                                             const char* savedFile, fDhNetPosCallBack position, void* user)
{
    if (!gate("DhNet_DownloadByRecordFile", devsim::args(loginHandle, file ? file->channel : -1, text(savedFile))))
        return 0;
    // Checked before the channel is read from the structure below; an empty file name counts as
    // missing.
    if (!file || !savedFile || !*savedFile)
        return fail(DHNET_ERR_INVALID_PARAM), 0;
    auto lg = useChannel(loginHandle, file->channel);
    if (!lg)
        return 0;
    // The location words find the file; the times must agree with them.
    const int64_t start = int64_t(file->startCluster);
    Err err = Err::Ok;
    auto& sim = devsim::Simulator::instance();
    // Looks at the single second in which the file should begin, for at most one file of the
    // channel.
    const auto hit = sim.findFiles(lg->session, file->channel, 0, start, start + 1, 1, &err);
    if (err != Err::Ok)
        return fail(code(err)), 0;
    // A hit alone is not enough. With a start of 1,000, a returned file that began at 990 is
    // refused, and so is a structure whose begin time does not convert back to 1,000.
    if (hit.empty() || hit[0].begin != start || epochOf(&file->begin) != start)
        return fail(DHNET_ERR_NO_FILE), 0;
    const int32_t handle = st().counter.take();
    // The span comes from the file just found, not from the caller's structure, whose end time is
    // not consulted.
    const int simId = sim.openDownload(lg->session, file->channel, hit[0].begin, hit[0].end, savedFile,
                                       positionFn(handle, position, user), &err);
    return addStream(handle, loginHandle, StreamRec::Download, simId, err);
}

DHNET_API uint8_t DhNet_PausePlayBack(int32_t playHandle, uint8_t pause)
{
    return playControl("DhNet_PausePlayBack", playHandle,
                       pause ? devsim::Simulator::PlayAction::Pause : devsim::Simulator::PlayAction::Resume, 0);
}

DHNET_API uint8_t DhNet_SeekPlayBack(int32_t playHandle, int32_t offsetSeconds)
{
    // Refused before the handle is looked at, so a negative offset gives the parameter error even
    // with an unknown handle. This path skips playControl() and its gate, hence the separate
    // enter().
    if (offsetSeconds < 0) {
        enter("DhNet_SeekPlayBack", devsim::args(playHandle, offsetSeconds), 0);
        return fail(DHNET_ERR_INVALID_PARAM);
    }
    return playControl("DhNet_SeekPlayBack", playHandle, devsim::Simulator::PlayAction::Seek, offsetSeconds);
}

DHNET_API uint8_t DhNet_StopPlayBack(int32_t playHandle)
{
    return stopStream("DhNet_StopPlayBack", playHandle, StreamRec::Playback);
}

DHNET_API uint8_t DhNet_StopDownload(int32_t downloadHandle)
{
    return stopStream("DhNet_StopDownload", downloadHandle, StreamRec::Download);
}

DHNET_API uint8_t DhNet_SearchDevices(char* buffer, int32_t bufferSize, int32_t* returnedBytes, int32_t waitMs)
{
    // Cleared first, as a failed search must not leave an old size behind. On success it holds
    // bytes, not a number of devices.
    if (returnedBytes)
        *returnedBytes = 0;
    if (!gate("DhNet_SearchDevices", devsim::args(bufferSize, waitMs), waitMs > 0 ? waitMs : -1))
        return 0;
    if (!buffer || !returnedBytes || bufferSize < 0)
        return fail(DHNET_ERR_INVALID_PARAM);
    const size_t capacity = size_t(bufferSize) / sizeof(DHNET_SEARCH_INFO);
    if (capacity == 0)
        return fail(DHNET_ERR_SHORT_BUFFER);
    const auto found = devsim::Simulator::instance().search(devsim::Family::DhNet);
    // Devices beyond the buffer's capacity are left out and the call still succeeds; the caller
    // sees only the bytes written.
    const size_t n = std::min(found.size(), capacity);
    for (size_t i = 0; i < n; ++i) {
        const devsim::DeviceProfile& s = found[i].profile;
        // Built in an aligned, zeroed local and then copied as bytes, since writing through a cast
        // buffer pointer would need alignment.
        DHNET_SEARCH_INFO r{};
        copyText(r.address, sizeof r.address, s.address);
        copyText(r.mask, sizeof r.mask, s.mask);
        copyText(r.gateway, sizeof r.gateway, s.gateway);
        copyText(r.mac, sizeof r.mac, s.mac);
        r.port = s.port;
        r.httpPort = 80;
        // The type is derived from the channel count: two or more channels make a recorder,
        // otherwise a camera.
        copyText(r.deviceType, sizeof r.deviceType, s.channels.size() > 1 ? "NVR" : "IPC");
        copyText(r.serial, sizeof r.serial, s.serial);
        r.channels = int32_t(s.channels.size());
        std::memcpy(buffer + i * sizeof r, &r, sizeof r);  // the caller's buffer need not be aligned
    }
    *returnedBytes = int32_t(n * sizeof(DHNET_SEARCH_INFO));
    return ok();
}

DHNET_API uint8_t DhNet_StartListen(int32_t loginHandle) { return listen("DhNet_StartListen", loginHandle, true); }
DHNET_API uint8_t DhNet_StopListen(int32_t loginHandle) { return listen("DhNet_StopListen", loginHandle, false); }

// Answers with the simulator's result for the reboot request; the login is not removed from the
// table here.
DHNET_API uint8_t DhNet_RebootDev(int32_t loginHandle)
{
    if (!gate("DhNet_RebootDev", devsim::args(loginHandle)))
        return 0;
    auto lg = use(loginHandle);
    return lg ? result(devsim::Simulator::instance().reboot(lg->session)) : 0;
}
