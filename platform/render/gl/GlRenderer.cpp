#include "platform/render/gl/GlRenderer.h"

#include "platform/core/Log.h"
#include "platform/render/MeshCheck.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace plat {

namespace {

constexpr size_t kMaxQuads = 16384; // 4 vertices each fit 16-bit indices

const char* kVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
    fragColour = texture(uTexture, vUv) * vColour;
}
)";

const char* kMeshVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec3 vNormal;
void main() {
    vUv = aUv;
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uViewProjection * uModel * vec4(aPos, 1.0);
}
)";

const char* kMeshFragmentShader = R"(
in vec2 vUv;
in vec3 vNormal;
uniform sampler2D uTexture;
uniform vec4 uColour;
uniform float uLit;
out vec4 fragColour;
void main() {
    vec4 c = texture(uTexture, vUv) * uColour;
    if (uLit > 0.5) {
        vec3 n = normalize(vNormal);
        float light = 0.4 + 0.6 * max(dot(n, normalize(vec3(0.3, 0.8, 0.5))), 0.0);
        c.rgb *= light;
    }
    fragColour = c;
}
)";

uint8_t ToByte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

} // namespace

GlRenderer::GlRenderer(void* (*getProcAddress)(const char*)) {
    ok = gl::Load(gl, getProcAddress) && Init();
    GlyphAtlas::Backend backend;
    backend.createPage = [this](int size) {
        std::vector<uint8_t> clear(size_t(size) * size * 4, 0);
        return CreateTexture(size, size, PixelFormat::RGBA8, clear.data(), TextureFilter::Linear);
    };
    backend.upload = [this](TextureId page, int x, int y, const Image& pixels) {
        auto it = textures.find(page.value);
        if (it == textures.end())
            return;
        gl.BindTexture(GL_TEXTURE_2D, it->second.name);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, pixels.width, pixels.height, GL_RGBA,
                         GL_UNSIGNED_BYTE, pixels.rgba.data());
    };
    backend.destroyPage = [this](TextureId page) {
        if (batchTexture == page)
            Flush();
        DestroyTexture(page);
    };
    atlas = std::make_unique<GlyphAtlas>(std::move(backend));
}

GlRenderer::~GlRenderer() {
    atlas.reset();
    if (!ok)
        return;
    for (auto& [id, t] : textures)
        gl.DeleteTextures(1, &t.name);
    while (!meshes.empty())
        DestroyMesh(MeshId{meshes.begin()->first});
    if (meshProgram)
        gl.DeleteProgram(meshProgram);
    FreeFramebuffer();
    gl.DeleteBuffers(1, &vbo);
    gl.DeleteBuffers(1, &ibo);
    gl.DeleteVertexArrays(1, &vao);
    gl.DeleteProgram(program);
}

GLuint GlRenderer::Compile(GLenum type, const char* source) {
    GLuint shader = gl.CreateShader(type);
    const char* parts[] = {gl::ShaderPreamble(), source};
    gl.ShaderSource(shader, 2, parts, nullptr);
    gl.CompileShader(shader);
    GLint status = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        char log[1024] = {};
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error(std::string("render: shader does not compile: ") + log);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint GlRenderer::Link(const char* vertex, const char* fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        if (vs)
            gl.DeleteShader(vs);
        if (fs)
            gl.DeleteShader(fs);
        return 0;
    }
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, vs);
    gl.AttachShader(p, fs);
    gl.LinkProgram(p);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        gl.GetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(std::string("render: shader program does not link: ") + log);
        gl.DeleteProgram(p);
        return 0;
    }
    return p;
}

bool GlRenderer::InitMeshProgram() {
    meshProgram = Link(kMeshVertexShader, kMeshFragmentShader);
    if (!meshProgram)
        return false;
    GLint current = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &current);
    meshModel = gl.GetUniformLocation(meshProgram, "uModel");
    meshViewProjection = gl.GetUniformLocation(meshProgram, "uViewProjection");
    meshColour = gl.GetUniformLocation(meshProgram, "uColour");
    meshLit = gl.GetUniformLocation(meshProgram, "uLit");
    gl.UseProgram(meshProgram);
    gl.Uniform1i(gl.GetUniformLocation(meshProgram, "uTexture"), 0);
    gl.UseProgram(GLuint(current));
    return true;
}

