/*
 * Draws quads, text, meshes and effect passes with OpenGL into an off-screen frame, which
 * BlitToScreen then copies to the window. Quads gather in a batch in memory; a change of texture,
 * a full batch, a mesh, a change of target or the end of the frame sends it off through Flush, so
 * things appear in the order they were submitted. Flush binds just the texture and the vertex
 * buffer, so code that draws by other means must flush first and restore the quad program, vertex
 * array and destination afterwards. Resize makes the frame and so comes before the first
 * BeginFrame.
 */
#include "platform/render/gl/GlRenderer.h"

#include "platform/core/Log.h"
#include "platform/render/MeshCheck.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace plat {

namespace {

// Quads per draw. A chat frame's text is some two thousand glyphs; a fuller batch is drawn and
// started again. Software GL keeps the buffer in the heap: 330 KB here, 1.3 MB at 16384.
constexpr size_t kMaxQuads = 4096;

// Positions are in logical units with y growing downwards. In a 405x720 viewport with uFlip at 1,
// the point (0, 0) becomes (-1, 1), the top-left corner, and (405, 720) becomes (1, -1). The
// source has no version line because Compile puts the preamble in front.
const char* kVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uViewport;
uniform float uFlip; // -1 into render targets: their first row is the picture's top
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0,
                       (1.0 - aPos.y / uViewport.y * 2.0) * uFlip, 0.0, 1.0);
}
)";

// The effect passes share the quad vertex shader; a plain copy is the quad shader itself
// (kFragmentShader). uTexel is one source pixel in texture coordinates; uStep the blur's
// direction and spacing.
const char* kBlurShader = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
uniform vec2 uStep;
out vec4 fragColour;
void main() {
    const float w[5] = float[](0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541,
                               0.0162162162);
    vec4 c = texture(uTexture, vUv) * w[0];
    for (int i = 1; i < 5; ++i) {
        c += texture(uTexture, vUv + uStep * float(i)) * w[i];
        c += texture(uTexture, vUv - uStep * float(i)) * w[i];
    }
    fragColour = c * vColour;
}
)";

// The picture is cut into 24 bands, and the pattern changes twelve times per unit of uTime. A band
// moves sideways when its hash exceeds 1 - 0.6 * uAmount: at 0.5 that is above 0.7, so roughly
// three bands in ten move, by at most 0.0625 of the width. At 0 no band moves, as the hash stays
// below 1. The same uTime gives the same picture.
const char* kGlitchShader = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
uniform float uAmount;
uniform float uTime;
out vec4 fragColour;
float Hash(float n) { return fract(sin(n) * 43758.5453); }
void main() {
    float band = floor(vUv.y * 24.0);
    float tick = floor(uTime * 12.0);
    float n = Hash(band * 12.9898 + tick * 78.233);
    float shift = n > 1.0 - uAmount * 0.6 ? (Hash(n * 91.7) - 0.5) * 0.25 * uAmount : 0.0;
    vec2 uv = vec2(fract(vUv.x + shift), vUv.y);
    float split = 0.012 * uAmount;
    vec4 base = texture(uTexture, uv);
    float r = texture(uTexture, uv + vec2(split, 0.0)).r;
    float b = texture(uTexture, uv - vec2(split, 0.0)).b;
    fragColour = vec4(r, base.g, b, base.a) * vColour;
}
)";

// The weight of uColour is the clamped amount times its alpha: an amount of 0.5 with an alpha of
// 0.5 mixes in a quarter of it. The alpha of the source is kept, so transparent parts stay
// transparent.
const char* kBlendShader = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
uniform float uAmount;
uniform vec4 uColour;
out vec4 fragColour;
void main() {
    vec4 c = texture(uTexture, vUv);
    fragColour = vec4(mix(c.rgb, uColour.rgb, clamp(uAmount, 0.0, 1.0) * uColour.a), c.a) * vColour;
}
)";

// One shader serves pictures, plain rectangles and text: a white texel leaves the vertex colour as
// it is, and a glyph page reads as white with the coverage in alpha, so the product is the tint
// faded by the coverage.
const char* kFragmentShader = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
    fragColour = texture(uTexture, vUv) * vColour;
}
)";

// The normal is turned by the model matrix itself, which holds for rotations and uniform scales;
// the fragment shader sets its length back to one. Negating y for render targets also reverses the
// winding of the triangles, which has no effect while face culling is off.
const char* kMeshVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform float uFlip;
out vec2 vUv;
out vec3 vNormal;
void main() {
    vUv = aUv;
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uViewProjection * uModel * vec4(aPos, 1.0);
    gl_Position.y *= uFlip;
}
)";

// A lit surface gets 0.4 of its colour from all sides and up to 0.6 more from one fixed direction:
// facing the light gives 1.0, edge-on or turned away gives 0.4. Alpha is not shaded.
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

// Clamping comes first because the cast would wrap: 1.2 would round to 306 and end up as 50 rather
// than 255. A value of 0.5 gives 127.5, which rounds to 128.
uint8_t ToByte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

} // namespace

// Init runs only if every required function was loaded, and ok records whether both succeeded. The
// atlas is built in either case; without a working context its page requests come back as the
// white texture's id. The callbacks hold this, so the renderer must stay at its address for as
// long as the atlas lives.
GlRenderer::GlRenderer(void* (*getProcAddress)(const char*)) {
    ok = gl::Load(gl, getProcAddress) && Init();
    GlyphAtlas::Backend backend;
    backend.createPage = [this](int size) { return CreateGlyphPage(size); };
    backend.upload = [this](TextureId page, int x, int y, const Image& pixels) {
        auto it = textures.find(page.value);
        if (it == textures.end())
            return;
        // Glyphs are white with coverage in alpha: only the alpha goes to the page.
        glyphCoverage.resize(size_t(pixels.width) * pixels.height);
        for (size_t i = 0; i < glyphCoverage.size(); ++i)
            glyphCoverage[i] = pixels.rgba[i * 4 + 3];
        gl.BindTexture(GL_TEXTURE_2D, it->second.name);
        // The coverage rows are packed without padding. With the default alignment of 4, a glyph
        // 13 pixels wide would be read as rows of 16 bytes and come out slanted.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, pixels.width, pixels.height, GL_RED,
                         GL_UNSIGNED_BYTE, glyphCoverage.data());
    };
    backend.destroyPage = [this](TextureId page) {
        if (batchTexture == page)
            Flush();
        DestroyTexture(page);
    };
    // Software GL zeroes a page's whole storage when it is made: the first page is 512 (256 KB,
    // the home page's text in a corner of it), the later ones 1024.
    atlas = std::make_unique<GlyphAtlas>(std::move(backend), 1024, 8, 512);
}

