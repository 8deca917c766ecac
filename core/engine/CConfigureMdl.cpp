/*
 * Serves configuration and maintenance requests for devices. HandleRequest picks a handler by
 * message type; the handler does its work before it returns, either through the device's cached
 * CTessaroContext or directly on the maker's connection with the login handle of the device
 * record. Outcomes mostly travel to the application in a notification sent before the request
 * itself is answered. Saves work on a registered copy of the caller's record, which
 * HandleSetConfig releases. Upgrades outlive their request: HandleUpgrade opens a second login,
 * and the SDK's later reports meet it in m_upgrades and m_heldReports, both guarded by
 * m_upgradeMutex.
 */
#include "engine/CConfigureMdl.h"

#include "Ardeva.h"
#include "KessaConfigRecords.h"
#include "KessaResult.h"
#include "Tessaro.h"
#include "api/CDataCenter.h"
#include "api/KessaLog.h"
#include "engine/CTessaroContext.h"
#include "engine/ISocketInterFace.h"
#include "store/CDeviceInfoManager.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kessa {

namespace {

// Atomic because the setter may run on another thread than the save that reads it.
std::atomic<int> g_registerPauseMs{8000};

// Copies are keyed by the address of their own bytes, so the bare pointer carried in a message is
// enough to find the owner again.
struct SaveCopies {
    std::mutex mutex;
    // A record may hold account passwords: it is wiped before it is freed.
    std::map<const char*, std::vector<char>> held;
};

SaveCopies& saveCopies()
{
    // Built on first use, which C++ makes thread-safe, and destroyed at exit together with
    // whatever is still held.
    static SaveCopies copies;
    return copies;
}

// Decoder status and the fisheye mode are asked only of these vendors; for others the handlers
// touch no device.
bool isMakerFamily(int vendor) { return vendor == 0 || vendor == 8 || vendor == 9; }

// The record length a request must bring: the record of the type, for type
// 65 the list its flag selects, for type 93 whatever the caller sends.
int minimumLength(const KessaConfigTypeInfo& row, int flag)
{
    // A save passes flag -1 here and so has to bring KESSA_CONFIG_SEARCH_LOCAL_SIZE for this type.
    if (row.id == KESSA_CONFIG_REMOTE_DEVICE_SEARCH)
        return flag == -1 ? KESSA_CONFIG_SEARCH_LOCAL_SIZE : row.size;
    // A minimum of 1 still refuses an empty record, since length 0 is below it.
    if (row.id == KESSA_CONFIG_RAW_SET_93)
        return 1;
    return row.size;
}

// The device's own connection and record for a raw command: 0 ready,
// -2 unknown device, -25 no connection of the maker's protocol, -3 offline.
int rawTarget(int deviceId, Kessa_DeviceInfo* d, ISocketInterFace** connection)
{
    // Works on a copy of the record, so the caller needs no device lock while it talks to the
    // device.
    if (!CDataCenter::Instance()->copyDeviceInfo(deviceId, d))
        return -2;
    *connection = CreateVendorConnection(d->DeviceType, d->Vendor);
    // The connection is stored before the login is checked, so it may be set although -3 comes
    // back; use it only when the result is 0.
    if (!*connection)
        return KESSA_CLIENT_ERROR_NOT_SUPPORT;
    if (d->LoginHandle <= 0)
        return KESSA_CLIENT_ERROR_OFFLINE;
    return 0;
}

// A failure of a device that lost its connection meanwhile reads as offline
// (its login is gone, whatever the SDK made of the dead handle).
int lostIsOffline(int deviceId, int result)
{
    // Only failures are rewritten: with a status other than 2, a -1 becomes the offline code,
    // while a time-out and results of 0 or more pass unchanged.
    if (result < 0 && result != KESSA_CLIENT_ERROR_TIMEOUT && CDataCenter::Instance()->getDeviceStatus(deviceId) != 2)
        return KESSA_CLIENT_ERROR_OFFLINE;
    return result;
}

} // namespace

CConfigureMdl::CConfigureMdl(CProcessBase* parent)
    : CProcessBase(parent, false)
{
}

CConfigureMdl::~CConfigureMdl()
{
    // A running upgrade reports to this module; closing it ends its reports.
    closeUpgradeChannel();
    std::map<int32_t, UpgradeRun> running;
    {
        // The map is emptied by a swap so that the SDK calls below run without m_upgradeMutex,
        // which onUpgradeProgress takes as well.
        std::lock_guard<std::mutex> lock(m_upgradeMutex);
        running.swap(m_upgrades);
    }
    for (const auto& p : running) {
        // The channel is still 0 when the start has not returned a handle; then there is only the
        // login to end.
        if (p.second.channel > 0)
            Ardeva_CloseUpgradeHandle(p.second.channel);
        Ardeva_Logout(p.first);
    }
    std::lock_guard<std::mutex> lock(m_contextMutex);
    m_contexts.clear();
}

