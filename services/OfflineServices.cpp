/*
 * Runs the places and photo analysis programs as child processes and points the game's clients at
 * them. BeginStart launches both, and FinishStart then waits for the places program to print its
 * address before making it the default backend. The photo analysis is normally given its port up
 * front, so it is registered at once and VisionListening checks later whether it came up. Stop
 * undoes the registrations and clears the state, so that a new start can follow.
 */
#include "services/OfflineServices.h"

#include "platform/core/Log.h"
#include "platform/fs/Paths.h"
#include "platform/net/LoopbackPort.h"
#include "services/BackendAPI.h"
#include "services/BackendConfig.h"
#include "services/CloudVisionManager.h"
#include "services/HttpUtility.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <utility>

namespace ghostline {

namespace {

// A program's first output line must begin with this; ReadAddress takes the rest of the line as
// the address.
constexpr const char* kListening = "listening on ";

// A key for this run only, so that nothing else on the machine uses the game's service.
std::string RunKey() {
    std::random_device random;
    std::string key;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        key += digits[random() % 16];
    return key;
}

} // namespace

OfflineServices::~OfflineServices() {
    Stop();
}

// A given programDir is the only place searched. Otherwise, with the game in /build/bin, the
// places program is looked for in /build/bin, then /build/tools/places, then /tools/places. The
// first regular file that may be executed wins, and an empty string means none was found.
std::string OfflineServices::FindProgram(const std::string& name, const std::string& programDir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    if (!programDir.empty()) {
        candidates.push_back(fs::path(programDir) / name);
    } else {
        fs::path own = plat::ChildProcess::OwnExecutableDir();
        std::string folder = name == PlacesProgram ? "places" : "vision";
        candidates.push_back(own / name);
        candidates.push_back(own.parent_path() / "tools" / folder / name);
        candidates.push_back(own.parent_path().parent_path() / "tools" / folder / name);
    }
    for (const fs::path& p : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0)
            return fs::weakly_canonical(p, ec).string();
    }
    return "";
}

// Fills address only when a port is given. With port 0 the caller must follow up with ReadAddress,
// which learns the address from the child.
std::optional<plat::ChildProcess>
OfflineServices::Launch(const std::string& name, const Options& options,
                        const std::vector<std::pair<std::string, std::string>>& env, int port,
                        std::string& address) {
    std::string program = FindProgram(name, options.programDir);
    if (program.empty()) {
        plat::Log::Warning(name + ": not found beside the game or in the build tree; the game "
                                  "goes on without it");
        return std::nullopt;
    }
    std::vector<std::string> args;
    if (name == PlacesProgram)
        args = {"serve", "--content", plat::Paths::ContentDir(), "--data-dir",
                plat::Paths::ConfigDir()};
    // These arguments replace the ones above instead of adding to them; the places program is
    // launched with port 0 and so keeps its own.
    if (port > 0)
        args = {"--port", std::to_string(port)};
    std::string error;
    auto child = plat::ChildProcess::Start(program, args, env, error);
    if (!child) {
        plat::Log::Error(name + ": " + error);
        return std::nullopt;
    }
    if (port > 0) {
        address = "http://127.0.0.1:" + std::to_string(port);
        HttpUtility::AddLocalOrigin(address);
        plat::Log::Info(name + ": starting at " + address + " (pid " +
                        std::to_string(child->Pid()) + ")");
    }
    return child;
}

bool OfflineServices::ReadAddress(const std::string& name, plat::ChildProcess& child,
                                  std::string& address) {
    std::string error;
    auto line = child.ReadLine(StartSeconds, error);
    if (!line || line->rfind(kListening, 0) != 0) {
        plat::Log::Error(name + ": did not start (" + (line ? "it said \"" + *line + "\"" : error) +
                         "); the game goes on without it");
        return false;
    }
    address = line->substr(std::string(kListening).size());
    HttpUtility::AddLocalOrigin(address);
    plat::Log::Info(name + ": started at " + address + " (pid " + std::to_string(child.Pid()) +
                    ")");
    return true;
}

