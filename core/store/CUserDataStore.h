// The common part of the stores that keep one SQLite file in the logged-in
// operator's data folder: which folder the file belongs to, opening it there
// (with the tables) and moving to another folder at a user switch. The
// store's own lock serialises its statements.
#ifndef KESSA_CUSERDATASTORE_H
#define KESSA_CUSERDATASTORE_H

#include "store/CLocalDatabase.h"

#include <mutex>
#include <QString>

#include <mutex>

namespace kessa {

class CUserDataStore : public CLocalDatabase
{
    Q_OBJECT
public:
    // Drops the in-memory rows and opens "<data folder>/<file>"; nothing is
    // opened while no one is logged in (never a file at the root).
    void reopen();
    // The same for a given folder; false when the file cannot be opened.
    bool openIn(const QString& folder);
    // Reopens when the data folder is no longer the one served.
    void followDataFolder();
    QString servedFolder() const;

protected:
    CUserDataStore(const QString& connectionName, const QString& fileName);

    virtual std::recursive_mutex& storeLock() const = 0;
    virtual void dropRows() = 0;
    virtual void createTables() = 0;
    // Called when the file failed to open, after the database-error event.
    virtual void openFailed() {}

private:
    const QString m_fileName;
    QString m_folder;  // under storeLock()
};

} // namespace kessa

#endif
