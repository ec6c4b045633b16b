/*
 * Checks the renderer's bookkeeping without a GPU: clips, textures, text, render targets, and the
 * frame protocol of a headless window. HeadlessRenderer records draw requests as DrawCommands
 * together with the clip in force, while ClipProbe looks one step later, at the quads that are
 * left after clipping. Drawing happens between BeginFrame and EndFrame, or Present for a window,
 * and clips and targets are pushed and popped like a stack within that span. Tests of refused
 * calls open a LogCapture first, because the error line is part of what they check.
 */
#include "platform/render/HeadlessRenderer.h"
#include "platform/core/Log.h"
#include "platform/render/Window.h"
#include "platform/render/text/TextEngine.h"

#include <gtest/gtest.h>

namespace {

using plat::Colour;
using plat::DrawCommand;
using plat::Rect;
using plat::TextureId;

// Sees the quads after clipping, to check the clip arithmetic.
class ClipProbe : public plat::HeadlessRenderer {
public:
    std::vector<ClippedQuad> submitted;

protected:
    // Keeps a copy and then passes the quad on, so the base class still handles it as usual.
    void SubmitQuad(const ClippedQuad& q) override {
        submitted.push_back(q);
        HeadlessRenderer::SubmitQuad(q);
    }
};

TEST(Renderer, ClipsQuadsAndTheirTextureCoordinatesTogether) {
    ClipProbe r;
    r.BeginFrame(Colour{});
    // This clip spans x from 50 to 150. The first quad spans 0 to 100, so its right half remains,
    // from 50 with width 50, and its texture coordinates shrink in step to start at 0.5 with width
    // 0.5. Cutting only the rectangle would squeeze the whole picture into the half that is left.
    r.PushClip(Rect{50, 0, 100, 100});
    r.DrawQuad(Rect{0, 0, 100, 100}, TextureId{}, Rect{0, 0, 1, 1}, Colour{});
    r.DrawQuad(Rect{200, 0, 10, 10}, TextureId{}, Rect{0, 0, 1, 1}, Colour{}); // outside
    r.PopClip();
    r.EndFrame();
    ASSERT_EQ(r.submitted.size(), 1u);
    EXPECT_EQ(r.submitted[0].rect, (Rect{50, 0, 50, 100}));
    EXPECT_EQ(r.submitted[0].uv, (Rect{0.5f, 0, 0.5f, 1}));
    // Counts quads that survived clipping, so it is 1 although two were requested.
    EXPECT_EQ(r.Stats().quads, 1u);
    // Both requests are recorded, with the clip that was in force.
    const auto& cmds = *r.RecordedCommands();
    ASSERT_EQ(cmds.size(), 2u);
    // This is the quad at x = 200 that was clipped away entirely; recording happens whether or not
    // anything remains to draw.
    EXPECT_EQ(cmds[1].clip, (Rect{50, 0, 100, 100}));
}

TEST(Renderer, NestedClipsIntersectAndPopRestores) {
    plat::HeadlessRenderer r;
    r.BeginFrame(Colour{});
    EXPECT_EQ(r.CurrentClip(), std::nullopt);
    r.PushClip(Rect{0, 0, 100, 100});
    r.PushClip(Rect{50, 50, 100, 100});
    // The inner clip reaches from 50 to 150 and the outer one ends at 100, which leaves 50 to 100
    // on both axes.
    EXPECT_EQ(r.CurrentClip(), (Rect{50, 50, 50, 50}));
    // The last argument is a clip for this call alone, and it narrows the stack's clip instead of
    // replacing it: 50 to 100 cut by 0 to 60 leaves 50 to 60, hence the size of 10.
    r.DrawQuad(Rect{0, 0, 10, 10}, TextureId{}, Rect{0, 0, 1, 1}, Colour{}, Rect{0, 0, 60, 60});
    EXPECT_EQ(r.RecordedCommands()->back().clip, (Rect{50, 50, 10, 10}));
    r.PopClip();
    EXPECT_EQ(r.CurrentClip(), (Rect{0, 0, 100, 100}));
    r.PopClip();
    plat::LogCapture log;
    // A third pop for two pushes must be reported and otherwise tolerated, since the frame still
    // has to end normally.
    r.PopClip();
    EXPECT_TRUE(log.Contains("PopClip without PushClip"));
    r.EndFrame();
}

TEST(Renderer, HeadlessTexturesKeepTheirSizes) {
    plat::HeadlessRenderer r;
    std::vector<uint8_t> px(4 * 3 * 2, 255);
    TextureId t =
        r.CreateTexture(4, 3, plat::PixelFormat::RGBA8, px.data(), plat::TextureFilter::Linear);
    EXPECT_FALSE(t.IsWhite());
    EXPECT_EQ(r.TextureSize(t), (plat::Vec2{4, 3}));
    EXPECT_TRUE(r.UpdateTexture(t, 8, 6, plat::PixelFormat::RGB8, px.data()));
    EXPECT_EQ(r.TextureSize(t), (plat::Vec2{8, 6}));
    r.DestroyTexture(t);
    EXPECT_EQ(r.TextureSize(t), (plat::Vec2{0, 0}));
    // Opened only now, so that the count of two errors below covers just the update of a destroyed
    // texture and the creation with zero width.
    plat::LogCapture log;
    EXPECT_FALSE(r.UpdateTexture(t, 1, 1, plat::PixelFormat::RGBA8, px.data()));
    // A refused creation returns the white texture, so callers always hold an id they can draw
    // with.
    EXPECT_TRUE(
        r.CreateTexture(0, 5, plat::PixelFormat::RGBA8, px.data(), plat::TextureFilter::Linear)
            .IsWhite());
    EXPECT_EQ(log.Count(plat::LogLevel::Error), 2u);
}

TEST(Renderer, HeadlessRecordsTextWithItsBoxAndCharacters) {
    plat::TextEngine engine(plat::FontSet::Fallback());
    plat::TextStyle style;
    style.fontSize = 20;
    // At a font size of 20, a width of 40 holds two of these characters, so the four break into
    // two lines. The recorded text shows that break as a newline.
    auto layout = engine.Layout("一二三四", style, 40);
    plat::HeadlessRenderer r;
    r.BeginFrame(Colour{});
    r.DrawText(*layout, plat::Vec2{10, 20});
    r.EndFrame();
    const DrawCommand& cmd = r.RecordedCommands()->back();
    EXPECT_EQ(cmd.kind, DrawCommand::Kind::Text);
    EXPECT_EQ(cmd.text, "一二\n三四");
    EXPECT_EQ(cmd.rect.x, 10);
    EXPECT_EQ(cmd.rect.h, layout->height);
}

TEST(Window, HeadlessWindowRunsTheFrameProtocolAndCannotCapture) {
    auto window = plat::Window::Create(plat::WindowOptions{.headless = true});
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsHeadless());
    EXPECT_EQ(plat::Input::Current(), &window->GetInput());
    // Only headless was set in the options, so this is the default window size.
    EXPECT_EQ(window->Size(), (plat::Vec2{405, 720}));
    window->GetInput().InjectBack();
    EXPECT_TRUE(window->PollEvents()); // a new frame: last frame's back press is gone
    EXPECT_FALSE(window->GetInput().BackPressed());
    window->GetRenderer().BeginFrame(Colour{});
    window->GetRenderer().DrawRect(Rect{0, 0, 10, 10}, Colour{});
    window->Present();
    // No EndFrame was called, so it is Present that closes the frame.
    EXPECT_FALSE(window->GetRenderer().InFrame());
    plat::LogCapture log;
    EXPECT_FALSE(window->CaptureToPng(::testing::TempDir() + "/never.png"));
    EXPECT_TRUE(log.Contains("headless"));
    window->GetInput().RequestQuit();
    // A false result is how a quit request reaches the main loop.
    EXPECT_FALSE(window->PollEvents());
}

} // namespace

