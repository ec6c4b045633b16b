/*
 * Turns a DynValue into display text, choosing the form by the variant's index; nil and anything
 * unlisted become "nil".
 */
#include "platform/dialogue/lua/LuaValues.h"

#include "platform/dialogue/lua/LuaEnvironment.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace plat {

std::string LuaToText(const DynValue& value) {
    switch (value.index()) {
    case 1:
        return std::get<bool>(value) ? "true" : "false";
    case 2: {
        const double d = std::get<double>(value);
        char buf[64];
        // Whole values up to 2^53 keep all digits: 1e15 prints as 1000000000000000, where %.14g
        // would give 1e+15.
        if (lua::IsWholeNumber(d))
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
        else
            std::snprintf(buf, sizeof buf, "%.14g", d);
        return buf;
    }
    case 3:
        return std::get<std::string>(value);
    default:
        return "nil";
    }
}

} // namespace plat
