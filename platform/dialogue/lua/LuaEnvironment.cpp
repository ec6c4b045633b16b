#include "platform/dialogue/lua/LuaEnvironment.h"

#include "platform/core/Log.h"
#include "platform/dialogue/lua/LuaPatterns.h"
#include "platform/dialogue/lua/LuaSandbox.h"
#include "platform/dialogue/lua/LuaValues.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace plat {

namespace {

constexpr const char* kVariableTable = "Variable";
constexpr const char* kConditionChunkName = "=condition";
constexpr const char* kScriptChunkName = "=script";
// Upvalue 1 of every registered function's closure: its address marks the closure as one, so
// that the budget's call hook tells a registered call by a single read.
constexpr char kRegisteredMark = 0;
// Condition and script texts are quoted in the log up to this length.
constexpr size_t kQuotedTextLimit = 200;

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class V> using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Counts and limits what the Lua state holds.
struct Allocator {
    size_t inUse = 0;
    size_t limit = 0;
    uint64_t allocations = 0;

    static void* Alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
        auto* self = static_cast<Allocator*>(ud);
        const size_t old = ptr ? osize : 0; // without a block, osize is a type tag
        if (nsize == 0) {
            std::free(ptr);
            self->inUse -= old;
            return nullptr;
        }
        if (nsize > old && self->limit != 0 && self->inUse - old + nsize > self->limit)
            return nullptr; // Lua collects garbage and retries, then raises a memory error
        void* grown = std::realloc(ptr, nsize);
        if (!grown)
            return nsize <= old ? ptr : nullptr; // a failed shrink keeps the larger block
        self->inUse = self->inUse - old + nsize;
        if (nsize > old)
            ++self->allocations;
        return grown;
    }
};

} // namespace

class LuaEnvironment::Impl {
public:
    explicit Impl(LuaEnvironmentOptions opts);
    ~Impl();

    struct Chunk {
        int ref = LUA_NOREF;
        std::string error;       // compile error; empty when compiled
        bool expression = false; // compiled as "return (<text>)": no loop of its own
        uint32_t users = 0;      // live handles
        bool pinned = false;     // kept for text lookups regardless of handles
    };
    using ChunkEntry = std::pair<const std::string, Chunk>;

    // Small, so that the slots of a walk's conditions share cache lines; the contexts, read
    // only for the log, are kept apart (slotContexts, by the same index).
    struct ConditionSlot {
        ChunkEntry* chunk = nullptr; // null: empty text, always true
        uint32_t generation = 0;
        bool used = false;
    };

    struct FunctionRecord {
        std::string name;
        LuaFunction function; // one of the two is set
        LuaDirectFunction direct;
        // The arguments of its calls, kept between them: a function's calls pass the same
        // kinds, so string arguments reuse their buffers instead of allocating each call.
        std::vector<DynValue> args;
        bool inCall = false; // a call that reaches itself again uses a list of its depth
    };

    lua_State* L = nullptr;
    Allocator allocator;
    uint32_t budget = 0;
    int variableRef = LUA_NOREF;
    int evaluationDepth = 0; // top-level entries into Lua reset the instruction budget
    bool budgetExhausted = false;
    lua::PatternBudget patterns; // the matcher's steps, reset with the instruction budget

    TextMap<Chunk> conditionChunks;
    TextMap<Chunk> scriptChunks;
    std::vector<ConditionSlot> slots;
    std::vector<std::string> slotContexts;
    std::vector<uint32_t> freeSlots;

    // By id, the closure's upvalue; null once unregistered. Ids are not reused, so a closure
    // content kept from before finds null rather than its successor.
    std::vector<std::unique_ptr<FunctionRecord>> functions;
    TextMap<int> functionIds;
    // Records unregistered during a call of theirs; freed once no registered call runs.
    std::vector<std::unique_ptr<FunctionRecord>> retired;
    // One argument list per nesting level of registered calls, reused so calls do not allocate.
    std::deque<std::vector<DynValue>> argLists;
    size_t callDepth = 0;

    std::vector<std::pair<std::string, DynValue>> initialVariables;

    static Impl& From(lua_State* L) { return **static_cast<Impl**>(lua_getextraspace(L)); }

