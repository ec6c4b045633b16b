/*
 * Loads a module with dlopen, finds its entry by name and calls it with the program's host record;
 * the engine pointer the entry answers goes back to the caller. Messages about the outcome reach
 * the log at once or, for a load off the main thread, wait in a list guarded by a mutex until
 * WriteDeferredModuleLines empties it. The library handle is not closed here, so the code behind a
 * returned engine stays mapped.
 */
#include "platform/os/SharedModule.h"

#include "platform/os/ChildProcess.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

namespace plat {

namespace {

void LogFromModule(LogLevel level, std::string_view text) {
    Log::Write(level, text);
}

std::mutex deferredMutex;
std::vector<LogLine> deferredLines;

} // namespace

const ModuleHost& ProgramModuleHost() {
    static const ModuleHost host{ModuleHost::kVersion, &LogFromModule};
    return host;
}

const void* OpenModule(const std::string& file, const char* symbol, std::string_view purpose,
                       bool deferLog) {
    auto write = [deferLog](LogLevel level, std::string text) {
        if (!deferLog)
            return Log::Write(level, text);
        std::lock_guard lock(deferredMutex);
        deferredLines.push_back({level, std::move(text)});
    };
    // Next to the program first: the build tree and an installed game keep their modules
    // beside the binary, and no absolute path is baked into it. A path (with a slash) is
    // opened as it is.
    const bool named = file.find('/') == std::string::npos;
    // A bare name gets the program's folder put before it; "mods/x.so" leaves dir empty, so only
    // the second dlopen runs.
    const std::string dir = named ? ChildProcess::OwnExecutableDir() : std::string();
    void* handle = nullptr;
    std::string why;
    if (!dir.empty())
        handle = dlopen((dir + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    // Reading dlerror() also clears it, so the first reason is saved before the next dlopen can
    // replace it.
    if (!handle) {
        if (const char* e = dlerror())
            why = e;
        handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) {
        if (const char* e = dlerror())
            why = why.empty() ? e : why + "; " + e;
        write(LogLevel::Error,
              "module " + file + " cannot be loaded (" + why + "): " + std::string(purpose));
        return nullptr;
    }
    auto entry = reinterpret_cast<ModuleEntry>(dlsym(handle, symbol));
    if (!entry) {
        write(LogLevel::Error,
              "module " + file + " has no entry " + symbol + ": " + std::string(purpose));
        return nullptr;
    }
    const void* engine = entry(&ProgramModuleHost());
    if (!engine)
        write(LogLevel::Error,
              "module " + file + " is from another build: " + std::string(purpose));
    else
        write(LogLevel::Info, "module " + file + " loaded");
    return engine;
}

void WriteDeferredModuleLines() {
    std::vector<LogLine> lines;
    {
        // The lock covers only the swap, so a thread in OpenModule never waits for log output.
        std::lock_guard lock(deferredMutex);
        if (deferredLines.empty())
            return;
        lines.swap(deferredLines);
    }
    for (const LogLine& line : lines)
        Log::Write(line.level, line.text);
}

} // namespace plat
