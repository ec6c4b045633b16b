// Sound made while it plays (a video's soundtrack): 16-bit samples pushed by a producer on any
// thread, played on a mixing channel of the audio output, and a clock of how much has been
// heard, which the video's pictures follow.
//
// The channel loops a buffer of silence and a channel effect replaces it with the pushed
// samples; when none are waiting the effect plays silence and the clock stands still, so a
// producer that falls behind holds the pictures back instead of letting them run ahead.
//
// Start, Pause, Stop and the clock belong to the main thread; Push and Buffered may be called
// from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class AudioStream {
public:
    // The output's format: sample rate and interleaved channels. Rate() is 0 when the output
    // does not mix (closed, silent): such a stream never plays and its clock never moves.
    AudioStream();
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    int Rate() const { return rate; }
    int Channels() const { return channels; }

    // Appends interleaved frames (frames * Channels() samples).
    void Push(const int16_t* samples, size_t frames);
    // Frames pushed and not yet played.
    size_t Buffered() const;

    // Starts playing (what was pushed so far first) on a free channel; false when the output
    // does not mix. A started stream stays on its channel.
    bool Start(float volume, const void* owner, const std::string& name);
    void SetPaused(bool paused);
    void SetVolume(float volume);
    // Stops the channel and drops what is buffered; the clock keeps its value.
    void Stop();
    bool Started() const { return channel >= 0; }

    // Seconds of pushed sound played so far, between two mixer calls advanced by the time
    // since the last one (so it moves smoothly rather than in mixing-buffer steps).
    double PlayedSeconds() const;

    struct Shared;

private:
    int rate = 0;
    int channels = 0;
    int channel = -1;
    bool paused = false;
    std::shared_ptr<Shared> shared;
};

} // namespace plat
