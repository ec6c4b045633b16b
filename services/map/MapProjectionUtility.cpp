/*
 * Converts between positions, world pixels and tiles without keeping any state. ToWorld is the
 * base of the tile methods and normalises its input first, so longitudes past the date line and
 * latitudes near the poles still give finite pixels. VisibleTiles measures the view in pixels of
 * the chosen tile level, not of the view's own zoom, as the two may differ.
 */
#include "services/map/MapProjectionUtility.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ghostline {

namespace {
constexpr double Pi = std::numbers::pi;
constexpr double EarthCircumference = 2 * Pi * 6378137.0; // the projection's sphere

double WorldSize(double zoom) {
    // Doubles with each zoom step: 256 at zoom 0 and 1024 at zoom 2. Fractional zooms fall in
    // between.
    return MapProjectionUtility::TileSize * std::exp2(zoom);
}
} // namespace

bool MapProjectionUtility::IsValid(const LatLng& p) {
    return std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::abs(p.latitude) <= 90 &&
           std::abs(p.longitude) <= 180;
}

LatLng MapProjectionUtility::Normalised(const LatLng& p) {
    LatLng out = p;
    out.latitude = std::clamp(p.latitude, -MaxLatitude, MaxLatitude);
    // fmod keeps the sign of its first argument, hence the correction below: -190 gives -10, then
    // 350, then 170. Exactly 180 becomes -180.
    double lng = std::fmod(p.longitude + 180.0, 360.0);
    if (lng < 0)
        lng += 360;
    out.longitude = lng - 180;
    return out;
}

double MapProjectionUtility::ClampZoom(double zoom) {
    // std::clamp would let NaN through. Infinity of either sign also ends at MinZoom.
    if (!std::isfinite(zoom))
        return MinZoom;
    return std::clamp(zoom, MinZoom, MaxZoom);
}

MapPoint MapProjectionUtility::ToWorld(const LatLng& p, double zoom) {
    LatLng n = Normalised(p);
    double size = WorldSize(zoom);
    double phi = n.latitude * Pi / 180;
    double x = (n.longitude + 180) / 360 * size;
    // The equator gives log(1) = 0 and so half the size: position (0, 0) at zoom 2 is the pixel
    // (512, 512). The clamped latitude keeps the logarithm finite at the poles.
    double y = (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / Pi) / 2 * size;
    return {x, y};
}

LatLng MapProjectionUtility::FromWorld(const MapPoint& p, double zoom) {
    double size = WorldSize(zoom);
    double lng = p.x / size * 360 - 180;
    double lat = std::atan(std::sinh(Pi * (1 - 2 * p.y / size))) * 180 / Pi;
    // A point beyond the world's edge wraps: x at 1.25 times the size gives 270 degrees, returned
    // as -90.
    return Normalised({lat, lng});
}

TileKey MapProjectionUtility::TileAt(const LatLng& p, int zoom) {
    MapPoint w = ToWorld(p, zoom);
    int n = 1 << zoom;
    // A position on the southern limit can land on the world's far edge, which would be tile n;
    // the clamp keeps it in the last row.
    int x = std::clamp(int(std::floor(w.x / TileSize)), 0, n - 1);
    int y = std::clamp(int(std::floor(w.y / TileSize)), 0, n - 1);
    return {zoom, x, y};
}

int MapProjectionUtility::TileLevel(double zoom, int maxTileZoom) {
    int level = int(std::lround(ClampZoom(zoom)));
    // The inner max keeps the range valid for a negative maxTileZoom. Zoom 15.5 rounds to 16, and
    // a server limit of 14 brings it down to 14.
    return std::clamp(level, 0, std::max(0, maxTileZoom));
}

double MapProjectionUtility::MetresPerPixel(double latitude, double zoom) {
    double lat = std::clamp(latitude, -MaxLatitude, MaxLatitude);
    // The scale shrinks with the cosine of the latitude, so at 60 degrees a pixel spans half of
    // what it does at the equator.
    return EarthCircumference * std::cos(lat * Pi / 180) / WorldSize(zoom);
}

std::vector<VisibleTile> MapProjectionUtility::VisibleTiles(const LatLng& centre, double zoom,
                                                            double width, double height,
                                                            int level) {
    std::vector<VisibleTile> out;
    VisibleTiles(centre, zoom, width, height, level, out);
    return out;
}

void MapProjectionUtility::VisibleTiles(const LatLng& centre, double zoom, double width,
                                        double height, int level, std::vector<VisibleTile>& out) {
    out.clear();
    // The upper limit of 30 keeps 1 << level within an int.
    if (width <= 0 || height <= 0 || level < 0 || level > 30)
        return;
    // The view's corners in world pixels of the tile level.
    double scale = std::exp2(zoom - level);
    MapPoint c = ToWorld(centre, level);
    // View pixels become level pixels: at zoom 15.5 with level 16 the scale is about 0.707, so 720
    // pixels cover about 1018.
    double halfW = width / 2 / scale, halfH = height / 2 / scale;
    int n = 1 << level;
    int x0 = int(std::floor((c.x - halfW) / TileSize));
    // The right edge is exclusive: an edge at exactly 512 ends with column 1, not 2.
    int x1 = int(std::ceil((c.x + halfW) / TileSize)) - 1;
    int y0 = std::max(0, int(std::floor((c.y - halfH) / TileSize)));
    int y1 = std::min(n - 1, int(std::ceil((c.y + halfH) / TileSize)) - 1);
    if (x1 - x0 + 1 > n) // a view wider than the world shows each column once
        x1 = x0 + n - 1;
    // The double modulo also wraps negative columns: with n = 4, column -1 uses tile 3 but keeps
    // -1 as its drawing place.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out.push_back({{level, ((x % n) + n) % n, y}, x});
    auto distance = [&](const VisibleTile& t) {
        // Measured with the unwrapped column, so tiles across the date line count as near. Squared
        // distances are enough for ordering.
        double dx = (t.column + 0.5) * TileSize - c.x, dy = (t.key.y + 0.5) * TileSize - c.y;
        return dx * dx + dy * dy;
    };
    // Nearest the centre first; insertion sort keeps ties in row order and needs no buffer.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && distance(out[j]) < distance(out[j - 1]); --j)
            std::swap(out[j], out[j - 1]);
}

} // namespace ghostline
