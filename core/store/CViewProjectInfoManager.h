// The logged-in operator's view projects (saved window layouts): "view.db"
// in the data folder (tables Projects and ProjectVideo), cached by project
// id. Projects are created and removed, never edited.
#ifndef KESSA_CVIEWPROJECTINFOMANAGER_H
#define KESSA_CVIEWPROJECTINFOMANAGER_H

#include "KessaProjectRecords.h"
#include "store/CUserDataStore.h"
#include "store/CRecordCache.h"
#include "store/StoreContext.h"

#include <QString>

#include <mutex>

namespace kessa {

class CViewProjectInfoManager : public CUserDataStore
{
    Q_OBJECT
public:
    static CViewProjectInfoManager* Instance();
    static void UnInstance();
    static CViewProjectInfoManager* existingInstance();


    bool CreateTable();
    bool readAllProjects();

    Kessa_ViewProjectInfo* getProject(int id) { return m_projects.find(id); }
    // Exact, case-sensitive match of the name bytes; null for a null name.
    Kessa_ViewProjectInfo* getProjectByName(const char* name);
    Kessa_ViewProjectInfo* getFirstProject() { return m_projects.first(); }
    Kessa_ViewProjectInfo* getNextProject() { return m_projects.next(); }
    int projectCount() const { return m_projects.count(); }

    // The new id (also written into the record), or -1 when nothing was stored.
    int addProject(Kessa_ViewProjectInfo& record);
    // Raises KESSA_MEDIA_VIEW_PROJECT_REMOVED with the record (valid during
    // the call) when the project was cached.
    bool deleteProject(int id);

    std::recursive_mutex& projectLock() const { return m_projects.mutex(); }

private:
    CViewProjectInfoManager();
    ~CViewProjectInfoManager() override;
    friend class CStoreInstance<CViewProjectInfoManager>;

    std::recursive_mutex& storeLock() const override { return m_projects.mutex(); }
    void dropRows() override { m_projects.clear(); }
    void createTables() override { CreateTable(); }

    CRecordCache<Kessa_ViewProjectInfo> m_projects;
};

} // namespace kessa

#endif
