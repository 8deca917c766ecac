// Sentra over the device simulator: ONVIF devices of the simulator's ONVIF family.
#include "Sentra.h"

#include "FacadeKit.h"

#include <algorithm>
#include <cstring>

using namespace facadekit;
using devsim::Err;

namespace {

// Answer wait of the calls that take no time-out of their own.
constexpr int kCommandWaitMs = 5000;

// What the library keeps between calls, shared by all its functions through st().
struct State {
    InitCount init;
    HandleCounter counter{1};   // login and real-play handles share one range
    HandleTable<Login> logins;
    HandleTable<StreamRec> streams;
    CallbackSlot<SentraDisconnectCallBack> disconnect;
    // Wait for one attempt; Sentra_Login multiplies it by connectTries. Both are atomic, so one
    // thread may set them while another logs in.
    std::atomic<int> connectWaitMs{5000};
    std::atomic<int> connectTries{1};
};

// Never destroyed: simulator threads may still report while the process exits.
State& st()
{
    static State* s = new State;
    return *s;
}

int32_t code(Err e)
{
    // There is no default label, so a compiler can warn when a new Err value has no case; a value
    // outside the enumeration falls through to the general error.
    switch (e) {
    case Err::Ok: return SENTRA_OK;
    case Err::Unreachable:
    case Err::NotFound:
    case Err::BadHandle: return SENTRA_ERR_CONNECT;  // the session went away under a known handle
    case Err::WrongPassword: return SENTRA_ERR_AUTH;
    case Err::UserNotFound: return SENTRA_ERR_USER_NOT_FOUND;
    case Err::UserLocked: return SENTRA_ERR_USER_LOCKED;
    case Err::NoRight: return SENTRA_ERR_NO_RIGHT;
    case Err::BadParam: return SENTRA_ERR_PARAM;
    case Err::ShortBuffer: return SENTRA_ERR_SHORT_BUFFER;
    case Err::NotSupported: return SENTRA_ERR_NOT_SUPPORTED;
    case Err::Timeout: return SENTRA_ERR_TIMEOUT;
    case Err::Busy: return SENTRA_ERR_BUSY;
    }
    return SENTRA_ERR_GENERAL;
}

// Scripted fault of the call, or SENTRA_OK.
int32_t gate(const char* fn, const std::string& args, int timeoutMs = kCommandWaitMs, int deviceId = 0)
{
    // A scripted error is already one of the library's own codes and is returned as it stands,
    // without passing through code(). It takes precedence over a time-out.
    const devsim::Gate g = enter(fn, args, timeoutMs, deviceId);
    if (g.error)
        return g.error;
    return g.timedOut ? SENTRA_ERR_TIMEOUT : SENTRA_OK;
}

// The login behind a handle, checked as usable; null with *err set otherwise.
std::shared_ptr<Login> use(int32_t handle, int32_t* err)
{
    // The order decides which error a caller sees: not initialised, then unknown handle, then a
    // device that is gone.
    if (!st().init.active()) {
        *err = SENTRA_ERR_NOT_INIT;
        return nullptr;
    }
    auto lg = st().logins.get(handle);
    if (!lg) {
        *err = SENTRA_ERR_HANDLE;
        return nullptr;
    }
    const Err e = alive(*lg);
    if (e != Err::Ok) {
        *err = code(e);
        return nullptr;
    }
    *err = SENTRA_OK;
    // The shared pointer keeps the login's record alive for the rest of the call, even if another
    // thread logs out meanwhile.
    return lg;
}

// The scripted fault of a call on a login, then the login checked as usable.
std::shared_ptr<Login> useFor(const char* fn, const std::string& args, int32_t handle, int32_t* err)
{
    *err = gate(fn, args);
    // The gate comes first, so a scripted fault is reported even for a bad handle or before
    // Sentra_Init.
    return *err == SENTRA_OK ? use(handle, err) : nullptr;
}

int deviceKind(const devsim::DeviceView& v)
{
    // The channel count outranks the device type: a device with four channels is a recorder even
    // when its type is 2.
    if (v.profile.channels.size() > 1)
        return SENTRA_KIND_RECORDER;
    return v.profile.deviceType == 2 ? SENTRA_KIND_PTZ_CAMERA : SENTRA_KIND_CAMERA;
}

// The library numbers a few PTZ commands differently from the device.
int devicePtzCommand(int command)
{
    switch (command) {
    case SENTRA_PTZ_ZOOM_OUT: return 9;
    case SENTRA_PTZ_ZOOM_IN: return 8;
    case SENTRA_PTZ_AUX_ON: return 15;
    case SENTRA_PTZ_AUX_OFF: return 16;
    case SENTRA_PTZ_PRESET_SET: return 17;
    case SENTRA_PTZ_PRESET_CLEAR: return 18;
    // The device takes 18 as preset clear, so a caller's own 18 must stop here or it would clear a
    // preset.
    case 18: return -1;  // no library command
    default: return command;
    }
}

int32_t putRecord(const void* rec, int32_t size, void* buffer, int32_t length, int32_t* returned)
{
    // The full size is reported even when the buffer is too short, so a caller can pass a small
    // length, read the size needed and call again. The record is copied whole or not at all. The
    // buffer must not be null, which the callers check.
    if (returned)
        *returned = size;
    if (length < size)
        return SENTRA_ERR_SHORT_BUFFER;
    std::memcpy(buffer, rec, size_t(size));
    return SENTRA_OK;
}

} // namespace