GlRenderer::~GlRenderer() {
    // The atlas goes first because its callbacks reach into the texture table and the function
    // table, which must still be in working order. The context has to be current during the whole
    // destructor.
    atlas.reset();
    if (!ok)
        return;
    // The loop ends because FreeYuv takes its entry out of the map; taking the first one anew each
    // time avoids holding an iterator across the removal.
    while (!yuv.empty())
        FreeYuv(yuv.begin()->first);
    if (yuvProgram)
        gl.DeleteProgram(yuvProgram);
    for (auto& [id, t] : textures)
        gl.DeleteTextures(1, &t.name);
    while (!meshes.empty())
        DestroyMesh(MeshId{meshes.begin()->first});
    if (meshProgram)
        gl.DeleteProgram(meshProgram);
    // The colour textures of the targets and of the scratch targets are entries of the texture
    // table and went with it above, so only frame buffers and depth buffers are left to delete
    // here.
    for (auto& [id, t] : targets) {
        gl.DeleteFramebuffers(1, &t.fbo);
        gl.DeleteRenderbuffers(1, &t.depth);
    }
    for (Target& t : scratch) {
        if (t.fbo)
            gl.DeleteFramebuffers(1, &t.fbo);
        if (t.depth)
            gl.DeleteRenderbuffers(1, &t.depth);
    }
    for (EffectProgram* p : {&blurProgram, &glitchProgram, &blendProgram, &copyProgram})
        if (p->program)
            gl.DeleteProgram(p->program);
    FreeFramebuffer();
    gl.DeleteBuffers(1, &vbo);
    gl.DeleteBuffers(1, &ibo);
    gl.DeleteVertexArrays(1, &vao);
    gl.DeleteProgram(program);
}

// Returns 0 after logging the driver's message, cut to 1023 characters, and has then already
// deleted the shader. On success the caller owns it.
GLuint GlRenderer::Compile(GLenum type, const char* source) {
    GLuint shader = gl.CreateShader(type);
    // GLSL wants the version directive ahead of any other statement, so the preamble is the first
    // of the two strings, which the driver joins.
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

// Both stages are compiled before either result is tested, so one run logs the errors of both.
// Returns 0 on failure with nothing left over; otherwise the caller owns the program.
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
    // A shader attached to a program is just marked here and goes away with the program, so the
    // later DeleteProgram cleans up all three.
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

void GlRenderer::ReleaseCompiler() {
    // Programs stay linked; only the compiler's own state goes (rebuilt by the next compile:
    // a few milliseconds, and the programs built later are few and built once).
    if (gl.ReleaseShaderCompiler)
        gl.ReleaseShaderCompiler();
}

bool GlRenderer::InitMeshProgram() {
    meshProgram = Link(kMeshVertexShader, kMeshFragmentShader);
    ReleaseCompiler();
    if (!meshProgram)
        return false;
    // CreateMesh can come in the middle of a frame, when the quad program is in use. Setting the
    // sampler needs the mesh program current, so the earlier one is remembered and put back, or
    // the next Flush would draw quads with the mesh shaders.
    GLint current = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &current);
    meshModel = gl.GetUniformLocation(meshProgram, "uModel");
    meshViewProjection = gl.GetUniformLocation(meshProgram, "uViewProjection");
    meshColour = gl.GetUniformLocation(meshProgram, "uColour");
    meshLit = gl.GetUniformLocation(meshProgram, "uLit");
    meshFlip = gl.GetUniformLocation(meshProgram, "uFlip");
    gl.UseProgram(meshProgram);
    gl.Uniform1i(gl.GetUniformLocation(meshProgram, "uTexture"), 0);
    gl.UseProgram(GLuint(current));
    return true;
}

// Builds what the quads need: program, vertex layout, the fixed index buffer and the white
// texture. A false result leaves ok false, and the drawing and creating methods then refuse to
// work.
bool GlRenderer::Init() {
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // The version is compared as one number: 3.2 gives 32 and is refused, 3.3 gives 33 and 4.1
    // gives 41, which pass.
    if (major * 10 + minor < 33) {
        Log::Error("render: OpenGL 3.3 needed, the context has " + std::to_string(major) + "." +
                   std::to_string(minor));
        return false;
    }
    program = Link(kVertexShader, kFragmentShader);
    ReleaseCompiler();
    if (!program)
        return false;
    viewportUniform = gl.GetUniformLocation(program, "uViewport");
    flipUniform = gl.GetUniformLocation(program, "uFlip");
    gl.UseProgram(program);
    gl.Uniform1i(gl.GetUniformLocation(program, "uTexture"), 0);
    gl.Uniform1f(flipUniform, 1.f);

    gl.GenVertexArrays(1, &vao);
    // The vertex array must be bound before the index buffer and the attributes are set, because
    // it records them. From then on binding vao brings them all back; the binding of
    // GL_ARRAY_BUFFER is not part of it and is restored separately wherever it changes.
    gl.BindVertexArray(vao);
    gl.GenBuffers(1, &vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    // The storage is reserved once and refilled from its start by each upload. SubmitQuad's limit
    // on the batch is what keeps those uploads within this size.
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(kMaxQuads * 4 * sizeof(Vertex)), nullptr,
                  GL_STREAM_DRAW);
    // The indices are the same for any batch, so they are written once. Sixteen bits suffice: 4096
    // quads end at vertex 16383. The most they could address is 16384 quads, whose last vertex is
    // 65535.
    std::vector<uint16_t> indices(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        uint16_t b = uint16_t(q * 4);
        uint16_t* i = &indices[q * 6];
        // Two triangles share the diagonal from the first to the third corner. The second quad has
        // b = 4 and gets 4, 5, 6 and 4, 6, 7.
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
    // Normalised bytes: 255 arrives in the shader as 1.0. This is the counterpart of ToByte.
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                           reinterpret_cast<void*>(offsetof(Vertex, r)));

    // The white texture behind TextureId{}.
    const uint8_t white[4] = {255, 255, 255, 255};
    Texture t;
    gl.GenTextures(1, &t.name);
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // Sampled as the pictures are (linear, clamped; white all the same): llvmpipe compiles a
    // fragment shader for every distinct sampler state, and this one then shares theirs.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.width = t.height = 1;
    // Entry 0 is also what Flush, SubmitMesh and DrawEffects fall back to for an unknown texture,
    // using the iterator without a further test. DestroyTexture refuses the white id so that the
    // entry stays.
    textures[0] = t;
    // An error raised by an earlier call stays recorded until it is read, so this one test covers
    // the buffer and texture setup above.
    return gl.GetError() == GL_NO_ERROR;
}