// A negative value restores the 8000 ms default; 0 means no pause at all.
void CConfigureMdl::setRegisterPauseMs(int ms) { g_registerPauseMs = ms < 0 ? 8000 : ms; }

std::shared_ptr<CTessaroContext> CConfigureMdl::getConfigContext(const std::string& keyText, int deviceId)
{
    // An empty key falls back to the decimal id, so device 12 is held under "12".
    // LOT_Request_RefreshDevice drops a context by that same form; one made under another key
    // stays.
    const std::string key = keyText.empty() ? std::to_string(deviceId) : keyText;
    // Search and insertion share one lock, so two callers asking for the same key get the same
    // context rather than one each.
    std::lock_guard<std::mutex> lock(m_contextMutex);
    auto it = m_contexts.find(key);
    if (it != m_contexts.end())
        return it->second;
    std::shared_ptr<CTessaroContext> made(new (std::nothrow) CTessaroContext(key, deviceId, this, -1));
    // A failed allocation is not stored, so the next call tries again instead of finding a null
    // entry.
    if (made)
        m_contexts[key] = made;
    return made;
}

void CConfigureMdl::answer(const LogicMsgEnvelope& request, int result)
{
    LogicMsgEnvelope a;
    MakeAnswer(request, a, result);
    SendMessage(a);
}

// Overwrites the sender and receiver fields of the envelope passed in, whatever MakeNotify had put
// there.
void CConfigureMdl::notify(LogicMsgEnvelope& n)
{
    n.sourceModule = 0;
    n.destModule = MODULE_APPLICATION;
    SendMessage(n);
}

int CConfigureMdl::HandleNotify(const LogicMsgEnvelope&) { return 0; }

int CConfigureMdl::HandleRequest(const LogicMsgEnvelope& e)
{
    switch (e.msg.type) {
    case LOT_Request_GetConfig:
        return HandleGetConfig(e);
    case LOT_Request_GetBitRate:
    case LOT_Request_GetBitRateByFrame:
        return HandleBitRate(e);
    case LOT_Request_SetConfig:
        return HandleSetConfig(e);
    case LOT_Request_GetChannelName:
        return HandleChannelName(e);
    case LOT_Request_GetDecoderStatus:
        return HandleDecoderStatus(e);
    case LOT_Request_Upgrade:
        return HandleUpgrade(e);
    case LOT_Request_SetFishEye:
        return HandleFishEye(e);
    case LOT_Request_RefreshDevice: {
        std::shared_ptr<CTessaroContext> gone;   // released outside the lock
        {
            std::lock_guard<std::mutex> lock(m_contextMutex);
            // Only the map's reference goes; a caller that still holds the shared pointer keeps
            // using the old context, and the next getConfigContext builds a new one.
            auto it = m_contexts.find(std::to_string(e.msg.deviceId));
            if (it != m_contexts.end()) {
                gone = it->second;
                m_contexts.erase(it);
            }
        }
        // Answers 1 whether or not a context was cached, as both cases leave none behind.
        answer(e, 1);
        return 0;
    }
    case LOT_Request_QueryDeviceLog:
        return HandleQueryDeviceLog(e);
    case LOT_Request_PtzPresetSet:
    case LOT_Request_PtzPresetClear:
    case LOT_Request_PtzPresetGoto:
    case LOT_Request_PtzTourAdd:
    case LOT_Request_PtzTourRemove:
    case LOT_Request_PtzTourClear:
    case LOT_Request_PtzMove:
    case LOT_Request_PtzLens:
    case LOT_Request_PtzTourRun:
        return HandlePtz(e, true);
    default:
        // Unknown types return -1 without an answer being sent from here.
        return -1;
    }
}