SENTRA_API uint8_t Sentra_Init(void)
{
    // The result is dropped: a scripted fault does not make initialisation fail.
    enter("Sentra_Init", "", 0);
    st().init.up();
    return 1;
}

SENTRA_API void Sentra_Cleanup(void)
{
    enter("Sentra_Cleanup", "", 0);
    // Until down() returns true, the logins, the streams and the callback stay as they are.
    if (!st().init.down())
        return;
    shutdown(st().logins, st().streams, st().disconnect.mutex());
    // The callback does not outlive the cleanup; after a new Sentra_Init it has to be set again.
    st().disconnect.set(nullptr, nullptr);
}

SENTRA_API void Sentra_SetDisconnectCallBack(SentraDisconnectCallBack callback, void* user)
{
    // Only whether a callback was given goes into the arguments, not its address. Nothing here
    // needs Sentra_Init to have run first.
    enter("Sentra_SetDisconnectCallBack", devsim::args(callback != nullptr), 0);
    st().disconnect.set(callback, user);
}

SENTRA_API uint8_t Sentra_SetConnectTime(int32_t waitMs, int32_t tries)
{
    if (gate("Sentra_SetConnectTime", devsim::args(waitMs, tries)) != SENTRA_OK)
        return 0;
    // Both values are checked before either is stored, so a refused call leaves the earlier
    // settings whole. A wait of 3000 with 3 tries later gives a login 9000 ms.
    if (waitMs <= 0 || tries < 1 || tries > 10)
        return 0;
    st().connectWaitMs = waitMs;
    st().connectTries = tries;
    return 1;
}

SENTRA_API int32_t Sentra_Login(const char* address, int32_t port, const char* user, const char* password,
                                int32_t reserved1, int32_t reserved2, void* reserved3, int32_t* error)
{
    int32_t dummy = 0;
    // Everything below can write err without a test, whether or not the caller passed a place for
    // it.
    int32_t& err = error ? *error : dummy;
    // No login exists yet to tell the device, so it is looked up by address for faults scripted
    // per device. The password is left out of the arguments.
    err = gate("Sentra_Login", devsim::args(text(address), port, text(user)),
               st().connectWaitMs * st().connectTries, facadekit::deviceAt(devsim::Family::Onvif, address, port));
    if (err != SENTRA_OK)
        return 0;
    (void)reserved1;
    (void)reserved2;
    (void)reserved3;
    if (!st().init.active()) {
        err = SENTRA_ERR_NOT_INIT;
        return 0;
    }
    if (!address || !user || !password || port <= 0 || port > 65535) {
        err = SENTRA_ERR_PARAM;
        return 0;
    }
    // Taken before the login because the record and its disconnect report carry it. A failed login
    // does not give its number back.
    const int32_t handle = st().counter.take();
    Err e = Err::Ok;
    // The lambda goes to the callback slot when the connection drops, not now, so a callback
    // registered after the login is used as well.
    auto lg = loginByAddress(devsim::Family::Onvif, handle, address, port, user, password, st().disconnect.mutex(),
                             [](Login& r) { st().disconnect.call(r.handle, r.address.c_str(), int32_t(r.port)); },
                             &e);
    if (!lg) {
        err = code(e);
        return 0;
    }
    // The handle becomes known to the other calls only here, after the login has succeeded.
    st().logins.put(handle, lg);
    err = SENTRA_OK;
    return handle;
}

SENTRA_API uint8_t Sentra_Logout(int32_t loginHandle)
{
    if (gate("Sentra_Logout", devsim::args(loginHandle)) != SENTRA_OK)
        return 0;
    // The stream table goes along because each stream record names the login it was opened under.
    return logout(st().logins, st().streams, loginHandle, st().disconnect.mutex());
}

