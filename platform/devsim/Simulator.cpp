// The device simulator: devices, sessions, scripted faults and the calls
// the SDK facades turn into.
#include "Internal.h"
#include "ConfigStore.h"
#include "FisheyeHooks.h"
#include "PtzHooks.h"
#include "TalkHooks.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <ctime>
#include <set>

namespace devsim {

namespace {
// Kept outside Impl as an atomic, so that loopSecondsSetting can read it without the simulator's
// lock.
std::atomic<int> g_loopSeconds{2};
}
int loopSecondsSetting() { return g_loopSeconds.load(); }

const char* errName(Err e)
{
    switch (e) {
    case Err::Ok: return "ok";
    case Err::Unreachable: return "unreachable";
    case Err::NotFound: return "not found";
    case Err::WrongPassword: return "wrong password";
    case Err::UserNotFound: return "user not found";
    case Err::UserLocked: return "user locked";
    case Err::NoRight: return "no right";
    case Err::BadHandle: return "bad handle";
    case Err::BadParam: return "bad parameter";
    case Err::ShortBuffer: return "short buffer";
    case Err::NotSupported: return "not supported";
    case Err::Timeout: return "time-out";
    case Err::Busy: return "busy";
    }
    // Reached only by a value that is none of the cases above.
    return "?";
}

// ---- event thread --------------------------------------------------------

EventThread::EventThread() : thread_([this] { run(); }) {}

// Tasks still waiting when the flag is set are dropped, not run. The flag changes under the mutex
// so that run() can't test it, miss the notification and then sleep for good.
EventThread::~EventThread()
{
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void EventThread::post(int delayMs, std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> lock(mu_);
        // A negative delay counts as due now. The multimap keeps entries with equal times in the
        // order they were added, so tasks due at the same moment run in the order they were
        // posted.
        tasks_.emplace(Clock::now() + std::chrono::milliseconds(std::max(0, delayMs)), std::move(fn));
    }
    cv_.notify_all();
}

// Posts a marker task and waits for it to run. Tasks with an earlier due time come first in the
// map, so they are done by then; tasks due later are not waited for. On the event thread itself
// the marker could not run while this call blocks, hence the early return.
void EventThread::flush()
{
    if (onThisThread())
        return;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    post(0, [&] {
        // The notification is sent with m held because m and cv live on the waiting caller's
        // stack. Without the lock the caller could see done, return and destroy cv before
        // notify_all has finished with it.
        std::lock_guard<std::mutex> lock(m);
        done = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lk(m);
    cv.wait(lk, [&] { return done; });
}

void EventThread::run()
{
    std::unique_lock<std::mutex> lk(mu_);
    while (!stop_) {
        if (tasks_.empty()) {
            cv_.wait(lk);
            continue;
        }
        auto it = tasks_.begin();
        if (Clock::now() < it->first) {
            // After any wake the loop starts over instead of going on with this task: an earlier
            // one may have been posted meanwhile, or the thread may have been told to stop.
            cv_.wait_until(lk, it->first);
            continue;
        }
        auto fn = std::move(it->second);
        tasks_.erase(it);
        // The task runs with the queue unlocked, so it may post further tasks. It was moved out
        // and erased first, so changes to the map can't touch it. This also lets other code post
        // while holding the simulator's lock without a deadlock against a task that wants that
        // lock.
        lk.unlock();
        fn();
        lk.lock();
    }
}

// ---- state ---------------------------------------------------------------

struct Fault {
    // Errors for the coming calls, one used up per call and taken before the lasting error.
    std::deque<int> next;
    // Lasting error of the function; 0 means none.
    int always = 0;
    int delayMs = 0;
};

// The simulator's state, guarded by mu. Helpers marked as under mu expect the caller to hold it,
// and mu is not recursive, so they must not call the public methods that lock it again. Stream
// threads are joined and client hooks called only with mu released, because either may lead back
// into the simulator. A stream's own locks are taken after mu is let go, not inside it.
struct Simulator::Impl {
    mutable std::mutex mu;
    std::map<int, std::shared_ptr<Device>> devices;
    std::map<int, Session> sessions;
    std::map<int, std::shared_ptr<Stream>> streams;
    std::map<int, Upgrade> upgrades;
    std::map<std::pair<std::string, int>, Fault> faults;   // (function, device or 0)
    // Sessions the device dropped: their numbers stay taken until the
    // client logs them out, as an SDK keeps a lost login's handle.
    std::set<int> droppedSessions;
    std::set<int> rebootNext;          // commands whose next save needs a reboot
    std::deque<JournalEntry> journal;
    // One sequence serves devices, streams and upgrades. It starts at 1, which leaves 0 free as
    // the answer for a failed call. Sessions are numbered apart, by newSessionId.
    int nextId = 1;
    int rebootMs = 2000;
    int upgradeStepMs = 100;
    int downloadSeconds = 0;           // 0: the whole span, as a device sends it
    // How long a login to an address that does not answer waits before it
    // fails, as an SDK's connect does; woken when a device comes up.
    int connectTimeoutMs = 5000;
    int disconnectNoticeMs = 0;      // how late a dropped session's notice comes
    std::condition_variable deviceUp;
    // Declared after the data its tasks use. Members are destroyed in reverse order, so the event
    // thread is joined while the mutex and the maps still exist.
    EventThread events;

    int newId() { return nextId == INT32_MAX ? (nextId = 1) : nextId++; }

    // The lowest session number in no use; under mu.
    int newSessionId() const
    {
        // With sessions 1 and 3 open and 2 dropped but not yet logged out, the answer is 4. Once 2
        // is logged out, the next login gets 2 again.
        int id = 1;
        while (sessions.count(id) || droppedSessions.count(id))
            ++id;
        return id;
    }

    // Streams the device serves now; under mu.
    int streamCount(int deviceId) const
    {
        int n = 0;
        // Talk streams don't count towards the device's limit.
        for (auto& p : streams)
            n += p.second->deviceId == deviceId && p.second->kind != Stream::Talk;
        return n;
    }

    // A recorder at its stream limit refuses another; under mu.
    bool atStreamLimit(const Device& dev) const
    {
        // A limit of 0 means unlimited. With a limit of 4 the fifth stream is refused, whichever
        // sessions hold the first four.
        return dev.profile.maxStreams > 0 && streamCount(dev.id) >= dev.profile.maxStreams;
    }

    // Numbers a new stream of the session's device; under mu.
    void stamp(Stream& s, int session, const Device& dev, Stream::Kind kind, int channel)
    {
        s.id = newId();
        s.session = session;
        s.deviceId = dev.id;
        s.kind = kind;
        s.family = dev.profile.family;
        s.channel = channel;
    }

    // A playback or download of the channel's main stream over [begin, end); under mu.
    void stampSpan(Stream& s, int session, const Device& dev, Stream::Kind kind, int channel, int64_t begin,
                   int64_t end, PositionFn pos)
    {
        stamp(s, session, dev, kind, channel);
        // Indexes the channel without a check, so callers must have tested its range before.
        s.profile = dev.profile.channels[size_t(channel)].main;
        s.begin = begin;
        s.end = end;
        s.position = std::move(pos);
    }

    // Common entry check of the calls made on a session. An unknown session gives BadHandle, while
    // a known one whose device is gone, off or restarting gives Unreachable. err must not be null.
    // The pointer is to be used only while mu stays held, as the device may be removed once it is
    // released.
    Device* deviceOf(int session, Err* err)
    {
        auto s = sessions.find(session);
        if (s == sessions.end()) {
            *err = Err::BadHandle;
            return nullptr;
        }
        auto d = devices.find(s->second.deviceId);
        if (d == devices.end() || !d->second->online || d->second->rebooting) {
            *err = Err::Unreachable;
            return nullptr;
        }
        *err = Err::Ok;
        return d->second.get();
    }

    // The device whose config block of the channel (-1: the device itself) is asked for; under mu.
    Device* configTarget(int session, int channel, Err* err)
    {
        Device* dev = deviceOf(session, err);
        // Channel -1 passes, since it names the block of the device itself; -2 and below, or a
        // number past the last channel, are refused.
        if (dev && (channel < -1 || channel >= int(dev->profile.channels.size()))) {
            *err = Err::BadParam;
            return nullptr;
        }
        return dev;
    }

    // Removes the streams of the sessions (all of a device when sessionId is 0) under mu; the caller stops them.
    std::vector<std::shared_ptr<Stream>> takeStreams(int deviceId, int sessionId)
    {
        std::vector<std::shared_ptr<Stream>> out;
        for (auto it = streams.begin(); it != streams.end();) {
            // With a session number given, deviceId plays no part, which is why logout passes 0
            // for it.
            const bool match = sessionId ? it->second->session == sessionId : it->second->deviceId == deviceId;
            if (match) {
                out.push_back(it->second);
                it = streams.erase(it);
            } else {
                ++it;
            }
        }
        return out;
    }

    // Drops every session of the device; their disconnect hooks fire on the event thread.
    void dropDevice(int deviceId, std::unique_lock<std::mutex>& lk)
    {
        // Must be entered with lk held, and holds it again on return, but releases it in between.
        // Callers therefore can't rely on iterators or raw device pointers afterwards. Streams and
        // sessions leave the maps under one hold of the lock, so that launch can't publish a
        // stream for a session that is already gone.
        auto gone = takeStreams(deviceId, 0);
        std::vector<std::pair<int, std::function<void(int)>>> hooks;
        for (auto it = sessions.begin(); it != sessions.end();) {
            if (it->second.deviceId == deviceId) {
                hooks.emplace_back(it->first, it->second.hooks.onDisconnect);
                droppedSessions.insert(it->first);
                it = sessions.erase(it);
            } else {
                ++it;
            }
        }
        const int noticeMs = disconnectNoticeMs;
        // Stopping a stream joins its thread, which may be inside a callback that needs mu;
        // holding mu here could deadlock.
        lk.unlock();
        for (auto& s : gone)
            stopStream(*s);
        // A session the client has closed since it dropped is no session of
        // the client's any more: its number may be a newer login's, so the
        // notice is not given (as an SDK gives none after a logout).
        for (auto& h : hooks)
            if (h.second)
                events.post(noticeMs, [this, h] {
                    {
                        std::lock_guard<std::mutex> lock(mu);
                        if (!droppedSessions.count(h.first))
                            return;
                    }
                    // Called with mu released, so the hook may log out or log in again.
                    h.second(h.first);
                });
        lk.lock();
    }

    // Ends a stream and returns when its thread has finished, except when that thread is the
    // caller. The callers have taken the stream out of the map or have not put it in, and hold no
    // simulator lock. The stop flag is set under the stream's mutex so that a thread about to wait
    // on cv doesn't miss it.
    static void stopStream(Stream& s)
    {
        {
            std::lock_guard<std::mutex> lock(s.mu);
            s.stop = true;
        }
        s.cv.notify_all();
        if (s.thread.joinable()) {
            // A callback may close its own stream, and a thread can't join itself. It is detached
            // instead; the thread's function holds a shared pointer to the stream, so the object
            // lives until that function ends.
            if (s.thread.get_id() == std::this_thread::get_id())
                s.thread.detach();
            else
                s.thread.join();
        }
        // Waits for a delivery under way on another thread before the callbacks are cleared, so
        // none is replaced in the middle of a call. The mutex is recursive, so a callback that
        // closes its own stream gets through as well.
        std::lock_guard<std::recursive_mutex> lock(s.deliverMu);
        s.sink = nullptr;
        s.position = nullptr;
        s.talkSink = nullptr;
        if (s.file) {
            fclose(s.file);
            s.file = nullptr;
        }
    }

    // Starts the stream's thread, then publishes it, unless its session went
    // away meanwhile. Publishing after the start keeps the thread member
    // untouched by other threads.
    int launch(const std::shared_ptr<Stream>& s, std::function<void()> body, Err* e)
    {
        s->thread = std::thread(std::move(body));
        {
            std::lock_guard<std::mutex> lock(mu);
            // Dropping a device and logging out remove the session and collect its streams under
            // this same lock. So the stream is either in the map in time to be collected there, or
            // the session is missing here and the stream is stopped at once.
            if (sessions.count(s->session)) {
                streams[s->id] = s;
                *e = Err::Ok;
                return s->id;
            }
        }
        stopStream(*s);
        *e = Err::Unreachable;
        return 0;
    }

    // Returns a shared pointer rather than a reference, so the stream object outlives a
    // closeStream on another thread while the caller still works with it. An unknown number gives
    // null.
    std::shared_ptr<Stream> stream(int id) const
    {
        std::lock_guard<std::mutex> lock(mu);
        auto it = streams.find(id);
        return it == streams.end() ? nullptr : it->second;
    }
};

namespace {

bool isLoopback(const std::string& address)
{
    in_addr a{};
    return inet_pton(AF_INET, address.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

// Fills what the profile leaves open, deriving defaults from the id so that devices can be told
// apart. For id 258 the MAC ends in 01:02 and the serial is SIM000000000258. It needs the id, so
// addDevice calls it after numbering the device.
void completeProfile(DeviceProfile& profile, int id)
{
    char buf[64];
    if (profile.mac.empty()) {
        std::snprintf(buf, sizeof buf, "02:53:49:4d:%02x:%02x", (id >> 8) & 0xFF, id & 0xFF);
        profile.mac = buf;
    }
    if (profile.serial.empty()) {
        std::snprintf(buf, sizeof buf, "SIM%012d", id);
        profile.serial = buf;
    }
    if (profile.name.empty())
        profile.name = "Device " + std::to_string(id);
    profile.analog = std::max(0, profile.analog);
    profile.digital = std::max(0, profile.digital);
    const size_t n = size_t(profile.analog + profile.digital);
    // The list is made to match analog plus digital. With 4 analog, 2 digital and one channel
    // given, CAM2 to CAM6 are added with the first channel's streams and audio setting; with more
    // channels than the sum, the surplus is cut off below.
    while (profile.channels.size() < n) {
        ChannelProfile c;
        c.name = "CAM" + std::to_string(profile.channels.size() + 1);
        if (!profile.channels.empty()) {
            c.main = profile.channels.front().main;
            c.sub = profile.channels.front().sub;
            c.audio = profile.channels.front().audio;
        }
        profile.channels.push_back(c);
    }
    profile.channels.resize(n);
}

// Makes up the recordings of each channel from recordDays days ago up to now, as back-to-back
// files of equal length per day. It runs once per device, on the first search or name lookup, so
// the list doesn't grow as time passes.
void buildFiles(Device& d)
{
    d.filesBuilt = true;
    const int64_t now = time(nullptr);
    time_t t = time_t(now);
    struct tm lt {};
    localtime_r(&t, &lt);
    lt.tm_hour = 0;
    lt.tm_min = 0;
    lt.tm_sec = 0;
    lt.tm_isdst = -1;
    const int64_t today = mktime(&lt);
    static const char* markers[] = {"R", "R", "M", "R", "A", "H"};
    static const int types[] = {3, 3, 2, 3, 1, 4};
    for (int ch = 0; ch < int(d.profile.channels.size()); ++ch) {
        for (int day = d.profile.recordDays; day >= 0; --day) {
            struct tm dt = lt;
            // The day is changed in the calendar fields and mktime normalises it, even when it
            // falls to zero or below. With tm_isdst at -1 the library works out summer time anew,
            // so the result is local midnight also across a clock change, where subtracting 86400
            // seconds per day would miss it.
            dt.tm_mday -= day;
            dt.tm_isdst = -1;
            const int64_t dayStart = mktime(&dt);
            (void)today;
            const int64_t length = std::clamp<int64_t>(d.profile.recordFileSeconds, 2, 86400);
            for (int64_t slot = 0; slot * length < 86400; ++slot) {
                // The last file of a day is cut at 86400 seconds. With a length of 7000, slot 12
                // begins at 84000 and lasts only 2400 seconds.
                const int64_t b = dayStart + slot * length, e = std::min(b + length, dayStart + 86400);
                // Only finished files are listed; one that would still be recording ends the loop
                // for today.
                if (e > now)
                    break;
                RecordFile f;
                f.channel = ch;
                // Picks the marker and the type from two tables that must stay in step. Adding the
                // channel shifts the cycle, so channel 0 has entry 2 in slot 2 and channel 1 has
                // it already in slot 1.
                const int k = int((slot + ch) % 6);
                f.type = types[k];
                f.begin = b;
                f.end = e;
                f.size = uint32_t((e - b) * 64 * 1024);
                int y, mo, dd, hh, mi, ss, y2, mo2, dd2, hh2, mi2, ss2;
                localFields(b, &y, &mo, &dd, &hh, &mi, &ss);
                localFields(e, &y2, &mo2, &dd2, &hh2, &mi2, &ss2);
                char name[128];
                std::snprintf(name, sizeof name, "/idea0/%04d-%02d-%02d/%03d/%02d.%02d.%02d-%02d.%02d.%02d[%s][0@0][0].h264",
                              y, mo, dd, ch + 1, hh, mi, ss, hh2, mi2, ss2, markers[k]);
                f.name = name;
                d.files.push_back(f);
            }
        }
    }
    // Files were made channel by channel, while a search returns the first matches in list order,
    // so the list has to run by time. The stable sort keeps files with the same begin in channel
    // order.
    std::stable_sort(d.files.begin(), d.files.end(),
                     [](const RecordFile& a, const RecordFile& b) { return a.begin < b.begin; });
}

// Makes up 300 entries, 600 seconds apart, by going round the table of kinds. The oldest lies
// 180000 seconds (50 hours) back and the newest 600 seconds. Position equals the index, which
// queryLog uses for paging.
void buildLogs(Device& d)
{
    struct Kind {
        int type;
        const char* word;
        const char* content;
    };
    static const Kind kinds[] = {
        {6, "LogIn", "admin,Login success"},
        {1, "Reboot", "Reboot"},
        {2, "SaveConfig", "Encode:channel 1"},
        {4, "EventStart", "MotionDetect 1"},
        {4, "EventStop", "MotionDetect 1"},
        {5, "Record", "Timing,channel 1"},
        {3, "DiskChanged", "DiskChanged"},
        {6, "LogOut", "admin,LogOut"},
        {7, "FileAccess", "PlayBack,channel 1"},
        {1, "SetTime", "Time set by client"},
    };
    const int64_t now = time(nullptr);
    const int count = 300;
    for (int i = 0; i < count; ++i) {
        const Kind& k = kinds[i % (sizeof kinds / sizeof kinds[0])];
        LogEntry e;
        e.type = k.type;
        e.typeText = k.word;
        e.content = k.content;
        e.time = now - int64_t(count - i) * 600;
        e.position = i;
        d.logs.push_back(e);
    }
}

// The first maxCount entries that match, in stored order.
template <typename T, typename Match>
std::vector<T> firstMatches(const std::vector<T>& all, size_t maxCount, Match match)
{
    std::vector<T> out;
    for (const T& x : all) {
        // Tested before each entry is added, so a maxCount of 0 gives an empty list.
        if (out.size() >= maxCount)
            break;
        if (match(x))
            out.push_back(x);
    }
    return out;
}

} // namespace

// ---- life ----------------------------------------------------------------

Simulator::Simulator() : d(new Impl) {}
Simulator::~Simulator() = default;

Simulator& Simulator::instance()
{
    // Never destroyed: SDK callbacks may still run while the process exits.
    static Simulator* sim = [] {
        // Runs once, on the first call; C++ makes other threads wait until the default devices are
        // loaded.
        auto* s = new Simulator;
        s->reset(true);
        return s;
    }();
    return *sim;
}

void Simulator::reset(bool loadDefaults)
{
    // Comes before the lock below because it takes the same mutex itself, through removeDevice.
    clearDevices();
    // The disconnects of the dropped sessions reach their hooks before the reset returns.
    d->events.flush();
    {
        std::lock_guard<std::mutex> lock(d->mu);
        d->faults.clear();
        d->rebootNext.clear();
        d->journal.clear();
        d->upgrades.clear();
    }
    clearConfigAnswers();
    talkReset();
    if (loadDefaults) {
        std::vector<DeviceProfile> set;
        // The set file replaces the built-in devices as a whole; they are used only when it can't
        // be read. An entry that addDevice refuses, such as one with an address outside loopback,
        // is left out without an error.
        if (!readSetFile(defaultSetPath(), &set))
            set = builtInSet();
        for (auto& s : set)
            addDevice(s);
    }
}

void Simulator::post(int delayMs, std::function<void()> fn) { d->events.post(delayMs, std::move(fn)); }
void Simulator::flushEvents() { d->events.flush(); }
void Simulator::setRebootMs(int ms) { std::lock_guard<std::mutex> l(d->mu); d->rebootMs = std::max(0, ms); }
void Simulator::setUpgradeStepMs(int ms) { std::lock_guard<std::mutex> l(d->mu); d->upgradeStepMs = std::max(0, ms); }
void Simulator::setLoopSeconds(int s) { g_loopSeconds = std::clamp(s, 1, 10); }
void Simulator::setDownloadSeconds(int s) { std::lock_guard<std::mutex> l(d->mu); d->downloadSeconds = std::max(0, s); }
void Simulator::setConnectTimeoutMs(int ms) { std::lock_guard<std::mutex> l(d->mu); d->connectTimeoutMs = std::max(0, ms); }
int Simulator::connectTimeoutMs() const { std::lock_guard<std::mutex> l(d->mu); return d->connectTimeoutMs; }
void Simulator::setDisconnectNoticeMs(int ms) { std::lock_guard<std::mutex> l(d->mu); d->disconnectNoticeMs = std::max(0, ms); }

// ---- devices -------------------------------------------------------------

int Simulator::addDevice(DeviceProfile profile)
{
    // Returns 0 for a refused profile. Port 0 is accepted here, although changeNetwork later
    // demands a port above 0.
    if (!isLoopback(profile.address) || profile.port < 0 || profile.port > 65535)
        return 0;
    std::lock_guard<std::mutex> lock(d->mu);
    auto dev = std::make_shared<Device>();
    dev->id = d->newId();
    completeProfile(profile, dev->id);
    dev->profile = profile;
    // A profile whose digital sources are down answers so from the start;
    // otherwise the channels show what the stored digital record names.
    if (!profile.digitalSourcesUp)
        dev->digitalScripted = false;
    dev->users[profile.user].password = profile.password;
    // One PTZ state per channel; ptz and ptzState check a channel number against this size.
    dev->ptz.resize(profile.channels.size());
    d->devices[dev->id] = dev;
    // A login may already be waiting for this address; it looks again and can succeed within its
    // time-out.
    d->deviceUp.notify_all();
    return dev->id;
}

bool Simulator::removeDevice(int id)
{
    std::unique_lock<std::mutex> lk(d->mu);
    if (!d->devices.count(id))
        return false;
    d->dropDevice(id, lk);
    // Erases by number, not by an iterator found earlier, because dropDevice released the lock and
    // the map may have changed.
    d->devices.erase(id);
    return true;
}

void Simulator::clearDevices()
{
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> lock(d->mu);
        for (auto& p : d->devices)
            ids.push_back(p.first);
    }
    // The numbers were copied first because removeDevice takes the lock itself and changes the map
    // being walked.
    for (int id : ids)
        removeDevice(id);
}

std::vector<DeviceView> Simulator::devices() const
{
    std::lock_guard<std::mutex> lock(d->mu);
    std::vector<DeviceView> out;
    for (auto& p : d->devices)
        out.push_back({p.first, p.second->profile, p.second->online && !p.second->rebooting});
    return out;
}

bool Simulator::device(int id, DeviceView* out) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->devices.find(id);
    if (it == d->devices.end())
        return false;
    if (out)
        *out = {id, it->second->profile, it->second->online && !it->second->rebooting};
    return true;
}

int Simulator::findDevice(Family family, const std::string& address, int port) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    for (auto& p : d->devices)
        if (p.second->profile.family == family && p.second->profile.address == address && p.second->profile.port == port)
            return p.first;
    return 0;
}

int Simulator::findByKey(LoginBy by, const std::string& key) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    // Devices may have no UUID or cloud serial, so an empty key would otherwise match the first of
    // those.
    if (key.empty())
        return 0;
    for (auto& p : d->devices) {
        const DeviceProfile& s = p.second->profile;
        if ((by == LoginBy::Serial && s.serial == key) || (by == LoginBy::Uuid && s.uuid == key) ||
            (by == LoginBy::CloudSerial && s.cloudSerial == key))
            return p.first;
    }
    return 0;
}

bool Simulator::setOnline(int id, bool online)
{
    std::unique_lock<std::mutex> lk(d->mu);
    auto it = d->devices.find(id);
    if (it == d->devices.end())
        return false;
    auto dev = it->second;
    // Set before the sessions are dropped. dropDevice lets go of the lock for a while, and a login
    // in that gap must already find the device off.
    dev->online = online;
    if (!online)
        d->dropDevice(id, lk);
    else
        d->deviceUp.notify_all();
    return true;
}

bool Simulator::setDigitalSourcesUp(int id, bool up)
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->devices.find(id);
    if (it == d->devices.end())
        return false;
    it->second->profile.digitalSourcesUp = up;
    // From here on the status is fixed in both directions. This differs from addDevice, which
    // fixes it only for sources that are down and otherwise leaves it to be worked out.
    it->second->digitalScripted = up;
    return true;
}

