// A widget that draws a scene composed elsewhere (the map) as a list of quads inside its node,
// and turns the pointer into map gestures: a drag pans, two fingers pinch, the wheel zooms.
// It keeps one texture per picture while the picture lives.
#pragma once

#include "platform/render/ImageQuad.h"
#include "platform/ui/Event.h"
#include "platform/ui/Graphic.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace plat::ui {

class MapSurface : public Graphic {
public:
    // Node units, origin at the node's top-left corner, y down.
    std::vector<plat::ImageQuad> quads;
    // Zoom levels per wheel notch.
    float wheelZoomStep = 0.5f;

    UIEvent<plat::Vec2> onPan;         // the finger moved by (dx, dy), node units, y down
    UIEvent<float, plat::Vec2> onZoom; // zoom levels (positive: in) about a point of the node

    std::unique_ptr<Widget> Clone() const override;
    void Draw(DrawContext& ctx) const override;

    bool HandlesPointer() const override { return true; }
    bool HandlesDrag() const override { return true; }
    bool HandlesScroll() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void OnScroll(Vec2 wheel) override;

    size_t TexturesHeld() const { return textures.size(); }

private:
    // A point of the canvas (y up) in node units (y down).
    plat::Vec2 Local(Vec2 canvasPoint) const;
    std::shared_ptr<Texture> TextureOf(const std::shared_ptr<const plat::Image>& image) const;

    struct Held {
        std::weak_ptr<const plat::Image> image;
        std::shared_ptr<Texture> texture;
    };
    mutable std::unordered_map<const plat::Image*, Held> textures;
    mutable unsigned drawsSinceSweep = 0;
    std::map<int, Vec2> fingers; // canvas units
};

} // namespace plat::ui
