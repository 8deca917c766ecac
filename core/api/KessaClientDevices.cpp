// Exports of the devices and groups: the stored lists, and adding, editing
// and removing devices. Thin checks, then the data centre; under a cloud
// account the cloud service hears of an add, edit or remove first.
#include "KessaClient.h"

#include "api/CCloudClient.h"
#include "api/CDataCenter.h"
#include "api/CWriteLogThread.h"
#include "api/ExportGate.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CoreHelpers.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <mutex>

using namespace kessa;

namespace {

CDataCenter* dc() { return CDataCenter::Instance(); }

// The lock is recursive, so a lookup run with it held may take it again on the same thread without
// deadlock.
std::recursive_mutex& deviceLock() { return CDeviceInfoManager::Instance()->deviceLock(); }

// A device's password leaves the core only for a device manager (bit 4),
// whose edit dialog shows it; everyone else gets the field empty.
void keepSecrets(Kessa_DeviceInfo* devices, int n)
{
    // Callers fill the records first and call this last, on their own copies: for a device manager
    // it returns at once and the passwords stay as copied.
    if (CDataCenter::Instance()->getUserPower(USER_RIGHT_DEVICE_MANAGER))
        return;
    // The whole field is zeroed, not just its first byte, so no tail of a password stays in the
    // caller's memory. With n at 0 nothing is touched.
    for (int i = 0; i < n; ++i)
        std::memset(devices[i].Password, 0, sizeof devices[i].Password);
}

// A cached record copied out under the device lock, so the caller never
// sees one half-written.
template <class Find>
int copyFound(Find find, Kessa_DeviceInfo* out)
{
    {
        // Lookup and copy share one locked scope, because find returns a pointer to a cached
        // record that may change or go once the lock is released. The scope ends before
        // keepSecrets, which needs only the copy.
        std::lock_guard<std::recursive_mutex> lock(deviceLock());
        const Kessa_DeviceInfo* found = find();
        // A miss leaves the caller's record untouched, so its contents mean something only after a
        // return of 1.
        if (!found)
            return 0;
        *out = *found;
    }
    keepSecrets(out, 1);
    return 1;
}

// strncpy into a fixed field: no terminator when the text fills it.
template <size_t N>
void setField(char (&field)[N], const char* text)
{
    // Zeroing first removes what a longer text left behind: "ab" written over "admin" gives "ab"
    // and zeros, not "abmin". A null text therefore empties the field, which startDevice relies on
    // for a null password.
    std::memset(field, 0, N);
    if (text)
        std::memcpy(field, text, strnlen(text, N));
}

// A fixed field of another record into a larger one, always terminated.
template <size_t N>
void copyText(char (&field)[N], const char* from, size_t fromSize)
{
    // With N at 0, N - 1 below would wrap to a huge size and the copy would no longer be bounded
    // by the field.
    static_assert(N > 0, "field");
    std::memset(field, 0, N);
    // The copy goes by size and does not look for a terminator, so a source field that is
    // completely full is still read within its bounds. A 16-byte source and a 64-byte field copy
    // 16 bytes; a 64-byte source copies 63 and the zero from the memset ends the text.
    std::memcpy(field, from, std::min(fromSize, N - 1));
}

// Device managers only (bit 4), checked before anything else; cloud
// accounts hold every bit.
bool noDevicePower() { return !dc()->getUserPower(USER_RIGHT_DEVICE_MANAGER); }

// A name, user or password that does not fit its 64 bytes with terminator.
bool tooLong(const char* text) { return text && strnlen(text, 64) == 64; }

} // namespace