bool GlRenderer::Init() {
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) {
        Log::Error("render: OpenGL 3.3 needed, the context has " + std::to_string(major) + "." +
                   std::to_string(minor));
        return false;
    }
    program = Link(kVertexShader, kFragmentShader);
    if (!program)
        return false;
    viewportUniform = gl.GetUniformLocation(program, "uViewport");
    gl.UseProgram(program);
    gl.Uniform1i(gl.GetUniformLocation(program, "uTexture"), 0);

    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    gl.GenBuffers(1, &vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(kMaxQuads * 4 * sizeof(Vertex)), nullptr,
                  GL_STREAM_DRAW);
    std::vector<uint16_t> indices(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        uint16_t b = uint16_t(q * 4);
        uint16_t* i = &indices[q * 6];
        i[0] = b, i[1] = uint16_t(b + 1), i[2] = uint16_t(b + 2);
        i[3] = b, i[4] = uint16_t(b + 2), i[5] = uint16_t(b + 3);
    }
    gl.GenBuffers(1, &ibo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(),
                  GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           reinterpret_cast<void*>(offsetof(Vertex, u)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                           reinterpret_cast<void*>(offsetof(Vertex, r)));

    // The white texture behind TextureId{}.
    const uint8_t white[4] = {255, 255, 255, 255};
    Texture t;
    gl.GenTextures(1, &t.name);
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    t.width = t.height = 1;
    textures[0] = t;
    return gl.GetError() == GL_NO_ERROR;
}