SENTRA_API int32_t Sentra_GetDeviceInfo(int32_t loginHandle, int32_t command, int32_t channel, void* buffer,
                                        int32_t length, int32_t* returned)
{
    // Cleared first, so an early error leaves 0 and not a stale size.
    if (returned)
        *returned = 0;
    int32_t err;
    auto lg = useFor("Sentra_GetDeviceInfo", devsim::args(loginHandle, command, channel, length), loginHandle,
                     &err);
    if (!lg)
        return err;
    if (!buffer || length < 0)
        return SENTRA_ERR_PARAM;
    // Command 0 is the only one answered. The channel goes into the arguments but does not affect
    // the result.
    if (command != 0)
        return SENTRA_ERR_NOT_SUPPORTED;
    const devsim::DeviceProfile& s = lg->view.profile;
    SENTRA_DEVICE_INFO info{};
    copyText(info.serial, 64, s.serial);
    copyText(info.manufacturer, sizeof info.manufacturer, "Simulated");
    copyText(info.model, sizeof info.model, s.name);
    copyText(info.firmware, sizeof info.firmware, s.firmware);
    // A device without a UUID is identified by its serial number; Sentra_SearchDevice makes the
    // same choice for its endpoint, so the two can be matched.
    copyText(info.hardwareId, sizeof info.hardwareId, s.uuid.empty() ? s.serial : s.uuid);
    copyText(info.mac, sizeof info.mac, s.mac);
    info.deviceKind = deviceKind(lg->view);
    info.videoSources = lg->channels();
    info.alarmInputs = s.alarmIn;
    info.alarmOutputs = s.alarmOut;
    return putRecord(&info, int32_t(sizeof info), buffer, length, returned);
}

SENTRA_API int32_t Sentra_GetDevConfig(int32_t loginHandle, int32_t command, int32_t channel, void* buffer,
                                       int32_t length, int32_t* returned)
{
    if (returned)
        *returned = 0;
    int32_t err;
    auto lg = useFor("Sentra_GetDevConfig", devsim::args(loginHandle, command, channel, length), loginHandle,
                     &err);
    if (!lg)
        return err;
    // With four channels, -1 to 3 are accepted. The channel is only checked: both records below
    // describe the whole device.
    if (!buffer || length < 0 || channel < -1 || channel >= lg->channels())
        return SENTRA_ERR_PARAM;
    const devsim::DeviceProfile& s = lg->view.profile;
    if (command == SENTRA_CFG_CAPABILITY) {
        SENTRA_CAPABILITY cap{};
        cap.videoSources = lg->channels();
        cap.audioSources = int32_t(std::count_if(s.channels.begin(), s.channels.end(),
                                                 [](const devsim::ChannelProfile& c) { return c.audio; }));
        // One output as soon as any channel has audio, however many do: three audio channels give
        // 3 sources and 1 output.
        cap.audioOutputs = cap.audioSources > 0 ? 1 : 0;
        cap.ptz = 1;
        cap.events = 1;
        cap.imaging = 1;
        cap.alarmInputs = s.alarmIn;
        cap.alarmOutputs = s.alarmOut;
        return putRecord(&cap, int32_t(sizeof cap), buffer, length, returned);
    }
    if (command == SENTRA_CFG_VIDEO_SOURCES) {
        auto src = std::make_unique<SENTRA_VIDEO_SOURCES>();
        // Clears the padding too, since the structure is copied to the caller byte for byte.
        std::memset(src.get(), 0, sizeof *src);
        // Only the first entry is filled, whatever the number of channels; the others stay zero.
        src->count = 1;
        src->entries[0].analog.inputs[0] = s.analog;
        src->entries[0].digital.inputs[0] = s.digital;
        return putRecord(src.get(), int32_t(sizeof *src), buffer, length, returned);
    }
    return SENTRA_ERR_NOT_SUPPORTED;
}

SENTRA_API int32_t Sentra_QueryConfigValue(int32_t loginHandle, int32_t command)
{
    int32_t err;
    // Errors and the answer share the return value, so a 0 from the line below is a configuration
    // index.
    if (!useFor("Sentra_QueryConfigValue", devsim::args(loginHandle, command), loginHandle, &err))
        return err;
    // Every simulated device runs its first video-source configuration.
    return command == SENTRA_QUERY_VIDEO_SOURCE ? 0 : SENTRA_ERR_NOT_SUPPORTED;
}

