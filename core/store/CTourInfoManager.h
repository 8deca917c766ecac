// The logged-in operator's tour projects: "tour.db" in the data folder
// (tables Projects and ProjectVideo), cached by tour index. The tour thread
// walks the cache in tour-index order.
#ifndef KESSA_CTOURINFOMANAGER_H
#define KESSA_CTOURINFOMANAGER_H

#include "KessaProjectRecords.h"
#include "store/CUserDataStore.h"
#include "store/CRecordCache.h"
#include "store/StoreContext.h"

#include <QString>

#include <mutex>

#include <memory>
#include <vector>

namespace kessa {

class CTourInfoManager : public CUserDataStore
{
    Q_OBJECT
public:
    static CTourInfoManager* Instance();
    static void UnInstance();
    static CTourInfoManager* existingInstance();


    bool CreateTable();
    bool readAllProjects();

    Kessa_ProjectInfo* getProject(int tourIndex) { return m_projects.find(tourIndex); }
    Kessa_ProjectInfo* getFirstProject() { return m_projects.first(); }
    Kessa_ProjectInfo* getNextProject() { return m_projects.next(); }
    int projectCount() const { return m_projects.count(); }
    // Copies of every project in tour order, without moving the cursor.
    std::vector<Kessa_ProjectInfo> copyProjects() const
    {
        std::vector<Kessa_ProjectInfo> out;
        m_projects.forEach([&](const Kessa_ProjectInfo& p) { out.push_back(p); });
        return out;
    }

    // Stores a new project under the next free tour index and writes that
    // index into the record. Nothing is stored when any row fails.
    bool appendProject(Kessa_ProjectInfo& record);
    bool editProject(int tourIndex, const Kessa_ProjectInfo& record);
    bool deleteProject(int tourIndex);

    std::recursive_mutex& projectLock() const { return m_projects.mutex(); }

private:
    CTourInfoManager();
    ~CTourInfoManager() override;
    friend class CStoreInstance<CTourInfoManager>;

    std::recursive_mutex& storeLock() const override { return m_projects.mutex(); }
    void dropRows() override { m_projects.clear(); }
    void createTables() override { CreateTable(); }

    // The tour thread may still show a record that left the cache, so
    // records are kept until the store ends.
    void retire(Kessa_ProjectInfo* record) { m_retired.emplace_back(record); }

    std::vector<std::unique_ptr<Kessa_ProjectInfo>> m_retired;
    CRecordCache<Kessa_ProjectInfo> m_projects;
};

} // namespace kessa

#endif
