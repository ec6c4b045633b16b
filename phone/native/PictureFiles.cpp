/*
 * Finds picture files and loads them at a limited size. InFolder chooses by extension and never
 * decodes, so a listed file may still fail in Load, which returns nothing in that case and
 * otherwise passes the picture through FitLongestSide.
 */
#include "phone/native/PictureFiles.h"

#include "platform/core/Log.h"
#include "services/ImageUtility.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace ghostline {

plat::Image PictureFiles::FitLongestSide(const plat::Image& image, int maxSide) {
    int longest = std::max(image.width, image.height);
    if (image.Empty() || maxSide <= 0 || longest <= maxSide)
        return image;
    // One factor serves both sides: 4000 x 3000 limited to 1024 gives 0.256 and so 1024 x 768. A
    // very thin picture could round to 0, hence the minimum of 1.
    double f = double(maxSide) / longest;
    int w = std::max(1, int(std::lround(image.width * f)));
    int h = std::max(1, int(std::lround(image.height * f)));
    return ImageUtility::ResizeBilinear(image, w, h);
}

std::optional<plat::Image> PictureFiles::Load(const std::string& path, int maxSide) {
    std::optional<plat::Image> image = plat::LoadImageFile(path);
    if (!image || image->Empty()) {
        plat::Log::Error("PictureFiles: cannot read the picture " + path);
        return std::nullopt;
    }
    return FitLongestSide(*image, maxSide);
}

std::vector<std::string> PictureFiles::InFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    struct Found {
        fs::file_time_type time;
        std::string path;
    };
    std::vector<Found> found;
    std::error_code ec;
    // With the error code a missing folder gives an empty range instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (!entry.is_regular_file(ec) || (ext != ".png" && ext != ".jpg" && ext != ".jpeg"))
            continue;
        found.push_back({entry.last_write_time(ec), entry.path().string()});
    }
    // Directory order is unspecified; the path settles equal times, so the list comes out the same
    // each time.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.time != b.time ? a.time > b.time : a.path < b.path;
    });
    std::vector<std::string> paths;
    for (Found& f : found)
        paths.push_back(std::move(f.path));
    return paths;
}

} // namespace ghostline
