// Where a lock's or a conditional setter's state lives: a bool in the save cache or a
// dialogue variable.
#pragma once

#include "story/ConditionChecker.h" // CheckMethodType

#include <string>

namespace ghostline {

class StoredCondition {
public:
    // The stored bool (false when missing). With the save cache, createCache false reads
    // through the cache only when one exists (none: false).
    static bool ReadBool(CheckMethodType type, const std::string& name, bool createCache = true);
};

} // namespace ghostline
