// The game's own map view: a camera over the Web Mercator world, raster tiles when a tile
// server is set (else a schematic background: paper, a grid of round distances, the scale bar
// and north), pins and the own-position dot. It composes each frame as a list of quads in view
// units (origin top-left, y down); a thin widget draws them and feeds the gestures back.
//
// Camera moves are immediate or animated (eased over AnimationSeconds); a gesture stops an
// animation. Only the tiles the view shows are wanted from the tile cache, once per Tick.
#pragma once

#include "foundation/LatLng.h"
#include "platform/render/ImageQuad.h"
#include "services/map/MapProjectionUtility.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ghostline {

class MapTileCache;

using MarkerId = int;

struct MarkerOptions {
    LatLng position;
    std::shared_ptr<const plat::Image> icon; // drawn with its point (bottom centre) at the place
    float alpha = 0.8f;
};

class SlippyMap {
public:
    static constexpr double AnimationSeconds = 0.6;
    static constexpr float PinSize = 56; // view units
    static constexpr float DotSize = 26;
    static constexpr float ScaleBarMaxFraction = 0.3f; // of the view's width

    // No tile cache: the schematic background only.
    SlippyMap();
    explicit SlippyMap(std::unique_ptr<MapTileCache> tiles);
    ~SlippyMap();

    void SetViewSize(float width, float height);
    plat::Vec2 ViewSize() const { return {width, height}; }
    void SetVisible(bool on) { visible = on; }
    bool IsVisible() const { return visible; }

    // --- camera ---
    LatLng Centre() const { return centre; }
    double Zoom() const { return zoom; }
    // False (and an error line) for a position out of range; the camera stays.
    bool MoveCamera(const LatLng& position, double zoom);
    bool AnimateCamera(const LatLng& position, double zoom, double seconds = AnimationSeconds);
    bool IsAnimating() const { return animation.has_value(); }
    // The content follows a finger that moved by (dx, dy) view units.
    void PanBy(float dx, float dy);
    // Zooms by `levels` (positive: in) keeping the place under `about` (view units) where it
    // is; about the centre when none is given.
    void ZoomBy(double levels, std::optional<plat::Vec2> about = std::nullopt);
    void AnimateZoomBy(double levels);
    // Advances the animation by real seconds and asks the tile cache for the view's tiles.
    void Tick(double seconds);

    // --- pins and the own position ---
    // 0 (and an error line) for a position out of range.
    MarkerId AddMarker(const MarkerOptions& options);
    bool RemoveMarker(MarkerId id);
    void ClearMarkers();
    size_t MarkerCount() const { return markers.size(); }
    const MarkerOptions* Marker(MarkerId id) const;
    void SetOwnPosition(std::optional<LatLng> position);
    std::optional<LatLng> OwnPosition() const { return ownPosition; }
    void SetOwnPositionPicture(std::shared_ptr<const plat::Image> picture);
    void SetNorthPicture(std::shared_ptr<const plat::Image> picture);

    // --- projection of the current camera ---
    plat::Vec2 ToView(const LatLng& p) const;
    LatLng FromView(plat::Vec2 p) const;

    // --- the frame ---
    // Replaces `out` with this frame's quads (its capacity is kept).
    void BuildFrame(std::vector<plat::ImageQuad>& out) const;
    struct Overlay {
        bool schematic = true;   // no tile server: the grid is the background
        float scaleBarWidth = 0; // view units
        std::string scaleLabel;  // "200 m", "5 km"
        std::string attribution; // the tile server's, empty without one
        plat::Rect scaleBar;     // where the bar is drawn
        plat::Rect north;        // where the north arrow is drawn
    };
    Overlay GetOverlay() const;
    MapTileCache* Tiles() const { return tiles.get(); }
    // The view's tiles at the level drawn now.
    std::vector<VisibleTile> ViewTiles() const;

private:
    struct Animation {
        MapPoint from, to; // world fractions 0..1
        double fromZoom, toZoom;
        double seconds, elapsed = 0;
    };
    MapPoint Fraction(const LatLng& p) const;
    void SetCamera(const MapPoint& fraction, double zoom);
    void ScaleBar(double& metres, float& pixels) const;
    plat::Rect ScaleBarRect(float barWidth) const;
    plat::Rect NorthRect() const;

    std::unique_ptr<MapTileCache> tiles;
    float width = 0, height = 0;
    bool visible = true;
    LatLng centre{25.0330, 121.5654};
    double zoom = 15;
    std::optional<Animation> animation;
    std::map<MarkerId, MarkerOptions> markers; // in the order they were added
    MarkerId nextMarker = 1;
    std::optional<LatLng> ownPosition;
    std::shared_ptr<const plat::Image> dotPicture, northPicture;
    // Reused from frame to frame.
    mutable std::vector<VisibleTile> viewTiles;
    std::vector<TileKey> wantedKeys;
};

} // namespace ghostline
