// Video pictures given to a texture as Y/U/V planes come out of the GPU as the right colours,
// the right way up, and at a new size when the video's size changes.
#include "XvfbDisplay.h"

#include "platform/render/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using plat::Colour;
using plat::Rect;

struct Yuv {
    uint8_t y, u, v;
};

// BT.601 limited-range codes of a few colours.
const Yuv kRedYuv{81, 90, 240};
const Yuv kBlueYuv{41, 240, 110};
const Yuv kGreenYuv{145, 54, 34};
const Yuv kWhiteYuv{235, 128, 128};

// A picture of size w x h whose four quadrants are the colours (top-left, top-right,
// bottom-left, bottom-right), packed as the renderer takes it.
std::vector<uint8_t> Quadrants(int w, int h, const Yuv (&q)[4]) {
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::vector<uint8_t> out(plat::PixelBytes(w, h, plat::PixelFormat::YUV420));
    auto at = [&](int x, int y, int pw, int ph) { return q[(y >= ph / 2) * 2 + (x >= pw / 2)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(y * w + x)] = at(x, y, w, h).y;
    uint8_t* u = out.data() + size_t(w) * h;
    uint8_t* v = u + size_t(cw) * ch;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            u[y * cw + x] = at(x, y, cw, ch).u;
            v[y * cw + x] = at(x, y, cw, ch).v;
        }
    return out;
}

class YuvTextureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = std::make_unique<testsupport::XvfbDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }
    void SetUp() override {
        if (display->XvfbMissing())
            GTEST_SKIP() << display->Problem();
        ASSERT_TRUE(display->Ready()) << display->Problem();
        window = plat::Window::Create(plat::WindowOptions{.vsync = false});
        ASSERT_TRUE(window);
        ASSERT_FALSE(window->IsHeadless());
    }
    void TearDown() override { window.reset(); }

    // The colour of the frame at a logical point after drawing the texture onto `rect`.
    std::optional<plat::Image> Draw(plat::TextureId tex, const Rect& rect) {
        plat::Renderer& r = window->GetRenderer();
        window->PollEvents();
        r.BeginFrame(Colour{0, 0, 0, 1});
        r.DrawQuad(rect, tex, Rect{0, 0, 1, 1}, Colour{});
        window->Present();
        return r.CaptureFrame();
    }
    int Diff(const plat::Image& img, float x, float y, const Colour& c) const {
        const float s = window->PixelScale();
        const uint8_t* p = img.Pixel(int(x * s), int(y * s));
        return std::abs(p[0] - int(c.r * 255)) + std::abs(p[1] - int(c.g * 255)) +
               std::abs(p[2] - int(c.b * 255));
    }

    static inline std::unique_ptr<testsupport::XvfbDisplay> display;
    std::unique_ptr<plat::Window> window;
};

TEST_F(YuvTextureTest, PlanesAreConvertedInPlaceAndFollowANewSize) {
    plat::Renderer& r = window->GetRenderer();
    const Yuv colours[4] = {kRedYuv, kBlueYuv, kGreenYuv, kWhiteYuv};
    std::vector<uint8_t> picture = Quadrants(16, 16, colours);
    plat::TextureId tex = r.CreateTexture(16, 16, plat::PixelFormat::YUV420, picture.data(),
                                          plat::TextureFilter::Nearest);
    ASSERT_FALSE(tex.IsWhite());
    EXPECT_EQ(r.TextureSize(tex), (plat::Vec2{16, 16}));
    auto frame = Draw(tex, Rect{100, 100, 160, 160});
    ASSERT_TRUE(frame);
    struct Probe {
        float x, y;
        Colour expected;
    };
    // Well inside each quadrant, away from the chroma's blend at the edges.
    for (const Probe& p :
         {Probe{140, 140, Colour{1, 0, 0, 1}}, Probe{220, 140, Colour{0, 0, 1, 1}},
          Probe{140, 220, Colour{0, 1, 0, 1}}, Probe{220, 220, Colour{1, 1, 1, 1}}})
        EXPECT_LT(Diff(*frame, p.x, p.y, p.expected), 24) << p.x << "," << p.y;

    // An odd size (chroma rounded up) replaces the storage.
    const Yuv swapped[4] = {kWhiteYuv, kGreenYuv, kBlueYuv, kRedYuv};
    picture = Quadrants(33, 17, swapped);
    ASSERT_TRUE(r.UpdateTexture(tex, 33, 17, plat::PixelFormat::YUV420, picture.data()));
    EXPECT_EQ(r.TextureSize(tex), (plat::Vec2{33, 17}));
    frame = Draw(tex, Rect{100, 100, 160, 160});
    ASSERT_TRUE(frame);
    EXPECT_LT(Diff(*frame, 130, 120, Colour{1, 1, 1, 1}), 24);
    EXPECT_LT(Diff(*frame, 230, 240, Colour{1, 0, 0, 1}), 24);
    // Mid-frame (the interface uploads a video's picture while it draws): what was drawn before
    // stays, and drawing goes on into the frame afterwards.
    window->PollEvents();
    r.BeginFrame(Colour{0, 0, 0, 1});
    r.DrawRect(Rect{0, 0, 50, 50}, Colour{0, 0, 1, 1});
    picture = Quadrants(16, 16, colours);
    ASSERT_TRUE(r.UpdateTexture(tex, 16, 16, plat::PixelFormat::YUV420, picture.data()));
    r.DrawQuad(Rect{100, 100, 160, 160}, tex, Rect{0, 0, 1, 1}, Colour{});
    r.DrawRect(Rect{300, 0, 50, 50}, Colour{1, 1, 1, 1});
    window->Present();
    frame = r.CaptureFrame();
    ASSERT_TRUE(frame);
    EXPECT_LT(Diff(*frame, 25, 25, Colour{0, 0, 1, 1}), 10);
    EXPECT_LT(Diff(*frame, 140, 140, Colour{1, 0, 0, 1}), 24);
    EXPECT_LT(Diff(*frame, 325, 25, Colour{1, 1, 1, 1}), 10);

    const uint8_t green[] = {0, 255, 0, 255};
    // Plain RGBA again after planes.
    ASSERT_TRUE(r.UpdateTexture(tex, 1, 1, plat::PixelFormat::RGBA8, green));
    frame = Draw(tex, Rect{100, 100, 160, 160});
    ASSERT_TRUE(frame);
    EXPECT_LT(Diff(*frame, 180, 180, Colour{0, 1, 0, 1}), 10);
    r.DestroyTexture(tex);
}

} // namespace
