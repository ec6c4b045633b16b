/*
 * Binds SDL2_mixer's functions at run time into a table of pointers, which callers reach through
 * Mixer(). The table is filled by symbol name and comes back either complete and marked loaded, or
 * without the resolved pointers and carrying the error text.
 */
#include "platform/audio/MixerLibrary.h"

#include "platform/os/SystemLibrary.h"

namespace plat {

MixerLibrary OpenMixerLibrary(const char* file) {
    MixerLibrary m;
    SystemLibrary library(file);
    library.Resolve("Mix_Init", m.Init);
    library.Resolve("Mix_Quit", m.Quit);
    library.Resolve("Mix_OpenAudio", m.OpenAudio);
    library.Resolve("Mix_CloseAudio", m.CloseAudio);
    library.Resolve("Mix_QuerySpec", m.QuerySpec);
    library.Resolve("Mix_AllocateChannels", m.AllocateChannels);
    library.Resolve("Mix_Volume", m.Volume);
    library.Resolve("Mix_VolumeMusic", m.VolumeMusic);
    library.Resolve("Mix_Pause", m.Pause);
    library.Resolve("Mix_Resume", m.Resume);
    library.Resolve("Mix_PauseMusic", m.PauseMusic);
    library.Resolve("Mix_ResumeMusic", m.ResumeMusic);
    library.Resolve("Mix_HaltChannel", m.HaltChannel);
    library.Resolve("Mix_HaltMusic", m.HaltMusic);
    library.Resolve("Mix_GroupAvailable", m.GroupAvailable);
    library.Resolve("Mix_PlayChannel", m.PlayChannel);
    library.Resolve("Mix_Playing", m.Playing);
    library.Resolve("Mix_PlayingMusic", m.PlayingMusic);
    library.Resolve("Mix_PlayMusic", m.PlayMusic);
    library.Resolve("Mix_LoadWAV", m.LoadWAV);
    library.Resolve("Mix_LoadMUS", m.LoadMUS);
    library.Resolve("Mix_FreeChunk", m.FreeChunk);
    library.Resolve("Mix_FreeMusic", m.FreeMusic);
    library.Resolve("Mix_MusicDuration", m.MusicDuration);
    library.Resolve("Mix_RegisterEffect", m.RegisterEffect);
    library.Resolve("Mix_UnregisterEffect", m.UnregisterEffect);
    if (!library.Error().empty()) {
        // Half a table would open a device that some calls cannot reach.
        MixerLibrary none;
        // Just the error text is carried over; the pointers already resolved stay behind in the
        // discarded m.
        none.error = library.Error();
        return none;
    }
    m.loaded = true;
    return m;
}

const MixerLibrary& Mixer() {
    // Initialised on the first call, so that call bears the cost of loading. C++ makes threads
    // arriving meanwhile wait for the same table. A failed result is kept too: later calls return
    // it without trying again.
    static const MixerLibrary library = OpenMixerLibrary("libSDL2_mixer-2.0.so.0");
    return library;
}

} // namespace plat
