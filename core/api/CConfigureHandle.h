// Configuration request handle: turns the configuration exports into
// requests for the configuration and login modules, the configuration
// module's notifications into events, and runs the LAN search, the batch
// upgrade and the direct digital-channel calls.
#pragma once

#include "KessaDeviceRecords.h"
#include "api/LogicMsg.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace kessa {

class CConfigureHandle
{
public:
    static CConfigureHandle* Instance();
    static void UnInstance();

    int onAnswer(const LogicMsg& answer, const LogicMsg& request);
    int onNotify(const LogicMsg& notification);

    // Posters (results arrive as events).
    int getConfig(int deviceId, int channel, int type, void* buffer, int length, int flag);
    int setConfig(int deviceId, int channel, int type, void* buffer, int length);
    int searchWifiDevices(int deviceId, int channel, void* buffer);
    int getBitRate(int deviceId, void* encodeRecord, int channel, int stream, void* rateRecord);
    int getBitRateByFrame(int deviceId, void* encodeRecord, int channel, const void* videoFormat, int stream);
    int getChannelName(int deviceId, void* buffer);
    int getDecoderStatus(int deviceId, void* buffer);
    int startUpgrade(int deviceId, const char* path, int selector, int mode);
    int setFishEyeMode(int deviceId, int channel, int mode);
    int refreshDevice(int deviceId);
    int queryDeviceLog(int deviceId, int first, int second, int begin, int end, int step);
    int getAutoAddress(int deviceId, void* record);
    int modifyDeviceIP(int deviceId, void* record);

    // Direct calls in the caller's thread.
    int getConfigV2(int deviceId, int type, void* record, int length);
    int setConfigV2(int deviceId, int type, void* record, int length);
    int modifyIPWithoutLogin(Kessa_ModifyIPInfo* info);
    void searchDevice(Kessa_LanDeviceInfo* out, int* capacity, bool all, bool cache, int timeoutMs, int mode);
    int startBatchUpgrade(const char* path, int selector, const int* deviceIds, int count);

    // After a batch step's end (dispatcher thread).
    int nextBatchUpgrade();

private:
    CConfigureHandle() = default;
    ~CConfigureHandle() = default;

    std::mutex m_batchMutex;
    std::deque<int> m_batchQueue;
    std::string m_batchFile;
    int m_batchSelector = 0;
    bool m_batchRunning = false;
};

} // namespace kessa
