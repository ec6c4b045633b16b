// The dialogue package's Lua environment: one sandboxed Lua state in which the conversation
// database's conditions and scripts run, with the dialogue variables in the `Variable` table
// and the functions game code registers as globals.
//
// Sandbox: the base library without dofile, loadfile and require; `load` takes text chunks only;
// string, table, math and utf8; `os` with time, date and clock only (os.time() and os.date()
// without a time read plat::Clock, not the system); no io, package or debug. Every top-level
// evaluation runs under an instruction budget, and the state under a memory limit, so that a
// faulty condition ends with an error instead of hanging the game.
//
// Nothing here throws: syntax errors, runtime errors, errors of registered functions, budget and
// memory exhaustion all come back as a result with ok == false and an error text, and each
// failure is logged once (plat::Log::Error) with the context the caller gave, e.g.
// "conversation 12 entry 5", so the log names the entry that holds the faulty text.
//
// Main thread only. Registered functions may call back into the environment (read or write
// variables, evaluate other conditions).
#pragma once

#include "platform/core/DynValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// What a registered function answers: one value (nil by default) or an error text, which
// becomes a Lua error at the call site.
class LuaReturn {
public:
    LuaReturn() = default;
    LuaReturn(DynValue v) : value(std::move(v)) {}
    LuaReturn(bool b) : value(b) {}
    LuaReturn(int n) : value(static_cast<double>(n)) {}
    LuaReturn(double d) : value(d) {}
    LuaReturn(const char* s) : value(std::string(s)) {}
    LuaReturn(std::string s) : value(std::move(s)) {}

    static LuaReturn Error(std::string text) {
        LuaReturn r;
        r.failed = true;
        r.error = std::move(text);
        return r;
    }

    bool IsError() const { return failed; }
    const DynValue& Value() const { return value; }
    const std::string& ErrorText() const { return error; }

private:
    DynValue value;
    bool failed = false;
    std::string error;
};

// A function callable from Lua. Arguments arrive converted (nil, bool, number as double,
// string); a table or function argument is a Lua error before the function is called. An
// exception thrown by the function becomes a Lua error with its what() text.
using LuaFunction = std::function<LuaReturn(const std::vector<DynValue>& args)>;

// A compiled condition. Default-constructed handles are invalid; handles of an empty text are
// valid and always true.
struct LuaConditionHandle {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;

    bool IsValid() const { return index != UINT32_MAX; }
    bool operator==(const LuaConditionHandle&) const = default;
};

struct LuaConditionResult {
    bool ok = true;     // false: compile error, runtime error, budget or memory exhausted
    bool value = false; // the condition's truth (nil and false are false); false when !ok
    std::string error;  // empty when ok
};

struct LuaScriptResult {
    bool ok = true;
    DynValue value;    // the script's first return value, nil when it returns nothing
    std::string error; // empty when ok
};

struct LuaEnvironmentOptions {
    // Lua VM instructions one top-level evaluation may execute; 0 means no limit.
    uint32_t instructionBudget = 1'000'000;
    // Bytes the whole Lua state may hold; 0 means no limit.
    size_t memoryLimit = 64u * 1024u * 1024u;
};

struct LuaMemoryStats {
    size_t bytesInUse = 0;
    uint64_t allocations = 0; // allocator calls that obtained or grew a block
};

class LuaEnvironment {
public:
    explicit LuaEnvironment(LuaEnvironmentOptions options = {});
    ~LuaEnvironment();
    LuaEnvironment(const LuaEnvironment&) = delete;
    LuaEnvironment& operator=(const LuaEnvironment&) = delete;
    // A moved-from environment may only be destroyed or assigned to.
    LuaEnvironment(LuaEnvironment&&) noexcept;
    LuaEnvironment& operator=(LuaEnvironment&&) noexcept;

    // --- Variables (the Lua table `Variable`) ---

    // nil when unset, or when the variable holds a value that is not bool, number or string
    // (a warning is logged then). Lua integers and floats both come back as double.
    DynValue GetVariable(std::string_view name) const;
    // Setting nil removes the variable. Whole numbers are stored as Lua integers so that
    // content printing them shows "3", not "3.0".
    void SetVariable(std::string_view name, const DynValue& value);
    bool HasVariable(std::string_view name) const;
    // The names of all variables: those of the initial list first, in its order, then the rest
    // sorted by name.
    std::vector<std::string> VariableNames() const;
    // Records the initial values (the conversation database's) and resets to them.
    void SetInitialVariables(std::vector<std::pair<std::string, DynValue>> initial);
    // Every variable back to its initial value; variables not in the initial list are removed.
    void ResetVariables();

    // --- Functions ---

    // Makes `name` a global Lua function; registering a name again replaces the function.
    // Refused (false, logged) for an empty name and for "Variable".
    bool RegisterFunction(std::string_view name, LuaFunction function);
    // Removes the global; calling it afterwards is a Lua error. False when not registered.
    bool UnregisterFunction(std::string_view name);
    bool IsFunctionRegistered(std::string_view name) const;

    // --- Conditions and scripts ---

    // Compiles `text` as the expression "return (<text>)", or, when that does not compile, as a
    // chunk whose first return value is the result. Identical texts share one compiled chunk.
    // A text that compiles in neither form still gives a valid handle: its evaluation answers
    // the compile error. `context` names the text's place for the log.
    LuaConditionHandle CompileCondition(std::string_view text, std::string_view context);
    // Runs a compiled condition. Does not allocate on the C++ heap when it succeeds.
    LuaConditionResult EvaluateCondition(LuaConditionHandle handle);
    // Compile (cached by text) and evaluate in one step, for callers that hold only the text.
    LuaConditionResult EvaluateCondition(std::string_view text, std::string_view context);
    // Frees a handle; later use of it is an error result.
    void ReleaseCondition(LuaConditionHandle handle);
    // The compile error of a handle's text, empty when it compiled.
    std::string CompileError(LuaConditionHandle handle) const;
    // The text a handle was compiled from (empty for a blank text or an invalid handle), so
    // that a caller caching handles can tell whether its text changed without a copy of it.
    // The view stays valid until the handle is released.
    std::string_view ConditionText(LuaConditionHandle handle) const;

    // Runs a Lua chunk (compiled once, cached by text). An empty text succeeds doing nothing.
    LuaScriptResult RunScript(std::string_view text, std::string_view context);
    // Compiles a script as RunScript would (and keeps it for it) without running it: the
    // compile error, empty when it compiles.
    std::string ScriptCompileError(std::string_view text);

    // --- Limits ---

    void SetInstructionBudget(uint32_t instructions);
    uint32_t InstructionBudget() const;
    LuaMemoryStats MemoryStats() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl;
};

// A value as Lua's tostring writes it: "nil", "true", "3", "2.5", or the string itself.
std::string LuaToText(const DynValue& value);

} // namespace plat
