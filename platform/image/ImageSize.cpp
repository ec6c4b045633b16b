#include "platform/image/ImageSize.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace plat {

namespace {

uint32_t BigEndian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

std::optional<ImageSize> PngSize(std::ifstream& in) {
    // Signature, then the first chunk, which must be IHDR: length, type, width, height.
    std::array<uint8_t, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size()))
        return std::nullopt;
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (head[i] != signature[i])
            return std::nullopt;
    if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R')
        return std::nullopt;
    uint32_t w = BigEndian(&head[16], 4), h = BigEndian(&head[20], 4);
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff)
        return std::nullopt;
    return ImageSize{int(w), int(h)};
}

bool IsFrameMarker(uint8_t m) {
    // SOF0 to SOF15, except DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

std::optional<ImageSize> JpegSize(std::ifstream& in) {
    uint8_t soi[2];
    if (!in.read(reinterpret_cast<char*>(soi), 2) || soi[0] != 0xFF || soi[1] != 0xD8)
        return std::nullopt;
    // Walk the segments up to the frame header; each names its own length.
    for (int segments = 0; segments < 4096; ++segments) {
        int c = in.get();
        if (c != 0xFF)
            return std::nullopt;
        while (c == 0xFF) // fill bytes
            c = in.get();
        if (c == EOF)
            return std::nullopt;
        const uint8_t marker = uint8_t(c);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // end of image or scan data before any frame header
        uint8_t len[2];
        if (!in.read(reinterpret_cast<char*>(len), 2))
            return std::nullopt;
        const uint32_t length = BigEndian(len, 2);
        if (length < 2)
            return std::nullopt;
        if (IsFrameMarker(marker)) {
            uint8_t frame[5]; // precision, height, width
            if (length < 7 || !in.read(reinterpret_cast<char*>(frame), 5))
                return std::nullopt;
            uint32_t h = BigEndian(&frame[1], 2), w = BigEndian(&frame[3], 2);
            if (w == 0 || h == 0)
                return std::nullopt;
            return ImageSize{int(w), int(h)};
        }
        in.seekg(length - 2, std::ios::cur);
        if (!in)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageSize> ReadImageSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    int first = in.peek();
    if (first == 0x89)
        return PngSize(in);
    if (first == 0xFF)
        return JpegSize(in);
    return std::nullopt;
}

} // namespace plat
