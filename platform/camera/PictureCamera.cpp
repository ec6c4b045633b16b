/*
 * Serves still pictures as if a camera were delivering them. Poll loads the first file on its
 * first call, then runs two clocks: one for repeating the current picture, one for moving to the
 * next file. A stored problem stops it for good, since nothing clears it.
 */
#include "platform/camera/PictureCamera.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace plat {

namespace {

bool IsPictureName(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

} // namespace

PictureCamera::PictureCamera(std::string w, std::vector<std::string> f, const CameraOptions& o)
    : what(std::move(w)), files(std::move(f)), options(o) {
    if (files.empty())
        problem = "no pictures in " + what;
}

std::vector<std::string> PictureCamera::PicturesIn(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && IsPictureName(entry.path()))
            found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

bool PictureCamera::Show(size_t index) {
    current = index;
    std::optional<Image> image = LoadImageFile(files[index]);
    if (!image) {
        problem = "cannot read " + files[index];
        return false;
    }
    picture = std::move(*image);
    return true;
}

bool PictureCamera::Poll(double unscaledDelta) {
    if (!problem.empty())
        return false;
    bool due = false;
    if (!loaded) {
        loaded = true;
        if (!Show(0))
            return false;
        due = true;
    } else {
        sinceFrame += unscaledDelta;
        sincePicture += unscaledDelta;
        if (files.size() > 1 && sincePicture >= options.secondsPerPicture) {
            sincePicture = 0;
            if (!Show((current + 1) % files.size()))
                return false;
            due = true;
        }
        // With pictureRate 15 the period is about 0.067 s: polls of 0.02 s add up to 0.08 on the
        // fourth, which delivers. A rate of 0 or less turns repeats off, and only a change of file
        // delivers a picture.
        double period = options.pictureRate > 0 ? 1 / options.pictureRate : 0;
        if (period > 0 && sinceFrame >= period)
            due = true;
    }
    if (!due)
        return false;
    sinceFrame = 0;
    // Copied, not moved, because the same picture is delivered again at the next period.
    latest = picture;
    ++frames;
    return true;
}

} // namespace plat
