/*
 * Common ground for SDK facades that run on devsim::Simulator: handle numbers, login and stream
 * records, error words, and text and time conversion. gate admits a call and use turns its handle
 * into a live Login; both report failure through fail. Teardown closes a login's streams before
 * its session, and the caller's slot mutex orders that against the simulator's disconnect hook.
 */
#include "FacadeKit.h"

#include <cstring>
#include <ctime>

namespace facadekit {

// With reuse_, the lowest free number from first_ up is handed out: with first_ 5 and 5 and 7
// taken, the next is 6. Otherwise numbers just rise and taken_ stays unused, so release has
// nothing to do.
int32_t HandleCounter::take()
{
    if (reuse_) {
        std::lock_guard<std::mutex> lock(mu_);
        int32_t h = first_;
        while (taken_.count(h))
            ++h;
        taken_.insert(h);
        return h;
    }
    int32_t h = next_.fetch_add(1);
    if (h >= INT32_MAX - 1) {  // wrap to the first number rather than going negative
        next_.store(first_ + 1);
        h = first_;
    }
    return h;
}

void HandleCounter::release(int32_t handle)
{
    if (!reuse_)
        return;
    std::lock_guard<std::mutex> lock(mu_);
    taken_.erase(handle);
}

void HandleCounter::releaseAll()
{
    std::lock_guard<std::mutex> lock(mu_);
    taken_.clear();
}

std::shared_ptr<Login> loginByAddress(devsim::Family family, int32_t handle, const char* address, int port,
                                      const char* user, const char* password, std::recursive_mutex& slotMutex,
                                      std::function<void(Login&)> onLost, devsim::Err* err)
{
    auto rec = std::make_shared<Login>();
    rec->handle = handle;
    rec->address = address;
    rec->port = port;
    // The hook holds only a weak pointer, so it does not keep the Login alive and does nothing
    // once the record is gone. slotMutex is captured by reference and must outlive the hook.
    std::weak_ptr<Login> weak = rec;
    devsim::SessionHooks hooks;
    hooks.onDisconnect = [weak, &slotMutex, onLost](int) {
        auto r = weak.lock();
        if (!r)
            return;
        // Set before waiting for the mutex, so alive reports Unreachable at once.
        r->lost = true;
        std::lock_guard<std::recursive_mutex> l(slotMutex);
        // closeLogin sets closed under the same mutex, so onLost does not start after that. onLost
        // runs with the mutex held; being recursive, it can be locked again on this thread.
        if (!r->closed && onLost)
            onLost(*r);
    };
    rec->session = devsim::Simulator::instance().login(family, devsim::LoginBy::Address, address, port, user,
                                                       password, hooks, &rec->view, err);
    if (rec->session <= 0)
        return nullptr;
    return rec;
}

devsim::Err alive(const Login& login)
{
    auto& sim = devsim::Simulator::instance();
    devsim::DeviceView v;
    if (login.lost || sim.sessionDevice(login.session) == 0 || !sim.device(login.view.id, &v) || !v.online)
        return devsim::Err::Unreachable;
    return devsim::Err::Ok;
}

void closeLogin(Login& login, std::recursive_mutex& slotMutex)
{
    {
        std::lock_guard<std::recursive_mutex> l(slotMutex);
        login.closed = true;
    }
    // Called with this function's lock released, so a disconnect hook waiting on another thread
    // can get the mutex and finish.
    devsim::Simulator::instance().logout(login.session);
}

void closeStreams(HandleTable<StreamRec>& streams, int32_t login)
{
    // Login 0 selects every stream, which shutdown uses for its last sweep; a real login handle
    // must therefore not be 0.
    auto gone = streams.takeIf([login](const StreamRec& s) { return login == 0 || s.login == login; });
    for (auto& s : gone)
        devsim::Simulator::instance().closeStream(s->simId);
}

bool fail(const ErrorStyle& style, uint32_t error)
{
    style.lastError() = error;
    return false;
}

bool gate(const ErrorStyle& style, const InitCount& init, const char* function, const std::string& args,
          int timeoutMs, uint32_t timeoutError, int deviceId)
{
    // The simulator is asked first, so its error or time-out wins over notInit even when the SDK
    // is not initialised.
    const devsim::Gate g = enter(function, args, timeoutMs, deviceId);
    if (g.error)
        return fail(style, uint32_t(g.error));
    if (g.timedOut)
        return fail(style, timeoutError);
    if (!init.active())
        return fail(style, style.notInit);
    return true;
}

std::shared_ptr<Login> use(const ErrorStyle& style, const HandleTable<Login>& logins, int32_t handle)
{
    auto lg = logins.get(handle);
    if (!lg) {
        fail(style, style.badHandle);
        return nullptr;
    }
    const devsim::Err e = alive(*lg);
    if (e != devsim::Err::Ok) {
        fail(style, style.code(e));
        return nullptr;
    }
    return lg;
}

bool logout(HandleTable<Login>& logins, HandleTable<StreamRec>& streams, int32_t handle,
            std::recursive_mutex& slotMutex)
{
    // A false result sets no error word; that is left to the caller.
    auto lg = logins.take(handle);
    if (!lg)
        return false;
    closeStreams(streams, handle);
    closeLogin(*lg, slotMutex);
    return true;
}

void shutdown(HandleTable<Login>& logins, HandleTable<StreamRec>& streams, std::recursive_mutex& slotMutex)
{
    for (auto& lg : logins.takeAll()) {
        closeStreams(streams, lg->handle);
        closeLogin(*lg, slotMutex);
    }
    closeStreams(streams, 0);
}

bool InitCount::down()
{
    int n = n_.load();
    while (n > 0) {
        // A failed exchange reloads n and the loop tests it again, so the count never drops below
        // 0. After two inits the calls give false (2 to 1), true (1 to 0), then false; true marks
        // the last user.
        if (n_.compare_exchange_weak(n, n - 1))
            return n == 1;
    }
    return false;
}

std::string text(const char* s) { return s ? std::string(s) : std::string("(null)"); }

void copyText(char* dst, size_t cap, const std::string& s)
{
    if (!dst || cap == 0)
        return;
    // One byte is kept for the terminator: "abcdef" into 4 bytes gives "abc" and a zero. The rest
    // of the field is zeroed, so no old bytes remain.
    const size_t n = std::min(cap - 1, s.size());
    std::memcpy(dst, s.data(), n);
    std::memset(dst + n, 0, cap - n);
}

namespace {

bool validFields(int year, int month, int day, int hour, int minute, int second)
{
    // Each field is checked alone, so 31 April passes and mktime or timegm carries it over to 1
    // May.
    return year >= 1970 && year <= 2100 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 &&
           hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

struct tm fieldsTm(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 lets mktime work out whether daylight saving applies; 0 would shift summer times by the
    // saving.
    t.tm_isdst = -1;
    return t;
}

} // namespace

int64_t localEpoch(int year, int month, int day, int hour, int minute, int second)
{
    if (!validFields(year, month, day, hour, minute, second))
        return -1;
    struct tm t = fieldsTm(year, month, day, hour, minute, second);
    return int64_t(mktime(&t));
}

void localFields(int64_t epoch, int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    const time_t t = time_t(epoch);
    struct tm v {};
    localtime_r(&t, &v);
    *year = v.tm_year + 1900;
    *month = v.tm_mon + 1;
    *day = v.tm_mday;
    *hour = v.tm_hour;
    *minute = v.tm_min;
    *second = v.tm_sec;
}

int64_t utcEpoch(int year, int month, int day, int hour, int minute, int second)
{
    if (!validFields(year, month, day, hour, minute, second))
        return -1;
    struct tm t = fieldsTm(year, month, day, hour, minute, second);
    return int64_t(timegm(&t));
}

int deviceAt(devsim::Family family, const char* address, int port)
{
    return address ? devsim::Simulator::instance().findDevice(family, address, port) : 0;
}

devsim::Gate enter(const char* function, const std::string& args, int timeoutMs, int deviceId)
{
    return devsim::Simulator::instance().enter(function, args, timeoutMs, deviceId);
}

} // namespace facadekit