// The first chain settles what needs no context and sets done; only the rest goes to
// CTessaroContext. Every path then sends LOT_Notify_ConfigGot with the outcome in param3, and the
// answer itself is 0 even after a failure.
int CConfigureMdl::HandleGetConfig(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    const int type = m.param1, length = m.param2, flag = m.param3, channel = m.channel;
    char* buffer = reinterpret_cast<char*>(m.pointer);
    const KessaConfigTypeInfo* row = Kessa_ConfigTypeInfo(type);
    int result = 0;
    bool done = false;
    if (!buffer || length < 0) {
        result = -1;
        done = true;
    } else if (!row || !row->get || row->path == KESSA_CONFIG_PATH_OWN) {
        done = true;   // nothing to read: 0
    } else if (length < minimumLength(*row, flag)) {
        result = -1;   // short buffer: nothing asked, nothing written
        done = true;
    } else if (type == KESSA_CONFIG_ALARM_IN && flag == -1) {
        // Result stays 0 and the caller's buffer is left untouched.
        done = true;
    } else if (type == KESSA_CONFIG_DDNS_STATUS) {
        Kessa_DeviceInfo d;
        ISocketInterFace* connection = nullptr;
        const int t = rawTarget(m.deviceId, &d, &connection);
        if (t == 0) {
            int32_t got = 0;
            // Bypasses the context and writes straight into the caller's buffer, which the length
            // check above has shown to hold row->size bytes.
            const int32_t r = connection->GetDevConfig(d.LoginHandle, d.ID, 267, -1, buffer, row->size, &got, false);
            // Positive results are folded to 1, so 0 and negative codes are the only other values
            // the application sees.
            result = r > 0 ? 1 : r;
        } else {
            // An unknown device reads as 0, "nothing read", while -25 and -3 are passed on.
            // HandleSetConfig maps the same -2 differently.
            result = t == -2 ? 0 : t;
        }
        done = true;
    }
    // The module's own copy of the record: the qualified rates of type 41 are
    // computed from it after the event, when the caller's buffer may be gone.
    std::vector<char> record;
    if (!done) {
        std::shared_ptr<CTessaroContext> context = getConfigContext(std::string(), m.deviceId);
        if (!context) {
            result = 0;
        } else {
            const int size = type == KESSA_CONFIG_REMOTE_DEVICE_SEARCH ? minimumLength(*row, flag) : row->size;
            // Zero-filled, so fields the context does not write reach the caller as zeros instead
            // of leftover memory.
            record.assign(size_t(size), 0);
            result = lostIsOffline(m.deviceId, context->get(type, record.data(), channel, flag));
            // Must come before the copy to the caller's buffer, otherwise the passwords would
            // leave the module.
            hideSourcePasswords(type, record.data());
            std::memcpy(buffer, record.data(), size_t(std::min(length, size)));
        }
    }

    LogicMsgEnvelope got = MakeNotify(LOT_Notify_ConfigGot, m.deviceId, 0, MODULE_APPLICATION);
    got.msg.channel = channel;
    got.msg.param1 = type;
    // For the search type the receiver needs the flag to know which of the two record layouts the
    // buffer holds; other types get the length back.
    got.msg.param2 = type == KESSA_CONFIG_REMOTE_DEVICE_SEARCH ? flag : length;
    got.msg.pointer = m.pointer;
    got.msg.param3 = result;
    notify(got);

    // An empty record means the read was settled without the context, so there is nothing to
    // compute rates from.
    if (type == KESSA_CONFIG_ENCODE && result > 0 && !record.empty()) {
        if (std::shared_ptr<CTessaroContext> context = getConfigContext(std::string(), m.deviceId)) {
            for (int stream = 0; stream < 2; ++stream) {
                // The notification carries this address, hence a member and not a local. The next
                // successful read of this type overwrites it, for any device.
                KESSA_RATE_RECORD& rate = m_qualifiedRate[stream];
                std::memset(&rate, 0, sizeof rate);
                // Set after the clearing and before the call, so that the context receives the
                // record already marked.
                rate.qualified = 1;
                context->getCodeStreamValue(record.data(), channel, stream, reinterpret_cast<char*>(&rate));
                LogicMsgEnvelope q = MakeNotify(LOT_Notify_QualifiedRate, m.deviceId, 0, MODULE_APPLICATION);
                q.msg.channel = channel;
                q.msg.param1 = KESSA_CONFIG_ENCODE;
                q.msg.param2 = stream;
                q.msg.pointer = reinterpret_cast<intptr_t>(&rate);
                notify(q);
            }
        }
    }
    answer(e, 0);
    return 0;
}

