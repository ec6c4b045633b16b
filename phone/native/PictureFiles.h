// Pictures as the native-service pages hand them on: loaded with their longest side limited
// (a camera or a phone gallery gives pictures far larger than the game keeps), and the picture
// files a folder offers to the gallery.
#pragma once

#include "platform/image/Image.h"

#include <optional>
#include <string>
#include <vector>

namespace ghostline {

class PictureFiles {
public:
    // The longest side, in pixels, of a picture taken or picked.
    static constexpr int maxImageSize = 1024;

    // The picture scaled down (never up) so that its longest side is at most `maxSide`.
    static plat::Image FitLongestSide(const plat::Image& image, int maxSide = maxImageSize);
    // The file loaded and fitted; empty (logged) when it cannot be read.
    static std::optional<plat::Image> Load(const std::string& path, int maxSide = maxImageSize);
    // PNG and JPEG files directly in the folder, newest first (then by name); none when the
    // folder is missing.
    static std::vector<std::string> InFolder(const std::string& folder);
};

} // namespace ghostline
