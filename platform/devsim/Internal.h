// Internals shared by the simulator's source files.
#ifndef DEVSIM_INTERNAL_H
#define DEVSIM_INTERNAL_H

#include "DevSim.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace devsim {

using Clock = std::chrono::steady_clock;

// Runs posted tasks at their time on one thread.
class EventThread {
public:
    EventThread();
    ~EventThread();
    void post(int delayMs, std::function<void()> fn);
    // Waits until the tasks due now have run (not when called on the thread itself).
    void flush();
    bool onThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run();
    std::mutex mu_;
    std::condition_variable cv_;
    std::multimap<Clock::time_point, std::function<void()>> tasks_;
    bool stop_ = false;
    std::thread thread_;
};

// One running stream: live, playback, download or talk, with its thread.
struct Stream {
    enum Kind { Live, Playback, Download, Talk };
    int id = 0;
    int session = 0;
    int deviceId = 0;
    Kind kind = Live;
    Family family = Family::Maker;
    int channel = 0;
    int streamIndex = 0;          // live: 0 main, 1 sub
    bool audio = false;
    StreamProfile profile;
    std::vector<uint8_t> fisheyeSei;   // put in front of every key frame (empty: none)

    // Delivery: held while a frame is handed out, so clearing the sink waits for it.
    std::recursive_mutex deliverMu;
    FrameSink sink;
    // A live subscription starts at a key frame: set while no sink took the
    // stream's last frame, so delivery resumes on the next key frame.
    std::atomic<bool> awaitKey{true};
    PositionFn position;
    TalkSink talkSink;

    // Control, under mu.
    std::mutex mu;
    std::condition_variable cv;
    bool stop = false;
    bool keyRequest = false;
    bool subscribed = false;      // a sink came: send the next frame now
    bool paused = false;
    int speedStep = 0;            // -3 .. 3: 2^step times normal speed
    int64_t seekTo = -1;          // seconds from begin
    int64_t begin = 0, end = 0;   // playback / download span, seconds
    std::string path;             // download target
    std::deque<std::vector<uint8_t>> talkQueue;
    FILE* file = nullptr;         // download target, owned by the thread

    std::thread thread;
};

struct Device {
    int id = 0;
    DeviceProfile profile;
    bool online = true;
    bool rebooting = false;
    struct User {
        std::string password;
        std::string group;   // the name of the group the user belongs to
        bool locked = false;
        int wrong = 0;
        Clock::time_point lockedUntil = Clock::time_point::max();   // wrong passwords: locked until then
    };
    std::map<std::string, User> users;
    std::map<std::pair<int, int>, std::vector<uint8_t>> config;
    std::vector<PtzState> ptz;
    std::vector<RecordFile> files;   // built at first search
    bool filesBuilt = false;
    std::vector<LogEntry> logs;      // built at first query
    bool logsSet = false;            // set by a test, maybe empty
    int64_t clockOffset = 0;
    // maintenance pages (DefaultsMaint.cpp): firmware build date, last start
    int firmwareBuild = 20260115;
    int64_t upSince = int64_t(time(nullptr));
    // digital channels (DefaultsDigital.cpp): a status a test fixed for every channel, else worked out
    std::optional<bool> digitalScripted;
};

struct Session {
    int id = 0;
    int deviceId = 0;
    Family family = Family::Maker;
    std::string user;
    SessionHooks hooks;
    bool alarms = false;
};

struct Upgrade {
    int id = 0;
    int session = 0;
    int deviceId = 0;
    int state = 2;
    bool closed = false;
};

// The stream threads (Streams.cpp).
void runLive(Stream& s);
void runPlayback(Stream& s);
void runDownload(Stream& s, int downloadSeconds);
void runTalk(Stream& s);
int downloadStepMs();

// Builds the device's form of one frame into out: the private frame header
// for the maker's family, the bare payload otherwise.
void frameBytes(Family family, Frame::Kind kind, const uint8_t* payload, size_t n, int64_t timeMs,
                const StreamProfile& profile, std::vector<uint8_t>* out, size_t* payloadOffset);

