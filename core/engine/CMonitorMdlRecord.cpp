// The live-view module's local recordings: manual, stream (window schedule
// and record plan), motion and alarm recordings, the record thread that cuts
// them into packages, and the report of every closed file.
#include "engine/CMonitorMdl.h"
#include "api/KessaLog.h"

#include "KessaEvents.h"
#include "KessaRecordFileRecords.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/DiskSpace.h"
#include "media/CRealSession.h"
#include "store/CCalendoManager.h"
#include "store/CRecordSettingManager.h"

#include <cstring>

namespace kessa {

namespace {

constexpr int kRecordOnlyClient = 1;
// A manual file is cut after 180 seconds whatever the configured package length; only stream
// recordings follow the settings here.
constexpr int kManualPackageSeconds = 3 * 60;
constexpr int kDefaultPackageMinutes = 30;
constexpr int kDefaultPlanFileMinutes = 60;

enum Recording { Manual = 0, Stream = 1, Motion = 2, Alarm = 3 };

// The separator keeps pairs apart that would otherwise run together: device 1 channel 23 gives
// "1:23", device 12 channel 3 gives "12:3". Session lookups here need exactly this form.
std::string keyOf(int deviceId, int channel)
{
    return std::to_string(deviceId) + ":" + std::to_string(channel);
}

bool recordOnly() { return CDataCenter::Instance()->getClientKind() == kRecordOnlyClient; }

// Package ages and trigger delays are measured on the settings manager's clock, not read from the
// system directly.
int64_t nowSeconds() { return CRecordSettingManager::Instance()->now().toSecsSinceEpoch(); }

// Returns a reference into the session, so the caller must hold the session lock for as long as it
// uses it. The default case serves Stream.
CRealSession::RecordState& stateOf(CRealSession* s, int recording)
{
    switch (recording) {
    case Manual: return s->m_dataRecord;
    case Motion: return s->m_motionRecord;
    case Alarm: return s->m_alarmRecord;
    default: return s->m_record;
    }
}

// Cuts text that is too long and always ends it with a zero: with a room of 256, a text of 300
// bytes keeps its first 255. The room must be at least 1, since room - 1 is unsigned.
void copyText(char* to, size_t room, const std::string& text)
{
    const size_t n = std::min(room - 1, text.size());
    std::memcpy(to, text.data(), n);
    to[n] = 0;
}

// A private copy of the settings, so the recording code can go on using them after the settings
// lock is released.
struct RecordSettings {
    int packageMinutes = kDefaultPackageMinutes;
    int planFileMinutes = kDefaultPlanFileMinutes;
    int alarmDelaySeconds = 10;
    std::string folder;
    bool folderReady = false;
};

RecordSettings readSettings()
{
    CRecordSettingManager* m = CRecordSettingManager::Instance();
    RecordSettings r;
    std::lock_guard<std::mutex> lock(m->lock());
    // Below a minute nothing would be cut but every second.
    r.packageMinutes = m->packageTime >= 1 ? m->packageTime : kDefaultPackageMinutes;
    // Zero or negative lengths fall back to 60 minutes here, just as the package time falls back
    // to 30. The alarm delay has no such floor: at 0 a recording may end on the first pass after
    // its last trigger stops.
    r.planFileMinutes = m->planFileLength >= 1 ? m->planFileLength : kDefaultPlanFileMinutes;
    r.alarmDelaySeconds = m->alarmRecordDelay;
    r.folder = m->recordFolder.toLocal8Bit().toStdString();
    r.folderReady = m->folderReady.load();
    return r;
}

} // namespace

bool CMonitorMdl::isInPlanPeriod(const Kessa_CalendoTimeInfo& plan, const QDateTime& now, int kind)
{
    // Qt counts Monday as 1 to Sunday as 7, so the remainder turns only Sunday into 0 and leaves
    // the other days as they are.
    const int day = now.date().dayOfWeek() % 7;   // Sunday 0
    // RecordType is a bit mask, so one period can serve several kinds: a value of 5 covers alarm
    // (1) and normal (4) but not motion (2).
    const int bit = kind == 2 ? 0x2 : kind == 1 ? 0x1 : 0x4;
    const QTime t = now.time();
    const int second = t.hour() * 3600 + t.minute() * 60 + t.second();
    // Only today's periods are checked, in seconds since midnight, with the start included and the
    // end excluded. For a period from 28800 to 64800, 08:00:00 lies inside and 18:00:00 is already
    // outside.
    for (const Kessa_CalendoPeriod& p : plan.days[day].periods) {
        if ((p.RecordType & bit) && second >= p.StartTime && second < p.EndTime)
            return false;
    }
    return true;
}

int CMonitorMdl::isChannelRecording(int deviceId, int channel)
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(keyOf(deviceId, channel));
    // Looks at the stream recording alone, the one sessionRecordings reports as 2; a missing
    // session also gives 0.
    return s && s->IsRecording() ? 1 : 0;
}

