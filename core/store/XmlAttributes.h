// Attribute reading shared by the XML configuration readers. Numbers are
// read with a plain leading-digits conversion, so "abc" reads as 0.
#ifndef KESSA_XMLATTRIBUTES_H
#define KESSA_XMLATTRIBUTES_H

#include <tinyxml2.h>

#include <cstdint>
#include <cstdlib>

namespace kessa {

// Load results shared by the three readers.
enum XmlLoadResult {
    kXmlOk = 0,
    kXmlNoPath = -101,
    kXmlNotLoaded = -102,
    kXmlNoRoot = -201,
    kXmlNoChannelName = -202,
    kXmlMissingAttribute = -401
};

// The attribute as a number, or fallback when it is missing.
inline int32_t xmlInt(const tinyxml2::XMLElement* element, const char* name, int32_t fallback = 0)
{
    const char* text = element->Attribute(name);
    return text ? int32_t(std::atoi(text)) : fallback;
}

// A required attribute: false when it is missing, *out untouched.
template <typename T>
inline bool xmlRequired(const tinyxml2::XMLElement* element, const char* name, T* out)
{
    const char* text = element->Attribute(name);
    if (!text)
        return false;
    *out = T(std::atoi(text));
    return true;
}

inline bool xmlPathGiven(const char* path) { return path && *path; }

} // namespace kessa

#endif
