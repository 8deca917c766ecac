// The router of the device engine and the owner of its worker modules.
// Application requests are wrapped in an envelope addressed by their type
// range; envelopes for the application leave through one callback.
#pragma once

#include "engine/CProcessBase.h"

#include <functional>
#include <mutex>

namespace kessa {

class CMonitorMdl;
class CLoginDeviceMdl;
class CConfigureMdl;
class CDevControlMdl;
class CPlayBackMdl;
class CRecordMdl;

class CLogicMdl : public CProcessBase
{
public:
    using Callback = int (*)(LogicMsgEnvelope* envelope, void* user);
    // Builds the worker of a module number instead of the real module, or
    // returns null for the real one. Set before the router is created.
    using ModuleFactory = std::function<CProcessBase*(int module, CProcessBase* router)>;

    CLogicMdl();
    ~CLogicMdl() override;

    void SetCallBack(Callback callback, void* user);
    void PostRequest(const LogicMsg& msg);

    int HandleMessage(const LogicMsgEnvelope& envelope) override;
    int HandleNotify(const LogicMsgEnvelope& envelope) override;

    void AddReachableDevice(int deviceId);
    void AddUnreachableDevice(int deviceId);
    void ReloginDevice(int deviceId);
    bool IsRecording(int deviceId, int channel);
    void EnableAutoModDeviceIP(bool enable);
    void StartCheckAllDevLinkStatus();
    void StartRecordThread();
    // An operator switch: the record-plan threads stop before the stores move.
    void StopRecordThread();
    // Shutdown, while the dispatcher can still be drained: the record-plan
    // threads stop, then every live recording, manual ones included; the
    // closed files' reports are queued for the application on return.
    void EndRecordings();
    // A full disk: the live-view module stops every recording, manual ones
    // included, and reports the files; false without that module.
    bool StopEveryRecording();
    // An operator switch: the login module ends the leaving operator's device work.
    void EndOperatorWork();

    void StopAllThread();

    // The worker that serves a module number (1, 2, 3, 4, 7); null otherwise.
    CProcessBase* module(int number) const;
    CRecordMdl* recordModule() const { return m_recordMdl; }

    static void setModuleFactory(ModuleFactory factory);

private:
    CProcessBase* makeModule(int number);

    CMonitorMdl* m_monitorMdl = nullptr;
    CLoginDeviceMdl* m_logDevMdl = nullptr;
    CConfigureMdl* m_cfgMdl = nullptr;
    CDevControlMdl* m_devCtrlMdl = nullptr;
    CPlayBackMdl* m_playbackMdl = nullptr;
    CRecordMdl* m_recordMdl = nullptr;
    struct AlarmPlaceholder {};
    AlarmPlaceholder* m_alarmMdl = nullptr;
    // Workers by module number as they were built (real or from the factory).
    CProcessBase* m_route[8] = {};

    Callback m_callback = nullptr;
    void* m_user = nullptr;
    std::mutex m_callbackMutex;
};

} // namespace kessa
