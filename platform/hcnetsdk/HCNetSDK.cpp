// HCNetSDK over the device simulator: devices of the simulator's HC family.
#include "HCNetSDK.h"

#include "FacadeKit.h"

#include <algorithm>
#include <cstring>

using namespace facadekit;
using devsim::Err;

namespace {

// The SDK's own waits: login and every other call.
constexpr int kLoginWaitMs = 5000;
constexpr int kCommandWaitMs = 5000;

// User ids and real-play handles are numbered separately and both start at 0, so the same number
// can name a login and a stream at once.
struct State {
    InitCount init;
    HandleCounter users{0, true};   // user ids start at 0 and are reused after logout
    HandleCounter reals{0};     // so do real-play handles
    HandleTable<Login> logins;
    HandleTable<StreamRec> streams;
    // No disconnect callback exists in this SDK; the slot only serialises
    // the login bookkeeping with the simulator's disconnect reports.
    CallbackSlot<void (*)(void*)> lost;
};

// Never destroyed: simulator threads may still report while the process exits.
State& st()
{
    static State* s = new State;
    return *s;
}

// An error is visible only on the thread whose call failed; a caller asking from another thread
// sees that thread's own value.
uint32_t& lastError()
{
    thread_local uint32_t e = NET_DVR_ERR_NONE;
    return e;
}

// Lossy on purpose of lookup: several simulator results share one SDK code, and a value that
// matches no case falls through to the parameter error.
uint32_t code(Err e)
{
    switch (e) {
    case Err::Ok: return NET_DVR_ERR_NONE;
    case Err::Unreachable:
    case Err::NotFound:
    case Err::BadHandle: return NET_DVR_ERR_CONNECT;  // the session went away under a known user id
    case Err::WrongPassword: return NET_DVR_ERR_PASSWORD;
    case Err::UserNotFound: return NET_DVR_ERR_USER_NOT_FOUND;
    case Err::UserLocked: return NET_DVR_ERR_USER_LOCKED;
    case Err::NoRight: return NET_DVR_ERR_NO_RIGHT;
    case Err::BadParam:
    case Err::ShortBuffer: return NET_DVR_ERR_PARAMETER;
    case Err::NotSupported: return NET_DVR_ERR_NOT_SUPPORT;
    case Err::Timeout: return NET_DVR_ERR_TIMEOUT;
    case Err::Busy: return NET_DVR_ERR_TOO_MANY_LINKS;
    }
    return NET_DVR_ERR_PARAMETER;
}

// The kit's helpers get the lastError function itself rather than a reference, so each call writes
// the error of the thread it runs on.
const ErrorStyle kStyle{lastError, code, NET_DVR_ERR_NOT_INIT, NET_DVR_ERR_USER_NOT_FOUND};

// The false result becomes 0 in functions returning uint8_t. Functions returning an id or handle
// use "fail(...), -1" instead, because 0 is a valid number there.
bool fail(uint32_t err) { return facadekit::fail(kStyle, err); }

bool gate(const char* fn, const std::string& args, int timeoutMs = kCommandWaitMs, int deviceId = 0)
{
    return facadekit::gate(kStyle, st().init, fn, args, timeoutMs, NET_DVR_ERR_TIMEOUT, deviceId);
}

// Sets the last error itself when it returns null, so callers return at once without calling fail.
std::shared_ptr<Login> use(int32_t userId) { return facadekit::use(kStyle, st().logins, userId); }

// Clamps instead of truncating: 300 becomes 255, where a plain cast would give 44.
uint8_t count8(int n) { return uint8_t(std::clamp(n, 0, 255)); }

// Shared by both key-frame calls; stream is 0 for main and 1 for sub. Callers count channels from
// 1 and the simulator from 0, so with four channels 1 to 4 are accepted and passed on as 0 to 3.
uint8_t keyFrame(const char* fn, int32_t userId, int32_t channel, int stream)
{
    if (!gate(fn, devsim::args(userId, channel)))
        return 0;
    auto lg = use(userId);
    if (!lg)
        return 0;
    if (channel < 1 || channel > lg->channels())
        return fail(NET_DVR_ERR_CHANNEL);
    const Err e = devsim::Simulator::instance().makeKeyFrame(lg->session, channel - 1, stream);
    return e == Err::Ok ? 1 : fail(code(e));
}

} // namespace

HCNET_API uint8_t NET_DVR_Init(void)
{
    // Uses enter rather than gate, since gate would refuse a library that is not yet initialised.
    // The returned fault is ignored, so only a delay takes effect.
    enter("NET_DVR_Init", "", 0);
    st().init.up();
    lastError() = NET_DVR_ERR_NONE;
    return 1;
}

HCNET_API uint8_t NET_DVR_Cleanup(void)
{
    enter("NET_DVR_Cleanup", "", 0);
    // A surplus Cleanup fails here and leaves the count untouched.
    if (!st().init.active())
        return fail(NET_DVR_ERR_NOT_INIT);
    // After two Inits the first Cleanup only lowers the count; the second tears down. Ids are
    // released after the logins are gone, so none is handed out again while its old login is still
    // being closed.
    if (st().init.down()) {
        shutdown(st().logins, st().streams, st().lost.mutex());
        st().users.releaseAll();
    }
    return 1;
}

HCNET_API uint32_t NET_DVR_GetLastError(void) { return lastError(); }

