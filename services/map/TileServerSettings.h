// Where the map's raster tiles come from: settings/map.json (content, overridden by the config
// folder). With no tile address the map draws its schematic background and fetches nothing.
#pragma once

#include "services/map/MapProjectionUtility.h"

#include <cstddef>
#include <string>

namespace ghostline {

struct TileServerSettings {
    static constexpr const char* SettingsFileName = "map.json";

    // "https://tile.example.org/{z}/{x}/{y}.png"; empty: no tile server (offline).
    std::string tileUrl;
    // What the tile server asks to be shown on the map ("© OpenStreetMap contributors").
    std::string attribution;
    // Tile servers refuse anonymous clients; this names the game to them.
    std::string userAgent = "Ghostline/1.0 (mystery story game; map page)";
    int maxZoom = 19;
    // A hanging tile server must not keep the two transfer slots for long.
    double timeoutSeconds = 10;
    size_t maxTileBytes = size_t(1) << 20;

    bool HasServer() const { return !tileUrl.empty(); }
    // The address of one tile.
    std::string TileUrl(const TileKey& key) const;

    static TileServerSettings FromFile();
};

} // namespace ghostline
