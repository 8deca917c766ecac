// In-process device simulator behind the device SDK stand-ins.
//
// The simulator knows devices of every vendor family, their logins,
// streams, configuration blocks, record files, logs, PTZ, talk, LAN search
// answers and firmware upgrades. It speaks no SDK: each facade (Ardeva,
// Sentra, HCNetSDK, dhnetsdk, ...) turns its own calls into these and maps
// the neutral results (Err) to its own error codes and records.
//
// Threads: stream frames arrive on one thread per open stream; disconnects,
// alarms, upgrade and download progress on the simulator's event thread.
// Clearing a sink (setSink(id, nullptr)) and closeStream() are synchronous:
// when they return, no further frame of that stream is delivered.
#ifndef DEVSIM_H
#define DEVSIM_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <optional>
#include <vector>

namespace devsim {

enum class Family { Maker = 0, Onvif = 1, HcNet = 2, DhNet = 3 };
enum class Codec { H264 = 0, H265 = 1 };

// Neutral results; each facade maps them to its SDK's codes.
enum class Err {
    Ok = 0,
    Unreachable,     // device offline, rebooting, or nothing at that address
    NotFound,        // no device with that serial / UUID / cloud serial
    WrongPassword,
    UserNotFound,
    UserLocked,      // too many wrong passwords, or locked by a script
    NoRight,
    BadHandle,
    BadParam,
    ShortBuffer,
    NotSupported,
    Timeout,
    Busy,
};
const char* errName(Err e);

struct StreamProfile {
    int width = 704;
    int height = 576;
    Codec codec = Codec::H264;
    int fps = 25;
};

struct ChannelProfile {
    std::string name;
    StreamProfile main;
    StreamProfile sub{352, 288, Codec::H264, 25};
    bool audio = false;
    // A fisheye lens: the six information words its key frames carry (mode
    // in byte 1 of the first word; all zero for an ordinary lens).
    int32_t fisheye[6] = {0, 0, 0, 0, 0, 0};
};

// The default set's accounts: a device fresh from the box has user "admin"
// and no password (as the rows of a LAN search carry); Camera A
// (127.0.0.13) has had its password changed.
inline constexpr const char kFactoryPassword[] = "";
inline constexpr const char kChangedPassword[] = "admin";
inline constexpr const char kChangedPasswordSerial[] = "SIMIPC010000001";

struct DeviceProfile {
    Family family = Family::Maker;
    std::string name;
    std::string address = "127.0.0.1";   // must be in 127.0.0.0/8
    int port = 34567;
    std::string mask = "255.0.0.0";
    std::string gateway = "127.0.0.1";
    std::string mac;                     // generated when empty
    std::string serial;                  // generated when empty
    std::string uuid;
    std::string cloudSerial;
    std::string user = "admin";
    std::string password = "admin";
    int deviceType = 0;                  // the maker's device-type word
    int analog = 1;
    int digital = 0;
    int alarmIn = 0;
    int alarmOut = 0;
    std::vector<ChannelProfile> channels;   // one per analog + digital channel; filled with defaults when short
    std::string firmware = "V4.02.R11.00000001";
    int recordDays = 3;                  // record files over the last full days and today
    int recordFileSeconds = 3600;        // length of one record file (hourly by default)
    int lockAfterWrongPasswords = 5;     // 0: never lock
    int lockSeconds = 1800;              // a lock-out by wrong passwords ends after this; 0: only a script unlocks
    int maxStreams = 0;                  // live, playback and download streams at once; 0: no limit (else Busy)
    bool searchRepeatsBoundary = false;  // a record search also returns a file that ends at its begin
    // A record search that answers from the channel's first file whatever
    // begin it is asked (a recorder whose search does not page): asked from
    // a later begin, a full page holds files that end before it; the page
    // asked after a full one is that same page again.
    bool searchIgnoresBegin = false;
    bool digitalSourcesUp = true;        // the cameras behind the digital channels answer (decoder status)
    // Capability record (command 0): the bytes set; every gated byte when absent.
    std::optional<std::vector<int>> capability;
    // The IPv6 side the extended LAN search reports: prefix length, address
    // (a link-local one made from the MAC when empty) and gateway.
    int ipv6Prefix = 64;
    std::string ipv6Address;
    std::string ipv6Gateway;
};

// A device as the facades and tests see it.
struct DeviceView {
    int id = 0;
    DeviceProfile profile;
    bool online = true;
};

struct Frame {
    enum Kind { Key = 0, Video = 1, Audio = 2 };
    Kind kind = Video;
    int stream = 0;                    // the stream id it belongs to
    const uint8_t* data = nullptr;     // as the device sends it: with the private frame header for the maker's family
    size_t size = 0;
    const uint8_t* payload = nullptr;  // the bare Annex-B picture or G.711 A-law block
    size_t payloadSize = 0;
    int64_t timeMs = 0;                // device time of the frame (live: now; playback: the file's time)
    int width = 0, height = 0, fps = 0;
    Codec codec = Codec::H264;
};
using FrameSink = std::function<void(const Frame&)>;
// Playback / download position of a stream: total and done bytes; done -1 at the end.
using PositionFn = std::function<void(int stream, int64_t total, int64_t done)>;
// Talk echo: the talk id and the audio the device sends back.
using TalkSink = std::function<void(int talk, const uint8_t* data, size_t len)>;
// Firmware upgrade progress: see upgrade().
using UpgradeFn = std::function<void(int64_t total, int64_t sent)>;

struct AlarmEvent {
    int channel = 0;
    int code = 0;        // the maker's event code (1-3 input, 4 motion, 5 ..., 6 video loss, 11, 12, 25)
    int value = 0;       // the device's state word: 0 the alarm starts, 1 it ends
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // local time
};

struct SessionHooks {
    std::function<void(int session)> onDisconnect;
    std::function<void(int session, const AlarmEvent&)> onAlarm;
};

enum class LoginBy { Address, Serial, Uuid, CloudSerial };

struct RecordFile {
    int channel = 0;
    int type = 3;              // 3 regular "[R]", 2 motion "[M]", 4 "[H]", 1 alarm "[A]"
    int64_t begin = 0, end = 0;// seconds since 1970
    uint32_t size = 0;
    std::string name;
};

struct LogEntry {
    int type = 0;              // 1 system, 2 config, 3 alarm, 4 record, 5 account, 6 storage
    std::string typeText;
    std::string content;
    int64_t time = 0;          // seconds since 1970
    int position = 0;          // running number from 0
};

struct PtzPosition {
    int pan = 0, tilt = 0, zoom = 0;
    bool operator==(const PtzPosition& o) const { return pan == o.pan && tilt == o.tilt && zoom == o.zoom; }
};

struct CruisePoint {
    int preset = 0;
    int stay = 0;              // seconds (at least one is taken)
    bool operator==(const CruisePoint& o) const { return preset == o.preset && stay == o.stay; }
};

struct PtzState {
    int pan = 0, tilt = 0, zoom = 0, focus = 0, iris = 0;
    int moving = -1;           // the running move command, -1 when still
    std::vector<int> presets;  // preset numbers set, in the order set
    int tourRunning = -1;      // the running cruise, -1 none
    std::map<int, PtzPosition> presetPositions;       // by preset number
    std::map<int, std::vector<CruisePoint>> cruises;  // by cruise number
    int cruisePoint = -1;      // index of the point the running cruise is at
    int64_t cruiseStartMs = 0; // when the running cruise started (simulator time)
    PtzPosition position() const { return {pan, tilt, zoom}; }
};

struct JournalEntry {
    std::string function;
    std::string args;
    int result = 0;            // injected code (0 none)
    int deviceId = 0;          // the device the call reached, where the facade knows it (0 unknown)
};

// ---- digital channels (DefaultsDigital.cpp) ----
// What one digital channel of a recorder or decoder shows.
struct DigitalShown {
    bool enabled = false;
    int linkMode = 0;          // 0 single link, 1 tour
    int device = 0;            // the simulated device shown, 0 none
    int channel = -1;          // its channel, -1 none
    std::string status;        // the status word: "None", "NoConfig", "NoConnect", "LoginFailed", "Connected"
};
// ---- end of the digital channels ----

// Result of Simulator::enter(): what a scripted fault asks of the call.
struct Gate {
    int error = 0;             // injected SDK error, 0 none
    bool timedOut = false;     // the injected delay passed the caller's time-out
};

class Simulator {
public:
    // The process-wide simulator; on first use it loads the default set
    // (defaultSetPath() when present, else the built-in set).
    static Simulator& instance();

