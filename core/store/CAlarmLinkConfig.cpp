/*
 * Turns the XML file into a tree the config owns: devices by text key, in each its alarm kinds by
 * number, in each kind its policies. load() checks the path and the file, empties the old tree and
 * hands the root to parse(), which calls parseKind() for each kind element it finds. The first
 * missing attribute ends the whole read with its code, so devices further down the file are not
 * reached.
 */
#include "store/CAlarmLinkConfig.h"

#include "store/XmlAttributes.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace kessa {

// The old record of this kind is deleted, so pointers to it from kind() or an earlier addKind()
// end here. The map keeps ownership of the new one.
CAlarmLinkKind* CAlarmLinkDevice::addKind(int16_t kind)
{
    auto& slot = m_kinds[kind];
    slot = std::make_unique<CAlarmLinkKind>(kind);
    return slot.get();
}

const CAlarmLinkKind* CAlarmLinkDevice::kind(int16_t kind) const
{
    auto it = m_kinds.find(kind);
    return it == m_kinds.end() ? nullptr : it->second.get();
}

// Device 12, channel 3, type 0 gives "12:3:0". The colons keep 1 and 23 apart from 12 and 3.
std::string CAlarmLinkConfig::key(int32_t deviceId, int16_t channel, int16_t channelType)
{
    return std::to_string(deviceId) + ':' + std::to_string(channel) + ':' + std::to_string(channelType);
}

void CAlarmLinkConfig::clear()
{
    m_devices.clear();
}

// A second device element with the same three numbers replaces the first together with all its
// kinds; nothing is merged.
CAlarmLinkDevice* CAlarmLinkConfig::addDevice(int32_t deviceId, int16_t channel, int16_t channelType)
{
    auto& slot = m_devices[key(deviceId, channel, channelType)];
    slot = std::make_unique<CAlarmLinkDevice>(deviceId, channel, channelType);
    return slot.get();
}

const CAlarmLinkDevice* CAlarmLinkConfig::device(int32_t deviceId, int16_t channel, int16_t channelType) const
{
    auto it = m_devices.find(key(deviceId, channel, channelType));
    return it == m_devices.end() ? nullptr : it->second.get();
}

int CAlarmLinkConfig::load(const char* path)
{
    if (!xmlPathGiven(path))
        return kXmlNoPath;
    XMLDocument document;
    if (document.LoadFile(path) != tinyxml2::XML_SUCCESS)
        return kXmlNotLoaded;
    // Comes after the file has loaded, so a broken file costs nothing, while a file without the
    // root element leaves the config empty.
    clear();
    return parse(document.FirstChildElement("AlarmLink"));
}

int CAlarmLinkConfig::parse(const XMLElement* root)
{
    if (!root)
        return kXmlNoRoot;
    // Kinds in the order they are read, each only from its first element.
    static const struct { const char* name; int16_t kind; } kKinds[] = {
        {"MotionDetecet", kAlarmLinkMotion},
        {"VideoLost", kAlarmLinkVideoLost},
        {"AlarmSensor", kAlarmLinkSensor},
        {"VideoShelter", kAlarmLinkShelter},
    };
    for (const XMLElement* e = root->FirstChildElement("AlarmDevice"); e; e = e->NextSiblingElement("AlarmDevice")) {
        int32_t deviceId = 0;
        int16_t channel = 0;
        int16_t channelType = 0;
        if (!xmlRequired(e, "DevID", &deviceId) || !xmlRequired(e, "Channel", &channel)
            || !xmlRequired(e, "ChannelType", &channelType))
            return kXmlMissingAttribute;
        // Added only once its three key numbers are read, as they make up the map key.
        CAlarmLinkDevice* device = addDevice(deviceId, channel, channelType);
        for (const auto& k : kKinds) {
            // A kind the file leaves out gets no record, so kind() answers null for it.
            const XMLElement* kindElement = e->FirstChildElement(k.name);
            if (!kindElement)
                continue;
            const int result = parseKind(device, kindElement, k.kind);
            if (result != kXmlOk)
                return result;
        }
    }
    // "AlarmSet" belongs to the format but carries nothing this system uses.
    return kXmlOk;
}

int CAlarmLinkConfig::parseKind(CAlarmLinkDevice* device, const XMLElement* element, int16_t kindId)
{
    // The kind joins the device before its attributes are read. After a missing one it stays
    // there, and the fields not reached yet keep their initial values.
    CAlarmLinkKind* kind = device->addKind(kindId);
    if (!xmlRequired(element, "AlarmRecord", &kind->AlarmRecord)
        || !xmlRequired(element, "TimeBefore", &kind->TimeBefore)
        || !xmlRequired(element, "TimeAfter", &kind->TimeAfter)
        || !xmlRequired(element, "Emap", &kind->Emap)
        || !xmlRequired(element, "Capture", &kind->Capture)
        || !xmlRequired(element, "Sound", &kind->Sound))
        return kXmlMissingAttribute;
    for (const XMLElement* p = element->FirstChildElement("Policy"); p; p = p->NextSiblingElement("Policy")) {
        CAlarmLinkPolicy policy;
        if (!xmlRequired(p, "DevID", &policy.DevID) || !xmlRequired(p, "Channel", &policy.Channel)
            || !xmlRequired(p, "window", &policy.window) || !xmlRequired(p, "stayTime", &policy.stayTime)
            || !xmlRequired(p, "Prepoint", &policy.Prepoint) || !xmlRequired(p, "Decoder", &policy.Decoder)
            || !xmlRequired(p, "DecoderChanner", &policy.DecoderChanner))
            return kXmlMissingAttribute;
        // Only a policy with all seven attributes gets here; an incomplete one is dropped and ends
        // the read.
        kind->policies.push_back(policy);
    }
    return kXmlOk;
}

} // namespace kessa