// Computes the rate of one stream from the caller's encode record, either as it stands or, by
// frame, after frameChange with the video format. The outcome is in param2 of the notification;
// the answer is 0 in both cases.
int CConfigureMdl::HandleBitRate(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    const bool byFrame = m.type == LOT_Request_GetBitRateByFrame;
    const int channel = m.channel, stream = m.param2;
    char* encode = reinterpret_cast<char*>(m.pointer);
    // The second address (rate record of 265, video format of 266) rides pointer-sized in the payload.
    intptr_t second = 0;
    std::memcpy(&second, m.payload, sizeof second);
    int result = -1;
    KESSA_RATE_RECORD* rate = nullptr;
    // The stream indexes m_bitRate, so values other than 0 and 1 are turned away here; the
    // notification then carries -1 and a null rate address.
    if (encode && (stream == 0 || stream == 1)) {
        rate = &m_bitRate[byFrame ? 1 : 0][stream];
        std::memset(rate, 0, sizeof *rate);
        // Only stream 1 of the plain request takes the mark over from the caller's rate record,
        // and only when it is exactly 1. The field is copied by offset, so that address needs no
        // particular alignment.
        if (!byFrame && stream == 1 && second) {
            int32_t qualified = 0;
            std::memcpy(&qualified, reinterpret_cast<const char*>(second) + offsetof(KESSA_RATE_RECORD, qualified),
                        sizeof qualified);
            if (qualified == 1)
                rate->qualified = 1;
        }
        std::shared_ptr<CTessaroContext> context = getConfigContext(std::string(), m.deviceId);
        if (!context)
            result = 0;
        else if (byFrame)
            result = context->frameChange(encode, channel, reinterpret_cast<const SDK_VIDEO_FORMAT*>(second), stream,
                                          reinterpret_cast<char*>(rate));
        else
            result = context->getCodeStreamValue(encode, channel, stream, reinterpret_cast<char*>(rate));
        // Set even when no context could be made: it says the record was handled, while result
        // says how it went.
        rate->answered = 1;
    }
    LogicMsgEnvelope n = MakeNotify(LOT_Notify_EncodeBitRate, m.deviceId, 0, MODULE_APPLICATION);
    n.msg.channel = channel;
    n.msg.param1 = stream;
    n.msg.param2 = result;
    n.msg.pointer = reinterpret_cast<intptr_t>(rate);
    notify(n);
    // The by-frame request also reports as a finished read, because frameChange is handed the
    // encode record the caller's pointer names.
    if (byFrame) {
        LogicMsgEnvelope got = MakeNotify(LOT_Notify_ConfigGot, m.deviceId, 0, MODULE_APPLICATION);
        got.msg.channel = channel;
        got.msg.param1 = KESSA_CONFIG_ENCODE_BITRATE_BY_FRAME;
        got.msg.pointer = m.pointer;
        got.msg.param3 = result;
        notify(got);
    }
    answer(e, 0);
    return 0;
}

int CConfigureMdl::saveLimit(int type)
{
    const KessaConfigTypeInfo* row = Kessa_ConfigTypeInfo(type);
    if (row && row->size > 0)
        return row->size;
    // No usable record size, so the largest row decides: with sizes 100, 400 and 250 the limit is
    // 400.
    size_t n = 0;
    const KessaConfigTypeInfo* rows = Kessa_ConfigTypeTable(&n);
    int largest = 0;
    for (size_t i = 0; i < n; ++i)
        largest = std::max(largest, int(rows[i].size));
    return largest;
}

char* CConfigureMdl::keepSaveCopy(const void* record, int length)
{
    if (!record || length < 0)
        return nullptr;
    // At least one byte is allocated, so a record of length 0 still gets a non-null address of its
    // own to serve as key.
    std::vector<char> copy(size_t(length > 0 ? length : 1));
    std::memcpy(copy.data(), record, size_t(length));
    char* p = copy.data();
    SaveCopies& copies = saveCopies();
    std::lock_guard<std::mutex> lock(copies.mutex);
    // Moving a vector hands over its heap block without relocating the bytes, so p stays valid as
    // key and as the returned address.
    copies.held.emplace(p, std::move(copy));
    return p;
}

void CConfigureMdl::releaseSaveCopy(const char* copy)
{
    std::vector<char> gone;   // wiped and freed outside the lock
    {
        SaveCopies& copies = saveCopies();
        std::lock_guard<std::mutex> lock(copies.mutex);
        // An address that was never registered, null or a copy already released is simply not
        // found, which lets HandleSetConfig pass on whatever pointer it was given.
        auto it = copies.held.find(copy);
        if (it == copies.held.end())
            return;
        gone = std::move(it->second);
        copies.held.erase(it);
    }
    // A plain memset right before the memory is freed may be dropped by the optimiser;
    // explicit_bzero is not.
    explicit_bzero(gone.data(), gone.size());
}

size_t CConfigureMdl::saveCopiesHeld()
{
    SaveCopies& copies = saveCopies();
    std::lock_guard<std::mutex> lock(copies.mutex);
    return copies.held.size();
}