    // ---- devices --------------------------------------------------------
    int addDevice(DeviceProfile profile);               // id > 0; 0 when the address is not loopback
    bool removeDevice(int id);                    // drops its sessions first
    void clearDevices();
    std::vector<DeviceView> devices() const;
    bool device(int id, DeviceView* out) const;
    int findDevice(Family family, const std::string& address, int port) const;  // 0 none
    int findByKey(LoginBy by, const std::string& key) const;
    bool setOnline(int id, bool online);          // offline: streams stop, sessions drop with the disconnect hook
    // The disconnect notice of a dropped session comes this late (0: at once).
    void setDisconnectNoticeMs(int ms);
    bool setDigitalSourcesUp(int id, bool up);    // the decoder status then reads "Connected" or "No Source"
    bool setUserLocked(int id, const std::string& user, bool locked);   // a scripted lock lasts until unlocked
    bool addUser(int id, const std::string& user, const std::string& password);
    // Resets to a state without devices, faults, journal and sessions;
    // with loadDefaults the default set is loaded again.
    void reset(bool loadDefaults);

    // The built-in set: each device with the factory account (user "admin",
    // kFactoryPassword), except the one of kChangedPasswordSerial (Camera A,
    // 127.0.0.13), whose password is kChangedPassword.
    static std::vector<DeviceProfile> builtInSet();
    static std::string defaultSetPath();          // "<application folder>/devsim.json"
    // Reads a default-set file; false (and nothing) when it is missing or bad.
    static bool readSetFile(const std::string& path, std::vector<DeviceProfile>* out);

