// Live-view module (module 1): one live session per open device channel,
// whichever window shows it. Opens and closes live video, takes snapshots
// and switches sound, colour, display region, rendering and fluency of the
// open sessions; asks the login module to log a device in when a request
// finds it offline.
#pragma once

#include "engine/CProcessBase.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace kessa {

class CRealSession;

class CMonitorMdl : public CProcessBase
{
public:
    // The windowless decode channel a snapshot of a closed channel uses.
    static constexpr int kSnapshotWindow = 490;
    // How long a snapshot of a closed channel waits for a picture.
    static constexpr int kSnapshotWaitMs = 2000;

    explicit CMonitorMdl(CProcessBase* parent);
    ~CMonitorMdl() override;

    int HandleRequest(const LogicMsgEnvelope& envelope) override;
    int HandleNotify(const LogicMsgEnvelope& envelope) override;
    int HandleResponse(const LogicMsgEnvelope& answer, const LogicMsgEnvelope& request) override;

    // 1 when the live session of the device channel records locally.
    int isChannelRecording(int deviceId, int channel);

    // What the module holds, for tests and diagnostics.
    std::size_t sessionCount();
    // -1 without a session; else the window the session's stream is bound to.
    int sessionWindow(int deviceId, int channel);
    bool sessionOpen(int deviceId, int channel);

    // Snapshot wait of a closed channel (tests shorten it).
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
};

} // namespace kessa
