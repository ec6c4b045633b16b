/*
 * Turns the public draw calls into clipped submissions for the implementing renderer. The quad
 * calls fetch the clip in force, announce the request through OnQuadRequested, drop what cannot be
 * seen and pass the rest to SubmitQuad. Text goes on without a clip argument, while a mesh carries
 * its clip along.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Log.h"

namespace plat {

void Renderer::DrawQuad(const Rect& rect, TextureId texture, const Rect& uv, const Colour& colour) {
    std::optional<Rect> clip = CurrentClip();
    OnQuadRequested(rect, texture, uv, colour, clip);
    Rect visible = clip ? rect.Intersect(*clip) : rect;
    if (visible.Empty() || colour.a <= 0)
        return;
    // Cut the texture coordinates in the same proportion as the rectangle.
    Rect cutUv = uv;
    if (visible != rect) {
        // The division is sound because a non-empty overlap means rect has a positive size. A quad
        // 100 wide from x 0, clipped to 25..75 with uv 0..1, gets uv x 0.25 and width 0.5.
        float su = uv.w / rect.w, sv = uv.h / rect.h;
        cutUv = Rect{uv.x + (visible.x - rect.x) * su, uv.y + (visible.y - rect.y) * sv,
                     visible.w * su, visible.h * sv};
    }
    SubmitQuad(ClippedQuad{visible, cutUv, colour, texture});
}

void Renderer::DrawQuadTurned(const Rect& rect, TextureId texture, const Rect& uv,
                              const Colour& colour, int quarterTurns) {
    // The second modulo brings negative turns into 0..3: -1 becomes 3.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0) {
        DrawQuad(rect, texture, uv, colour);
        return;
    }
    std::optional<Rect> clip = CurrentClip();
    OnQuadRequested(rect, texture, uv, colour, clip);
    if (rect.Empty() || colour.a <= 0 || (clip && rect.Intersect(*clip).Empty()))
        return;
    SubmitQuad(ClippedQuad{rect, uv, colour, texture, turns});
}

void Renderer::DrawQuad(const Rect& rect, TextureId texture, const Rect& uv, const Colour& colour,
                        const Rect& clip) {
    // Going through the stack intersects this clip with the outer ones.
    PushClip(clip);
    DrawQuad(rect, texture, uv, colour);
    PopClip();
}

void Renderer::DrawText(const TextLayout& layout, Vec2 origin, const Colour& tint) {
    if (!layout.glyphs.empty())
        SubmitText(layout, origin, tint);
}

void Renderer::SubmitText(const TextLayout&, Vec2, const Colour&) {}

void Renderer::DrawMesh(MeshId mesh, const Mat4& model, const Mat4& viewProjection,
                        TextureId texture, const Colour& colour, bool lit) {
    if (!mesh.Valid())
        return;
    std::optional<Rect> clip = CurrentClip();
    if (clip && clip->Empty())
        return;
    SubmitMesh(MeshDraw{mesh, model, viewProjection, texture, colour, lit, clip});
}

void Renderer::PushClip(const Rect& clip) {
    // Entries are stored already intersected, so the top alone is the clip in force and a pop
    // brings back the earlier one.
    clipStack.push_back(clipStack.empty() ? clip : clip.Intersect(clipStack.back()));
}

void Renderer::PopClip() {
    if (clipStack.empty()) {
        Log::Error("render: PopClip without PushClip");
        return;
    }
    clipStack.pop_back();
}

std::optional<Rect> Renderer::CurrentClip() const {
    if (clipStack.empty())
        return std::nullopt;
    return clipStack.back();
}

} // namespace plat