MeshId GlRenderer::CreateMesh(const MeshData& data) {
    // A problem in the data is reported ahead of a missing context; the text for the context is
    // used when the data itself is sound. In both cases the result is the empty id.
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
    // The locations 0, 1 and 2 match the layout numbers in kMeshVertexShader; a change to
    // MeshVertex or to that shader has to be made in both places.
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
    // Meshes may be made in the middle of a frame, so the quads' vertex array and buffer are bound
    // again for the next Flush. The pending batch needs no flush, as it still lies in memory.
    gl.BindVertexArray(vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    MeshId id{nextMeshId++};
    meshes[id.value] = mesh;
    return id;
}

// Nothing has to be flushed first, since SubmitMesh draws at once and no pending batch refers to a
// mesh. An unknown or already destroyed id is ignored.
void GlRenderer::DestroyMesh(MeshId id) {
    auto it = meshes.find(id.value);
    if (it == meshes.end())
        return;
    gl.DeleteBuffers(1, &it->second.vbo);
    gl.DeleteBuffers(1, &it->second.ibo);
    gl.DeleteVertexArrays(1, &it->second.vao);
    meshes.erase(it);
}

// Puts back what SubmitMesh changed and Flush relies on without setting it. The texture is left
// alone because Flush binds its own, and the quad program's viewport and flip are still in place
// because uniforms are stored with their program.
void GlRenderer::RestoreQuadState() {
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_SCISSOR_TEST);
    gl.UseProgram(program);
    gl.BindVertexArray(vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
}

// Draws at once instead of batching. Calls outside a frame and unknown meshes are ignored, while
// an unknown texture is replaced by white.
void GlRenderer::SubmitMesh(const MeshDraw& draw) {
    auto it = meshes.find(draw.mesh.value);
    if (!inFrame || it == meshes.end())
        return;
    Flush(); // quads before the mesh stay before it
    auto tex = textures.find(draw.texture.value);
    if (tex == textures.end())
        tex = textures.find(0);
    // Render targets are made with a depth buffer, but the frame gets one on demand. This has to
    // come before the scissor is set, because EnsureFrameDepth turns the scissor off to clear the
    // whole buffer.
    if (currentTarget.value == 0)
        EnsureFrameDepth();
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
    // Depth testing is on just for meshes: nearer triangles win whatever their order, while the
    // quads drawn before and after ignore depth and stack in the order of submission.
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LESS);
    gl.DepthMask(GL_TRUE);
    gl.UseProgram(meshProgram);
    // GL_FALSE means the matrices are handed over untransposed, so their sixteen floats must lie
    // column by column.
    gl.UniformMatrix4fv(meshModel, 1, GL_FALSE, draw.model.m.data());
    gl.UniformMatrix4fv(meshViewProjection, 1, GL_FALSE, draw.viewProjection.m.data());
    gl.Uniform4f(meshColour, draw.colour.r, draw.colour.g, draw.colour.b, draw.colour.a);
    gl.Uniform1f(meshLit, draw.lit ? 1.f : 0.f);
    gl.Uniform1f(meshFlip, currentFlip);
    gl.BindTexture(GL_TEXTURE_2D, tex->second.name);
    gl.BindVertexArray(it->second.vao);
    gl.DrawElements(GL_TRIANGLES, it->second.indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCallsThisFrame;
    RestoreQuadState();
}

// The names and sizes go to zero along with the objects. Other methods take a zero name as absent,
// and the zero size makes the next Resize build the frame again even for the same dimensions, for
// instance after a failed attempt.
void GlRenderer::FreeFramebuffer() {
    if (fbo)
        gl.DeleteFramebuffers(1, &fbo);
    if (colourTexture)
        gl.DeleteTextures(1, &colourTexture);
    if (depthBuffer)
        gl.DeleteRenderbuffers(1, &depthBuffer);
    fbo = colourTexture = depthBuffer = 0;
    fbWidth = fbHeight = 0;
}

bool GlRenderer::MakeFramebuffer(int width, int height) {
    FreeFramebuffer();
    // A texture rather than a render buffer: the window receives it as a quad (BlitToScreen).
    gl.GenTextures(1, &colourTexture);
    gl.BindTexture(GL_TEXTURE_2D, colourTexture);
    // The default minifying filter expects mipmaps, and a texture without them would be incomplete
    // and sample as black. Nearest suits a copy that puts one texel on one pixel.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture, 0);
    bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Leaves the window's own buffer bound; BeginFrame binds the new frame before anything is
    // drawn into it.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("render: off-screen frame buffer is incomplete");
        FreeFramebuffer();
        return false;
    }
    fbWidth = width;
    fbHeight = height;
    // The new storage has undefined contents, so CaptureFrame answers nothing until a frame has
    // ended.
    frameDrawn = false;
    return true;
}

