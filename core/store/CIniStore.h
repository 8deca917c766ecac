// The one way every program of the system opens an INI settings file.
//
// Several writers share the same files while they run (both programs, the
// core inside each of them, the pages that write keys directly), so:
// - group and key names compare without regard to case: an existing key
//   keeps the spelling the file has, a new key takes the caller's;
// - values are written the way Qt's INI writer writes them, so files of
//   either kind read back;
// - a write takes the file's lock, re-reads the file, changes only the named
//   keys (every other line stays byte for byte) and replaces the file
//   atomically; readers never see half a file;
// - files are written owner-only (0600): they may hold remembered passwords.
//
// Compiled into a small static library that is linked, with hidden
// visibility, into the core library and into the programs.
#ifndef KESSA_CINISTORE_H
#define KESSA_CINISTORE_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>

namespace kessa {

class CIniStore
{
public:
    static constexpr const char* kFileName = "config.ini";

    // folder + "/config.ini". When only a file of another letter case
    // exists ("Config.ini" from an older writer), it is renamed to the one
    // spelling first; if that fails its own path is answered.
    static QString filePath(const QString& folder);

    // Opens the file at path and reads it once; a missing file reads empty.
    explicit CIniStore(const QString& path);
    // Writes what setValue left pending.
    ~CIniStore();
    CIniStore(const CIniStore&) = delete;
    CIniStore& operator=(const CIniStore&) = delete;

    QString path() const { return m_path; }

    // "Group/key" (a key without a group lies in [General]). Answers the
    // text as Qt's reader would: a QString, a QStringList for a list, a
    // QByteArray for "@ByteArray(...)", or fallback when the key is missing
    // or holds "@Invalid()".
    QVariant value(const QString& key, const QVariant& fallback = QVariant()) const;
    bool contains(const QString& key) const;
    // Every key as "Group/key" in the spelling the file has.
    QStringList allKeys() const;

    // Changes the in-memory copy at once and keeps the key for sync().
    void setValue(const QString& key, const QVariant& value);
    // Lock, re-read, apply the pending keys, replace. False when the file
    // could not be written (the pending keys are then dropped).
    bool sync();
    // Reads the file again (pending keys stay pending and stay visible).
    void reload();

    // One write of the named keys, in one locked replacement.
    static bool write(const QString& path, const QList<std::pair<QString, QVariant>>& values);

    // Text forms (exposed for the tests): one value as Qt writes it, and
    // the value a written text reads back as.
    static QString valueToText(const QVariant& value);
    static QVariant textToValue(const QString& text);

    struct Document;

private:
    QString m_path;
    std::unique_ptr<Document> m_doc;
    QList<std::pair<QString, QVariant>> m_pending;
};

} // namespace kessa

#endif
