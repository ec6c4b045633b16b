#include "narrative/DialogSysUtilityConditions.h"

namespace ghostline {

namespace {

std::string EntryContext(const plat::DialogueEntry& entry) {
    return "conversation " + std::to_string(entry.conversationId) + " entry " +
           std::to_string(entry.id) + " condition";
}

} // namespace

bool DialogSysUtilityConditions::Holds(plat::LuaEnvironment& lua, const plat::DialogueEntry& entry,
                                       std::string& error) {
    if (entry.condition.empty())
        return true;
    if (environment != &lua) {
        Forget();
        environment = &lua;
    }
    auto [it, inserted] = handles.try_emplace(Key(entry.conversationId, entry.id));
    Cached& cached = it->second;
    if (inserted || cached.text != entry.condition) {
        if (!inserted)
            lua.ReleaseCondition(cached.handle);
        cached.text = entry.condition;
        cached.handle = lua.CompileCondition(entry.condition, EntryContext(entry));
    }
    plat::LuaConditionResult result = lua.EvaluateCondition(cached.handle);
    if (!result.ok) {
        error = std::move(result.error);
        return false;
    }
    return result.value;
}

void DialogSysUtilityConditions::Clear() {
    if (environment)
        for (auto& [key, cached] : handles)
            environment->ReleaseCondition(cached.handle);
    Forget();
}

void DialogSysUtilityConditions::Forget() {
    handles.clear();
    environment = nullptr;
}

} // namespace ghostline
