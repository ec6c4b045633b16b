/*
 * Opens SDL's audio output through the mixer library, directly or on a worker thread, and plays
 * samples and music on it while recording each successful play. The state is one static object
 * that belongs to the main thread; the worker writes only to its Background, which Settle joins
 * and Adopt turns into the new mode. Mode and Mixing call Settle first, so a finished opening
 * takes effect at the next such question. Without a mixing output, PlayChunk and PlayMusic still
 * record their plays and keep owners and volumes. Opening starts with Close, which waits for a
 * pending opening.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/app/FirstFrameGate.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

#include "platform/audio/MixerLibrary.h"
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace plat {

namespace {

constexpr int DefaultChannels = 16;
constexpr int DummyChunkFrames = 256;        // the fallback dummy driver's mixing buffer
constexpr double kFirstFrameWaitSeconds = 2; // a first frame never shown holds sound no longer

// A line for the log, kept by a worker (the log is the main thread's) and written later.
struct PendingLine {
    bool warning = false;
    std::string text;
};

// An opening under way on a worker. The worker writes `opened` and `lines`, then `done`; the
// main thread reads them only once `done` is set, or after joining.
struct Background {
    std::thread worker;
    std::atomic<bool> done{false};
    bool opened = false;
    std::vector<PendingLine> lines;
};

// The output's whole state, used from the main thread. `owners` and `silentVolumes` keep the same
// length, and that length is the channel count.
struct State {
    AudioMode mode = AudioMode::Closed;
    // Counts openings, including silent ones. It is 0 only before the first, which matches the
    // clips' 0 for not decoded.
    uint64_t generation = 0;
    bool paused = false;
    std::vector<const void*> owners = std::vector<const void*>(DefaultChannels, nullptr);
    // Channel volumes for when nothing mixes; while mixing, the mixer's own volumes count instead.
    std::vector<float> silentVolumes = std::vector<float>(DefaultChannels, 1.0f);
    int nextSilentChannel = 0;
    const void* musicOwner = nullptr;
    float musicVolume = 1;
    std::deque<AudioPlay> played;
    std::unique_ptr<Background> background;
    int openChannels = DefaultChannels;
    std::vector<std::weak_ptr<AudioClip>> awaitingOpening; // loaded while Opening
};

State& S() {
    static State state;
    return state;
}

// NaN and both infinities become 0, so a broken volume silences instead of playing at full level.
float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// MIX_MAX_VOLUME is 128: 0.5 becomes 64, and 0.3 becomes 38.4, rounded to 38.
int ToMix(float volume) {
    return static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME));
}

// Guards the indexing of both per-channel vectors; -1, the answer of a failed play, is refused
// here too.
bool ValidChannel(int channel) {
    return channel >= 0 && channel < static_cast<int>(S().owners.size());
}

void Record(const AudioClip& clip, int channel, float volume, bool loop) {
    auto& played = S().played;
    played.push_back({clip.Name(), channel, volume, loop});
    // The oldest plays are dropped, so the record cannot grow without end.
    while (played.size() > AudioOutput::RecordLimit)
        played.pop_front();
}

// Initialises SDL audio (with `driver`, or SDL's choice when empty) and opens the mixer.
bool TryOpen(const AudioOptions& o, const std::string& driver, std::string& error) {
    // Override priority makes the requested driver win over the SDL_AUDIODRIVER environment
    // variable.
    if (!driver.empty())
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    const bool init = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // Reset on success and failure alike, so that a later start of SDL audio does not inherit this
    // driver.
    if (!driver.empty())
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!init) {
        error = SDL_GetError();
        return false;
    }
    Mixer().Init(MIX_INIT_OGG); // decoders that fail to load only narrow the formats
    if (Mixer().OpenAudio(o.frequency, MIX_DEFAULT_FORMAT, o.outputChannels, o.chunkSize) != 0) {
        error = Mix_GetError();
        // Undoes the steps above in reverse. Without it SDL's audio would stay up with the current
        // driver, and a second attempt with the dummy driver could not switch to it.
        Mixer().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Discards the old owners and volumes and starts again with `count` channels. The mode, the pause
// flag, the generation and the played record are left alone.
void ResetChannels(int count) {
    State& s = S();
    s.owners.assign(count, nullptr);
    s.silentVolumes.assign(count, 1.0f);
    s.nextSilentChannel = 0;
    s.musicOwner = nullptr;
    s.musicVolume = 1;
}

// Opens SDL's device (falling back to the dummy driver as the header says) without touching
// the output's state, so that it may run on a worker.
bool OpenDevice(const AudioOptions& options, std::vector<PendingLine>& lines) {
    if (const MixerLibrary& mixer = Mixer(); !mixer.loaded) {
        lines.push_back({true, "audio: " + mixer.error + "; sounds are recorded, not played"});
        return false;
    }
    std::string error;
    bool opened = TryOpen(options, options.driver, error);
    // The fallback applies only when neither the options nor the environment names a driver; an
    // explicit choice that fails leaves the output silent.
    if (!opened && options.driver.empty() && !std::getenv("SDL_AUDIODRIVER")) {
        lines.push_back({true, "audio: no audio device (" + error + "); using SDL's dummy driver"});
        // The dummy driver's thread sleeps a mixing buffer's time per round and closing waits
        // for it (60 ms at 1024 frames): short buffers keep the quit short, and nobody hears
        // the latency.
        AudioOptions dummy = options;
        // A chunk size of 1024 becomes 256, while one already smaller, such as 128, is kept.
        dummy.chunkSize = std::min(options.chunkSize, DummyChunkFrames);
        opened = TryOpen(dummy, "dummy", error);
    }
    if (!opened)
        lines.push_back({true, "audio: no audio output could be opened (" + error +
                                   "); sounds are recorded, not played"});
    return opened;
}

void LogLines(const std::vector<PendingLine>& lines) {
    for (const PendingLine& line : lines) {
        if (line.warning)
            Log::Warning(line.text);
        else
            Log::Info(line.text);
    }
}

} // namespace

// Takes the device the opening reached (or its failure) into the output. Main thread.
AudioMode AudioOutput::Adopt(bool opened) {
    State& s = S();
    // Without a device the waiting clips have nothing to be decoded for, so they are let go and
    // the output stays silent.
    if (!opened) {
        s.mode = AudioMode::Silent;
        s.awaitingOpening.clear();
        return s.mode;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string name = driver ? driver : "";
    // SDL is asked for the driver in use because the dummy can come from the fallback, the options
    // or the environment.
    s.mode = name == "dummy" ? AudioMode::Dummy : AudioMode::Device;
    // Gives the mixer as many channels as `owners` has entries; otherwise channel numbers and
    // indexes would not match.
    Mixer().AllocateChannels(s.openChannels);
    Mixer().Volume(-1, MIX_MAX_VOLUME);
    // A music volume set while the output was still opening takes effect here.
    Mixer().VolumeMusic(ToMix(s.musicVolume));
    if (s.paused) {
        Mixer().Pause(-1);
        Mixer().PauseMusic();
    }
    Log::Info("audio: output opened through the " + name + " driver");
    // The list holds weak pointers, so a clip released during the opening is skipped rather than
    // kept alive. One that fails to decode is logged and stays unmixable.
    std::vector<std::weak_ptr<AudioClip>> awaiting;
    awaiting.swap(s.awaitingOpening);
    for (const std::weak_ptr<AudioClip>& weak : awaiting)
        if (std::shared_ptr<AudioClip> clip = weak.lock(); clip && !clip->Decode())
            Log::Error("audio: cannot load sound " + clip->Path() + ": " + SDL_GetError());
    return s.mode;
}

// Takes over a background opening once its worker is done (or, with `wait`, waits for it).
void AudioOutput::Settle(bool wait) {
    State& s = S();
    // The acquire load pairs with the worker's release store, so once `done` reads true, `opened`
    // and `lines` are complete.
    if (!s.background || (!wait && !s.background->done.load(std::memory_order_acquire)))
        return;
    // Taken out of the state before adopting, so a further Settle finds no opening and returns at
    // once.
    std::unique_ptr<Background> background = std::move(s.background);
    // Needed even when `done` is set: destroying a std::thread that was not joined ends the
    // program.
    background->worker.join();
    LogLines(background->lines);
    Adopt(background->opened);
}

AudioMode AudioOutput::Open(const AudioOptions& options) {
    Close();
    State& s = S();
    // Clips decoded for an earlier opening stop being mixable from here on.
    ++s.generation;
    // A request for 0 or fewer channels gives 1, and a too large one gives MaxMixChannels.
    s.openChannels = std::clamp(options.mixChannels, 1, MaxMixChannels);
    ResetChannels(s.openChannels);
    if (options.silent) {
        s.mode = AudioMode::Silent;
        return s.mode;
    }
    std::vector<PendingLine> lines;
    const bool opened = OpenDevice(options, lines);
    LogLines(lines);
    return Adopt(opened);
}

void AudioOutput::OpenInBackground(const AudioOptions& options) {
    // A silent output opens no device, so there is nothing to do on a worker.
    if (options.silent) {
        Open(options);
        return;
    }
    Close();
    State& s = S();
    ++s.generation;
    s.openChannels = std::clamp(options.mixChannels, 1, MaxMixChannels);
    ResetChannels(s.openChannels);
    // Opening does not count as mixing, so plays made before the worker is done take the silent
    // path and are not heard later.
    s.mode = AudioMode::Opening;
    auto background = std::make_unique<Background>();
    // The worker keeps this plain pointer. It stays valid because moving the unique_ptr does not
    // move the object, and Settle joins the thread before freeing it. The options are captured by
    // value because the caller's may be gone by then.
    Background* b = background.get();
    b->worker = std::thread([b, options] {
        if (options.beforeBackgroundOpen)
            options.beforeBackgroundOpen();
        // Loading the mixer and SDL's audio drivers holds the dynamic loader's lock that the
        // GL driver's first shader build takes too: the first frame goes first.
        FirstFrameGate::Wait(kFirstFrameWaitSeconds);
        b->opened = OpenDevice(options, b->lines);
        // SDL keeps per-thread records (its error text) that only its own threads free.
        SDL_TLSCleanup();
        // Stored last, since the main thread may read the other fields as soon as it sees this.
        b->done.store(true, std::memory_order_release);
    });
    s.background = std::move(background);
}

// Blocks until a pending opening is finished and adopted; with none pending it answers the current
// mode at once.
AudioMode AudioOutput::WaitUntilOpen() {
    Settle(true);
    return S().mode;
}

void AudioOutput::AwaitOpening(const std::shared_ptr<AudioClip>& clip) {
    if (Mode() == AudioMode::Opening)
        S().awaitingOpening.push_back(clip);
}

void AudioOutput::Close() {
    State& s = S();
    // A pending opening is adopted first, so that the device it reached is closed below like any
    // other.
    Settle(true);
    if (Mixing()) {
        // Playback is halted before the device closes, and the last two calls balance the Init and
        // SDL_InitSubSystem of TryOpen.
        Mixer().HaltChannel(-1);
        Mixer().HaltMusic();
        Mixer().CloseAudio();
        Mixer().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.mode = AudioMode::Closed;
    // A pause does not outlast the output: a caller that wants the next one paused must ask again
    // after opening it. The played record and the generation do survive.
    s.paused = false;
    s.awaitingOpening.clear();
    ResetChannels(DefaultChannels);
}

AudioMode AudioOutput::Mode() {
    Settle(false);
    return S().mode;
}

const char* AudioOutput::ModeName(AudioMode mode) {
    switch (mode) {
    case AudioMode::Closed:
        return "closed";
    case AudioMode::Opening:
        return "opening";
    case AudioMode::Device:
        return "device";
    case AudioMode::Dummy:
        return "dummy";
    case AudioMode::Silent:
        return "silent";
    }
    return "?";
}

bool AudioOutput::Mixing() {
    Settle(false);
    return S().mode == AudioMode::Device || S().mode == AudioMode::Dummy;
}

// Answers without settling; the number is fixed when an opening starts, not when it finishes.
uint64_t AudioOutput::Generation() {
    return S().generation;
}

void AudioOutput::SetPaused(bool paused) {
    // Kept even when nothing mixes, because plays started later look at this flag to begin paused.
    S().paused = paused;
    if (!Mixing())
        return;
    if (paused) {
        Mixer().Pause(-1);
        Mixer().PauseMusic();
    } else {
        Mixer().Resume(-1);
        Mixer().ResumeMusic();
    }
}

bool AudioOutput::Paused() {
    return S().paused;
}

namespace {

// A free mixing channel (adding channels when all are busy), or -1 with an error line.
int FreeChannel(const std::string& name) {
    State& s = S();
    int channel = Mixer().GroupAvailable(-1);
    if (channel < 0 && AudioOutput::ChannelCount() < AudioOutput::MaxMixChannels) {
        // Doubles the channels, for example from 16 to 32, up to the limit.
        const int count = std::min(AudioOutput::MaxMixChannels, AudioOutput::ChannelCount() * 2);
        Mixer().AllocateChannels(count);
        // Both vectors grow with the mixer, so the new channel numbers are valid indexes; existing
        // entries keep their values.
        s.owners.resize(count, nullptr);
        s.silentVolumes.resize(count, 1.0f);
        channel = Mixer().GroupAvailable(-1);
    }
    if (channel < 0)
        Log::Error("audio: no free channel for " + name);
    return channel;
}

} // namespace

// Plays a carrier chunk in an endless loop, so the channel stays busy until it is halted. Unlike
// PlayChunk it needs a mixing output: otherwise it answers -1 and records nothing.
int AudioOutput::PlayStreamChannel(Mix_Chunk* carrier, float volume, const void* owner,
                                   const std::string& name) {
    if (!Mixing() || !carrier)
        return -1;
    State& s = S();
    volume = Clamp01(volume);
    const int channel = FreeChannel(name);
    if (channel < 0)
        return -1;
    // Set before playing, so the first samples do not come out at the channel's previous volume.
    Mixer().Volume(channel, ToMix(volume));
    if (Mixer().PlayChannel(channel, carrier, -1) < 0) {
        Log::Error("audio: cannot play " + name + ": " + Mix_GetError());
        return -1;
    }
    // SetPaused reached only the channels playing at that time, so one started during a pause must
    // be paused by itself.
    if (s.paused)
        Mixer().Pause(channel);
    s.owners[channel] = owner;
    auto& played = s.played;
    played.push_back({name, channel, volume, false});
    while (played.size() > RecordLimit)
        played.pop_front();
    return channel;
}

int AudioOutput::PlayChunk(const AudioClip& clip, bool loop, float volume, const void* owner) {
    State& s = S();
    volume = Clamp01(volume);
    // Checked in all modes, so playing a stream on a channel is reported even when nothing can be
    // heard.
    if (clip.GetKind() != AudioClip::Kind::Sample) {
        Log::Error("audio: " + clip.Name() + " is a stream; it plays as music, not on a channel");
        return -1;
    }
    int channel = -1;
    if (Mixing()) {
        if (!clip.Mixable()) {
            Log::Error("audio: " + clip.Name() + " was not loaded for the open output");
            return -1;
        }
        channel = FreeChannel(clip.Name());
        if (channel < 0)
            return -1;
        Mixer().Volume(channel, ToMix(volume));
        if (Mixer().PlayChannel(channel, clip.chunk, loop ? -1 : 0) < 0) {
            Log::Error("audio: cannot play " + clip.Name() + ": " + Mix_GetError());
            return -1;
        }
        if (s.paused)
            Mixer().Pause(channel);
    } else {
        // Silent plays take the channels in turn: with 16 channels, 15 is followed by 0. A slot is
        // reused without asking whether its earlier sound would have ended.
        channel = s.nextSilentChannel;
        s.nextSilentChannel = (s.nextSilentChannel + 1) % ChannelCount();
        s.silentVolumes[channel] = volume;
    }
    s.owners[channel] = owner;
    Record(clip, channel, volume, loop);
    return channel;
}

int AudioOutput::ChannelCount() {
    return static_cast<int>(S().owners.size());
}

// False whenever nothing mixes, so a silent play looks finished at once.
bool AudioOutput::ChannelPlaying(int channel) {
    return Mixing() && ValidChannel(channel) && Mixer().Playing(channel) != 0;
}

// The owner stays after the sound ends or is halted, until another play takes the channel;
// ChannelPlaying tells whether it still sounds.
const void* AudioOutput::ChannelOwner(int channel) {
    return ValidChannel(channel) ? S().owners[channel] : nullptr;
}

void AudioOutput::SetChannelVolume(int channel, float volume) {
    if (!ValidChannel(channel))
        return;
    if (Mixing())
        Mixer().Volume(channel, ToMix(volume));
    else
        S().silentVolumes[channel] = Clamp01(volume);
}

float AudioOutput::ChannelVolume(int channel) {
    if (!ValidChannel(channel))
        return 0;
    // Passing -1 asks for the volume without changing it. The answer has the mixer's steps: 0.3
    // was stored as 38 and comes back as 38 / 128 = 0.296875.
    if (Mixing())
        return static_cast<float>(Mixer().Volume(channel, -1)) / MIX_MAX_VOLUME;
    return S().silentVolumes[channel];
}

void AudioOutput::HaltChannel(int channel) {
    if (Mixing() && ValidChannel(channel))
        Mixer().HaltChannel(channel);
}

bool AudioOutput::PlayMusic(const AudioClip& clip, bool loop, float volume, const void* owner) {
    State& s = S();
    volume = Clamp01(volume);
    if (clip.GetKind() != AudioClip::Kind::Stream) {
        Log::Error("audio: " + clip.Name() + " is a sample; it plays on a channel, not as music");
        return false;
    }
    if (Mixing()) {
        if (!clip.Mixable()) {
            Log::Error("audio: " + clip.Name() + " was not loaded for the open output");
            return false;
        }
        Mixer().VolumeMusic(ToMix(volume));
        if (Mixer().PlayMusic(clip.music, loop ? -1 : 0) != 0) {
            Log::Error("audio: cannot play " + clip.Name() + ": " + Mix_GetError());
            return false;
        }
        if (s.paused)
            Mixer().PauseMusic();
    }
    // Reached only when the music started or nothing mixes; a failed start leaves the previous
    // owner in place.
    s.musicOwner = owner;
    s.musicVolume = volume;
    // Channel -1 marks the play as music in the record.
    Record(clip, -1, volume, loop);
    return true;
}

bool AudioOutput::MusicPlaying() {
    return Mixing() && Mixer().PlayingMusic() != 0;
}

const void* AudioOutput::MusicOwner() {
    return S().musicOwner;
}

void AudioOutput::SetMusicVolume(float volume) {
    // Kept at full precision in all modes, so MusicVolume answers the clamped value and not the
    // mixer's rounded step.
    S().musicVolume = Clamp01(volume);
    if (Mixing())
        Mixer().VolumeMusic(ToMix(volume));
}

float AudioOutput::MusicVolume() {
    return S().musicVolume;
}

void AudioOutput::HaltMusic() {
    if (Mixing())
        Mixer().HaltMusic();
}

// Refers to the live record, oldest play first; later plays and ClearPlayed change what the caller
// sees.
const std::deque<AudioPlay>& AudioOutput::Played() {
    return S().played;
}

void AudioOutput::ClearPlayed() {
    S().played.clear();
}

} // namespace plat
