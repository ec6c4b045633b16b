// A renderer without a GPU: textures are sizes only, draw calls are recorded per frame.
#pragma once

#include "platform/render/Renderer.h"

#include <string>
#include <unordered_map>

namespace plat {

// Renderer's public draw calls work out the clip and end in the Submit hooks and OnQuadRequested,
// which are overridden here to keep a record in place of GPU work. Textures, meshes and render
// targets are integer ids looked up in maps. RecordedCommands hands out the address of the member
// vector, not a copy, so its contents change with later drawing and the pointer must not outlive
// the renderer.
class HeadlessRenderer : public Renderer {
public:
    explicit HeadlessRenderer(Vec2 viewport = Vec2{405, 720}, float pixelScale = 1);

    bool IsHeadless() const override { return true; }
    TextureId CreateTexture(const Image& image, TextureFilter filter) override;
    TextureId CreateTexture(int width, int height, PixelFormat format, const void* pixels,
                            TextureFilter filter) override;
    bool UpdateTexture(TextureId texture, int width, int height, PixelFormat format,
                       const void* pixels) override;
    void DestroyTexture(TextureId texture) override;
    MeshId CreateMesh(const MeshData& data) override;
    void DestroyMesh(MeshId mesh) override;
    Vec2 TextureSize(TextureId texture) const override;
    void BeginFrame(const Colour& clear) override;
    void EndFrame() override;
    std::optional<Image> CaptureFrame() override { return std::nullopt; }
    RenderTargetId CreateRenderTarget(int width, int height) override;
    void DestroyRenderTarget(RenderTargetId target) override;
    TextureId TargetTexture(RenderTargetId target) const override;
    bool PushTarget(RenderTargetId target, std::optional<Colour> clear) override;
    void PopTarget() override;
    void DrawEffects(TextureId source, const std::vector<EffectPass>& passes, const Rect& rect,
                     const Colour& tint = Colour{}) override;
    RenderStats Stats() const override;
    const std::vector<DrawCommand>* RecordedCommands() const override { return &commands; }

    // Opens the protected SetViewport to callers; it replaces the two stored values and touches no
    // recorded commands or clips.
    void Resize(Vec2 viewport, float pixelScale = 1) { SetViewport(viewport, pixelScale); }

protected:
    void SubmitQuad(const ClippedQuad& quad) override;
    void SubmitText(const TextLayout& layout, Vec2 origin, const Colour& tint) override;
    void SubmitMesh(const MeshDraw& draw) override;
    // DrawQuad calls this ahead of its visibility test, so a quad that is clipped away or has
    // alpha 0 arrives here although SubmitQuad does not get it.
    void OnQuadRequested(const Rect& rect, TextureId texture, const Rect& uv, const Colour& colour,
                         const std::optional<Rect>& clip) override;

private:
    std::unordered_map<uint32_t, Vec2> sizes;
    std::unordered_map<uint32_t, size_t> meshes; // id to triangle count
    // Starts at 1 because 0 is taken: it is the white texture in a TextureId and no mesh in a
    // MeshId.
    uint32_t nextId = 1;
    std::vector<DrawCommand> commands;
    std::vector<std::string> spareTexts; // buffers of the last frame's texts, for reuse
    struct Target {
        TextureId texture;
        Vec2 size;
    };
    std::unordered_map<uint32_t, Target> targets;
    uint32_t nextTarget = 1;
    struct Outer {
        RenderTargetId target;
        Vec2 viewport;
        float scale;
        std::vector<Rect> clips;
    };
    std::vector<Outer> targetStack;
    size_t quads = 0;
};

} // namespace plat