    // ---- scripting ------------------------------------------------------
    // Faults of a function, for every device (deviceId 0) or for calls
    // that reach one device; a device's own fault comes first.
    void failNext(const std::string& function, int sdkError, int deviceId = 0);
    void failAlways(const std::string& function, int sdkError, int deviceId = 0);
    void delay(const std::string& function, int ms, int deviceId = 0);  // every call
    void clearFaults();
    // An alarm of the device's channel starts (start true) or ends; its
    // message carries the state word as the maker's devices send it.
    void injectAlarm(int deviceId, int channel, int code, bool start);
    std::vector<JournalEntry> journal() const;
    void clearJournal();
    // Called by the facades at the start of every function: journals the
    // call, waits an injected delay (at most timeoutMs when > 0) and
    // returns the injected error, if any. deviceId: the device the call
    // reaches, where the facade knows it (0 unknown).
    Gate enter(const std::string& function, const std::string& args, int timeoutMs = 0, int deviceId = 0);

    // Timing knobs (tests shorten them).
    void setRebootMs(int ms);
    void setUpgradeStepMs(int ms);
    void setLoopSeconds(int s);                   // length of the encoded loops (before first use)
    // A login to an address where nothing answers, or to a device that is
    // off, fails only after this connect time-out (5,000 ms, as the SDKs
    // wait by default), unless the device comes up meanwhile.
    void setConnectTimeoutMs(int ms);
    int connectTimeoutMs() const;

    // ---- sessions -------------------------------------------------------
    int login(Family family, LoginBy by, const std::string& key, int port, const std::string& user,
              const std::string& password, SessionHooks hooks, DeviceView* info, Err* err);
    Err logout(int session);
    // Session numbers are reused after logout, as SDK login handles are: a
    // login takes the lowest number that is free and whose disconnect
    // report, if any, has been delivered.
    int sessionDevice(int session) const;         // device id, 0 for an unknown session
    Err setAlarmListening(int session, bool on);

