/*
 * Reads the tile server's settings and builds tile addresses from the address pattern. FromFile
 * starts from the struct's defaults and replaces a value only when the one read passes its check,
 * so a bad entry costs that setting alone. A bad address pattern is cleared, which turns the tile
 * server off.
 */
#include "services/map/TileServerSettings.h"

#include "platform/core/Log.h"
#include "services/ServiceSettings.h"

#include <cmath>

namespace ghostline {

namespace {
void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
    // The search resumes after the inserted text, so a replacement is never scanned again. `what`
    // must not be empty, or the loop would not end.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}
} // namespace

std::string TileServerSettings::TileUrl(const TileKey& key) const {
    std::string url = tileUrl;
    ReplaceAll(url, "{z}", std::to_string(key.z));
    ReplaceAll(url, "{x}", std::to_string(key.x));
    ReplaceAll(url, "{y}", std::to_string(key.y));
    return url;
}

TileServerSettings TileServerSettings::FromFile() {
    TileServerSettings s;
    plat::JsonValue v = ServiceSettings::Load(SettingsFileName);
    s.tileUrl = ServiceSettings::Text(v, "tileUrl", "");
    // An empty address is a valid choice and passes without an error line.
    if (!s.tileUrl.empty() &&
        (s.tileUrl.find("{z}") == std::string::npos || s.tileUrl.find("{x}") == std::string::npos ||
         s.tileUrl.find("{y}") == std::string::npos)) {
        plat::Log::Error("settings file map.json: tileUrl must hold {z}, {x} and {y}; the map "
                         "draws its schematic background");
        s.tileUrl.clear();
    }
    s.attribution = ServiceSettings::Text(v, "attribution", s.attribution);
    std::string agent = ServiceSettings::Text(v, "userAgent", s.userAgent);
    // A line break would end the header line this text is sent in, so such a name is ignored.
    if (!agent.empty() && agent.find_first_of("\r\n") == std::string::npos)
        s.userAgent = agent;
    double zoom = ServiceSettings::Number(v, "maxZoom", s.maxZoom);
    // Checked as a double first, since converting an out-of-range or NaN value to int is
    // undefined; 18.7 becomes 18.
    if (std::isfinite(zoom) && zoom >= 0 && zoom <= MapProjectionUtility::MaxZoom)
        s.maxZoom = int(zoom);
    double timeout = ServiceSettings::Number(v, "timeoutSeconds", s.timeoutSeconds);
    if (std::isfinite(timeout) && timeout > 0)
        s.timeoutSeconds = timeout;
    double bytes = ServiceSettings::Number(v, "maxTileBytes", double(s.maxTileBytes));
    if (std::isfinite(bytes) && bytes >= 1024 && bytes < 1e9)
        s.maxTileBytes = size_t(bytes);
    return s;
}

} // namespace ghostline
