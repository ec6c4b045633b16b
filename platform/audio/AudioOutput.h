// The audio output: SDL2_mixer's device, its mixing channels and its one music stream.
//
// The game opens it once at start-up. Where no audio device is available (headless runs, CI)
// it falls back to SDL's "dummy" driver when SDL_AUDIODRIVER is unset, and when even that
// fails (or when asked to) to a silent mode: playback calls are recorded and nothing plays.
// Until Open is called the output behaves as the silent mode.
//
// The game opens it in the background (OpenInBackground): SDL's probe of the audio devices can
// take a fifth of a second on a machine without sound, and the first frame does not wait for
// it. Under an armed FirstFrameGate the worker begins once that frame is shown: it then loads
// SDL2_mixer (MixerLibrary.h) and SDL's drivers, whose loading would hold the frame's shaders.
// Until the opening ends the output behaves as the silent mode: playback asked for then is recorded
// and not heard (dropped, not queued); clips loaded meanwhile are decoded when it ends, so they mix
// from then on.
//
// Every start of playback is recorded in every mode (the latest RecordLimit entries), which
// is how tests and tools see what played. Main thread only (the background opening keeps its
// worker to itself and is taken over on the main thread).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace plat {

class AudioClip;

enum class AudioMode {
    Closed,  // not opened: as Silent
    Opening, // being opened in the background: as Silent until it ends
    Device,  // a real audio device
    Dummy,   // SDL's dummy driver: sounds are mixed in real time and go nowhere
    Silent,  // no SDL audio at all: playback is recorded only
};

struct AudioOptions {
    int frequency = 44100;
    int outputChannels = 2; // stereo
    int chunkSize = 1024;   // sample frames per mixing buffer
    int mixChannels = 16;   // mixing channels at first; more are added when all are busy
    std::string driver;     // empty: SDL's choice (SDL_AUDIODRIVER or its default order)
    bool silent = false;    // open no device: the silent mode
    // Runs on the background opening's worker before the device is opened (tests hold the
    // opening with it).
    std::function<void()> beforeBackgroundOpen;
};

// One start of playback.
struct AudioPlay {
    std::string clip; // the clip's name
    int channel = -1; // the mixing channel; -1 for the music stream
    float volume = 1; // 0 to 1, at the start
    bool loop = false;
};

class AudioOutput {
public:
    static constexpr size_t RecordLimit = 256;
    static constexpr int MaxMixChannels = 64;

    // Opens the output (closing an open one first) and answers the mode reached.
    static AudioMode Open(const AudioOptions& options = {});
    // Closes an open output and opens it on a worker; Mode() is Opening until the worker is
    // done, then what Open would have answered (the silent mode opens at once).
    static void OpenInBackground(const AudioOptions& options = {});
    // Waits for a background opening to end and answers the mode reached.
    static AudioMode WaitUntilOpen();
    static void Close();
    static AudioMode Mode();
    static const char* ModeName(AudioMode mode);
    // Device or Dummy: clips are decoded and mixed.
    static bool Mixing();
    // Counts the openings; a clip loaded under an earlier one cannot be mixed by this one.
    static uint64_t Generation();

    // While paused no channel and no music advances; playback started meanwhile waits too.
    static void SetPaused(bool paused);
    static bool Paused();

    // Starts a loaded clip on the first free channel at volume 0 to 1, on behalf of `owner`.
    // Answers the channel, or -1 (with an error line) when it could not start.
    static int PlayChunk(const AudioClip& clip, bool loop, float volume, const void* owner);
    // Loops `carrier` (silence that a channel effect overwrites, see AudioStream) on a free
    // channel. Device or Dummy only; -1 otherwise or when no channel is free.
    static int PlayStreamChannel(Mix_Chunk* carrier, float volume, const void* owner,
                                 const std::string& name);
    static int ChannelCount();
    static bool ChannelPlaying(int channel);
    // The owner of the latest playback started on the channel (it may have ended).
    static const void* ChannelOwner(int channel);
    static void SetChannelVolume(int channel, float volume);
    static float ChannelVolume(int channel);
    static void HaltChannel(int channel);

    // The music stream: one clip at a time; a new one replaces the one playing.
    static bool PlayMusic(const AudioClip& clip, bool loop, float volume, const void* owner);
    static bool MusicPlaying();
    static const void* MusicOwner();
    static void SetMusicVolume(float volume);
    static float MusicVolume();
    static void HaltMusic();

    static const std::deque<AudioPlay>& Played();
    static void ClearPlayed();

private:
    friend class AudioClip;
    // A clip loaded while Opening: decoded when the opening ends (if it reaches a mixer).
    static void AwaitOpening(const std::shared_ptr<AudioClip>& clip);
    static void Settle(bool wait);
    static AudioMode Adopt(bool opened);
};

} // namespace plat