bool Simulator::decoderChannel(int deviceId, int k, DigitalShown* out) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->devices.find(deviceId);
    return it != d->devices.end() && out && digitalShownOf(*it->second, d->devices, k, out);
}

bool Simulator::setUserLocked(int id, const std::string& user, bool locked)
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->devices.find(id);
    if (it == d->devices.end() || !it->second->users.count(user))
        return false;
    auto& u = it->second->users[user];
    u.locked = locked;
    // Forgets earlier wrong passwords and their deadline, so a lock set here doesn't run out by
    // itself; it lasts until this method is called again.
    u.wrong = 0;
    u.lockedUntil = Clock::time_point::max();
    return true;
}

bool Simulator::addUser(int id, const std::string& user, const std::string& password)
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->devices.find(id);
    if (it == d->devices.end() || user.empty())
        return false;
    // An existing user gets the new password and keeps the rest of the account, including a lock.
    it->second->users[user].password = password;
    return true;
}

// ---- scripting -----------------------------------------------------------

void Simulator::failNext(const std::string& function, int sdkError, int deviceId)
{
    std::lock_guard<std::mutex> lock(d->mu);
    // Each call adds to the queue, so two calls make the next two uses fail in that order. A
    // device number of 0 or below stands for every device. A queued 0 uses up one turn with no
    // error from this entry, even if a lasting error is set.
    d->faults[{function, std::max(0, deviceId)}].next.push_back(sdkError);
}

