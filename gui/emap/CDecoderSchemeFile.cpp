/*
 * Holds the TV wall schemes in a map keyed by id and turns them into XML and back. load must come
 * first, as it sets the path save writes to. The manager owns the schemes and each scheme its
 * windows, so pointers handed out die with removeScheme, clear or the next load. addScheme changes
 * only memory and needs a later save, while removeScheme saves by itself. The next free id is
 * stored with the schemes in the GLOBAL element.
 */
#include "CDecoderSchemeFile.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// Decimal as written; text that is no number reads as 0.
int number(const char* text)
{
    return text ? int(std::strtol(text, nullptr, 10)) : 0;
}

// Names are stored as the local 8-bit text, which is UTF-8 here.
QString textOf(const char* text) { return QString::fromUtf8(text); }

} // namespace

DecoderPreProgram::~DecoderPreProgram() { clearWindows(); }

void DecoderPreProgram::clearWindows()
{
    qDeleteAll(windows);
    windows.clear();
}

CXmlDecoderPreProgramManager::CXmlDecoderPreProgramManager() = default;

CXmlDecoderPreProgramManager::~CXmlDecoderPreProgramManager() { clear(); }

void CXmlDecoderPreProgramManager::clear()
{
    qDeleteAll(m_schemes);
    m_schemes.clear();
}

// A bad path is refused before the old table is cleared. Later failures leave the new path set and
// keep the schemes read so far, so a missing file still allows a save that creates it.
int CXmlDecoderPreProgramManager::load(const QByteArray& path)
{
    if (path.isEmpty() || path.size() > 255)
        return NoPath;
    clear();
    m_path = path;

    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return FileError;
    const QByteArray text = file.readAll();
    XMLDocument doc;
    if (doc.Parse(text.constData(), size_t(text.size())) != tinyxml2::XML_SUCCESS)
        return FileError;
    XMLElement* root = doc.FirstChildElement("PPRPROGRAM");
    if (!root)
        return NoRoot;

    // Whatever the file's index says, a new scheme never takes an id in use.
    auto keepIdsApart = [this] {
        // The map is sorted, so lastKey is the highest id: index 3 with ids 1 and 7 gives 8.
        if (!m_schemes.isEmpty())
            m_nextId = std::max(m_nextId, m_schemes.lastKey() + 1);
    };
    bool entered = false;
    for (XMLElement* p = root->FirstChildElement("PROGRAM"); p; p = p->NextSiblingElement("PROGRAM")) {
        const char* id = p->Attribute("id");
        const char* name = p->Attribute("name");
        const char* used = p->Attribute("used");
        if (!id || !used) {
            keepIdsApart();
            return MissingNumber;
        }
        if (!name) {
            keepIdsApart();
            return MissingText;
        }
        // An empty name ends the list: later PROGRAM elements are not read, but GLOBAL still is if
        // a scheme came before.
        if (!*name)
            break;
        auto* scheme = new DecoderPreProgram;
        scheme->id = number(id);
        scheme->used = number(used) != 0;
        scheme->name = textOf(name);
        for (XMLElement* w = p->FirstChildElement("WND"); w; w = w->NextSiblingElement("WND")) {
            const char* devId = w->Attribute("devID");
            const char* wndName = w->Attribute("name");
            const char* edges[4] = {w->Attribute("left"), w->Attribute("top"), w->Attribute("right"),
                                    w->Attribute("bottom")};
            int result = Ok;
            if (!devId || !wndName)
                result = MissingText;
            else if (!edges[0] || !edges[1] || !edges[2] || !edges[3])
                result = MissingNumber;
            if (result != Ok) {
                // The scheme is not in the table yet, so it must be freed here; its destructor
                // takes the windows already read.
                delete scheme;
                keepIdsApart();
                return result;
            }
            auto* wnd = new DecoderWnd;
            wnd->devID = number(devId);
            wnd->name = textOf(wndName);
            wnd->left = number(edges[0]);
            wnd->top = number(edges[1]);
            wnd->right = number(edges[2]);
            wnd->bottom = number(edges[3]);
            scheme->windows.append(wnd);
        }
        // A second scheme under one id replaces the first, which goes.
        delete m_schemes.value(scheme->id);
        m_schemes.insert(scheme->id, scheme);
        entered = true;
    }
    if (entered) {
        // Without any scheme the index is not read and m_nextId keeps its value.
        if (XMLElement* global = root->FirstChildElement("GLOBAL")) {
            const char* index = global->Attribute("index");
            if (!index) {
                keepIdsApart();
                return MissingNumber;
            }
            m_nextId = number(index);
        } else {
            m_nextId = 1;
        }
    }
    keepIdsApart();
    return Ok;
}

