// A scene component that writes one configured value into the save cache when a scene event
// (a button, a lock's success) calls SetVal.
#pragma once

#include "platform/engine/Component.h"

#include <cstdint>
#include <string>

namespace ghostline {

class ESVarSetter : public plat::Component {
public:
    enum class ConditionType : int32_t { Str = 0, Boolean = 1, Integer = 2 };

    std::string conditionName; // the cache key to write
    ConditionType conditionType = ConditionType::Str;
    std::string strVal;
    bool boolVal = false;
    int32_t intVal = 0;

    // Saves strVal, boolVal or intVal under conditionName, by conditionType; a type value
    // outside the enumeration writes nothing.
    void SetVal();
};

} // namespace ghostline