void Simulator::failAlways(const std::string& function, int sdkError, int deviceId)
{
    std::lock_guard<std::mutex> lock(d->mu);
    // Passing 0 ends the lasting error. Queued errors and the delay of the same function stay as
    // they are.
    d->faults[{function, std::max(0, deviceId)}].always = sdkError;
}

void Simulator::delay(const std::string& function, int ms, int deviceId)
{
    std::lock_guard<std::mutex> lock(d->mu);
    d->faults[{function, std::max(0, deviceId)}].delayMs = std::max(0, ms);
}

void Simulator::clearFaults()
{
    std::lock_guard<std::mutex> lock(d->mu);
    d->faults.clear();
}

std::vector<JournalEntry> Simulator::journal() const
{
    std::lock_guard<std::mutex> lock(d->mu);
    return {d->journal.begin(), d->journal.end()};
}

void Simulator::clearJournal()
{
    std::lock_guard<std::mutex> lock(d->mu);
    d->journal.clear();
}

// Applies the scripted faults of one call and records it. It only reports the error or time-out in
// the returned Gate; acting on it is up to the caller. The journal entry is written before the
// delay, so a call that is still waiting already shows up there.
Gate Simulator::enter(const std::string& function, const std::string& args, int timeoutMs, int deviceId)
{
    Gate g;
    int delayMs = 0;
    {
        std::lock_guard<std::mutex> lock(d->mu);
        // The device's own fault first, then the one for every device.
        auto find = [&](int target) -> Fault* {
            auto it = d->faults.find({function, target});
            return it == d->faults.end() ? nullptr : &it->second;
        };
        auto take = [&](Fault& f) {
            // A queued error wins over the lasting one. If the device has 5 queued and all devices
            // have a lasting 7, the first call gives 5 and the second gives 7.
            if (!f.next.empty()) {
                g.error = f.next.front();
                f.next.pop_front();
            } else if (f.always) {
                g.error = f.always;
            }
            delayMs = std::max(delayMs, f.delayMs);
        };
        if (Fault* own = deviceId > 0 ? find(deviceId) : nullptr)
            take(*own);
        if (Fault* all = find(0)) {
            if (g.error)
                delayMs = std::max(delayMs, all->delayMs);
            else
                take(*all);
        }
        d->journal.push_back({function, args, g.error, deviceId});
        // Keeps the newest 20000 entries.
        if (d->journal.size() > 20000)
            d->journal.pop_front();
    }
    if (delayMs > 0) {
        // Sleeps with the lock released, so other calls go on. With a delay of 3000 and a time-out
        // of 1000 the call waits 1000 ms and counts as timed out; a time-out of 0 or less sets no
        // limit.
        if (timeoutMs > 0 && delayMs > timeoutMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            g.timedOut = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        }
    }
    return g;
}

