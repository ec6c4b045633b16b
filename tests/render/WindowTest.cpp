// The real window under Xvfb and Mesa: quads, clipping, Chinese text, texture updates and the
// frame capture to PNG.
#include "XvfbDisplay.h"

#include "platform/core/Log.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/text/TextEngine.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using plat::Colour;
using plat::Image;
using plat::Rect;
using plat::Vec3;

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = std::make_unique<testsupport::XvfbDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }

    void SetUp() override {
        if (display->XvfbMissing())
            GTEST_SKIP() << display->Problem();
        ASSERT_TRUE(display->Ready()) << display->Problem();
        window = plat::Window::Create(plat::WindowOptions{.vsync = false});
        ASSERT_TRUE(window) << "no window on the display";
        ASSERT_FALSE(window->IsHeadless());
        scale = window->PixelScale();
    }
    void TearDown() override { window.reset(); }

    // The pixel at a logical point of the captured frame.
    const uint8_t* At(const Image& img, float x, float y) const {
        return img.Pixel(int(x * scale), int(y * scale));
    }
    static int Diff(const uint8_t* p, const Colour& c) {
        return std::abs(p[0] - int(c.r * 255)) + std::abs(p[1] - int(c.g * 255)) +
               std::abs(p[2] - int(c.b * 255));
    }

    static inline std::unique_ptr<testsupport::XvfbDisplay> display;
    std::unique_ptr<plat::Window> window;
    float scale = 1;
};

const Colour kBackground{0.1f, 0.1f, 0.2f, 1};
const Colour kRed{1, 0, 0, 1};
const Colour kGreen{0, 1, 0, 1};

// Which pixels of a cell carry ink.
std::vector<bool> InkMask(const Image& img, const Rect& cell, float scale) {
    std::vector<bool> mask;
    for (int y = int(cell.y * scale); y < int(cell.Bottom() * scale); ++y)
        for (int x = int(cell.x * scale); x < int(cell.Right() * scale); ++x) {
            const uint8_t* p = img.Pixel(x, y);
            int d = std::abs(p[0] - 25) + std::abs(p[1] - 25) + std::abs(p[2] - 51);
            mask.push_back(d > 90);
        }
    return mask;
}

size_t Count(const std::vector<bool>& m) {
    return size_t(std::count(m.begin(), m.end(), true));
}

size_t Differing(const std::vector<bool>& a, const std::vector<bool>& b) {
    size_t n = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += a[i] != b[i];
    return n;
}

