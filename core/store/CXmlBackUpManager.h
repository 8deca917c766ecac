// The backup plan of "backup.xml": packaging settings, disks and channels.
// Read after every login; nothing acts on it.
#ifndef KESSA_CXMLBACKUPMANAGER_H
#define KESSA_CXMLBACKUPMANAGER_H

#include <cstdint>
#include <memory>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace kessa {

class CXmlBackupDisk
{
public:
    virtual ~CXmlBackupDisk() = default;
    int32_t Diskid = 0;
};

class CXmlBackupChannel
{
public:
    virtual ~CXmlBackupChannel() = default;
    int32_t channeltype = 0;
    int32_t DevID = 0;
    int32_t ChannelNo = 0;
    char Name[36] = {};  // zero-terminated; longer names are cut at a character boundary
};

class CXmlBackUpManager
{
public:
    CXmlBackUpManager() = default;
    virtual ~CXmlBackUpManager() = default;

    // 0, -101 no path, -102 not loadable (lists emptied), -201 no
    // "BackupManager", -202 a channel without Name (earlier channels stay).
    int load(const char* path);
    void clear();

    const char* path() const { return m_path; }
    int32_t PacketTime = 15;
    bool Cover = false;
    int32_t Linkpackettime = 1;
    int32_t Reservetime = 5;
    char Name[256] = {};

    const std::vector<std::unique_ptr<CXmlBackupChannel>>& channels() const { return m_channels; }
    const std::vector<std::unique_ptr<CXmlBackupDisk>>& disks() const { return m_disks; }

private:
    int parse(const tinyxml2::XMLElement* root);

    std::vector<std::unique_ptr<CXmlBackupChannel>> m_channels;
    char m_path[256] = {};
    std::vector<std::unique_ptr<CXmlBackupDisk>> m_disks;
};

} // namespace kessa

#endif