    // Runs `body(L)` under lua_pcall so that memory errors in plain stack work cannot reach
    // Lua's panic handler. False (logged with `what`) when it raised.
    template <class Body> bool Protected(const char* what, Body&& body);

    ChunkEntry& FindOrCompile(TextMap<Chunk>& cache, std::string_view text, bool condition);
    int Call(int nargs, int nresults, bool countFromFirstCall = false) {
        Entry entry(*this, countFromFirstCall);
        return lua_pcall(L, nargs, nresults, 0);
    }
    std::string PopError();
    // A slot's log context, found when it is read: the story functions a condition calls may
    // compile others, which can move the contexts.
    struct SlotContext {
        const std::vector<std::string>* contexts;
        uint32_t index;
        operator std::string_view() const { return (*contexts)[index]; }
    };
    // `context` (a string, a string_view or a SlotContext) is read only when the condition
    // fails, after its call.
    template <class Context>
    LuaConditionResult EvaluateChunk(const ChunkEntry& entry, const Context& context);
    [[gnu::noinline]] LuaConditionResult
    ConditionFailed(const ChunkEntry& entry, std::string_view context, std::string error);
    ConditionSlot* Slot(LuaConditionHandle handle);
    void DropChunkUser(ChunkEntry* entry);
    void ApplyInitialVariables();

    // Every entry into Lua holds one: compiling (which may collect garbage and so run `__gc`
    // finalizers of content), running, reading and writing variables, closing. The outermost
    // one starts the budget afresh; the hook stays installed between entries, so no Lua code
    // ever runs unbounded.
    struct Entry {
        explicit Entry(Impl& impl, bool countFromFirstCall = false) : impl(impl) {
            if (impl.evaluationDepth++ == 0)
                impl.ArmBudget(countFromFirstCall);
        }
        ~Entry() { --impl.evaluationDepth; }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        Impl& impl;
    };
    // countFromFirstCall: for a chunk without loops of its own (a condition compiled as an
    // expression), whose own instructions are bounded by its length. Any other Lua code it
    // reaches runs in a call (of a function, a metamethod, or through a C function such as
    // pcall), so a call hook stands in for counting, and counting costs a hook check at every
    // instruction from then on.
    //
    // The call hook cannot cheaply tell a C function, which ends on its own unless it calls
    // Lua (a call seen here too), from a Lua function, which must be counted. So a call arms a
    // probe, a count of one instruction: any Lua instruction run next springs it and the count
    // starts there, while a registered function, entered before any, disarms it and leaves the
    // call hook alone. A registered function's own call, known by its closure's mark, arms no
    // probe at all. A condition that calls only the story's functions is never counted.
    // Inline for the usual case, an expression with the call hook already in place.
    void ArmBudget(bool countFromFirstCall) {
        budgetExhausted = false;
        patterns.used = 0;
        patterns.limit = budget;
        if (countFromFirstCall && budget != 0 && hookMode == HookMode::Calls)
            awaitingChunkCall = true;
        else
            InstallBudgetHook(countFromFirstCall);
    }
    void InstallBudgetHook(bool countFromFirstCall);
    void CountInstructions();
    enum class HookMode : uint8_t { None, Calls, Probe, Count };
    bool awaitingChunkCall = false; // the first call event is the armed chunk's own
    HookMode hookMode = HookMode::None;
    void MarkExhausted();

    static void BudgetHook(lua_State* L, lua_Debug* ar);
    static bool IsRegisteredCall(lua_State* L);
    static int CallRegistered(lua_State* L);
    [[gnu::noinline]] static int CallListed(lua_State* L, Impl& self, FunctionRecord& record);
    static void PushAnswerError(lua_State* L, const FunctionRecord& record,
                                const std::string& text);
    static int BadArgument(lua_State* L, const FunctionRecord& record, int i);
    bool Register(std::string_view name, std::unique_ptr<FunctionRecord> record);
};

// --- set-up ---

