// The logged-in operator's devices and device groups: "devices.db" in the
// data folder for a local account, memory only for a cloud account. The
// store checks nothing about names, addresses or groups: the data centre does.
#ifndef KESSA_CDEVICEINFOMANAGER_H
#define KESSA_CDEVICEINFOMANAGER_H

#include "KessaDeviceRecords.h"
#include "store/CLocalDatabase.h"
#include "store/CRecordCache.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace kessa {

class CDeviceInfoManager : public CLocalDatabase
{
    Q_OBJECT
public:
    static CDeviceInfoManager* Instance();
    static void UnInstance();
    // The instance when one exists; never creates it.
    static CDeviceInfoManager* existingInstance();

    bool CreateTable();
    bool readAllGroups();
    bool readAllDevices();

    // Follow the logged-in user: drop this folder's caches and file and open
    // the current data folder's (or nothing, for a cloud account).
    void reopen();
    // Drop this folder's caches and file without opening another (a local
    // login's folder may not exist yet; the loader reopens).
    void detach();
    // The data folder and account kind this store serves.
    QString servedFolder() const;
    bool isLocalMode() const;

    // Changes: true when the cache changed and, in local mode, the
    // statement succeeded first.
    bool insertDevice(Kessa_DeviceInfo& record);
    bool updateDevice(Kessa_DeviceInfo& record);
    bool deleteDevice(int id);
    bool insertGroup(Kessa_DeviceGroupInfo& group);
    bool deleteGroup(int id);

    // Shared records: a holder takes a reference (acquireDevice, or UseCount
    // + 1 under deviceLock()) and gives it back with releaseDeviceInfo.
    Kessa_DeviceInfo* acquireDevice(int id);
    void releaseDeviceInfo(Kessa_DeviceInfo* record);

    Kessa_DeviceInfo* getDevice(int id);
    Kessa_DeviceGroupInfo* getGroup(int id);
    Kessa_DeviceInfo* getDeviceByName(const QString& name);
    Kessa_DeviceInfo* getDeviceByAddress(const QString& address);
    Kessa_DeviceInfo* getDeviceByCloudID(const QString& cloudId);
    Kessa_DeviceInfo* getDeviceBySerial(const QString& serial);
    Kessa_DeviceInfo* getDeviceByLoginHandle(int handle);
    Kessa_DeviceInfo* getDeviceByUpgradeHandle(int handle);
    Kessa_DeviceInfo* getDeviceAt(int index);
    Kessa_DeviceGroupInfo* getGroupByName(const QString& name);

    Kessa_DeviceInfo* getFirstDevice();
    Kessa_DeviceInfo* getNextDevice() { return m_devices.next(); }
    Kessa_DeviceGroupInfo* getFirstGroup() { return m_groups.first(); }
    Kessa_DeviceGroupInfo* getNextGroup() { return m_groups.next(); }

    // Read without the lock.
    int deviceCount() const { return m_devices.count(); }
    int groupCount() const { return m_groups.count(); }

    // Whole-record copies under the lock.
    bool copyDevice(int id, Kessa_DeviceInfo* out);
    bool copyGroup(int id, Kessa_DeviceGroupInfo* out);

    // The device list backup "<folder>/devices.backup" (CDeviceListBackup.cpp).
    int exportDevices(const QString& folder);
    int importDevices(const QString& folder);

    std::recursive_mutex& deviceLock() const { return m_devices.mutex(); }
    std::recursive_mutex& groupLock() const { return m_groups.mutex(); }
    // The file and its connections: held by every statement and by reopen
    // and detach around the close and open. Taken last, after the device or
    // group lock, and nothing else is taken while it is held.
    std::recursive_mutex& fileLock() const { return m_fileLock; }

private:
    CDeviceInfoManager();
    ~CDeviceInfoManager() override;

    void openCurrentFolder();
    void putDefaultGroup();
    static void releaseCacheReference(Kessa_DeviceInfo* record);
    template <typename Cache>
    static int32_t unusedNumber(const Cache& cache);

    CRecordCache<Kessa_DeviceInfo> m_devices;
    CRecordCache<Kessa_DeviceGroupInfo> m_groups;
    QString m_folder;       // served data folder (under the device lock)
    std::atomic<bool> m_local{true};  // account mode at the last open; read by group changes too
    mutable std::recursive_mutex m_fileLock;
};

// Gives back a reference taken on a cached device record.
void releaseDeviceInfo(Kessa_DeviceInfo* record);

} // namespace kessa

#endif