TEST_F(WindowTest, DrawsQuadsClipsAndChineseTextIntoTheCapturedFrame) {
    EXPECT_EQ(window->Size(), (plat::Vec2{405, 720}));
    EXPECT_EQ(plat::Input::Current(), &window->GetInput());
    EXPECT_FALSE(window->GetInput().Gyro().available) << "a desktop has no gyroscope";
    EXPECT_FALSE(window->GetInput().EnableGyro(true));
    ASSERT_TRUE(window->PollEvents());

    plat::TextStyle style;
    style.fontSize = 40;
    style.colour = Colour{1, 1, 1, 1};
    style.pixelScale = scale;
    auto& text = plat::TextEngine::Shared();
    auto chinese = text.Layout("你好世界", style);
    auto missing = text.Layout("\u0E01\u0E01\u0E01\u0E01", style); // not in the CJK font
    ASSERT_EQ(chinese->glyphs.size(), 4u);
    ASSERT_TRUE(missing->glyphs[0].missing);

    plat::Renderer& r = window->GetRenderer();
    r.BeginFrame(kBackground);
    r.DrawRect(Rect{20, 20, 100, 50}, kRed);
    r.PushClip(Rect{50, 100, 50, 50});
    r.DrawRect(Rect{0, 100, 200, 50}, kGreen);
    r.PopClip();
    r.DrawText(*chinese, plat::Vec2{20, 200});
    r.DrawText(*missing, plat::Vec2{20, 300});
    window->Present();

    const std::string path = ::testing::TempDir() + "/ghostline_window_test.png";
    ASSERT_TRUE(window->CaptureToPng(path));
    auto frame = r.CaptureFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, int(405 * scale));
    EXPECT_EQ(frame->height, int(720 * scale));

    // The quad where it was drawn, and nothing around it.
    EXPECT_LT(Diff(At(*frame, 70, 45), kRed), 10);
    EXPECT_LT(Diff(At(*frame, 21, 21), kRed), 10);
    EXPECT_LT(Diff(At(*frame, 125, 45), kBackground), 10);
    EXPECT_LT(Diff(At(*frame, 70, 75), kBackground), 10);
    // The clipped quad only inside its clip.
    EXPECT_LT(Diff(At(*frame, 75, 125), kGreen), 10);
    EXPECT_LT(Diff(At(*frame, 25, 125), kBackground), 10);
    EXPECT_LT(Diff(At(*frame, 150, 125), kBackground), 10);

    // Each Chinese character drew ink in its cell, unlike the others and unlike .notdef.
    auto cell = [&](const plat::TextLayout& l, size_t i, float top) {
        const auto& g = l.glyphs[i];
        return Rect{20 + g.x, top + l.lines[0].top, g.advance, l.lines[0].height};
    };
    std::vector<std::vector<bool>> cjk;
    for (size_t i = 0; i < 4; ++i) {
        cjk.push_back(InkMask(*frame, cell(*chinese, i, 200), scale));
        EXPECT_GT(Count(cjk.back()), cjk.back().size() / 20) << "no ink for character " << i;
    }
    auto notdef = InkMask(*frame, cell(*missing, 0, 300), scale);
    ASSERT_GT(Count(notdef), 0u) << "the missing glyph box was expected to draw";
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_GT(Differing(cjk[i], notdef), Count(cjk[i]) / 4)
            << "character " << i << " looks like .notdef";
        for (size_t j = i + 1; j < 4; ++j)
            EXPECT_GT(Differing(cjk[i], cjk[j]), Count(cjk[i]) / 4) << i << " vs " << j;
    }
    // All four .notdef cells look alike: the comparison above means something.
    EXPECT_LT(Differing(notdef, InkMask(*frame, cell(*missing, 2, 300), scale)),
              Count(notdef) / 10 + 2);

    // The PNG on disk is the same frame.
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_TRUE(loaded) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->w, frame->width);
    EXPECT_EQ(rgba->h, frame->height);
    const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) +
                       size_t(45 * scale) * rgba->pitch + size_t(70 * scale) * 4;
    EXPECT_LT(Diff(p, kRed), 10);
    SDL_FreeSurface(rgba);
}

TEST_F(WindowTest, UpdatedTexturesShowTheirNewPixels) {
    plat::Renderer& r = window->GetRenderer();
    const uint8_t red[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const uint8_t blue[] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255}; // RGB, 2x2
    plat::TextureId tex =
        r.CreateTexture(2, 2, plat::PixelFormat::RGBA8, red, plat::TextureFilter::Nearest);
    ASSERT_FALSE(tex.IsWhite());
    auto frameWith = [&]() {
        window->PollEvents();
        r.BeginFrame(kBackground);
        r.DrawQuad(Rect{100, 100, 50, 50}, tex, Rect{0, 0, 1, 1}, Colour{});
        window->Present();
        return r.CaptureFrame();
    };
    auto first = frameWith();
    ASSERT_TRUE(first);
    EXPECT_LT(Diff(At(*first, 125, 125), kRed), 10);
    ASSERT_TRUE(r.UpdateTexture(tex, 2, 2, plat::PixelFormat::RGB8, blue));
    auto second = frameWith();
    ASSERT_TRUE(second);
    EXPECT_LT(Diff(At(*second, 125, 125), Colour{0, 0, 1, 1}), 10);
    EXPECT_EQ(r.Stats().quads, 1u);
    EXPECT_EQ(r.Stats().drawCalls, 1u);
}

