// Recorded clips as WAV bytes (16-bit PCM, a 44-byte header) for speech recognition.
//
// Samples are converted by v * 32767 truncated towards zero, so 0.5 gives 16383 and -1 gives
// -32767 (a general-purpose encoder would round). Values outside [-1, 1] are clipped to it
// first, and a NaN is silence.
#pragma once

#include "platform/audio/AudioCapture.h"

#include <cstdint>
#include <vector>

namespace ghostline {

class EncoderUtility {
public:
    static constexpr int HeaderSize = 44;

    // The WAV bytes of the clip; with inMono, one channel: each frame's mean.
    static std::vector<uint8_t> EncodeToWAV(const plat::PcmClip& clip, bool inMono);
    // One value per frame, the mean of its channels.
    static std::vector<float> StereoToMono(const std::vector<float>& samples, int channels);
    // Writes the 44-byte header at the start of the stream (growing it when shorter) for
    // `frames` frames of `channels` channels at the clip's rate.
    static void WriteWAVHeader(std::vector<uint8_t>& stream, const plat::PcmClip& clip,
                               int channels, size_t frames);
    static int16_t ToPcm16(float value);
};

} // namespace ghostline