LuaEnvironment::Impl::Impl(LuaEnvironmentOptions opts) : budget(opts.instructionBudget) {
    L = lua_newstate(&Allocator::Alloc, &allocator);
    if (!L) {
        Log::Error("Lua: cannot create a state (out of memory)");
        std::abort();
    }
    *static_cast<Impl**>(lua_getextraspace(L)) = this;
    patterns.context = this;
    patterns.onExhausted = [](lua_State*, void* context) {
        static_cast<Impl*>(context)->MarkExhausted();
    };
    lua_atpanic(L, [](lua_State* s) -> int {
        const char* text = lua_type(s, -1) == LUA_TSTRING ? lua_tostring(s, -1) : "?";
        Log::Error(std::string("Lua: unprotected error: ") + text);
        std::abort();
    });
    lua_pushcfunction(L, lua::OpenSandbox);
    lua_pushlightuserdata(L, &patterns);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK)
        Log::Error("Lua: cannot open the libraries: " + PopError());
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, kVariableTable);
    variableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    // The libraries are set up; from here on the state lives within its limit.
    allocator.limit = opts.memoryLimit;
}

LuaEnvironment::Impl::~Impl() {
    // Closing runs the finalizers content left behind; they get a budget like any other entry.
    Entry entry(*this);
    lua_close(L);
}

template <class Body> bool LuaEnvironment::Impl::Protected(const char* what, Body&& body) {
    Entry entry(*this);
    lua_pushcfunction(L, [](lua_State* s) -> int {
        auto* b = static_cast<std::remove_reference_t<Body>*>(lua_touserdata(s, 1));
        lua_remove(s, 1);
        (*b)(s);
        return 0;
    });
    lua_pushlightuserdata(L, &body);
    if (lua_pcall(L, 1, 0, 0) == LUA_OK)
        return true;
    Log::Error(std::string("Lua: ") + what + " failed: " + PopError());
    return false;
}

// Reads without converting on the Lua side, which could itself run out of memory.
std::string LuaEnvironment::Impl::PopError() {
    std::string text;
    if (lua_type(L, -1) == LUA_TSTRING) {
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        text.assign(s, len);
    } else if (lua_type(L, -1) == LUA_TNUMBER) {
        text = LuaToText(static_cast<double>(lua_tonumber(L, -1)));
    } else {
        text = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    }
    lua_pop(L, 1);
    return text;
}

// --- compiling and running ---

LuaEnvironment::Impl::ChunkEntry&
LuaEnvironment::Impl::FindOrCompile(TextMap<Chunk>& cache, std::string_view text, bool condition) {
    if (auto it = cache.find(text); it != cache.end())
        return *it;
    Chunk chunk;
    const bool done = Protected("compiling", [&](lua_State* s) {
        const char* name = condition ? kConditionChunkName : kScriptChunkName;
        int status = LUA_ERRSYNTAX;
        if (condition) {
            // The newline ends a trailing "--" comment before the closing parenthesis.
            std::string expression = "return (";
            expression.append(text).append("\n)");
            status = luaL_loadbufferx(s, expression.data(), expression.size(), name, "t");
            chunk.expression = status == LUA_OK;
            if (status != LUA_OK) {
                chunk.error = PopError();
                status = luaL_loadbufferx(s, text.data(), text.size(), name, "t");
                if (status != LUA_OK)
                    lua_pop(s, 1); // the expression's message is the clearer one
                else
                    chunk.error.clear();
            }
        } else {
            status = luaL_loadbufferx(s, text.data(), text.size(), name, "t");
            if (status != LUA_OK)
                chunk.error = PopError();
        }
        if (status == LUA_OK)
            chunk.ref = luaL_ref(s, LUA_REGISTRYINDEX);
    });
    if (!done) {
        chunk.ref = LUA_NOREF;
        chunk.error = "not enough memory to compile";
    }
    return *cache.emplace(std::string(text), std::move(chunk)).first;
}

void LuaEnvironment::Impl::InstallBudgetHook(bool countFromFirstCall) {
    if (budget == 0) {
        lua_sethook(L, nullptr, 0, 0);
        hookMode = HookMode::None;
    } else if (countFromFirstCall) {
        awaitingChunkCall = true;
        lua_sethook(L, &BudgetHook, LUA_MASKCALL, 0);
        hookMode = HookMode::Calls;
    } else {
        CountInstructions();
    }
}

void LuaEnvironment::Impl::CountInstructions() {
    // Setting the hook also restarts its count.
    lua_sethook(L, &BudgetHook, LUA_MASKCOUNT,
                static_cast<int>(std::min<uint32_t>(budget, INT32_MAX)));
    hookMode = HookMode::Count;
}

