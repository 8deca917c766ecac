/*
 * Sends configuration, upgrade and log requests to the device engine and turns the notifications
 * that come back into client events. Most calls only fill a message and post it; their results
 * reach onNotify later, on the dispatcher's thread. The V2 calls, the LAN search and the address
 * change without login work directly in the caller's thread instead. A batch upgrade links both
 * ways: the first device is posted by the caller, and each finished one makes the dispatcher call
 * nextBatchUpgrade. The batch queue and its settings are shared between those threads under their
 * own mutex.
 */
#include "api/CConfigureHandle.h"

#include "KessaConfigRecords.h"
#include "KessaEvents.h"
#include "api/CAppThread.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/KessaLog.h"
#include "engine/CConfigureMdl.h"
#include "engine/CLogicMdl.h"
#include "engine/CTessaroContext.h"
#include "engine/ISocketInterFace.h"
#include "Tessaro.h"
#include "engine/ConvertSdkError.h"
#include "store/CDeviceInfoManager.h"
#include "store/CoreHelpers.h"

#include <QString>
#include <algorithm>

#include <cstring>
#include <map>
#include <vector>

namespace kessa {

namespace {
std::mutex g_mutex;
CConfigureHandle* g_instance = nullptr;

int post(LogicMsg& msg)
{
    return CAppThread::postMessage(&msg);
}

LogicMsg request(int type, int deviceId)
{
    // Value initialisation zeroes the fields, so a poster sets only what its request uses, and a
    // text copied into the payload is followed by zeros.
    LogicMsg msg{};
    msg.type = type;
    msg.kind = LOGIC_MSG_REQUEST;
    msg.deviceId = deviceId;
    return msg;
}

CConfigureMdl* configModule()
{
    // Existing() avoids creating a broker just for this lookup. The result is null without a
    // broker or router, or when the module is of another type, and callers have to test it.
    CMessageBroker* broker = CMessageBroker::Existing();
    CLogicMdl* router = broker ? broker->getRouter() : nullptr;
    return router ? dynamic_cast<CConfigureMdl*>(router->module(MODULE_CONFIG)) : nullptr;
}

std::string field(const char* p, size_t size)
{
    // The text ends at the first zero byte or at the field's size. A 4-byte field filled with ABCD
    // and no zero gives four characters without reading past the field.
    const void* end = std::memchr(p, 0, size);
    return std::string(p, end ? static_cast<const char*>(end) - p : size);
}

bool isMakerFamily(int family) { return family == 0 || family == 8 || family == 9; }

} // namespace

CConfigureHandle* CConfigureHandle::Instance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_instance)
        g_instance = new CConfigureHandle();
    return g_instance;
}

void CConfigureHandle::UnInstance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    delete g_instance;
    g_instance = nullptr;
}

int CConfigureHandle::onAnswer(const LogicMsg&, const LogicMsg&)
{
    // Answers need no work here, because this handle raises its events from notifications.
    return 0;
}

int CConfigureHandle::onNotify(const LogicMsg& n)
{
    CMessageBroker* broker = CMessageBroker::Instance();
    switch (n.type) {
    case LOT_Notify_ConfigGot:
        broker->raiseEvent(KESSA_CLIENT_EVENT_CONFIG, KESSA_CONFIG_EVENT_GOT, n.deviceId, n.channel, n.param1,
                           n.pointer, n.param2, n.param3);
        break;
    case LOT_Notify_ConfigSaved:
        broker->raiseEvent(KESSA_CLIENT_EVENT_CONFIG, KESSA_CONFIG_EVENT_SAVED, n.deviceId, n.channel, n.param1,
                           n.param2, 0, 0);
        break;
    case LOT_Notify_QualifiedRate:
        broker->raiseEvent(KESSA_CLIENT_EVENT_CONFIG, KESSA_CONFIG_EVENT_QUALIFIED_RATE, n.deviceId, n.channel,
                           n.param1, n.pointer, 0, n.param2);
        break;
    case LOT_Notify_ChannelNames:
        broker->raiseEvent(KESSA_CLIENT_EVENT_CONFIG, KESSA_CONFIG_EVENT_CHANNEL_NAMES, n.deviceId, 0, n.channel,
                           n.pointer, 0, 0);
        break;
    case LOT_Notify_DecoderStatus:
        broker->raiseEvent(KESSA_CLIENT_EVENT_CONFIG, KESSA_CONFIG_EVENT_DECODER_STATUS, n.deviceId, 0, n.channel,
                           n.pointer, 0, 0);
        break;
    case LOT_Notify_FishEyeEnable:
        // Two values change places: param2 goes out in the channel position and channel in the one
        // after it.
        broker->raiseEvent(KESSA_CLIENT_EVENT_CONFIG, KESSA_CONFIG_EVENT_FISHEYE_ENABLE, n.deviceId, n.param2,
                           n.channel, 0, 0, n.param1);
        break;
    case LOT_Notify_EncodeBitRate:
        broker->raiseEvent(KESSA_CLIENT_EVENT_CONFIG, KESSA_CONFIG_EVENT_ENCODE_BITRATE, n.deviceId, n.channel,
                           n.param1, n.pointer, 0, n.param2);
        break;
    default:
        break;
    }
    return 0;
}

