/*
 * Records drawing instead of performing it: draw calls append DrawCommand entries to a list, while
 * textures and meshes are kept only as sizes and triangle counts, without their contents.
 * BeginFrame empties the list and recycles its text buffers, and EndFrame closes whatever targets
 * or clips were left open. PushTarget and PopTarget bracket the commands between them with
 * TargetBegin and TargetEnd, and swap the viewport, scale and clip stack on the way. Textures and
 * meshes draw their ids from one counter, render targets from another.
 */
#include "platform/render/HeadlessRenderer.h"

#include "platform/core/Log.h"
#include "platform/render/MeshCheck.h"

namespace plat {

HeadlessRenderer::HeadlessRenderer(Vec2 viewport, float pixelScale) {
    SetViewport(viewport, pixelScale);
}

TextureId HeadlessRenderer::CreateTexture(const Image& image, TextureFilter filter) {
    return CreateTexture(image.width, image.height, PixelFormat::RGBA8, image.rgba.data(), filter);
}

// The format and pixels are ignored, so a null pointer is fine, as CreateRenderTarget passes. A
// size of zero or less uses up no id.
TextureId HeadlessRenderer::CreateTexture(int width, int height, PixelFormat, const void*,
                                          TextureFilter) {
    if (width <= 0 || height <= 0) {
        Log::Error("render: texture of size " + std::to_string(width) + "x" +
                   std::to_string(height));
        return TextureId{};
    }
    TextureId id{nextId++};
    sizes[id.value] = Vec2{float(width), float(height)};
    return id;
}

bool HeadlessRenderer::UpdateTexture(TextureId texture, int width, int height, PixelFormat,
                                     const void*) {
    auto it = sizes.find(texture.value);
    if (it == sizes.end() || width <= 0 || height <= 0) {
        Log::Error("render: update of unknown texture " + std::to_string(texture.value));
        return false;
    }
    // An update may change the size; the id stays the same.
    it->second = Vec2{float(width), float(height)};
    return true;
}

void HeadlessRenderer::DestroyTexture(TextureId texture) {
    sizes.erase(texture.value);
}

Vec2 HeadlessRenderer::TextureSize(TextureId texture) const {
    if (texture.IsWhite())
        return Vec2{1, 1};
    auto it = sizes.find(texture.value);
    return it == sizes.end() ? Vec2{} : it->second;
}

// The target's texture is registered like any other, so TextureSize answers for it and Stats
// counts it.
RenderTargetId HeadlessRenderer::CreateRenderTarget(int width, int height) {
    TextureId texture =
        CreateTexture(width, height, PixelFormat::RGBA8, nullptr, TextureFilter::Linear);
    if (texture.IsWhite())
        return RenderTargetId{};
    RenderTargetId id{nextTarget++};
    targets[id.value] = Target{texture, Vec2{float(width), float(height)}};
    return id;
}

void HeadlessRenderer::DestroyRenderTarget(RenderTargetId target) {
    auto it = targets.find(target.value);
    if (it == targets.end())
        return;
    DestroyTexture(it->second.texture);
    targets.erase(it);
}

TextureId HeadlessRenderer::TargetTexture(RenderTargetId target) const {
    auto it = targets.find(target.value);
    return it == targets.end() ? TextureId{} : it->second.texture;
}

// Works only between BeginFrame and EndFrame. On false nothing was pushed, so the caller must not
// call PopTarget, which would close an enclosing target instead.
bool HeadlessRenderer::PushTarget(RenderTargetId target, std::optional<Colour>) {
    auto it = targets.find(target.value);
    if (!inFrame || it == targets.end()) {
        Log::Error("render: cannot draw into target " + std::to_string(target.value));
        return false;
    }
    // The outer state is saved before SetViewport replaces it. Outer clips do not apply inside the
    // target, which starts with none and with its own size as the viewport at scale 1.
    targetStack.push_back(Outer{target, ViewportSize(), PixelScale(), clipStack});
    clipStack.clear();
    SetViewport(it->second.size, 1);
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::TargetBegin;
    cmd.target = target;
    cmd.texture = it->second.texture;
    cmd.rect = Rect{0, 0, it->second.size.x, it->second.size.y};
    commands.push_back(std::move(cmd));
    return true;
}

void HeadlessRenderer::PopTarget() {
    if (targetStack.empty()) {
        Log::Error("render: PopTarget without PushTarget");
        return;
    }
    Outer outer = std::move(targetStack.back());
    targetStack.pop_back();
    SetViewport(outer.viewport, outer.scale);
    // Clips still pushed inside the target are discarded here, as the saved stack takes their
    // place.
    clipStack = std::move(outer.clips);
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::TargetEnd;
    cmd.target = outer.target;
    commands.push_back(std::move(cmd));
}

// The passes are stored, not run: a chain of three still makes one command.
void HeadlessRenderer::DrawEffects(TextureId source, const std::vector<EffectPass>& passes,
                                   const Rect& rect, const Colour& tint) {
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Effects;
    cmd.texture = source;
    cmd.rect = rect;
    cmd.colour = tint;
    cmd.clip = CurrentClip();
    cmd.effects = passes;
    commands.push_back(std::move(cmd));
}

// A capacity above an empty string's marks a buffer on the heap; shorter texts live inside the
// string object and have nothing to hand on. The target stack is not reset here, since EndFrame
// unwinds it.
void HeadlessRenderer::BeginFrame(const Colour&) {
    // The last frame's texts keep their buffers for this frame's: a steady frame records
    // without allocating. Reversed, so the first text drawn takes the first buffer back.
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        if (it->text.capacity() > std::string().capacity())
            spareTexts.push_back(std::move(it->text));
    commands.clear();
    clipStack.clear();
    quads = 0;
    inFrame = true;
}

void HeadlessRenderer::EndFrame() {
    inFrame = false;
    // Targets are unwound before the clip check, because each PopTarget brings back the clips that
    // were active outside it. Only then does clipStack show what the frame itself left pushed.
    if (!targetStack.empty()) {
        Log::Warning("render: frame ended inside a render target");
        while (!targetStack.empty())
            PopTarget();
    }
    if (!clipStack.empty()) {
        Log::Warning("render: frame ended with clips still pushed");
        clipStack.clear();
    }
}

MeshId HeadlessRenderer::CreateMesh(const MeshData& data) {
    if (std::string problem = MeshDataProblem(data); !problem.empty()) {
        Log::Error("render: " + problem);
        return MeshId{};
    }
    MeshId id{nextId++};
    // Only the triangle count is kept: 36 indices give 12.
    meshes[id.value] = data.indices.size() / 3;
    return id;
}

void HeadlessRenderer::DestroyMesh(MeshId mesh) {
    meshes.erase(mesh.value);
}

// An unknown mesh is skipped without a log line. The clip comes from the draw itself, not from the
// clip stack.
void HeadlessRenderer::SubmitMesh(const MeshDraw& draw) {
    if (!meshes.count(draw.mesh.value))
        return;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Mesh;
    cmd.texture = draw.texture;
    cmd.colour = draw.colour;
    cmd.clip = draw.clip;
    cmd.mesh = draw.mesh;
    cmd.model = draw.model;
    cmd.viewProjection = draw.viewProjection;
    commands.push_back(std::move(cmd));
}

RenderStats HeadlessRenderer::Stats() const {
    return RenderStats{quads, 0, sizes.size()};
}

// OnQuadRequested has no parameter for the turns, so they are added to the newest command
// afterwards. Nothing else may be recorded between the two calls, or the turns land on the wrong
// command.
void HeadlessRenderer::SubmitQuad(const ClippedQuad& quad) {
    ++quads;
    // The request was recorded just before.
    if (quad.quarterTurns != 0 && !commands.empty())
        commands.back().quarterTurns = quad.quarterTurns;
}

// The kind is left at DrawCommand's default, unlike in the other recording methods.
void HeadlessRenderer::OnQuadRequested(const Rect& rect, TextureId texture, const Rect& uv,
                                       const Colour& colour, const std::optional<Rect>& clip) {
    DrawCommand cmd;
    cmd.rect = rect;
    cmd.texture = texture;
    cmd.uv = uv;
    cmd.colour = colour;
    cmd.clip = clip;
    commands.push_back(std::move(cmd));
}

void HeadlessRenderer::SubmitText(const TextLayout& layout, Vec2 origin, const Colour& tint) {
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Text;
    cmd.rect = Rect{origin.x, origin.y, layout.boxWidth, layout.height};
    cmd.colour = tint;
    cmd.clip = CurrentClip();
    // Its length first: only a text too long for the string's own storage takes a buffer.
    size_t bytes = layout.lines.empty() ? 0 : layout.lines.size() - 1;
    // Adds up UTF-8 lengths on top of one newline between lines: "A" and "é" on two lines need 1 +
    // 1 + 2 = 4 bytes. The limits must match the encoder below, or the reserved room falls short
    // and the string allocates again.
    for (const auto& g : layout.glyphs)
        bytes += g.codepoint < 0x80 ? 1 : g.codepoint < 0x800 ? 2 : g.codepoint < 0x10000 ? 3 : 4;
    if (bytes > cmd.text.capacity()) {
        if (!spareTexts.empty()) {
            cmd.text = std::move(spareTexts.back());
            spareTexts.pop_back();
            cmd.text.clear();
        } else if (spareTexts.capacity() <= commands.size()) {
            // Every buffer is in this frame's commands: room for all of them as spares, so
            // handing them back next frame does not grow the list.
            spareTexts.reserve(2 * commands.size() + 8);
        }
        cmd.text.reserve(bytes);
    }
    // The characters themselves, so a test can see which text a page drew.
    size_t line = 0;
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
        // A loop rather than a single test, because empty lines share a firstGlyph with the line
        // after them: with lines starting at glyphs 0, 2 and 2, two newlines go in before glyph 2.
        // Empty lines after the last glyph add none, so the byte count above is an upper bound.
        while (line + 1 < layout.lines.size() && i >= layout.lines[line + 1].firstGlyph) {
            cmd.text.push_back('\n');
            ++line;
        }
        char32_t c = layout.glyphs[i].codepoint;
        if (c < 0x80) {
            cmd.text.push_back(char(c));
        } else if (c < 0x800) {
            // The lead byte takes the high bits and each following byte six more: U+00E9 becomes
            // C3 A9.
            cmd.text.push_back(char(0xC0 | (c >> 6)));
            cmd.text.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Three bytes, for example U+20AC as E2 82 AC.
            cmd.text.push_back(char(0xE0 | (c >> 12)));
            cmd.text.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            cmd.text.push_back(char(0x80 | (c & 0x3F)));
        } else {
            cmd.text.push_back(char(0xF0 | (c >> 18)));
            cmd.text.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            cmd.text.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            cmd.text.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    commands.push_back(std::move(cmd));
}

} // namespace plat
