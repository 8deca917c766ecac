// Operator login: a local account, or a cloud account whose device list the
// cloud service supplies.
#include "KessaClient.h"

#include "api/CCloudClient.h"
#include "api/CDataCenter.h"
#include "api/ExportGate.h"
#include "store/CCoreSettings.h"
#include "store/CoreHelpers.h"
#include "store/NameRule.h"

#include "KessaResult.h"

#include <QDir>
#include <QString>

#include <cstring>
#include <vector>

using namespace kessa;

namespace {

// Both parts go straight into the path, so a name must pass isSafePathComponent before it gets
// here. For "users" and "anna" this makes data/users/anna, missing parents included. A folder that
// already exists counts as success, so logging in again is harmless.
bool makeUserFolder(const char* kindFolder, const QString& name)
{
    return QDir(CCoreSettings::applicationFolder()).mkpath(QString("data/%1/%2").arg(kindFolder, name));
}

// An empty current name matches nobody, so the first login is never taken for a repeat. The kind
// is compared too, because a local and a cloud account may share a name.
bool sameUser(const Kessa_UserInfo& current, const char* name, int kind)
{
    return current.AccountKind == kind && current.Name[0] &&
           fieldBytes(current.Name, sizeof current.Name) == QByteArray(name);
}

int localLogin(CDataCenter* dc, const char* user, const char* password)
{
    Kessa_UserInfo account;
    if (!dc->copyUser(user, &account))
        return KESSA_CLIENT_ERROR_USER_NOTEXIST;
    // An account without a password (a new operator) is not usable until given one.
    if (password[0] == '\0')
        return KESSA_CLIENT_ERROR_PASSWORD;
    const int check = dc->verifyUserPassword(user, password);
    // A negative result is the store's own error code and is passed on unchanged; 0, or any value
    // other than 1, becomes the wrong-password error.
    if (check != 1)
        return check < 0 ? check : KESSA_CLIENT_ERROR_PASSWORD;
    // A repeat login ends here, without switching the folder or starting the load again. It comes
    // after the password check, so a wrong password fails even for the current user.
    if (sameUser(dc->getUserInfo(), user, 0))
        return 1;
    const QString name = QString::fromLocal8Bit(user);
    if (!isSafePathComponent(name))
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    account.AccountKind = 0;
    dc->setUserFolder(account);
    makeUserFolder("users", name);
    dc->startLoadThread();
    return 1;
}

// There is no shortcut for a repeat login here: each successful call fetches the device list and
// starts the load again.
int cloudLogin(CDataCenter* dc, const char* user, const char* password, const char* server)
{
    if (!server)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    const QString name = QString::fromLocal8Bit(user);
    // Lengths are counted in bytes, so 63 is the longest accepted. The memcpy calls into the
    // account below have no bound of their own and rely on this check.
    if (!isSafePathComponent(name) || std::strlen(user) >= 64 || std::strlen(password) >= 64)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    const CloudClientApi cloud = cloudClient();
    const int connected = cloud.init(server, kCloudPort, kCloudTimeoutMs);
    if (connected <= 0)
        return mapCloudResult(connected);

    // Fetch the device list before switching, so a failure keeps the
    // previous user and folder.
    std::vector<char> buffer(sizeof(CloudDeviceEntry) * kCloudMaxDevices, 0);
    int count = cloud.getDeviceByUserName(buffer.data(), user, password);
    if (count < 0)
        return mapCloudResult(count);
    // The buffer has room for kCloudMaxDevices entries, and a larger count would make the loop
    // read past its end. A count of 0 is valid and logs in without devices.
    if (count > kCloudMaxDevices)
        count = kCloudMaxDevices;

    Kessa_UserInfo account;
    // The name and password are copied without their terminators, so these zeros are what ends
    // them.
    std::memset(&account, 0, sizeof account);
    account.ID = 2;
    std::memcpy(account.Name, user, std::strlen(user));
    std::memcpy(account.Password, password, std::strlen(password));
    account.AccountKind = 1;
    account.Type = 1;
    account.Right = 0xFFFF;
    dc->setUserFolder(account);

    for (int i = 0; i < count; ++i) {
        CloudDeviceEntry entry;
        // The entry is copied out because a byte buffer gives no promise of alignment for the
        // struct. Entry 2 starts at byte 2 * sizeof entry.
        std::memcpy(&entry, buffer.data() + static_cast<size_t>(i) * sizeof entry, sizeof entry);
        Kessa_DeviceInfo device;
        Kessa_InitDeviceInfo(&device);
        copyToField(device.CloudID, sizeof device.CloudID, fieldBytes(entry.serial, sizeof entry.serial));
        copyToField(device.Name, sizeof device.Name, fieldBytes(entry.name, sizeof entry.name));
        copyToField(device.UserName, sizeof device.UserName, fieldBytes(entry.user, sizeof entry.user));
        copyToField(device.Password, sizeof device.Password, fieldBytes(entry.password, sizeof entry.password));
        device.DeviceType = 2;
        device.LoginType = 2;
        device.GroupID = 0;
        dc->addDevice(&device);  // a device the store refuses is skipped
    }
    makeUserFolder("cloudusers", name);
    dc->startLoadThread();
    return 1;
}

} // namespace

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_UserLogin(const char* user, const char* password, int kind,
                                                               const char* server)
{
    auto call = ExportGate::enter();
    if (!call)
        return call.refusal();
    // The kind is judged before the pointers, so kind 2 gives "not supported" even with null
    // arguments, and other unknown kinds give 0. The server is checked later, by the cloud login
    // alone.
    if (kind != 0 && kind != 1)
        return kind == 2 ? KESSA_CLIENT_ERROR_NOT_SUPPORT : 0;
    if (!user || !password)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    CDataCenter* dc = CDataCenter::Instance();
    return kind == 0 ? localLogin(dc, user, password) : cloudLogin(dc, user, password, server);
}
