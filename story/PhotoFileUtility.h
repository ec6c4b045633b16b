// Reads a photo file that the gallery or the camera handed over, as the photo tasks use it:
// a PNG or JPEG, its longest side scaled down to a limit. Files that are no picture, or too
// large to hold in memory, are refused before they are decoded.
#pragma once

#include "platform/image/Image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ghostline {

class PhotoFileUtility {
public:
    static constexpr uintmax_t MaxFileBytes = 64ull << 20; // a camera's largest JPEG, with room
    static constexpr int MaxSide = 16384;
    static constexpr int64_t MaxPixels = 64ll << 20; // 64 megapixels, 256 MB decoded

    // The picture, scaled so that its longest side is at most maxSide (never enlarged);
    // empty with `error` saying why it cannot be used.
    static std::optional<plat::Image> Load(const std::string& path, int maxSide,
                                           std::string& error);
    // The size that keeps the aspect ratio with the longest side at most maxSide.
    static std::pair<int, int> FittedSize(int width, int height, int maxSide);
};

} // namespace ghostline