// Checks the request, then saves either raw on the connection or through the context. The outcome
// goes into param2 of LOT_Notify_ConfigSaved; the answer is 0 regardless. Every path reaches the
// release of the copy.
int CConfigureMdl::HandleSetConfig(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    const int type = m.param1, length = m.param2, channel = m.channel;
    char* buffer = reinterpret_cast<char*>(m.pointer);
    const KessaConfigTypeInfo* row = Kessa_ConfigTypeInfo(type);
    int result;
    if (!buffer || length < 0) {
        result = -1;
    } else if (!row || !row->set) {
        result = KESSA_CLIENT_ERROR_NOT_SUPPORT;
    } else if (length < minimumLength(*row, -1)) {
        result = -1;
    } else if (type == KESSA_CONFIG_DDNS_REGISTER || type == KESSA_CONFIG_RAW_SET_93) {
        Kessa_DeviceInfo d;
        ISocketInterFace* connection = nullptr;
        const int t = rawTarget(m.deviceId, &d, &connection);
        if (t != 0) {
            // For a save an unknown device is reported as not supported, since 0 would not read as
            // a failure.
            result = t == -2 ? KESSA_CLIENT_ERROR_NOT_SUPPORT : t;
        } else if (type == KESSA_CONFIG_RAW_SET_93) {
            // Sends the caller's full length, not a table size, and passes the SDK's result on
            // unfolded.
            result = connection->SetDevConfig(d.LoginHandle, d.ID, 93, channel, buffer, length, false);
        } else {
            // The device answers with its own registration code (-601 ... -912), which the page shows.
            const int32_t r = connection->SetDevConfig(d.LoginHandle, d.ID, 229, -1,
                                                       buffer + KESSA_CONFIG_DDNS_STATUS_PART,
                                                       KESSA_CONFIG_DDNS_ENTRY_PART, true);
            // Blocks the thread serving the request for the whole pause, also when the
            // registration failed.
            std::this_thread::sleep_for(std::chrono::milliseconds(g_registerPauseMs.load()));
            result = r > 0 ? 1 : r;
        }
    } else {
        std::shared_ptr<CTessaroContext> context = getConfigContext(std::string(), m.deviceId);
        if (!context) {
            result = KESSA_CLIENT_ERROR_NOT_SUPPORT;
        } else {
            // The context gets a buffer of exactly row->size bytes: of 500 bytes sent for a
            // 400-byte record, only the first 400 are saved.
            std::vector<char> record(size_t(row->size), 0);
            std::memcpy(record.data(), buffer, size_t(row->size));
            result = lostIsOffline(m.deviceId, context->save(type, record.data(), channel));
        }
    }
    LogicMsgEnvelope saved = MakeNotify(LOT_Notify_ConfigSaved, m.deviceId, 0, MODULE_APPLICATION);
    saved.msg.channel = channel;
    saved.msg.param1 = type;
    saved.msg.param2 = result;
    // From here on buffer may point to freed memory; the notification therefore carries no
    // pointer.
    releaseSaveCopy(buffer);
    notify(saved);
    answer(e, 0);
    return 0;
}

// The result of getChannelName travels both in the notification's channel field and in the answer.
// Vendor 7, an unknown device or a null buffer give 0 without asking; a missing context gives -1.
int CConfigureMdl::HandleChannelName(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    char* buffer = reinterpret_cast<char*>(m.pointer);
    int result = 0;
    Kessa_DeviceInfo d;
    if (buffer && CDataCenter::Instance()->copyDeviceInfo(m.deviceId, &d) && d.Vendor != 7) {
        std::shared_ptr<CTessaroContext> context = getConfigContext(std::string(), m.deviceId);
        result = context ? context->getChannelName(buffer) : -1;
    }
    LogicMsgEnvelope n = MakeNotify(LOT_Notify_ChannelNames, m.deviceId, 0, MODULE_APPLICATION);
    n.msg.channel = result;
    n.msg.pointer = m.pointer;
    notify(n);
    answer(e, result);
    return 0;
}

// Follows the same course as HandleChannelName, but the result is only in the notification's
// channel field, and the answer is 0.
int CConfigureMdl::HandleDecoderStatus(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    char* buffer = reinterpret_cast<char*>(m.pointer);
    int result = 0;
    Kessa_DeviceInfo d;
    if (buffer && CDataCenter::Instance()->copyDeviceInfo(m.deviceId, &d) && isMakerFamily(d.Vendor)) {
        std::shared_ptr<CTessaroContext> context = getConfigContext(std::string(), m.deviceId);
        result = context ? context->getDecoderState(buffer) : -1;
    }
    LogicMsgEnvelope n = MakeNotify(LOT_Notify_DecoderStatus, m.deviceId, 0, MODULE_APPLICATION);
    n.msg.channel = result;
    n.msg.pointer = m.pointer;
    notify(n);
    answer(e, 0);
    return 0;
}

