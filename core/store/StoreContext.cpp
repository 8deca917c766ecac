/*
 * Answers the stores' questions about the logged-in operator by asking CDataCenter afresh each
 * time.
 */
#include "store/StoreContext.h"

#include "api/CDataCenter.h"

namespace kessa {

QString storeDataFolder() { return CDataCenter::currentDataFolder(); }
int storeAccountKind() { return CDataCenter::currentAccountKind(); }
int storeClientKind() { return CDataCenter::Instance()->getClientKind(); }

} // namespace kessa
