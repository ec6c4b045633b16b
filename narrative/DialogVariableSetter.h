// Writes one dialogue variable from UI events (toggles, buttons, input fields).
#pragma once

#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/engine/Component.h"

#include <string>

namespace ghostline {

class DialogVariableSetter : public plat::Component {
public:
    std::string varName;
    plat::LuaEnvironment* lua = nullptr; // null: the conversation runner's

    void SetBool(bool val);
    void SetString(const std::string& val);

private:
    void Set(const plat::DynValue& val);
};

} // namespace ghostline
