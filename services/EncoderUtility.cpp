/*
 * Turns float samples into a complete WAV file in memory. EncodeToWAV settles the channel and
 * frame counts, mixes down through StereoToMono if asked, has WriteWAVHeader fill the first 44
 * bytes and then writes the samples behind them. The functions share no state, and the header must
 * get the same counts that sized the buffer.
 */
#include "services/EncoderUtility.h"

#include <cmath>
#include <cstring>

namespace ghostline {

namespace {

// Stores the low byte first whatever the byte order of the machine, as WAV requires: 0x1234
// becomes 34 12.
void Put16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v & 0xff);
    at[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t((v >> (8 * i)) & 0xff);
}

} // namespace

int16_t EncoderUtility::ToPcm16(float value) {
    // NaN is caught first because both comparisons below are false for it and would let it through
    // to the integer cast.
    if (std::isnan(value))
        return 0;
    double v = value > 1.f ? 1.0 : value < -1.f ? -1.0 : double(value);
    return int16_t(std::trunc(v * 32767.0));
}

std::vector<float> EncoderUtility::StereoToMono(const std::vector<float>& samples, int channels) {
    if (channels <= 1)
        return samples;
    // The division drops an incomplete last frame: 7 samples in 2 channels give 3 values.
    std::vector<float> mono(samples.size() / size_t(channels));
    for (size_t f = 0; f < mono.size(); ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += samples[f * size_t(channels) + size_t(c)];
        mono[f] = float(sum / channels);
    }
    return mono;
}

void EncoderUtility::WriteWAVHeader(std::vector<uint8_t>& stream, const plat::PcmClip& clip,
                                    int channels, size_t frames) {
    if (stream.size() < size_t(HeaderSize))
        stream.resize(HeaderSize);
    uint8_t* h = stream.data();
    uint32_t dataSize = uint32_t(size_t(channels) * 2 * frames);
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so it is 44 - 8 = 36 plus the data. 100 mono
    // frames give 200 data bytes and 236 here.
    Put32(h + 4, 36 + dataSize);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, uint16_t(channels));
    Put32(h + 24, uint32_t(clip.sampleRate));
    Put32(h + 28, uint32_t(channels * 2 * clip.sampleRate));
    Put16(h + 32, uint16_t(channels * 2));
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataSize);
}

std::vector<uint8_t> EncoderUtility::EncodeToWAV(const plat::PcmClip& clip, bool inMono) {
    int channels = clip.channels > 0 ? clip.channels : 1;
    size_t frames = clip.samples.size() / size_t(channels);
    std::vector<float> mono;
    const std::vector<float>* samples = &clip.samples;
    // The frame count stays valid after mixing, since mono holds one value per frame; only the
    // channel count changes.
    if (inMono && channels > 1) {
        mono = StereoToMono(clip.samples, channels);
        samples = &mono;
        channels = 1;
    }
    size_t values = frames * size_t(channels); // whole frames only
    std::vector<uint8_t> stream(HeaderSize + values * 2);
    WriteWAVHeader(stream, clip, channels, frames);
    uint8_t* out = stream.data() + HeaderSize;
    for (size_t i = 0; i < values; ++i)
        Put16(out + 2 * i, uint16_t(ToPcm16((*samples)[i])));
    return stream;
}

} // namespace ghostline
