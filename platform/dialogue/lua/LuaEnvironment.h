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

struct lua_State;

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

// One call of a registered LuaDirectFunction: its arguments read where Lua holds them, and its
// answer given in place, for functions that conditions call on every walk (no argument list, no
// copies, no answer object). A string argument is a view of Lua's own string, valid for the call
// only. Arguments are nil, bool, number or string (a table or function argument is a Lua error
// before the call); an index past the last argument reads as nil.
class LuaCall {
public:
    enum class Kind : uint8_t { Nil, Bool, Number, String };

    size_t Size() const { return count; }
    Kind KindOf(size_t i) const { return At(i).kind; }
    bool IsNil(size_t i) const { return KindOf(i) == Kind::Nil; }
    // Lua's truth: false for nil and false, true otherwise.
    bool Truth(size_t i) const { return At(i).truth; }
    // A number argument; 0 for other kinds (check KindOf).
    double Number(size_t i) const {
        const Read& r = At(i);
        return r.kind == Kind::Number ? r.number : 0.0;
    }
    // A string argument; empty for other kinds (check KindOf).
    std::string_view Text(size_t i) const {
        const Read& r = At(i);
        return r.kind == Kind::String ? std::string_view(r.text, r.length) : std::string_view();
    }
    // The argument as the list form passes it.
    DynValue Value(size_t i) const;

    // The call's answer, the last one given; nil when none is. A text answer is copied, so it
    // may be a temporary; short ones (the story's words) need no heap.
    void Answer(bool b) { SetAnswer(Kind::Bool, b, 0.0); }
    void Answer(double d) { SetAnswer(Kind::Number, false, d); }
    void Answer(int n) { SetAnswer(Kind::Number, false, static_cast<double>(n)); }
    void Answer(std::string_view text) {
        SetAnswer(Kind::String, true, 0.0);
        answerText.assign(text);
    }
    void Answer(const char* text) { Answer(std::string_view(text)); }
    void Answer(const std::string& text) { Answer(std::string_view(text)); }
    void Answer(const DynValue& value);
    // Ends the call with a Lua error at the call site, as LuaReturn::Error does.
    void Fail(std::string text) {
        failed = true;
        error = std::move(text);
    }

private:
    friend class LuaEnvironment;
    // The first arguments are read once, as they are checked, into a fixed buffer; any past
    // it are read from the stack when asked for.
    static constexpr size_t kBuffered = 6;
    struct Read { // no initialisers: the buffer is filled only as far as the call's arguments
        Kind kind;
        bool truth;
        double number;
        const char* text;
        size_t length;
    };
    explicit LuaCall(lua_State* L) : L(L) {}
    // Checks and counts argument i (0-based, in order): false when it is not nil, bool,
    // number or string.
    bool Take(size_t i);
    const Read& At(size_t i) const {
        static constexpr Read nil{Kind::Nil, false, 0.0, nullptr, 0};
        return i >= count ? nil : i < kBuffered ? buffered[i] : Past(i);
    }
    // An argument past the buffer, read into `past`.
    const Read& Past(size_t i) const;
    static bool FromStack(lua_State* L, int at, Read& out);
    void SetAnswer(Kind kind, bool truth, double number) {
        answerKind = kind;
        answerTruth = truth;
        answerNumber = number;
    }
    // Pushes the answer (one value) onto the call's stack.
    void PushAnswer() const;

    lua_State* L;
    size_t count = 0;
    Read buffered[kBuffered];
    mutable Read past;
    Kind answerKind = Kind::Nil;
    bool answerTruth = false;
    bool failed = false;
    double answerNumber = 0.0;
    std::string answerText;
    std::string error;
};

// A function callable from Lua that reads its arguments and gives its answer in place
// (LuaCall). An exception it throws becomes a Lua error with its what() text.
using LuaDirectFunction = std::function<void(LuaCall& call)>;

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
    // The same for a function that reads its arguments and answers in place (LuaCall).
    bool RegisterDirectFunction(std::string_view name, LuaDirectFunction function);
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
