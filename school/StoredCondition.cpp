/*
 * Looks up one stored bool by name, from the Lua dialogue variables or the save cache, and falls
 * back to false.
 */
#include "school/StoredCondition.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/DialogSysUtility.h"

#include <variant>

namespace ghostline {

bool StoredCondition::ReadBool(CheckMethodType type, const std::string& name, bool createCache) {
    if (type == CheckMethodType::CheckDialogVar) {
        plat::LuaEnvironment* lua = DialogSysUtility::Lua();
        if (!lua)
            return false;
        plat::DynValue v = lua->GetVariable(name);
        // A variable holding another type, such as the number 1, reads as false.
        if (const bool* b = std::get_if<bool>(&v))
            return *b;
        return false;
    }
    ESCacheMgr* cache = createCache ? &ESCacheMgr::Instance() : ESCacheMgr::GetInstanceDirectly();
    return cache ? cache->Load<bool>(name, false) : false;
}

} // namespace ghostline