int CConfigureMdl::HandleFishEye(const LogicMsgEnvelope& e)
{
    const LogicMsg& m = e.msg;
    Kessa_DeviceInfo d;
    ISocketInterFace* connection = nullptr;
    int result = 0;
    if (rawTarget(m.deviceId, &d, &connection) == 0 && isMakerFamily(d.Vendor)) {
        // Record 224 is read, changed in word 1 alone and written back whole, so the remaining
        // words go back as they were read.
        int32_t words[KESSA_CONFIG_FISHEYE_SIZE / 4] = {};
        int32_t got = 0;
        connection->GetDevConfig(d.LoginHandle, d.ID, 224, -1, reinterpret_cast<char*>(words), sizeof words, &got,
                                 true);
        switch (m.param1) {
        // The value for mode 0 depends on word 0 as read: 2 there gives 2, anything else gives 9.
        // A param1 outside 0 to 4 leaves word 1 alone.
        case 0: words[1] = words[0] == 2 ? 2 : 9; break;
        case 1: words[1] = 10; break;
        case 2: words[1] = 6; break;
        case 3: words[1] = 0; break;
        case 4: words[1] = 3; break;
        default: break;
        }
        const int32_t w = connection->SetDevConfig(d.LoginHandle, d.ID, 224, -1, reinterpret_cast<char*>(words),
                                                   sizeof words, true);
        result = w < 1 ? -1 : 0;
    }
    answer(e, result);
    return 0;
}

// ---- firmware upgrade ------------------------------------------------------

int CConfigureMdl::HandleUpgrade(const LogicMsgEnvelope& e)
{
    // The upgrade runs on a login of its own, apart from the device's main one. Required order:
    // put the new handle in the device record, register the run, start the SDK, send the start
    // notice, then release the reports held back meanwhile.
    const LogicMsg& m = e.msg;
    const int mode = m.param1;
    m_upgradeMode = mode;
    auto progress = [&](int channel, int percent, int code, int error, int upgradeChannel) {
        LogicMsgEnvelope n = MakeNotify(LOT_Notify_UpdateDeviceUpgradeProgress, m.deviceId, 0, MODULE_APPLICATION);
        // The notification's channel field carries the upgrade mode, not a camera channel; for an
        // unknown device it is 100.
        n.msg.channel = channel;
        n.msg.param1 = percent;
        n.msg.param2 = code;
        n.msg.param3 = error;
        n.msg.param4 = upgradeChannel;
        notify(n);
    };
    Kessa_DeviceInfo d;
    if (!CDataCenter::Instance()->copyDeviceInfo(m.deviceId, &d)) {
        progress(100, 0, 0, 0, -1);
        answer(e, 0);
        return 0;
    }
    // One byte more than the payload, zeroed, keeps the path terminated even when it fills the
    // payload completely.
    char path[LogicMsg::kPayloadSize + 1] = {};
    std::memcpy(path, m.payload, LogicMsg::kPayloadSize);
    int started = 0;
    int32_t held = 0;   // the second login whose reports wait for the notice below
    if (d.LoginHandle > 0) {
        ARDEVA_DEVICEINFO info;
        std::memset(&info, 0, sizeof info);
        int32_t error = 0;
        const int32_t h = Ardeva_LoginEx(d.Address, uint16_t(d.Port), d.UserName, d.Password, &error, 0, &info);
        {
            // This writes the shared record, not the copy d, hence the lock. onUpgradeProgress
            // finds the device by this handle, so it must be set before the SDK is started, or
            // early reports would be dropped.
            std::lock_guard<std::recursive_mutex> lock(CDeviceInfoManager::Instance()->deviceLock());
            if (Kessa_DeviceInfo* cached = CDeviceInfoManager::Instance()->getDevice(m.deviceId))
                cached->UpgradeHandle = h > 0 ? h : 0;
        }
        if (h > 0) {
            {
                // Known before the first report, which may come before the start returns.
                std::lock_guard<std::mutex> lock(m_upgradeMutex);
                m_upgrades[h] = UpgradeRun{m.deviceId, mode, 0};
                // The SDK's report thread may be quicker than its return:
                // reports wait for the start's notice below.
                m_heldReports[h];
                held = h;
            }
            // A mode other than 0, 1 or 2 starts nothing; r stays 0 and the failure branch ends
            // the login again.
            int32_t r = 0;
            if (mode == 0 || mode == 2)
                r = Ardeva_Upgrade(h, path, 0, &CConfigureMdl::OnUpgradeProgress, this);
            else if (mode == 1)
                r = Ardeva_UpgradeEx(h, path, 0, &CConfigureMdl::OnUpgradeProgress, this);
            if (r < 1) {
                // Read before endUpgradeLogin, whose logout is another SDK call and could replace
                // the last error.
                const int32_t error = Ardeva_GetLastError();
                // No handle of a closed login stays in the record: the next
                // login may get its number, and its reports this device.
                endUpgradeLogin(h);
                progress(mode, 0, 0, error, -1);
                sendHeldReports(h);
                answer(e, 0);
                return 0;
            }
            {
                std::lock_guard<std::mutex> lock(m_upgradeMutex);
                // Looked up with find and not with [], which would bring back an entry that a very
                // early final report has already erased.
                auto it = m_upgrades.find(h);
                if (it != m_upgrades.end())
                    it->second.channel = r;   // not when it has ended already
            }
            m_upgradeChannel = r;   // the handle its reports name
            started = 2;
        }
    }
    // Code 2 announces a started upgrade, 0 one that did not start, for instance because the
    // device is offline or the second login failed.
    progress(mode, 0, started, -1, -1);
    if (held)
        sendHeldReports(held);
    answer(e, 0);
    return 0;
}

