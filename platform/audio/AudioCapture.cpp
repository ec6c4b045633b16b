/*
 * Records mono float samples from an SDL capture device into a clip of fixed length. Start opens
 * the device and allocates the clip, Poll must then be called regularly to move queued samples
 * into it, and Stop drains the queue and closes the device. Each successful AudioUp is paired with
 * one SDL_QuitSubSystem, at once in the device queries and in Stop for a recording.
 */
#include "platform/audio/AudioCapture.h"

#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"

#include <SDL.h>

#include <algorithm>

namespace plat {

namespace {

// SDL's audio subsystem is reference counted: each user brings it up and takes it down.
bool AudioUp() {
    // The output's background opening brings SDL's audio up on its worker: not both at once.
    AudioOutput::WaitUntilOpen();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("audio capture: no audio: ") + SDL_GetError());
        return false;
    }
    return true;
}

} // namespace

AudioCapture::AudioCapture() = default;

AudioCapture::~AudioCapture() {
    Stop();
}

std::vector<std::string> AudioCapture::DeviceNames() {
    std::vector<std::string> names;
    if (!AudioUp())
        return names;
    int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 1))
            names.emplace_back(name);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

int AudioCapture::MaxSampleRate(const std::string& device) {
    if (!AudioUp())
        return 0;
    int rate = 0;
    int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        SDL_AudioSpec spec{};
        // A device whose spec cannot be read is passed over, leaving the rate at 0 unless a later
        // one of the same name answers.
        if (name && device == name && SDL_GetAudioDeviceSpec(i, 1, &spec) == 0) {
            rate = spec.freq;
            break;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return rate;
}

bool AudioCapture::Start(const std::string& device, int sampleRate, int seconds) {
    // Any earlier recording ends here, even if the arguments are then refused; its clip is
    // replaced only once the new device is open.
    Stop();
    if (sampleRate <= 0 || seconds <= 0) {
        Log::Error("audio capture: a recording needs a rate and a length");
        return false;
    }
    if (!AudioUp())
        return false;
    subsystemUp = true;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    // No callback: samples queue up for SDL_DequeueAudio. SDL converts whatever the device
    // gives to the format asked for.
    deviceId = SDL_OpenAudioDevice(device.c_str(), 1, &want, nullptr, 0);
    if (deviceId == 0) {
        Log::Error("audio capture: " + device + " cannot be opened: " + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
        return false;
    }
    // The full length is allocated up front: 16000 Hz for 5 seconds gives 80000 samples.
    // Multiplying as size_t avoids int overflow.
    clip = PcmClip{sampleRate, 1, std::vector<float>(size_t(sampleRate) * size_t(seconds), 0.f)};
    captured = 0;
    // SDL opens devices paused, so capture begins here, after the clip is ready.
    SDL_PauseAudioDevice(deviceId, 0);
    return true;
}

void AudioCapture::Poll() {
    if (!deviceId)
        return;
    while (captured < clip.samples.size()) {
        size_t room = (clip.samples.size() - captured) * sizeof(float);
        // One request is capped at 1 << 20 bytes (262144 floats), which fits Uint32 however long
        // the clip is; the loop fetches the rest.
        Uint32 got = SDL_DequeueAudio(deviceId, clip.samples.data() + captured,
                                      Uint32(std::min<size_t>(room, 1u << 20)));
        if (got == 0)
            break;
        captured += got / sizeof(float);
    }
}

void AudioCapture::Stop() {
    if (deviceId) {
        // Closing the device discards its queue, so the last samples are taken first.
        Poll();
        SDL_CloseAudioDevice(deviceId);
        deviceId = 0;
    }
    if (subsystemUp) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
    }
}

} // namespace plat
