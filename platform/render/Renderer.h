// The draw interface every page, the map, the UI tree and the 3D scenes draw through:
// textured quads with clip rectangles, laid-out text, and triangle meshes. One implementation
// draws with OpenGL into the window; the headless one keeps the textures' sizes and records
// the draw calls so that tests can see what a page drew without a display.
//
// Coordinates are logical units (window points), origin top-left, y down. A frame is
//   renderer.BeginFrame(clear); ... DrawQuad / DrawText / DrawMesh / PushClip / PopClip ...;
//   EndFrame()   (Window::Present calls EndFrame when the frame was not ended yet).
// Quads are cut to the clip on the CPU (rectangle and texture coordinates together), so a
// change of clip does not break a batch; meshes are clipped with the GPU's scissor. Quads of
// one texture in a row go to the GPU in one draw call.
#pragma once

#include "platform/image/Image.h"
#include "platform/render/Effects.h"
#include "platform/render/Math3D.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/text/TextLayout.h"

#include <optional>
#include <string>
#include <vector>

namespace plat {

// One draw call as the headless renderer records it (the GL renderer keeps only counts).
struct DrawCommand {
    enum class Kind { Quad, Text, Mesh, TargetBegin, TargetEnd, Effects };
    Kind kind = Kind::Quad;
    Rect rect; // the quad before clipping; for text, the layout's box at its origin
    TextureId texture;
    Rect uv{0, 0, 1, 1};
    Colour colour;
    int quarterTurns = 0;
    std::optional<Rect> clip; // the clip in force (intersection of the pushed ones)
    std::string text;         // for text: the laid-out characters, line feeds between lines
    MeshId mesh;              // for meshes: the mesh, its model matrix and the camera
    Mat4 model;
    Mat4 viewProjection;
    std::vector<EffectPass> effects; // for effects: the passes; texture is the source
    RenderTargetId target;           // for target begin and end
};

struct RenderStats {
    size_t quads = 0;     // quads submitted in the last frame (after clipping away hidden ones)
    size_t drawCalls = 0; // GPU draw calls in the last frame
    size_t textures = 0;  // live textures
};

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual bool IsHeadless() const = 0;

    // --- textures ---
    // A texture of the picture; TextureId{} (white) and an error line when it cannot be made.
    virtual TextureId CreateTexture(const Image& image,
                                    TextureFilter filter = TextureFilter::Linear) = 0;
    virtual TextureId CreateTexture(int width, int height, PixelFormat format, const void* pixels,
                                    TextureFilter filter = TextureFilter::Linear) = 0;
    // New contents (and possibly a new size) for a texture, e.g. the next video frame.
    virtual bool UpdateTexture(TextureId texture, int width, int height, PixelFormat format,
                               const void* pixels) = 0;
    bool UpdateTexture(TextureId texture, const Image& image) {
        return UpdateTexture(texture, image.width, image.height, PixelFormat::RGBA8,
                             image.rgba.data());
    }
    virtual void DestroyTexture(TextureId texture) = 0;
    // Pixel size; {0,0} for an unknown id, {1,1} for the white texture.
    virtual Vec2 TextureSize(TextureId texture) const = 0;

    // --- frame ---
    // Starts a frame over the whole viewport, cleared to the colour.
    virtual void BeginFrame(const Colour& clear) = 0;
    // Sends what is left of the frame to the GPU.
    virtual void EndFrame() = 0;
    bool InFrame() const { return inFrame; }
    // The drawing area in logical units, and device pixels per logical unit (high-DPI).
    Vec2 ViewportSize() const { return viewport; }
    float PixelScale() const { return pixelScale; }

