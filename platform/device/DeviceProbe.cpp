/*
 * Finds out which of camera, location source and pictures folder this desktop has. ProbeDevices
 * fills one result from the camera and location code and from PicturesFolder, which tries the
 * environment, then the user's folder settings, then a default under the home folder.
 */
#include "platform/device/DeviceProbe.h"

#include "platform/camera/CameraSource.h"
#include "platform/location/LocationProvider.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace plat {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// `XDG_PICTURES_DIR="$HOME/Pictures"` in user-dirs.dirs; "$HOME" is the only variable the
// file may use.
std::string FromUserDirs(const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        // Only a line that starts with the key counts, so commented or indented ones are passed
        // over. The first match decides, even with an empty value, which sends the caller on to
        // its default.
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Works only once the quotes are gone: with a home of "/home/player", "$HOME/Pictures"
        // becomes "/home/player/Pictures".
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        return value;
    }
    return "";
}

} // namespace

std::string PicturesFolder() {
    std::string folder = Env("XDG_PICTURES_DIR");
    if (!folder.empty())
        return folder;
    std::string home = Env("HOME");
    folder = FromUserDirs(home);
    if (!folder.empty())
        return folder;
    return home + "/Pictures";
}

DeviceProbeResult ProbeDevices() {
    DeviceProbeResult result;
    result.cameraName = CameraStandIn();
    if (result.cameraName.empty())
        result.cameraName = FindCaptureDevice();
    std::error_code ec;
    // A name whose path does not exist stays in the result with camera false.
    result.camera = !result.cameraName.empty() && std::filesystem::exists(result.cameraName, ec);
    result.location = LocationProvider::IsInstalled();
    result.picturesFolder = PicturesFolder();
    result.pictures = std::filesystem::is_directory(result.picturesFolder, ec);
    return result;
}

} // namespace plat