void GlRenderer::EnsureFrameDepth() {
    if (depthBuffer || !fbo)
        return;
    // Made with the first mesh drawn into the frame: the phone's pages are quads and never
    // need one (1.2 MB at 405x720).
    gl.GenRenderbuffers(1, &depthBuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, fbWidth, fbHeight);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               depthBuffer);
    // Nothing was drawn into it yet this frame: cleared as BeginFrame clears it.
    gl.Disable(GL_SCISSOR_TEST);
    // Clearing obeys the depth mask as well as the scissor; with the mask off, the new buffer
    // would keep undefined depths.
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// The scale comes from the widths alone: 810 pixels for 405 units give 2, and the heights are
// expected to agree. A zero or negative size is ignored, which keeps the previous frame and
// viewport. If the pixel size is unchanged, the frame keeps its contents and just the viewport is
// set.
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
    // The entry goes into the table before it has storage, because UpdateTexture finds the texture
    // there. Its size still differs from the requested one, so that call allocates the storage; if
    // it fails, the entry is removed again.
    TextureId id{nextId++};
    textures[id.value] = t;
    if (!UpdateTexture(id, width, height, format, pixels)) {
        DestroyTexture(id);
        return TextureId{};
    }
    return id;
}

TextureId GlRenderer::CreateGlyphPage(int size) {
    // One byte of coverage per pixel, read as white with that alpha: a quarter of an RGBA
    // page (1 MB rather than 4 at 1024x1024), drawn by the same shader as every quad.
    TextureId id = CreateTransparentTexture(size, size, true);
    // A failed creation returns the white id, which is in the table too. Without the IsWhite test
    // the swizzle would be set on the shared white texture. With it set on the page, a stored
    // coverage of 128 reads as white with an alpha of about 0.5.
    if (auto it = textures.find(id.value); !id.IsWhite() && it != textures.end()) {
        gl.BindTexture(GL_TEXTURE_2D, it->second.name);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    return id;
}

TextureId GlRenderer::CreateTransparentTexture(int width, int height, bool coverageOnly) {
    if (!ok || width <= 0 || height <= 0) {
        Log::Error("render: cannot make a texture of " + std::to_string(width) + "x" +
                   std::to_string(height));
        return TextureId{};
    }
    // Cleared where it lives rather than uploaded from a zeroed copy: a 1024x1024 RGBA page
    // is 4 MB, 6 ms of the first frame on software GL.
    Texture t;
    gl.GenTextures(1, &t.name);
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (coverageOnly)
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    else
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      nullptr);
    t.width = width;
    t.height = height;
    t.bytesPerPixel = coverageOnly ? 1 : 4;
    // A frame buffer that exists for this one clear: attaching the texture lets the driver zero it
    // in place.
    GLuint clearing = 0;
    gl.GenFramebuffers(1, &clearing);
    gl.BindFramebuffer(GL_FRAMEBUFFER, clearing);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.name, 0);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // Quads clip on the CPU, so no scissor is on here; every clear sets its own colour.
        gl.ClearColor(0, 0, 0, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    // Deleting the bound frame buffer makes the window's the current one, so the right destination
    // has to be bound again below; textures are also made in the middle of a frame, when glyphs
    // need a new page.
    gl.DeleteFramebuffers(1, &clearing);
    // Back to where drawing goes now.
    GLuint back = fbo;
    if (auto it = targets.find(currentTarget.value); inFrame && it != targets.end())
        back = it->second.fbo;
    gl.BindFramebuffer(GL_FRAMEBUFFER, back);
    if (!complete) {
        Log::Error("render: a cleared texture's frame buffer is incomplete");
        gl.DeleteTextures(1, &t.name);
        return TextureId{};
    }
    TextureId id{nextId++};
    textures[id.value] = t;
    return id;
}

// The white texture cannot be changed, because everything drawn without a picture depends on it.
// Unknown ids, empty sizes and null pixels are refused with an error line, and the old contents
// stay.
bool GlRenderer::UpdateTexture(TextureId texture, int width, int height, PixelFormat format,
                               const void* pixels) {
    auto it = textures.find(texture.value);
    if (!ok || texture.IsWhite() || it == textures.end() || width <= 0 || height <= 0 || !pixels) {
        Log::Error("render: cannot update texture " + std::to_string(texture.value));
        return false;
    }
    if (batchTexture == texture)
        Flush(); // quads already batched show the old contents
    if (format == PixelFormat::YUV420)
        return UploadYuv(texture, width, height, static_cast<const uint8_t*>(pixels));
    FreeYuv(texture.value); // its frame buffer would point at storage replaced below
    Texture& t = it->second;
    GLenum layout = format == PixelFormat::RGB8 ? GL_RGB : GL_RGBA;
    GLint internal = format == PixelFormat::RGB8 ? GL_RGB8 : GL_RGBA8;
    t.bytesPerPixel = format == PixelFormat::RGB8 ? 3 : 4;
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    // RGB rows are tightly packed: 5 pixels take 15 bytes, which the default alignment of 4 would
    // read as 16.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An unchanged size overwrites the existing storage; a new size, or a texture fresh from
    // CreateTexture with no storage yet, allocates.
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
    // Quads waiting in the batch name this texture. Drawn after the deletion, they would fall back
    // to white.
    if (batchTexture == texture)
        Flush();
    FreeYuv(texture.value);
    gl.DeleteTextures(1, &it->second.name);
    textures.erase(it);
}

// An unknown id gives an empty size, and the white texture reports 1x1.
Vec2 GlRenderer::TextureSize(TextureId texture) const {
    auto it = textures.find(texture.value);
    if (it == textures.end())
        return Vec2{};
    return Vec2{float(it->second.width), float(it->second.height)};
}