int CMonitorMdl::sessionRecordings(int deviceId, int channel)
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(keyOf(deviceId, channel));
    if (!s)
        return 0;
    return (s->m_dataRecordOn ? 1 : 0) | (s->IsRecording() ? 2 : 0) | (s->IsMotionRecording() ? 4 : 0) |
           (s->IsAlarmRecording() ? 8 : 0);
}

void CMonitorMdl::postRecordFile(CRealSession* s, int recording, int flag, int type)
{
    postRecordState(s, stateOf(s, recording), recording, flag, type);
}

// A cut is only requested by RollRecord and completes later, so the closed file has to be fetched
// separately. It is reported from its own state because m_record serves the running stream
// recording.
void CMonitorMdl::settleRoll(CRealSession* s)
{
    CRealSession::RecordState closed;
    if (s->TakeRolledRecord(&closed))
        postRecordState(s, closed, Stream, 1, recordOnly() ? LOCAL_RECORD_PLAN : LOCAL_RECORD_MANUAL);
}

bool CMonitorMdl::stopStream(CRealSession* s)
{
    // Settling first reports the earlier file before the caller reports the one that StopRecord
    // closes; otherwise a completed cut could go unreported.
    settleRoll(s);
    return s->StopRecord();
}

void CMonitorMdl::postRecordState(CRealSession* s, const CRealSession::RecordState& state, int recording, int flag,
                                  int type)
{
    // The report reuses general message fields: param1 is the flag, param2 the window, param3 the
    // file type, param4 the start time, and the window field carries the stop time. Receivers must
    // read them in this layout.
    LogicMsgEnvelope out = MakeNotify(LOT_Notify_VideoClosed, s->m_deviceId, MODULE_LIVEVIEW, MODULE_APPLICATION);
    out.msg.param2 = s->m_keyWindow;
    out.msg.channel = s->m_channel;
    out.msg.param1 = flag;
    out.msg.param4 = state.startTime;
    out.msg.window = state.stopTime;
    out.msg.param3 = type;
    // Which recording closed: only the manual one's report moves the window's manual flag.
    out.msg.param5 = recording == Manual ? 1 : 0;
    // The payload is split in two: the file name fills the first 256 bytes, with its closing zero,
    // and the folder starts at offset 256.
    copyText(out.msg.payload, 256, state.fileName);
    std::string folder = state.folder;
    copyText(out.msg.payload + 256, LogicMsg::kPayloadSize - 256, folder);
    // Callers hold the session lock, so the router's handler runs under it here. It must not call
    // back into a method that takes the lock, because std::mutex is not recursive.
    if (m_recordingEnded) {
        // The router's queue may not be served any more at shutdown.
        if (CProcessBase* router = parentProcess())
            router->HandleMessage(out);
        return;
    }
    SendMessage(out);
}

void CMonitorMdl::stopSessionRecordings(CRealSession* s)
{
    // The record-only client marks its stream files as plan recordings, other clients as manual
    // ones, so the type alone does not tell a stream file from a manual recording; param5 does.
    const int streamType = recordOnly() ? LOCAL_RECORD_PLAN : LOCAL_RECORD_MANUAL;
    if (s->m_dataRecordOn) {
        s->StopManualRecord();
        postRecordFile(s, Manual, 0, LOCAL_RECORD_MANUAL);
    }
    // Reports follow the stop because they read the state of the closed file, and a stop that
    // returns false produces no report.
    if (s->IsRecording() && stopStream(s))
        postRecordFile(s, Stream, 0, streamType);
    if (s->IsMotionRecording() && s->StopMotionRecord())
        postRecordFile(s, Motion, 1, LOCAL_RECORD_MOTION);
    if (s->IsAlarmRecording() && s->StopAlarmRecord())
        postRecordFile(s, Alarm, 1, LOCAL_RECORD_ALARM);
}

void CMonitorMdl::stopAllRecordings()
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    for (auto& [key, s] : m_sessions)
        if (s)
            stopSessionRecordings(s);
}