namespace {

// Headless targets keep their sizes; drawing into one switches the viewport and the clips for
// its span and is recorded with the effects drawn, in order.
TEST(Renderer, HeadlessTargetsAndEffectsAreRecorded) {
    plat::HeadlessRenderer r(plat::Vec2{405, 720});
    plat::RenderTargetId target = r.CreateRenderTarget(128, 64);
    ASSERT_TRUE(target.Valid());
    TextureId texture = r.TargetTexture(target);
    EXPECT_EQ(r.TextureSize(texture), (plat::Vec2{128, 64}));
    r.BeginFrame(Colour{});
    // Left in place on purpose while the target is pushed, to show that it is set aside and comes
    // back afterwards.
    r.PushClip(Rect{0, 0, 10, 10});
    ASSERT_TRUE(r.PushTarget(target, Colour{0, 0, 0, 0}));
    EXPECT_EQ(r.ViewportSize(), (plat::Vec2{128, 64}));
    // The outer 10 by 10 clip belongs to the screen; applied here it would cut off most of the 128
    // by 64 target.
    EXPECT_FALSE(r.CurrentClip().has_value());
    r.DrawRect(Rect{0, 0, 128, 64}, Colour{1, 0, 0, 1});
    r.PopTarget();
    EXPECT_EQ(r.ViewportSize(), (plat::Vec2{405, 720}));
    ASSERT_TRUE(r.CurrentClip().has_value());
    r.PopClip();
    std::vector<plat::EffectPass> passes = {{plat::EffectKind::Blur, 4},
                                            {plat::EffectKind::Blend, 0.5f}};
    r.DrawEffects(texture, passes, Rect{0, 0, 405, 720});
    r.EndFrame();
    const auto& cmds = *r.RecordedCommands();
    // The target's begin, the quad, its end and the effects make four. Pushing or popping a clip
    // adds no command of its own.
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].kind, DrawCommand::Kind::TargetBegin);
    EXPECT_EQ(cmds[0].target, target);
    EXPECT_EQ(cmds[1].kind, DrawCommand::Kind::Quad);
    EXPECT_EQ(cmds[2].kind, DrawCommand::Kind::TargetEnd);
    EXPECT_EQ(cmds[3].kind, DrawCommand::Kind::Effects);
    EXPECT_EQ(cmds[3].texture, texture);
    EXPECT_EQ(cmds[3].effects, passes);
    r.DestroyRenderTarget(target);
    // The target owns its texture, so an id taken from TargetTexture must not be used once the
    // target is destroyed.
    EXPECT_EQ(r.TextureSize(texture), (plat::Vec2{0, 0}));
}

TEST(Renderer, TargetsRefuseOutsideAFrameAndUnknownIds) {
    plat::LogCapture log;
    plat::HeadlessRenderer r;
    plat::RenderTargetId target = r.CreateRenderTarget(8, 8);
    EXPECT_FALSE(r.PushTarget(target, std::nullopt)); // no frame
    r.BeginFrame(Colour{});
    EXPECT_FALSE(r.PushTarget(plat::RenderTargetId{999}, std::nullopt));
    r.PopTarget(); // nothing pushed: an error line, nothing else
    // Neither the refused pushes nor the stray pop changed the viewport, which is still the
    // default size.
    EXPECT_EQ(r.ViewportSize(), (plat::Vec2{405, 720}));
    EXPECT_FALSE(r.CreateRenderTarget(0, 8).Valid());
    // A frame ended inside a target returns to the frame's viewport.
    ASSERT_TRUE(r.PushTarget(target, std::nullopt));
    r.EndFrame();
    EXPECT_EQ(r.ViewportSize(), (plat::Vec2{405, 720}));
    EXPECT_TRUE(log.Contains("PopTarget without PushTarget"));
}

} // namespace
