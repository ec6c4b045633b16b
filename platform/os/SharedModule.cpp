#include "platform/os/SharedModule.h"

#include "platform/os/ChildProcess.h"

#include <dlfcn.h>

namespace plat {

namespace {

void LogFromModule(LogLevel level, std::string_view text) {
    Log::Write(level, text);
}

} // namespace

const ModuleHost& ProgramModuleHost() {
    static const ModuleHost host{ModuleHost::kVersion, &LogFromModule};
    return host;
}

const void* OpenModule(const std::string& file, const char* symbol, std::string_view purpose) {
    // Next to the program first: the build tree and an installed game keep their modules
    // beside the binary, and no absolute path is baked into it.
    // A path (with a slash) is opened as it is.
    const bool named = file.find('/') == std::string::npos;
    const std::string dir = named ? ChildProcess::OwnExecutableDir() : std::string();
    void* handle = nullptr;
    std::string why;
    if (!dir.empty())
        handle = dlopen((dir + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (const char* e = dlerror())
            why = e;
        handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) {
        if (const char* e = dlerror())
            why = why.empty() ? e : why + "; " + e;
        Log::Error("module " + file + " cannot be loaded (" + why + "): " + std::string(purpose));
        return nullptr;
    }
    auto entry = reinterpret_cast<ModuleEntry>(dlsym(handle, symbol));
    if (!entry) {
        Log::Error("module " + file + " has no entry " + symbol + ": " + std::string(purpose));
        return nullptr;
    }
    const void* engine = entry(&ProgramModuleHost());
    if (!engine)
        Log::Error("module " + file + " is from another build: " + std::string(purpose));
    else
        Log::Info("module " + file + " loaded");
    return engine;
}

} // namespace plat
