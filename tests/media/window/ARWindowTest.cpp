// The AR camera in a real window under Xvfb and Mesa, with a video file standing in for the
// camera: two printed cards move in front of it; the first gets its picture hint faded in,
// the second its video drawn on it, following it as it moves. GHOSTLINE_PHONE_SHOTS names the
// folder that keeps the captures.
#include "PhoneShapedWindowTest.h"
#include "WindowShots.h"

#include "media/ARCameraManager.h"
#include "media/ARCameraView.h"
#include "media/ARCardVideoCtrler.h"
#include "media/AREffectManager.h"
#include "platform/ar/ARCamera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Texture.h"
#include "platform/video/VideoPlayer.h"
#include "story/FunctionsManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace ghostline {
namespace {

using ghostline::testing::ShotPath;

// Sum over the channels of the difference of two pictures inside a quad's bounding box.
long DifferenceInside(const plat::Image& a, const plat::Image& b,
                      const std::array<plat::ar::Point2, 4>& quad) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& p : quad) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    long sum = 0;
    // The middle half of the box: inside the card whatever its tilt.
    const int xa = int(x0 + (x1 - x0) / 4), xb = int(x1 - (x1 - x0) / 4);
    const int ya = int(y0 + (y1 - y0) / 4), yb = int(y1 - (y1 - y0) / 4);
    for (int y = std::max(0, ya); y < std::min(a.height, yb); ++y)
        for (int x = std::max(0, xa); x < std::min(a.width, xb); ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a.Pixel(x, y)[c]) - int(b.Pixel(x, y)[c]));
    return sum / std::max(1, (xb - xa) * (yb - ya));
}

using ARWindow = testsupport::PhoneShapedWindowTest;

TEST_F(ARWindow, CardsFoundHintFadedInAndTheVideoOnTheMovingCard) {
    plat::Paths::SetContentDir(std::string(GHOSTLINE_SOURCE_DIR) + "/content");

    plat::Engine engine;
    auto& ui = engine.CreateObject("Canvas");
    auto& canvas = ui.AddComponent<plat::ui::Canvas>();
    canvas.SetScreenSize(window->Size(), window->PixelScale());
    ARCameraView view = BuildARCameraView(canvas.Root());

    auto& ar = engine.CreateObject("ARCamera");
    auto& camera = ar.AddComponent<plat::ar::ARCamera>();
    std::string problem;
    camera.source = plat::ar::OpenFileCamera(
        std::string(GHOSTLINE_SOURCE_DIR) + "/tests/media/fixtures/ar_camera.mp4", &problem);
    ASSERT_TRUE(camera.source) << problem;
    auto& tracker = ar.AddComponent<plat::ar::ImageTargetTracker>();
    tracker.camera = &camera;
    tracker.contentDir = plat::Paths::ContentDir();
    tracker.targetPath = "ar/StoryCards.targets";
    auto& cameraMgr = ar.AddComponent<ARCameraManager>();
    cameraMgr.arCamera = &camera;
    cameraMgr.maskBottomBG = view.maskBottomBG;
    auto& effects = ar.AddComponent<AREffectManager>();
    effects.arCam = &camera;
    effects.imgHint = view.imgHint;
    effects.duration = 1;
    effects.hints = {{HintType::Img, "Card01Locker", ""},
                     {HintType::ARCardVideo, "Card03Mirror", ""}};
    tracker.targetRecognised.Subscribe(
        [&](const std::string& n) { effects.OnImageTargetRecognized(&n); });
    tracker.targetLost.Subscribe([&](const std::string& n) { effects.OnImageLost(&n); });
    auto& story = FunctionsManager::Instance();
    story.arVideoPlayer = &ar.AddComponent<plat::VideoPlayer>();
    story.arVideoPlayer->isLooping = true;
    auto& cardVideo = ar.AddComponent<ARCardVideoCtrler>();
    cardVideo.arCamera = &camera;
    cardVideo.tracker = &tracker;
    cardVideo.player = story.arVideoPlayer;
    cardVideo.effects = &effects;
    auto& viewCtrler = ar.AddComponent<ARCameraViewCtrler>();
    viewCtrler.camera = &camera;
    viewCtrler.cameraImage = view.cameraImage;

    auto step = [&] {
        engine.Step(1.0 / 30);
        canvas.Tick(1.f / 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    };
    auto draw = [&] {
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(window->PollEvents());
            window->GetRenderer().BeginFrame(plat::Colour{0.05f, 0.05f, 0.07f, 1});
            canvas.Draw(window->GetRenderer());
            window->Present();
        }
        return window->GetRenderer().CaptureFrame();
    };
    auto until = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            step();
        return done();
    };

    step();
    ASSERT_TRUE(tracker.Loaded());
    EXPECT_FALSE(camera.IsRendering()) << "the view starts closed";
    OpenARCameraView(); // the home page's eye button
    EXPECT_FALSE(view.maskBottomBG->GetNode().ActiveSelf());

    // Both cards are found; the hint fades in to full.
    ASSERT_TRUE(until([&] {
        return view.imgHint->GetNode().ActiveSelf() && view.imgHint->GetColor().a >= 1.0f &&
               cardVideo.DrewLastFrame();
    })) << "hint "
        << view.imgHint->GetNode().ActiveSelf() << " alpha " << view.imgHint->GetColor().a
        << " video " << cardVideo.DrewLastFrame();
    EXPECT_TRUE(effects.trackingTargets.count("Card01Locker"));
    EXPECT_TRUE(effects.trackingTargets.count("Card03Mirror"));

    // The card video is on the card: the picture shown differs from the camera's inside it,
    // and the outline follows the card as it moves.
    auto first = tracker.Tracker().PoseOf("Card03Mirror");
    ASSERT_TRUE(first);
    ASSERT_TRUE(camera.viewTexture);
    EXPECT_GT(DifferenceInside(camera.viewTexture->Pixels(), camera.LatestFrame(), first->corners),
              20);
    auto shot = draw();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(plat::SaveImageFile(*shot, ShotPath("screen-ar-camera.png")));
    for (int i = 0; i < 20; ++i)
        step();
    auto later = tracker.Tracker().PoseOf("Card03Mirror");
    ASSERT_TRUE(later) << "still followed";
    const float moved = std::hypot(later->corners[0].x - first->corners[0].x,
                                   later->corners[0].y - first->corners[0].y);
    EXPECT_GT(moved, 3.0f) << "the card moves in the video";
    EXPECT_TRUE(cardVideo.DrewLastFrame());
    EXPECT_GT(DifferenceInside(camera.viewTexture->Pixels(), camera.LatestFrame(), later->corners),
              20);
    auto moving = draw();
    ASSERT_TRUE(moving);
    EXPECT_TRUE(plat::SaveImageFile(*moving, ShotPath("screen-ar-card-video.png")));
    engine.Quit();
}

} // namespace
} // namespace ghostline
