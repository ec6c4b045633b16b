// The command line of `ghostline-story simulate`.
#pragma once

#include "platform/time/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ghostline::story {

struct SimulateOptions {
    std::string contentDir; // empty: the game's built-in content
    plat::DateTime start = plat::DateTime::FromFields(2026, 12, 24, 20, 0, 0);
    double durationSeconds = 86400;
    std::string dataDir;           // empty: a fresh temporary folder, removed at the end
    double readAfterSeconds = 300; // the player opens a chat this long after its first unread
    double staySeconds = 30;       // and leaves it once nothing has happened there for this long
    std::string choices = "first";
    uint64_t seed = 1;       // the forum's random comment trickle
    std::string language;    // a language code or name; empty: the content's default
    bool fastForward = true; // false: every frame is stepped (to check the fast-forward)
    // The real world: the player's position ("LAT,LNG") or a recorded track (GPX or NMEA),
    // the game's own places and photo-analysis services, and the picture the player gives
    // whenever a photo task asks for one. Without them the places and photo tasks fail as
    // they do on a phone without location or camera.
    std::optional<std::string> location;
    std::optional<std::string> locationTrack;
    bool offlineServices = false;
    std::optional<std::string> photo;
    // The picture picked from the gallery (the face photo, the portrait), when it is not the
    // one the camera takes; default `photo`.
    std::optional<std::string> gallery;
    // A new player: the first-run pages are played (intro skipped) before the story begins.
    bool firstRun = false;
    bool help = false;
};

// Parses the arguments after "simulate"; empty and `error` set on a bad argument.
std::optional<SimulateOptions> ParseSimulateArgs(const std::vector<std::string>& args,
                                                 std::string& error);
const char* StoryUsage();

} // namespace ghostline::story