    // ---- configuration --------------------------------------------------
    // Blocks keyed by (command, channel). A never-written block reads as its
    // default (the capability record for command 0, else zeros).
    Err getConfig(int session, int command, int channel, uint8_t* buf, size_t len, size_t* written);
    Err setConfig(int session, int command, int channel, const uint8_t* buf, size_t len);
    // The same with the device's answer: 1 stored, or the maker's own code
    // (-11400 stored, takes effect after a reboot; DDNS registration codes).
    Err setConfig(int session, int command, int channel, const uint8_t* buf, size_t len, int* answer);
    // Scripts "the next save of this command needs a reboot" (any device).
    void rebootOnNextSave(int command);
    // ---- configuration window (DefaultsWindow.cpp) ----
    // Scripts the configuration library's answer to the next get (save
    // false) or save of a command: the code comes back as the library's
    // result and the device is not asked (maker codes: -11404 reaches the
    // client as -40, -10002 as -1, an unknown one as 0). libraryDeviceId:
    // the id the library was bound to (the client's device id), 0 any.
    void answerNextConfig(int command, bool save, int code, int libraryDeviceId = 0);
    // Takes a scripted answer; false when none is due.
    bool takeConfigAnswer(int command, bool save, int libraryDeviceId, int* code);
    // A device's stored block of (command, channel), or its default of len
    // bytes when never written; false for an unknown device.
    bool configRecord(int deviceId, int command, int channel, size_t len, std::vector<uint8_t>* out) const;
    // Stores a block as a save would, without the save's side effects; an
    // empty block takes the command back to its default (get-only commands too).
    bool setConfigRecord(int deviceId, int command, int channel, const std::vector<uint8_t>& block);
    // Tests: a device's block as written by a save or setConfigRecord; false when never written.
    bool storedConfig(int deviceId, int command, int channel, std::vector<uint8_t>* out) const;
    Err getAbility(int session, int kind, uint8_t* buf, size_t len);
    // ---- digital channels (DefaultsDigital.cpp) ----
    // Digital channel k (0-based, the block of the digital channel record)
    // of a recorder or decoder: false for an unknown device.
    bool decoderChannel(int deviceId, int k, DigitalShown* out) const;
    // Faults of every configuration get and save of one device: gets wait
    // getDelayMs first; a failing get reaches the client as 0, a failing
    // save as -1. Zero and false take them back. The journal names the
    // device of each "Ardeva_GetDevConfig" and "Ardeva_SetDevConfig".
    void setDigitalFaults(int deviceId, int getDelayMs, bool failGet, bool failSave);
    // ---- end of the digital channels ----
    static std::vector<uint8_t> capabilityRecord();   // 158 bytes
    // Address change by MAC, checked against the device's credentials.
    Err changeNetwork(const std::string& mac, const std::string& user, const std::string& password,
                      const std::string& address, const std::string& mask, const std::string& gateway, int port);

    // ---- live, talk -----------------------------------------------------
    int openLive(int session, int channel, int stream, FrameSink sink, Err* err);  // stream id > 0
    bool setSink(int streamId, FrameSink sink);   // synchronous
    bool closeStream(int streamId);               // synchronous; any stream, playback, download or talk
    Err makeKeyFrame(int session, int channel, int stream);
    // Talk: audio sent is echoed back through the sink on the talk's thread.
    int openTalk(int session, TalkSink sink, Err* err);
    Err sendTalk(int talkId, const uint8_t* data, size_t len);

    // ---- records, playback, download ------------------------------------
    // Files of a channel (type 0: all types) overlapping [begin, end), ordered
    // by begin; at most maxCount.
    std::vector<RecordFile> findFiles(int session, int channel, int type, int64_t begin, int64_t end,
                                      size_t maxCount, Err* err);
    bool fileByName(int session, const std::string& name, RecordFile* out) const;
    int openPlayback(int session, int channel, int64_t begin, int64_t end, FrameSink data, PositionFn pos,
                     Err* err);
    enum class PlayAction { Pause, Resume, Seek, Slow, Fast, Normal };
    Err controlPlayback(int id, PlayAction action, int value);   // Seek: seconds from the begin; Slow/Fast: step 1-3
    // Writes a stream file (private frame header for the maker's family) for
    // the span into path, reporting progress: the whole span, or at most
    // setDownloadSeconds of video when a test wants short downloads (0: no cap).
    int openDownload(int session, int channel, int64_t begin, int64_t end, const std::string& path,
                     PositionFn pos, Err* err);
    void setDownloadSeconds(int s);
    // Pause after each tenth of a download (default 20 ms); a long pause
    // keeps downloads running for tests that act on a running one.
    static void setDownloadStepMs(int ms);
    // A time download's start returns to its caller only after this pause
    // (default 0), while the transfer already runs and reports: an SDK
    // whose transfer thread is quicker than its caller.
    static void setDownloadStartReturnMs(int ms);
    static int downloadStartReturnMs();
    // A firmware upgrade's start returns to its caller only after its first
    // progress report has been delivered (default off): an SDK whose report
    // thread is quicker than its caller.
    static void setUpgradeStartReturnsAfterFirstReport(bool on);
    static bool upgradeStartReturnsAfterFirstReport();

