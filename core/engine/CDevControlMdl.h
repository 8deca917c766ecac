// Device control module (module 2): talk with a device, reboot and clock
// setting. One talk session per device, created on first use and owned
// here; one talk runs at a time, as there is one microphone capture.
#pragma once

#include "engine/CProcessBase.h"

#include <QMutex>

#include <map>
#include <string>

namespace kessa {

class CTalkSession;

class CDevControlMdl : public CProcessBase
{
public:
    explicit CDevControlMdl(CProcessBase* parent);
    // The router has stopped the thread; stops a running talk.
    ~CDevControlMdl() override;

    int HandleRequest(const LogicMsgEnvelope& envelope) override;
    int HandleNotify(const LogicMsgEnvelope& envelope) override;

    // The session stored under the key; with an empty key the first whose
    // device id matches. Created (under the key, or "%ld" of the device id)
    // when there is none.
    CTalkSession* getTalkSession(const std::string& key, int deviceId);
    int sessionCount();

private:
    int HandleStartTalk(const LogicMsgEnvelope& e);
    int HandleStopTalk(const LogicMsgEnvelope& e);
    int HandleStopDeviceTalk(const LogicMsgEnvelope& e);
    int HandleReboot(const LogicMsgEnvelope& e);
    int HandleSyncTime(const LogicMsgEnvelope& e);
    // Reboot and clock: the notification, then the answer.
    int reportDeviceResult(const LogicMsgEnvelope& e, int notifyType, uint8_t result);
    void answer(const LogicMsgEnvelope& e, int result);

    CTalkSession* findTalkSessionByDevice(int deviceId);
    void addTalkSession(const std::string& key, CTalkSession* session);

    std::map<std::string, CTalkSession*> m_sessions;
    QMutex m_sessionLock;
};

} // namespace kessa