void LuaEnvironment::Impl::MarkExhausted() {
    budgetExhausted = true;
    // From now on every instruction (and every matching step) fails until the next entry, so
    // a pcall inside the content cannot swallow the end.
    lua_sethook(L, &BudgetHook, LUA_MASKCOUNT, 1);
    hookMode = HookMode::Count;
    patterns.used = patterns.limit;
}

// A registered function ends on its own, and any Lua it reaches runs in a call seen by the
// hook: its call arms no probe (which it would have to disarm again: two hook changes a call,
// each marking every Lua frame for a hook check). In a call hook the running function is the
// one called; a Lua function or a light C function there has no upvalues and reads nil.
bool LuaEnvironment::Impl::IsRegisteredCall(lua_State* L) {
    return lua_touserdata(L, lua_upvalueindex(1)) == &kRegisteredMark;
}

void LuaEnvironment::Impl::BudgetHook(lua_State* L, lua_Debug* ar) {
    Impl& self = From(L);
    if (ar->event == LUA_HOOKCALL || ar->event == LUA_HOOKTAILCALL) {
        if (self.awaitingChunkCall) {
            self.awaitingChunkCall = false;
        } else if (self.hookMode == HookMode::Calls && !IsRegisteredCall(L)) {
            lua_sethook(self.L, &BudgetHook, LUA_MASKCALL | LUA_MASKCOUNT, 1);
            self.hookMode = HookMode::Probe;
        }
        return;
    }
    if (self.hookMode == HookMode::Probe) { // a Lua instruction after a call: count from here
        self.CountInstructions();
        return;
    }
    self.MarkExhausted();
    luaL_error(L, "instruction budget of %I exhausted", static_cast<lua_Integer>(self.budget));
}

template <class Context>
LuaConditionResult LuaEnvironment::Impl::EvaluateChunk(const ChunkEntry& entry,
                                                       const Context& context) {
    const Chunk& chunk = entry.second;
    if (chunk.error.empty()) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk.ref);
        if (Call(0, 1, chunk.expression) == LUA_OK) {
            const bool value = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
            return LuaConditionResult{true, value, {}};
        }
        return ConditionFailed(entry, context, PopError());
    }
    return ConditionFailed(entry, context, chunk.error);
}

// Apart from EvaluateChunk, which every walk step runs, so that its short path stays inline.
LuaConditionResult LuaEnvironment::Impl::ConditionFailed(const ChunkEntry& entry,
                                                         std::string_view context,
                                                         std::string error) {
    LuaConditionResult result{false, false, std::move(error)};
    std::string_view text = entry.first;
    Log::Error("Lua condition failed in " + std::string(context) + ": " + result.error +
               " (condition: " + std::string(text.substr(0, kQuotedTextLimit)) + ")");
    return result;
}

// --- handles ---

LuaEnvironment::Impl::ConditionSlot* LuaEnvironment::Impl::Slot(LuaConditionHandle handle) {
    if (handle.index >= slots.size())
        return nullptr;
    ConditionSlot& slot = slots[handle.index];
    return slot.used && slot.generation == handle.generation ? &slot : nullptr;
}

void LuaEnvironment::Impl::DropChunkUser(ChunkEntry* entry) {
    if (!entry)
        return;
    Chunk& chunk = entry->second;
    if (chunk.users > 0)
        --chunk.users;
    if (chunk.users > 0 || chunk.pinned)
        return;
    luaL_unref(L, LUA_REGISTRYINDEX, chunk.ref);
    conditionChunks.erase(conditionChunks.find(entry->first));
}

// --- registered functions ---

namespace {

// The function's answer; an exception it throws becomes an error answer with its text.
LuaReturn Invoke(const LuaFunction& function, const std::vector<DynValue>& args) {
    try {
        return function(args);
    } catch (const std::exception& e) {
        return LuaReturn::Error(e.what());
    } catch (...) {
        return LuaReturn::Error("unknown exception");
    }
}

void Invoke(const LuaDirectFunction& function, LuaCall& call) {
    try {
        function(call);
    } catch (const std::exception& e) {
        call.Fail(e.what());
    } catch (...) {
        call.Fail("unknown exception");
    }
}

} // namespace

int LuaEnvironment::Impl::BadArgument(lua_State* L, const FunctionRecord& record, int i) {
    return luaL_error(L, "bad argument #%d to '%s' (bool, number or string expected, got %s)", i,
                      record.name.c_str(), luaL_typename(L, i));
}

