// The operator's TV wall schemes: named lists of decoder windows, kept in
// memory by CXmlDecoderPreProgramManager and stored whole in the per-user
// file "DecoderXml.xml". Nothing of a scheme is sent to the decoders.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <mutex>

// One window of a scheme: a rectangle on the wall (edges inclusive) tied to
// one decoder. A new window holds the empty rectangle (0, 0, -1, -1).
struct DecoderWnd {
    int devID = 0;
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    QString name;

    bool isEmpty() const { return right == left - 1 && bottom == top - 1; }
};

// One scheme; it owns its windows.
struct DecoderPreProgram {
    int id = 0;
    bool used = false;
    QString name;
    QList<DecoderWnd*> windows;

    DecoderPreProgram() = default;
    DecoderPreProgram(const DecoderPreProgram&) = delete;
    DecoderPreProgram& operator=(const DecoderPreProgram&) = delete;
    ~DecoderPreProgram();
    // Destroys every window of the list and empties it.
    void clearWindows();
};

class CXmlDecoderPreProgramManager
{
public:
    enum Result {
        Ok = 0,
        NoPath = -101,
        FileError = -102,
        NoRoot = -201,
        MissingNumber = -401,
        MissingText = -402,
    };

    CXmlDecoderPreProgramManager();
    virtual ~CXmlDecoderPreProgramManager();
    CXmlDecoderPreProgramManager(const CXmlDecoderPreProgramManager&) = delete;
    CXmlDecoderPreProgramManager& operator=(const CXmlDecoderPreProgramManager&) = delete;

    // Clears the table, remembers the path and reads the file.
    int load(const QByteArray& path);
    // Writes the whole table to the remembered path through a temporary
    // file that replaces the old one only when complete.
    int save();
    // A new empty scheme under the next id; a taken name gets " 1", " 2", ...
    DecoderPreProgram* addScheme(const QString& name);
    // Destroys the scheme and writes the file; false (nothing written) for an unknown id.
    bool removeScheme(int id);
    bool hasSchemeName(const QString& name);
    void clear();

    const QMap<int, DecoderPreProgram*>& schemes() const { return m_schemes; }
    DecoderPreProgram* scheme(int id) const { return m_schemes.value(id); }
    int nextId() const { return m_nextId; }
    QByteArray path() const { return m_path; }

private:
    std::mutex m_lock;
    QByteArray m_path;
    QMap<int, DecoderPreProgram*> m_schemes;
    int m_nextId = 1;
};