// Resets the per-frame state and sets all the OpenGL state quads depend on, so a frame does not
// inherit what BlitToScreen or an unfinished frame left behind. Quads still waiting from such a
// frame are dropped, not drawn.
void GlRenderer::BeginFrame(const Colour& clear) {
    if (!ok)
        return;
    clipStack.clear();
    batch.clear();
    quadsThisFrame = drawCallsThisFrame = 0;
    inFrame = true;
    destinations.clear();
    currentTarget = RenderTargetId{};
    currentFlip = 1;
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.Viewport(0, 0, fbWidth, fbHeight);
    gl.Disable(GL_DEPTH_TEST);
    // Clearing respects the scissor, so it must be off before the Clear below or just a part of
    // the frame would be wiped.
    gl.Disable(GL_SCISSOR_TEST);
    gl.Enable(GL_BLEND);
    // Colours carry plain, not premultiplied, alpha. The alpha channel has factors of its own so
    // that coverage adds up: 0.5 drawn over 0.5 gives 0.75, where the colour factors would give
    // 0.5.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.ClearColor(clear.r, clear.g, clear.b, clear.a);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl.UseProgram(program);
    gl.Uniform2f(viewportUniform, ViewportSize().x, ViewportSize().y);
    gl.Uniform1f(flipUniform, 1.f);
    gl.BindVertexArray(vao);
    gl.ActiveTexture(GL_TEXTURE0);
}

void GlRenderer::EndFrame() {
    if (!inFrame)
        return;
    // Targets still pushed are unwound one by one, which sends their waiting quads to the right
    // place and makes the frame the destination again for whoever draws next.
    if (!destinations.empty()) {
        Log::Warning("render: frame ended inside a render target");
        while (!destinations.empty())
            PopTarget();
    }
    Flush();
    inFrame = false;
    frameDrawn = true;
    if (!clipStack.empty()) {
        Log::Warning("render: frame ended with clips still pushed");
        clipStack.clear();
    }
    // The white texture is not counted. Glyph pages and the textures of render targets are, since
    // they sit in the same table.
    lastStats = RenderStats{quadsThisFrame, drawCallsThisFrame, textures.size() - 1};
}

// Expects the program, the vertex array and the destination to be bound already. An empty batch
// costs nothing, so callers flush without testing.
void GlRenderer::Flush() {
    if (batch.empty())
        return;
    auto it = textures.find(batchTexture.value);
    if (it == textures.end())
        it = textures.find(0);
    gl.BindTexture(GL_TEXTURE_2D, it->second.name);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(batch.size() * sizeof(Vertex)), batch.data());
    // Four vertices make a quad and six indices draw it: 8 vertices give 2 quads and 12 indices.
    gl.DrawElements(GL_TRIANGLES, GLsizei(batch.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++drawCallsThisFrame;
    batch.clear();
}

// The rectangle arrives already clipped; here it becomes four vertices in the batch. Quads outside
// a frame are dropped.
void GlRenderer::SubmitQuad(const ClippedQuad& q) {
    if (!inFrame)
        return;
    // Plain rectangles are drawn from the glyph page's white block when there is one: the
    // phone's pages alternate rectangles and text, and each change of texture is a draw and a
    // texture state kept with the frame by software GL.
    TextureId texture = q.texture;
    Rect uv = q.uv;
    if (texture.IsWhite())
        if (auto solid = atlas->Solid()) {
            texture = solid->page;
            uv = solid->uv;
        }
    // The limit is 16384 vertices, exactly the size of the vertex buffer. Flush has to run before
    // batchTexture changes, because it draws the waiting quads with that texture.
    if (!(texture == batchTexture) || batch.size() >= kMaxQuads * 4) {
        Flush();
        batchTexture = texture;
    }
    uint8_t r = ToByte(q.colour.r), g = ToByte(q.colour.g), b = ToByte(q.colour.b),
            a = ToByte(q.colour.a);
    float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.Right(), y1 = q.rect.Bottom();
    float u0 = uv.x, v0 = uv.y, u1 = uv.Right(), v1 = uv.Bottom();
    // Texture corners top-left, top-right, bottom-right, bottom-left; turned clockwise, the
    // screen's top-left corner shows the picture's bottom-left one, and so on.
    const float cu[4] = {u0, u1, u1, u0}, cv[4] = {v0, v0, v1, v1};
    const float px[4] = {x0, x1, x1, x0}, py[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        // Adding 4 keeps the index from going negative for quarterTurns from 0 to 3. With one
        // turn, corner 0 takes the texture corner (0 + 4 - 1) % 4 = 3, the bottom-left one.
        const int c = (i + 4 - q.quarterTurns) % 4;
        batch.push_back(Vertex{px[i], py[i], cu[c], cv[c], r, g, b, a});
    }
    ++quadsThisFrame;
}

// Looks up the visible glyphs ahead of drawing and marks the layout with the atlas's epoch, so a
// repeated call returns at once until the epoch changes.
void GlRenderer::PrepareText(const TextLayout& layout) {
    if (!layout.fonts || layout.preparedEpoch == atlas->Epoch())
        return;
    const uint64_t epoch = atlas->Epoch();
    for (const LaidGlyph& g : layout.glyphs)
        if (g.visible)
            atlas->Find(layout.fonts, g.font, g.codepoint);
    // A full atlas starts again empty: then the first glyphs are gone and drawing finds them.
    if (atlas->Epoch() == epoch)
        layout.preparedEpoch = epoch;
}

std::optional<Renderer::ShapePlace> GlRenderer::PlaceShape(const Image& pixels) {
    // Portraits' discs fit; larger pictures would crowd the text out of its first page.
    constexpr int kLargestShape = 128;
    if (pixels.width > kLargestShape || pixels.height > kLargestShape)
        return std::nullopt;
    auto placed = atlas->PlaceShape(pixels);
    if (!placed)
        return std::nullopt;
    return ShapePlace{placed->page, placed->uv};
}

void GlRenderer::SubmitText(const TextLayout& layout, Vec2 origin, const Colour& tint) {
    if (!layout.fonts)
        return;
    // Two scales are at work: the one the glyph bitmaps were laid out for, and the one of the
    // current destination. Both fall back to 1 so that the divisions below stay defined.
    const float scale = layout.pixelScale > 0 ? layout.pixelScale : 1;
    // Snap the pen to device pixels so glyph bitmaps land one texel per pixel.
    const float device = PixelScale() > 0 ? PixelScale() : 1;
    for (const LaidGlyph& g : layout.glyphs) {
        if (!g.visible)
            continue;
        // Read before the lookup, since Find itself can replace pages; the comparison afterwards
        // tells whether it did.
        uint64_t generation = atlas->Generation();
        auto placed = atlas->Find(layout.fonts, g.font, g.codepoint);
        if (atlas->Generation() != generation)
            Flush(); // pages were replaced; quads batched before refer to freed ones
        if (!placed)
            continue;
        // With 2 device pixels per unit, a pen at 10.3 is at pixel 20.6, which rounds to 21 and
        // gives 10.5 units.
        float penX = std::round((origin.x + g.x) * device) / device;
        float baseY = std::round((origin.y + g.baseline) * device) / device;
        // The placement is in bitmap pixels, so it is divided by the layout's scale: a glyph 24
        // pixels wide at scale 2 covers 12 units. The top is measured upwards from the baseline
        // and is therefore subtracted.
        Rect rect{penX + placed->left / scale, baseY - placed->top / scale, placed->width / scale,
                  placed->height / scale};
        DrawQuad(rect, placed->page, placed->uv, g.colour * tint);
    }
}

std::optional<Image> GlRenderer::CaptureFrame() {
    // Without a frame that has ended since the last rebuild, there are no defined pixels to read.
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
    // Rows are swapped in pairs from the outside in. With 5 rows, 0 trades places with 4 and 1
    // with 3, and the middle one stays where it is.
    for (int y = 0; y < fbHeight / 2; ++y) {
        uint8_t* a = &image.rgba[size_t(y) * row];
        uint8_t* b = &image.rgba[size_t(fbHeight - 1 - y) * row];
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    return image;
}

// Waiting quads are not flushed here, so EndFrame has to come first. The viewport and uniforms set
// for this copy stay in place until BeginFrame or BindDestination sets them again.
void GlRenderer::BlitToScreen() {
    if (!ok || !fbo)
        return;
    // One opaque quad through the quad program, not glBlitFramebuffer: on software GL
    // (llvmpipe) the first blit builds a pipeline of its own, 35-40 ms of the first frame,
    // where the quad program only needs its variant for the window's format.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, fbWidth, fbHeight);
    // The frame's alpha may be below one; with blending on, the window's old contents would show
    // through.
    gl.Disable(GL_BLEND);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_DEPTH_TEST);
    gl.UseProgram(program);
    // The viewport is given in pixels here rather than logical units, so a quad of the frame's
    // pixel size fills the window.
    gl.Uniform2f(viewportUniform, float(fbWidth), float(fbHeight));
    gl.Uniform1f(flipUniform, 1.f);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, colourTexture);
    // The frame's first row is its bottom one, as the window's: the screen's top samples v = 1.
    DrawWholeQuad(float(fbWidth), float(fbHeight), 1.f);
    gl.Enable(GL_BLEND);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
}

