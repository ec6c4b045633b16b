/*
 * Picks one of three typed fields by conditionType, whose type selects the matching
 * ESCacheMgr::Save overload; the value stays in memory until the cache is synced.
 */
#include "foundation/ESVarSetter.h"

#include "foundation/ESCacheMgr.h"

namespace ghostline {

void ESVarSetter::SetVal() {
    switch (conditionType) {
    case ConditionType::Str:
        ESCacheMgr::Instance().Save(conditionName, strVal);
        break;
    case ConditionType::Boolean:
        ESCacheMgr::Instance().Save(conditionName, boolVal);
        break;
    case ConditionType::Integer:
        ESCacheMgr::Instance().Save(conditionName, intVal);
        break;
    }
}

} // namespace ghostline
