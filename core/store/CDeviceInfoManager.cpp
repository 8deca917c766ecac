/*
 * Keeps the device and group lists of the current account in two in-memory caches and, for a local
 * account, in the tables of "devices.db". Opening a folder only prepares the file and the default
 * group; the rows reach the caches through readAllGroups() and readAllDevices(). Changes of a
 * local account go to the file first and then to the cache, those of another account kind to the
 * cache alone. Device records are counted by reference, so one taken with acquireDevice() outlives
 * its removal until releaseDeviceInfo(). Nested locks are taken in the order device, group, file.
 */
#include "store/CDeviceInfoManager.h"
#include "api/KessaLog.h"

#include "api/CDataCenter.h"
#include "api/CWriteLogThread.h"
#include "store/CCoreSettings.h"
#include "store/CoreHelpers.h"
#include "store/PasswordCipher.h"

#include <QDebug>
#include <QMutexLocker>
#include <mutex>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cstring>
#include <map>

namespace kessa {

namespace {
std::mutex g_instanceLock;
std::atomic<CDeviceInfoManager*> g_instance{nullptr};

const char* const kCreateDevices =
    "CREATE TABLE Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT, GroupID INTEGER NOT NULL, "
    "Name VARCHAR(64) NOT NULL, Address VARCHAR(32), Port INTEGER NOT NULL, CloudID VARCHAR(64), "
    "MAC VARCHAR(32), UserName VARCHAR(64) NOT NULL, Password VARCHAR(64), AnalogChan INTEGER, "
    "DigitalChan INTEGER, AlarmChan INTEGER, DeviceType INTEGER, LoginType INTEGER NOT NULL, "
    "Vendor INTEGER, AlarmInputChan INTEGER)";
const char* const kCreateGroups =
    "CREATE TABLE Groups (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(64) NOT NULL)";
// The order fixes the indexes readAllDevices() reads by: ID is 0, Password 8, AlarmInputChan 15. A
// new column goes at the end here and also into the INSERT, the UPDATE and bindDevice().
const char* const kDeviceColumns =
    "ID, GroupID, Name, Address, Port, CloudID, MAC, UserName, Password, AnalogChan, DigitalChan, "
    "AlarmChan, DeviceType, LoginType, Vendor, AlarmInputChan";

// The fields a login is made with: equal ones reach the same device session.
bool sameConnection(const Kessa_DeviceInfo& a, const Kessa_DeviceInfo& b)
{
    // The connection may fill in the serial of a device reached otherwise.
    if (a.LoginType == 2 && std::strcmp(a.CloudID, b.CloudID) != 0)
        return false;
    // Name, group and channel counts are not compared, so a device that was only renamed still
    // counts as the same connection.
    return std::strcmp(a.Address, b.Address) == 0 && std::strcmp(a.UserName, b.UserName) == 0 && std::strcmp(a.Password, b.Password) == 0 &&
           a.Port == b.Port && a.LoginType == b.LoginType && a.Vendor == b.Vendor;
}

void logLine(const QString& line)
{
    CWriteLogThread::Instance()->addLine(line);
}

template <size_t N>
bool fieldEquals(const char (&field)[N], const QByteArray& bytes)
{
    return fieldBytes(field, N) == bytes;
}

// The stored columns of a record, in the order of the INSERT and UPDATE lists.
void bindDevice(QSqlQuery& query, const Kessa_DeviceInfo& r)
{
    // Binding is by position: these 15 values fill the first 15 marks of both statements, and
    // updateDevice() adds the ID as the sixteenth.
    query.addBindValue(r.GroupID);
    query.addBindValue(getField(r.Name));
    query.addBindValue(getField(r.Address));
    query.addBindValue(r.Port);
    query.addBindValue(getField(r.CloudID));
    query.addBindValue(getField(r.MAC));
    query.addBindValue(getField(r.UserName));
    // The record holds the password as plain bytes. The table gets it enciphered as hex text,
    // under the same key setting readAllDevices() deciphers it with.
    query.addBindValue(encipherToHex(fieldBytes(r.Password, sizeof r.Password), CCoreSettings::devicePasswordKey()));
    query.addBindValue(r.AnalogChan);
    query.addBindValue(r.DigitalChan);
    query.addBindValue(r.AlarmChan);
    query.addBindValue(r.DeviceType);
    query.addBindValue(r.LoginType);
    query.addBindValue(r.Vendor);
    query.addBindValue(r.AlarmInputChan);
}
}

CDeviceInfoManager* CDeviceInfoManager::Instance()
{
    CDeviceInfoManager* instance = g_instance.load(std::memory_order_acquire);
    if (instance)
        return instance;
    // Locals are destroyed in reverse order, so this one, declared before the locker, ends after
    // the unlock. Declared below it, it would end with the lock still held.
    CDatabaseErrorDeferral deferral;  // raised once the lock is given up
    QMutexLocker locker(&g_instanceLock);
    instance = g_instance.load(std::memory_order_relaxed);
    if (!instance) {
        // The constructor opens the database while this lock is held, so nothing it calls may come
        // back to Instance(): the pointer is still null then, and the thread would wait for its
        // own lock.
        instance = new CDeviceInfoManager;
        // Stored only after the constructor has finished. The release here pairs with the acquire
        // above, so a thread that skips the lock sees a fully built manager.
        g_instance.store(instance, std::memory_order_release);
    }
    return instance;
}

void CDeviceInfoManager::UnInstance()
{
    QMutexLocker locker(&g_instanceLock);
    // The pointer is cleared before the destructor runs, so existingInstance() gives null from
    // then on. Pointers to the manager handed out earlier dangle afterwards, so their users must
    // have finished. Without an instance, delete gets null and does nothing.
    delete g_instance.exchange(nullptr);
}

CDeviceInfoManager* CDeviceInfoManager::existingInstance()
{
    return g_instance.load(std::memory_order_acquire);
}

CDeviceInfoManager::CDeviceInfoManager()
    : CLocalDatabase(QStringLiteral("devices"))
    , m_devices(&CDeviceInfoManager::releaseCacheReference)
{
    openCurrentFolder();
}

CDeviceInfoManager::~CDeviceInfoManager()
{
    m_devices.clear();
    m_groups.clear();
    closeFile();
}

// The cache holds one reference of its own. A record inserted with UseCount 1 and acquired once
// stands at 2; leaving the cache brings it to 1 and marks it, and the holder's release brings it
// to 0 and frees it. With no holder it drops from 1 to 0 and is freed here.
void CDeviceInfoManager::releaseCacheReference(Kessa_DeviceInfo* record)
{
    // Called under the device lock: the cache gives up its own reference.
    record->UseCount -= 1;
    record->Removed = 1;
    if (record->UseCount < 1)
        delete record;
}

// The default group lives only in memory, so each clearing of the group cache during use has to be
// followed by this call. Its ID 0 does not meet those of stored groups, which AUTOINCREMENT starts
// at 1.
void CDeviceInfoManager::putDefaultGroup()
{
    auto* group = new Kessa_DeviceGroupInfo;
    std::memset(group, 0, sizeof *group);
    group->ID = 0;
    setField(group->Name, QStringLiteral("Default Group"));
    m_groups.put(0, group);
}

void CDeviceInfoManager::openCurrentFolder()
{
    // Held through the whole opening, so that servedFolder() and isLocalMode() do not answer from
    // a half-changed state. CreateTable() locks it again on this thread, so the mutex has to be a
    // recursive one.
    QMutexLocker devices(&m_devices.mutex());
    m_folder = CDataCenter::currentDataFolder();
    m_local = CDataCenter::currentAccountKind() == 0;
    {
        QMutexLocker groups(&m_groups.mutex());
        putDefaultGroup();
    }
    if (!m_local)
        return;
    // Before any login there is no data folder: nothing is opened (never a
    // file at the file-system root); the login's reopen opens the real one.
    if (m_folder.isEmpty())
        return;
    const QString path = QStringLiteral("%1/devices.db").arg(m_folder);
    KESSA_DEBUG() << "CDeviceInfoManager::CreateTable  TablePath:" << path;
    bool opened;
    {
        // The inner scope gives up the file lock before CreateTable() takes it again below.
        QMutexLocker file(&m_fileLock);
        opened = openFile(path);
    }
    if (opened)
        CreateTable();
    else
        logLine(QStringLiteral("database devices open failed, last error = %1").arg(lastOpenError()));
}

void CDeviceInfoManager::reopen()
{
    // Held over all steps, so no thread that takes this lock finds the old list with the new
    // folder. Afterwards the device cache is empty and the group cache holds only the default
    // group, until the two read methods are called.
    QMutexLocker devices(&m_devices.mutex());
    {
        QMutexLocker groups(&m_groups.mutex());
        m_groups.clear();
    }
    m_devices.clear();
    {
        QMutexLocker file(&m_fileLock);
        closeFile();
    }
    openCurrentFolder();
}

void CDeviceInfoManager::detach()
{
    QMutexLocker devices(&m_devices.mutex());
    {
        QMutexLocker groups(&m_groups.mutex());
        m_groups.clear();
        putDefaultGroup();
    }
    m_devices.clear();
    {
        QMutexLocker file(&m_fileLock);
        closeFile();
    }
    // What remains is local mode with an empty folder and the default group, while no file is
    // open.
    m_folder.clear();
    m_local = true;
}

QString CDeviceInfoManager::servedFolder() const
{
    QMutexLocker locker(&m_devices.mutex());
    return m_folder;
}

bool CDeviceInfoManager::isLocalMode() const
{
    QMutexLocker locker(&m_devices.mutex());
    return m_local;
}

bool CDeviceInfoManager::CreateTable()
{
    if (!m_local) {
        logLine(QStringLiteral("Create devices table failed, account type is not Account_Local"));
        return false;
    }
    QMutexLocker locker(&m_devices.mutex());
    QMutexLocker file(&m_fileLock);
    // On a file that already has the tables both statements fail, and the stored rows stay as they
    // are. The results are not looked at: true says that the account is local, not that tables
    // were created.
    QSqlQuery devices(connection());
    devices.exec(QLatin1String(kCreateDevices));
    QSqlQuery groups(connection());
    groups.exec(QLatin1String(kCreateGroups));
    return true;
}

bool CDeviceInfoManager::readAllGroups()
{
    QMutexLocker locker(&m_groups.mutex());
    QMutexLocker file(&m_fileLock);
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("SELECT ID, Name FROM Groups"))) {
        logLine(QStringLiteral("read all groups from db failed, select* from groups err"));
        return false;
    }
    // Cleared only once the query has run, so a failed read leaves the old list in place. The
    // default group is put back first because no row stands for it.
    m_groups.clear();
    putDefaultGroup();
    while (query.next()) {
        auto* group = new Kessa_DeviceGroupInfo;
        std::memset(group, 0, sizeof *group);
        group->ID = query.value(0).toInt();
        setField(group->Name, query.value(1).toString());
        if (!m_groups.insertNew(group->ID, group))
            delete group;
    }
    return true;
}

