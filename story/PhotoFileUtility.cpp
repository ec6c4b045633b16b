/*
 * Turns a photo path into a decoded picture in steps of rising cost: the file's length on disk,
 * the dimensions read from it, the full decode, and last the scaling. The first step that fails
 * fills the error text and returns nothing, so each later step can rely on the earlier limits.
 */
#include "story/PhotoFileUtility.h"

#include "platform/image/ImageSize.h"
#include "services/ImageUtility.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ghostline {

// A maxSide of 0 or less means no limit. 4000x3000 with a limit of 1000 gives scale 0.25 and so
// 1000x750.
std::pair<int, int> PhotoFileUtility::FittedSize(int width, int height, int maxSide) {
    const int longest = std::max(width, height);
    if (maxSide <= 0 || longest <= maxSide)
        return {width, height};
    const double scale = double(maxSide) / longest;
    // A very narrow picture could round to nothing: 5000x2 at limit 1000 gives a height of 0.4,
    // raised here from 0 to 1.
    return {std::max(1, int(std::lround(width * scale))),
            std::max(1, int(std::lround(height * scale)))};
}

std::optional<plat::Image> PhotoFileUtility::Load(const std::string& path, int maxSide,
                                                  std::string& error) {
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path + ": " + ec.message();
        return std::nullopt;
    }
    if (bytes > MaxFileBytes) {
        error = path + " is too large (" + std::to_string(bytes) + " bytes)";
        return std::nullopt;
    }
    auto size = plat::ReadImageSize(path);
    if (!size) {
        error = path + " is no PNG or JPEG picture";
        return std::nullopt;
    }
    // The side limit alone is not enough: 16384x16384 passes it but has four times MaxPixels.
    if (size->width > MaxSide || size->height > MaxSide ||
        int64_t(size->width) * size->height > MaxPixels) {
        error = path + " is too large (" + std::to_string(size->width) + "x" +
                std::to_string(size->height) + " pixels)";
        return std::nullopt;
    }
    auto image = plat::LoadImageFile(path);
    if (!image || image->Empty()) {
        error = path + " cannot be decoded as a picture";
        return std::nullopt;
    }
    auto [w, h] = FittedSize(image->width, image->height, maxSide);
    if (w != image->width || h != image->height)
        *image = ImageUtility::ResizeBilinear(*image, w, h);
    return image;
}

} // namespace ghostline
