// Bookkeeping shared by the SDK facades that stand on the device simulator:
// handle tables, callback slots that can be cleared synchronously, logins
// whose loss is reported once, and small time and text helpers.
#ifndef FACADEKIT_H
#define FACADEKIT_H

#include "DevSim.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace facadekit {

// Hands out handle numbers; shared by the tables of one SDK where its
// handles must not be mistaken for each other.
// With reuse, as SDKs hand out their user ids, take() gives the lowest
// number not taken and release() gives one back.
class HandleCounter {
public:
    explicit HandleCounter(int32_t first, bool reuse = false) : first_(first), next_(first), reuse_(reuse) {}
    int32_t take();
    void release(int32_t handle);
    void releaseAll();

private:
    const int32_t first_;
    std::atomic<int32_t> next_;
    const bool reuse_;
    std::mutex mu_;
    std::set<int32_t> taken_;
};

// Records by handle, guarded by the table's own mutex.
template <class T>
class HandleTable {
public:
    using Ptr = std::shared_ptr<T>;

    void put(int32_t handle, Ptr v)
    {
        std::lock_guard<std::mutex> l(mu_);
        map_[handle] = std::move(v);
    }
    Ptr get(int32_t handle) const
    {
        std::lock_guard<std::mutex> l(mu_);
        auto it = map_.find(handle);
        return it == map_.end() ? nullptr : it->second;
    }
    Ptr take(int32_t handle)
    {
        std::lock_guard<std::mutex> l(mu_);
        auto it = map_.find(handle);
        if (it == map_.end())
            return nullptr;
        Ptr v = std::move(it->second);
        map_.erase(it);
        return v;
    }
    // Removes and returns every record for which keep is false.
    template <class Pred>
    std::vector<Ptr> takeIf(Pred pred)
    {
        std::vector<Ptr> out;
        std::lock_guard<std::mutex> l(mu_);
        for (auto it = map_.begin(); it != map_.end();) {
            if (pred(*it->second)) {
                out.push_back(std::move(it->second));
                it = map_.erase(it);
            } else {
                ++it;
            }
        }
        return out;
    }
    std::vector<Ptr> takeAll()
    {
        return takeIf([](const T&) { return true; });
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> l(mu_);
        return map_.size();
    }

private:
    mutable std::mutex mu_;
    std::map<int32_t, Ptr> map_;
};

// A callback and its user pointer. Calls run under the slot's lock, so
// clearing the slot waits for a running call and no call starts after it.
// The lock is recursive: a callback may call back into the SDK.
template <class Fn>
class CallbackSlot {
public:
    void set(Fn fn, void* user)
    {
        std::lock_guard<std::recursive_mutex> l(mu_);
        fn_ = fn;
        user_ = user;
    }
    template <class... A>
    void call(A... a)
    {
        std::lock_guard<std::recursive_mutex> l(mu_);
        if (fn_)
            fn_(a..., user_);
    }
    std::recursive_mutex& mutex() { return mu_; }

private:
    std::recursive_mutex mu_;
    Fn fn_ = nullptr;
    void* user_ = nullptr;
};

// Counted initialisation of an SDK.
class InitCount {
public:
    void up() { ++n_; }
    // True when this call ended the last initialisation.
    bool down();
    bool active() const { return n_.load() > 0; }

private:
    std::atomic<int> n_{0};
};

// One login on the simulator.
struct Login {
    int32_t handle = 0;
    int session = 0;
    devsim::DeviceView view;        // the device as it was at login
    std::string address;
    int port = 0;
    std::atomic<bool> lost{false};  // the device dropped the connection
    bool closed = false;            // logged out; guarded by the disconnect slot's lock

    int channels() const { return int(view.profile.channels.size()); }
};

// Logs in by address. The simulator's disconnect hook marks the login lost
// and calls onLost (on the simulator's event thread) unless the login has
// been closed meanwhile; slotMutex is the disconnect slot's lock.
std::shared_ptr<Login> loginByAddress(devsim::Family family, int32_t handle, const char* address, int port,
                                      const char* user, const char* password, std::recursive_mutex& slotMutex,
                                      std::function<void(Login&)> onLost, devsim::Err* err);
// Unreachable when the login's session or its device is gone, else Ok.
devsim::Err alive(const Login& login);
// Marks a login closed (no disconnect report after this returns) and logs it out.
void closeLogin(Login& login, std::recursive_mutex& slotMutex);

// One stream handle (live, playback, download) on the simulator.
struct StreamRec {
    enum Kind { Live, Playback, Download };
    int32_t handle = 0;
    int32_t login = 0;
    int simId = 0;
    Kind kind = Live;
};
// Closes every stream of a login (all when login is 0) and forgets them.
void closeStreams(HandleTable<StreamRec>& streams, int32_t login);

// Failure reporting of an SDK that keeps its last error per calling thread.
struct ErrorStyle {
    uint32_t& (*lastError)();          // the calling thread's last error
    uint32_t (*code)(devsim::Err);     // the SDK's word for a simulator result
    uint32_t notInit;
    uint32_t badHandle;                // unknown login handle
};

// Sets the last error; false, for use as a failed result.
bool fail(const ErrorStyle& style, uint32_t error);
// The scripted fault of the call, a time-out, or a library not initialised:
// false with the last error set.
// deviceId: the device the call reaches, where known (faults scripted for it).
bool gate(const ErrorStyle& style, const InitCount& init, const char* function, const std::string& args,
          int timeoutMs, uint32_t timeoutError, int deviceId = 0);
// The login behind a handle when it is usable; null with the last error set.
std::shared_ptr<Login> use(const ErrorStyle& style, const HandleTable<Login>& logins, int32_t handle);

// Logs a login out with its streams; false when the handle is unknown.
bool logout(HandleTable<Login>& logins, HandleTable<StreamRec>& streams, int32_t handle,
            std::recursive_mutex& slotMutex);
// Logs out every login and ends every stream (the SDK's last cleanup).
void shutdown(HandleTable<Login>& logins, HandleTable<StreamRec>& streams, std::recursive_mutex& slotMutex);

// Journal text of a C string (null-safe).
std::string text(const char* s);
// Copies a text into a fixed zero-terminated field.
void copyText(char* dst, size_t cap, const std::string& s);
// Seconds since 1970 of local calendar fields; -1 when the fields are not a date.
int64_t localEpoch(int year, int month, int day, int hour, int minute, int second);
// Local calendar fields of seconds since 1970.
void localFields(int64_t epoch, int* year, int* month, int* day, int* hour, int* minute, int* second);
// Seconds since 1970 of UTC calendar fields; -1 when the fields are not a date.
int64_t utcEpoch(int year, int month, int day, int hour, int minute, int second);
// Waits for an injected delay and returns the scripted fault of the call.
devsim::Gate enter(const char* function, const std::string& args, int timeoutMs, int deviceId = 0);
// The simulated device a login by address reaches; 0 none.
int deviceAt(devsim::Family family, const char* address, int port);

} // namespace facadekit

#endif
