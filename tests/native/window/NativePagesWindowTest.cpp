// The native-service pages in a real window under Xvfb and Mesa, over a phone page: the camera
// with a video file as the camera, the camera without one, the gallery with the game's sample
// pictures, the crop view's oval portrait frame, the date-and-time and the date picker. Each
// is captured; GHOSTLINE_PHONE_SHOTS names the folder that keeps the captures (docs/).
#include "PhoneShapedWindowTest.h"

#include "phone/native/CameraPageCtrler.h"
#include "phone/native/CropViewCtrler.h"
#include "phone/native/DatePickerCtrler.h"
#include "phone/native/GalleryPageCtrler.h"
#include "phone/native/NativePages.h"
#include "phone/theme/Theme.h"
#include "platform/camera/CameraFeed.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/UIAnimation.h"
#include "services/NativeServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace ghostline {
namespace {

std::string ShotPath(const std::string& name) {
    const char* keep = std::getenv("GHOSTLINE_PHONE_SHOTS");
    std::string dir = keep && *keep ? keep : ::testing::TempDir();
    return dir + "/" + name;
}

int Distance(const uint8_t* px, int r, int g, int b) {
    return std::abs(px[0] - r) + std::abs(px[1] - g) + std::abs(px[2] - b);
}

using NativePagesWindow = testsupport::PhoneShapedWindowTest;

TEST_F(NativePagesWindow, EachPageDrawsOverThePhone) {
    plat::Paths::SetContentDir(std::string(GHOSTLINE_SOURCE_DIR) + "/content");
    auto& loc = plat::Localization::Shared();
    loc.LoadFolder(plat::Paths::ContentDir() + "/localization");
    loc.SetCurrentLanguage("zh-TW");

    plat::Engine engine;
    // A phone page under the native pages: they must cover it.
    auto& phone = engine.CreateObject("Phone").AddComponent<plat::ui::Canvas>();
    phone.SetScreenSize(window->Size(), window->PixelScale());
    phone.Root().AddWidget<plat::ui::Image>(theme::kPageBackground);
    NativePagesHost& host = ConnectNativePages(engine);
    host.gallery->folders = {plat::Paths::ContentDir() + "/pictures/samples"};
    host.camera->saveFolder = ::testing::TempDir() + "/native_window_camera";
    engine.Step(1.0 / 30); // the pages' canvas takes the window's size
    ASSERT_EQ(host.canvas->ScreenSize().x, phone.ScreenSize().x);

    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.Step(1.0 / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    auto draw = [&] {
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(window->PollEvents());
            window->GetRenderer().BeginFrame(plat::Colour{0.08f, 0.08f, 0.1f, 1});
            plat::ui::Canvas::DrawAll(window->GetRenderer());
            window->Present();
        }
        auto frame = window->GetRenderer().CaptureFrame();
        EXPECT_TRUE(frame);
        return frame ? *frame : plat::Image{};
    };
    // A pixel of a node, near its left edge (clear of a centred label) unless `centre`.
    auto pixelAt = [&](const plat::Image& shot, plat::ui::Node& n, bool centre = true) {
        host.canvas->EnsureLayout();
        plat::ui::Rect r = n.WorldRect();
        plat::ui::Vec2 at = r.Center();
        if (!centre)
            at.x = r.x + 8;
        plat::Vec2 p = host.canvas->CanvasToScreen(at);
        return shot.Pixel(int(p.x * window->PixelScale()), int(p.y * window->PixelScale()));
    };
    auto& services = NativeServices::Shared();

    // The camera, a video file standing in: its red picture in the preview.
    std::string fixture =
        std::string(GHOSTLINE_SOURCE_DIR) + "/tests/camera/fixtures/camera1600.mp4";
    host.camera->openCamera = [fixture] { return plat::OpenCamera(fixture); };
    std::string taken = "unanswered";
    services.TakePicture([&](const std::string& path) { taken = path; });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!host.camera->HasCamera() && std::chrono::steady_clock::now() < deadline)
        step(1);
    ASSERT_TRUE(host.camera->HasCamera());
    plat::Image shot = draw();
    EXPECT_LT(Distance(pixelAt(shot, host.camera->preview->GetNode()), 255, 0, 0), 90);
    EXPECT_TRUE(plat::SaveImageFile(shot, ShotPath("screen-camera.png")));
    host.camera->Shutter();
    EXPECT_NE(taken, "unanswered");
    EXPECT_FALSE(taken.empty());

    // No camera: the message and the way to the gallery.
    host.camera->openCamera = [] { return std::unique_ptr<plat::CameraSource>(); };
    services.TakePicture([](const std::string&) {});
    step(1);
    shot = draw();
    EXPECT_LT(Distance(pixelAt(shot, host.camera->galleryButton->GetNode(), false), 46, 132, 230),
              60);
    EXPECT_TRUE(plat::SaveImageFile(shot, ShotPath("screen-camera-none.png")));

    // The gallery, from the camera page, with the samples.
    host.camera->OpenGallery();
    step(1);
    ASSERT_TRUE(host.gallery->IsOpen());
    ASSERT_GE(host.gallery->Items().size(), 4u);
    shot = draw();
    EXPECT_GT(Distance(pixelAt(shot, *host.gallery->ItemNode(0)), 238, 240, 245), 30)
        << "a thumbnail is drawn";
    EXPECT_TRUE(plat::SaveImageFile(shot, ShotPath("screen-gallery.png")));
    std::string picked;
    host.gallery->Cancel();

    // The crop view on a sample, framed for a portrait.
    services.PickImage("image/*", [&](const std::string& path) { picked = path; });
    host.gallery->Pick(0);
    ASSERT_FALSE(picked.empty());
    CropSettings portrait;
    portrait.oval = true;
    portrait.aspectRatio = 1;
    portrait.transparentBackground = true;
    portrait.resultWidth = portrait.resultHeight = 512;
    portrait.showGuidelines = true;
    std::optional<plat::Image> cropped;
    services.CropImage(*plat::LoadImageFile(picked), portrait,
                       [&](std::optional<plat::Image> image) { cropped = std::move(image); });
    step(1);
    shot = draw();
    EXPECT_TRUE(plat::SaveImageFile(shot, ShotPath("screen-crop.png")));
    host.crop->Done();
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->width, 512);

    // The date-and-time picker, then the date picker.
    plat::DateTime start = plat::DateTime::FromFields(2026, 12, 24, 15, 30);
    services.PickDate(true, start, [](bool, const plat::DateTime&) {});
    step(1);
    shot = draw();
    EXPECT_TRUE(plat::SaveImageFile(shot, ShotPath("screen-datetime.png")));
    services.PickDate(false, start, [](bool, const plat::DateTime&) {});
    step(1);
    shot = draw();
    EXPECT_TRUE(plat::SaveImageFile(shot, ShotPath("screen-date.png")));
    host.datePicker->Cancel();
    EXPECT_FALSE(host.AnyOpen());
}

} // namespace
} // namespace ghostline
