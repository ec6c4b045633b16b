// The gallery in a real window under Xvfb and Mesa: drawn, captured and checked where the
// layout says its widgets are. GHOSTLINE_GALLERY_PNG names where the capture is kept.
#include "XvfbDisplay.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/gallery/Gallery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

// SDL, the GL driver, D-Bus and fontconfig keep some of what they allocate for a window, on
// their own threads and partly in a driver module unloaded before the leak check. This binary
// holds only the window test, so the leak check is off here; the UI's own allocations
// (the gallery included) are checked by the headless ui_tests.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace plat::ui::test {

namespace {
int Diff(const uint8_t* p, const Colour& c) {
    return std::abs(p[0] - int(c.r * 255 + 0.5f)) + std::abs(p[1] - int(c.g * 255 + 0.5f)) +
           std::abs(p[2] - int(c.b * 255 + 0.5f));
}
} // namespace

TEST(GalleryWindow, DrawsEveryWidgetWhereTheLayoutPutsIt) {
    testsupport::XvfbDisplay display;
    if (display.XvfbMissing())
        GTEST_SKIP() << display.Problem();
    ASSERT_TRUE(display.Ready()) << display.Problem();
    auto window = Window::Create(WindowOptions{.vsync = false});
    ASSERT_TRUE(window) << "no window on the display";

    Engine engine;
    Canvas& canvas = engine.CreateObject("Canvas").AddComponent<Canvas>();
    canvas.SetScreenSize(window->Size());
    Gallery g = BuildGallery(canvas);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(window->PollEvents());
        engine.Step(1 / 60.0);
        window->GetRenderer().BeginFrame(Colour{0, 0, 0, 1});
        canvas.Draw(window->GetRenderer());
        window->Present();
    }
    auto shot = window->GetRenderer().CaptureFrame();
    ASSERT_TRUE(shot);
    float px = window->PixelScale();
    ASSERT_EQ(shot->width, int(window->Size().x * px));

    // Not blank: most of the frame is not the clear colour, and it has many colours.
    std::set<uint32_t> colours;
    size_t cleared = 0;
    for (int y = 0; y < shot->height; y += 2)
        for (int x = 0; x < shot->width; x += 2) {
            const uint8_t* p = shot->Pixel(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            cleared += p[0] == 0 && p[1] == 0 && p[2] == 0;
        }
    EXPECT_GT(colours.size(), 50u);
    EXPECT_LT(cleared, size_t(shot->width * shot->height / 4 / 10));

    // The OK button's colour fills its rect: sample just inside its left edge (the label
    // sits in the middle).
    Rect r = g.okButton->WorldRect();
    plat::Vec2 at = canvas.CanvasToScreen({r.x + 12, r.Center().y});
    const uint8_t* p = shot->Pixel(int(at.x * px), int(at.y * px));
    EXPECT_LT(Diff(p, g.okButtonColor), 12) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    // Just outside it, left of the list's padding, is the page's backdrop instead.
    plat::Vec2 out = canvas.CanvasToScreen({r.x - 15, r.Center().y});
    EXPECT_GT(Diff(shot->Pixel(int(out.x * px), int(out.y * px)), g.okButtonColor), 100);

    // The greeting drew dark ink somewhere inside its own rect.
    Rect tr = g.greeting->GetNode().WorldRect();
    plat::Vec2 tl = canvas.CanvasToScreen({tr.x, tr.YMax()});
    int ink = 0;
    for (int y = int(tl.y * px); y < int((tl.y + tr.height * canvas.ScaleFactor()) * px); ++y)
        for (int x = int(tl.x * px); x < int((tl.x + tr.width * canvas.ScaleFactor()) * px); ++x)
            ink += shot->Pixel(x, y)[0] < 100;
    EXPECT_GT(ink, 50);

    const char* keep = std::getenv("GHOSTLINE_GALLERY_PNG");
    std::string path = keep && *keep ? keep : ::testing::TempDir() + "/gallery.png";
    ASSERT_TRUE(WritePng(*shot, path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);

    // Scrolled to the bottom, the last row (the fade button) is in view where the layout says.
    g.scroll->SetVerticalNormalizedPosition(0);
    ASSERT_TRUE(window->PollEvents());
    window->GetRenderer().BeginFrame(Colour{0, 0, 0, 1});
    canvas.Draw(window->GetRenderer());
    window->Present();
    auto bottom = window->GetRenderer().CaptureFrame();
    ASSERT_TRUE(bottom);
    Node* fade = g.page->FindDeep("Fade Button");
    ASSERT_NE(fade, nullptr);
    Rect fr = fade->WorldRect();
    ASSERT_TRUE(g.scroll->ViewBounds().Overlaps(fr));
    plat::Vec2 fp = canvas.CanvasToScreen({fr.x + 12, fr.Center().y});
    EXPECT_LT(Diff(bottom->Pixel(int(fp.x * px), int(fp.y * px)), Colour::Rgba8(120, 80, 200)), 12);
    if (keep && *keep) {
        std::string second =
            std::filesystem::path(path).replace_extension("").string() + "-bottom.png";
        EXPECT_TRUE(WritePng(*bottom, second));
    }
}

} // namespace plat::ui::test
