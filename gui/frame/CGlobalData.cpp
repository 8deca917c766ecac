/*
 * Holds the state that the live pages, the logic object and the start-up code share, and moves the
 * preview layout to and from disk. A window's record passes through three lists: m_preview while
 * it plays, m_reconnect after its device dropped out, and m_resume when it was read from the file
 * and waits for its device. The lists only record; starting and stopping streams is the caller's
 * work, so each caller has to change list and core together. savePreviewXml() writes the open
 * pages with the records of m_preview, and loadPreviewXml() reads them back into m_resume.
 */
#include "CGlobalData.h"

#include <QDir>
#include <QFile>

#include <tinyxml2.h>

#include <map>

CGlobalData* CGlobalData::s_instance = nullptr;

CGlobalData* CGlobalData::Instance()
{
    if (!s_instance)
        s_instance = new CGlobalData;
    return s_instance;
}

// Returns a path with a trailing slash, ready for a file name. An empty language has to be caught
// first: the folder test would otherwise look at "sound/" itself, find it and return a path with a
// double slash.
QString CGlobalData::soundFolderFor(const QString& applicationFolder, const QString& language)
{
    const QString sounds = applicationFolder + QStringLiteral("/sound/");
    if (!language.isEmpty() && QDir(sounds + language).exists())
        return sounds + language + QLatin1Char('/');
    return sounds + QStringLiteral("en_US/");
}

void CGlobalData::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

// m_states owns its records, so they are freed with it.
CGlobalData::~CGlobalData()
{
    qDeleteAll(m_states);
}

void CGlobalData::setLivePageOpen(int index, bool open)
{
    if (index >= 0 && index < kLivePages)
        m_pageOpen[index] = open;
}

bool CGlobalData::isLivePageOpen(int index) const
{
    return index >= 0 && index < kLivePages && m_pageOpen[index];
}

void CGlobalData::setLivePageWindowMode(int index, int split)
{
    if (index >= 0 && index < kLivePages)
        m_pageSplit[index] = split;
}

// An index out of range reads as 0, the same as a page whose split was never set.
int CGlobalData::getLivePageWindowMode(int index) const
{
    return index >= 0 && index < kLivePages ? m_pageSplit[index] : 0;
}

// Ownership passes in either case: after a false answer for a device already listed, the caller's
// pointer is dead. The record stored first stays in place.
bool CGlobalData::addDeviceState(sDeviceState* state)
{
    if (!state)
        return false;
    if (m_states.contains(state->deviceId)) {
        delete state;  // refused records would otherwise leak
        return false;
    }
    m_states.insert(state->deviceId, state);
    return true;
}

// take() gives null for an unknown device, and deleting null does nothing.
void CGlobalData::removeDeviceState(long deviceId)
{
    delete m_states.take(deviceId);
}

sDeviceState* CGlobalData::findDeviceState(long deviceId) const
{
    return m_states.value(deviceId, nullptr);
}

void CGlobalData::addPreview(long deviceId, int channel, int window, int stream, bool record, bool audio)
{
    m_preview.append(sWindowPreview{deviceId, channel, window, stream, record, audio});
}

void CGlobalData::removePreviewByWindow(int window)
{
    m_preview.removeIf([window](const sWindowPreview& p) { return p.window == window; });
}

void CGlobalData::removePreviewByChannel(long deviceId, int channel)
{
    m_preview.removeIf([=](const sWindowPreview& p) { return p.deviceId == deviceId && p.channel == channel; });
}

// Hands out the first matching record and removes it, so a stored window is resumed once. Either
// output pointer may be null; both targets stay untouched when the answer is false.
bool CGlobalData::takeResumeWindow(long deviceId, int channel, int* window, int* stream)
{
    for (int i = 0; i < m_resume.size(); ++i) {
        const sWindowPreview& p = m_resume.at(i);
        if (p.deviceId == deviceId && p.channel == channel) {
            if (window)
                *window = p.window;
            if (stream)
                *stream = p.stream;
            // The reference p ends with this removal, so window and stream are copied out before
            // it. Removing inside the loop is fine because the method returns at once.
            m_resume.removeAt(i);
            return true;
        }
    }
    return false;
}

void CGlobalData::addReconnect(const sWindowPreview& record)
{
    m_reconnect.append(record);
}

// Like takeResumeWindow(), but the record stays in the list until removeReconnect() or
// takeReconnects() drops it.
bool CGlobalData::findReconnect(long deviceId, int channel, int* window, int* stream) const
{
    for (const sWindowPreview& p : m_reconnect) {
        if (p.deviceId == deviceId && p.channel == channel) {
            if (window)
                *window = p.window;
            if (stream)
                *stream = p.stream;
            return true;
        }
    }
    return false;
}