SENTRA_API int32_t Sentra_RealPlay(int32_t loginHandle, int32_t channel, int32_t stream, SENTRA_CLIENT_INFO* client,
                                   SentraDataCallBack callback, void* user)
{
    int32_t err;
    auto lg = useFor("Sentra_RealPlay", devsim::args(loginHandle, channel, stream), loginHandle, &err);
    // This call has no way to pass an error code: every failure, err included, comes back as 0.
    if (!lg || !callback || channel < 0 || channel >= lg->channels() || stream < 0 || stream > 1)
        return 0;
    // The sink captures the handle, so the number has to exist before the stream is opened.
    const int32_t handle = st().counter.take();
    // Captured by value, because the sink goes on being called after this function has returned.
    devsim::FrameSink sink = [handle, callback, user](const devsim::Frame& f) {
        // Lives only for this one callback; a client that needs the values later must copy them.
        SENTRA_FRAME_INFO fi{};
        fi.timeMs = f.timeMs;
        if (f.kind == devsim::Frame::Audio) {
            fi.kind = SENTRA_FRAME_AUDIO;
            fi.codec = SENTRA_CODEC_G711A;
            // The two sizes depend on the kind: fixed values for audio, width and height for
            // video. Audio leaves keyFrame and fps at zero.
            fi.sizeA = 8000;
            fi.sizeB = 8;
        } else {
            fi.kind = SENTRA_FRAME_VIDEO;
            fi.codec = f.codec == devsim::Codec::H265 ? SENTRA_CODEC_H265 : SENTRA_CODEC_H264;
            fi.sizeA = f.width;
            fi.sizeB = f.height;
            fi.keyFrame = f.kind == devsim::Frame::Key;
            fi.fps = f.fps;
        }
        // The callback's type wants a non-const pointer, hence the cast. It gets the frame's own
        // bytes, not a copy.
        callback(handle, &fi, const_cast<uint8_t*>(f.data), int32_t(f.size), user);
    };
    auto rec = std::make_shared<StreamRec>();
    rec->handle = handle;
    rec->login = loginHandle;
    rec->kind = StreamRec::Live;
    Err e = Err::Ok;
    rec->simId = devsim::Simulator::instance().openLive(lg->session, channel, stream, sink, &e);
    // Nothing has been stored yet, so a failed opening needs no clean-up.
    if (rec->simId <= 0)
        return 0;
    st().streams.put(handle, rec);
    // The client record is optional and only receives the address: channel 2, stream 0 ends in
    // ":554/stream/2/0".
    if (client) {
        const std::string uri = "rtsp://" + lg->address + ":554/stream/" + std::to_string(channel) + "/" +
                                std::to_string(stream);
        copyText(client->uri, sizeof client->uri, uri);
    }
    return handle;
}

SENTRA_API uint8_t Sentra_StopRealPlay(int32_t realHandle)
{
    if (gate("Sentra_StopRealPlay", devsim::args(realHandle)) != SENTRA_OK)
        return 0;
    // Taking the record out of the table makes a second stop of the same handle return 0 without
    // closing the stream again.
    auto rec = st().streams.take(realHandle);
    if (!rec)
        return 0;
    devsim::Simulator::instance().closeStream(rec->simId);
    return 1;
}

SENTRA_API uint8_t Sentra_MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream)
{
    int32_t err;
    auto lg = useFor("Sentra_MakeKeyFrame", devsim::args(loginHandle, channel, stream), loginHandle, &err);
    if (!lg || channel < 0 || channel >= lg->channels())
        return 0;
    // Returns 1 only when the simulator accepts the request; an unusable login and a bad channel
    // both give 0.
    return devsim::Simulator::instance().makeKeyFrame(lg->session, channel, stream) == Err::Ok;
}

SENTRA_API int32_t Sentra_PTZControl(int32_t loginHandle, int32_t channel, int32_t command, int32_t v1, int32_t v2,
                                     int32_t v3, int32_t v4, uint8_t stop)
{
    int32_t err;
    auto lg = useFor("Sentra_PTZControl", devsim::args(loginHandle, channel, command, v1, v2, v3, v4, int(stop)),
                     loginHandle, &err);
    if (!lg)
        return err;
    if (channel < 0 || channel >= lg->channels())
        return SENTRA_ERR_CHANNEL;
    // Numbers outside 0 to 31 and the unused 18 all become -1 and are reported as not supported.
    // Zoom in, for example, goes to the device as 8.
    const int dev = command < 0 || command > 31 ? -1 : devicePtzCommand(command);
    if (dev < 0)
        return SENTRA_ERR_NOT_SUPPORTED;
    // Only v1 and v2 reach the device; v3 and v4 appear in the recorded arguments alone.
    const Err e = devsim::Simulator::instance().ptz(lg->session, channel, dev, v1, v2, 0, stop != 0);
    // Success is 1, while a failure is an error code, so callers have to compare with 1.
    return e == Err::Ok ? 1 : code(e);
}

