// Configuration module (module 4): reads and saves device configuration
// records by configuration type id through the configuration library's
// per-device context, serves channel names, decoder states, the fisheye
// mode, firmware upgrades, the device-log reader and PTZ commands.
#pragma once

#include "KessaConfigRecords.h"
#include "KessaLogRecords.h"
#include "engine/CProcessBase.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kessa {

class CTessaroContext;

class CConfigureMdl : public CProcessBase
{
public:
    explicit CConfigureMdl(CProcessBase* parent);
    ~CConfigureMdl() override;

    int HandleRequest(const LogicMsgEnvelope& envelope) override;
    int HandleNotify(const LogicMsgEnvelope& envelope) override;
    int HandleResponse(const LogicMsgEnvelope& answer, const LogicMsgEnvelope& request) override;

    // The device's context, made when missing; shared so that a refresh
    // never frees one a caller still uses. Null only when none can be made.
    std::shared_ptr<CTessaroContext> getConfigContext(const std::string& key, int deviceId);

    // A save carries a copy of the caller's record, taken by the export
    // before it returns, so the caller may change or free its buffer at once.
    // The module frees the copy when the save is done; copies of saves never
    // handled are freed at exit.
    static char* keepSaveCopy(const void* record, int length);
    // The most a save of the type may carry: its record size, or for the raw
    // type 93 and unassigned ids (refused later) the largest record of the table.
    static int saveLimit(int type);
    static void releaseSaveCopy(const char* copy);
    static size_t saveCopiesHeld();

    // Pause after a DDNS registration (the device answers late); tests shorten it.
    static void setRegisterPauseMs(int ms);

    // One row of the upgrade progress table.
    struct UpgradeStep {
        bool notify = false;
        int percent = 0, code = 0, error = 0;
        bool closeAfter = false;     // close the upgrade handle afterwards
        bool done = false;           // the upgrade ended well
    };
    static UpgradeStep upgradeStep(int state, int total, int sent);

    // Parses one device log entry into the main type, sub-type, name and text of record.
    static void ParseDeviceLog(const char* typeWord, const char* content, Kessa_LogInfo* record, int textSize);

    // The SDK's upgrade callback.
    static void OnUpgradeProgress(int32_t loginHandle, int32_t upgradeChannel, int32_t total, int32_t sent,
                                  void* user);

private:
    int HandleGetConfig(const LogicMsgEnvelope& e);
    int HandleSetConfig(const LogicMsgEnvelope& e);
    int HandleBitRate(const LogicMsgEnvelope& e);
    int HandleChannelName(const LogicMsgEnvelope& e);
    int HandleDecoderStatus(const LogicMsgEnvelope& e);
    int HandleUpgrade(const LogicMsgEnvelope& e);
    int HandleFishEye(const LogicMsgEnvelope& e);
    int HandleQueryDeviceLog(const LogicMsgEnvelope& e);

    // PTZ (CConfigureMdlPtz.cpp). A cruise run of an offline device logs it
    // in first when mayLogin; served again after that login, it may not.
    int HandlePtz(const LogicMsgEnvelope& e, bool mayLogin);
    void sendPtzLogin(const LogicMsgEnvelope& e);

    // Device log (CConfigureMdlDeviceLog.cpp).
    int QueryDeviceLog(const LogicMsgEnvelope& e);
    int NextDeviceLogPage(const LogicMsgEnvelope& e);
    int PrevDeviceLogPage(const LogicMsgEnvelope& e);
    int fetchLogPage(int deviceId, bool newQuery);
    void sendCachedPage(int deviceId, int page);

    void answer(const LogicMsgEnvelope& request, int result);
    void notify(LogicMsgEnvelope& n);
    void onUpgradeProgress(int32_t loginHandle, int32_t upgradeChannel, int32_t total, int32_t sent);
    void closeUpgradeChannel();
    // Ends an upgrade's own second login: forgotten, the record's handle
    // cleared, logged out (its number is free for the next login after).
    void endUpgradeLogin(int32_t loginHandle);
    void sendHeldReports(int32_t loginHandle);

    struct LogEntrySummary {
        int32_t mainType = 0, subType = 0;
        std::string name, text;
        int64_t time = 0;
    };
    using LogPage = std::vector<LogEntrySummary>;

    // Device-log cursor and cache (module thread only).
    int32_t m_currentPage = -1;
    int32_t m_lastPage = -1;
    int32_t m_pagesFetched = -1;
    int32_t m_logQuery[18] = {};
    bool m_logQueried = false;
    int32_t m_logDevice = 0;
    std::map<int32_t, LogPage> m_logPages;

    std::map<std::string, std::shared_ptr<CTessaroContext>> m_contexts;
    std::mutex m_contextMutex;

    // Written by the SDK's thread.
    std::atomic<int32_t> m_upgradeChannel{0};
    std::atomic<int32_t> m_upgradeMode{0};

    // Running upgrades by their second login: each report is told apart by
    // its own login and channel, so that one upgrade's end never closes or
    // relabels another's (a batch starts the next device at the done report).
    struct UpgradeRun {
        int deviceId = 0;
        int mode = 0;
        int32_t channel = 0;
    };
    std::map<int32_t, UpgradeRun> m_upgrades;
    // Reports of an upgrade whose start is not announced yet, by its second
    // login: sent in order after the start's notice (under m_upgradeMutex).
    std::map<int32_t, std::vector<LogicMsgEnvelope>> m_heldReports;
    std::mutex m_upgradeMutex;

    // Rate records: the qualified rates of type 41 per stream, and the
    // bit-rate answers per request kind (52, 53) and stream. Their addresses
    // travel in the notifications and stay valid until the next request.
    KESSA_RATE_RECORD m_qualifiedRate[2] = {};
    KESSA_RATE_RECORD m_bitRate[2][2] = {};
};

} // namespace kessa