    // ---- device control -------------------------------------------------
    std::vector<LogEntry> queryLog(int session, int type, int64_t begin, int64_t end, int fromPosition,
                                   size_t maxCount, Err* err);
    // Replaces the device's log (positions are renumbered from 0).
    bool setLogs(int deviceId, std::vector<LogEntry> entries);
    Err ptz(int session, int channel, int command, int v1, int v2, int v3, bool stop);
    bool ptzState(int deviceId, int channel, PtzState* out) const;
    Err setTime(int session, int64_t localEpoch);
    // The device clock as an offset from the host's (tests), and its local time now.
    bool setClockOffset(int deviceId, int64_t seconds);
    bool deviceTime(int deviceId, int64_t* localEpoch) const;
    Err reboot(int session);                      // offline for the reboot time, then back
    // Firmware upgrade: progress (total, sent) with sent rising to total,
    // then (total, -1) done; the device reboots with the new firmware.
    // A missing file reports (0, error) and ends as failed.
    int upgrade(int session, const std::string& file, UpgradeFn progress, Err* err);
    int upgradeState(int upgradeId) const;        // 2 running, 1 done, 3 failed, 0 unknown
    bool closeUpgrade(int upgradeId);

    // ---- LAN search, echo -----------------------------------------------
    std::vector<DeviceView> search(Family family) const;   // online devices of the family
    // ICMP echo of an address: 1 a device there is up, 0 every device there
    // is off or rebooting, -1 no simulated device has it. The core's ping
    // reaches it through DevSim_Echo (Echo.cpp).
    int echo(const std::string& address) const;

    // Runs fn on the event thread after delayMs (facades use it for their own callbacks).
    void post(int delayMs, std::function<void()> fn);
    // Waits until the event-thread tasks due now (disconnects, alarms) have run.
    void flushEvents();

    ~Simulator();
    struct Impl;
private:
    Simulator();
    std::unique_ptr<Impl> d;
};

// Encoded test video shared by every viewer of a (size, codec, fps).
struct EncodedFrame {
    std::vector<uint8_t> data;   // Annex-B access unit
    bool key = false;
};
struct VideoLoop {
    int width = 0, height = 0, fps = 0;
    Codec codec = Codec::H264;
    std::vector<EncodedFrame> frames;   // starts with a key frame; one key frame a second
};
// Made once at first use, from the loop folder when it holds the loop, else
// encoded (and stored there for the next process); later calls share it.
// Null when the encoder fails.
std::shared_ptr<const VideoLoop> videoLoop(int width, int height, Codec codec, int fps);
// The same pictures carrying a block code that names a channel (mark: device
// in bits 0-5, channel in 6-11, stream in 12), as the devices' live pictures
// and their channels' recordings (main stream) do.
std::shared_ptr<const VideoLoop> markedVideoLoop(int width, int height, Codec codec, int fps, int mark);
// The loop folder: the build writes the default set's loops there
// (devsim_loopgen); empty: always encode. Set it before the first open.
void setLoopFolder(const std::string& folder);
std::string loopFolder();
std::string loopFileName(int width, int height, Codec codec, int fps, int seconds);
// Encodes one loop into the folder unless a current file is there already.
bool storeLoop(int width, int height, Codec codec, int fps, int seconds, const std::string& folder,
               bool* encoded = nullptr);
// Picture `index` of the loops of that size and rate before encoding, as
// tightly packed YUV 4:2:0 (empty for a size below 16): tests compare what
// a window shows with it. With a mark, the picture of the marked loop.
std::vector<uint8_t> testPicture(int width, int height, int index, int fps, int mark = -1);
// One second of a 400 Hz tone in G.711 A-law, 8,000 samples.
const std::vector<uint8_t>& audioLoop();

// Joins arguments into "a, b, c" for the journal.
template <typename... T>
std::string args(const T&... v);

} // namespace devsim

#include <sstream>
template <typename... T>
std::string devsim::args(const T&... v)
{
    std::ostringstream os;
    const char* sep = "";
    ((os << sep << v, sep = ", "), ...);
    return os.str();
}

#endif
