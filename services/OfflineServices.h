// The game's own stand-ins for its outside services, started when the settings name none:
// ghostline-places for the backend (no serverDomain in settings/backend.json) and
// ghostline-vision for Cloud Vision (no baseAddress and no key). Each runs as a child process
// on a free loopback port; its address becomes the client's default, requests to it need no
// network, and it ends with the game. An address in the settings always wins.
//
// The programs are looked for beside the game's executable, then where the build tree puts
// them (../tools/places/, ../tools/vision/ from app/).
#pragma once

#include "platform/os/ChildProcess.h"

#include <optional>
#include <string>

namespace ghostline {

class OfflineServices {
public:
    static constexpr const char* PlacesProgram = "ghostline-places";
    static constexpr const char* VisionProgram = "ghostline-vision";
    static constexpr double StartSeconds = 20; // the text models take a moment to load

    struct Options {
        std::string programDir; // where the programs are; empty: found as above
        bool places = true;     // false: never started (a test that wants only one)
        bool vision = true;
    };

    OfflineServices() = default;
    ~OfflineServices();
    OfflineServices(const OfflineServices&) = delete;
    OfflineServices& operator=(const OfflineServices&) = delete;

    // Starts the services the settings leave to the game. A service that cannot be started is
    // logged, and its client then behaves as without it ("no backend", no analysis).
    void Start(const Options& options);
    // Start in two halves, so that the caller does its own start-up while the places service
    // comes up: BeginStart starts the programs, FinishStart waits for the places service to
    // say where it listens (as Start does) and makes that the backend's default.
    void BeginStart(const Options& options);
    void FinishStart();
    // Ends both and clears the clients' defaults.
    void Stop();
    // Sends both their stop signal without waiting, so that they end while the caller takes
    // down the rest (the window, the audio); Stop then waits for them.
    void AskToStop();

    // The addresses of the running services ("http://127.0.0.1:PORT"); empty when not running.
    const std::string& PlacesAddress() const { return placesAddress; }
    const std::string& VisionAddress() const { return visionAddress; }

    // Where a program is: beside the game, then in the build tree; empty when nowhere.
    static std::string FindProgram(const std::string& name, const std::string& programDir);

private:
    // With `port` above 0 the program is told where to listen and the address is known at
    // once; otherwise it says so itself and ReadAddress waits for that.
    std::optional<plat::ChildProcess>
    Launch(const std::string& name, const Options& options,
           const std::vector<std::pair<std::string, std::string>>& env, int port,
           std::string& address);
    static bool ReadAddress(const std::string& name, plat::ChildProcess& child,
                            std::string& address);

    // Whether the photo analysis says it listens (or has ended: then nothing will come).
    bool VisionListening();

    std::optional<plat::ChildProcess> places, vision;
    bool visionSettled = false;
    bool placesStarting = false; // begun, its address not yet read
    std::string placesAddress, visionAddress;
};

} // namespace ghostline