bool CDeviceInfoManager::readAllDevices()
{
    QMutexLocker locker(&m_devices.mutex());
    QMutexLocker file(&m_fileLock);
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1 FROM Devices").arg(QLatin1String(kDeviceColumns)))) {
        logLine(QStringLiteral("read all devices from db failed, select* from devices error"));
        return false;
    }
    // What the login module keeps in a record is not in the file: a device
    // read again for the same connection keeps its session (a reload during
    // a session, an imported list).
    std::map<int32_t, Kessa_DeviceInfo> sessions;
    // Taken as copies, because the clear below can free the records. Someone still holding an old
    // record keeps that object, now marked Removed; the record read for the same ID is a new one.
    m_devices.forEach([&](const Kessa_DeviceInfo& r) {
        if (r.LoginHandle != 0 || r.UpgradeHandle != 0)
            sessions.emplace(r.ID, r);
    });
    m_devices.clear();
    logLine(QStringLiteral("real all devices from db, query size = %1").arg(query.size()));
    const QByteArray key = CCoreSettings::devicePasswordKey();
    while (query.next()) {
        auto* r = new Kessa_DeviceInfo;
        Kessa_InitDeviceInfo(r);
        r->ID = query.value(0).toInt();
        r->GroupID = query.value(1).toInt();
        setField(r->Name, query.value(2).toString());
        setField(r->Address, query.value(3).toString());
        r->Port = query.value(4).toInt();
        setField(r->CloudID, query.value(5).toString());
        setField(r->MAC, query.value(6).toString());
        setField(r->UserName, query.value(7).toString());
        QByteArray plain;
        // A password that cannot be deciphered or is over the limit leaves the field as
        // Kessa_InitDeviceInfo() set it; the device is listed all the same.
        if (decipherFromHex(query.value(8).toString(), key, &plain) && plain.size() <= kMaxPasswordBytes)
            copyToField(r->Password, sizeof r->Password, plain);
        r->AnalogChan = query.value(9).toInt();
        r->DigitalChan = query.value(10).toInt();
        r->AlarmChan = query.value(11).toInt();
        r->DeviceType = query.value(12).toInt();
        r->LoginType = query.value(13).toInt();
        r->Vendor = query.value(14).toInt();
        r->AlarmInputChan = query.value(15).toInt();
        const auto session = sessions.find(r->ID);
        // An equal ID is not enough: if the row's port went from 8000 to 9000, the old handles
        // belong to a session with the old port and are not carried over.
        if (session != sessions.end() && sameConnection(session->second, *r)) {
            r->LoginHandle = session->second.LoginHandle;
            r->LoginResult = session->second.LoginResult;
            r->UpgradeHandle = session->second.UpgradeHandle;
        }
        // A refused record has not passed to the cache, so it is freed here.
        if (!m_devices.insertNew(r->ID, r))
            delete r;
    }
    return true;
}

