/*
 * Keeps tour projects in two tables and mirrors them in a cache keyed by tour index. Loading reads
 * each project row and then its window rows. Changes go the other way: the rows are written first
 * and the cache follows only when the database accepted them, so a refused write leaves the cache
 * as it was. Both directions hold the cache's mutex, which is also the store lock.
 */
#include "store/CTourInfoManager.h"

#include "store/CoreHelpers.h"
#include "store/ProjectWindowRows.h"
#include "store/StoreContext.h"

#include <QMutexLocker>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace kessa {

namespace {
CStoreInstance<CTourInfoManager> g_instance;
}

CTourInfoManager* CTourInfoManager::Instance() { return g_instance.get(); }
void CTourInfoManager::UnInstance() { g_instance.reset(); }
CTourInfoManager* CTourInfoManager::existingInstance() { return g_instance.existing(); }

CTourInfoManager::CTourInfoManager()
    : CUserDataStore(QStringLiteral("tour"), QStringLiteral("tour.db"))
    , m_projects([this](Kessa_ProjectInfo* r) { retire(r); })
{
    // Runs here and not in the base constructor because it calls dropRows and createTables, which
    // are still pure virtual while the base is being built.
    reopen();
}

CTourInfoManager::~CTourInfoManager()
{
    m_projects.clear();
    closeFile();
}

// In a file that already has the tables both statements fail and change nothing, and the result is
// true either way, so this can run at every open.
bool CTourInfoManager::CreateTable()
{
    QMutexLocker locker(&m_projects.mutex());
    QSqlQuery query(connection());
    query.exec(QStringLiteral("CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT, TourIndex INTEGER NOT NULL, "
                              "Name VARCHAR(64) NOT NULL, StayTime INTEGER NOT NULL, WindowMode INTEGER NOT NULL, "
                              "isValid INTEGER NOT NULL)"));
    query.exec(QStringLiteral("CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT, ProjectIndex INTEGER NOT NULL, "
                              "WndNo INTEGER NOT NULL, DeviceID INTEGER NOT NULL, Channel INTEGER NOT NULL, "
                              "Stream INTEGER NOT NULL, isValid INTEGER)"));
    return true;
}

bool CTourInfoManager::readAllProjects()
{
    QMutexLocker locker(&m_projects.mutex());
    QSqlDatabase db = connection();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM Projects")))
        return false;
    m_projects.clear();
    while (query.next()) {
        auto* r = new Kessa_ProjectInfo;
        std::memset(r, 0, sizeof *r);
        // Columns are taken by position in the order of CREATE TABLE, ID being 0; a column put in
        // before these would shift them.
        r->TourIndex = query.value(1).toInt();
        setField(r->Name, query.value(2).toString());
        r->StayTime = query.value(3).toInt();
        r->WindowMode = query.value(4).toInt();
        // A tour index that is already cached keeps its first row; the later record was not taken
        // over and is freed here.
        if (!m_projects.insertNew(r->TourIndex, r)) {
            delete r;
            continue;
        }
        readProjectRows(db, "ProjectIndex", r->TourIndex, r->windows);
    }
    return true;
}

bool CTourInfoManager::appendProject(Kessa_ProjectInfo& record)
{
    QMutexLocker locker(&m_projects.mutex());
    int32_t highest = 0;
    m_projects.forEach([&](const Kessa_ProjectInfo& p) { highest = std::max(highest, p.TourIndex); });
    // One above the highest cached index: 1, 2 and 5 give 6, and an empty cache gives 1. Gaps are
    // not filled, but once 5 is deleted the next index is 3.
    const int32_t index = highest + 1;
    record.TourIndex = index;
    QSqlDatabase db = connection();
    const bool stored = insertProjectRows(db, "ProjectIndex", index, record.windows, [&] {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT INTO Projects (TourIndex, Name, StayTime, WindowMode, isValid) "
                                     "VALUES (?, ?, ?, ?, 1)"));
        query.addBindValue(index);
        query.addBindValue(getField(record.Name));
        query.addBindValue(record.StayTime);
        query.addBindValue(record.WindowMode);
        return query.exec();
    });
    if (!stored)
        return false;
    m_projects.put(index, new Kessa_ProjectInfo(record));
    return true;
}

bool CTourInfoManager::editProject(int tourIndex, const Kessa_ProjectInfo& record)
{
    QMutexLocker locker(&m_projects.mutex());
    QSqlDatabase db = connection();
    const bool stored = updateProjectRows(db, "ProjectIndex", tourIndex, record.windows, [&] {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE Projects SET Name = ?, StayTime = ?, WindowMode = ?, isValid = 1 "
                                     "WHERE TourIndex = ?"));
        query.addBindValue(getField(record.Name));
        query.addBindValue(record.StayTime);
        query.addBindValue(record.WindowMode);
        query.addBindValue(tourIndex);
        return query.exec();
    });
    if (!stored)
        return false;
    Kessa_ProjectInfo* cached = m_projects.find(tourIndex);
    if (!cached)
        return false;
    *cached = record;
    // The record may carry another index; the cached one must match its key.
    cached->TourIndex = tourIndex;
    return true;
}

bool CTourInfoManager::deleteProject(int tourIndex)
{
    QMutexLocker locker(&m_projects.mutex());
    if (!deleteProjectRows(connection(), "TourIndex", "ProjectIndex", tourIndex))
        return false;
    m_projects.remove(tourIndex);
    return true;
}

} // namespace kessa
