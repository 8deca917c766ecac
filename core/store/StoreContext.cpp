#include "store/StoreContext.h"

namespace kessa {

// Stand-in until the data centre lands.
namespace { QMutex g_lock; QString g_folder; }
QString storeDataFolder() { QMutexLocker l(&g_lock); return g_folder; }
int storeAccountKind() { return 0; }
int storeClientKind() { return 0; }
void setStoreDataFolderForTests(const QString& f) { QMutexLocker l(&g_lock); g_folder = f; }

} // namespace kessa