// Pushes "<where>name: text", the Lua error of a call that answered an error.
void LuaEnvironment::Impl::PushAnswerError(lua_State* L, const FunctionRecord& record,
                                           const std::string& text) {
    lua_pushfstring(L, "%s: ", record.name.c_str());
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 3);
}

int LuaEnvironment::Impl::CallRegistered(lua_State* L) {
    Impl& self = From(L);
    // An armed probe means no Lua instruction ran since the call that armed it (this one's,
    // or a C function's on the way here): the call hook alone still sees every way into Lua.
    if (self.hookMode == HookMode::Probe) {
        lua_sethook(self.L, &BudgetHook, LUA_MASKCALL, 0);
        self.hookMode = HookMode::Calls;
    }
    const lua_Integer id = lua_tointeger(L, lua_upvalueindex(2));
    FunctionRecord* record = id >= 0 && static_cast<size_t>(id) < self.functions.size()
                                 ? self.functions[static_cast<size_t>(id)].get()
                                 : nullptr;
    if (!record)
        return luaL_error(L, "the function is no longer registered");
    if (!record->direct)
        return CallListed(L, self, *record);

    LuaCall call(L);
    const int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i)
        if (!call.Take(static_cast<size_t>(i - 1)))
            return BadArgument(L, *record, i);

    // The record stays alive for the call even if the function unregisters itself: it is
    // retired, not freed, until the outermost registered call has returned.
    const bool outermost = !record->inCall;
    ++self.callDepth;
    record->inCall = true;
    Invoke(record->direct, call);
    --self.callDepth;
    if (outermost)
        record->inCall = false;
    if (call.failed) {
        PushAnswerError(L, *record, call.error);
        call.error = std::string();
        if (self.callDepth == 0)
            self.retired.clear();
        return lua_error(L);
    }
    if (self.callDepth == 0 && !self.retired.empty())
        self.retired.clear();
    call.PushAnswer();
    return 1;
}

int LuaEnvironment::Impl::CallListed(lua_State* L, Impl& self, FunctionRecord& record) {
    const bool outermost = !record.inCall;
    while (!outermost && self.argLists.size() <= self.callDepth)
        self.argLists.emplace_back();
    std::vector<DynValue>& args = outermost ? record.args : self.argLists[self.callDepth];
    const int n = lua_gettop(L);
    args.resize(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        if (!lua::ReadValue(L, i, args[static_cast<size_t>(i - 1)]))
            return BadArgument(L, record, i);
    }

    // The record stays alive for the call even if the function unregisters itself: it is
    // retired, not freed, until the outermost registered call has returned.
    ++self.callDepth;
    record.inCall = true;
    LuaReturn answer = Invoke(record.function, args);
    --self.callDepth;
    if (outermost)
        record.inCall = false;

    if (answer.IsError()) {
        PushAnswerError(L, record, answer.ErrorText());
        answer = LuaReturn();
        if (self.callDepth == 0)
            self.retired.clear();
        return lua_error(L);
    }
    lua::PushValue(L, answer.Value());
    if (self.callDepth == 0 && !self.retired.empty())
        self.retired.clear();
    return 1;
}

// --- calls answered in place ---

bool LuaCall::FromStack(lua_State* L, int at, Read& r) {
    r = Read{Kind::Nil, false, 0.0, nullptr, 0};
    switch (lua_type(L, at)) {
    case LUA_TNIL:
    case LUA_TNONE:
        return true;
    case LUA_TBOOLEAN:
        r.kind = Kind::Bool;
        r.truth = lua_toboolean(L, at) != 0;
        return true;
    case LUA_TNUMBER:
        r.kind = Kind::Number;
        r.truth = true;
        r.number = static_cast<double>(lua_tonumber(L, at));
        return true;
    case LUA_TSTRING:
        r.kind = Kind::String;
        r.truth = true;
        r.text = lua_tolstring(L, at, &r.length);
        return true;
    default:
        return false;
    }
}

const LuaCall::Read& LuaCall::Past(size_t i) const {
    FromStack(L, static_cast<int>(i) + 1, past);
    return past;
}

bool LuaCall::Take(size_t i) {
    Read scratch;
    if (!FromStack(L, static_cast<int>(i) + 1, i < kBuffered ? buffered[i] : scratch))
        return false;
    count = i + 1;
    return true;
}

