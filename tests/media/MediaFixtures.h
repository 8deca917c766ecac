// What the session tests share: a data centre with a device store in a
// folder of its own.
#pragma once

#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/IDeviceEngineLinks.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <string>

namespace media_test {

// The data centre of a logged-in operator whose stores live in a folder of
// their own, for the life of the object.
class DeviceStore
{
public:
    DeviceStore()
    {
        if (!m_dir.isValid())
            return;
        kessa::CCoreSettings::setApplicationFolder(m_dir.path());
        Kessa_UserInfo user;
        std::memset(&user, 0, sizeof user);
        std::strcpy(user.Name, "op");
        user.Right = 0xFFFF;
        QDir().mkpath(m_dir.path() + "/data/users/op");
        dc()->setUserFolder(user);
        dc()->startLoadThread();
        m_ready = dc()->waitForLoader(20000);
    }
    ~DeviceStore()
    {
        kessa::CMessageBroker::UnInstance();
        kessa::CDataCenter::UnInstance();
        kessa::CDeviceInfoManager::UnInstance();
        kessa::CUserInfoManager::UnInstance();
    }
    bool ready() const { return m_ready; }
    static kessa::CDataCenter* dc() { return kessa::CDataCenter::Instance(); }

    // A stored device as a login leaves it: online, with its login handle
    // (so the login module leaves it alone). Id > 0.
    int add(const char* name, int vendor, int loginHandle)
    {
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        std::strncpy(d.Name, name, sizeof d.Name - 1);
        d.Vendor = vendor;
        // Not handed to the login module: it would try to log the device in
        // through whatever connection the test has put in place, and could
        // still be inside that connection when the test has ended.
        static kessa::IDeviceEngineLinks notQueued;
        dc()->setEngineLinks(&notQueued);
        const int id = dc()->addDevice(&d);
        dc()->setEngineLinks(nullptr);
        if (id > 0) {
            setLogin(id, loginHandle);
            dc()->setDeviceStatus(id, 2);
        }
        return id;
    }
    // A stored device at an address, for the login module to log in. Id > 0.
    int addAt(const char* name, const char* address, int port, const char* user, const char* password)
    {
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        std::strncpy(d.Name, name, sizeof d.Name - 1);
        std::strncpy(d.Address, address, sizeof d.Address - 1);
        std::strncpy(d.UserName, user, sizeof d.UserName - 1);
        std::strncpy(d.Password, password, sizeof d.Password - 1);
        d.Port = port;
        return dc()->addDevice(&d);
    }
    static Kessa_DeviceInfo record(int id)
    {
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        dc()->copyDeviceInfo(id, &d);
        return d;
    }
    static void setLogin(int id, int loginHandle)
    {
        QMutexLocker locker(&kessa::CDeviceInfoManager::Instance()->deviceLock());
        if (Kessa_DeviceInfo* d = dc()->getDeviceInfo(id))
            d->LoginHandle = loginHandle;
    }
    // Gone from the store (logged out first, so no logout is waited for).
    static bool remove(int id)
    {
        setLogin(id, 0);
        return dc()->removeDevice(id) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};

} // namespace media_test
