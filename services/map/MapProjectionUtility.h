// Web Mercator arithmetic of the slippy map: positions to world pixels and back, the XYZ tile
// under a point, the tiles a view needs, and ground distance per pixel.
//
// World pixels at zoom z run from (0,0) at 180°W, 85.05°N to 256·2^z at 180°E, 85.05°S; a tile
// (z, x, y) covers world pixels [256x, 256x+256) × [256y, 256y+256), as tile servers number
// them.
#pragma once

#include "foundation/LatLng.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ghostline {

struct MapPoint {
    double x = 0;
    double y = 0;
};

struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey&) const = default;
};

struct TileKeyHash {
    size_t operator()(const TileKey& k) const {
        return std::hash<uint64_t>()((uint64_t(uint32_t(k.z)) << 48) ^
                                     (uint64_t(uint32_t(k.x)) << 24) ^ uint64_t(uint32_t(k.y)));
    }
};

// A tile of a view, with its column before wrapping (where it is drawn).
struct VisibleTile {
    TileKey key;
    int column = 0;
};

class MapProjectionUtility {
public:
    static constexpr int TileSize = 256;
    // The latitude where the square Mercator world ends.
    static constexpr double MaxLatitude = 85.05112877980659;
    static constexpr double MinZoom = 2;
    static constexpr double MaxZoom = 19;

    // A usable position: finite, latitude within ±90 and longitude within ±180 degrees.
    static bool IsValid(const LatLng& p);
    // Latitude clamped to the square world, longitude wrapped into [-180, 180).
    static LatLng Normalised(const LatLng& p);
    static double ClampZoom(double zoom);

    // World pixels of a (normalised) position at a zoom that may be fractional.
    static MapPoint ToWorld(const LatLng& p, double zoom);
    static LatLng FromWorld(const MapPoint& p, double zoom);
    // The tile holding the position at an integer zoom.
    static TileKey TileAt(const LatLng& p, int zoom);
    // The tile level drawn at a fractional zoom, capped at the server's deepest level.
    static int TileLevel(double zoom, int maxTileZoom);

    // Ground metres one world pixel spans at the latitude.
    static double MetresPerPixel(double latitude, double zoom);

    // The tiles at `level` that a view of width × height pixels centred on `centre` at `zoom`
    // shows, nearest the centre first. Columns wrap around the date line (x modulo 2^level);
    // rows beyond the poles are left out. Nothing outside the view is listed.
    static std::vector<VisibleTile> VisibleTiles(const LatLng& centre, double zoom, double width,
                                                 double height, int level);
    // The same into `out` (replaced; its capacity is kept, so a frame allocates nothing).
    static void VisibleTiles(const LatLng& centre, double zoom, double width, double height,
                             int level, std::vector<VisibleTile>& out);
};

} // namespace ghostline