// Blocks until the places program has answered or failed; calling the two halves separately leaves
// room for other work in between.
void OfflineServices::Start(const Options& options) {
    BeginStart(options);
    FinishStart();
}

void OfflineServices::BeginStart(const Options& options) {
    // A child that is already held is not launched again, so a repeated call is harmless.
    if (options.places && !places) {
        // A backend named in the settings takes precedence over the local program.
        if (BackendConfig::FromSettingsFile().serverDomain.empty()) {
            places = Launch(PlacesProgram, options, {}, 0, placesAddress);
            placesStarting = places.has_value();
        } else {
            plat::Log::Info("ghostline-places: not started, settings/backend.json names a "
                            "backend");
        }
    }
    if (options.vision && !vision) {
        if (!CloudVisionManager::SettingsNameAService()) {
            // The photo analysis links large libraries and loads its models for a while; the
            // game names its port and goes on instead of waiting for it. Nothing asks it for
            // an analysis in the first seconds, and a request it cannot answer is a server
            // error like any other.
            std::string key = RunKey();
            const int port = plat::FreeLoopbackPort();
            vision = Launch(VisionProgram, options, {{"GHOSTLINE_VISION_SERVICE_KEY", key}}, port,
                            visionAddress);
            // Without a free port of its own choosing it picks one and says which.
            if (vision && port <= 0 && !ReadAddress(VisionProgram, *vision, visionAddress))
                vision.reset();
            // The child received the same key through its environment, so both sides agree on it.
            // The callback uses this object, which is why Stop, also run by the destructor,
            // replaces the registration with an empty one.
            if (vision)
                CloudVisionManager::SetLocalService(visionAddress, key,
                                                    [this] { return VisionListening(); });
        } else {
            plat::Log::Info("ghostline-vision: not started, Cloud Vision has an address or a "
                            "key");
        }
    }
}

void OfflineServices::FinishStart() {
    // The exchange uses up the flag, so a second call does not wait for a line that was already
    // read.
    if (!std::exchange(placesStarting, false) || !places)
        return;
    if (ReadAddress(PlacesProgram, *places, placesAddress)) {
        BackendAPI::SetDefaultServerDomain(placesAddress);
    } else {
        // Dropping the child lets a later BeginStart try again.
        places.reset();
        placesAddress.clear();
    }
}

// True means that there is nothing left to wait for, not that the service works: it is also the
// answer after a failed start or without a child. False means that the child still runs but has
// printed nothing yet.
bool OfflineServices::VisionListening() {
    if (visionSettled || !vision)
        return true;
    std::string error;
    // A timeout of 0 only looks for a line that is already there, so the caller is not held up.
    if (auto line = vision->ReadLine(0, error); line && line->rfind(kListening, 0) == 0) {
        visionSettled = true;
        plat::Log::Info(std::string(VisionProgram) + ": listening at " + visionAddress);
    } else if (line || !vision->Running()) {
        visionSettled = true;
        plat::Log::Error(std::string(VisionProgram) + ": did not start (" +
                         (line ? "it said \"" + *line + "\"" : "it ended") +
                         "); photo analyses fail");
    }
    return visionSettled;
}

// Only asks; the children stay owned here until Stop ends and releases them.
void OfflineServices::AskToStop() {
    if (places)
        places->AskToStop();
    if (vision)
        vision->AskToStop();
}

void OfflineServices::Stop() {
    // Keeps a FinishStart that comes after Stop from waiting for the places program.
    placesStarting = false;
    // Both end at once rather than one after the other.
    AskToStop();
    if (places) {
        places->Stop();
        places.reset();
        BackendAPI::SetDefaultServerDomain("");
        // The address is needed to remove its origin, so it is cleared only afterwards.
        HttpUtility::RemoveLocalOrigin(placesAddress);
        placesAddress.clear();
    }
    if (vision) {
        vision->Stop();
        vision.reset();
        // The next child must be checked afresh, not taken as settled because of this one.
        visionSettled = false;
        CloudVisionManager::SetLocalService("", "");
        HttpUtility::RemoveLocalOrigin(visionAddress);
        visionAddress.clear();
    }
}

} // namespace ghostline
