// Recording from a capture device (a microphone) through SDL's audio capture.
//
// Samples are queued by SDL and taken on the main thread by Poll, so no callback runs on
// SDL's audio thread. A recording has a fixed length: the clip is that long from the start
// (silence where nothing was captured yet) and fills as Poll takes the queued samples.
// With SDL_AUDIODRIVER=disk the device reads the raw samples of SDL_DISKAUDIOFILEIN in real
// time, which is how tests feed a recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Samples in [-1, 1], interleaved by channel.
struct PcmClip {
    int sampleRate = 0;
    int channels = 1;
    std::vector<float> samples;

    size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

class AudioCapture {
public:
    AudioCapture();
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // The capture devices SDL's driver reports; empty without audio or without a device.
    static std::vector<std::string> DeviceNames();
    // The device's preferred rate, taken as its highest; 0 when it does not say.
    static int MaxSampleRate(const std::string& device);

    // Opens the device (mono, 32-bit float) and starts a recording of `seconds` seconds at
    // `sampleRate`. False, with an error line, when the device cannot be opened.
    bool Start(const std::string& device, int sampleRate, int seconds);
    // Moves what SDL has queued into the clip; returns once the clip is full or the queue empty.
    void Poll();
    // Ends the device's recording; the clip keeps what was captured.
    void Stop();

    bool IsRecording() const { return deviceId != 0; }
    const PcmClip& Clip() const { return clip; }
    // Sample frames captured so far.
    size_t CapturedFrames() const { return captured; }

private:
    uint32_t deviceId = 0;
    bool subsystemUp = false;
    PcmClip clip;
    size_t captured = 0;
};

} // namespace plat