void CGlobalData::removeReconnect(long deviceId, int channel)
{
    m_reconnect.removeIf([=](const sWindowPreview& p) { return p.deviceId == deviceId && p.channel == channel; });
}

QList<sWindowPreview> CGlobalData::takeReconnects(long deviceId, int channel)
{
    QList<sWindowPreview> taken;
    for (const sWindowPreview& p : m_reconnect)
        if (p.deviceId == deviceId && p.channel == channel)
            taken << p;
    removeReconnect(deviceId, channel);
    return taken;
}

namespace {

// A missing attribute and a text that isn't a number both read as 0. A page element without PageNo
// therefore counts as page 0.
int intAttribute(const tinyxml2::XMLElement* e, const char* name)
{
    const char* text = e->Attribute(name);
    return text ? int(QByteArray(text).toLongLong()) : 0;
}

QByteArray filePath(const QString& userFolder)
{
    return QDir(userFolder).filePath(QStringLiteral("preview.xml")).toLocal8Bit();
}

} // namespace

// A file that is missing or can't be parsed gives an empty list, the same as a file without pages.
// Valid windows are added to the end of m_resume; the returned pairs tell the caller which pages
// to show and with which split.
QList<QPair<int, int>> CGlobalData::loadPreviewXml(const QString& userFolder)
{
    QList<QPair<int, int>> pages;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(filePath(userFolder).constData()) != tinyxml2::XML_SUCCESS)
        return pages;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("preview");
    if (!root)
        return pages;
    for (const tinyxml2::XMLElement* page = root->FirstChildElement("page"); page;
         page = page->NextSiblingElement("page")) {
        const int p = intAttribute(page, "PageNo");
        // A page number out of range would open a page that does not exist.
        if (p < 0 || p >= kLivePages)
            continue;
        // A page is reported even when it holds no windows, so an empty page comes back with its
        // split.
        pages.append({p, intAttribute(page, "WndCount")});
        for (const tinyxml2::XMLElement* m = page->FirstChildElement("Monitor"); m;
             m = m->NextSiblingElement("Monitor")) {
            const int window = intAttribute(m, "WndNo");
            // Page 1 owns windows 64 to 127. A window 70 is accepted under page 1 and skipped
            // under page 0.
            if (window < p * kWindowsPerPage || window >= (p + 1) * kWindowsPerPage)
                continue;  // a window of another page
            sWindowPreview r;
            r.deviceId = long(QByteArray(m->Attribute("DeviceID") ? m->Attribute("DeviceID") : "0").toULongLong());
            r.channel = intAttribute(m, "Channel");
            r.window = window;
            r.stream = intAttribute(m, "Stream");
            r.record = intAttribute(m, "Record") != 0;
            r.audio = intAttribute(m, "Audio") != 0;
            m_resume.append(r);
        }
    }
    return pages;
}

void CGlobalData::savePreviewXml(const QString& userFolder) const
{
    // Sorts the records by the page that owns their window: window 70 / 64 gives page 1. Records
    // whose page is not open stay out of the file.
    std::map<int, QList<sWindowPreview>> byPage;
    for (const sWindowPreview& p : m_preview)
        byPage[p.window / kWindowsPerPage].append(p);

    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\""));
    tinyxml2::XMLElement* root = doc.NewElement("preview");
    doc.InsertEndChild(root);
    for (int i = 0; i < kLivePages; ++i) {
        if (!m_pageOpen[i])
            continue;
        tinyxml2::XMLElement* page = doc.NewElement("page");
        page->SetAttribute("PageNo", i);
        page->SetAttribute("WndCount", m_pageSplit[i]);
        page->SetAttribute("Detach", 0);
        page->SetAttribute("Actived", 0);
        root->InsertEndChild(page);
        // The [] yields an empty list for a page without previews, so its element is written
        // without children.
        for (const sWindowPreview& p : byPage[i]) {
            tinyxml2::XMLElement* m = doc.NewElement("Monitor");
            m->SetAttribute("WndNo", p.window);
            m->SetAttribute("DeviceID", unsigned(p.deviceId));
            m->SetAttribute("Channel", p.channel);
            m->SetAttribute("Stream", p.stream);
            // Recording and sound are stored as off whatever the record says, so a layout read
            // back asks for the picture alone.
            m->SetAttribute("Record", 0);
            m->SetAttribute("Audio", 0);
            page->InsertEndChild(m);
        }
    }
    doc.SaveFile(filePath(userFolder).constData());
}