void CConfigureMdl::sendHeldReports(int32_t loginHandle)
{
    // Under the lock, so that a report coming meanwhile is sent after these.
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    // The entry's existence is the switch: while it is there onUpgradeProgress queues, once erased
    // it sends directly. As notify runs with the lock held, sending must not lead back into code
    // that takes this non-recursive mutex.
    auto it = m_heldReports.find(loginHandle);
    if (it == m_heldReports.end())
        return;
    for (LogicMsgEnvelope& n : it->second)
        notify(n);
    m_heldReports.erase(it);
}

// Turns the SDK's state and its two counters into one report, without side effects. The values in
// braces follow the struct's order: notify, percent, code, error, closeAfter, done.
CConfigureMdl::UpgradeStep CConfigureMdl::upgradeStep(int state, int total, int sent)
{
    UpgradeStep s;
    switch (state) {
    case 1:
        s = {true, 100, 1, 0, true, true};
        break;
    case 2:
        // Negative counters are markers and are tested before any percentage is formed, sent ahead
        // of total. With total 2000 and sent 500 the report is 25 percent, code 4. The product is
        // 64-bit because 30,000,000 bytes times 100 already exceeds an int32_t.
        if (sent == -1)
            s = {true, 100, 6, 0, false, false};
        else if (sent == -2)
            s = {true, 0, 0, 0, false, false};
        else if (total == -1)
            s = {true, sent, 5, 0, false, false};
        else if (total == -2)
            s = {true, sent, 3, 0, false, false};
        else if (total == 0)
            s = {true, 0, 0, sent, true, false};
        else if (total > 0)
            s = {true, int(int64_t(sent) * 100 / total), 4, 0, false, false};
        // A total below -2 matches no branch, so notify stays false and the report is dropped.
        break;
    case 3:
        // Except for sent -2 this state closes the upgrade. The error is taken from sent only when
        // total is 0: total 0 and sent 17 report error 17, any other total reports 0.
        if (sent == -2)
            s = {true, 0, 0, 0, false, false};
        else if (total != 0)
            s = {true, 0, 0, 0, true, false};
        else
            s = {true, 0, 0, sent, true, false};
        break;
    default:
        break;
    }
    return s;
}

void CConfigureMdl::OnUpgradeProgress(int32_t loginHandle, int32_t upgradeChannel, int32_t total, int32_t sent,
                                      void* user)
{
    // user is the module pointer that HandleUpgrade gave to the SDK at the start.
    if (user && loginHandle > 0)
        static_cast<CConfigureMdl*>(user)->onUpgradeProgress(loginHandle, upgradeChannel, total, sent);
}

void CConfigureMdl::closeUpgradeChannel()
{
    // Reading and clearing in one step keeps two callers from closing the same handle. The stored
    // value can also be -1, which is no handle, hence the test for more than 0.
    const int32_t h = m_upgradeChannel.exchange(0);
    if (h > 0)
        Ardeva_CloseUpgradeHandle(h);
}