void CMonitorMdl::endAllRecordings()
{
    // The order matters. The flag first makes the start handlers refuse, then the thread is joined
    // so it cannot restart a file it has just cut, and only then are the remaining recordings
    // stopped. The caller must not hold the session lock, since the thread's last pass may need
    // it.
    m_recordingEnded = true;
    stopRecordThread();
    stopAllRecordings();
}

// ---------------------------------------------------------------- requests

int CMonitorMdl::HandleStartManualRecord(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    const std::string key = keyOf(m.deviceId, m.channel);
    int result = -1;
    std::lock_guard<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(key);
    if (!s || s->m_dataRecordOn || m_recordingEnded)
        return -1;
    const bool ok = s->StartManualRecord(payloadText(m), 0);
    // A failed start writes 0, so the shared state does not keep an earlier 1. Only a successful
    // start is answered from here; a failure goes back as -1.
    CDataCenter::Instance()->setRecordState(QString::fromStdString(key), ok ? 1 : 0);
    if (ok) {
        startRecordThread();
        answer(e, 0);
        result = 0;
    }
    return result;
}

int CMonitorMdl::HandleStopManualRecord(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    std::lock_guard<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(keyOf(m.deviceId, m.channel));
    if (!s || !s->m_dataRecordOn)
        return -1;
    s->StopManualRecord();
    answer(e, 0);
    postRecordFile(s, Manual, 0, LOCAL_RECORD_MANUAL);
    return 0;
}

int CMonitorMdl::HandleStartScheduleRecord(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    const int window = m.param1;
    const std::string folder = payloadText(m);
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    bool diskChosen = false;
    {
        if (recordOnly())
            settings->loadCalendoSettings();
        // The settings lock is released at the end of this block, before the session lock is
        // taken, so the two are not nested here.
        std::lock_guard<std::mutex> lock(settings->lock());
        const bool plan = recordOnly();
        const std::list<std::string>& disks = plan ? settings->planDisks : settings->recordDisks;
        // The plan reserve is multiplied by 1024 to compare in megabytes, while the other reserve
        // is used as it is. A plan reserve of 2 becomes 2048, and a disk with exactly 2048 free is
        // refused because the comparison is strict.
        const int64_t reserve = plan ? int64_t(settings->planReserveSpace) * 1024 : settings->reserveSpace;
        // An empty list answers at once: no sleep under the settings lock.
        for (const std::string& disk : disks) {
            if (diskFreeMegabytes(disk) > reserve) {
                diskChosen = true;
                break;
            }
        }
    }
    // The search only decides whether recording may start; the files go to the folder named in the
    // request.
    if (!diskChosen)
        return -1;

    std::lock_guard<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(keyOf(m.deviceId, m.channel));
    if (!s || m_recordingEnded)
        return -1;
    // A repeated request for the same window is refused and leaves the running file alone. A
    // request for another window takes the recording over.
    if (s->IsRecording()) {
        if (s->m_keyWindow == window)
            return -1;
        // The file of the other window is closed: it is reported like any other.
        if (stopStream(s))
            postRecordFile(s, Stream, 0, recordOnly() ? LOCAL_RECORD_PLAN : LOCAL_RECORD_MANUAL);
        // Changed only after the old file is reported, because the report takes its window number
        // from m_keyWindow.
        s->m_keyWindow = window;
    }
    if (!s->StartRecord(folder))
        return -1;
    CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_SCHEDULE_RECORD_STARTED,
                                           m.deviceId, m.channel, window, 0, 0, 0);
    startRecordThread();
    answer(e, 0);
    return 0;
}

int CMonitorMdl::HandleStopScheduleRecord(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    std::lock_guard<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(keyOf(m.deviceId, m.channel));
    if (!s || !s->IsRecording())
        return -1;
    stopStream(s);
    CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_SCHEDULE_RECORD_STOPPED,
                                           m.deviceId, m.channel, -1, 0, 0, 0);
    answer(e, 0);
    // The record-plan program's files are plan recordings, whoever stops them.
    postRecordFile(s, Stream, 0, recordOnly() ? LOCAL_RECORD_PLAN : LOCAL_RECORD_MANUAL);
    return 0;
}

