// Puts a backup of an account's data folder back in place: checks the
// backup, builds the new folder beside the old one, and swaps the two only
// when the new one is complete, so that a failed restore leaves the old
// data as it was.
#pragma once

#include <QString>
#include <QStringList>

class CRestore {
public:
    enum Result { Restored, Refused, Failed };

    // appDir: the application folder; data must be one of its accounts'
    // folders ("<appDir>/data/users/<name>").
    CRestore(const QString& appDir, const QString& backup, const QString& data);

    // Checks only; the reason of a refusal is in error().
    bool check();
    Result run();
    QString error() const { return m_error; }

    // The files of the backup set of a folder (plain files, links left out).
    static QStringList setFiles(const QString& folder);
    static QStringList setPictures(const QString& folder);

private:
    bool sound(const QString& database);
    bool copyDatabase(const QString& from, const QString& to);
    bool carryOver(const QString& from, const QString& to);
    bool fill(const QString& staging);
    QString fail(const QString& why);

    QString m_appDir;
    QString m_backup;
    QString m_data;
    QString m_error;
};