// ---- posters -----------------------------------------------------------------

int CConfigureHandle::getConfig(int deviceId, int channel, int type, void* buffer, int length, int flag)
{
    LogicMsg msg = request(LOT_Request_GetConfig, deviceId);
    msg.channel = channel;
    msg.param1 = type;
    msg.param2 = length;
    msg.param3 = flag;
    // Only the buffer's address travels in the message, so the caller has to keep the buffer alive
    // until the request is finished.
    msg.pointer = reinterpret_cast<intptr_t>(buffer);
    return post(msg);
}

int CConfigureHandle::setConfig(int deviceId, int channel, int type, void* buffer, int length)
{
    LogicMsg msg = request(LOT_Request_SetConfig, deviceId);
    msg.channel = channel;
    msg.param1 = type;
    msg.param2 = length;
    msg.pointer = reinterpret_cast<intptr_t>(buffer);
    return post(msg);
}

int CConfigureHandle::searchWifiDevices(int deviceId, int channel, void* buffer)
{
    // The length comes from the type table and not from the caller, so the buffer must hold at
    // least a full record of that type.
    return getConfig(deviceId, channel, KESSA_CONFIG_WIFI_SEARCH, buffer,
                     Kessa_ConfigTypeInfo(KESSA_CONFIG_WIFI_SEARCH)->size, -1);
}

int CConfigureHandle::getBitRate(int deviceId, void* encodeRecord, int channel, int stream, void* rateRecord)
{
    LogicMsg msg = request(LOT_Request_GetBitRate, deviceId);
    msg.param1 = KESSA_CONFIG_ENCODE_BITRATE;
    msg.pointer = reinterpret_cast<intptr_t>(encodeRecord);
    msg.channel = channel;
    msg.param2 = stream;
    const intptr_t second = reinterpret_cast<intptr_t>(rateRecord);
    // The message has one pointer field, already taken by the encode record, so the bytes of the
    // second address go at the start of the payload. The receiver must read them back as an
    // intptr_t.
    std::memcpy(msg.payload, &second, sizeof second);
    return post(msg);
}

int CConfigureHandle::getBitRateByFrame(int deviceId, void* encodeRecord, int channel, const void* videoFormat,
                                        int stream)
{
    LogicMsg msg = request(LOT_Request_GetBitRateByFrame, deviceId);
    msg.param1 = KESSA_CONFIG_ENCODE_BITRATE_BY_FRAME;
    msg.pointer = reinterpret_cast<intptr_t>(encodeRecord);
    msg.channel = channel;
    msg.param2 = stream;
    const intptr_t second = reinterpret_cast<intptr_t>(videoFormat);
    // Same layout as in getBitRate, with the video format's address in the payload in place of the
    // rate record's.
    std::memcpy(msg.payload, &second, sizeof second);
    return post(msg);
}

int CConfigureHandle::getChannelName(int deviceId, void* buffer)
{
    LogicMsg msg = request(LOT_Request_GetChannelName, deviceId);
    msg.pointer = reinterpret_cast<intptr_t>(buffer);
    return post(msg);
}

int CConfigureHandle::getDecoderStatus(int deviceId, void* buffer)
{
    LogicMsg msg = request(LOT_Request_GetDecoderStatus, deviceId);
    msg.pointer = reinterpret_cast<intptr_t>(buffer);
    return post(msg);
}

