// An untyped value as the dialogue's Lua variables hold them: nil, bool, number or string.
#pragma once

#include <string>
#include <variant>

namespace plat {

using DynValue = std::variant<std::monostate, bool, double, std::string>;

inline bool IsNil(const DynValue& v) {
    return std::holds_alternative<std::monostate>(v);
}

} // namespace plat