void CConfigureMdl::endUpgradeLogin(int32_t loginHandle)
{
    {
        // The two locks are taken one after the other, never nested, and neither is held during
        // the logout. A caller must not hold m_upgradeMutex.
        std::lock_guard<std::mutex> lock(m_upgradeMutex);
        m_upgrades.erase(loginHandle);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(CDeviceInfoManager::Instance()->deviceLock());
        if (Kessa_DeviceInfo* d = CDataCenter::Instance()->getDeviceByUpgradeHandle(loginHandle))
            d->UpgradeHandle = 0;
    }
    Ardeva_Logout(loginHandle);
}

void CConfigureMdl::onUpgradeProgress(int32_t loginHandle, int32_t upgradeChannel, int32_t total, int32_t sent)
{
    int deviceId = 0;
    {
        // The id is copied under the lock because d points into the shared records. After
        // endUpgradeLogin has cleared the handle no device is found, so late reports of an ended
        // upgrade stop here.
        std::lock_guard<std::recursive_mutex> lock(CDeviceInfoManager::Instance()->deviceLock());
        if (Kessa_DeviceInfo* d = CDataCenter::Instance()->getDeviceByUpgradeHandle(loginHandle))
            deviceId = d->ID;
    }
    if (!deviceId)
        return;
    // The last requested mode is only the fallback; the run's own mode wins, as another upgrade
    // may have been requested since.
    int mode = m_upgradeMode.load();
    {
        std::lock_guard<std::mutex> lock(m_upgradeMutex);
        auto it = m_upgrades.find(loginHandle);
        if (it != m_upgrades.end())
            mode = it->second.mode;
    }
    const int state = Ardeva_GetUpgradeState(upgradeChannel);
    KESSA_DEBUG() << QString::asprintf("Upgrade  nStatus:%d   lUpgradechannel:%d  nTotalSize:%d  nSendSize:%d", state,
                                       upgradeChannel, total, sent);
    const UpgradeStep step = upgradeStep(state, total, sent);
    if (!step.notify)
        return;
    if (state == 2 && total > 0) {
        // A report can precede the handle's storage in HandleUpgrade; -1 then stands in, and
        // closeUpgradeChannel does not take it for a handle.
        if (m_upgradeChannel.load() == 0)
            m_upgradeChannel = -1;
        // With everything sent the stored channel is given up; the handle itself is closed by the
        // later report that has closeAfter set.
        if (sent >= total)
            m_upgradeChannel = 0;
    }
    if (step.error != 0)
        KESSA_DEBUG() << QString::asprintf("Upgrade Failed :%d", step.error);
    if (step.closeAfter) {
        // Ended before it is reported: the report may start the next device
        // of a batch at once, whose upgrade is then the stored one. So this
        // upgrade closes the channel its report names, and its second login
        // ends with it.
        int32_t own = upgradeChannel;
        // Clears the stored channel only if it is this upgrade's: with 7 stored and a report for
        // 5, the 7 stays. A failed exchange overwrites own, so the close below uses
        // upgradeChannel.
        m_upgradeChannel.compare_exchange_strong(own, 0);
        if (upgradeChannel > 0)
            Ardeva_CloseUpgradeHandle(upgradeChannel);
        endUpgradeLogin(loginHandle);
    }
    LogicMsgEnvelope n = MakeNotify(LOT_Notify_UpdateDeviceUpgradeProgress, deviceId, 0, MODULE_APPLICATION);
    n.msg.channel = mode;
    n.msg.param1 = step.percent;
    n.msg.param2 = step.code;
    n.msg.param3 = step.error;
    n.msg.param4 = upgradeChannel;
    // The lock spans both the lookup and the sending, so no report can slip between the held ones
    // and the moment sendHeldReports removes the entry.
    std::lock_guard<std::mutex> lock(m_upgradeMutex);
    auto held = m_heldReports.find(loginHandle);
    if (held != m_heldReports.end())
        held->second.push_back(n);   // its start is not announced yet
    else
        notify(n);
}

int CConfigureMdl::HandleQueryDeviceLog(const LogicMsgEnvelope& e)
{
    int result;
    // param2 selects a new query (0), the previous page (1) or the next page (2); other values
    // answer -1. Here the answer carries the real result.
    switch (e.msg.param2) {
    case 0: result = QueryDeviceLog(e); break;
    case 1: result = PrevDeviceLogPage(e); break;
    case 2: result = NextDeviceLogPage(e); break;
    default: result = -1; break;
    }
    answer(e, result);
    return 0;
}

} // namespace kessa