int CConfigureHandle::startUpgrade(int deviceId, const char* path, int selector, int mode)
{
    LogicMsg msg = request(LOT_Request_Upgrade, deviceId);
    msg.channel = selector;
    msg.param1 = mode;
    const size_t n = path ? std::strlen(path) : 0;
    // The longest accepted path has kPayloadSize - 1 characters, which leaves one zero byte of the
    // cleared payload as its terminator.
    if (n >= size_t(LogicMsg::kPayloadSize))
        return -1;   // a cut path would name another file
    std::memcpy(msg.payload, path, n);
    // The post's result is not passed on: 1 means that the path fitted, not that the device began
    // to upgrade.
    post(msg);
    return 1;
}

int CConfigureHandle::setFishEyeMode(int deviceId, int channel, int mode)
{
    LogicMsg msg = request(LOT_Request_SetFishEye, deviceId);
    msg.channel = channel;
    msg.param1 = mode;
    post(msg);
    return 1;
}

int CConfigureHandle::refreshDevice(int deviceId)
{
    LogicMsg msg = request(LOT_Request_RefreshDevice, deviceId);
    post(msg);
    return 1;
}

int CConfigureHandle::queryDeviceLog(int deviceId, int first, int second, int begin, int end, int step)
{
    LogicMsg msg = request(LOT_Request_QueryDeviceLog, deviceId);
    msg.channel = first;
    msg.param1 = second;
    // The range's begin and end travel in param4 and window; window holds no window handle for
    // this request.
    msg.param4 = begin;
    msg.window = end;
    msg.param2 = step;
    return post(msg);
}

int CConfigureHandle::getAutoAddress(int deviceId, void* record)
{
    LogicMsg msg = request(LOT_Request_GetAutoAddress, deviceId);
    // As a notification the message gets no entry among the pending requests, so postMessage
    // passes it on without expecting an answer to match.
    msg.kind = LOGIC_MSG_NOTIFICATION;
    msg.pointer = reinterpret_cast<intptr_t>(record);
    post(msg);
    return 1;
}

int CConfigureHandle::modifyDeviceIP(int deviceId, void* record)
{
    LogicMsg msg = request(LOT_Request_ModifyDeviceIP, deviceId);
    msg.kind = LOGIC_MSG_NOTIFICATION;
    msg.pointer = reinterpret_cast<intptr_t>(record);
    post(msg);
    return 1;
}

// ---- direct calls ------------------------------------------------------------

int CConfigureHandle::getConfigV2(int deviceId, int type, void* record, int length)
{
    // Only the digital-channel record is handled, and a buffer shorter than the whole record is
    // refused because the context writes it without being told a length.
    if (type != KESSA_CONFIG_DIGITAL_CHANNEL || !record || length < KESSA_CONFIG_DIG_CHANNEL_SIZE)
        return -1;
    CConfigureMdl* module = configModule();
    // The shared pointer keeps the context alive through the call, even if the module lets go of
    // its own reference meanwhile.
    std::shared_ptr<CTessaroContext> context = module ? module->getConfigContext(std::string(), deviceId) : nullptr;
    if (!context)
        return -1;
    const int result = context->get(KESSA_CONFIG_DIGITAL_CHANNEL, static_cast<char*>(record), -1, -1);
    // This runs whatever the result was, so a failed read does not skip it either.
    hideSourcePasswords(KESSA_CONFIG_DIGITAL_CHANNEL, static_cast<char*>(record));
    return result;
}