// Copies the hooks under the lock and calls them later on the event thread, so a slow hook neither
// holds up the caller nor runs with the lock held. Only sessions that switched alarm listening on
// and gave a hook are told. The event time is the host's, without the device's clock offset.
void Simulator::injectAlarm(int deviceId, int channel, int code, bool start)
{
    std::vector<std::pair<int, std::function<void(int, const AlarmEvent&)>>> targets;
    {
        std::lock_guard<std::mutex> lock(d->mu);
        for (auto& p : d->sessions)
            if (p.second.deviceId == deviceId && p.second.alarms && p.second.hooks.onAlarm)
                targets.emplace_back(p.first, p.second.hooks.onAlarm);
    }
    AlarmEvent e;
    e.channel = channel;
    e.code = code;
    e.value = start ? 0 : 1;
    localFields(time(nullptr), &e.year, &e.month, &e.day, &e.hour, &e.minute, &e.second);
    for (auto& t : targets)
        d->events.post(0, [t, e] { t.second(t.first, e); });
}

// ---- sessions ------------------------------------------------------------

int Simulator::login(Family family, LoginBy by, const std::string& key, int port, const std::string& user,
                     const std::string& password, SessionHooks hooks, DeviceView* info, Err* err)
{
    Err dummy;
    Err& e = err ? *err : dummy;
    std::unique_lock<std::mutex> lock(d->mu);
    // A lambda because the search is repeated while waiting below: the lock is released there, and
    // devices may be added, moved or removed. Empty UUIDs and cloud serials are passed over, so an
    // empty key doesn't match them.
    auto find = [&] {
        for (auto& p : d->devices) {
            const DeviceProfile& s = p.second->profile;
            bool match = false;
            switch (by) {
            case LoginBy::Address: match = s.family == family && s.address == key && s.port == port; break;
            case LoginBy::Serial: match = s.family == family && s.serial == key; break;
            case LoginBy::Uuid: match = s.family == family && !s.uuid.empty() && s.uuid == key; break;
            case LoginBy::CloudSerial:
                match = s.family == family && !s.cloudSerial.empty() && s.cloudSerial == key;
                break;
            }
            if (match)
                return p.second;
        }
        return std::shared_ptr<Device>();
    };
    std::shared_ptr<Device> dev = find();
    // Nothing answers at an address, or the device is off: the connect
    // waits its whole time-out, unless the device comes up meanwhile.
    const bool silent = by == LoginBy::Address ? !dev || !dev->online || dev->rebooting
                                               : dev && (!dev->online || dev->rebooting);
    if (silent) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(d->connectTimeoutMs);
        d->deviceUp.wait_until(lock, deadline, [&] {
            dev = find();
            return dev && dev->online && !dev->rebooting;
        });
    }
    if (!dev) {
        e = by == LoginBy::Address ? Err::Unreachable : Err::NotFound;
        return 0;
    }
    if (!dev->online || dev->rebooting) {
        e = Err::Unreachable;
        return 0;
    }
    auto u = dev->users.find(user);
    if (u == dev->users.end()) {
        e = Err::UserNotFound;
        return 0;
    }
    // A timed lock is lifted by the next login attempt after its end, not by a timer. Locks
    // without an end carry the latest possible time and so don't pass this test.
    if (u->second.locked && Clock::now() >= u->second.lockedUntil) {
        u->second.locked = false;   // the lock-out is over
        u->second.wrong = 0;
    }
    // Checked before the password, so even the right one is refused while the lock lasts.
    if (u->second.locked) {
        e = Err::UserLocked;
        return 0;
    }
    if (u->second.password != password) {
        // With a limit of 3, the third wrong password still answers WrongPassword but sets the
        // lock, and the fourth attempt gets UserLocked. A limit of 0 skips the count, and
        // lockSeconds of 0 or less makes the lock last until it is lifted by hand.
        if (dev->profile.lockAfterWrongPasswords > 0 && ++u->second.wrong >= dev->profile.lockAfterWrongPasswords) {
            u->second.locked = true;
            u->second.lockedUntil = dev->profile.lockSeconds > 0
                                        ? Clock::now() + std::chrono::seconds(dev->profile.lockSeconds)
                                        : Clock::time_point::max();
        }
        e = Err::WrongPassword;
        return 0;
    }
    // Only wrong passwords in a row count; one good login starts the count afresh.
    u->second.wrong = 0;
    Session s;
    s.id = d->newSessionId();
    s.deviceId = dev->id;
    s.family = family;
    s.user = user;
    s.hooks = std::move(hooks);
    d->sessions[s.id] = s;
    if (info)
        *info = {dev->id, dev->profile, true};
    e = Err::Ok;
    return s.id;
}