// The window itself receives the frame the right way up, pixel for pixel as it was captured,
// and the frame after it still draws into the off-screen frame.
TEST_F(WindowTest, TheWindowShowsTheCapturedFrameTheRightWayUp) {
    auto* gl = dynamic_cast<plat::GlRenderer*>(&window->GetRenderer());
    ASSERT_NE(gl, nullptr);
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    using BindFramebuffer = void (*)(unsigned, unsigned);
    auto readPixels = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    auto bindFramebuffer =
        reinterpret_cast<BindFramebuffer>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    ASSERT_TRUE(readPixels && bindFramebuffer);
    const plat::Vec2 size = gl->ViewportSize();
    for (const Colour& top : {kRed, Colour{0, 0, 1, 1}}) {
        window->PollEvents();
        gl->BeginFrame(kBackground);
        gl->DrawQuad(Rect{0, 0, size.x, size.y / 2}, plat::TextureId{}, Rect{0, 0, 1, 1}, top);
        gl->DrawQuad(Rect{0, 0, 20, 20}, plat::TextureId{}, Rect{0, 0, 1, 1}, kGreen);
        gl->EndFrame();
        gl->BlitToScreen();
        auto captured = gl->CaptureFrame();
        ASSERT_TRUE(captured);
        // The window's back buffer, before the swap, rows bottom to top.
        Image shown;
        shown.width = captured->width;
        shown.height = captured->height;
        shown.rgba.resize(captured->rgba.size());
        bindFramebuffer(0x8D40 /* GL_FRAMEBUFFER */, 0);
        readPixels(0, 0, shown.width, shown.height, 0x1908 /* GL_RGBA */,
                   0x1401 /* GL_UNSIGNED_BYTE */, shown.rgba.data());
        bindFramebuffer(0x8D40, 0); // the renderer binds its own frame at the next frame
        size_t differing = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                const uint8_t* a = captured->Pixel(x, y);
                const uint8_t* b = shown.Pixel(x, shown.height - 1 - y);
                differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
            }
        EXPECT_EQ(differing, 0u);
        EXPECT_LT(Diff(At(*captured, 10, 10), kGreen), 10);
        EXPECT_LT(Diff(At(*captured, 30, 10), top), 10);
        EXPECT_LT(Diff(At(*captured, 30, size.y - 10), kBackground), 10);
        window->Present();
    }
}

// A target drawn into (its top row blue, left half red, right half green) and shown as a
// texture keeps its orientation; drawing then goes on into the frame as before.
TEST_F(WindowTest, RenderTargetsAreDrawnIntoAndShownAsTextures) {
    plat::Renderer& r = window->GetRenderer();
    plat::RenderTargetId target = r.CreateRenderTarget(100, 50);
    ASSERT_TRUE(target.Valid());
    const Colour kBlue{0, 0, 1, 1};
    window->PollEvents();
    r.BeginFrame(kBackground);
    r.PushClip(Rect{0, 0, 20, 20}); // outside clips do not reach into the target
    ASSERT_TRUE(r.PushTarget(target, Colour{0, 0, 0, 0}));
    EXPECT_EQ(r.ViewportSize(), (plat::Vec2{100, 50}));
    r.DrawRect(Rect{0, 0, 50, 50}, kRed);
    r.DrawRect(Rect{50, 0, 50, 50}, kGreen);
    r.DrawRect(Rect{0, 0, 100, 10}, kBlue);
    r.PopTarget();
    r.PopClip();
    EXPECT_EQ(r.ViewportSize(), window->Size());
    r.DrawQuad(Rect{100, 100, 200, 100}, r.TargetTexture(target), Rect{0, 0, 1, 1}, Colour{});
    r.DrawRect(Rect{10, 300, 20, 20}, kGreen);
    window->Present();
    auto frame = r.CaptureFrame();
    ASSERT_TRUE(frame);
    EXPECT_LT(Diff(At(*frame, 150, 170), kRed), 10);
    EXPECT_LT(Diff(At(*frame, 250, 170), kGreen), 10);
    EXPECT_LT(Diff(At(*frame, 150, 105), kBlue), 10);
    EXPECT_LT(Diff(At(*frame, 250, 105), kBlue), 10);
    EXPECT_LT(Diff(At(*frame, 20, 310), kGreen), 10);
    EXPECT_LT(Diff(At(*frame, 50, 50), kBackground), 10);
    r.DestroyRenderTarget(target);
    EXPECT_TRUE(r.TargetTexture(target).IsWhite());
}

