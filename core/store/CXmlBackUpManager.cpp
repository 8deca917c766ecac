/*
 * Loads the backup plan from an XML file into plain fields and two owned lists. load() empties the
 * lists and opens the document, then parse() copies out what it needs, because the elements die
 * with the document when load() returns. The single settings are not reset in between: without a
 * "Maininfo" element they keep their previous or default values.
 */
#include "store/CXmlBackUpManager.h"

#include "store/CoreHelpers.h"
#include "store/XmlAttributes.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace kessa {

void CXmlBackUpManager::clear()
{
    m_channels.clear();
    m_disks.clear();
}

int CXmlBackUpManager::load(const char* path)
{
    // Checked before clear(), so a call without a path leaves the earlier plan in place.
    if (!xmlPathGiven(path))
        return kXmlNoPath;
    clear();
    // The kept copy is informational; the file is opened by its full path.
    copyToField(m_path, sizeof m_path, QByteArray(path));
    XMLDocument document;
    if (document.LoadFile(path) != tinyxml2::XML_SUCCESS)
        return kXmlNotLoaded;
    return parse(document.FirstChildElement("BackupManager"));
}

int CXmlBackUpManager::parse(const XMLElement* root)
{
    if (!root)
        return kXmlNoRoot;
    if (const XMLElement* info = root->FirstChildElement("Maininfo")) {
        PacketTime = xmlInt(info, "PacketTime");
        Cover = xmlInt(info, "Cover") != 0;
        Reservetime = xmlInt(info, "Reservetime");
        Linkpackettime = xmlInt(info, "Linkpackettime");
        // Without the attribute, Name keeps what it held before.
        if (const char* name = info->Attribute("Name"))
            copyToField(Name, sizeof Name, QByteArray(name));
        for (const XMLElement* d = info->FirstChildElement("Disk"); d; d = d->NextSiblingElement("Disk")) {
            auto disk = std::make_unique<CXmlBackupDisk>();
            disk->Diskid = xmlInt(d, "Diskid");
            m_disks.push_back(std::move(disk));
        }
    }
    const XMLElement* list = root->FirstChildElement("ChannelS");
    // A plan without a channel list is valid and simply has no channels.
    if (!list)
        return kXmlOk;
    for (const XMLElement* c = list->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
        const char* name = c->Attribute("Name");
        // Ends the whole load: later channels are not read, while settings and disks taken so far
        // remain.
        if (!name)
            return kXmlNoChannelName;
        auto channel = std::make_unique<CXmlBackupChannel>();
        channel->DevID = xmlInt(c, "DevID");
        channel->ChannelNo = xmlInt(c, "ChannelNo");
        channel->channeltype = xmlInt(c, "channeltype");
        copyToField(channel->Name, sizeof channel->Name, QByteArray(name));
        m_channels.push_back(std::move(channel));
    }
    return kXmlOk;
}

} // namespace kessa
