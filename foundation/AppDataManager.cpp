#include "foundation/AppDataManager.h"

#include "foundation/ESCacheMgr.h"

namespace ghostline {

bool AppDataManager::HasPlayerRegistered() {
    return ESCacheMgr::Instance().KeyExists(PlayerNameKey);
}

} // namespace ghostline
