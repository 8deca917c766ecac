// Live-view module (module 1): one live session per open device channel,
// whichever window shows it. Opens and closes live video, takes snapshots
// and switches sound, colour, display region, rendering and fluency of the
// open sessions; asks the login module to log a device in when a request
// finds it offline.
#pragma once

#include "engine/CProcessBase.h"
#include "media/CRealSession.h"

#include "KessaCalendoRecords.h"

#include <QDateTime>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace kessa {

class CRealSession;

class CMonitorMdl : public CProcessBase
{
public:
    // The windowless decode channel a snapshot of a closed channel uses.
    static constexpr int kSnapshotWindow = 490;
    // How long at most a snapshot of a closed channel waits for its first picture.
    static constexpr int kSnapshotWaitMs = 2000;

    explicit CMonitorMdl(CProcessBase* parent);
    ~CMonitorMdl() override;

    int HandleRequest(const LogicMsgEnvelope& envelope) override;
    int HandleNotify(const LogicMsgEnvelope& envelope) override;
    int HandleResponse(const LogicMsgEnvelope& answer, const LogicMsgEnvelope& request) override;

    // 1 when the live session of the device channel records locally.
    int isChannelRecording(int deviceId, int channel);
    // False when the time lies inside a period of the plan for the kind
    // (2 motion, 1 alarm, other normal); true outside every period.
    static bool isInPlanPeriod(const Kessa_CalendoTimeInfo& plan, const QDateTime& now, int kind);
    // Stops every recording, manual ones included, and reports the files.
    void stopAllRecordings();
    // Shutdown: no recording starts from here on, the record thread ends and
    // every recording stops; the reports go straight to the router's
    // callback, so they are queued for the application before this returns.
    void endAllRecordings();
    // One pass of the record thread (tests drive it with an injected clock).
    void RecordThreadStep();

    // What the module holds, for tests and diagnostics.
    std::size_t sessionCount();
    // -1 without a session; else the window the session's stream is bound to.
    int sessionWindow(int deviceId, int channel);
    bool sessionOpen(int deviceId, int channel);
    // The session's running recordings: 1 manual, 2 stream, 4 motion, 8 alarm.
    int sessionRecordings(int deviceId, int channel);

    // Bound of a closed channel's snapshot wait (tests change it; -1 the default).
    static void setSnapshotWaitMs(int ms);

private:
    int HandleOpenVideo(const LogicMsgEnvelope& e);
    int HandleCloseVideoByWndNo(const LogicMsgEnvelope& e);
    int HandleCloseVideoByCamera(const LogicMsgEnvelope& e);
    int HandleCloseVideoByDevID(const LogicMsgEnvelope& e);
    int HandleCloseDeviceChannels(const LogicMsgEnvelope& e);
    int HandleCapture(const LogicMsgEnvelope& e, bool afterLogin);
    int HandleOpenSound(const LogicMsgEnvelope& e, bool on);
    int HandleSetColor(const LogicMsgEnvelope& e);
    int HandleDisplayRegion(const LogicMsgEnvelope& e);
    int HandleSetRenderStatus(const LogicMsgEnvelope& e);
    int HandleSetFluencyLevel(const LogicMsgEnvelope& e);
    int HandleIsSupportOpenGL(const LogicMsgEnvelope& e);
    int HandleLoginAnswer(const LogicMsgEnvelope& answer, const LogicMsgEnvelope& remembered);
    int HandleStartManualRecord(const LogicMsgEnvelope& e);
    int HandleStopManualRecord(const LogicMsgEnvelope& e);
    int HandleStartScheduleRecord(const LogicMsgEnvelope& e);
    int HandleStopScheduleRecord(const LogicMsgEnvelope& e);
    int HandleStopAllRecord(const LogicMsgEnvelope& e);
    int HandleStartAlarmRecord(const LogicMsgEnvelope& e);
    int HandleStopAlarmRecord(const LogicMsgEnvelope& e);

    // Caller holds the session lock. Reports one closed file to the application.
    // recording: 0 manual, 1 stream, 2 motion, 3 alarm.
    void postRecordFile(CRealSession* s, int recording, int flag, int type);
    void postRecordState(CRealSession* s, const CRealSession::RecordState& state, int recording, int flag, int type);
    // A package cut whose switch is made: the closed file is reported.
    void settleRoll(CRealSession* s);
    // The stream recording stopped (a cut under way settled first).
    bool stopStream(CRealSession* s);
    // Caller holds the session lock: stops all four recordings of a session
    // that is about to end and reports each file.
    void stopSessionRecordings(CRealSession* s);
    void startRecordThread();
    void stopRecordThread();
    void RecordThreadLoop();

    void sendLoginRequest(const LogicMsgEnvelope& e);
    void sendVideoOpened(const LogicMsg& request, int result);
    void sendNotify(int type, int deviceId, int channel, int param1, int param2);
    void answer(const LogicMsgEnvelope& request, int result);

    // Both take the session lock themselves.
    void addSession(const std::string& key, CRealSession* session);
    void removeSession(const std::string& key);
    // Caller holds the session lock.
    CRealSession* findSession(const std::string& key);
    void closeOthersInWindow(const std::string& key, int window);
    void deleteAllSessions();

    std::map<std::string, CRealSession*> m_sessions;
    std::mutex m_sessionLock;

    // The record thread: cuts packages and reports failed files.
    std::thread m_recordThread;
    std::mutex m_recordThreadLock;
    std::condition_variable m_recordWake;
    std::atomic<bool> m_recordStop{false};
    std::atomic<bool> m_recordRunning{false};
    // Set by endAllRecordings: starts are refused, reports bypass the queue.
    std::atomic<bool> m_recordingEnded{false};
};

} // namespace kessa
