// Our own shared modules: the video and vision code, with the codec and computer-vision
// libraries they pull in, opened with dlopen the first time the game needs them, so that a
// start showing no video and no AR card maps none of those libraries.
//
// A module is looked for next to the running program, then by the dynamic loader's own search
// (LD_LIBRARY_PATH). It stays open for the life of the process. A module holds no log and
// no platform state of its own: what it has to say goes through the host's functions.
#pragma once

#include "platform/core/Log.h"

#include <string>
#include <string_view>

namespace plat {

// What the program lends a module. The version changes whenever a module's interface does,
// so a module left over from an older build is refused instead of misread.
struct ModuleHost {
    static constexpr int kVersion = 1;
    int version = kVersion;
    void (*log)(LogLevel level, std::string_view text) = nullptr;

    void Warning(std::string_view text) const { log(LogLevel::Warning, text); }
    void Error(std::string_view text) const { log(LogLevel::Error, text); }
};

// The host of this process: its lines go to the program's log.
const ModuleHost& ProgramModuleHost();

// An entry point of a module: `create(host)` answers the module's engine, or null when the
// module does not accept the host (another version).
using ModuleEntry = const void* (*)(const ModuleHost* host);

// Opens `file` ("libghostline-video.so", or a path) and calls its entry `symbol`. Null when
// the module is missing, cannot be loaded or refuses the host; the reason is logged, with what
// will not work without it (`purpose`). The log belongs to the main thread: opened on another
// thread (`deferLog`), the lines wait for WriteDeferredModuleLines.
const void* OpenModule(const std::string& file, const char* symbol, std::string_view purpose,
                       bool deferLog = false);
// Writes the lines of modules opened off the main thread (on the main thread).
void WriteDeferredModuleLines();

} // namespace plat

// Marks a module's entry point as exported (the module's other symbols stay hidden).
#define GHOSTLINE_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
