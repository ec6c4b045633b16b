/*
 * Wraps a bool or string in a DynValue and writes it to the named Lua variable.
 */
#include "narrative/DialogVariableSetter.h"

#include "narrative/DialogSysUtility.h"
#include "platform/core/Log.h"

namespace ghostline {

void DialogVariableSetter::SetBool(bool val) {
    Set(val);
}

void DialogVariableSetter::SetString(const std::string& val) {
    Set(val);
}

void DialogVariableSetter::Set(const plat::DynValue& val) {
    // Looked up on every call, so the runner's environment may be bound after this component is
    // created.
    plat::LuaEnvironment* env = lua ? lua : DialogSysUtility::Lua();
    if (!env || varName.empty()) {
        plat::Log::Error("DialogVariableSetter: no Lua environment or variable name for '" +
                         varName + "'");
        return;
    }
    env->SetVariable(varName, val);
}

} // namespace ghostline