int64_t nowMs();

// ---- maintenance pages' records (DefaultsMaint.cpp), under the simulator's lock ----
// The default of a never-saved block of these records; false for other commands.
bool maintDefault(const Device& d, int command, int channel, std::vector<uint8_t>* out);
// A block read: fields the device keeps live (the general record's clock).
void maintRefresh(const Device& d, int command, std::vector<uint8_t>& block);
// A save of these records; false for other commands.
bool maintSave(Device& d, int command, int channel, const uint8_t* buf, size_t len, int* answer);
// Whether an upgrade file is the firmware the device found online, and its version.
bool maintOnlineFirmware(const Device& d, const std::string& file, std::string* version);
// The end of an upgrade: the new firmware and its build date.
void maintFirmwareUpgraded(Device& d, const std::string& file);
void localFields(int64_t epochSec, int* y, int* mo, int* d, int* h, int* mi, int* s);
// The device's accounts (DefaultsAccounts.cpp): the default account
// database, the account changes (false for other commands), and the
// restore of the default accounts and logins.
bool accountDefault(const Device& d, int command, std::vector<uint8_t>* out);
bool accountSave(Device& d, int command, const uint8_t* buf, size_t len, int* answer);
void accountReset(Device& d);

// ---- records of the video and channel pages (DefaultsVideo.cpp) ----
// The configuration library's commands of these records.
enum : int { kVideoGeneral = 6, kVideoEncode = 9, kVideoDisplay = 10, kVideoPtz = 11, kVideoCamera = 12,
             kVideoChannelMode = 66 };
std::vector<uint8_t> encodeDefaults(const Device& d);
std::vector<uint8_t> displayDefaults(const Device& d);
void displaySaved(Device& d, std::vector<uint8_t>& record);
std::vector<uint8_t> ptzDefaults();
std::vector<uint8_t> cameraDefaults(const Device& d);
// A default of these records (false: not one of them); a save that does more than store.
bool videoDefault(const Device& d, int command, size_t len, std::vector<uint8_t>* out);
bool videoSave(Device& d, int command, int channel, const uint8_t* buf, size_t len);
// ---- configuration window (DefaultsWindow.cpp) ----
// The capability record of a device's profile.
std::vector<uint8_t> capabilityOf(const Device& d);
// Defaults of the window's own records (alarm output, serial port); false
// for another command.
bool windowDefault(const Device& d, int command, int channel, size_t len, std::vector<uint8_t>* out);
// Drops the scripted library answers (Simulator::reset).
void clearConfigAnswers();
// ---- the network tabs' records (DefaultsNetwork.cpp) ----
// A fresh device's record of a network command; false when not one of these.
bool networkDefault(const Device& d, int command, std::vector<uint8_t>* out);
// Saves that keep more than the bytes sent; false when the common store does.
bool networkSave(Device& d, int command, const uint8_t* buf, size_t len, int* answer);
// ---- end of the network tabs' records ----
// ---- digital channels of recorders and decoders (DefaultsDigital.cpp), under the simulator's lock ----
// A fresh or live record of these commands (the digital channel record, the
// remote-channel information, the status, the searches); false for others.
bool digitalDefault(const Device& d, const std::map<int, std::shared_ptr<Device>>& all, int command, size_t len,
                    std::vector<uint8_t>* out);
// Saves of these records that do not simply store; false when the common store does.
bool digitalSave(Device& d, int command, const uint8_t* buf, size_t len, int* answer);
// The password an address change carries: Base64 unless the device is of the three makers named.
std::string netMovePassword(const std::string& deviceName, const std::string& sent);
// The device's answer to an address change.
int netMoveResult(Err e);
// What digital channel k of the device shows now.
bool digitalShownOf(const Device& d, const std::map<int, std::shared_ptr<Device>>& all, int k, DigitalShown* out);
// ---- end of the digital channels ----

} // namespace devsim

#endif
