/*
 * Compares one stored value with the expected one of the same type. isConditionFulFilled picks the
 * source, the save cache or the story's variable hook, and the helper for that source reads the
 * value afresh and compares it.
 */
#include "story/ConditionChecker.h"

#include "foundation/ESCacheMgr.h"
#include "story/FunctionsManager.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace ghostline {

namespace {

bool SaveCacheFulfils(const ConditionChecker& c) {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    switch (c.dataType) {
    case ConditionChecker::DataType::BoolType:
        return cache.Load<bool>(c.conditionName, false) == c.boolVal;
    case ConditionChecker::DataType::StrType:
        // The key is checked first because Load's fallback is an empty text, which would otherwise
        // match an expected "".
        return cache.KeyExists(c.conditionName) &&
               cache.Load<std::string>(c.conditionName, std::string()) == c.strVal;
    case ConditionChecker::DataType::IntType:
        return cache.Load<int32_t>(c.conditionName, -1) == c.intVal;
    }
    // Reached only when dataType holds a number outside the enum.
    return false;
}

bool DialogVarFulfils(const ConditionChecker& c) {
    FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
    // With no story running or no hook set, v stays default and is treated like a missing
    // variable.
    plat::DynValue v = story && story->hooks.getVariable ? story->hooks.getVariable(c.conditionName)
                                                         : plat::DynValue();
    switch (c.dataType) {
    case ConditionChecker::DataType::BoolType: {
        const bool* b = std::get_if<bool>(&v);
        // get_if yields null for a value of another type, so a text variable also counts as false
        // here.
        return (b && *b) == c.boolVal;
    }
    case ConditionChecker::DataType::StrType: {
        const std::string* s = std::get_if<std::string>(&v);
        return s && *s == c.strVal;
    }
    case ConditionChecker::DataType::IntType: {
        const double* d = std::get_if<double>(&v);
        // The bounds are one wider and exclusive because the value is truncated afterwards:
        // 2147483647.9 still fits as 2147483647. Anything outside, or not finite, reads as -1,
        // since casting it would be undefined.
        const bool fits =
            d && std::isfinite(*d) && *d > double(INT32_MIN) - 1 && *d < double(INT32_MAX) + 1;
        int32_t value = fits ? int32_t(std::trunc(*d)) : -1;
        return value == c.intVal;
    }
    }
    return false;
}

} // namespace

bool ConditionChecker::isConditionFulFilled() const {
    switch (conditionType) {
    case CheckMethodType::CheckSaveCache:
        return SaveCacheFulfils(*this);
    case CheckMethodType::CheckDialogVar:
        return DialogVarFulfils(*this);
    }
    return false;
}

} // namespace ghostline
