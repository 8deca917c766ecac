// The weekly record plans of up to 36 device channels: "calendo.db" in the
// data folder (tables Devices and Time) and an in-memory copy of both, which
// the record-plan program works from. Rows of Devices are never deleted; an
// unused slot has a DeviceID of 0 or less.
#ifndef KESSA_CCALENDOMANAGER_H
#define KESSA_CCALENDOMANAGER_H

#include "KessaCalendoRecords.h"
#include "store/CUserDataStore.h"
#include "store/StoreContext.h"

#include <mutex>
#include <QString>

#include <mutex>

#include <map>
#include <memory>

namespace kessa {

class CCalendoManager : public CUserDataStore
{
    Q_OBJECT
public:
    // Where a read is answered from.
    enum Source { FromDatabase = 0, FromMemory = 1 };

    static CCalendoManager* Instance();
    static void UnInstance();
    static CCalendoManager* existingInstance();

    bool createTable();

    // 1 stored (inserted or updated by its ID), 0 when a statement failed.
    int addDevice(Kessa_CalendoDeviceInfo record);
    int updateDevice(const Kessa_CalendoDeviceInfo& record);
    // Copies the used slots (DeviceID > 0) in ID order, at most 36; the
    // buffer must hold 36 records. Returns the count.
    int getAllDevices(Kessa_CalendoDeviceInfo* buffer, int unused);
    bool hasDevice(int deviceId, int source);
    // The slot ID of the channel, 0 when it is not planned.
    int getSlot(int deviceId, int channel, int source);
    // 1 when the channel opens the sub stream.
    int getStreamType(int deviceId, int channel);

    // Writes the seven day rows; 1, or 0 when a statement failed.
    int addTime(const Kessa_CalendoTimeInfo& record);
    // Deletes the channel's day rows; 1, or 0 when the statement failed.
    int removeTime(int deviceId, int channel);
    // 1 found, 0 not. From the database only the days that have a row are
    // written; the rest of *out stays as the caller passed it.
    int getTime(Kessa_CalendoTimeInfo* out, int deviceId, int channel, int source);

    int readAllDevices();
    int readAllTimes();

private:
    CCalendoManager();
    ~CCalendoManager() override;
    friend class CStoreInstance<CCalendoManager>;

    std::recursive_mutex& storeLock() const override { return m_dbLock; }
    void dropRows() override;
    void createTables() override { createTable(); }
    void openFailed() override;

    void storeDevice(const Kessa_CalendoDeviceInfo& record);
    static QString timeKey(int deviceId, int channel);

    // Lock order: the statement lock first, then a map lock.
    mutable std::recursive_mutex m_dbLock;
    std::recursive_mutex m_deviceLock;
    std::map<int32_t, std::unique_ptr<Kessa_CalendoDeviceInfo>> m_devices;
    std::recursive_mutex m_timeLock;
    std::map<QString, std::unique_ptr<Kessa_CalendoTimeInfo>> m_times;
};

} // namespace kessa

#endif
