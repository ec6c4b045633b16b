/*
 * Draws a list of picture quads clipped to the node's rect, and turns pointer input into pan and
 * zoom events. Draw finds each picture's texture in a cache keyed by image address and sweeps that
 * cache now and then. The pointer handlers keep the last position of each finger, which OnDrag
 * uses to tell a pinch from a pan.
 */
#include "platform/ui/MapSurface.h"

#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"

#include <cmath>

namespace plat::ui {

// Textures, tracked fingers and event listeners are not carried over; the copy builds its own
// textures when drawn.
std::unique_ptr<Widget> MapSurface::Clone() const {
    auto copy = std::make_unique<MapSurface>();
    copy->color = color;
    copy->raycastTarget = raycastTarget;
    copy->quads = quads;
    copy->wheelZoomStep = wheelZoomStep;
    return copy;
}

std::shared_ptr<Texture>
MapSurface::TextureOf(const std::shared_ptr<const plat::Image>& image) const {
    Held& held = textures[image.get()];
    // A new image may get the address of a freed one, so a found entry counts only while its image
    // is alive.
    if (!held.texture || held.image.expired()) {
        held.image = image;
        held.texture = Texture::Make(*image);
    }
    return held.texture;
}

void MapSurface::Draw(DrawContext& ctx) const {
    if (ctx.alpha <= 0)
        return;
    plat::Rect box = ctx.ToScreen(GetNode().WorldRect());
    float s = ctx.canvas.ScaleFactor();
    ctx.renderer.PushClip(box);
    for (const plat::ImageQuad& q : quads) {
        // The box is already in screen units, so only the quad's own numbers are scaled: at s = 2,
        // an x of 10 lands 20 from the box's left.
        plat::Rect r{box.x + q.rect.x * s, box.y + q.rect.y * s, q.rect.w * s, q.rect.h * s};
        TextureId tex =
            q.image && !q.image->Empty() ? ctx.TextureFor(TextureOf(q.image)) : TextureId{};
        ctx.renderer.DrawQuad(r, tex, plat::Rect{0, 0, 1, 1}, ctx.ToColour(q.colour * tint));
    }
    ctx.renderer.PopClip();
    ++ctx.stats.graphicsDrawn;
    // Pictures the map let go of (tiles out of memory) give their textures back.
    if (++drawsSinceSweep >= 120) {
        drawsSinceSweep = 0;
        std::erase_if(textures, [](const auto& e) { return e.second.image.expired(); });
    }
}

plat::Vec2 MapSurface::Local(Vec2 p) const {
    Rect r = GetNode().WorldRect();
    // Flips y to run down from the top edge: with the rect from 100 to 300, a point at 250 gives
    // 50.
    return plat::Vec2{p.x - r.x, r.YMax() - p.y};
}

void MapSurface::OnPointerDown(const PointerEvent& e) {
    fingers[e.pointerId] = e.position;
}

void MapSurface::OnPointerUp(const PointerEvent& e) {
    fingers.erase(e.pointerId);
}

void MapSurface::OnEndDrag(const PointerEvent& e) {
    // Erasing an absent id does nothing, so release and end of drag may both arrive for one
    // finger.
    fingers.erase(e.pointerId);
}

void MapSurface::OnDrag(const PointerEvent& e) {
    auto self = fingers.find(e.pointerId);
    if (fingers.size() >= 2 && self != fingers.end()) {
        // Pinch: the spread of this finger and another one.
        auto other = fingers.begin();
        // With at least two entries, stepping past this finger still lands on a valid one.
        if (other == self)
            ++other;
        float before = (self->second - other->second).Length();
        self->second = e.position;
        float after = (self->second - other->second).Length();
        // Zoom is counted in doublings: a spread going from 100 to 200 gives 1, and back again -1.
        // Tiny spreads are skipped to keep the ratio meaningful.
        if (before > 1 && after > 1)
            onZoom.Invoke(std::log2(after / before), Local((self->second + other->second) / 2));
        return;
    }
    if (self != fingers.end())
        self->second = e.position;
    onPan.Invoke(plat::Vec2{e.delta.x, -e.delta.y});
}

void MapSurface::OnScroll(Vec2 wheel) {
    if (wheel.y == 0)
        return;
    Rect r = GetNode().WorldRect();
    onZoom.Invoke(wheel.y * wheelZoomStep, plat::Vec2{r.width / 2, r.height / 2});
}

} // namespace plat::ui
