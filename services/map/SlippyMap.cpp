/*
 * Keeps a map camera as a centre and a fractional zoom, and turns it into tile requests and
 * drawing quads. Camera changes end in SetCamera, which wraps x, clamps y and limits the zoom;
 * immediate moves and gestures drop a running animation, while Tick advances it and then tells the
 * cache which tiles the resulting view needs. BuildFrame reads the same camera and whatever images
 * the cache holds at that moment, so a frame does not wait for a tile. Most of the arithmetic uses
 * fractions of the world square, scaled by the world's size at the current zoom.
 */
#include "services/map/SlippyMap.h"

#include "platform/core/Log.h"
#include "services/map/MapTileCache.h"

#include <algorithm>
#include <cmath>

namespace ghostline {

namespace {

constexpr plat::Colour Paper = plat::Colour::Rgba8(236, 232, 221);
constexpr plat::Colour TileGround = plat::Colour::Rgba8(222, 222, 218);
constexpr plat::Colour GridLine = plat::Colour::Rgba8(196, 190, 176);
constexpr plat::Colour Ink = plat::Colour::Rgba8(60, 60, 64);

double WrapHalf(double d) {
    // Into [-0.5, 0.5): the shorter way round the date line.
    d = std::fmod(d + 0.5, 1.0);
    // fmod keeps the sign of its dividend, so a negative d is lifted by one turn. From 0.95 to
    // 0.05 the difference is -0.9: adding 0.5 gives -0.4, this makes it 0.6, and the result is
    // 0.1, a short step east.
    if (d < 0)
        d += 1;
    return d - 0.5;
}

double Wrap01(double x) {
    x = std::fmod(x, 1.0);
    return x < 0 ? x + 1 : x;
}

// Eases in and out, with no speed at either end: 0.25 gives 0.0625 * 2.5, about 0.16. The clamp
// makes an overshooting time land exactly on 1.
double Smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

std::string DistanceText(double metres) {
    if (metres >= 1000) // round distances: whole kilometres from here on
        return std::to_string(int(std::lround(metres / 1000))) + " km";
    return std::to_string(int(std::lround(metres))) + " m";
}

// The largest of 1, 2, 5 times a power of ten that is at most `limit`.
double RoundDistance(double limit) {
    // Negated so that NaN also ends here instead of reaching log10.
    if (!(limit > 0))
        return 0;
    // For a limit of 300, p is 100: 500 is too long, so the answer is 200.
    double p = std::pow(10.0, std::floor(std::log10(limit)));
    for (double m : {5.0, 2.0, 1.0})
        if (m * p <= limit)
            return m * p;
    // Reached only when rounding in pow and log10 leaves p just above the limit.
    return p;
}

} // namespace

SlippyMap::SlippyMap() = default;
SlippyMap::SlippyMap(std::unique_ptr<MapTileCache> t) : tiles(std::move(t)) {}
// Defined here because the header only forward-declares MapTileCache, and the unique_ptr needs the
// complete type to delete it.
SlippyMap::~SlippyMap() = default;

void SlippyMap::SetViewSize(float w, float h) {
    width = std::max(0.f, w);
    height = std::max(0.f, h);
}

// At zoom 0 the whole world is one tile, so dividing by the tile size gives a position that does
// not depend on the zoom.
MapPoint SlippyMap::Fraction(const LatLng& p) const {
    MapPoint w = MapProjectionUtility::ToWorld(p, 0);
    return {w.x / MapProjectionUtility::TileSize, w.y / MapProjectionUtility::TileSize};
}

void SlippyMap::SetCamera(const MapPoint& f, double z) {
    zoom = MapProjectionUtility::ClampZoom(z);
    MapPoint world{Wrap01(f.x) * MapProjectionUtility::TileSize,
                   std::clamp(f.y, 0.0, 1.0) * MapProjectionUtility::TileSize};
    centre = MapProjectionUtility::FromWorld(world, 0);
}

bool SlippyMap::MoveCamera(const LatLng& position, double z) {
    if (!MapProjectionUtility::IsValid(position) || !std::isfinite(z)) {
        plat::Log::Error("map camera: position or zoom out of range; the camera stays");
        return false;
    }
    // Cleared only after the checks, so a rejected move leaves a running animation going.
    animation.reset();
    SetCamera(Fraction(position), z);
    return true;
}

bool SlippyMap::AnimateCamera(const LatLng& position, double z, double seconds) {
    if (!MapProjectionUtility::IsValid(position) || !std::isfinite(z)) {
        plat::Log::Error("map camera: position or zoom out of range; the camera stays");
        return false;
    }
    if (!(seconds > 0))
        return MoveCamera(position, z);
    MapPoint from = Fraction(centre), to = Fraction(position);
    // The target may leave 0..1 here: from 0.95 to 0.05 it becomes 1.05. Tick can then interpolate
    // straight across the date line, and SetCamera wraps each step back.
    to.x = from.x + WrapHalf(to.x - from.x);
    // Starts from the present camera, even in the middle of another animation. The target zoom is
    // clamped now so that the easing runs to a zoom the camera can reach.
    animation = Animation{from, to, zoom, MapProjectionUtility::ClampZoom(z), seconds};
    return true;
}

void SlippyMap::PanBy(float dx, float dy) {
    animation.reset();
    double worldSize = std::exp2(zoom) * MapProjectionUtility::TileSize;
    MapPoint f = Fraction(centre);
    // Subtracted because the centre moves against the finger: dragging the content right brings in
    // what lies to the west.
    SetCamera({f.x - dx / worldSize, f.y - dy / worldSize}, zoom);
}

void SlippyMap::ZoomBy(double levels, std::optional<plat::Vec2> about) {
    if (!std::isfinite(levels))
        return;
    animation.reset();
    plat::Vec2 at = about.value_or(plat::Vec2{width / 2, height / 2});
    // Must be read before the zoom changes, as FromView uses the current camera.
    MapPoint fixed = Fraction(FromView(at));
    double z = MapProjectionUtility::ClampZoom(zoom + levels);
    double worldSize = std::exp2(z) * MapProjectionUtility::TileSize;
    // Puts the centre where `fixed` falls under `at` again. With `at` 100 units right of the
    // middle, one level in halves that distance in world terms, so the centre moves halfway
    // towards the place.
    SetCamera({fixed.x - (at.x - width / 2) / worldSize, fixed.y - (at.y - height / 2) / worldSize},
              z);
}

void SlippyMap::AnimateZoomBy(double levels) {
    AnimateCamera(centre, zoom + levels);
}

void SlippyMap::Tick(double seconds) {
    if (animation) {
        animation->elapsed += std::max(0.0, seconds);
        // AnimateCamera sends durations that are not positive to MoveCamera, so this never divides
        // by zero.
        double t = Smooth(animation->elapsed / animation->seconds);
        MapPoint f{animation->from.x + (animation->to.x - animation->from.x) * t,
                   animation->from.y + (animation->to.y - animation->from.y) * t};
        SetCamera(f, animation->fromZoom + (animation->toZoom - animation->fromZoom) * t);
        if (animation->elapsed >= animation->seconds)
            animation.reset();
    }
    // Comes after the animation step so that the tiles match the camera just set. A hidden map
    // still animates but asks for no tiles.
    if (tiles && visible) {
        int level = MapProjectionUtility::TileLevel(zoom, tiles->Settings().maxZoom);
        MapProjectionUtility::VisibleTiles(centre, zoom, width, height, level, viewTiles);
        wantedKeys.clear();
        for (const VisibleTile& t : viewTiles)
            wantedKeys.push_back(t.key);
        tiles->Want(wantedKeys);
    }
}

std::vector<VisibleTile> SlippyMap::ViewTiles() const {
    if (!tiles)
        return {};
    int level = MapProjectionUtility::TileLevel(zoom, tiles->Settings().maxZoom);
    return MapProjectionUtility::VisibleTiles(centre, zoom, width, height, level);
}

MarkerId SlippyMap::AddMarker(const MarkerOptions& options) {
    if (!MapProjectionUtility::IsValid(options.position)) {
        plat::Log::Error("map pin at a position out of range (" +
                         std::to_string(options.position.latitude) + "," +
                         std::to_string(options.position.longitude) + "); not shown");
        return 0;
    }
    // Ids start at 1 and are not reused after removal, which keeps 0 free to mean failure.
    MarkerId id = nextMarker++;
    markers[id] = options;
    return id;
}

bool SlippyMap::RemoveMarker(MarkerId id) {
    return markers.erase(id) > 0;
}

void SlippyMap::ClearMarkers() {
    markers.clear();
}

// The pointer stays good until this pin is removed or the pins are cleared; adding others does not
// move it.
const MarkerOptions* SlippyMap::Marker(MarkerId id) const {
    auto it = markers.find(id);
    return it == markers.end() ? nullptr : &it->second;
}

// An invalid position counts as none, so the dot disappears instead of staying at its old place.
void SlippyMap::SetOwnPosition(std::optional<LatLng> position) {
    if (position && !MapProjectionUtility::IsValid(*position))
        position.reset();
    ownPosition = position;
}

void SlippyMap::SetOwnPositionPicture(std::shared_ptr<const plat::Image> picture) {
    dotPicture = std::move(picture);
}

void SlippyMap::SetNorthPicture(std::shared_ptr<const plat::Image> picture) {
    northPicture = std::move(picture);
}

plat::Vec2 SlippyMap::ToView(const LatLng& p) const {
    double worldSize = std::exp2(zoom) * MapProjectionUtility::TileSize;
    MapPoint f = Fraction(p), c = Fraction(centre);
    // WrapHalf picks the copy of the place nearest the centre, so a pin just across the date line
    // appears beside it and not a world away.
    return {float(WrapHalf(f.x - c.x) * worldSize + width / 2),
            float((f.y - c.y) * worldSize + height / 2)};
}

// The inverse of ToView; a point above or below the world gives its northern or southern edge.
LatLng SlippyMap::FromView(plat::Vec2 p) const {
    double worldSize = std::exp2(zoom) * MapProjectionUtility::TileSize;
    MapPoint c = Fraction(centre);
    MapPoint f{Wrap01(c.x + (p.x - width / 2) / worldSize),
               std::clamp(c.y + (p.y - height / 2) / worldSize, 0.0, 1.0)};
    return MapProjectionUtility::FromWorld(
        {f.x * MapProjectionUtility::TileSize, f.y * MapProjectionUtility::TileSize}, 0);
}

void SlippyMap::ScaleBar(double& metres, float& pixels) const {
    double perPixel = MapProjectionUtility::MetresPerPixel(centre.latitude, zoom);
    // Ground distance per unit varies with latitude, so the bar holds for the centre. At 2 m per
    // unit and a width of 400, the limit is 240 m: the bar shows 200 m and is 100 units long.
    metres = RoundDistance(width * ScaleBarMaxFraction * perPixel);
    pixels = perPixel > 0 ? float(metres / perPixel) : 0;
}

plat::Rect SlippyMap::ScaleBarRect(float barWidth) const {
    return plat::Rect{14, height - 30, barWidth, 4};
}

plat::Rect SlippyMap::NorthRect() const {
    return plat::Rect{width - 14 - 36, 14, 36, 36};
}

SlippyMap::Overlay SlippyMap::GetOverlay() const {
    Overlay o;
    o.schematic = !tiles;
    double metres = 0;
    ScaleBar(metres, o.scaleBarWidth);
    o.scaleLabel = DistanceText(metres);
    if (tiles)
        o.attribution = tiles->Settings().attribution;
    o.scaleBar = ScaleBarRect(o.scaleBarWidth);
    o.north = NorthRect();
    return o;
}

void SlippyMap::BuildFrame(std::vector<plat::ImageQuad>& out) const {
    out.clear();
    if (!visible || width <= 0 || height <= 0)
        return;
    // List order is drawing order: ground, grid, tiles, pins, own position, then the scale bar and
    // north arrow on top.
    out.push_back({plat::Rect{0, 0, width, height}, nullptr, tiles ? TileGround : Paper});

    // The grid: lines of round ground distance, fixed to the world so that they move with it.
    double perPixel = MapProjectionUtility::MetresPerPixel(centre.latitude, zoom);
    double step = RoundDistance(perPixel * 160) / perPixel; // view units between lines
    // With a perPixel of zero the step is NaN and fails this test, so the loops below never run
    // with a step that does not advance.
    if (step >= 8) {
        MapPoint c = MapProjectionUtility::ToWorld(centre, zoom);
        double left = c.x - width / 2, top = c.y - height / 2;
        // Starts at the first multiple of step inside the view: with left at 250 and a step of
        // 100, the first line is at 300 and is drawn at x 50.
        for (double x = std::ceil(left / step) * step; x < left + width; x += step)
            out.push_back({plat::Rect{float(x - left), 0, 1, height}, nullptr, GridLine});
        for (double y = std::ceil(top / step) * step; y < top + height; y += step)
            out.push_back({plat::Rect{0, float(y - top), width, 1}, nullptr, GridLine});
    }

    if (tiles) {
        int level = MapProjectionUtility::TileLevel(zoom, tiles->Settings().maxZoom);
        // Tiles come in whole levels, so they are stretched to the fractional zoom: level 15 at
        // zoom 15.5 is drawn about 1.41 times its size.
        double scale = std::exp2(zoom - level);
        MapPoint c = MapProjectionUtility::ToWorld(centre, level);
        float edge = float(MapProjectionUtility::TileSize * scale);
        MapProjectionUtility::VisibleTiles(centre, zoom, width, height, level, viewTiles);
        for (const VisibleTile& t : viewTiles) {
            auto image = tiles->Find(t.key);
            if (!image)
                continue; // the schematic shows through until it comes
            float x = float((t.column * double(MapProjectionUtility::TileSize) - c.x) * scale +
                            width / 2);
            float y = float((t.key.y * double(MapProjectionUtility::TileSize) - c.y) * scale +
                            height / 2);
            out.push_back({plat::Rect{x, y, edge, edge}, std::move(image), plat::Colour::White()});
        }
    }

    for (const auto& [id, m] : markers) {
        plat::Vec2 p = ToView(m.position);
        // A pin stands above its point, so it is gone once the point passes the top edge, but its
        // upper part still shows until the point is PinSize below the bottom.
        if (p.x < -PinSize || p.x > width + PinSize || p.y < 0 || p.y > height + PinSize)
            continue;
        out.push_back({plat::Rect{p.x - PinSize / 2, p.y - PinSize, PinSize, PinSize}, m.icon,
                       plat::Colour::White().WithAlpha(m.alpha)});
    }
    if (ownPosition) {
        plat::Vec2 p = ToView(*ownPosition);
        out.push_back({plat::Rect{p.x - DotSize / 2, p.y - DotSize / 2, DotSize, DotSize},
                       dotPicture, dotPicture ? plat::Colour::White() : Ink});
    }

    double metres = 0;
    float barWidth = 0;
    ScaleBar(metres, barWidth);
    plat::Rect bar = ScaleBarRect(barWidth);
    out.push_back({bar, nullptr, Ink});
    // End ticks: 6 units above the bar and 10 high, they finish level with its lower edge.
    out.push_back({plat::Rect{bar.x, bar.y - 6, 2, 10}, nullptr, Ink});
    out.push_back({plat::Rect{bar.x + bar.w - 2, bar.y - 6, 2, 10}, nullptr, Ink});
    if (northPicture)
        out.push_back({NorthRect(), northPicture, plat::Colour::White()});
}

} // namespace ghostline