HCNET_API int32_t NET_DVR_Login_V30(const char* address, uint16_t port, const char* user, const char* password,
                                    NET_DVR_DEVICE_INFO* info)
{
    // The device is looked up before any login exists, so that faults scripted for that device can
    // already hit this call.
    if (!gate("NET_DVR_Login_V30", devsim::args(text(address), port, text(user)), kLoginWaitMs,
              facadekit::deviceAt(devsim::Family::HcNet, address, port)))
        return -1;
    if (!address || !user || !password || !info || port == 0)
        return fail(NET_DVR_ERR_PARAMETER), -1;
    // The number is reserved first because the login record is built with it. Each later failure
    // must release it, or it would stay taken. With 0 and 2 in use, the next login gets 1.
    const int32_t id = st().users.take();
    Err e = Err::Ok;
    // No onLost is given because there is nobody to notify; the simulator's hook still marks the
    // login lost.
    auto lg = loginByAddress(devsim::Family::HcNet, id, address, port, user, password, st().lost.mutex(), nullptr,
                             &e);
    if (!lg) {
        st().users.release(id);
        return fail(code(e)), -1;
    }
    st().logins.put(id, lg);
    const devsim::DeviceProfile& s = lg->view.profile;
    std::memset(info, 0, sizeof *info);
    copyText(info->serialNumber, sizeof info->serialNumber, s.serial);
    info->analogChannels = count8(s.analog);
    info->digitalChannels = count8(s.digital);
    info->alarmOutCount = count8(s.alarmOut);
    info->alarmInCount = count8(s.alarmIn);
    // Matches the range checks elsewhere, which accept channels from 1 to channels().
    info->startChannel = 1;
    info->audioChannels = count8(int(std::count_if(s.channels.begin(), s.channels.end(),
                                                   [](const devsim::ChannelProfile& c) { return c.audio; })));
    info->diskCount = 1;
    info->deviceType = uint16_t(std::clamp(s.deviceType, 0, 65535));
    copyText(info->firmware, sizeof info->firmware, s.firmware);
    lastError() = NET_DVR_ERR_NONE;
    return id;
}

HCNET_API uint8_t NET_DVR_Logout(int32_t userId)
{
    if (!gate("NET_DVR_Logout", devsim::args(userId)))
        return 0;
    // The handle is not checked with use() first, so a login whose device has gone can still be
    // logged out. The id is released only afterwards, which keeps a new login from receiving it
    // while the old record is in the table.
    if (!logout(st().logins, st().streams, userId, st().lost.mutex()))
        return fail(NET_DVR_ERR_USER_NOT_FOUND);
    st().users.release(userId);
    lastError() = NET_DVR_ERR_NONE;
    return 1;
}

HCNET_API int32_t NET_DVR_RealPlay_V30(int32_t userId, const NET_DVR_CLIENT_INFO* client,
                                       NET_DVR_RealDataCallBack callback, void* user)
{
    if (!gate("NET_DVR_RealPlay_V30",
              devsim::args(userId, client ? client->channel : -1, client ? client->linkMode : -1)))
        return -1;
    auto lg = use(userId);
    if (!lg)
        return -1;
    if (!client || (client->linkMode != NET_DVR_LINK_MAIN && client->linkMode != NET_DVR_LINK_SUB))
        return fail(NET_DVR_ERR_PARAMETER), -1;
    if (client->channel < 1 || client->channel > lg->channels())
        return fail(NET_DVR_ERR_CHANNEL), -1;
    // Taken before the stream opens because the sink captures it: even a frame delivered before
    // openLive returns carries the right handle. A failed open does not give the number back.
    const int32_t handle = st().reals.take();
    devsim::FrameSink sink;
    // Without a callback the sink stays empty, and the stream is still opened and gets a handle.
    if (callback)
        sink = [handle, callback, user](const devsim::Frame& f) {
            callback(handle, NET_DVR_DATA_STREAM, const_cast<uint8_t*>(f.data), uint32_t(f.size), user);
        };
    Err e = Err::Ok;
    auto rec = std::make_shared<StreamRec>();
    rec->handle = handle;
    rec->login = userId;
    rec->simId = devsim::Simulator::instance().openLive(lg->session, client->channel - 1, client->linkMode, sink, &e);
    if (rec->simId <= 0)
        return fail(code(e)), -1;
    st().streams.put(handle, rec);
    lastError() = NET_DVR_ERR_NONE;
    return handle;
}

HCNET_API uint8_t NET_DVR_StopRealPlay(int32_t realHandle)
{
    if (!gate("NET_DVR_StopRealPlay", devsim::args(realHandle)))
        return 0;
    // Taking the record out, rather than reading it, means a second stop of the same handle finds
    // nothing and cannot close the stream twice.
    auto rec = st().streams.take(realHandle);
    if (!rec)
        return fail(NET_DVR_ERR_HANDLE);
    devsim::Simulator::instance().closeStream(rec->simId);
    lastError() = NET_DVR_ERR_NONE;
    return 1;
}

HCNET_API uint8_t NET_DVR_MakeKeyFrame(int32_t userId, int32_t channel)
{
    return keyFrame("NET_DVR_MakeKeyFrame", userId, channel, 0);
}

HCNET_API uint8_t NET_DVR_MakeKeyFrameSub(int32_t userId, int32_t channel)
{
    return keyFrame("NET_DVR_MakeKeyFrameSub", userId, channel, 1);
}

HCNET_API uint8_t NET_DVR_RebootDVR(int32_t userId)
{
    if (!gate("NET_DVR_RebootDVR", devsim::args(userId)))
        return 0;
    auto lg = use(userId);
    if (!lg)
        return 0;
    // The login stays in the table after a reboot, so the caller still has to log out to free its
    // user id.
    const Err e = devsim::Simulator::instance().reboot(lg->session);
    return e == Err::Ok ? 1 : fail(code(e));
}
