// SDL2_mixer, opened with dlopen when the audio output is first opened (on the background
// opening's worker, after the first frame): a start maps none of it before then, nor the
// codec and synthesiser libraries it pulls in (modplug, fluidsynth with jack, readline and
// Berkeley DB, vorbis, opus, FLAC, mpg123), which cost about 7 ms of loading at launch.
// Only platform/audio calls through this table, and only once the output mixes.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace plat {

// The SDL2_mixer functions platform/audio uses, by their names without the prefix.
struct MixerLibrary {
    decltype(&Mix_Init) Init = nullptr;
    decltype(&Mix_Quit) Quit = nullptr;
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_VolumeMusic) VolumeMusic = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
    decltype(&Mix_PauseMusic) PauseMusic = nullptr;
    decltype(&Mix_ResumeMusic) ResumeMusic = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_HaltMusic) HaltMusic = nullptr;
    decltype(&Mix_GroupAvailable) GroupAvailable = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_PlayingMusic) PlayingMusic = nullptr;
    decltype(&Mix_PlayMusic) PlayMusic = nullptr;
    decltype(&Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&Mix_LoadMUS) LoadMUS = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&Mix_MusicDuration) MusicDuration = nullptr;
    decltype(&Mix_RegisterEffect) RegisterEffect = nullptr;
    decltype(&Mix_UnregisterEffect) UnregisterEffect = nullptr;

    bool loaded = false;
    std::string error; // why it is not loaded
};

// The table, opened on the first call (thread-safe; it stays open for the process). Not
// loaded, every entry is null: the output then cannot open and never mixes, and nothing
// calls through it.
const MixerLibrary& Mixer();

// Opens the table from `file` instead (a missing file stands for a system without SDL2_mixer).
MixerLibrary OpenMixerLibrary(const char* file);

} // namespace plat
