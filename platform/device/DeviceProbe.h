// What the desktop offers in place of a phone's runtime permissions: whether there is a camera
// (a capture device, or a file standing in as one), a location source, and the pictures
// folder the gallery reads. A quick look, no streaming: the permission request shows it and
// asks the player in-app.
#pragma once

#include <string>

namespace plat {

struct DeviceProbeResult {
    bool camera = false;
    std::string cameraName; // "/dev/video0", the stand-in's path, or ""
    bool location = false;  // a location provider is installed
    bool pictures = false;  // the pictures folder exists
    std::string picturesFolder;
};

DeviceProbeResult ProbeDevices();

// The XDG pictures folder: $XDG_PICTURES_DIR, else the entry of user-dirs.dirs in the XDG
// config folder, else ~/Pictures. The path whether or not it exists.
std::string PicturesFolder();

} // namespace plat