DynValue LuaCall::Value(size_t i) const {
    const Read& r = At(i);
    switch (r.kind) {
    case Kind::Bool:
        return r.truth;
    case Kind::Number:
        return r.number;
    case Kind::String:
        return std::string(r.text, r.length);
    default:
        return {};
    }
}

void LuaCall::Answer(const DynValue& value) {
    switch (value.index()) {
    case 1:
        Answer(std::get<bool>(value));
        break;
    case 2:
        Answer(std::get<double>(value));
        break;
    case 3:
        Answer(std::string_view(std::get<std::string>(value)));
        break;
    default:
        SetAnswer(Kind::Nil, false, 0.0);
        break;
    }
}

// Numbers as the list form pushes them: whole ones as Lua integers.
void LuaCall::PushAnswer() const {
    switch (answerKind) {
    case Kind::Bool:
        lua_pushboolean(L, answerTruth ? 1 : 0);
        break;
    case Kind::Number:
        if (lua::IsWholeNumber(answerNumber))
            lua_pushinteger(L, static_cast<lua_Integer>(answerNumber));
        else
            lua_pushnumber(L, answerNumber);
        break;
    case Kind::String:
        // Through Lua's cache of C strings by address: the answer lives at the same place call
        // after call, so the story's words are found there instead of hashed and looked up in
        // the string table each time. The cache compares the text, so a changed answer is not
        // mistaken for the one before; a text with a zero byte must go by its length.
        if (std::memchr(answerText.data(), 0, answerText.size()) == nullptr)
            lua_pushstring(L, answerText.c_str());
        else
            lua_pushlstring(L, answerText.data(), answerText.size());
        break;
    default:
        lua_pushnil(L);
        break;
    }
}

// --- variables ---

void LuaEnvironment::Impl::ApplyInitialVariables() {
    Protected("resetting the variables", [this](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, variableRef);
        const int t = lua_gettop(s);
        lua_pushnil(s);
        while (lua_next(s, t) != 0) {
            lua_pop(s, 1);
            lua_pushvalue(s, -1);
            lua_pushnil(s);
            lua_rawset(s, t); // clearing fields during the traversal is allowed
        }
        for (const auto& [name, value] : initialVariables) {
            lua_pushlstring(s, name.data(), name.size());
            lua::PushValue(s, value);
            lua_rawset(s, t);
        }
        lua_pushvalue(s, t); // content may have replaced the global
        lua_setglobal(s, kVariableTable);
        lua_settop(s, t - 1);
    });
}

// --- public interface ---

LuaEnvironment::LuaEnvironment(LuaEnvironmentOptions options)
    : impl(std::make_unique<Impl>(options)) {}
LuaEnvironment::~LuaEnvironment() = default;
LuaEnvironment::LuaEnvironment(LuaEnvironment&&) noexcept = default;
LuaEnvironment& LuaEnvironment::operator=(LuaEnvironment&&) noexcept = default;

DynValue LuaEnvironment::GetVariable(std::string_view name) const {
    DynValue value;
    bool supported = true;
    impl->Protected("reading a variable", [&](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, impl->variableRef);
        lua_pushlstring(s, name.data(), name.size());
        lua_rawget(s, -2);
        supported = lua::ReadValue(s, -1, value);
        lua_pop(s, 2);
    });
    if (!supported)
        Log::Warning("Lua: variable \"" + std::string(name) +
                     "\" holds a value that is not bool, number or string; read as nil");
    return value;
}

void LuaEnvironment::SetVariable(std::string_view name, const DynValue& value) {
    impl->Protected("writing a variable", [&](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, impl->variableRef);
        lua_pushlstring(s, name.data(), name.size());
        lua::PushValue(s, value);
        lua_rawset(s, -3);
        lua_pop(s, 1);
    });
}

bool LuaEnvironment::HasVariable(std::string_view name) const {
    bool present = false;
    impl->Protected("reading a variable", [&](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, impl->variableRef);
        lua_pushlstring(s, name.data(), name.size());
        present = lua_rawget(s, -2) != LUA_TNIL;
        lua_pop(s, 2);
    });
    return present;
}

