/*
 * Works out where pictures land on the canvas and issues their quads. For a sprite whose texture
 * has one colour, Image::Draw asks the context for a shape and draws from that shape's page;
 * without a shape it falls back to the ordinary texture. PrepareDraw makes the same request
 * earlier, so both must test the same condition. Fully transparent widgets return before reaching
 * the renderer or the drawn count.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/Canvas.h"

namespace plat::ui {

Rect Image::DrawRect() const {
    Rect r = GetNode().WorldRect();
    if (!preserveAspect || !sprite)
        return r;
    Vec2 s = sprite.Size();
    // Leaving here on empty sizes also keeps the two aspect divisions below from dividing by zero.
    if (s.x <= 0 || s.y <= 0 || r.width <= 0 || r.height <= 0)
        return r;
    float spriteAspect = s.x / s.y;
    float rectAspect = r.width / r.height;
    Vec2 pivot = GetNode().Pivot();
    // The sprite is the wider shape, so width fills and height shrinks: 200x100 in a 100x100 rect
    // gives h = 50, and a pivot.y of 0.5 moves it 25 along y.
    if (spriteAspect > rectAspect) {
        float h = r.width / spriteAspect;
        return {r.x, r.y + (r.height - h) * pivot.y, r.width, h};
    }
    float w = r.height * spriteAspect;
    return {r.x + (r.width - w) * pivot.x, r.y, w, r.height};
}

void Image::SetNativeSize() {
    if (!sprite)
        return;
    Vec2 s = sprite.Size();
    GetNode().SetSizeWithCurrentAnchors(0, s.x);
    GetNode().SetSizeWithCurrentAnchors(1, s.y);
}

void Image::PrepareDraw(DrawContext& ctx) const {
    if (sprite && sprite.texture->OneColour())
        ctx.ShapeFor(sprite.texture);
}

void Image::Draw(DrawContext& ctx) const {
    Colour c = color * tint;
    if (c.a * ctx.alpha <= 0)
        return;
    if (sprite && sprite.texture->OneColour())
        if (auto shape = ctx.ShapeFor(sprite.texture)) {
            const plat::Rect& in = shape->uv;
            // The sprite's uv is relative to its own texture, so it is mapped into the shape's
            // part of the page: 0.5 in a shape at 0.2 of width 0.4 becomes 0.4.
            const plat::Rect uv{in.x + sprite.uv.x * in.w, in.y + sprite.uv.y * in.h,
                                sprite.uv.w * in.w, sprite.uv.h * in.h};
            const plat::Colour& one = *sprite.texture->OneColour();
            // The texture's single colour is carried by the quad's colour; its alpha is given as 1
            // so that c's alpha stays unchanged.
            ctx.renderer.DrawQuad(ctx.ToScreen(DrawRect()), shape->page, uv,
                                  ctx.ToColour(c * Colour{one.r, one.g, one.b, 1}));
            ++ctx.stats.graphicsDrawn;
            return;
        }
    TextureId tex = sprite ? ctx.TextureFor(sprite.texture) : TextureId{};
    ctx.renderer.DrawQuad(ctx.ToScreen(DrawRect()), tex,
                          sprite ? sprite.uv : plat::Rect{0, 0, 1, 1}, ctx.ToColour(c));
    ++ctx.stats.graphicsDrawn;
}

void RawImage::Draw(DrawContext& ctx) const {
    Colour c = color * tint;
    if (c.a * ctx.alpha <= 0)
        return;
    TextureId tex = texture ? ctx.TextureFor(texture) : externalTexture;
    ctx.renderer.DrawQuadTurned(ctx.ToScreen(GetNode().WorldRect()), tex, uvRect, ctx.ToColour(c),
                                quarterTurns);
    ++ctx.stats.graphicsDrawn;
}

} // namespace plat::ui
