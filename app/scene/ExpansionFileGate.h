// The expansion-file gate of start-up: with a content-delivery address in the settings, the
// welcome page waits until the expansion file has been found, fetched, or gone without; then
// the save is opened and the welcome page starts. Without an address nothing is added and the
// game starts as it always has.
#pragma once

#include <cstdint>
#include <string>

namespace plat {
class Engine;
}

namespace ghostline {

struct MainUI;
class DownloadOBB;

// settings/expansion.json (content, overridden by the config folder).
struct ExpansionFileSettings {
    static constexpr const char* SettingsFileName = "expansion.json";

    std::string contentDeliveryUrl; // empty: this build has no expansion file
    std::string applicationId = "com.tarq.zav.client";
    int versionCode = 1;
    int64_t expectedSize = -1; // bytes; -1: as the server says
    std::string sha256;        // hex; empty: not checked

    bool HasAddress() const { return !contentDeliveryUrl.empty(); }
    static ExpansionFileSettings FromFile();
};

// Call after the first-run pages are built and before the first frame. Holds the welcome page
// back behind the gate and shows the download screen when the file is missing; nullptr (and
// nothing changed) when the settings name no address or the scene has no welcome page.
DownloadOBB* ConnectExpansionFileGate(plat::Engine& engine, MainUI& ui,
                                      const ExpansionFileSettings& settings);

} // namespace ghostline
