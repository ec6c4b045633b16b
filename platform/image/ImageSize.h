// The size a PNG or JPEG file declares in its header, read without decoding the pixels: lets
// a caller refuse a picture that would not fit in memory before it is loaded.
#pragma once

#include <optional>
#include <string>

namespace plat {

struct ImageSize {
    int width = 0;
    int height = 0;
};

// Empty when the file cannot be read or is neither a PNG nor a JPEG with a frame header.
std::optional<ImageSize> ReadImageSize(const std::string& path);

} // namespace plat