namespace {

// A text field of a device record compared with one of the decoder's source
// entries, both bounded by their own sizes.
template <size_t A, size_t B>
bool sameText(const char (&a)[A], const char (&b)[B])
{
    return fieldBytes(a, A) == fieldBytes(b, B);
}

bool needsPassword(const DIGIT_REMOTE_CONFIG& source)
{
    // An entry with an empty address is unused and does not count as lacking a password.
    return source.address[0] != '\0' && source.password[0] == '\0';
}

// A source a decoder is to log in to is one of our stored devices: an entry
// that names it by address, port and account but carries no password gets
// the stored one. The caller (the TV wall) may not read device passwords;
// the decoder still needs the source's. True when an entry still has none.
bool fillSourcePasswords(DIGIT_CHANNEL_CONFIG_INFO& record)
{
    bool missing = false;
    CDeviceInfoManager* store = CDeviceInfoManager::Instance();
    // The lock covers the whole scan, because getDeviceAt hands out pointers to device records and
    // the list must not change between two indexes.
    std::lock_guard<std::recursive_mutex> lock(store->deviceLock());
    for (DIGIT_CHANNEL_INFO& channel : record.channels) {
        for (DIGIT_REMOTE_CONFIG& source : channel.remotes) {
            if (!needsPassword(source))
                continue;
            // The scan ends at the first null record, and the first device with the same port,
            // address and account wins.
            for (int i = 0; const Kessa_DeviceInfo* d = store->getDeviceAt(i); ++i) {
                if (d->Port == source.port && sameText(d->Address, source.address)
                    && sameText(d->UserName, source.userName)) {
                    // At most one byte less than the smaller field is copied, so the last byte of
                    // the source's password field is left alone. With fields of 64 and 32 bytes
                    // that would be 31 bytes.
                    std::memcpy(source.password, d->Password, std::min(sizeof source.password, sizeof d->Password) - 1);
                    break;
                }
            }
            // The entry is tested again after the search, so a stored device with an empty
            // password still counts as missing.
            missing = missing || needsPassword(source);
        }
    }
    return missing;
}

// A caller who read the record without its passwords writes it back with
// them blank: a source we do not store keeps the password the decoder holds
// for the same address, port and account.
const DIGIT_REMOTE_CONFIG* heldEntry(const DIGIT_CHANNEL_CONFIG_INFO& held, const DIGIT_REMOTE_CONFIG& source)
{
    // The returned pointer leads into the held record and is valid only as long as that buffer.
    // Held entries with an empty password are passed over, since they have nothing to give.
    for (const DIGIT_CHANNEL_INFO& channel : held.channels)
        for (const DIGIT_REMOTE_CONFIG& old : channel.remotes)
            if (old.port == source.port && old.password[0] != '\0' && sameText(old.address, source.address)
                && sameText(old.userName, source.userName))
                return &old;
    return nullptr;
}

void keepDecoderPasswords(DIGIT_CHANNEL_CONFIG_INFO& record, const DIGIT_CHANNEL_CONFIG_INFO& held)
{
    // Only entries that are still blank are filled, so a password from the caller or from the
    // store takes precedence over the one the decoder holds.
    for (DIGIT_CHANNEL_INFO& channel : record.channels)
        for (DIGIT_REMOTE_CONFIG& source : channel.remotes)
            if (needsPassword(source))
                if (const DIGIT_REMOTE_CONFIG* old = heldEntry(held, source))
                    std::memcpy(source.password, old->password, sizeof source.password - 1);
}

} // namespace

int CConfigureHandle::setConfigV2(int deviceId, int type, void* record, int length)
{
    if (type != KESSA_CONFIG_DIGITAL_CHANNEL || !record || length < KESSA_CONFIG_DIG_CHANNEL_SIZE)
        return -1;
    CConfigureMdl* module = configModule();
    std::shared_ptr<CTessaroContext> context = module ? module->getConfigContext(std::string(), deviceId) : nullptr;
    if (!context)
        return -1;
    // The passwords go into a copy of our own, never into the caller's record.
    std::vector<char> copy(sizeof(DIGIT_CHANNEL_CONFIG_INFO));
    std::memcpy(copy.data(), record, copy.size());
    auto& digital = *reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(copy.data());
    // The store is consulted first, for every user. The extra read from the decoder happens only
    // if a password is still missing and the user lacks the device-manager right; for a user who
    // has it, a blank password is sent on as blank.
    if (fillSourcePasswords(digital) && !CDataCenter::Instance()->getUserPower(USER_RIGHT_DEVICE_MANAGER)) {
        std::vector<char> held(sizeof(DIGIT_CHANNEL_CONFIG_INFO), 0);
        // The held record is used only after a successful read; otherwise the blanks stay blank
        // and the save goes ahead.
        if (context->get(KESSA_CONFIG_DIGITAL_CHANNEL, held.data(), -1, -1) > 0)
            keepDecoderPasswords(digital, *reinterpret_cast<const DIGIT_CHANNEL_CONFIG_INFO*>(held.data()));
        explicit_bzero(held.data(), held.size());
    }
    const int result = context->save(KESSA_CONFIG_DIGITAL_CHANNEL, copy.data(), -1);
    // explicit_bzero is not optimised away, whereas a memset just before the buffer is freed could
    // be, leaving passwords in released memory.
    explicit_bzero(copy.data(), copy.size());
    return result;
}