MeshId GlRenderer::CreateMesh(const MeshData& data) {
    if (std::string problem = MeshDataProblem(data); !ok || !problem.empty()) {
        Log::Error("render: " + (problem.empty() ? std::string("no GL context") : problem));
        return MeshId{};
    }
    // The mesh shaders are compiled with the first mesh: pages without 3D never pay for them.
    if (!meshProgram && !InitMeshProgram())
        return MeshId{};
    Mesh mesh;
    gl.GenVertexArrays(1, &mesh.vao);
    gl.BindVertexArray(mesh.vao);
    gl.GenBuffers(1, &mesh.vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                  data.vertices.data(), GL_STATIC_DRAW);
    gl.GenBuffers(1, &mesh.ibo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                  data.indices.data(), GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                           reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                           reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                           reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    mesh.indexCount = GLsizei(data.indices.size());
    gl.BindVertexArray(vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    MeshId id{nextMeshId++};
    meshes[id.value] = mesh;
    return id;
}

void GlRenderer::DestroyMesh(MeshId id) {
    auto it = meshes.find(id.value);
    if (it == meshes.end())
        return;
    gl.DeleteBuffers(1, &it->second.vbo);
    gl.DeleteBuffers(1, &it->second.ibo);
    gl.DeleteVertexArrays(1, &it->second.vao);
    meshes.erase(it);
}

void GlRenderer::RestoreQuadState() {
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_SCISSOR_TEST);
    gl.UseProgram(program);
    gl.BindVertexArray(vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
}

void GlRenderer::SubmitMesh(const MeshDraw& draw) {
    auto it = meshes.find(draw.mesh.value);
    if (!inFrame || it == meshes.end())
        return;
    Flush(); // quads before the mesh stay before it
    auto tex = textures.find(draw.texture.value);
    if (tex == textures.end())
        tex = textures.find(0);
    if (draw.clip) {
        // The clip is in logical units from the top; the scissor in pixels from the bottom.
        const float s = PixelScale();
        int x = int(std::floor(draw.clip->x * s));
        int y = int(std::floor((ViewportSize().y - draw.clip->Bottom()) * s));
        int w = int(std::ceil(draw.clip->Right() * s)) - x;
        int h = int(std::ceil((ViewportSize().y - draw.clip->y) * s)) - y;
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(x, y, std::max(0, w), std::max(0, h));
    }
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    gl.DepthMask(GL_TRUE);
    gl.UseProgram(meshProgram);
    gl.UniformMatrix4fv(meshModel, 1, GL_FALSE, draw.model.m.data());
    gl.UniformMatrix4fv(meshViewProjection, 1, GL_FALSE, draw.viewProjection.m.data());
    gl.Uniform4f(meshColour, draw.colour.r, draw.colour.g, draw.colour.b, draw.colour.a);
    gl.Uniform1f(meshLit, draw.lit ? 1.f : 0.f);
    gl.BindTexture(GL_TEXTURE_2D, tex->second.name);
    gl.BindVertexArray(it->second.vao);
    gl.DrawElements(GL_TRIANGLES, it->second.indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCallsThisFrame;
    RestoreQuadState();
}

void GlRenderer::FreeFramebuffer() {
    if (fbo)
        gl.DeleteFramebuffers(1, &fbo);
    if (colourBuffer)
        gl.DeleteRenderbuffers(1, &colourBuffer);
    if (depthBuffer)
        gl.DeleteRenderbuffers(1, &depthBuffer);
    fbo = colourBuffer = depthBuffer = 0;
    fbWidth = fbHeight = 0;
}

bool GlRenderer::MakeFramebuffer(int width, int height) {
    FreeFramebuffer();
    gl.GenRenderbuffers(1, &colourBuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.GenRenderbuffers(1, &depthBuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               depthBuffer);
    bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("render: off-screen frame buffer is incomplete");
        FreeFramebuffer();
        return false;
    }
    fbWidth = width;
    fbHeight = height;
    frameDrawn = false;
    return true;
}

void GlRenderer::Resize(Vec2 logicalSize, int pixelWidth, int pixelHeight) {
    if (!ok || pixelWidth <= 0 || pixelHeight <= 0 || logicalSize.x <= 0 || logicalSize.y <= 0)
        return;
    SetViewport(logicalSize, float(pixelWidth) / logicalSize.x);
    if (pixelWidth != fbWidth || pixelHeight != fbHeight)
        MakeFramebuffer(pixelWidth, pixelHeight);
}

TextureId GlRenderer::CreateTexture(const Image& image, TextureFilter filter) {
    return CreateTexture(image.width, image.height, PixelFormat::RGBA8, image.rgba.data(), filter);
}

TextureId GlRenderer::CreateTexture(int width, int height, PixelFormat format, const void* pixels,
                                    TextureFilter filter) {
    if (!ok || width <= 0 || height <= 0 || !pixels) {
        Log::Error("render: cannot make a texture of " + std::to_string(width) + "x" +
                   std::to_string(height));
        return TextureId{};
    }
    Texture t;
    gl.GenTextures(1, &t.name);
    GLint f = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    TextureId id{nextId++};
    textures[id.value] = t;
    if (!UpdateTexture(id, width, height, format, pixels)) {
        DestroyTexture(id);
        return TextureId{};
    }
    return id;
}

bool GlRenderer::UpdateTexture(TextureId texture, int width, int height, PixelFormat format,
                               const void* pixels) {
    auto it = textures.find(texture.value);
    if (!ok || texture.IsWhite() || it == textures.end() || width <= 0 || height <= 0 || !pixels) {
        Log::Error("render: cannot update texture " + std::to_string(texture.value));
        return false;
    }
    if (batchTexture == texture)
        Flush(); // quads already batched show the old contents
    Texture& t = it->second;
    GLenum layout = format == PixelFormat::RGB8 ? GL_RGB : GL_RGBA;
    GLint internal = format == PixelFormat::RGB8 ? GL_RGB8 : GL_RGBA8;
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (width == t.width && height == t.height)
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, layout, GL_UNSIGNED_BYTE, pixels);
    else
        gl.TexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, layout, GL_UNSIGNED_BYTE,
                      pixels);
    t.width = width;
    t.height = height;
    return true;
}

void GlRenderer::DestroyTexture(TextureId texture) {
    if (texture.IsWhite())
        return;
    auto it = textures.find(texture.value);
    if (it == textures.end())
        return;
    if (batchTexture == texture)
        Flush();
    gl.DeleteTextures(1, &it->second.name);
    textures.erase(it);
}

Vec2 GlRenderer::TextureSize(TextureId texture) const {
    auto it = textures.find(texture.value);
    if (it == textures.end())
        return Vec2{};
    return Vec2{float(it->second.width), float(it->second.height)};
}

void GlRenderer::BeginFrame(const Colour& clear) {
    if (!ok)
        return;
    clipStack.clear();
    batch.clear();
    quadsThisFrame = drawCallsThisFrame = 0;
    inFrame = true;
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.Viewport(0, 0, fbWidth, fbHeight);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.ClearColor(clear.r, clear.g, clear.b, clear.a);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl.UseProgram(program);
    gl.Uniform2f(viewportUniform, ViewportSize().x, ViewportSize().y);
    gl.BindVertexArray(vao);
    gl.ActiveTexture(GL_TEXTURE0);
}

void GlRenderer::EndFrame() {
    if (!inFrame)
        return;
    Flush();
    inFrame = false;
    frameDrawn = true;
    if (!clipStack.empty()) {
        Log::Warning("render: frame ended with clips still pushed");
        clipStack.clear();
    }
    lastStats = RenderStats{quadsThisFrame, drawCallsThisFrame, textures.size() - 1};
}

void GlRenderer::Flush() {
    if (batch.empty())
        return;
    auto it = textures.find(batchTexture.value);
    if (it == textures.end())
        it = textures.find(0);
    gl.BindTexture(GL_TEXTURE_2D, it->second.name);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(batch.size() * sizeof(Vertex)), batch.data());
    gl.DrawElements(GL_TRIANGLES, GLsizei(batch.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++drawCallsThisFrame;
    batch.clear();
}

void GlRenderer::SubmitQuad(const ClippedQuad& q) {
    if (!inFrame)
        return;
    if (!(q.texture == batchTexture) || batch.size() >= kMaxQuads * 4) {
        Flush();
        batchTexture = q.texture;
    }
    uint8_t r = ToByte(q.colour.r), g = ToByte(q.colour.g), b = ToByte(q.colour.b),
            a = ToByte(q.colour.a);
    float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.Right(), y1 = q.rect.Bottom();
    float u0 = q.uv.x, v0 = q.uv.y, u1 = q.uv.Right(), v1 = q.uv.Bottom();
    batch.push_back(Vertex{x0, y0, u0, v0, r, g, b, a});
    batch.push_back(Vertex{x1, y0, u1, v0, r, g, b, a});
    batch.push_back(Vertex{x1, y1, u1, v1, r, g, b, a});
    batch.push_back(Vertex{x0, y1, u0, v1, r, g, b, a});
    ++quadsThisFrame;
}

void GlRenderer::SubmitText(const TextLayout& layout, Vec2 origin, const Colour& tint) {
    if (!layout.fonts)
        return;
    const float scale = layout.pixelScale > 0 ? layout.pixelScale : 1;
    // Snap the pen to device pixels so glyph bitmaps land one texel per pixel.
    const float device = PixelScale() > 0 ? PixelScale() : 1;
    for (const LaidGlyph& g : layout.glyphs) {
        if (!g.visible)
            continue;
        uint64_t generation = atlas->Generation();
        auto placed = atlas->Find(layout.fonts, g.font, g.codepoint);
        if (atlas->Generation() != generation)
            Flush(); // pages were replaced; quads batched before refer to freed ones
        if (!placed)
            continue;
        float penX = std::round((origin.x + g.x) * device) / device;
        float baseY = std::round((origin.y + g.baseline) * device) / device;
        Rect rect{penX + placed->left / scale, baseY - placed->top / scale, placed->width / scale,
                  placed->height / scale};
        DrawQuad(rect, placed->page, placed->uv, g.colour * tint);
    }
}

std::optional<Image> GlRenderer::CaptureFrame() {
    if (!ok || !fbo || !frameDrawn)
        return std::nullopt;
    if (inFrame)
        Flush();
    Image image;
    image.width = fbWidth;
    image.height = fbHeight;
    image.rgba.resize(size_t(fbWidth) * fbHeight * 4);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, fbWidth, fbHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL rows run bottom to top.
    size_t row = size_t(fbWidth) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < fbHeight / 2; ++y) {
        uint8_t* a = &image.rgba[size_t(y) * row];
        uint8_t* b = &image.rgba[size_t(fbHeight - 1 - y) * row];
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    return image;
}

void GlRenderer::BlitToScreen() {
    if (!ok || !fbo)
        return;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BlitFramebuffer(0, 0, fbWidth, fbHeight, 0, 0, fbWidth, fbHeight, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
}

RenderStats GlRenderer::Stats() const {
    return lastStats;
}

} // namespace plat
