// Chooses the device's location source at start-up, from the command line first and then from
// settings/location.json:
//
//   --location LAT,LNG          a fixed position ("25.0478,121.517")
//   --location-track FILE       a recorded track (GPX or NMEA) replayed in real time
//   --location-gpsd [HOST:PORT] a real receiver through gpsd (default localhost:2947)
//   --location-off              the player has turned location off
//
// settings/location.json: "provider" ("fixed", "track", "gpsd" or "none"), "position",
// "trackFile" (relative to the content folder), "gpsdHost", "gpsdPort", "enabled" (false:
// turned off).
#pragma once

#include "platform/location/LocationTrack.h"

#include <optional>
#include <string>
#include <vector>

namespace ghostline {

struct LocationOptions {
    std::optional<std::string> fixedPosition;
    std::optional<std::string> trackFile;
    std::optional<plat::LocationTrack> track; // trackFile, read by ParseArgs
    std::optional<std::string> gpsd;          // "HOST:PORT", "HOST" or "" for the default
    bool turnedOff = false;
};

class LocationProviderSetup {
public:
    static constexpr const char* SettingsFileName = "location.json";

    // Takes the location options out of args; the other arguments go to `rest` in order.
    // False (with `error`) for a flag without its value, a position that is none, or a track
    // file that cannot be read as a track: a bad command line stops the game before it runs.
    static bool ParseArgs(const std::vector<std::string>& args, LocationOptions& options,
                          std::vector<std::string>& rest, std::string& error);
    // Installs the provider the options (or, where they say nothing, the settings) choose.
    // False (with `error`) when the chosen source cannot be used; the failing provider is
    // installed then, so that the game reports the location service as failed.
    static bool Install(const LocationOptions& options, std::string& error);
    // The settings' position ("LAT,LNG") when the last Install stood the player there because
    // the command line gave no position; empty otherwise. The phone tells the player once.
    static const std::string& DefaultPositionInUse();
};

} // namespace ghostline
