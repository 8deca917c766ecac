/*
 * Mirrors the Projects and ProjectVideo tables in memory, so lookups use m_projects while loading,
 * adding and deleting also run SQL. A change goes to the database first and reaches the cache once
 * that has succeeded. The methods that do both hold the cache's own mutex from start to end, so
 * other threads taking it see no half-done change. addProject() derives new ids from the cache, so
 * readAllProjects() has to fill it first.
 */
#include "store/CViewProjectInfoManager.h"

#include "api/CMessageBroker.h"
#include "KessaEvents.h"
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
CStoreInstance<CViewProjectInfoManager> g_instance;
}

CViewProjectInfoManager* CViewProjectInfoManager::Instance() { return g_instance.get(); }
void CViewProjectInfoManager::UnInstance() { g_instance.reset(); }
CViewProjectInfoManager* CViewProjectInfoManager::existingInstance() { return g_instance.existing(); }

CViewProjectInfoManager::CViewProjectInfoManager()
    : CUserDataStore(QStringLiteral("view"), QStringLiteral("view.db"))
{
    // Opened here, not in the base constructor: there m_projects would not exist yet and virtual
    // calls would not reach this class's overrides.
    reopen();
}

CViewProjectInfoManager::~CViewProjectInfoManager()
{
    // Cleared here because m_projects is already gone when the base destructor runs.
    m_projects.clear();
    closeFile();
}

bool CViewProjectInfoManager::CreateTable()
{
    QMutexLocker locker(&m_projects.mutex());
    QSqlQuery query(connection());
    // readAllProjects() and readProjectRows() fetch columns by position, so their order is fixed:
    // a new column belongs at the end. Both results are ignored, so tables that already exist do
    // not make this return false.
    query.exec(QStringLiteral("CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT, ProjectID INTEGER, "
                              "Name VARCHAR(64) NOT NULL, WindowMode INTEGER NOT NULL, isValid INTEGER NOT NULL)"));
    query.exec(QStringLiteral("CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT, ProjectID INTEGER NOT NULL, "
                              "WndNo INTEGER NOT NULL, DeviceID INTEGER NOT NULL, Channel INTEGER NOT NULL, "
                              "Stream INTEGER NOT NULL, isValid INTEGER)"));
    return true;
}

bool CViewProjectInfoManager::readAllProjects()
{
    QMutexLocker locker(&m_projects.mutex());
    QSqlDatabase db = connection();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM Projects")))
        return false;
    // Emptied after the query has succeeded, so a failed read keeps the earlier cache.
    m_projects.clear();
    while (query.next()) {
        auto* r = new Kessa_ViewProjectInfo;
        // Zeroes the unused Name bytes and every window that has no row in ProjectVideo.
        std::memset(r, 0, sizeof *r);
        r->ProjectID = query.value(1).toInt();
        // A name of exactly 64 bytes fills the field without a terminator.
        const QByteArray name = query.value(2).toString().toLocal8Bit();
        // setField() keeps at most 63 bytes, so it handles just the longer names.
        if (name.size() <= int(sizeof r->Name))
            std::memcpy(r->Name, name.constData(), size_t(name.size()));
        else
            setField(r->Name, query.value(2).toString());
        r->WindowMode = query.value(3).toInt();
        // A refused record still belongs to this method and is freed here; an accepted one belongs
        // to the cache.
        if (!m_projects.insertNew(r->ProjectID, r)) {
            delete r;
            continue;
        }
        readProjectRows(db, "ProjectID", r->ProjectID, r->windows);
    }
    return true;
}

Kessa_ViewProjectInfo* CViewProjectInfoManager::getProjectByName(const char* name)
{
    if (!name)
        return nullptr;
    const QByteArray wanted(name);
    return m_projects.findIf([&](const Kessa_ViewProjectInfo& p) {
        return fieldBytes(p.Name, sizeof p.Name) == wanted;
    });
}

int CViewProjectInfoManager::addProject(Kessa_ViewProjectInfo& record)
{
    QMutexLocker locker(&m_projects.mutex());
    // Ids 3 and 7 give 8, an empty cache gives 1. Deleting the highest project makes its id
    // available again.
    int32_t highest = 0;
    m_projects.forEach([&](const Kessa_ViewProjectInfo& p) { highest = std::max(highest, p.ProjectID); });
    const int32_t id = highest + 1;
    record.ProjectID = id;
    QSqlDatabase db = connection();
    // The project row is inserted by the callback, inside the transaction of the window rows, so
    // both are stored or neither is.
    const bool stored = insertProjectRows(db, "ProjectID", id, record.windows, [&] {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT INTO Projects (ProjectID, Name, WindowMode, isValid) VALUES (?, ?, ?, 1)"));
        query.addBindValue(id);
        query.addBindValue(getField(record.Name));
        query.addBindValue(record.WindowMode);
        return query.exec();
    });
    if (!stored)
        return -1;
    // The cache gets its own copy; the caller keeps the record passed in.
    m_projects.put(id, new Kessa_ViewProjectInfo(record));
    return id;
}

bool CViewProjectInfoManager::deleteProject(int id)
{
    QMutexLocker locker(&m_projects.mutex());
    if (!deleteProjectRows(connection(), "ProjectID", "ProjectID", id))
        return false;
    // Raised before remove(), while the record still exists, but after its rows have left the
    // database. Handlers run under the lock and must not keep the pointer. An id that is not
    // cached raises no event and still returns true.
    if (Kessa_ViewProjectInfo* cached = m_projects.find(id)) {
        CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIEW_PROJECT_REMOVED, -1, -1, -1,
                                               reinterpret_cast<intptr_t>(cached), 0, 0);
        m_projects.remove(id);
    }
    return true;
}

} // namespace kessa
