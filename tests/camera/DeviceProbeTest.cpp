// Where the gallery looks for the player's pictures, and what the permission request is told.
#include "platform/device/DeviceProbe.h"
#include "platform/camera/CameraSource.h"
#include "platform/location/FixedLocationProvider.h"
#include "platform/location/LocationProvider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Puts one environment variable back when the scope ends, on an early return too, since the
// environment is shared by the whole process.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name(name) {
        if (const char* v = std::getenv(name))
            old = v;
    }
    ~EnvGuard() {
        if (old)
            ::setenv(name, old->c_str(), 1);
        else
            ::unsetenv(name);
    }
    void Set(const std::string& v) { ::setenv(name, v.c_str(), 1); }
    void Unset() { ::unsetenv(name); }

private:
    // Kept as a pointer, so the name must outlive the guard; the tests pass literals.
    const char* name;
    // No value means the variable was not set, which differs from set to an empty text. The text
    // is copied because a later setenv may overwrite what getenv returned.
    std::optional<std::string> old;
};

TEST(DeviceProbe, PicturesFolderFollowsTheXdgRules) {
    fs::path home = fs::temp_directory_path() / ("probe_home_" + std::to_string(::getpid()));
    fs::create_directories(home / "config");
    EnvGuard pictures("XDG_PICTURES_DIR"), config("XDG_CONFIG_HOME"), homeVar("HOME");
    homeVar.Set(home.string());
    // Leads the lookup away from the user's real user-dirs.dirs.
    config.Set((home / "config").string());

    pictures.Unset();
    EXPECT_EQ(plat::PicturesFolder(), home.string() + "/Pictures") << "no user-dirs.dirs";

    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. The right line has to be found after a comment and the desktop entry, and $HOME
    // replaced by its value.
    std::ofstream(home / "config/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(plat::PicturesFolder(), home.string() + "/Bilder");

    pictures.Set("/srv/photos");
    EXPECT_EQ(plat::PicturesFolder(), "/srv/photos") << "the variable wins";
    fs::remove_all(home);
}

TEST(DeviceProbe, ReportsTheStandInCameraTheLocationSourceAndThePicturesFolder) {
    fs::path dir = fs::temp_directory_path() / ("probe_" + std::to_string(::getpid()));
    fs::create_directories(dir / "pics");
    // One letter is no video, yet the probe reports a camera: the file has to exist, not to
    // decode.
    std::ofstream(dir / "cam.mp4") << "x";
    EnvGuard pictures("XDG_PICTURES_DIR");

    pictures.Set((dir / "absent").string());
    plat::SetCameraStandIn((dir / "cam.mp4").string());
    plat::LocationProvider::Install(nullptr);
    plat::DeviceProbeResult none = plat::ProbeDevices();
    EXPECT_TRUE(none.camera);
    EXPECT_EQ(none.cameraName, (dir / "cam.mp4").string());
    EXPECT_FALSE(none.location);
    EXPECT_FALSE(none.pictures);

    pictures.Set((dir / "pics").string());
    plat::SetCameraStandIn((dir / "gone.mp4").string());
    plat::LocationProvider::Install(std::make_shared<plat::FixedLocationProvider>(25.0, 121.5));
    plat::DeviceProbeResult all = plat::ProbeDevices();
    EXPECT_FALSE(all.camera) << "a stand-in that is missing is no camera";
    EXPECT_TRUE(all.location);
    EXPECT_TRUE(all.pictures);
    EXPECT_EQ(all.picturesFolder, (dir / "pics").string());

    plat::SetCameraStandIn("");
    plat::LocationProvider::Install(nullptr);
    fs::remove_all(dir);
}

} // namespace