std::vector<std::string> LuaEnvironment::VariableNames() const {
    std::vector<std::string> present;
    impl->Protected("listing the variables", [&](lua_State* s) {
        lua_rawgeti(s, LUA_REGISTRYINDEX, impl->variableRef);
        const int t = lua_gettop(s);
        lua_pushnil(s);
        while (lua_next(s, t) != 0) {
            lua_pop(s, 1);
            if (lua_type(s, -1) == LUA_TSTRING) {
                size_t len = 0;
                const char* key = lua_tolstring(s, -1, &len);
                present.emplace_back(key, len);
            }
        }
        lua_pop(s, 1);
    });
    std::sort(present.begin(), present.end());
    std::vector<std::string> names;
    names.reserve(present.size());
    std::unordered_set<std::string_view> listed;
    for (const auto& [name, value] : impl->initialVariables) {
        if (std::binary_search(present.begin(), present.end(), name) && listed.insert(name).second)
            names.push_back(name);
    }
    for (auto& name : present) {
        if (!listed.count(name))
            names.push_back(std::move(name));
    }
    return names;
}

void LuaEnvironment::SetInitialVariables(std::vector<std::pair<std::string, DynValue>> initial) {
    impl->initialVariables = std::move(initial);
    impl->ApplyInitialVariables();
}

void LuaEnvironment::ResetVariables() {
    impl->ApplyInitialVariables();
}

bool LuaEnvironment::RegisterFunction(std::string_view name, LuaFunction function) {
    auto record = std::make_unique<Impl::FunctionRecord>();
    if (function)
        record->function = std::move(function);
    else
        record.reset();
    if (record) // a refused one leaves the function registered before in place
        UnregisterFunction(name);
    return impl->Register(name, std::move(record));
}

bool LuaEnvironment::RegisterDirectFunction(std::string_view name, LuaDirectFunction function) {
    auto record = std::make_unique<Impl::FunctionRecord>();
    if (function)
        record->direct = std::move(function);
    else
        record.reset();
    if (record) // a refused one leaves the function registered before in place
        UnregisterFunction(name);
    return impl->Register(name, std::move(record));
}

bool LuaEnvironment::Impl::Register(std::string_view name, std::unique_ptr<FunctionRecord> record) {
    if (name.empty() || name == kVariableTable || !record) {
        Log::Error("Lua: cannot register a function as \"" + std::string(name) + "\"");
        return false;
    }
    const int id = static_cast<int>(functions.size());
    functions.emplace_back(); // the id is taken even if the closure is not made
    bool shadows = false;
    const bool done = Protected("registering a function", [&](lua_State* s) {
        lua_pushglobaltable(s);
        lua_pushlstring(s, name.data(), name.size());
        shadows = lua_rawget(s, -2) != LUA_TNIL;
        lua_pop(s, 1);
        lua_pushlstring(s, name.data(), name.size());
        lua_pushlightuserdata(s, const_cast<char*>(&kRegisteredMark));
        lua_pushinteger(s, id);
        lua_pushcclosure(s, &Impl::CallRegistered, 2);
        lua_rawset(s, -3);
        lua_pop(s, 1);
    });
    if (!done)
        return false;
    if (shadows)
        Log::Warning("Lua: registered function \"" + std::string(name) +
                     "\" replaces a global of the same name");
    record->name = std::string(name);
    functions[static_cast<size_t>(id)] = std::move(record);
    functionIds.emplace(std::string(name), id);
    return true;
}

bool LuaEnvironment::UnregisterFunction(std::string_view name) {
    auto found = impl->functionIds.find(name);
    if (found == impl->functionIds.end())
        return false;
    std::unique_ptr<Impl::FunctionRecord>& record =
        impl->functions[static_cast<size_t>(found->second)];
    if (record && record->inCall)
        impl->retired.push_back(std::move(record));
    record.reset();
    impl->functionIds.erase(found);
    impl->Protected("unregistering a function", [&](lua_State* s) {
        lua_pushglobaltable(s);
        lua_pushlstring(s, name.data(), name.size());
        lua_pushnil(s);
        lua_rawset(s, -3);
        lua_pop(s, 1);
    });
    return true;
}

bool LuaEnvironment::IsFunctionRegistered(std::string_view name) const {
    return impl->functionIds.find(name) != impl->functionIds.end();
}

