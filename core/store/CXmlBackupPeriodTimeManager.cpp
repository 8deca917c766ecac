/*
 * Loads weekly backup periods from an XML file into a list of weeks, each owning its periods.
 * load() empties the list first, and parse() copies the values out before the document goes out of
 * scope.
 */
#include "store/CXmlBackupPeriodTimeManager.h"

#include "store/CoreHelpers.h"
#include "store/XmlAttributes.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace kessa {

int CXmlBackupPeriodTimeManager::load(const char* path)
{
    if (!xmlPathGiven(path))
        return kXmlNoPath;
    clear();
    copyToField(m_path, sizeof m_path, QByteArray(path));
    XMLDocument document;
    if (document.LoadFile(path) != tinyxml2::XML_SUCCESS)
        return kXmlNotLoaded;
    return parse(document.FirstChildElement("BackupManager"));
}

int CXmlBackupPeriodTimeManager::parse(const XMLElement* root)
{
    if (!root)
        return kXmlNoRoot;
    const XMLElement* weeks = root->FirstChildElement("Weeks");
    // No "Weeks" element counts as success with an empty list.
    if (!weeks)
        return kXmlOk;
    for (const XMLElement* w = weeks->FirstChildElement("Week"); w; w = w->NextSiblingElement("Week")) {
        auto week = std::make_unique<CXmlBackupWeek>();
        week->WeekNo = xmlInt(w, "WeekNo");
        // Restarts for each week, so three periods get 0, 1 and 2 in every week that has them.
        int32_t index = 0;
        for (const XMLElement* p = w->FirstChildElement("Period"); p; p = p->NextSiblingElement("Period")) {
            auto period = std::make_unique<CXmlBackupPeriod>();
            period->index = index++;
            period->Status = xmlInt(p, "Status");
            period->StartTime = xmlInt(p, "StartTime");
            period->EndTime = xmlInt(p, "EndTime");
            week->periods.push_back(std::move(period));
        }
        // Weeks are kept in document order and not merged: two elements with the same WeekNo give
        // two entries.
        m_weeks.push_back(std::move(week));
    }
    return kXmlOk;
}

} // namespace kessa