// A 64-pixel-wide picture `height` rows high: black on the left half, white on the right.
plat::TextureId BlackWhiteTexture(plat::Renderer& r, int height) {
    std::vector<uint8_t> px(size_t(64 * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t v = x < 32 ? 0 : 255;
            uint8_t* p = &px[size_t(y * 64 + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    return r.CreateTexture(64, height, plat::PixelFormat::RGBA8, px.data(),
                           plat::TextureFilter::Nearest);
}

struct EffectCase {
    const char* name;
    std::vector<plat::EffectPass> passes;
    // Expected colour at three points of a black | white picture: inside the black half,
    // at the edge, inside the white half; a negative channel means "anything".
    Colour left, edge, right;
    int tolerance;
};

class WindowEffectTest : public WindowTest, public testing::WithParamInterface<EffectCase> {};

TEST_P(WindowEffectTest, PassesChangeThePictureAsTheySay) {
    const EffectCase& c = GetParam();
    plat::Renderer& r = window->GetRenderer();
    // 64 x 16: black on the left, white on the right.
    plat::TextureId tex = BlackWhiteTexture(r, 16);
    window->PollEvents();
    r.BeginFrame(kBackground);
    // One source pixel is 4 x 4 logical units.
    r.DrawEffects(tex, c.passes, Rect{0, 0, 256, 64});
    window->Present();
    auto frame = r.CaptureFrame();
    ASSERT_TRUE(frame);
    auto check = [&](float x, const Colour& want, const char* where) {
        const uint8_t* p = At(*frame, x, 32);
        if (want.r < 0)
            return;
        EXPECT_LT(Diff(p, want), c.tolerance)
            << where << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    };
    check(40, c.left, "left");
    check(128, c.edge, "edge");
    check(216, c.right, "right");
    r.DestroyTexture(tex);
}

const Colour kAny{-1, -1, -1, 1};
const Colour kBlack{0, 0, 0, 1};
const Colour kWhite{1, 1, 1, 1};
const Colour kGrey{0.5f, 0.5f, 0.5f, 1};

INSTANTIATE_TEST_SUITE_P(
    Passes, WindowEffectTest,
    testing::Values(
        EffectCase{"none", {}, kBlack, kAny, kWhite, 10},
        EffectCase{
            "fade_to_black", {{plat::EffectKind::Blend, 1, kBlack}}, kBlack, kBlack, kBlack, 10},
        EffectCase{"half_red",
                   {{plat::EffectKind::Blend, 0.5f, Colour{1, 0, 0, 1}}},
                   Colour{0.5f, 0, 0, 1},
                   kAny,
                   Colour{1, 0.5f, 0.5f, 1},
                   12},
        // The edge turns grey; far from it the halves stay as they were.
        EffectCase{"blur", {{plat::EffectKind::Blur, 8}}, kBlack, kGrey, kWhite, 60},
        EffectCase{"blur_then_fade",
                   {{plat::EffectKind::Blur, 8}, {plat::EffectKind::Blend, 1}},
                   kBlack,
                   kBlack,
                   kBlack,
                   10}),
    [](const testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

// The glitch moves bands sideways: some rows of a black | white picture change, and what is
// drawn still comes from the picture (or its split channels).
TEST_F(WindowTest, GlitchShiftsBandsOfThePicture) {
    plat::Renderer& r = window->GetRenderer();
    plat::TextureId tex = BlackWhiteTexture(r, 64);
    auto draw = [&](float amount) {
        window->PollEvents();
        r.BeginFrame(kBackground);
        r.DrawEffects(tex, {{plat::EffectKind::Glitch, amount, kBlack, 0.37f}},
                      Rect{0, 0, 256, 256});
        window->Present();
        return r.CaptureFrame();
    };
    auto calm = draw(0);
    auto glitched = draw(1);
    ASSERT_TRUE(calm && glitched);
    int changedRows = 0;
    for (float y = 2; y < 256; y += 4) {
        bool changed = false;
        // Away from the edge, where the split channels differ in every row.
        for (float x = 2; x < 256; x += 4)
            changed |= std::abs(x - 128) > 16 &&
                       Diff(At(*calm, x, y), Colour{float(At(*glitched, x, y)[0]) / 255,
                                                    float(At(*glitched, x, y)[1]) / 255,
                                                    float(At(*glitched, x, y)[2]) / 255, 1}) > 30;
        changedRows += changed;
    }
    EXPECT_GT(changedRows, 0);
    EXPECT_LT(changedRows, 64);
    // Without glitch the picture is as drawn.
    EXPECT_LT(Diff(At(*calm, 40, 128), kBlack), 10);
    EXPECT_LT(Diff(At(*calm, 216, 128), kWhite), 10);
    r.DestroyTexture(tex);
}

TEST_F(WindowTest, QuadsOfOneTextureGoInOneDrawCall) {
    plat::Renderer& r = window->GetRenderer();
    r.BeginFrame(kBackground);
    for (int i = 0; i < 500; ++i)
        r.DrawRect(Rect{float(i % 40) * 10, float(i / 40) * 10, 9, 9}, kGreen);
    window->Present();
    EXPECT_EQ(r.Stats().quads, 500u);
    EXPECT_EQ(r.Stats().drawCalls, 1u);
}

// Rectangles between runs of text are drawn from the glyph page: one draw for the lot, and the
// rectangles keep their exact colour (the page's white block read at its centre).
TEST_F(WindowTest, RectanglesAmongTextShareItsDrawAndKeepTheirColour) {
    plat::Renderer& r = window->GetRenderer();
    plat::TextStyle style;
    style.fontSize = 24;
    style.pixelScale = scale;
    auto layout = plat::TextEngine::Shared().Layout("線索", style);
    const Colour tints[] = {kRed, kGreen, Colour{0.2f, 0.4f, 0.6f, 1}, Colour{1, 1, 1, 0.5f}};
    for (int frame = 0; frame < 2; ++frame) { // the first frame makes the page
        r.BeginFrame(kBackground);
        for (int i = 0; i < 4; ++i) {
            r.DrawText(*layout, plat::Vec2{10, 40.f + 50 * i}, kGreen);
            r.DrawRect(Rect{100, 30.f + 50 * i, 40, 30}, tints[i]);
        }
        window->Present();
    }
    EXPECT_EQ(r.Stats().drawCalls, 1u);
    auto frame = r.CaptureFrame();
    ASSERT_TRUE(frame);
    for (int i = 0; i < 4; ++i) {
        const Colour& c = tints[i];
        // Over the background as the blend makes it, to within rounding.
        const float a = c.a;
        const int expect[3] = {int(std::lround((c.r * a + kBackground.r * (1 - a)) * 255)),
                               int(std::lround((c.g * a + kBackground.g * (1 - a)) * 255)),
                               int(std::lround((c.b * a + kBackground.b * (1 - a)) * 255))};
        for (float x : {101.f, 120.f, 139.f})
            for (float y : {31.f + 50 * i, 45.f + 50 * i, 59.f + 50 * i}) {
                const uint8_t* p = At(*frame, x, y);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(p[k], expect[k], 1) << "rectangle " << i << " at " << x << "," << y;
            }
    }
}

// A one-coloured shape placed beside the glyphs is drawn in the text's draw, in the quad's
// colour with the shape's alpha; a shape too big for the page's room is refused.
TEST_F(WindowTest, ShapesBesideTheGlyphsShareTheTextsDrawAndKeepTheirColour) {
    auto* gl = dynamic_cast<plat::GlRenderer*>(&window->GetRenderer());
    ASSERT_TRUE(gl);
    plat::TextStyle style;
    style.fontSize = 24;
    style.pixelScale = scale;
    auto layout = plat::TextEngine::Shared().Layout("線索", style);
    ASSERT_EQ(gl->Atlas().PageCount(), 0u);
    EXPECT_FALSE(gl->PlaceShape(Image::Filled(16, 16, 0, 0, 0, 255)))
        << "a shape never opens a page";
    gl->BeginFrame(kBackground); // the first frame makes the page
    gl->DrawText(*layout, plat::Vec2{10, 40}, kGreen);
    window->Present();
    auto shape = gl->PlaceShape(Image::Filled(16, 16, 0, 0, 0, 255));
    ASSERT_TRUE(shape);
    EXPECT_FALSE(gl->PlaceShape(Image::Filled(129, 8, 0, 0, 0, 255))) << "larger than a shape";

    const Colour half{0.2f, 0.4f, 0.6f, 0.5f};
    gl->BeginFrame(kBackground);
    for (int i = 0; i < 3; ++i) {
        gl->DrawText(*layout, plat::Vec2{10, 40.f + 50 * i}, kGreen);
        gl->DrawQuad(Rect{100, 30.f + 50 * i, 32, 32}, shape->page, shape->uv,
                     i == 1 ? half : kRed);
    }
    window->Present();
    EXPECT_EQ(gl->Stats().drawCalls, 1u);
    auto frame = gl->CaptureFrame();
    ASSERT_TRUE(frame);
    for (int i = 0; i < 3; ++i) {
        const Colour& c = i == 1 ? half : kRed;
        const int expect[3] = {int(std::lround((c.r * c.a + kBackground.r * (1 - c.a)) * 255)),
                               int(std::lround((c.g * c.a + kBackground.g * (1 - c.a)) * 255)),
                               int(std::lround((c.b * c.a + kBackground.b * (1 - c.a)) * 255))};
        const uint8_t* p = At(*frame, 116, 46.f + 50 * i);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], expect[k], 2) << "shape " << i;
    }
}

// Glyph pages keep one byte of coverage a pixel, and the text still draws in its own colour
// with soft edges: the page reads as white with the coverage as alpha.
TEST_F(WindowTest, GlyphPagesHoldOneBytePerPixelAndTextKeepsItsColour) {
    auto* gl = dynamic_cast<plat::GlRenderer*>(&window->GetRenderer());
    ASSERT_TRUE(gl);
    plat::TextStyle style;
    style.fontSize = 60;
    style.colour = Colour{1, 1, 1, 1};
    style.pixelScale = scale;
    auto layout = plat::TextEngine::Shared().Layout("你好", style);
    ASSERT_EQ(layout->glyphs.size(), 2u);

    const size_t before = gl->TextureBytes();
    const size_t pagesBefore = gl->Atlas().PageCount();
    gl->BeginFrame(kBackground);
    gl->DrawText(*layout, plat::Vec2{20, 100}, kGreen);
    window->Present();
    ASSERT_EQ(gl->Atlas().PageCount(), pagesBefore + 1);
    EXPECT_EQ(gl->TextureBytes() - before, 512u * 512u)
        << "the first page, 512x512, one byte a pixel";

    auto frame = gl->CaptureFrame();
    ASSERT_TRUE(frame);
    const Rect cell{20, 100 + layout->lines[0].top, layout->glyphs[1].x + layout->glyphs[1].advance,
                    layout->lines[0].height};
    size_t solid = 0, edge = 0, wrongHue = 0;
    for (int y = int(cell.y * scale); y < int(cell.Bottom() * scale); ++y)
        for (int x = int(cell.x * scale); x < int(cell.Right() * scale); ++x) {
            const uint8_t* p = frame->Pixel(x, y);
            if (Diff(p, kGreen) < 12)
                ++solid;
            else if (Diff(p, kBackground) > 30)
                ++edge;
            // Between the background and the tint, red and blue only fall as green rises.
            if (p[0] > 30 || p[2] > 56)
                ++wrongHue;
        }
    EXPECT_GT(solid, 200u) << "the strokes are the text's colour";
    EXPECT_GT(edge, 50u) << "the strokes' edges blend into the background";
    EXPECT_EQ(wrongHue, 0u);
}

} // namespace

namespace {

plat::MeshData Square(float half, float z) {
    plat::MeshData d;
    const Vec3 n{0, 0, 1};
    d.vertices = {{{-half, -half, z}, n, {0, 1}},
                  {{half, -half, z}, n, {1, 1}},
                  {{half, half, z}, n, {1, 0}},
                  {{-half, half, z}, n, {0, 0}}};
    d.indices = {0, 1, 2, 0, 2, 3};
    return d;
}

TEST_F(WindowTest, MeshesAreDepthTestedAndHonourTheClip) {
    plat::Renderer& r = window->GetRenderer();
    plat::MeshId nearSquare = r.CreateMesh(Square(0.5f, 0));
    plat::MeshId farSquare = r.CreateMesh(Square(2, -2));
    ASSERT_TRUE(nearSquare.Valid() && farSquare.Valid());
    const plat::Mat4 camera = plat::Mat4::Perspective(float(M_PI / 3), 405.f / 720.f, 0.1f, 100) *
                              plat::Mat4::LookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0});

    // Frames of quads hold no depth buffer; the first mesh makes it, cleared, mid-frame.
    auto* gl = dynamic_cast<plat::GlRenderer*>(&r);
    ASSERT_TRUE(gl);
    window->PollEvents();
    r.BeginFrame(kBackground);
    r.DrawRect(Rect{0, 0, 40, 40}, kRed);
    window->Present();
    EXPECT_EQ(gl->FrameDepthBytes(), 0u);

    window->PollEvents();
    r.BeginFrame(kBackground);
    r.DrawRect(Rect{0, 0, 40, 40}, kRed);
    r.DrawMesh(nearSquare, plat::Mat4{}, camera, plat::TextureId{}, kRed, false);
    r.DrawMesh(farSquare, plat::Mat4{}, camera, plat::TextureId{}, kGreen, false); // behind
    r.DrawRect(Rect{0, 0, 40, 40}, kGreen); // quads after meshes draw over them
    window->Present();
    auto frame = r.CaptureFrame();
    ASSERT_TRUE(frame);
    EXPECT_LT(Diff(At(*frame, 202, 360), kRed), 10) << "the nearer square hides the farther";
    EXPECT_LT(Diff(At(*frame, 302, 360), kGreen), 10);
    EXPECT_LT(Diff(At(*frame, 202, 600), kBackground), 10);
    EXPECT_LT(Diff(At(*frame, 20, 20), kGreen), 10);
    EXPECT_GT(gl->FrameDepthBytes(), 0u);

    window->PollEvents();
    r.BeginFrame(kBackground);
    r.PushClip(Rect{0, 0, 202, 720});
    r.DrawMesh(farSquare, plat::Mat4{}, camera, plat::TextureId{}, kRed, false);
    r.PopClip();
    window->Present();
    frame = r.CaptureFrame();
    ASSERT_TRUE(frame);
    EXPECT_LT(Diff(At(*frame, 150, 360), kRed), 10);
    EXPECT_LT(Diff(At(*frame, 250, 360), kBackground), 10) << "drawn outside its clip";
    r.DestroyMesh(nearSquare);
    r.DestroyMesh(farSquare);
}

} // namespace

namespace {

void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyDown(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    return e;
}

TEST_F(WindowTest, SdlEventsBecomePointersKeysAndText) {
    plat::Input& in = window->GetInput();
    window->PollEvents(); // drop what the window system sent at start

    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.button = SDL_BUTTON_LEFT;
    mouse.button.x = 10;
    mouse.button.y = 20;
    Push(mouse);
    Push(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
    Push(Finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f));
    Push(Finger(SDL_FINGERUP, 77, 0.5f, 0.25f));
    Push(Finger(SDL_FINGERDOWN, 79, 0.2f, 0.2f)); // takes the freed id 1
    Push(KeyDown(SDL_SCANCODE_ESCAPE));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "你");
    Push(text);
    ASSERT_TRUE(window->PollEvents());

    EXPECT_TRUE(in.BackPressed());
    ASSERT_TRUE(in.FindPointer(plat::kMousePointerId));
    EXPECT_EQ(in.FindPointer(plat::kMousePointerId)->position, (plat::Vec2{10, 20}));
    ASSERT_TRUE(in.FindPointer(1));
    EXPECT_NEAR(in.FindPointer(1)->position.x, 0.2f * 405, 0.01);
    ASSERT_TRUE(in.FindPointer(2));
    EXPECT_NEAR(in.FindPointer(2)->position.y, 0.1f * 720, 0.01);
    std::vector<int> upIds;
    std::string typed;
    for (const auto& e : in.Events()) {
        if (auto* p = std::get_if<plat::PointerEvent>(&e); p && p->phase == plat::PointerPhase::Up)
            upIds.push_back(p->id);
        if (auto* t = std::get_if<plat::TextInputEvent>(&e))
            typed += t->text;
    }
    EXPECT_EQ(upIds, std::vector<int>{1});
    EXPECT_EQ(typed, "你");

    Push(KeyDown(SDL_SCANCODE_AC_BACK)); // the phone's back key
    ASSERT_TRUE(window->PollEvents());
    EXPECT_TRUE(in.BackPressed());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_FALSE(window->PollEvents());
}

} // namespace
