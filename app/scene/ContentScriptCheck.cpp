/*
 * Checks the Lua and the sequencer command names in a conversation database without running them.
 * CheckContentScripts passes each entry through one Checker, which gathers a line per fault
 * instead of stopping at the first.
 */
#include "app/scene/ContentScriptCheck.h"

#include "narrative/sequencer/GameSequencerCommands.h"
#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/dialogue/sequencer/SequenceParser.h"
#include "platform/dialogue/sequencer/Sequencer.h"

namespace ghostline {

namespace {

struct Checker {
    // Compiling needs no game functions: names are looked up only when a text runs.
    plat::LuaEnvironment lua;
    plat::Sequencer sequencer; // the built-in commands, and the game's below
    std::vector<std::string> lines;

    // The game's commands must be registered before the first Sequence call, or they would be
    // reported as unknown.
    Checker() { RegisterGameSequencerCommands(sequencer); }

    void Fault(const plat::DialogueEntry& e, const char* key, const std::string& what) {
        // With the path "entries[3]" and the key "script" the place reads "entries[3].script";
        // without a path it is the key alone.
        const std::string place = e.source.path.empty() ? key : e.source.path.str() + "." + key;
        lines.push_back(e.source.file.str() + ":" + place + ": conversation " +
                        std::to_string(e.conversationId) + " entry " + std::to_string(e.id) + ": " +
                        what);
    }

    void Condition(const plat::DialogueEntry& e) {
        if (e.condition.empty())
            return;
        plat::LuaConditionHandle h = lua.CompileCondition(e.condition, "content check");
        // The error is read while the handle is still held; the release below runs whether or not
        // the text compiled.
        if (std::string error = lua.CompileError(h); !error.empty())
            Fault(e, "condition", "Lua: " + error);
        lua.ReleaseCondition(h);
    }

    void Script(const plat::DialogueEntry& e) {
        if (std::string error = lua.ScriptCompileError(e.script); !error.empty())
            Fault(e, "script", "Lua: " + error);
    }

    // Malformed text is the loader's to report; here only the names of the commands.
    void Sequence(const plat::DialogueEntry& e, const char* key, std::string_view text) {
        for (const plat::SequenceCommand& command : plat::SequenceParser::Parse(text).commands)
            if (!sequencer.HasCommand(command.name))
                Fault(e, key,
                      "unknown sequencer command '" + command.name + "' (" +
                          command.pos.ToString() + ")");
    }
};

} // namespace

std::vector<std::string> CheckContentScripts(const plat::ConversationDatabase& db) {
    Checker check;
    for (const plat::Conversation& conv : db.Conversations())
        for (const plat::DialogueEntry& e : conv.entries) {
            check.Condition(e);
            check.Script(e);
            check.Sequence(e, "sequence", e.sequence);
            check.Sequence(e, "responseMenuSequence", e.responseMenuSequence);
        }
    // `lines` is a member of a local, so a plain return would copy it.
    return std::move(check.lines);
}

} // namespace ghostline