// Takes no lock, because removeScheme calls it with m_lock held and std::mutex cannot be locked
// twice by one thread.
int CXmlDecoderPreProgramManager::save()
{
    if (m_path.isEmpty())
        return NoPath;
    XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    XMLElement* root = doc.NewElement("PPRPROGRAM");
    doc.InsertEndChild(root);
    for (DecoderPreProgram* scheme : m_schemes) {
        XMLElement* p = doc.NewElement("PROGRAM");
        p->SetAttribute("id", scheme->id);
        p->SetAttribute("name", scheme->name.toUtf8().constData());
        p->SetAttribute("used", scheme->used ? "1" : "0");
        for (const DecoderWnd* w : scheme->windows) {
            // A window still at (0, 0, -1, -1) counts as empty and is left out, so it is gone
            // after the next load. One with left 5 and right 5 is one unit wide and is kept.
            if (!w || w->isEmpty() || w->devID < 0)
                continue;
            XMLElement* e = doc.NewElement("WND");
            e->SetAttribute("devID", w->devID);
            e->SetAttribute("name", w->name.toUtf8().constData());
            e->SetAttribute("left", w->left);
            e->SetAttribute("top", w->top);
            e->SetAttribute("right", w->right);
            e->SetAttribute("bottom", w->bottom);
            p->InsertEndChild(e);
        }
        root->InsertEndChild(p);
    }
    XMLElement* global = doc.NewElement("GLOBAL");
    global->SetAttribute("index", m_nextId);
    root->InsertEndChild(global);

    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // A save cut short must not leave a half-written file in place of the old one.
    QSaveFile file(QString::fromUtf8(m_path));
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "DecoderXml.xml: cannot write" << m_path;
        return FileError;
    }
    // CStrSize counts the closing zero, which does not belong in the file.
    const qint64 size = qint64(printer.CStrSize()) - 1;
    // Without a successful commit, QSaveFile drops its temporary file and the old one stays.
    if (file.write(printer.CStr(), size) != size || !file.commit()) {
        qDebug() << "DecoderXml.xml: cannot write" << m_path << file.errorString();
        return FileError;
    }
    return Ok;
}

bool CXmlDecoderPreProgramManager::hasSchemeName(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const DecoderPreProgram* s : m_schemes) {
        if (s->name == name)
            return true;
    }
    return false;
}

DecoderPreProgram* CXmlDecoderPreProgramManager::addScheme(const QString& name)
{
    // The search runs before the lock because hasSchemeName takes it itself. With "Wall" and "Wall
    // 1" taken, the result is "Wall 2".
    QString candidate = name;
    for (int counter = 1; hasSchemeName(candidate); ++counter)
        candidate = QStringLiteral("%1 %2").arg(name).arg(counter);
    std::lock_guard<std::mutex> lock(m_lock);
    auto* scheme = new DecoderPreProgram;
    scheme->id = m_nextId++;
    scheme->name = candidate;
    delete m_schemes.value(scheme->id);
    m_schemes.insert(scheme->id, scheme);
    return scheme;
}

bool CXmlDecoderPreProgramManager::removeScheme(int id)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_schemes.find(id);
    if (it == m_schemes.end())
        return false;
    // Erasing the entry drops only the pointer, so the scheme is deleted first. m_nextId does not
    // go back, so the id is not handed out again by the next addScheme.
    delete it.value();
    m_schemes.erase(it);
    save();
    return true;
}