Err Simulator::logout(int session)
{
    std::unique_lock<std::mutex> lk(d->mu);
    // Frees the number of a session the device had dropped and, by removing it from this set, also
    // cancels a disconnect notice that has not been given yet.
    if (d->droppedSessions.erase(session))
        return Err::BadHandle;   // lost already; its number is free from now on
    if (!d->sessions.erase(session))
        return Err::BadHandle;
    auto gone = d->takeStreams(0, session);
    // Released before the streams are stopped, since that joins threads whose callbacks may call
    // the simulator.
    lk.unlock();
    for (auto& s : gone)
        Impl::stopStream(*s);
    return Err::Ok;
}

int Simulator::sessionDevice(int session) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->sessions.find(session);
    return it == d->sessions.end() ? 0 : it->second.deviceId;
}

Err Simulator::setAlarmListening(int session, bool on)
{
    std::lock_guard<std::mutex> lock(d->mu);
    Err e;
    if (!d->deviceOf(session, &e))
        return e;
    d->sessions[session].alarms = on;
    return Err::Ok;
}

// ---- configuration -------------------------------------------------------

std::vector<uint8_t> Simulator::capabilityRecord()
{
    // Everything the menu gates on is supported.
    std::vector<uint8_t> cap(158, 0);
    for (int b : {2, 8, 9, 10, 11, 12, 18, 27, 29, 30, 32, 33, 35, 36, 37, 38, 39, 40, 41, 46, 47, 48, 49, 50, 51,
                  52, 53, 54, 55, 56, 59, 72, 79, 124})
        cap[size_t(b)] = 1;
    return cap;
}

Err Simulator::getConfig(int session, int command, int channel, uint8_t* buf, size_t len, size_t* written)
{
    if (written)
        *written = 0;
    if (!buf || len == 0)
        return Err::BadParam;
    std::lock_guard<std::mutex> lock(d->mu);
    Err e;
    Device* dev = d->configTarget(session, channel, &e);
    if (!dev)
        return e;
    // Saved blocks win; otherwise a default is built for this read and not stored, so it follows
    // later changes of the device.
    auto it = dev->config.find({command, channel});
    std::vector<uint8_t> block;
    if (it != dev->config.end())
        block = it->second;
    else
        block = configDefault(*dev, d->devices, command, channel, len);
    // Works on the copy, so live fields don't get into the stored block.
    maintRefresh(*dev, command, block);
    // A buffer smaller than the block gets its beginning and still Ok: 40 bytes of a 100-byte
    // block give written = 40. Callers must look at written, not at the return value alone.
    const size_t n = std::min(len, block.size());
    std::memcpy(buf, block.data(), n);
    if (written)
        *written = n;
    return Err::Ok;
}

// ---- configuration records as tests set and read them ----
bool Simulator::configRecord(int deviceId, int command, int channel, size_t len, std::vector<uint8_t>* out) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto dev = d->devices.find(deviceId);
    if (dev == d->devices.end() || !out)
        return false;
    // Gives the stored block or the default without refreshing live fields, unlike getConfig.
    // storedConfig, in contrast, returns false when nothing was saved.
    auto it = dev->second->config.find({command, channel});
    *out = it != dev->second->config.end() ? it->second
                                           : configDefault(*dev->second, d->devices, command, channel, len);
    return true;
}

bool Simulator::setConfigRecord(int deviceId, int command, int channel, const std::vector<uint8_t>& block)
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto dev = d->devices.find(deviceId);
    if (dev == d->devices.end())
        return false;
    if (block.empty())
        dev->second->config.erase({command, channel});   // back to the default
    else
        dev->second->config[{command, channel}] = block;
    return true;
}

Err Simulator::setConfig(int session, int command, int channel, const uint8_t* buf, size_t len)
{
    int answer = 0;
    // Drops the device's answer, so Ok here means only that the request reached the device, not
    // that it accepted the values.
    return setConfig(session, command, channel, buf, len, &answer);
}