    // --- drawing ---
    // uv is the part of the texture to show, in 0..1 texture coordinates (y down).
    void DrawQuad(const Rect& rect, TextureId texture, const Rect& uv, const Colour& colour);
    // As above, clipped to `clip` as well as to the pushed clips.
    void DrawQuad(const Rect& rect, TextureId texture, const Rect& uv, const Colour& colour,
                  const Rect& clip);
    // The texture turned clockwise by quarterTurns x 90 degrees inside the rectangle (a
    // landscape video on a portrait screen). A turned quad is clipped whole: drawn when it
    // meets the clip, its parts outside included.
    void DrawQuadTurned(const Rect& rect, TextureId texture, const Rect& uv, const Colour& colour,
                        int quarterTurns);
    void DrawRect(const Rect& rect, const Colour& colour) {
        DrawQuad(rect, TextureId{}, Rect{0, 0, 1, 1}, colour);
    }
    // Draws a layout with its top-left corner at origin; each glyph's colour times tint.
    void DrawText(const TextLayout& layout, Vec2 origin, const Colour& tint = Colour{});
    // Makes the glyphs of a text that is about to be drawn ready (the GL renderer rasterises
    // and uploads them into its atlas). The UI calls it for the frame's texts before it draws
    // anything: a software GL driver finishes every queued draw that reads the atlas before
    // an upload into it, so uploads between draws cost a whole frame each.
    virtual bool PreparesText() const { return false; }
    virtual void PrepareText(const TextLayout& /*layout*/) {}
    // A place on the text's pages for a small picture of one colour (only its alpha is kept;
    // the colour is drawn as the quad's), so it is drawn in the same batch as the text. None
    // when the renderer has no such pages or they have no room. A place holds while
    // ShapeEpoch() is unchanged; a refusal while ShapeRoom() is unchanged as well.
    struct ShapePlace {
        TextureId page;
        Rect uv;
    };
    virtual std::optional<ShapePlace> PlaceShape(const Image& /*pixels*/) { return std::nullopt; }
    virtual uint64_t ShapeEpoch() const { return 0; }
    virtual uint64_t ShapeRoom() const { return 0; }

    // --- meshes (3D scenes) ---
    // An empty MeshId (and an error line) when the data is unusable (no triangles, an index
    // out of range).
    virtual MeshId CreateMesh(const MeshData& data) = 0;
    virtual void DestroyMesh(MeshId mesh) = 0;
    // Draws the mesh now, in call order with the quads, depth-tested against the meshes of
    // this frame, inside the clip in force. Colour = texture x colour, with a fixed light
    // from above when lit.
    void DrawMesh(MeshId mesh, const Mat4& model, const Mat4& viewProjection,
                  TextureId texture = TextureId{}, const Colour& colour = Colour{},
                  bool lit = true);

    // --- render targets and effects ---
    // A target of the pixel size, cleared to transparent; its texture draws like any other.
    // An invalid id (and an error line) when it cannot be made.
    virtual RenderTargetId CreateRenderTarget(int width, int height) = 0;
    virtual void DestroyRenderTarget(RenderTargetId target) = 0;
    virtual TextureId TargetTexture(RenderTargetId target) const = 0;
    // Inside a frame: what is drawn until PopTarget goes into the target, whose pixels are
    // then the logical units (origin top-left); cleared first when `clear` is given. Targets
    // nest; the clips pushed outside do not apply inside.
    virtual bool PushTarget(RenderTargetId target, std::optional<Colour> clear) = 0;
    virtual void PopTarget() = 0;
    // Draws `source` through the passes, in order, onto `rect` of what is being drawn into,
    // times `tint`. No passes: the picture as it is.
    virtual void DrawEffects(TextureId source, const std::vector<EffectPass>& passes,
                             const Rect& rect, const Colour& tint = Colour{}) = 0;

    // Clip rectangles nest: each push intersects with the one in force.
    void PushClip(const Rect& clip);
    void PopClip();
    std::optional<Rect> CurrentClip() const;

    // --- capture ---
    // The pixels of the frame last drawn (call after EndFrame, before the next BeginFrame);
    // empty on the headless renderer.
    virtual std::optional<Image> CaptureFrame() = 0;

    virtual RenderStats Stats() const = 0;

    // Headless only: the draw calls of the current (or last) frame.
    virtual const std::vector<DrawCommand>* RecordedCommands() const { return nullptr; }

protected:
    // A quad already clipped against the clip in force (never empty).
    struct ClippedQuad {
        Rect rect;
        Rect uv;
        Colour colour;
        TextureId texture;
        int quarterTurns = 0; // 0..3, clockwise
    };
    virtual void SubmitQuad(const ClippedQuad& quad) = 0;
    struct MeshDraw {
        MeshId mesh;
        Mat4 model;
        Mat4 viewProjection;
        TextureId texture;
        Colour colour;
        bool lit = true;
        std::optional<Rect> clip;
    };
    virtual void SubmitMesh(const MeshDraw& draw) = 0;
    // Glyphs go through here: the GL renderer rasterises into its atlas, the headless one
    // records the call. The default draws nothing.
    virtual void SubmitText(const TextLayout& layout, Vec2 origin, const Colour& tint);
    void SetViewport(Vec2 size, float scale) {
        viewport = size;
        pixelScale = scale;
    }
    // Sees every DrawQuad before clipping, with the clip in force (the headless renderer
    // records it).
    virtual void OnQuadRequested(const Rect&, TextureId, const Rect&, const Colour&,
                                 const std::optional<Rect>&) {}

    bool inFrame = false;
    std::vector<Rect> clipStack;

private:
    Vec2 viewport{405, 720};
    float pixelScale = 1;
};

} // namespace plat
