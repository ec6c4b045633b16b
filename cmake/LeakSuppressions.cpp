// LeakSanitizer, for every test binary and the sanitized game: the system libraries under the
// window and the font lookup (fontconfig's config parser, D-Bus, Mesa and its drivers, X11) keep
// allocations for the life of the process by design. Only those are suppressed; leaks in our own
// code still fail.
//
// SDL is not listed. An entry naming its library matches every stack that passes through it,
// so it would hide the SDL objects our own code leaks (a surface never freed is allocated inside
// SDL); SDL frees what it keeps itself in SDL_Quit, and what it asks of X11, D-Bus and the GL
// driver is covered by their entries. tests/leak_check makes sure a leaked surface is reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libGLX.so\n"
           "leak:libGLdispatch.so\n"
           "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libX11.so\n"
           "leak:libxcb.so\n";
}

#include <dlfcn.h>
#include <initializer_list>

namespace {
// SDL unloads the GL library with its last window, and Mesa its driver with it; a leak
// report then shows their frames as "unknown module", which no suppression can name. Keeping
// them loaded for the whole test process keeps their names in the report.
struct KeepGlLoaded {
    KeepGlLoaded() {
        for (const char* lib : {"libGL.so.1", "libGLX_mesa.so.0", "libGLX.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
} keepGlLoaded;
} // namespace