Err Simulator::setConfig(int session, int command, int channel, const uint8_t* buf, size_t len, int* answer)
{
    *answer = 0;
    if (!buf || len == 0)
        return Err::BadParam;
    NetMove move;
    // An address change doesn't go into this device's records but is carried out on the device
    // with the given MAC. Its outcome comes back in answer, while the call itself returns Ok.
    if (netMoveOf(command, buf, len, &move)) {
        // A recorder changes the network settings of a device it found, by its MAC.
        {
            // The check has its own scope because changeNetwork locks the same non-recursive
            // mutex; still holding it there would deadlock.
            std::lock_guard<std::mutex> lock(d->mu);
            Err e;
            if (!d->configTarget(session, channel, &e))
                return e;
        }
        const Err e = changeNetwork(move.mac, move.user, move.password, move.address, move.mask, move.gateway,
                                    move.port);
        *answer = netMoveAnswer(e);
        return Err::Ok;
    }
    std::lock_guard<std::mutex> lock(d->mu);
    Err e;
    Device* dev = d->configTarget(session, channel, &e);
    if (!dev)
        return e;
    *answer = configSave(*dev, command, channel, buf, len);
    // The order of the two tests matters: a save the device refused must not use up the mark, so
    // the next good save of the command still gets this answer.
    if (*answer > 0 && d->rebootNext.erase(command))
        *answer = -11400;
    return Err::Ok;
}

bool Simulator::storedConfig(int deviceId, int command, int channel, std::vector<uint8_t>* out) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->devices.find(deviceId);
    if (it == d->devices.end() || !out)
        return false;
    auto block = it->second->config.find({command, channel});
    if (block == it->second->config.end())
        return false;
    *out = block->second;
    return true;
}

void Simulator::rebootOnNextSave(int command)
{
    std::lock_guard<std::mutex> lock(d->mu);
    // Kept per command, not per device: the first accepted save of it on any device takes the mark
    // away.
    d->rebootNext.insert(command);
}

Err Simulator::getAbility(int session, int kind, uint8_t* buf, size_t len)
{
    if (!buf || len == 0)
        return Err::BadParam;
    std::lock_guard<std::mutex> lock(d->mu);
    Err e;
    Device* dev = d->deviceOf(session, &e);
    if (!dev)
        return e;
    std::memset(buf, 0, len);
    // An ability block: int32 words [kind, channel count, alarm in, alarm out].
    const int32_t words[4] = {kind, int32_t(dev->profile.channels.size()), dev->profile.alarmIn, dev->profile.alarmOut};
    // A short buffer gets only the first words, so 8 bytes hold the kind and the channel count.
    // Bytes past the 16 stay zero from the memset.
    std::memcpy(buf, words, std::min(len, sizeof words));
    return Err::Ok;
}

Err Simulator::changeNetwork(const std::string& mac, const std::string& user, const std::string& password,
                             const std::string& address, const std::string& mask, const std::string& gateway, int port)
{
    std::unique_lock<std::mutex> lk(d->mu);
    std::shared_ptr<Device> dev;
    for (auto& p : d->devices)
        if (strcasecmp(p.second->profile.mac.c_str(), mac.c_str()) == 0)
            dev = p.second;
    if (!dev || !dev->online || dev->rebooting)
        return Err::Unreachable;
    auto u = dev->users.find(user);
    if (u == dev->users.end())
        return Err::UserNotFound;
    if (u->second.password != password)
        return Err::WrongPassword;
    // Everything is checked before the first field is changed, so a refused request leaves the
    // device as it was. An empty mask or gateway keeps the present one.
    if (!isLoopback(address) || port <= 0 || port > 65535)
        return Err::BadParam;
    dev->profile.address = address;
    if (!mask.empty())
        dev->profile.mask = mask;
    if (!gateway.empty())
        dev->profile.gateway = gateway;
    dev->profile.port = port;
    d->dropDevice(dev->id, lk);   // the device restarts its network
    // The device now answers at a new address, where a login may be waiting.
    d->deviceUp.notify_all();
    return Err::Ok;
}

// ---- live and talk -------------------------------------------------------

int Simulator::openLive(int session, int channel, int stream, FrameSink sink, Err* err)
{
    Err dummy;
    Err& e = err ? *err : dummy;
    auto s = std::make_shared<Stream>();
    {
        std::lock_guard<std::mutex> lock(d->mu);
        Device* dev = d->deviceOf(session, &e);
        if (!dev)
            return 0;
        if (channel < 0 || channel >= int(dev->profile.channels.size()) || stream < 0 || stream > 1) {
            e = Err::BadParam;
            return 0;
        }
        if (d->atStreamLimit(*dev)) {
            e = Err::Busy;
            return 0;
        }
        const ChannelProfile& c = dev->profile.channels[size_t(channel)];
        d->stamp(*s, session, *dev, Stream::Live, channel);
        s->audio = c.audio;
        s->profile = stream == 0 ? c.main : c.sub;
        s->streamIndex = stream;
        s->fisheyeSei = fisheyeSeiFor(c, s->profile);
        // Set without the delivery lock because the stream's thread doesn't exist yet and no other
        // thread knows the stream.
        s->sink = std::move(sink);
    }
    // The thread's function holds its own shared pointer, so the stream lives as long as it runs,
    // even after leaving the map.
    return d->launch(s, [s] { runLive(*s); }, &e);
}

bool Simulator::setSink(int streamId, FrameSink sink)
{
    auto s = d->stream(streamId);
    if (!s)
        return false;
    bool first;
    {
        // Waits for a frame being handed out on another thread. After a call with an empty sink
        // returns, the old sink is no longer called.
        std::lock_guard<std::recursive_mutex> lock(s->deliverMu);
        // Only the step from no sink to a sink counts as a new subscriber; swapping one sink for
        // another does not ask for an immediate frame.
        first = !s->sink && sink;
        s->sink = std::move(sink);
    }
    // A new live subscriber waiting for its key frame gets it at once.
    if (first && s->kind == Stream::Live && s->awaitKey.load()) {
        {
            std::lock_guard<std::mutex> lock(s->mu);
            s->subscribed = true;
        }
        s->cv.notify_all();
    }
    return true;
}

bool Simulator::closeStream(int streamId)
{
    std::shared_ptr<Stream> s;
    {
        std::lock_guard<std::mutex> lock(d->mu);
        auto it = d->streams.find(streamId);
        if (it == d->streams.end())
            return false;
        s = it->second;
        d->streams.erase(it);
    }
    // Stopped after the map's lock is released. As the stream was erased under that lock, a second
    // close of the same number finds nothing and returns false.
    Impl::stopStream(*s);
    return true;
}

Err Simulator::makeKeyFrame(int session, int channel, int stream)
{
    std::vector<std::shared_ptr<Stream>> hit;
    {
        std::lock_guard<std::mutex> lock(d->mu);
        Err e;
        Device* dev = d->deviceOf(session, &e);
        if (!dev)
            return e;
        if (channel < 0 || channel >= int(dev->profile.channels.size()) || stream < 0 || stream > 1)
            return Err::BadParam;
        const StreamProfile& want = stream == 0 ? dev->profile.channels[size_t(channel)].main
                                             : dev->profile.channels[size_t(channel)].sub;
        // Reaches the live streams of this channel in other sessions too, as they share the
        // device. They are matched by picture size, not by stream index, so if main and sub have
        // the same size both get the request.
        for (auto& p : d->streams)
            if (p.second->deviceId == dev->id && p.second->kind == Stream::Live && p.second->channel == channel &&
                p.second->profile.width == want.width && p.second->profile.height == want.height)
                hit.push_back(p.second);
    }
    for (auto& s : hit) {
        std::lock_guard<std::mutex> lock(s->mu);
        s->keyRequest = true;
    }
    return Err::Ok;
}

int Simulator::openTalk(int session, TalkSink sink, Err* err)
{
    Err dummy;
    Err& e = err ? *err : dummy;
    auto s = std::make_shared<Stream>();
    {
        std::lock_guard<std::mutex> lock(d->mu);
        Device* dev = d->deviceOf(session, &e);
        if (!dev)
            return 0;
        // Talk belongs to the device, so the channel is 0. The stream limit is not asked, in line
        // with streamCount leaving talk out.
        d->stamp(*s, session, *dev, Stream::Talk, 0);
        s->talkSink = std::move(sink);
    }
    return d->launch(s, [s] { runTalk(*s); }, &e);
}

