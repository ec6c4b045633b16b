#include "platform/camera/CameraSource.h"

#include "platform/camera/PictureCamera.h"
#include "platform/camera/V4l2Camera.h"
#include "platform/camera/VideoFileCamera.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace plat {

namespace {

std::string& StandIn() {
    static std::string path;
    return path;
}

std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The cast to unsigned char matters: std::tolower is undefined for negative char values.
    // "Card.PNG" gives ".png".
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

} // namespace

void SetCameraStandIn(const std::string& path) {
    StandIn() = path;
}
const std::string& CameraStandIn() {
    return StandIn();
}

std::string FindCaptureDevice() {
    // Devices are numbered as they were plugged in; metadata nodes of a camera come after
    // its capture node and are skipped by the capture check.
    for (int i = 0; i < 64; ++i) {
        std::string device = "/dev/video" + std::to_string(i);
        // The error_code overload reports a failed check through ec instead of throwing, so the
        // scan goes on to the next number.
        std::error_code ec;
        if (std::filesystem::exists(device, ec) && V4l2Camera::CanCapture(device))
            return device;
    }
    return "";
}

std::unique_ptr<CameraSource> OpenCamera(const std::string& what, const CameraOptions& options) {
    std::error_code ec;
    if (what.empty() || !std::filesystem::exists(what, ec)) {
        Log::Error("Camera: " + (what.empty() ? std::string("no device or file named")
                                              : what + " does not exist"));
        return nullptr;
    }
    // Folder and device node are tested before the extension, so a folder named "cards.png" still
    // opens as a folder. A folder without pictures gives a source that starts out Failed, not
    // null.
    if (std::filesystem::is_directory(what, ec))
        return std::make_unique<PictureCamera>(what, PictureCamera::PicturesIn(what), options);
    if (std::filesystem::is_character_file(what, ec))
        return std::make_unique<V4l2Camera>(what, options);
    std::string ext = LowerExtension(what);
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg")
        return std::make_unique<PictureCamera>(what, std::vector<std::string>{what}, options);
    return std::make_unique<VideoFileCamera>(what);
}

std::unique_ptr<CameraSource> OpenDefaultCamera(const CameraOptions& options) {
    if (!CameraStandIn().empty())
        return OpenCamera(CameraStandIn(), options);
    std::string device = FindCaptureDevice();
    if (device.empty())
        return nullptr;
    return OpenCamera(device, options);
}

} // namespace plat
