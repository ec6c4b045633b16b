#include "platform/audio/MixerLibrary.h"

#include <dlfcn.h>

namespace plat {

namespace {

template <typename F> void Resolve(void* handle, const char* name, F& into, std::string& missing) {
    if (void* p = dlsym(handle, name))
        into = reinterpret_cast<F>(p);
    else
        missing += missing.empty() ? name : std::string(", ") + name;
}

} // namespace

MixerLibrary OpenMixerLibrary(const char* file) {
    MixerLibrary m;
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        m.error = std::string(file) + " cannot be loaded (" + (why ? why : "unknown") + ")";
        return m;
    }
    std::string missing;
    Resolve(handle, "Mix_Init", m.Init, missing);
    Resolve(handle, "Mix_Quit", m.Quit, missing);
    Resolve(handle, "Mix_OpenAudio", m.OpenAudio, missing);
    Resolve(handle, "Mix_CloseAudio", m.CloseAudio, missing);
    Resolve(handle, "Mix_QuerySpec", m.QuerySpec, missing);
    Resolve(handle, "Mix_AllocateChannels", m.AllocateChannels, missing);
    Resolve(handle, "Mix_Volume", m.Volume, missing);
    Resolve(handle, "Mix_VolumeMusic", m.VolumeMusic, missing);
    Resolve(handle, "Mix_Pause", m.Pause, missing);
    Resolve(handle, "Mix_Resume", m.Resume, missing);
    Resolve(handle, "Mix_PauseMusic", m.PauseMusic, missing);
    Resolve(handle, "Mix_ResumeMusic", m.ResumeMusic, missing);
    Resolve(handle, "Mix_HaltChannel", m.HaltChannel, missing);
    Resolve(handle, "Mix_HaltMusic", m.HaltMusic, missing);
    Resolve(handle, "Mix_GroupAvailable", m.GroupAvailable, missing);
    Resolve(handle, "Mix_PlayChannel", m.PlayChannel, missing);
    Resolve(handle, "Mix_Playing", m.Playing, missing);
    Resolve(handle, "Mix_PlayingMusic", m.PlayingMusic, missing);
    Resolve(handle, "Mix_PlayMusic", m.PlayMusic, missing);
    Resolve(handle, "Mix_LoadWAV", m.LoadWAV, missing);
    Resolve(handle, "Mix_LoadMUS", m.LoadMUS, missing);
    Resolve(handle, "Mix_FreeChunk", m.FreeChunk, missing);
    Resolve(handle, "Mix_FreeMusic", m.FreeMusic, missing);
    Resolve(handle, "Mix_MusicDuration", m.MusicDuration, missing);
    Resolve(handle, "Mix_RegisterEffect", m.RegisterEffect, missing);
    Resolve(handle, "Mix_UnregisterEffect", m.UnregisterEffect, missing);
    if (!missing.empty()) {
        // Half a table would open a device that some calls cannot reach.
        dlclose(handle);
        MixerLibrary none;
        none.error = std::string(file) + " lacks " + missing;
        return none;
    }
    m.loaded = true;
    return m;
}

const MixerLibrary& Mixer() {
    static const MixerLibrary library = OpenMixerLibrary("libSDL2_mixer-2.0.so.0");
    return library;
}

} // namespace plat