int CConfigureHandle::modifyIPWithoutLogin(Kessa_ModifyIPInfo* info)
{
    ISocketInterFace* connection = CreateVendorConnection(0, 0);
    if (!connection || !info)
        return 0;
    return connection->ModifyDeviceIP(info);
}

void CConfigureHandle::searchDevice(Kessa_LanDeviceInfo* out, int* capacity, bool all, bool cache, int timeoutMs,
                                    int mode)
{
    if (!out || !capacity)
        return;
    // capacity gives the room in records on entry and the number written on return. It is set to 0
    // straight away, so an early return reports no devices.
    const int n = *capacity;
    *capacity = 0;
    if (n <= 0)
        return;
    std::vector<Kessa_LanDeviceInfo> work(static_cast<size_t>(n));
    for (Kessa_LanDeviceInfo& r : work)
        Kessa_InitLanDeviceInfo(&r);
    // In mode 0 the searches share the time. With 6000 ms the maker's gets 3000 and familyTimeout
    // is 6000 / 3 / 2 = 1000 for each of the three others, 6000 in all. In any other mode the
    // maker's search runs alone with the full 6000.
    const int L = mode != 0 ? 1 : 3;
    const int familyTimeout = timeoutMs / L / 2;
    int count = 0;
    if (ISocketInterFace* maker = CreateVendorConnection(0, 0)) {
        int found = 0;
        // The slots are split the same way: with n = 60 in mode 0 the maker's search gets 30 and
        // the other three 10 each. Mode 1 gives it all 60.
        if (maker->SearchDevice_V2(work.data(), mode == 1 ? n : n / 2, &found, L == 1 ? timeoutMs : timeoutMs / 2,
                                   mode)) {
            KESSA_DEBUG() << "SearchDevice_V2 succeed, device count = " << found;
            // The reported count is clamped to the array, since it is used as an index limit from
            // here on.
            count = std::max(0, std::min(found, n));
        }
    }
    if (mode == 0) {
        const int makerCount = count;
        if (ISocketInterFace* onvif = CreateVendorConnection(0, KESSA_VENDOR_ONVIF)) {
            int found = 0;
            if (onvif->SearchDevice(work.data() + count, std::min(n / 6, n - count), &found, familyTimeout)) {
                KESSA_DEBUG() << "Onvif Device count = " << found;
                found = std::max(0, std::min(found, n - count));
                // An ONVIF record at an address the maker's search already found loses its serial
                // and MAC. It stays in the array, but without an identity the merge below drops
                // it.
                for (int i = count; i < count + found; ++i)
                    for (int j = 0; j < makerCount; ++j)
                        if (field(work[size_t(i)].IPAddress, 16) == field(work[size_t(j)].IPAddress, 16)) {
                            KESSA_DEBUG() << "Exist device:" << work[size_t(j)].IPAddress << "i = " << i;
                            std::memset(work[size_t(i)].CloudID, 0, sizeof work[size_t(i)].CloudID);
                            std::memset(work[size_t(i)].MAC, 0, sizeof work[size_t(i)].MAC);
                        }
                count += found;
            }
        }
        for (int vendor : {int(KESSA_VENDOR_DHNET), 5}) {
            if (ISocketInterFace* other = CreateVendorConnection(0, vendor)) {
                int found = 0;
                if (other->SearchDevice(work.data() + count, std::min(n / 6, n - count), &found, familyTimeout))
                    count += std::max(0, std::min(found, n - count));
            }
        }
    }
    // One record per identity (MAC, else serial), the maker's record kept
    // over the other camera maker's; then one per address.
    std::map<std::string, Kessa_LanDeviceInfo> byIdentity;
    for (int i = 0; i < count; ++i) {
        const Kessa_LanDeviceInfo& r = work[size_t(i)];
        const std::string mac = field(r.MAC, sizeof r.MAC);
        std::string key;
        // A MAC written as six pairs with separators, like 00:11:22:33:44:55, has 17 characters.
        // Anything of another length is not used as a key, and the serial takes its place; a
        // record with neither is dropped.
        if (mac.size() == 17) {
            key = mac;
            auto it = byIdentity.find(key);
            if (it != byIdentity.end() && isMakerFamily(it->second.Family) && r.Family == KESSA_VENDOR_DHNET)
                continue;
        } else {
            key = field(r.CloudID, sizeof r.CloudID);
            if (key.empty())
                continue;
        }
        // A later record replaces an earlier one with the same key, apart from the case skipped
        // above.
        byIdentity[key] = r;
    }
    std::map<std::string, Kessa_LanDeviceInfo> byAddress;
    for (const auto& p : byIdentity)
        byAddress[field(p.second.IPAddress, sizeof p.second.IPAddress)] = p.second;
    int written = 0;
    CDataCenter* dc = CDataCenter::Instance();
    for (const auto& p : byAddress) {
        const Kessa_LanDeviceInfo& r = p.second;
        const QString serial = QString::fromLocal8Bit(field(r.CloudID, sizeof r.CloudID).c_str());
        const QString mac = QString::fromLocal8Bit(field(r.MAC, sizeof r.MAC).c_str());
        QString key;
        // The key's form depends on the family: serial and MAC for the maker's, the serial twice
        // for ONVIF and family 5, the MAC twice for the other camera maker. Caching and the lookup
        // of known devices both use it, so a change here must suit both.
        if (isMakerFamily(r.Family))
            key = serial + "_" + mac;
        else if (r.Family == KESSA_VENDOR_ONVIF || r.Family == 5)
            key = serial + "_" + serial;
        else if (r.Family == KESSA_VENDOR_DHNET)
            key = mac + "_" + mac;
        if (cache)
            dc->setLanDeviceInfo(key, r);
        // Unless all is set, devices already known under this key are left out of the result,
        // though they have been cached above if cache is set.
        if (written < n && (all || !dc->getDeviceBySerial(key)))
            out[written++] = r;
    }
    *capacity = written;
}

