// The backup periods of "backupPeriod.xml": per week number, a list of
// periods. Read after every login; nothing acts on it.
#ifndef KESSA_CXMLBACKUPPERIODTIMEMANAGER_H
#define KESSA_CXMLBACKUPPERIODTIMEMANAGER_H

#include <cstdint>
#include <memory>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace kessa {

class CXmlBackupPeriod
{
public:
    virtual ~CXmlBackupPeriod() = default;
    int32_t index = 0;  // position in the week, 0-based in document order
    int32_t Status = 0;
    int32_t StartTime = 0;
    int32_t EndTime = 0;
};

class CXmlBackupWeek
{
public:
    virtual ~CXmlBackupWeek() = default;
    int32_t WeekNo = 0;
    std::vector<std::unique_ptr<CXmlBackupPeriod>> periods;
};

class CXmlBackupPeriodTimeManager
{
public:
    CXmlBackupPeriodTimeManager() = default;
    virtual ~CXmlBackupPeriodTimeManager() = default;

    // 0, -101 no path, -102 not loadable (list emptied), -201 no "BackupManager".
    int load(const char* path);
    void clear() { m_weeks.clear(); }

    const char* path() const { return m_path; }
    const std::vector<std::unique_ptr<CXmlBackupWeek>>& weeks() const { return m_weeks; }

private:
    int parse(const tinyxml2::XMLElement* root);

    char m_path[256] = {};
    std::vector<std::unique_ptr<CXmlBackupWeek>> m_weeks;
};

} // namespace kessa

#endif