// ------------------------------------------------------------------ groups

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetGroupList(Kessa_DeviceGroupInfo* groups, int* count)
{
    // The gate object lives until the export returns. Kessa_Client_UnInit closes the gate and
    // waits for the calls inside to leave, so nothing used below is torn down during the call;
    // keep it the first statement of an export.
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (!groups || !count || *count < 1)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // *count is read as the room in the array and later overwritten with the number copied. With
    // room for 2 and 5 groups stored, 2 are copied and both *count and the return value are 2, so
    // a full array may mean there are more.
    const int capacity = *count;
    int n = 0;
    // The data lock comes first and the list lock second, here and in
    // Kessa_Client_GetLocalDeviceList. Code that needs both should keep this order, since two
    // threads taking them in opposite orders can block each other for good.
    std::lock_guard<std::mutex> data(dc()->dataLock());
    std::lock_guard<std::recursive_mutex> lock(CDeviceInfoManager::Instance()->groupLock());
    // getNextGroup takes no position, so the walk depends on a place kept outside this function;
    // both locks stay held from the first group to the last.
    for (Kessa_DeviceGroupInfo* g = dc()->getFirstGroup(); g && n < capacity; g = dc()->getNextGroup())
        groups[n++] = *g;
    *count = n;
    return n;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddGroup(const char* name)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (noDevicePower())
        return KESSA_CLIENT_ERROR_NO_POWER;
    // A name of 63 bytes passes and one of 64 is refused, so setField below always leaves a
    // terminator. tooLong lets null through, hence the separate test after it.
    if (tooLong(name))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    if (!name)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    Kessa_DeviceGroupInfo group;
    // Everything but the name goes to addGroup as zero.
    std::memset(&group, 0, sizeof group);
    setField(group.Name, name);
    return dc()->addGroup(&group);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveGroup(int groupId)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (noDevicePower())
        return KESSA_CLIENT_ERROR_NO_POWER;
    // The power check comes first, so a user without the right gets NO_POWER even for group 0.
    if (groupId == 0)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;  // the default group stays
    return dc()->removeGroup(groupId) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetGroupInfo(int groupId, Kessa_DeviceGroupInfo* group)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!group)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // An unknown group gives 0, not an error code; negative answers come from the gate and the
    // null check.
    return CDeviceInfoManager::Instance()->copyGroup(groupId, group) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_EditGroup(intptr_t, intptr_t)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return 0;
}
KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveGroupByName(intptr_t)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    return 0;
}

// ----------------------------------------------------------------- devices

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetLocalDeviceList(int groupId, Kessa_DeviceInfo* devices,
                                                                         int* count)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (!devices || !count || *count <= 0) {
        CWriteLogThread::Instance()->addLine(QStringLiteral("Kessa_Client_GetLocalDeviceList failed, invalid param"));
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    }
    const int capacity = *count;
    int n = 0;
    // Both locks span the whole walk, so an index keeps naming the same device from one step to
    // the next.
    std::lock_guard<std::mutex> data(dc()->dataLock());
    std::lock_guard<std::recursive_mutex> lock(deviceLock());
    // i runs over all devices while n counts only the matches. For groups 1, 2, 1, 1 with groupId
    // 1 and room for 2, the devices at 0 and 2 are copied and the loop ends before it looks at
    // index 3.
    for (int i = 0; n < capacity; ++i) {
        const Kessa_DeviceInfo* d = dc()->getDeviceAt(i);
        if (!d)
            break;
        if (d->GroupID == groupId)
            devices[n++] = *d;
    }
    // Only the n records just written are cleared; the rest of the caller's array is left alone.
    keepSecrets(devices, n);
    *count = n;
    return n;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetDeviceInfo(int deviceId, Kessa_DeviceInfo* device)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!device)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // Here an unknown id is an error code, while the lookups built on copyFound answer 0 for a
    // miss.
    if (!dc()->copyDeviceInfo(deviceId, device))
        return KESSA_CLIENT_ERROR_DEVICE_NOTEXIST;
    keepSecrets(device, 1);
    return 1;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetDeviceByID(const char* serial, Kessa_DeviceInfo* device)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!serial || !device)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // The serial may come with a suffix after an underscore, the form Kessa_Client_AddDeviceByID
    // takes. That function stores only the part before it as CloudID, so "A1_B2" has to be looked
    // up as "A1". Text without an underscore is used whole.
    QString text = QString::fromLocal8Bit(serial);
    const int underscore = text.indexOf(QLatin1Char('_'));
    if (underscore >= 0)
        text.truncate(underscore);
    return copyFound([&] { return dc()->getDeviceByCloudID(text); }, device);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetDeviceByCloudID(const char* cloudId, Kessa_DeviceInfo* device)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!cloudId || !device)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // Unlike Kessa_Client_GetDeviceByID this keeps an underscore, so the text must match the
    // stored CloudID in full.
    const QString text = QString::fromLocal8Bit(cloudId);
    return copyFound([&] { return dc()->getDeviceByCloudID(text); }, device);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetFirstDevice(Kessa_DeviceInfo* device, intptr_t)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!device)
        return 0;
    // Starts a walk that Kessa_Client_GetNextDevice continues; 0 means there is no device. The
    // device lock is held for each step only, not between the two calls, so the list can change
    // during a walk.
    return copyFound([] { return dc()->getFirstDevice(); }, device);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_GetNextDevice(Kessa_DeviceInfo* device, intptr_t)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    if (!device)
        return 0;
    // The caller passes no position, so the walk goes on from a place kept behind the data centre.
    // A host calls Kessa_Client_GetFirstDevice first and then this until it returns 0.
    return copyFound([] { return dc()->getNextDevice(); }, device);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveDeviceByID(const char* serial)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (noDevicePower())
        return KESSA_CLIENT_ERROR_NO_POWER;
    if (!serial)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return dc()->removeDeviceBySerial(QString::fromLocal8Bit(serial)) ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveAllDevice(void)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (noDevicePower())
        return KESSA_CLIENT_ERROR_NO_POWER;
    return dc()->removeAllDevices() ? 1 : 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_SetAutoModifyIP(int on)
{
    // The right is handed to the gate, so a user without it is turned away through call.refusal()
    // and needs no check of its own here.
    auto call = ExportGate::enter(USER_RIGHT_CLIENT_CONFIG);
    if (!call)
        return call.refusal();
    dc()->setAutoModifyIP(on);
    return 1;
}

