#include "platform/audio/AudioStream.h"

#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"

#include "platform/audio/MixerLibrary.h"
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

namespace plat {

using SteadyClock = std::chrono::steady_clock;

struct AudioStream::Shared {
    mutable std::mutex mutex;
    std::deque<int16_t> samples;
    int channels = 2;
    int rate = 44100;
    // Written by the mixer thread under the mutex.
    uint64_t framesPlayed = 0;
    uint64_t lastTaken = 0; // frames of the latest mixer call
    SteadyClock::time_point lastMix{};
    bool mixed = false;
    // The silence the channel loops.
    std::vector<uint8_t> silence;
    Mix_Chunk carrier{};
};

namespace {

// Runs on the mixer's thread for every buffer of the channel.
void FillFromStream(int, void* stream, int length, void* user) {
    auto* shared = static_cast<AudioStream::Shared*>(user);
    auto* out = static_cast<int16_t*>(stream);
    const size_t wanted = size_t(length) / sizeof(int16_t);
    std::lock_guard lock(shared->mutex);
    const size_t channels = size_t(shared->channels);
    const size_t available = shared->samples.size() / channels * channels;
    const size_t taken = std::min(wanted / channels * channels, available);
    std::copy_n(shared->samples.begin(), taken, out);
    shared->samples.erase(shared->samples.begin(), shared->samples.begin() + long(taken));
    std::fill(out + taken, out + wanted, int16_t(0));
    shared->framesPlayed += taken / channels;
    shared->lastTaken = taken / channels;
    shared->lastMix = SteadyClock::now();
    shared->mixed = taken > 0;
}

} // namespace

AudioStream::AudioStream() : shared(std::make_shared<Shared>()) {
    int frequency = 0, count = 0;
    Uint16 format = 0;
    if (!AudioOutput::Mixing() || Mixer().QuerySpec(&frequency, &format, &count) == 0)
        return;
    if (format != AUDIO_S16SYS) {
        Log::Warning("audio: the output's sample format is not 16-bit; video sound is muted");
        return;
    }
    rate = frequency;
    channels = count;
    shared->rate = rate;
    shared->channels = channels;
    // A quarter second of silence: long enough that the loop restarts rarely.
    shared->silence.assign(size_t(rate / 4) * size_t(channels) * sizeof(int16_t), 0);
    shared->carrier.allocated = 0;
    shared->carrier.abuf = shared->silence.data();
    shared->carrier.alen = Uint32(shared->silence.size());
    shared->carrier.volume = MIX_MAX_VOLUME;
}

AudioStream::~AudioStream() {
    Stop();
}

void AudioStream::Push(const int16_t* samples, size_t frames) {
    std::lock_guard lock(shared->mutex);
    shared->samples.insert(shared->samples.end(), samples,
                           samples + frames * size_t(shared->channels));
}

size_t AudioStream::Buffered() const {
    std::lock_guard lock(shared->mutex);
    return shared->samples.size() / size_t(shared->channels);
}

bool AudioStream::Start(float volume, const void* owner, const std::string& name) {
    if (rate == 0 || !AudioOutput::Mixing() || channel >= 0)
        return channel >= 0;
    // What was pushed before the start is kept: it is the beginning of the sound.
    channel = AudioOutput::PlayStreamChannel(&shared->carrier, volume, owner, name);
    if (channel < 0)
        return false;
    if (!Mixer().RegisterEffect(channel, FillFromStream, nullptr, shared.get())) {
        Log::Error(std::string("audio: cannot stream sound on a channel: ") + Mix_GetError());
        AudioOutput::HaltChannel(channel);
        channel = -1;
        return false;
    }
    if (paused)
        Mixer().Pause(channel);
    return true;
}

void AudioStream::SetPaused(bool on) {
    paused = on;
    if (channel < 0)
        return;
    if (on)
        Mixer().Pause(channel);
    else if (!AudioOutput::Paused())
        Mixer().Resume(channel);
    std::lock_guard lock(shared->mutex);
    shared->mixed = false; // no running on from the last mix while paused
}

void AudioStream::SetVolume(float volume) {
    if (channel >= 0)
        AudioOutput::SetChannelVolume(channel, volume);
}

void AudioStream::Stop() {
    if (channel >= 0 && AudioOutput::Mixing()) {
        // Halting runs under the mixer's lock: no effect call follows it.
        Mixer().UnregisterEffect(channel, FillFromStream);
        Mixer().HaltChannel(channel);
    }
    channel = -1;
    std::lock_guard lock(shared->mutex);
    shared->samples.clear();
    shared->mixed = false;
}

double AudioStream::PlayedSeconds() const {
    if (rate == 0)
        return 0;
    std::lock_guard lock(shared->mutex);
    // The last buffer handed to the mixer starts to be heard about when it is handed over:
    // count it from then, at most its own length.
    double seconds = double(shared->framesPlayed - shared->lastTaken) / rate;
    double last = double(shared->lastTaken) / rate;
    if (shared->mixed && !paused && !AudioOutput::Paused()) {
        const double since =
            std::chrono::duration<double>(SteadyClock::now() - shared->lastMix).count();
        seconds += std::min(since, last);
    } else {
        seconds += last;
    }
    return seconds;
}

} // namespace plat