SENTRA_API uint8_t Sentra_SearchDevice(SENTRA_DISCOVERY_INFO* records, int32_t* count, int32_t timeoutMs)
{
    // A missing count is recorded as -1. The caller's own time-out replaces the default wait.
    if (gate("Sentra_SearchDevice", devsim::args(count ? *count : -1, timeoutMs), timeoutMs) != SENTRA_OK)
        return 0;
    if (!st().init.active() || !records || !count || *count <= 0 || timeoutMs < 0)
        return 0;
    const auto found = devsim::Simulator::instance().search(devsim::Family::Onvif);
    // On entry *count is the room in records, on return the number written: with five devices and
    // room for three, three are filled and the count is 3. A failed call leaves it unchanged.
    const size_t n = std::min(found.size(), size_t(*count));
    for (size_t i = 0; i < n; ++i) {
        const devsim::DeviceProfile& s = found[i].profile;
        SENTRA_DISCOVERY_INFO& r = records[i];
        std::memset(&r, 0, sizeof r);
        copyText(r.name, sizeof r.name, s.name);
        copyText(r.address, sizeof r.address, s.address);
        copyText(r.mask, sizeof r.mask, s.mask);
        copyText(r.gateway, sizeof r.gateway, s.gateway);
        copyText(r.mac, sizeof r.mac, s.mac);
        r.port = s.port;
        r.rtspPort = 554;
        r.httpsPort = 443;
        copyText(r.serial, sizeof r.serial, s.serial);
        r.deviceKind = deviceKind(found[i]);
        copyText(r.endpoint, sizeof r.endpoint, "urn:uuid:" + (s.uuid.empty() ? s.serial : s.uuid));
        copyText(r.xaddr, sizeof r.xaddr,
                 "http://" + s.address + ":" + std::to_string(s.port) + "/onvif/device_service");
    }
    *count = int32_t(n);
    return 1;
}

SENTRA_API int32_t Sentra_ControlDevice(int32_t loginHandle, int32_t action, const void* buffer, int32_t length)
{
    int32_t err;
    auto lg = useFor("Sentra_ControlDevice", devsim::args(loginHandle, action, length), loginHandle, &err);
    if (!lg)
        return err;
    auto& sim = devsim::Simulator::instance();
    // A reboot needs no data, so buffer and length are not looked at before this point.
    if (action == SENTRA_CTRL_REBOOT)
        return code(sim.reboot(lg->session));
    if (action != SENTRA_CTRL_SET_TIME)
        return SENTRA_ERR_NOT_SUPPORTED;
    if (!buffer)
        return SENTRA_ERR_PARAM;
    // A longer buffer is accepted; only the leading SENTRA_TIME is read.
    if (length < int32_t(sizeof(SENTRA_TIME)))
        return SENTRA_ERR_SHORT_BUFFER;
    SENTRA_TIME t;
    // Copied out rather than cast, since the caller's buffer need not be aligned for the
    // structure.
    std::memcpy(&t, buffer, sizeof t);
    const int64_t utc = utcEpoch(t.year, t.month, t.day, t.hour, t.minute, t.second);
    // The offset may be at most a day either way, 1440 minutes. It is only checked; the time
    // passed on comes from the date and time fields alone.
    if (utc < 0 || t.utcMinusLocalMinutes < -24 * 60 || t.utcMinusLocalMinutes > 24 * 60)
        return SENTRA_ERR_PARAM;
    return code(sim.setTime(lg->session, utc));
}

namespace {

// Common body of the two calls below. The public name is passed in so that scripted faults apply
// to the function the client called.
uint8_t listen(const char* fn, int32_t loginHandle, bool on)
{
    int32_t err;
    auto lg = useFor(fn, devsim::args(loginHandle), loginHandle, &err);
    // A null login ends the expression before the session is read and gives 0; the reason in err
    // is not passed on.
    return lg && devsim::Simulator::instance().setAlarmListening(lg->session, on) == Err::Ok;
}

} // namespace

SENTRA_API uint8_t Sentra_StartListen(int32_t loginHandle) { return listen("Sentra_StartListen", loginHandle, true); }
SENTRA_API uint8_t Sentra_StopListen(int32_t loginHandle) { return listen("Sentra_StopListen", loginHandle, false); }