// ------------------------------------------------------ add, edit, remove

namespace {

// Steps 1, 2 and 4 of every add: the limit, the default record, the name
// (or what stands in for a null one) and the login texts.
bool startDevice(Kessa_DeviceInfo& d, const char* name, const char* standIn, const char* user, const char* password)
{
    // The limit is tested before d is touched: with kMaxDevices stored the add is refused, with
    // one fewer it goes on.
    if (dc()->getDeviceCount() >= CDataCenter::kMaxDevices)
        return false;
    // The defaults must be set before any field, since a later call would undo the texts written
    // below.
    Kessa_InitDeviceInfo(&d);
    setField(d.Name, name ? name : standIn);
    // A null user keeps the default user name from Kessa_InitDeviceInfo, but a null password is
    // written as an empty one.
    if (user)
        setField(d.UserName, user);
    setField(d.Password, password);
    return true;
}

// The checks of an add by its key (an address, a UUID), in their order, and
// the record started with the key as the name when none is given: 0, or
// the error the export answers.
int startAddByKey(Kessa_DeviceInfo& d, const char* key, const char* name, const char* user, const char* password)
{
    if (noDevicePower())
        return KESSA_CLIENT_ERROR_NO_POWER;
    if (!startDevice(d, name, key, user, password))
        return KESSA_CLIENT_ERROR_DEVICE_LIMIT;
    if (!key)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    if (tooLong(name) || tooLong(user) || tooLong(password))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    return 0;
}

// The logged-in cloud account whose name and password go with every cloud
// call; `on` is false for a local account.
struct CloudAccount {
    bool on = false;
    QByteArray user, password;
};

CloudAccount cloudAccount()
{
    // A copy of the user record is taken, and the name and password go on as byte arrays owned by
    // CloudAccount. The constData() pointers given to the cloud client stay valid as long as that
    // account object lives.
    const Kessa_UserInfo u = dc()->getUserInfo();
    if (u.AccountKind != 1)
        return {};
    // The field sizes go along because a fixed field that is completely full has no terminator to
    // stop at.
    return {true, fieldBytes(u.Name, sizeof u.Name), fieldBytes(u.Password, sizeof u.Password)};
}

// Registers a device about to be added by id with the account; > 0 done.
int registerWithCloud(const CloudAccount& account, const Kessa_DeviceInfo& d)
{
    CloudAddDevice reg;
    std::memset(&reg, 0, sizeof reg);
    copyToField(reg.serial, sizeof reg.serial, fieldBytes(d.CloudID, sizeof d.CloudID));
    copyToField(reg.name, sizeof reg.name, fieldBytes(d.Name, sizeof d.Name));
    // The address sent is the one from the settings, not d.Address, which is still at its default
    // when Kessa_Client_AddDeviceByID calls this. The port likewise is the default of the record.
    copyToField(reg.address, sizeof reg.address, CCoreSettings::cloudRegisterAddress().toLatin1());
    copyToField(reg.port, sizeof reg.port, QByteArray::number(d.Port));
    copyToField(reg.user, sizeof reg.user, fieldBytes(d.UserName, sizeof d.UserName));
    copyToField(reg.password, sizeof reg.password, fieldBytes(d.Password, sizeof d.Password));
    return cloudClient().addDevice(&reg, account.user.constData(), account.password.constData());
}

// Sends the new name and login of the device of that cloud serial.
int changeOnCloud(const CloudAccount& account, const QByteArray& serial, const Kessa_DeviceInfo& d)
{
    // The serial is a separate argument because d may already carry a new CloudID; the cloud has
    // to be told the one it knows the device by.
    CloudDeviceEntry entry;
    std::memset(&entry, 0, sizeof entry);
    copyToField(entry.serial, sizeof entry.serial, serial);
    copyToField(entry.name, sizeof entry.name, fieldBytes(d.Name, sizeof d.Name));
    copyToField(entry.user, sizeof entry.user, fieldBytes(d.UserName, sizeof d.UserName));
    copyToField(entry.password, sizeof entry.password, fieldBytes(d.Password, sizeof d.Password));
    return cloudClient().changeDevice(&entry, account.user.constData(), account.password.constData());
}

} // namespace

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddDeviceByIP(const char* address, int port, const char* user,
                                                                    const char* password, int vendor,
                                                                    const char* name, int groupId)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    Kessa_DeviceInfo d;
    // 0 means d now holds the defaults, the name and the login; any other value is the error to
    // return, and d is then dropped.
    if (const int refused = startAddByKey(d, address, name, user, password))
        return refused;
    setField(d.Address, address);
    d.Port = port;
    d.Vendor = vendor;
    d.GroupID = groupId;
    // A colon anywhere in the address, as in an IPv6 text, selects LoginType 5; a dotted IPv4
    // address or a plain host name gives 0.
    d.LoginType = std::strchr(address, ':') ? 5 : 0;
    Kessa_LanDeviceInfo lan;
    // A device found on the LAN at this address lends its MAC and CloudID to the record. Without a
    // match both keep their defaults and the add goes on by address alone.
    if (dc()->findLanDeviceByAddress(address, &lan) > 0) {
        std::memcpy(d.MAC, lan.MAC, sizeof d.MAC);
        std::memcpy(d.CloudID, lan.CloudID, sizeof d.CloudID);
    }
    return dc()->addDevice(&d);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddDeviceByUUID(const char* uuid, const char* user,
                                                                      const char* password, intptr_t,
                                                                      const char* name, int groupId)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    Kessa_DeviceInfo d;
    if (const int refused = startAddByKey(d, uuid, name, user, password))
        return refused;
    // The UUID is kept in CloudID, the field the cloud-id lookups search, and LoginType 4 marks
    // this kind of device. Kessa_Client_EditDevice tests for that 4 when it decides on the group.
    setField(d.CloudID, uuid);
    d.LoginType = 4;
    d.GroupID = groupId;
    return dc()->addDevice(&d);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_AddDeviceByID(const char* id, const char* user,
                                                                    const char* password, int vendor,
                                                                    const char* name, int groupId)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (noDevicePower())
        return KESSA_CLIENT_ERROR_NO_POWER;
    // Checked here as well as in startDevice so that a full list is reported before the id is
    // examined, as in the adds by key.
    if (dc()->getDeviceCount() >= CDataCenter::kMaxDevices)
        return KESSA_CLIENT_ERROR_DEVICE_LIMIT;
    if (!id)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    if (tooLong(name) || tooLong(user) || tooLong(password))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // The id must have text on both sides of its first underscore: "A1_B2" gives serial "A1" and
    // rest "B2", while "A1", "_B2" and "A1_" are refused.
    const char* underscore = std::strchr(id, '_');
    if (!underscore || underscore == id || underscore[1] == '\0')
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // A std::string is needed because the serial ends inside id, where no terminator follows; it
    // also stands in for a null name.
    const std::string serial(id, size_t(underscore - id));
    const char* rest = underscore + 1;
    Kessa_DeviceInfo d;
    // The count is tested again inside, so a list that filled up since the first check still ends
    // in DEVICE_LIMIT.
    if (!startDevice(d, name, serial.c_str(), user, password))
        return KESSA_CLIENT_ERROR_DEVICE_LIMIT;
    setField(d.CloudID, serial.c_str());
    d.LoginType = 2;
    d.GroupID = groupId;
    const CloudAccount account = cloudAccount();
    if (account.on) {
        // The account learns of the device before the local store does.
        const int registered = registerWithCloud(account, d);
        if (registered < 1)
            return mapCloudResult(registered);
    }
    Kessa_LanDeviceInfo lan;
    // The LAN search is asked with the whole id, not just the serial. A hit replaces the address
    // and port, takes the MAC from the text after the underscore and changes LoginType from 2 to
    // -1. Vendor is stored only in this case; otherwise the default stays.
    if (dc()->getLanDeviceInfo(QString::fromLocal8Bit(id), &lan) > 0) {
        copyText(d.Address, lan.IPAddress, sizeof lan.IPAddress);
        d.Port = lan.TCPPort;
        setField(d.MAC, rest);
        d.Vendor = vendor;
        d.LoginType = -1;
    }
    return dc()->addDevice(&d);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_EditDeviceByID(const char* serial, const char* user,
                                                                     const char* password, const char* name,
                                                                     intptr_t)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (noDevicePower())
        return KESSA_CLIENT_ERROR_NO_POWER;
    if (tooLong(name) || tooLong(user) || tooLong(password))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    if (!serial)
        return 0;
    Kessa_DeviceInfo d;
    // The power check above matters here too: copyFound empties the password for anyone but a
    // device manager, and with a null password argument that empty text would be saved over the
    // stored one.
    if (!copyFound([&] { return dc()->getDeviceByCloudID(QString::fromLocal8Bit(serial)); }, &d))
        return 0;
    // A null argument keeps the stored value, whereas an empty string replaces it with an empty
    // text.
    if (user)
        setField(d.UserName, user);
    if (password)
        setField(d.Password, password);
    if (name)
        setField(d.Name, name);
    // The data centre's 0 is success; its negative codes are passed on.
    const int edited = dc()->editDevice(d.ID, &d);
    return edited == 0 ? 1 : edited;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_EditDevice(int deviceId, const Kessa_DeviceInfo* device)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (noDevicePower())
        return KESSA_CLIENT_ERROR_NO_POWER;
    if (!device)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    Kessa_DeviceInfo d;
    // 0 is this call's success: an unknown id is told apart.
    if (!dc()->copyDeviceInfo(deviceId, &d))
        return KESSA_CLIENT_ERROR_DEVICE_NOTEXIST;
    // Taken before CloudID is overwritten below, since changeOnCloud must name the device by its
    // old serial when the caller changes it.
    const QByteArray storedSerial = fieldBytes(d.CloudID, sizeof d.CloudID);
    // Only the fields listed here are taken from the caller. The rest, such as MAC and Vendor,
    // stay as stored, so what the caller's record holds there has no effect.
    std::memcpy(d.UserName, device->UserName, sizeof d.UserName);
    std::memcpy(d.Password, device->Password, sizeof d.Password);
    std::memcpy(d.Name, device->Name, sizeof d.Name);
    std::memcpy(d.Address, device->Address, sizeof d.Address);
    std::memcpy(d.CloudID, device->CloudID, sizeof d.CloudID);
    d.LoginType = device->LoginType;
    d.GroupID = device->GroupID;
    d.Port = device->Port;
    const CloudAccount account = cloudAccount();
    if (account.on) {
        // Under a cloud account only devices of LoginType 4, the ones added by UUID, keep the
        // group the caller chose; others go to group 0.
        if (d.LoginType != 4)
            d.GroupID = 0;
        // The cloud first: when it refuses, the local record stays as it was.
        const int changed = changeOnCloud(account, storedSerial, d);
        if (changed <= 0)
            return mapCloudResult(changed);
    }
    // Success is 0 here, while Kessa_Client_EditDeviceByID turns the same result into 1.
    return dc()->editDevice(deviceId, &d);
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_RemoveDevice(int deviceId)
{
    auto call = ExportGate::afterLoad();
    if (!call)
        return call.refusal();
    if (noDevicePower())
        return KESSA_CLIENT_ERROR_NO_POWER;
    // A local account skips the lookup, so for it an unknown id is answered by removeDevice
    // itself.
    const CloudAccount account = cloudAccount();
    if (account.on) {
        Kessa_DeviceInfo d;
        if (!dc()->copyDeviceInfo(deviceId, &d))
            return KESSA_CLIENT_ERROR_DEVICE_NOTEXIST;
        // The cloud knows the device by serial, not by the local id, so the serial must be read
        // while the record still exists.
        const QByteArray serial = fieldBytes(d.CloudID, sizeof d.CloudID);
        const int deleted =
            cloudClient().deleteDevice(serial.constData(), account.user.constData(), account.password.constData());
        if (deleted <= 0)
            return mapCloudResult(deleted);  // the device is kept
    }
    return dc()->removeDevice(deviceId);
}