// Manual recordings keep running here, unlike in stopAllRecordings. Motion and alarm recordings
// are stopped only in the record-only client.
int CMonitorMdl::HandleStopAllRecord(const LogicMsgEnvelope&)
{
    const bool plan = recordOnly();
    std::lock_guard<std::mutex> lock(m_sessionLock);
    for (auto& [key, s] : m_sessions) {
        if (!s)
            continue;
        if (s->IsRecording() && stopStream(s))
            postRecordFile(s, Stream, 0, plan ? LOCAL_RECORD_PLAN : LOCAL_RECORD_MANUAL);
        if (!plan)
            continue;
        if (s->IsMotionRecording() && s->StopMotionRecord())
            postRecordFile(s, Motion, 1, LOCAL_RECORD_MOTION);
        if (s->IsAlarmRecording() && s->StopAlarmRecord())
            postRecordFile(s, Alarm, 1, LOCAL_RECORD_ALARM);
    }
    return 1;
}

int CMonitorMdl::HandleStartAlarmRecord(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    const int kind = m.param1;
    if (kind != 1 && kind != 2)
        return 0;
    // Read before the session lock is taken, so this handler does not wait for the settings lock
    // while holding up the sessions.
    const RecordSettings settings = readSettings();
    std::lock_guard<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(keyOf(m.deviceId, m.channel));
    Kessa_CalendoTimeInfo plan{};
    if (!s || m_recordingEnded || CDataCenter::Instance()->getCalendoTime(&plan, m.deviceId, m.channel, CCalendoManager::FromMemory) <= 0)
        return 0;
    // The function returns true outside the periods, so this rejects the trigger before it is
    // counted. A channel without a plan has already been turned away above.
    if (isInPlanPeriod(plan, CRecordSettingManager::Instance()->now(), kind))
        return 0;   // outside the planned periods
    CRealSession::RecordState& state = kind == 2 ? s->m_motionRecord : s->m_alarmRecord;
    const bool running = kind == 2 ? s->IsMotionRecording() : s->IsAlarmRecording();
    if (running) {
        // Overlapping triggers share one file. Each further start raises the count, so the
        // recording outlasts the first trigger that stops.
        ++state.triggerCount;
        return 0;
    }
    // Set rather than incremented: stops are counted down even when no recording runs, so the old
    // count may be below zero.
    state.triggerCount = 1;
    if (!settings.folder.empty()) {
        const bool started = kind == 2 ? s->StartMotionRecord(settings.folder) : s->StartAlarmRecord(settings.folder);
        if (started)
            startRecordThread();   // it ends them once their triggers are over
    }
    return 0;
}

int CMonitorMdl::HandleStopAlarmRecord(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    std::lock_guard<std::mutex> lock(m_sessionLock);
    CRealSession* s = findSession(keyOf(m.deviceId, m.channel));
    if (!s || (m.param1 != 1 && m.param1 != 2))
        return 0;
    // Nothing is stopped here. The handler lowers the count and notes the time from the message,
    // and RecordThreadStep ends the file later, once the delay has passed.
    CRealSession::RecordState& state = m.param1 == 2 ? s->m_motionRecord : s->m_alarmRecord;
    --state.triggerCount;
    state.stopTime = m.window;
    return 0;
}

// ----------------------------------------------------------- record thread

void CMonitorMdl::startRecordThread()
{
    // Start handlers call this with the session lock held, so the lock order is session lock
    // first, thread lock second.
    std::lock_guard<std::mutex> lock(m_recordThreadLock);
    if (m_recordRunning)
        return;
    // A finished thread stays joinable until it is joined, and assigning a new thread to a
    // joinable std::thread would terminate the program.
    if (m_recordThread.joinable())
        m_recordThread.join();
    // Cleared before the thread is created, or the new loop would see the old stop request and end
    // at once.
    m_recordStop = false;
    m_recordRunning = true;
    m_recordThread = std::thread([this] { RecordThreadLoop(); });
}

void CMonitorMdl::stopRecordThread()
{
    {
        // Setting the flag under the lock keeps the wake-up from falling between the loop's check
        // of the flag and its wait.
        std::lock_guard<std::mutex> lock(m_recordThreadLock);
        m_recordStop = true;
    }
    m_recordWake.notify_all();
    // The join happens without the lock, because the loop must take it again before it can leave.
    // A call from the record thread itself skips the join, which would otherwise wait for itself.
    if (m_recordThread.joinable() && m_recordThread.get_id() != std::this_thread::get_id())
        m_recordThread.join();
    m_recordRunning = false;
}

void CMonitorMdl::RecordThreadLoop()
{
    std::unique_lock<std::mutex> lock(m_recordThreadLock);
    while (!m_recordStop) {
        // The step takes the session lock, while start handlers take this lock with the session
        // lock already held. Keeping it during the step would allow a deadlock.
        lock.unlock();
        RecordThreadStep();
        const auto pause = CRecordSettingManager::Instance()->pause(std::chrono::milliseconds(1000));
        lock.lock();
        m_recordWake.wait_for(lock, pause, [this] { return m_recordStop.load(); });
    }
}