// Draws with whatever program and texture the caller has bound. A vAtTop of 1 suits textures whose
// first row is the bottom of the picture, 0 those whose first row is the top. The vertices
// overwrite the start of the shared buffer, which is harmless as Flush uploads its own, and the
// draw is not counted in the statistics.
void GlRenderer::DrawWholeQuad(float width, float height, float vAtTop) {
    const float vAtBottom = 1.f - vAtTop;
    const Vertex quad[4] = {{0, 0, 0, vAtTop, 255, 255, 255, 255},
                            {width, 0, 1, vAtTop, 255, 255, 255, 255},
                            {width, height, 1, vAtBottom, 255, 255, 255, 255},
                            {0, height, 0, vAtBottom, 255, 255, 255, 255}};
    gl.BindVertexArray(vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}

// --- render targets and effects ---

RenderTargetId GlRenderer::CreateRenderTarget(int width, int height) {
    if (!ok || width <= 0 || height <= 0) {
        Log::Error("render: cannot make a render target of " + std::to_string(width) + "x" +
                   std::to_string(height));
        return RenderTargetId{};
    }
    TextureId texture = CreateTransparentTexture(width, height);
    // The white id stands for failure here, and CreateTransparentTexture has already logged the
    // reason.
    if (texture.IsWhite())
        return RenderTargetId{};
    Target t;
    t.texture = texture;
    t.width = width;
    t.height = height;
    // A target gets its depth buffer at once, unlike the frame, so meshes can be drawn into it
    // without further preparation.
    gl.GenRenderbuffers(1, &t.depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, t.depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.GenFramebuffers(1, &t.fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                            textures[texture.value].name, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               t.depth);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Back to where drawing goes now.
    GLuint back = fbo;
    if (auto it = targets.find(currentTarget.value); inFrame && it != targets.end())
        back = it->second.fbo;
    gl.BindFramebuffer(GL_FRAMEBUFFER, back);
    if (!complete) {
        Log::Error("render: render target frame buffer is incomplete");
        gl.DeleteFramebuffers(1, &t.fbo);
        gl.DeleteRenderbuffers(1, &t.depth);
        // Removes the table's entry as well as the texture, so the failed target leaves nothing
        // behind.
        DestroyTexture(texture);
        return RenderTargetId{};
    }
    RenderTargetId id{nextTarget++};
    targets[id.value] = t;
    return id;
}

void GlRenderer::DestroyRenderTarget(RenderTargetId target) {
    auto it = targets.find(target.value);
    if (it == targets.end())
        return;
    // Deleting the bound frame buffer would send the following draws to the window, so the target
    // stays alive and the call just logs an error.
    if (currentTarget == target) {
        Log::Error("render: a render target was destroyed while drawn into");
        return;
    }
    gl.DeleteFramebuffers(1, &it->second.fbo);
    gl.DeleteRenderbuffers(1, &it->second.depth);
    DestroyTexture(it->second.texture);
    targets.erase(it);
}

// An unknown target answers the white texture, which can still be drawn.
TextureId GlRenderer::TargetTexture(RenderTargetId target) const {
    auto it = targets.find(target.value);
    return it == targets.end() ? TextureId{} : it->second.texture;
}

// A uniform is set on the program in use, hence the UseProgram first. The mesh and effect programs
// take currentFlip when they draw, so they need no update here.
void GlRenderer::SetFlip(float flip) {
    currentFlip = flip;
    gl.UseProgram(program);
    gl.Uniform1f(flipUniform, flip);
}

// Points OpenGL at currentTarget, or at the frame if there is none. The logical viewport must
// already have been set, as it is copied into the program here. Scissor and depth test are left as
// they are.
void GlRenderer::BindDestination() {
    auto it = targets.find(currentTarget.value);
    if (it != targets.end()) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, it->second.fbo);
        gl.Viewport(0, 0, it->second.width, it->second.height);
    } else {
        gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.Viewport(0, 0, fbWidth, fbHeight);
    }
    gl.UseProgram(program);
    gl.Uniform2f(viewportUniform, ViewportSize().x, ViewportSize().y);
    SetFlip(it != targets.end() ? -1.f : 1.f);
    gl.BindVertexArray(vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// A false result has changed nothing and must not be matched by PopTarget. Without a clear colour
// the target keeps its earlier contents, and its old depths too.
bool GlRenderer::PushTarget(RenderTargetId target, std::optional<Colour> clear) {
    auto it = targets.find(target.value);
    if (!ok || !inFrame || it == targets.end()) {
        Log::Error("render: cannot draw into target " + std::to_string(target.value));
        return false;
    }
    Flush();
    // The outer clips are in the outer destination's coordinates and mean nothing inside the
    // target, so they are stored with its viewport and scale, and the target starts without any.
    destinations.push_back(Destination{currentTarget, ViewportSize(), PixelScale(), clipStack});
    clipStack.clear();
    currentTarget = target;
    // Inside a target one logical unit is one pixel, and text snaps to whole units.
    SetViewport(Vec2{float(it->second.width), float(it->second.height)}, 1);
    BindDestination();
    if (clear) {
        gl.ClearColor(clear->r, clear->g, clear->b, clear->a);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    return true;
}

void GlRenderer::PopTarget() {
    if (destinations.empty()) {
        Log::Error("render: PopTarget without PushTarget");
        return;
    }
    // The waiting quads belong to the inner target and have to be drawn while it is still bound.
    Flush();
    Destination outer = std::move(destinations.back());
    destinations.pop_back();
    currentTarget = outer.target;
    // Comes before BindDestination, which hands this viewport to the quad program.
    SetViewport(outer.viewport, outer.scale);
    clipStack = std::move(outer.clips);
    BindDestination();
}

bool GlRenderer::InitEffects() {
    struct Source {
        EffectProgram* program;
        const char* fragment;
    };
    for (Source s : {Source{&copyProgram, kFragmentShader}, Source{&blurProgram, kBlurShader},
                     Source{&glitchProgram, kGlitchShader}, Source{&blendProgram, kBlendShader}}) {
        EffectProgram& p = *s.program;
        p.program = Link(kVertexShader, s.fragment);
        if (!p.program) {
            ReleaseCompiler();
            return false;
        }
        // The programs do not use all of these uniforms. A missing one gives the location -1,
        // which DrawPass tests before setting the values specific to an effect.
        p.viewport = gl.GetUniformLocation(p.program, "uViewport");
        p.flip = gl.GetUniformLocation(p.program, "uFlip");
        p.step = gl.GetUniformLocation(p.program, "uStep");
        p.amount = gl.GetUniformLocation(p.program, "uAmount");
        p.colour = gl.GetUniformLocation(p.program, "uColour");
        p.time = gl.GetUniformLocation(p.program, "uTime");
        gl.UseProgram(p.program);
        gl.Uniform1i(gl.GetUniformLocation(p.program, "uTexture"), 0);
    }
    ReleaseCompiler();
    gl.UseProgram(program);
    return true;
}

// Keeps two targets between calls and rebuilds one when the wanted size differs, so effects on
// sources of a steady size allocate once. Returns null if no target can be made, with the slot
// left empty.
GlRenderer::Target* GlRenderer::Scratch(int index, int width, int height) {
    Target& t = scratch[index];
    if (t.fbo && t.width == width && t.height == height)
        return &t;
    if (t.fbo) {
        gl.DeleteFramebuffers(1, &t.fbo);
        gl.DeleteRenderbuffers(1, &t.depth);
        DestroyTexture(t.texture);
        t = Target{};
    }
    RenderTargetId id = CreateRenderTarget(width, height);
    if (!id.Valid())
        return nullptr;
    // Kept outside the table of the game's targets.
    t = targets[id.value];
    // Once out of the table, the target cannot be reached through an id and the destructor frees
    // it separately. Its texture stays in the texture table and counts in the statistics.
    targets.erase(id.value);
    return &t;
}

// Draws one quad at once with the given effect program. The batch must have been flushed before,
// or quads submitted earlier would land on top.
void GlRenderer::DrawPass(EffectProgram& p, GLuint texture, Vec2 texSize, const Rect& rect,
                          const Rect& uv, const Colour& tint, const EffectPass& pass, Vec2 step) {
    gl.UseProgram(p.program);
    gl.Uniform2f(p.viewport, ViewportSize().x, ViewportSize().y);
    gl.Uniform1f(p.flip, currentFlip);
    // The step comes in source pixels and the shader wants texture coordinates: 2 pixels of a
    // picture 400 wide are 0.005.
    if (p.step >= 0)
        gl.Uniform2f(p.step, step.x / std::max(1.f, texSize.x), step.y / std::max(1.f, texSize.y));
    if (p.amount >= 0)
        gl.Uniform1f(p.amount, pass.amount);
    if (p.colour >= 0)
        gl.Uniform4f(p.colour, pass.colour.r, pass.colour.g, pass.colour.b, pass.colour.a);
    if (p.time >= 0)
        gl.Uniform1f(p.time, pass.time);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    uint8_t r = ToByte(tint.r), g = ToByte(tint.g), b = ToByte(tint.b), a = ToByte(tint.a);
    float x0 = rect.x, y0 = rect.y, x1 = rect.Right(), y1 = rect.Bottom();
    float u0 = uv.x, v0 = uv.y, u1 = uv.Right(), v1 = uv.Bottom();
    Vertex quad[4] = {{x0, y0, u0, v0, r, g, b, a},
                      {x1, y0, u1, v0, r, g, b, a},
                      {x1, y1, u1, v1, r, g, b, a},
                      {x0, y1, u0, v1, r, g, b, a}};
    gl.BindVertexArray(vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    ++drawCallsThisFrame;
}

void GlRenderer::DrawEffects(TextureId source, const std::vector<EffectPass>& passes,
                             const Rect& rect, const Colour& tint) {
    if (!ok || !inFrame || rect.Empty())
        return;
    if (!effectsReady) {
        if (!InitEffects()) {
            Log::Error("render: the effect shaders do not build; effects are drawn as plain");
            effectsReady = true;
        } else {
            effectsReady = true;
        }
    }
    // An unknown source is replaced by the white texture, so the effect still draws something.
    auto src = textures.find(source.value);
    if (src == textures.end())
        src = textures.find(0);
    Flush();
    if (!copyProgram.program || passes.empty()) {
        DrawQuad(rect, source, Rect{0, 0, 1, 1}, tint);
        return;
    }
    // Each pass (a blur is two: across, then down) reads the previous draw; all but the last
    // draw go into the two scratch targets in turn, the last onto the destination.
    struct Draw {
        EffectProgram* program;
        EffectPass pass;
        Vec2 step;
    };
    std::vector<Draw> draws;
    for (const EffectPass& pass : passes) {
        switch (pass.kind) {
        case EffectKind::Blur: {
            // The blur samples four steps to either side, so an amount of 8 gives a spacing of 2
            // and reaches 8 pixels out. The shader's weights add up to one, which keeps the
            // brightness.
            const float spacing = std::max(0.f, pass.amount) / 4.f;
            draws.push_back(Draw{&blurProgram, pass, Vec2{spacing, 0}});
            draws.push_back(Draw{&blurProgram, pass, Vec2{0, spacing}});
            break;
        }
        case EffectKind::Glitch:
            draws.push_back(Draw{&glitchProgram, pass, Vec2{}});
            break;
        case EffectKind::Blend:
            draws.push_back(Draw{&blendProgram, pass, Vec2{}});
            break;
        }
    }
    const int w = std::max(1, src->second.width), h = std::max(1, src->second.height);
    // The OpenGL name is copied out because Scratch adds and removes table entries, after which
    // src may no longer be valid.
    GLuint reading = src->second.name;
    const Vec2 size{float(w), float(h)};
    const Vec2 outerViewport = ViewportSize();
    const float outerScale = PixelScale();
    const float outerFlip = currentFlip;
    // Covers all draws but the last. A blur followed by a glitch makes three: across into scratch
    // 0, down into scratch 1, and the glitch onto the destination. Taking the two in turn means no
    // draw reads the texture it writes.
    for (size_t i = 0; i + 1 < draws.size(); ++i) {
        Target* into = Scratch(int(i % 2), w, h);
        if (!into)
            break;
        gl.BindFramebuffer(GL_FRAMEBUFFER, into->fbo);
        gl.Viewport(0, 0, w, h);
        // Each intermediate draw covers its whole target and replaces every pixel, so the scratch
        // target needs no clear between uses.
        gl.Disable(GL_BLEND);
        SetViewport(size, 1);
        // Scratch targets store the top of the picture in their first row, like uploaded pictures,
        // so the next pass can read them with the same texture coordinates.
        currentFlip = -1;
        DrawPass(*draws[i].program, reading, size, Rect{0, 0, size.x, size.y}, Rect{0, 0, 1, 1},
                 Colour{}, draws[i].pass, draws[i].step);
        reading = textures[into->texture.value].name;
    }
    // The saved viewport, scale and flip have to be back before BindDestination and before the
    // clip below is turned into pixels.
    SetViewport(outerViewport, outerScale);
    currentFlip = outerFlip;
    BindDestination();
    // The destination's clip applies to the whole rectangle (the passes work on all of it).
    std::optional<Rect> clip = CurrentClip();
    if (clip && clip->Intersect(rect).Empty())
        return;
    if (clip) {
        const float s = PixelScale();
        const Rect c = clip->Intersect(rect);
        int x = int(std::floor(c.x * s)), y;
        int cw = int(std::ceil(c.Right() * s)) - x, ch;
        // The frame counts scissor rows from the bottom, a render target from the top of its
        // picture. With a height of 720 and a scale of 2, a clip from 100 to 200 gives y = 1040 in
        // the frame, but 200 in a flipped destination; ch is 200 in both.
        if (currentFlip > 0) {
            y = int(std::floor((ViewportSize().y - c.Bottom()) * s));
            ch = int(std::ceil((ViewportSize().y - c.y) * s)) - y;
        } else {
            y = int(std::floor(c.y * s));
            ch = int(std::ceil(c.Bottom() * s)) - y;
        }
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(x, y, std::max(0, cw), std::max(0, ch));
    }
    const Draw& last = draws.back();
    // The tint goes into this draw alone, so it is not multiplied in once per pass. Blending is on
    // again here, which lets the result mix with what the destination already shows.
    DrawPass(*last.program, reading, size, rect, Rect{0, 0, 1, 1}, tint, last.pass, last.step);
    // Quads are clipped before they reach the batch and expect the scissor to be off.
    gl.Disable(GL_SCISSOR_TEST);
    gl.UseProgram(program);
}

// The numbers are those of the last frame that ended, not of one still being drawn.
RenderStats GlRenderer::Stats() const {
    return lastStats;
}

// Depth and stencil share 4 bytes per pixel: 405x720 gives 1,166,400 bytes. The result is 0 until
// a mesh has been drawn into the frame.
size_t GlRenderer::FrameDepthBytes() const {
    return depthBuffer ? size_t(fbWidth) * size_t(fbHeight) * 4 : 0;
}

// Adds up the sizes recorded in the texture table, glyph pages and target textures included. The
// frame's own colour texture and the depth buffers are outside that table and not counted.
size_t GlRenderer::TextureBytes() const {
    size_t bytes = 0;
    for (const auto& [id, t] : textures)
        bytes += size_t(t.width) * size_t(t.height) * size_t(t.bytesPerPixel);
    return bytes;
}

} // namespace plat
