#include "narrative/DialogSysUtilityConditions.h"

#include <utility>

namespace ghostline {

namespace {

std::string EntryContext(const plat::DialogueEntry& entry) {
    return "conversation " + std::to_string(entry.conversationId) + " entry " +
           std::to_string(entry.id) + " condition";
}

size_t Hash(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<size_t>(key);
}

// The environment keeps no text for a blank condition (it always holds).
bool CompiledFrom(std::string_view compiled, std::string_view text) {
    return compiled == text ||
           (compiled.empty() && text.find_first_not_of(" \t\r\n") == std::string_view::npos);
}

} // namespace

DialogSysUtilityConditions::Cached& DialogSysUtilityConditions::Slot(uint64_t key) {
    const size_t mask = slots.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        Cached& c = slots[i];
        if (!c.handle.IsValid() || c.key == key)
            return c;
    }
}

void DialogSysUtilityConditions::Grow() {
    std::vector<Cached> old;
    old.swap(slots);
    slots.resize(old.empty() ? 64 : old.size() * 2);
    for (Cached& c : old)
        if (c.handle.IsValid())
            Slot(c.key) = c;
}

void DialogSysUtilityConditions::Compile(plat::LuaEnvironment& lua,
                                         const plat::DialogueEntry& entry, Cached& cached) {
    cached.handle = lua.CompileCondition(entry.condition, EntryContext(entry));
    cached.text = lua.ConditionText(cached.handle);
}

bool DialogSysUtilityConditions::Holds(plat::LuaEnvironment& lua, const plat::DialogueEntry& entry,
                                       std::string& error) {
    if (entry.condition.empty())
        return true;
    if (environment != &lua) {
        Forget();
        environment = &lua;
    }
    if ((count + 1) * 2 > slots.size())
        Grow();
    const uint64_t key = Key(entry.conversationId, entry.id);
    Cached& cached = Slot(key);
    if (!cached.handle.IsValid()) {
        cached.key = key;
        ++count;
        Compile(lua, entry, cached);
    } else if (!CompiledFrom(cached.text, entry.condition)) {
        lua.ReleaseCondition(cached.handle);
        Compile(lua, entry, cached);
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
        for (Cached& c : slots)
            if (c.handle.IsValid())
                environment->ReleaseCondition(c.handle);
    Forget();
}

void DialogSysUtilityConditions::Forget() {
    slots.clear();
    count = 0;
    environment = nullptr;
}

} // namespace ghostline
