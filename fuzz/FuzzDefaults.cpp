// Linked into every fuzz target: the settings a run needs unless the command line gives its
// own. A per-input time-out turns a hang (a condition that escapes its budget, a quadratic
// reader) into a finding instead of a stalled run; libFuzzer's default waits 20 minutes.
#include <cstring>
#include <vector>

namespace {

bool Given(int argc, char** argv, const char* flag) {
    const size_t n = std::strlen(flag);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, n) == 0)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char timeout[] = "-timeout=5";
    args.assign(*argv, *argv + *argc);
    if (!Given(*argc, *argv, "-timeout="))
        args.insert(args.begin() + 1, timeout);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}