Err Simulator::sendTalk(int talkId, const uint8_t* data, size_t len)
{
    auto s = d->stream(talkId);
    if (!s || s->kind != Stream::Talk)
        return Err::BadHandle;
    if (!data && len)
        return Err::BadParam;
    {
        std::lock_guard<std::mutex> lock(s->mu);
        // Keeps a sender that is faster than the talk thread from filling memory. The test comes
        // before the push, so the queue holds at most 65 blocks; after that the caller gets Busy
        // and the block is not taken.
        if (s->talkQueue.size() > 64)
            return Err::Busy;
        s->talkQueue.emplace_back(data, data + len);
    }
    // Reached only for accepted blocks, and after the queue's lock is released.
    talkReceived(s->deviceId, data, len);
    s->cv.notify_all();
    return Err::Ok;
}

// ---- records -------------------------------------------------------------

std::vector<RecordFile> Simulator::findFiles(int session, int channel, int type, int64_t begin, int64_t end,
                                             size_t maxCount, Err* err)
{
    Err dummy;
    Err& e = err ? *err : dummy;
    std::lock_guard<std::mutex> lock(d->mu);
    Device* dev = d->deviceOf(session, &e);
    if (!dev)
        return {};
    if (channel < 0 || channel >= int(dev->profile.channels.size()) || end < begin) {
        e = Err::BadParam;
        return {};
    }
    if (!dev->filesBuilt)
        buildFiles(*dev);
    // Devices that compare the end inclusively also return the file that
    // ends where the search begins: the last file of a page comes again.
    const bool inclusive = dev->profile.searchRepeatsBoundary;
    const bool fromFirst = dev->profile.searchIgnoresBegin;
    return firstMatches(dev->files, maxCount, [&](const RecordFile& f) {
        // Normally a file counts if it overlaps [begin, end). For a search from 3600, a file from
        // 0 to 3600 is left out unless the device compares inclusively. With searchIgnoresBegin
        // each file that begins before end counts, however old it is.
        return f.channel == channel && (type == 0 || f.type == type) && f.begin < end &&
               (fromFirst || f.end > begin || (inclusive && f.end == begin));
    });
}

bool Simulator::fileByName(int session, const std::string& name, RecordFile* out) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    Err e;
    Device* dev = d->deviceOf(session, &e);
    if (!dev)
        return false;
    // A name can be looked up without a search before it, so the list may have to be built here.
    if (!dev->filesBuilt)
        buildFiles(*dev);
    for (const RecordFile& f : dev->files)
        if (f.name == name) {
            if (out)
                *out = f;
            return true;
        }
    return false;
}

int Simulator::openPlayback(int session, int channel, int64_t begin, int64_t end, FrameSink data, PositionFn pos,
                            Err* err)
{
    Err dummy;
    Err& e = err ? *err : dummy;
    auto s = std::make_shared<Stream>();
    {
        std::lock_guard<std::mutex> lock(d->mu);
        Device* dev = d->deviceOf(session, &e);
        if (!dev)
            return 0;
        // An empty span is refused here, while findFiles accepts equal times.
        if (channel < 0 || channel >= int(dev->profile.channels.size()) || end <= begin) {
            e = Err::BadParam;
            return 0;
        }
        if (d->atStreamLimit(*dev)) {
            e = Err::Busy;
            return 0;
        }
        d->stampSpan(*s, session, *dev, Stream::Playback, channel, begin, end, std::move(pos));
        s->sink = std::move(data);
    }
    return d->launch(s, [s] { runPlayback(*s); }, &e);
}

Err Simulator::controlPlayback(int id, PlayAction action, int value)
{
    auto s = d->stream(id);
    if (!s || s->kind != Stream::Playback)
        return Err::BadHandle;
    {
        std::lock_guard<std::mutex> lock(s->mu);
        switch (action) {
        case PlayAction::Pause: s->paused = true; break;
        case PlayAction::Resume: s->paused = false; break;
        case PlayAction::Seek:
            if (value < 0)
                return Err::BadParam;
            // Seconds from the start of the span, not a time of day. It is only noted here; the
            // playback thread is woken below to act on it.
            s->seekTo = value;
            break;
        case PlayAction::Slow:
        case PlayAction::Fast:
            if (value < 0 || value > 3)
                return Err::BadParam;
            // Slow is kept as a negative power of two: Slow with 2 stores -2, a quarter of normal
            // speed, and Fast with 3 stores 3, eight times. A value of 0 gives normal speed either
            // way.
            s->speedStep = action == PlayAction::Fast ? value : -value;
            break;
        case PlayAction::Normal: s->speedStep = 0; break;
        }
    }
    s->cv.notify_all();
    return Err::Ok;
}

int Simulator::openDownload(int session, int channel, int64_t begin, int64_t end, const std::string& path,
                            PositionFn pos, Err* err)
{
    Err dummy;
    Err& e = err ? *err : dummy;
    auto s = std::make_shared<Stream>();
    int seconds;
    {
        std::lock_guard<std::mutex> lock(d->mu);
        Device* dev = d->deviceOf(session, &e);
        if (!dev)
            return 0;
        if (channel < 0 || channel >= int(dev->profile.channels.size()) || end <= begin || path.empty()) {
            e = Err::BadParam;
            return 0;
        }
        if (d->atStreamLimit(*dev)) {
            e = Err::Busy;
            return 0;
        }
        // Opened after all other checks because "wb" empties an existing file; a refused download
        // must leave it alone. From here the stream owns the handle, and stopStream closes it if
        // it is still open, also when launch fails.
        s->file = fopen(path.c_str(), "wb");
        if (!s->file) {
            e = Err::BadParam;
            return 0;
        }
        d->stampSpan(*s, session, *dev, Stream::Download, channel, begin, end, std::move(pos));
        s->path = path;
        // Copied under the lock, so a later setDownloadSeconds doesn't affect this download.
        seconds = d->downloadSeconds;
    }
    return d->launch(s, [s, seconds] { runDownload(*s, seconds); }, &e);
}

// ---- device control ------------------------------------------------------

bool Simulator::setLogs(int deviceId, std::vector<LogEntry> entries)
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->devices.find(deviceId);
    if (it == d->devices.end())
        return false;
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].position = int(i);
    it->second->logs = std::move(entries);
    // Tells an empty list set on purpose from one not built yet; without it queryLog would fill in
    // the made-up entries.
    it->second->logsSet = true;
    return true;
}

std::vector<LogEntry> Simulator::queryLog(int session, int type, int64_t begin, int64_t end, int fromPosition,
                                          size_t maxCount, Err* err)
{
    Err dummy;
    Err& e = err ? *err : dummy;
    std::lock_guard<std::mutex> lock(d->mu);
    Device* dev = d->deviceOf(session, &e);
    if (!dev)
        return {};
    if (dev->logs.empty() && !dev->logsSet)
        buildLogs(*dev);
    return firstMatches(dev->logs, maxCount, [&](const LogEntry& l) {
        // Both time limits are inclusive, unlike in a file search. To get the next page, a caller
        // passes the last position plus one, so entries with equal times are neither lost nor
        // repeated.
        return l.position >= fromPosition && (type == 0 || l.type == type) && l.time >= begin && l.time <= end;
    });
}

Err Simulator::ptz(int session, int channel, int command, int v1, int v2, int v3, bool stop)
{
    std::lock_guard<std::mutex> lock(d->mu);
    Err e;
    Device* dev = d->deviceOf(session, &e);
    if (!dev)
        return e;
    // Negative commands are stopped here because applyPtz takes everything up to 13 as a move or
    // lens step.
    if (channel < 0 || channel >= int(dev->ptz.size()) || command < 0)
        return Err::BadParam;
    return applyPtz(dev->ptz[size_t(channel)], command, v1, v2, v3, stop, nowMs());
}

