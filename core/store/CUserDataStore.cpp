/*
 * Ties one database file to the current data folder: reopen passes the folder to openIn, which
 * drops the old rows before opening the file and creating the tables; without a folder the file is
 * closed.
 */
#include "store/CUserDataStore.h"

#include "store/StoreContext.h"

#include <QMutexLocker>

namespace kessa {

CUserDataStore::CUserDataStore(const QString& connectionName, const QString& fileName)
    : CLocalDatabase(connectionName)
    , m_fileName(fileName)
{
}

void CUserDataStore::reopen()
{
    const QString folder = storeDataFolder();
    if (!folder.isEmpty()) {
        openIn(folder);
        return;
    }
    QMutexLocker locker(&storeLock());
    dropRows();
    closeFile();
    m_folder.clear();
}

bool CUserDataStore::openIn(const QString& folder)
{
    QMutexLocker locker(&storeLock());
    dropRows();
    // Set before the open, so after a failure followDataFolder does not try the same folder again.
    m_folder = folder;
    if (!openFile(QStringLiteral("%1/%2").arg(folder, m_fileName))) {
        openFailed();
        return false;
    }
    createTables();
    return true;
}

void CUserDataStore::followDataFolder()
{
    if (servedFolder() != storeDataFolder())
        reopen();
}

QString CUserDataStore::servedFolder() const
{
    QMutexLocker locker(&storeLock());
    return m_folder;
}

} // namespace kessa
