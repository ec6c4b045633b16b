// Feeds arbitrary text to the dialogue Lua environment as a condition or a script. Whatever
// the text, the environment must answer a result: no crash, no hang past the instruction
// budget, no escape of an error into C++.
#include "platform/core/Log.h"
#include "platform/dialogue/lua/LuaEnvironment.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Runs each input through one Lua environment, built on the first call and shared by the later
// ones. The first byte picks the route: a condition compiled and evaluated by handle, a condition
// given as text, or a script; the remaining bytes are the Lua text. Results are not compared with
// anything, so a finding is a crash, a time-out or a sanitizer report.
plat::LuaEnvironment& Environment() {
    static plat::LuaEnvironment* lua = [] {
        plat::Log::SetStderrEnabled(false);
        plat::LuaEnvironmentOptions options;
        options.instructionBudget = 20000;
        options.memoryLimit = 16u * 1024u * 1024u;
        auto* env = new plat::LuaEnvironment(options);
        env->SetInitialVariables({{"eyeOpen", true}, {"x", 3.0}, {"name", std::string("Ann")}});
        env->RegisterFunction("compareToTime", [](const std::vector<plat::DynValue>& args) {
            if (args.size() != 2)
                return plat::LuaReturn::Error("two arguments expected");
            return plat::LuaReturn("timeUp");
        });
        // Capturing the raw pointer works because the environment is never deleted, so it outlives
        // its own callbacks.
        env->RegisterFunction("isEmpty", [env](const std::vector<plat::DynValue>& args) {
            const auto* name = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
            if (!name)
                return plat::LuaReturn::Error("a variable name expected");
            const std::string text = plat::LuaToText(env->GetVariable(*name));
            return plat::LuaReturn(text.empty() || text == "nil");
        });
        return env;
    }();
    return *lua;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The selector takes one byte; on empty input data[0] would be out of bounds and size - 1
    // would wrap.
    if (size == 0)
        return 0;
    plat::LuaEnvironment& lua = Environment();
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: {
        plat::LuaConditionHandle h = lua.CompileCondition(text, "fuzz");
        lua.EvaluateCondition(h);
        // Evaluated again to exercise a handle that has already run once; the release must come
        // after both.
        lua.EvaluateCondition(h);
        lua.ReleaseCondition(h);
        break;
    }
    case 1:
        lua.EvaluateCondition(text, "fuzz");
        break;
    default:
        lua.RunScript(text, "fuzz");
        break;
    }
    // The environment is shared, so variables set by this text would otherwise reach the next
    // input and make a finding depend on input order.
    lua.ResetVariables();
    for (const std::string& name : lua.VariableNames())
        (void)lua.GetVariable(name);
    return 0;
}