void CMonitorMdl::RecordThreadStep()
{
    const int64_t now = nowSeconds();
    const bool plan = recordOnly();
    const RecordSettings settings = readSettings();
    const int streamType = plan ? LOCAL_RECORD_PLAN : LOCAL_RECORD_MANUAL;
    // With the default lengths this gives 3600 seconds in the record-only client and 1800 in the
    // others.
    const int64_t packageSeconds = int64_t(plan ? settings.planFileMinutes : settings.packageMinutes) * 60;
    const int64_t planFileSeconds = int64_t(settings.planFileMinutes) * 60;

    std::lock_guard<std::mutex> lock(m_sessionLock);
    for (auto& [key, s] : m_sessions) {
        if (!s)
            continue;
        if (s->m_dataRecordOn && now - s->m_dataRecord.startTime >= kManualPackageSeconds) {
            // Folder and format are copied before the stop, so the next file gets the same values
            // whatever the stop and the start do to the state.
            const std::string folder = s->m_dataRecord.folder;
            const int format = s->m_dataRecord.format;
            s->StopManualRecord();
            // Reported before the restart, since the report reads the same m_dataRecord that the
            // new recording uses.
            postRecordFile(s, Manual, 1, LOCAL_RECORD_MANUAL);
            s->StartManualRecord(folder, format);
        }
        // Runs on every pass, so a cut requested earlier is reported on the first pass after its
        // switch. Until then RecordRolling keeps the age check below from requesting a second one.
        settleRoll(s);
        if (s->IsRecording()) {
            // A file that failed a write ends now; the next pass of its
            // schedule starts a new one.
            if (s->RecordWriteFailed(0)) {
                if (stopStream(s))
                    postRecordFile(s, Stream, 1, streamType);
            } else if (!s->RecordRolling() && now - s->m_record.startTime >= packageSeconds) {
                // The next file continues it from the next key frame: a
                // restart by the schedule's next pass would leave seconds
                // unrecorded, and a plain restart loses the frames up to the
                // next key frame.
                if (!s->RollRecord() && stopStream(s))
                    postRecordFile(s, Stream, 1, streamType);
            }
        }
        for (const int kind : {2, 1}) {
            const bool motion = kind == 2;
            const int recording = motion ? Motion : Alarm;
            CRealSession::RecordState& state = motion ? s->m_motionRecord : s->m_alarmRecord;
            const bool running = motion ? s->IsMotionRecording() : s->IsAlarmRecording();
            if (!running)
                continue;
            const int type = motion ? LOCAL_RECORD_MOTION : LOCAL_RECORD_ALARM;
            auto stop = [&] { return motion ? s->StopMotionRecord() : s->StopAlarmRecord(); };
            // The index selects the recording whose writes are checked: 0 stream, 1 motion, 2
            // alarm. After a failure no restart follows here; the next accepted trigger can start
            // a new file.
            if (s->RecordWriteFailed(motion ? 1 : 2)) {
                if (stop())
                    postRecordFile(s, recording, 1, type);
                continue;
            }
            // Cutting by length and ending after the triggers apply only to the record-only
            // client. In other clients this pass ends a motion or alarm recording only after a
            // failed write.
            if (!plan)
                continue;
            if (now - state.startTime >= planFileSeconds) {
                const std::string folder = state.folder;
                if (stop())
                    postRecordFile(s, recording, 1, type);
                // The stored folder carries the kind's sub-folder already.
                const std::string root = folder.substr(0, folder.size() - (motion ? 7 : 6));
                // The start function gets the folder without its last 7 characters for motion or 6
                // for alarm, so sub-folders do not pile up with each cut. The trigger count is not
                // touched here, and the plan is not checked again.
                motion ? s->StartMotionRecord(root) : s->StartAlarmRecord(root);
                continue;
            }
            // Inside or outside the plan, a recording ends once its triggers
            // are over and the delay has passed: never cut on every pass.
            if (state.triggerCount <= 0 && now - state.stopTime >= settings.alarmDelaySeconds) {
                // With a delay of 10 and two triggers that stop at 100 and 130, the count reaches
                // 0 at 130 and the file ends on the first pass at 140 or later.
                if (stop())
                    postRecordFile(s, recording, 1, type);
            }
        }
    }
}

} // namespace kessa