LuaConditionHandle LuaEnvironment::CompileCondition(std::string_view text,
                                                    std::string_view context) {
    Impl::ChunkEntry* entry = nullptr;
    if (!IsBlank(text)) {
        entry = &impl->FindOrCompile(impl->conditionChunks, text, true);
        ++entry->second.users;
        if (!entry->second.error.empty())
            Log::Error("Lua condition does not compile in " + std::string(context) + ": " +
                       entry->second.error +
                       " (condition: " + std::string(text.substr(0, kQuotedTextLimit)) + ")");
    }
    uint32_t index;
    if (!impl->freeSlots.empty()) {
        index = impl->freeSlots.back();
        impl->freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(impl->slots.size());
        impl->slots.emplace_back();
        impl->slotContexts.emplace_back();
    }
    Impl::ConditionSlot& slot = impl->slots[index];
    slot.chunk = entry;
    impl->slotContexts[index] = std::string(context);
    slot.used = true;
    return LuaConditionHandle{index, slot.generation};
}

LuaConditionResult LuaEnvironment::EvaluateCondition(LuaConditionHandle handle) {
    Impl::ConditionSlot* slot = impl->Slot(handle);
    if (!slot) {
        LuaConditionResult result{false, false, "invalid condition handle"};
        Log::Error("Lua: " + result.error);
        return result;
    }
    if (!slot->chunk)
        return LuaConditionResult{true, true, {}};
    return impl->EvaluateChunk(*slot->chunk, Impl::SlotContext{&impl->slotContexts, handle.index});
}

LuaConditionResult LuaEnvironment::EvaluateCondition(std::string_view text,
                                                     std::string_view context) {
    if (IsBlank(text))
        return LuaConditionResult{true, true, {}};
    Impl::ChunkEntry& entry = impl->FindOrCompile(impl->conditionChunks, text, true);
    entry.second.pinned = true;
    return impl->EvaluateChunk(entry, context);
}

void LuaEnvironment::ReleaseCondition(LuaConditionHandle handle) {
    Impl::ConditionSlot* slot = impl->Slot(handle);
    if (!slot)
        return;
    impl->DropChunkUser(slot->chunk);
    slot->chunk = nullptr;
    impl->slotContexts[handle.index].clear();
    slot->used = false;
    ++slot->generation;
    impl->freeSlots.push_back(handle.index);
}

std::string LuaEnvironment::CompileError(LuaConditionHandle handle) const {
    const Impl::ConditionSlot* slot = impl->Slot(handle);
    if (!slot)
        return "invalid condition handle";
    return slot->chunk ? slot->chunk->second.error : std::string();
}

std::string_view LuaEnvironment::ConditionText(LuaConditionHandle handle) const {
    const Impl::ConditionSlot* slot = impl->Slot(handle);
    return slot && slot->chunk ? std::string_view(slot->chunk->first) : std::string_view();
}

LuaScriptResult LuaEnvironment::RunScript(std::string_view text, std::string_view context) {
    LuaScriptResult result;
    if (IsBlank(text))
        return result;
    Impl::ChunkEntry& entry = impl->FindOrCompile(impl->scriptChunks, text, false);
    if (entry.second.error.empty()) {
        lua_rawgeti(impl->L, LUA_REGISTRYINDEX, entry.second.ref);
        if (impl->Call(0, 1) == LUA_OK) {
            lua::ReadValue(impl->L, -1, result.value);
            lua_pop(impl->L, 1);
            return result;
        }
        result.error = impl->PopError();
    } else {
        result.error = entry.second.error;
    }
    result.ok = false;
    Log::Error("Lua script failed in " + std::string(context) + ": " + result.error +
               " (script: " + std::string(text.substr(0, kQuotedTextLimit)) + ")");
    return result;
}

std::string LuaEnvironment::ScriptCompileError(std::string_view text) {
    if (IsBlank(text))
        return {};
    return impl->FindOrCompile(impl->scriptChunks, text, false).second.error;
}

void LuaEnvironment::SetInstructionBudget(uint32_t instructions) {
    impl->budget = instructions;
}

uint32_t LuaEnvironment::InstructionBudget() const {
    return impl->budget;
}

LuaMemoryStats LuaEnvironment::MemoryStats() const {
    return LuaMemoryStats{impl->allocator.inUse, impl->allocator.allocations};
}

} // namespace plat
