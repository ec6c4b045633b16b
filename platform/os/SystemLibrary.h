// A library of the system opened with dlopen when the game first needs it (libcurl, SDL2_mixer,
// libgps, libv4l2), and its functions looked up by name into a table. One function missing
// makes the whole table unusable: the caller gives the library up rather than hand out half.
#pragma once

#include <dlfcn.h>

#include <string>
#include <utility>

namespace plat {

class SystemLibrary {
public:
    // Opens `file` (RTLD_NOW | RTLD_LOCAL); Error() says why when it cannot be loaded.
    explicit SystemLibrary(std::string file) : file(std::move(file)) {
        handle = dlopen(this->file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = this->file + " cannot be loaded (" + (why ? why : "unknown") + ")";
        }
    }
    // The library stays loaded once its table is complete; otherwise it is closed.
    ~SystemLibrary() {
        if (handle && !error.empty())
            dlclose(handle);
    }
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // Looks `name` up into `into`; a missing name is added to Error().
    template <typename F> void Resolve(const char* name, F& into) {
        if (!handle)
            return;
        if (void* p = dlsym(handle, name)) {
            into = reinterpret_cast<F>(p);
            return;
        }
        error += missing ? std::string(", ") : file + " lacks ";
        error += name;
        missing = true;
    }

    // Empty when the library is loaded with every function looked up; else "FILE cannot be
    // loaded (why)" or "FILE lacks a, b".
    const std::string& Error() const { return error; }

private:
    std::string file;
    void* handle = nullptr;
    std::string error;
    bool missing = false;
};

} // namespace plat