template <typename Cache>
int32_t CDeviceInfoManager::unusedNumber(const Cache& cache)
{
    // With IDs 1, 2 and 3 the count gives 4, which is free. With 1 and 3 it gives 3, which is
    // taken, so the highest ID plus one, 4, is used. The number of a deleted entry can come back:
    // after 3 is deleted from 1, 2 and 3, the next one is 3 again.
    int32_t number = cache.count() + 1;
    if (!cache.find(number))
        return number;
    int32_t highest = 0;
    cache.forEach([&](const auto& r) { highest = std::max(highest, r.ID); });
    return highest + 1;
}

bool CDeviceInfoManager::insertDevice(Kessa_DeviceInfo& record)
{
    QMutexLocker locker(&m_devices.mutex());
    logLine(QStringLiteral("database insert device, type = %1").arg(m_local ? 0 : 1));
    if (!m_local) {
        // The cache owns a copy; the caller's record stays the caller's and only gets the new ID.
        // The copy starts with the cache's single reference, whatever count the caller's record
        // carried.
        auto* cached = new Kessa_DeviceInfo(record);
        cached->ID = unusedNumber(m_devices);
        cached->Removed = 0;
        cached->UseCount = 1;
        m_devices.put(cached->ID, cached);
        record.ID = cached->ID;
        return true;
    }
    bool ok;
    int id;
    {
        QMutexLocker file(&m_fileLock);
        QSqlQuery insert(connection());
        insert.prepare(QStringLiteral("INSERT INTO Devices (GroupID, Name, Address, Port, CloudID, MAC, UserName, "
                                      "Password, AnalogChan, DigitalChan, AlarmChan, DeviceType, LoginType, Vendor, "
                                      "AlarmInputChan) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        bindDevice(insert, record);
        ok = insert.exec();
        // The id of this very row; names are not unique in the table.
        id = ok ? insert.lastInsertId().toInt() : 0;
    }
    logLine(QStringLiteral("account local: database insert device, result = ") + (ok ? QLatin1Char('1') : QLatin1Char('0')));
    if (!ok)
        return false;
    if (id <= 0) {
        logLine(QStringLiteral("account local: database insert device failed, select* from devices, device name = %1")
                    .arg(getField(record.Name)));
        return false;
    }
    // Set before the copy is made, so that the cached record carries the ID too. The device lock
    // is still held, so no other insert or delete comes between the row and its cache entry.
    record.ID = id;
    auto* cached = new Kessa_DeviceInfo(record);
    cached->Removed = 0;
    cached->UseCount = 1;
    m_devices.put(id, cached);
    return true;
}

bool CDeviceInfoManager::updateDevice(Kessa_DeviceInfo& record)
{
    QMutexLocker locker(&m_devices.mutex());
    // A record that has left the cache (a removal, a reload, another
    // operator's list) is not written over the record now cached under its id.
    if (record.Removed)
        return false;
    Kessa_DeviceInfo* cached = m_devices.find(record.ID);
    if (!cached)
        return false;
    if (m_local) {
        QMutexLocker file(&m_fileLock);
        QSqlQuery update(connection());
        update.prepare(QStringLiteral("UPDATE Devices SET GroupID = ?, Name = ?, Address = ?, Port = ?, CloudID = ?, "
                                      "MAC = ?, UserName = ?, Password = ?, AnalogChan = ?, DigitalChan = ?, "
                                      "AlarmChan = ?, DeviceType = ?, LoginType = ?, Vendor = ?, AlarmInputChan = ? "
                                      "WHERE ID = ?"));
        bindDevice(update, record);
        update.addBindValue(record.ID);
        if (!update.exec())
            return false;  // the cache keeps what is stored
    }
    // The caller may pass the cached object itself, and then there is nothing to copy. Otherwise
    // the whole record is taken over, login and upgrade handles included, except UseCount and
    // Removed: they describe the holders of the cached object, and foreign values would free it
    // too early or not at all.
    if (cached != &record) {
        const int32_t useCount = cached->UseCount;
        const uint8_t removed = cached->Removed;
        *cached = record;
        cached->UseCount = useCount;
        cached->Removed = removed;
        record.UseCount = useCount;
    }
    return true;
}

// A DELETE that matches no row still succeeds, so an unknown id gives true as well. False means
// that the statement failed and the device is still listed.
bool CDeviceInfoManager::deleteDevice(int id)
{
    QMutexLocker locker(&m_devices.mutex());
    // The row first: a device whose row stays must stay listed too, or it
    // would come back at the next load.
    if (m_local) {
        QMutexLocker file(&m_fileLock);
        QSqlQuery remove(connection());
        remove.prepare(QStringLiteral("DELETE FROM Devices WHERE ID = ?"));
        remove.addBindValue(id);
        if (!remove.exec()) {
            logLine(QStringLiteral("database delete device %1 failed: %2").arg(id).arg(remove.lastError().text()));
            return false;
        }
    }
    // Frees the record unless someone has acquired it. A holder can read on, but updateDevice()
    // refuses the record from now on because Removed is set.
    m_devices.remove(id);
    return true;
}

bool CDeviceInfoManager::insertGroup(Kessa_DeviceGroupInfo& group)
{
    QMutexLocker locker(&m_groups.mutex());
    if (!m_local) {
        auto* cached = new Kessa_DeviceGroupInfo(group);
        // The default group counts too: with only group 0 in the cache the first new group gets 2,
        // while in a new file the first row gets 1.
        cached->ID = unusedNumber(m_groups);
        m_groups.put(cached->ID, cached);
        group.ID = cached->ID;
        return true;
    }
    int id;
    {
        QMutexLocker file(&m_fileLock);
        QSqlQuery insert(connection());
        insert.prepare(QStringLiteral("INSERT INTO Groups (Name) VALUES (?)"));
        insert.addBindValue(getField(group.Name));
        if (!insert.exec())
            return false;
        id = insert.lastInsertId().toInt();
    }
    if (id <= 0)
        return false;
    group.ID = id;
    m_groups.put(id, new Kessa_DeviceGroupInfo(group));
    return true;
}

// Unlike deleteDevice(), an unknown id gives false. Only the group goes: device records with this
// GroupID are not changed here.
bool CDeviceInfoManager::deleteGroup(int id)
{
    // The default group holds every device without a group of its own and
    // has no row: it stays for the whole session.
    if (id == 0)
        return false;
    QMutexLocker locker(&m_groups.mutex());
    if (!m_groups.find(id))
        return false;
    if (m_local) {
        QMutexLocker file(&m_fileLock);
        QSqlQuery remove(connection());
        remove.prepare(QStringLiteral("DELETE FROM Groups WHERE ID = ?"));
        remove.addBindValue(id);
        if (!remove.exec()) {
            logLine(QStringLiteral("database delete group %1 failed: %2").arg(id).arg(remove.lastError().text()));
            return false;
        }
    }
    m_groups.remove(id);
    return true;
}

// Finding and counting happen under one lock; otherwise another thread could remove and free the
// record in between. Each non-null result needs exactly one releaseDeviceInfo().
Kessa_DeviceInfo* CDeviceInfoManager::acquireDevice(int id)
{
    QMutexLocker locker(&m_devices.mutex());
    Kessa_DeviceInfo* record = m_devices.find(id);
    if (record)
        record->UseCount += 1;
    return record;
}

void CDeviceInfoManager::releaseDeviceInfo(Kessa_DeviceInfo* record)
{
    if (!record)
        return;
    QMutexLocker locker(&m_devices.mutex());
    record->UseCount -= 1;
    // A record still in the cache is not freed here, whatever its count; only one that has left it
    // goes with its last holder. The caller must not touch the record after this call.
    if (record->Removed && record->UseCount <= 0)
        delete record;
}

// Goes through Instance(), so it creates a manager when there is none.
void releaseDeviceInfo(Kessa_DeviceInfo* record)
{
    CDeviceInfoManager::Instance()->releaseDeviceInfo(record);
}

// No reference is counted, here or in the other lookups that return a device pointer. A delete, a
// reload or a reopen can free the record, so code that keeps it longer uses acquireDevice() or
// copyDevice().
Kessa_DeviceInfo* CDeviceInfoManager::getDevice(int id)
{
    return m_devices.find(id);
}

Kessa_DeviceGroupInfo* CDeviceInfoManager::getGroup(int id)
{
    return m_groups.find(id);
}

Kessa_DeviceInfo* CDeviceInfoManager::getDeviceByName(const QString& name)
{
    // Converted once and compared as bytes with the record's field, so upper and lower case
    // differ.
    const QByteArray wanted = name.toLocal8Bit();
    return m_devices.findIf([&](const Kessa_DeviceInfo& r) { return fieldEquals(r.Name, wanted); });
}

Kessa_DeviceInfo* CDeviceInfoManager::getDeviceByAddress(const QString& address)
{
    const QByteArray wanted = address.toLocal8Bit();
    return m_devices.findIf([&](const Kessa_DeviceInfo& r) { return fieldEquals(r.Address, wanted); });
}

Kessa_DeviceInfo* CDeviceInfoManager::getDeviceByCloudID(const QString& cloudId)
{
    const QByteArray wanted = cloudId.toLocal8Bit();
    return m_devices.findIf([&](const Kessa_DeviceInfo& r) { return fieldEquals(r.CloudID, wanted); });
}

// Splits a text of the form CloudID_MAC at the first underscore and drops what follows a blank:
// "AB12_00:11 x" looks for CloudID "AB12" and MAC "00:11". Both must match. A text without an
// underscore or with more than 35 characters finds nothing.
Kessa_DeviceInfo* CDeviceInfoManager::getDeviceBySerial(const QString& serial)
{
    if (serial.size() > 35)
        return nullptr;
    const int underscore = serial.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return nullptr;
    const QByteArray cloudId = serial.left(underscore).toLocal8Bit();
    QString rest = serial.mid(underscore + 1);
    const int blank = rest.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        rest.truncate(blank);
    const QByteArray mac = rest.toLocal8Bit();
    return m_devices.findIf([&](const Kessa_DeviceInfo& r) { return fieldEquals(r.CloudID, cloudId) && fieldEquals(r.MAC, mac); });
}

// Records without a session carry handle 0, so a search for 0 finds such a device, not a logged-in
// one.
Kessa_DeviceInfo* CDeviceInfoManager::getDeviceByLoginHandle(int handle)
{
    return m_devices.findIf([&](const Kessa_DeviceInfo& r) { return r.LoginHandle == handle; });
}

Kessa_DeviceInfo* CDeviceInfoManager::getDeviceByUpgradeHandle(int handle)
{
    return m_devices.findIf([&](const Kessa_DeviceInfo& r) { return r.UpgradeHandle == handle; });
}

// The index is a position in the cache, not an ID; after deletions the two drift apart.
Kessa_DeviceInfo* CDeviceInfoManager::getDeviceAt(int index)
{
    return m_devices.at(index);
}

// The table does not keep group names unique. Of several groups with the same name the last match
// is returned, where the device lookups take the first.
Kessa_DeviceGroupInfo* CDeviceInfoManager::getGroupByName(const QString& name)
{
    const QByteArray wanted = name.toLocal8Bit();
    return m_groups.findLastIf([&](const Kessa_DeviceGroupInfo& g) { return fieldEquals(g.Name, wanted); });
}

Kessa_DeviceInfo* CDeviceInfoManager::getFirstDevice()
{
    // One lock over both calls, so the logged count belongs to the list the first record is taken
    // from.
    QMutexLocker locker(&m_devices.mutex());
    logLine(QStringLiteral("Get first device info, device count = %1").arg(m_devices.count()));
    return m_devices.first();
}

// The copy is made under the lock, so it does not mix old and new values of an update. It belongs
// to the caller and counts no reference, so it is not passed to releaseDeviceInfo(). On false,
// *out is left untouched.
bool CDeviceInfoManager::copyDevice(int id, Kessa_DeviceInfo* out)
{
    QMutexLocker locker(&m_devices.mutex());
    const Kessa_DeviceInfo* record = m_devices.find(id);
    if (!record || !out)
        return false;
    *out = *record;
    return true;
}

// The same kind of copy for groups. Groups have no reference count, so this is the way to keep one
// beyond a deletion or a reload.
bool CDeviceInfoManager::copyGroup(int id, Kessa_DeviceGroupInfo* out)
{
    QMutexLocker locker(&m_groups.mutex());
    const Kessa_DeviceGroupInfo* group = m_groups.find(id);
    if (!group || !out)
        return false;
    *out = *group;
    return true;
}

} // namespace kessa
