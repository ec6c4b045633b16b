/*
 * Flushes the log and stdio and ends the process on the spot, or returns to the caller in an
 * address sanitizer build.
 */
#include "platform/app/ProcessExit.h"

#include "platform/core/Log.h"
#include "platform/core/StartupTrace.h"

#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GHOSTLINE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Clang announces the sanitizer through __has_feature, GCC through this macro.
#define GHOSTLINE_ASAN 1
#endif

namespace plat::ProcessExit {

bool SkipsTeardown() {
#ifdef GHOSTLINE_ASAN
    return false;
#else
    return true;
#endif
}

void EndWithoutTeardown(int status) {
    if (!SkipsTeardown())
        return;
    StartupTrace::Mark("process ends without teardown");
    Log::OpenFile(""); // its held repeats written, the file closed
    // _Exit need not flush stdio buffers, so this has to come before it.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace plat::ProcessExit
