// Playback module (module 3): record queries on devices, remote playback
// and downloads of record files and time spans, and the play controls of
// the open sessions. One CPlaybackSession per device channel and mode, kept
// under the key "device:channel:mode"; their reports become progress
// notifications for the dispatcher.
#pragma once

#include "KessaRecordFileRecords.h"
#include "engine/CProcessBase.h"
#include "media/CPlaybackSession.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace kessa {

class CPlayBackMdl : public CProcessBase, public IPlaybackListener
{
public:
    // Files a connection asks a device for per page.
    static constexpr int kQueryPageSize = 512;

    explicit CPlayBackMdl(CProcessBase* parent);
    ~CPlayBackMdl() override;

    int HandleRequest(const LogicMsgEnvelope& envelope) override;
    int HandleNotify(const LogicMsgEnvelope& envelope) override;
    int HandleResponse(const LogicMsgEnvelope& answer, const LogicMsgEnvelope& request) override;

    void OnSessionReport(int reportType, CPlaybackSession* session, int32_t value) override;

    static QString sessionKey(int deviceId, int channel, int mode);
    // For tests and diagnostics.
    std::size_t sessionCount();
    bool hasSession(int deviceId, int channel, int mode);

    // The query result callback of the connections.
    static void onQueryResult(int32_t loginHandle, const RecordFileItem* items, int32_t count, void* user);

private:
    int QueryRecordFile(const LogicMsgEnvelope& e);
    int OpenByFile(const LogicMsgEnvelope& e);
    int OpenByTime(const LogicMsgEnvelope& e);
    int CloseByFile(const LogicMsgEnvelope& e);
    int CloseByTime(const LogicMsgEnvelope& e);
    int Pause(const LogicMsgEnvelope& e);
    int Seek(const LogicMsgEnvelope& e);
    int Step(const LogicMsgEnvelope& e);

    void answer(const LogicMsgEnvelope& request, int result);
    void sendRecordFound(int deviceId, int result, int channel, const Kessa_RecordInfo* record);
    void raiseFileState(int deviceId, int channel, int state, const char* text);
    void raiseTimeState(int deviceId, int channel, int state, const char* text);

    CPlaybackSession* findSession(const QString& key);
    void addSession(const QString& key, std::unique_ptr<CPlaybackSession> session);
    // The session of the key, made with this module as listener when there is none.
    CPlaybackSession* sessionFor(const QString& key);
    void removeSession(const QString& key);
    void stopAllSessions();

    std::map<QString, std::unique_ptr<CPlaybackSession>> m_sessions;
    std::mutex m_tableLock;
};

} // namespace kessa