bool Simulator::ptzState(int deviceId, int channel, PtzState* out) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->devices.find(deviceId);
    if (it == d->devices.end() || channel < 0 || channel >= int(it->second->ptz.size()))
        return false;
    // Changes the stored state although the method is const: a cruise moves on only when looked
    // at, so the copy below would otherwise show an old position.
    advanceCruise(it->second->ptz[size_t(channel)], nowMs());
    if (out)
        *out = it->second->ptz[size_t(channel)];
    return true;
}

Err Simulator::setTime(int session, int64_t localEpoch)
{
    std::lock_guard<std::mutex> lock(d->mu);
    Err e;
    Device* dev = d->deviceOf(session, &e);
    if (!dev)
        return e;
    if (localEpoch <= 0)
        return Err::BadParam;
    // Only the difference to the host clock is kept, so the device's clock goes on running. Set to
    // 60 seconds ahead, deviceTime still returns the host's time plus 60 an hour later.
    dev->clockOffset = localEpoch - int64_t(time(nullptr));
    return Err::Ok;
}

bool Simulator::setClockOffset(int deviceId, int64_t seconds)
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->devices.find(deviceId);
    if (it == d->devices.end())
        return false;
    it->second->clockOffset = seconds;
    return true;
}

bool Simulator::deviceTime(int deviceId, int64_t* localEpoch) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->devices.find(deviceId);
    if (it == d->devices.end() || !localEpoch)
        return false;
    *localEpoch = int64_t(time(nullptr)) + it->second->clockOffset;
    return true;
}

Err Simulator::reboot(int session)
{
    std::unique_lock<std::mutex> lk(d->mu);
    Err e;
    Device* dev = d->deviceOf(session, &e);
    if (!dev)
        return e;
    const int id = dev->id;
    // Takes effect at once: new logins have to wait, and calls on the open sessions get
    // Unreachable although their connections drop only 50 ms later.
    dev->rebooting = true;
    const int ms = d->rebootMs;
    // Answer first, then drop the connections as a device does when it restarts.
    d->events.post(50, [this, id, ms] {
        std::unique_lock<std::mutex> l(d->mu);
        // Looked up again by number because the device may have been removed since the task was
        // posted; the tasks capture the id, not a pointer.
        auto dev = d->devices.find(id);
        if (dev == d->devices.end())
            return;
        dev->second->upSince = int64_t(time(nullptr)); // its run time starts again
        d->dropDevice(id, l);
        // The restart time counts from the end of the drop. The device then takes logins again,
        // and those still waiting are woken.
        d->events.post(ms, [this, id] {
            std::lock_guard<std::mutex> l2(d->mu);
            auto it = d->devices.find(id);
            if (it != d->devices.end())
                it->second->rebooting = false;
            d->deviceUp.notify_all();
        });
    });
    return Err::Ok;
}

int Simulator::upgrade(int session, const std::string& file, UpgradeFn progress, Err* err)
{
    Err dummy;
    Err& e = err ? *err : dummy;
    int id, deviceId, stepMs;
    {
        std::lock_guard<std::mutex> lock(d->mu);
        Device* dev = d->deviceOf(session, &e);
        if (!dev)
            return 0;
        if (file.empty()) {
            e = Err::BadParam;
            return 0;
        }
        id = d->newId();
        deviceId = dev->id;
        d->upgrades[id] = {id, session, deviceId, 2, false};
        stepMs = d->upgradeStepMs;
    }
    int64_t total = 0;
    // The size drives the progress figures. A name that can't be opened may still be the firmware
    // of an online upgrade, which counts as 4194304 bytes; otherwise the total stays 0 and the
    // upgrade is refused below.
    if (FILE* f = fopen(file.c_str(), "rb")) {
        fseek(f, 0, SEEK_END);
        total = ftell(f);
        fclose(f);
    } else {
        // An online upgrade: the device fetches the firmware its query found.
        std::lock_guard<std::mutex> lock(d->mu);
        std::string version;
        auto dev = d->devices.find(deviceId);
        if (dev != d->devices.end() && maintOnlineFirmware(*dev->second, file, &version))
            total = 4 << 20;
    }
    // Updates the state and then calls the client with the lock released. State 2 is under way, 1
    // finished and 3 refused, where a total of 0 marks the refusal. Once the upgrade is closed its
    // number is not found, and the client hears no more of it.
    auto report = [this, id, progress](int64_t t, int64_t s) {
        {
            std::lock_guard<std::mutex> lock(d->mu);
            auto it = d->upgrades.find(id);
            if (it == d->upgrades.end() || it->second.closed)
                return;
            if (s == -1)
                it->second.state = 1;
            else if (t == 0)
                it->second.state = 3;
        }
        if (progress)
            progress(t, s);
    };
    if (total <= 0) {
        // Nothing to send: the device refuses the file.
        d->events.post(stepMs, [report] { report(0, -10002); });
        e = Err::Ok;
        // The refusal is no error of this call: the caller gets a number and Ok, and learns of it
        // from the progress report or the state. An empty file ends here as well.
        return id;
    }
    const int steps = 10;
    // Eleven reports, from 0 to the full size. With 100 ms per step and 5000 bytes they come at
    // 100 to 1100 ms, the fourth with 1500; the end follows at 1200 ms, so it stays behind the
    // last of them.
    for (int i = 0; i <= steps; ++i)
        d->events.post(stepMs * (i + 1), [report, total, i] { report(total, total * i / steps); });
    d->events.post(stepMs * (steps + 2), [this, report, total, deviceId, file] {
        report(total, -1);
        std::unique_lock<std::mutex> lk(d->mu);
        auto it = d->devices.find(deviceId);
        if (it == d->devices.end())
            return;
        maintFirmwareUpgraded(*it->second, file);
        it->second->rebooting = true;
        // Read before dropDevice, which gives up the lock; the iterator is not used after that
        // either.
        const int ms = d->rebootMs;
        d->dropDevice(deviceId, lk);
        d->events.post(ms, [this, deviceId] {
            std::lock_guard<std::mutex> l2(d->mu);
            auto dv = d->devices.find(deviceId);
            if (dv != d->devices.end())
                dv->second->rebooting = false;
            d->deviceUp.notify_all();
        });
    });
    e = Err::Ok;
    return id;
}

int Simulator::upgradeState(int upgradeId) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->upgrades.find(upgradeId);
    // 0 stands for an unknown or closed upgrade.
    return it == d->upgrades.end() ? 0 : it->second.state;
}

bool Simulator::closeUpgrade(int upgradeId)
{
    std::lock_guard<std::mutex> lock(d->mu);
    auto it = d->upgrades.find(upgradeId);
    if (it == d->upgrades.end())
        return false;
    // Ends only the reports and the state; tasks already posted still run, including the restart
    // at the end.
    d->upgrades.erase(it);
    return true;
}

std::vector<DeviceView> Simulator::search(Family family) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    std::vector<DeviceView> out;
    // Leaves out devices that are off or restarting, as they would not answer a search; devices()
    // lists them too.
    for (auto& p : d->devices)
        if (p.second->profile.family == family && p.second->online && !p.second->rebooting)
            out.push_back({p.first, p.second->profile, true});
    return out;
}

int Simulator::echo(const std::string& address) const
{
    std::lock_guard<std::mutex> lock(d->mu);
    int answer = -1;
    for (auto& p : d->devices)
        if (p.second->profile.address == address) {
            if (p.second->online && !p.second->rebooting)
                return 1;
            // Several devices can share an address on different ports, so the loop goes on after
            // one that is off. The result is 1 if any of them is up, 0 if all are down and -1 if
            // none has the address.
            answer = 0;
        }
    return answer;
}

} // namespace devsim
