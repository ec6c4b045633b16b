// The OpenGL renderer: batched textured quads, glyphs from the atlas, and an off-screen
// frame buffer that holds the last frame so it can be captured after it was shown.
#pragma once

#include "platform/render/Renderer.h"
#include "platform/render/gl/GlFunctions.h"
#include "platform/render/text/GlyphAtlas.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace plat {

class GlRenderer : public Renderer {
public:
    // Needs a current OpenGL 3.3 core (or ES 3.0) context. Check Ok() after construction.
    GlRenderer(void* (*getProcAddress)(const char*));
    ~GlRenderer() override;

    bool Ok() const { return ok; }
    // The window's logical size and its drawable size in pixels.
    void Resize(Vec2 logicalSize, int pixelWidth, int pixelHeight);
    // Copies the last frame to the window's own frame buffer (before the swap); leaves the
    // off-screen frame bound.
    void BlitToScreen();

    bool IsHeadless() const override { return false; }
    TextureId CreateTexture(const Image& image, TextureFilter filter) override;
    TextureId CreateTexture(int width, int height, PixelFormat format, const void* pixels,
                            TextureFilter filter) override;
    bool UpdateTexture(TextureId texture, int width, int height, PixelFormat format,
                       const void* pixels) override;
    void DestroyTexture(TextureId texture) override;
    Vec2 TextureSize(TextureId texture) const override;
    MeshId CreateMesh(const MeshData& data) override;
    void DestroyMesh(MeshId mesh) override;
    void BeginFrame(const Colour& clear) override;
    void EndFrame() override;
    std::optional<Image> CaptureFrame() override;
    RenderTargetId CreateRenderTarget(int width, int height) override;
    void DestroyRenderTarget(RenderTargetId target) override;
    TextureId TargetTexture(RenderTargetId target) const override;
    bool PushTarget(RenderTargetId target, std::optional<Colour> clear) override;
    void PopTarget() override;
    void DrawEffects(TextureId source, const std::vector<EffectPass>& passes, const Rect& rect,
                     const Colour& tint = Colour{}) override;
    RenderStats Stats() const override;

    GlyphAtlas& Atlas() { return *atlas; }
    // Bytes of pixel storage of the live textures, as their formats give it (glyph pages one
    // byte a pixel, pictures three or four).
    size_t TextureBytes() const;
    // Bytes of the off-screen frame's depth and stencil: none until a mesh is drawn into it.
    size_t FrameDepthBytes() const;
    bool PreparesText() const override { return true; }
    void PrepareText(const TextLayout& layout) override;
    std::optional<ShapePlace> PlaceShape(const Image& pixels) override;
    uint64_t ShapeEpoch() const override { return atlas->Epoch(); }
    uint64_t ShapeRoom() const override { return atlas->PageCount(); }

protected:
    void SubmitQuad(const ClippedQuad& quad) override;
    void SubmitText(const TextLayout& layout, Vec2 origin, const Colour& tint) override;
    void SubmitMesh(const MeshDraw& draw) override;

private:
    // A texture, linearly filtered, every pixel transparent: RGBA8, or one channel of
    // coverage (R8).
    TextureId CreateTransparentTexture(int width, int height, bool coverageOnly = false);
    // A size x size glyph page: R8 read as white with the coverage as alpha.
    TextureId CreateGlyphPage(int size);
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct Texture {
        GLuint name = 0;
        int width = 0;
        int height = 0;
        int bytesPerPixel = 4;
    };
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct Target {
        GLuint fbo = 0, depth = 0;
        TextureId texture;
        int width = 0, height = 0;
    };
    // Where drawing goes: a target's frame buffer or the frame's own.
    struct Destination {
        RenderTargetId target; // invalid: the frame buffer
        Vec2 viewport;
        float scale = 1;
        std::vector<Rect> clips;
    };
    struct EffectProgram {
        GLuint program = 0;
        GLint viewport = -1, flip = -1, texel = -1, step = -1, amount = -1, colour = -1, time = -1;
    };
    bool Init();
    bool InitEffects();
    void BindDestination();
    void SetFlip(float flip);
    // One draw of a texture through an effect program onto a rectangle of the bound buffer.
    void DrawPass(EffectProgram& p, GLuint texture, Vec2 texSize, const Rect& rect, const Rect& uv,
                  const Colour& tint, const EffectPass& pass, Vec2 step);
    // Two scratch targets of a size for the passes between source and destination.
    Target* Scratch(int index, int width, int height);
    bool InitMeshProgram();
    // A YUV420 picture into the texture's RGBA storage: the planes are uploaded as they are
    // and converted by a full-size pass into the texture (GlYuvUpload.cpp).
    bool UploadYuv(TextureId id, int width, int height, const uint8_t* planes);
    void FreeYuv(uint32_t texture);
    GLuint Link(const char* vertex, const char* fragment);
    // After a set of programs is built: the compiler's memory goes back until the next build.
    void ReleaseCompiler();
    void RestoreQuadState();
    bool MakeFramebuffer(int width, int height);
    void EnsureFrameDepth();
    // One quad from (0, 0) to (width, height) through the quad vertex layout, with the bound
    // program and textures; v is `vAtTop` along y = 0 and 1 - vAtTop along y = height.
    void DrawWholeQuad(float width, float height, float vAtTop);
    void FreeFramebuffer();
    void Flush();
    GLuint Compile(GLenum type, const char* source);

    gl::Functions gl;
    bool ok = false;
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0;
    GLint viewportUniform = -1;
    GLuint meshProgram = 0;
    GLint meshModel = -1, meshViewProjection = -1, meshColour = -1, meshLit = -1;
    std::unordered_map<uint32_t, Mesh> meshes;
    uint32_t nextMeshId = 1;
    GLuint fbo = 0, colourTexture = 0, depthBuffer = 0;
    int fbWidth = 0, fbHeight = 0;
    bool frameDrawn = false;
    std::unordered_map<uint32_t, Texture> textures; // id 0 is the white texture
    uint32_t nextId = 1;
    std::vector<Vertex> batch;
    TextureId batchTexture;
    size_t quadsThisFrame = 0, drawCallsThisFrame = 0;
    RenderStats lastStats;
    std::unique_ptr<GlyphAtlas> atlas;
    std::vector<uint8_t> glyphCoverage; // a glyph's alpha on its way to a page, reused
    GLint flipUniform = -1;
    float currentFlip = 1;
    GLint meshFlip = -1;
    std::unordered_map<uint32_t, Target> targets;
    uint32_t nextTarget = 1;
    std::vector<Destination> destinations; // the outer ones while drawing into targets
    RenderTargetId currentTarget;
    EffectProgram blurProgram, glitchProgram, blendProgram, copyProgram;
    bool effectsReady = false;
    Target scratch[2];
    // Per texture fed YUV420: its three plane textures and the frame buffer onto it.
    struct YuvPlanes {
        GLuint planes[3] = {0, 0, 0};
        GLuint fbo = 0;
        int width = 0, height = 0;
    };
    std::unordered_map<uint32_t, YuvPlanes> yuv;
    GLuint yuvProgram = 0;
    GLint yuvViewport = -1, yuvFlip = -1;
    bool yuvTried = false;
};

} // namespace plat