int CConfigureHandle::startBatchUpgrade(const char* path, int selector, const int* deviceIds, int count)
{
    // The path's length is checked before the batch is recorded, so startUpgrade cannot refuse it
    // later and leave a batch that never advances.
    if (!path || !deviceIds || count < 1 || std::strlen(path) >= size_t(LogicMsg::kPayloadSize))
        return -1;
    int first;
    {
        std::lock_guard<std::mutex> lock(m_batchMutex);
        // A new batch replaces whatever was still queued. With ids 5, 6 and 7, device 5 is started
        // here and 6 and 7 wait for nextBatchUpgrade.
        m_batchQueue.assign(deviceIds, deviceIds + count);
        first = m_batchQueue.front();
        m_batchQueue.pop_front();
        m_batchFile = path;
        m_batchSelector = selector;
        m_batchRunning = true;
    }
    // The request is posted after the mutex is released, so the dispatcher is not held up in
    // nextBatchUpgrade meanwhile.
    startUpgrade(first, path, selector, 2);
    return 1;
}

int CConfigureHandle::nextBatchUpgrade()
{
    int next;
    std::string file;
    int selector;
    {
        std::lock_guard<std::mutex> lock(m_batchMutex);
        if (m_batchQueue.empty()) {
            if (!m_batchRunning)
                return 1;   // a single upgrade of mode 2, no batch
            // Clearing the flag makes the closing event come once: after the last of three devices
            // this call raises it, and a further call returns above without one.
            m_batchRunning = false;
            next = -1;
        } else {
            next = m_batchQueue.front();
            m_batchQueue.pop_front();
        }
        // File and selector are copied under the lock, so a batch started at the same moment
        // cannot change them while they are being used.
        file = m_batchFile;
        selector = m_batchSelector;
    }
    if (next == -1) {
        // The end of the batch is reported as progress for device -1. It is raised directly and
        // not through dispatch(), so it does not call this method again.
        CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_CONFIG, KESSA_CONFIG_EVENT_UPGRADE_PROGRESS, -1, 2,
                                               0, reinterpret_cast<intptr_t>(""), reinterpret_cast<intptr_t>(""), -1);
        return 1;
    }
    startUpgrade(next, file.c_str(), selector, 2);
    return 1;
}

} // namespace kessa
