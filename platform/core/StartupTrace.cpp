#include "platform/core/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace plat::StartupTrace {

namespace {

double NowMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The process's start on the boot clock, from /proc/self/stat (its 22nd field, in clock
// ticks: to 10 ms); negative when it cannot be read.
double ProcessStartMs() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name may hold spaces: the fields are counted from its closing parenthesis,
    // which ends the second.
    size_t at = text.rfind(')');
    if (at == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(at + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    if (!fields)
        return -1;
    return std::strtod(field.c_str(), nullptr) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

struct State {
    bool enabled = std::getenv("GHOSTLINE_TRACE") != nullptr;
    double startBoot = enabled ? ProcessStartMs() : -1;
    double last = -1;
};

State& S() {
    static State state;
    return state;
}

} // namespace

bool Enabled() {
    return S().enabled;
}

void Mark(const char* what) {
    State& s = S();
    if (!s.enabled)
        return;
    const double boot = NowMs(CLOCK_BOOTTIME);
    const double since = s.startBoot >= 0 ? boot - s.startBoot : 0;
    const double step = s.last >= 0 ? boot - s.last : since;
    s.last = boot;
    // The monotonic clock's reading too, to line marks up with a profiler's samples.
    std::fprintf(stderr, "[trace] %8.1f ms (+%6.1f) %s @%.6f\n", since, step, what,
                 NowMs(CLOCK_MONOTONIC) / 1e3);
}

} // namespace plat::StartupTrace
