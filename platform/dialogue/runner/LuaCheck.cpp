/*
 * Goes through the conversations and their entries in order, hands each condition and script that
 * is not empty to the Lua environment, and turns a returned message into an error record.
 */
#include "platform/dialogue/runner/LuaCheck.h"

namespace plat {

std::vector<DatabaseError> CheckDatabaseLua(const ConversationDatabase& db, LuaEnvironment& lua) {
    std::vector<DatabaseError> errors;
    auto check = [&](const DialogueEntry& e, std::string_view text, const char* key) {
        if (text.empty())
            return;
        std::string context =
            "conversation " + std::to_string(e.conversationId) + " entry " + std::to_string(e.id);
        std::string error;
        if (std::string_view(key) == "script") {
            error = lua.ScriptCompileError(text); // compiled as the runner runs it: a chunk
        } else {
            // The message is fetched before the handle is given back, and the check keeps no
            // handle.
            LuaConditionHandle h = lua.CompileCondition(text, context);
            error = lua.CompileError(h);
            lua.ReleaseCondition(h);
        }
        if (!error.empty()) {
            // Path entries[3] with key condition gives entries[3].condition; without a path the
            // key stands alone.
            std::string place = e.source.path.empty() ? key : e.source.path.str() + "." + key;
            errors.push_back({e.source.file, place, "Lua: " + error});
        }
    };
    for (const Conversation& c : db.Conversations())
        for (const DialogueEntry& e : c.entries) {
            check(e, e.condition, "condition");
            check(e, e.script, "script");
        }
    return errors;
}

} // namespace plat
