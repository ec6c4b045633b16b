// One saved value or dialogue variable tested against an expected value: which memories are
// open, whether a lock in the 3D scenes opens, whether a conditional setter writes. A plain
// record set by the scene; it reads the store at every call and keeps nothing.
#pragma once

#include <cstdint>
#include <string>

namespace ghostline {

enum class CheckMethodType : int32_t {
    CheckSaveCache = 0, // a bool, text or int in the save cache
    CheckDialogVar = 1, // a dialogue variable
};

struct ConditionChecker {
    enum class DataType : int32_t { BoolType = 0, StrType = 1, IntType = 2 };

    CheckMethodType conditionType = CheckMethodType::CheckSaveCache;
    std::string conditionName;
    DataType dataType = DataType::BoolType;
    bool boolVal = false;
    std::string strVal;
    int32_t intVal = 0;

    // A missing bool reads false and a missing int -1, so "missing" can be asked for; a
    // missing text equals no expected text, not even "". A dialogue variable is read the same
    // way (nil is missing; a number is truncated to an int). Any other source: false.
    bool isConditionFulFilled() const;
};

} // namespace ghostline
