// The AR cards' video output: sized to the AR canvas by the card's orientation, shown while
// it plays, hidden and released at its end.
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Texture.h"
#include "platform/video/VideoPlayer.h"
#include "story/FunctionsManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace ghostline {
namespace {

// One screen and card orientation with the outcome expected for it. The name also ends up in the
// scratch folder's name and in the test's name.
struct ARCase {
    const char* name;
    plat::Vec2 screen;
    int orient;
    // The quarter turns the image must have been given: 1 only where an orient 0 card plays on the
    // tall screen.
    int turns;
    plat::ui::Vec2 onScreen; // the image's size in canvas units, after the turn
};

class ARVideoTest : public testing::TestWithParam<ARCase> {};

// 64 x 48 fixture: the buffer is 32 x 48, r = 32 / 48 / 2 = 1/3.
TEST_P(ARVideoTest, ShowsThePictureSizedAndTurnedThenHidesItAtTheEnd) {
    const ARCase& c = GetParam();
    auto dir = std::filesystem::temp_directory_path() /
               ("ghostline-ar-" + std::to_string(::getpid()) + "-" + c.name);
    std::filesystem::create_directories(dir);
    // The story is given a bare file name, so the fixtures are linked in as the media folder of a
    // content folder made for this case.
    std::filesystem::create_directory_symlink(
        std::string(GHOSTLINE_SOURCE_DIR) + "/tests/video/fixtures", dir / "media");
    // The content folder is one setting for the whole process, so it is kept here and put back
    // after the engine is gone.
    const std::string previous = plat::Paths::ContentDir();
    plat::Paths::SetContentDir(dir.string());
    {
        plat::Engine engine;
        auto& ui = engine.CreateObject("AR");
        auto& canvas = ui.AddComponent<plat::ui::Canvas>();
        canvas.Scaler().referenceResolution = plat::ui::Vec2{c.screen.x, c.screen.y};
        canvas.SetScreenSize(c.screen);
        auto& image = canvas.Root().CreateChild("ARVideo").AddWidget<plat::ui::RawImage>();
        // Hidden at first, so that finding it active later shows that playing the video made it
        // visible.
        image.GetNode().SetActive(false);
        FunctionsManager& story = FunctionsManager::Instance();
        story.arVideoPlayer = &ui.AddComponent<plat::VideoPlayer>();
        story.arVideoImg = &image;
        story.arRootCanvas = &canvas;
        story.arVideoOrient = c.orient;
        story.PlayARCardVideo("colours_silent.mp4");
        // Real time, not engine time, limits the waiting; both loops below share these 20 seconds.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!story.arVideoPlayer->IsPlaying() && std::chrono::steady_clock::now() < deadline)
            engine.Step(1.0 / 30);
        ASSERT_TRUE(story.arVideoPlayer->IsPlaying());
        EXPECT_TRUE(image.GetNode().ActiveSelf());
        ASSERT_TRUE(image.texture);
        EXPECT_EQ(image.texture, story.arVideoPlayer->targetTexture);
        EXPECT_EQ(image.quarterTurns, c.turns);
        // For tall_turned the long side lies across: 3840 x 0.9 = 3456 wide and 1280 x 0.9 = 1152
        // high.
        EXPECT_NEAR(image.GetNode().Size().x, c.onScreen.x, 0.5f);
        EXPECT_NEAR(image.GetNode().Size().y, c.onScreen.y, 0.5f);
        // A second card's video replaces the one playing.
        story.PlayARCardVideo("colours_silent.mp4");
        // A video that is still preparing is not playing yet, so waiting on IsPlaying alone could
        // end the loop before the second video has begun.
        while (story.arVideoPlayer->IsPlaying() || story.arVideoPlayer->IsPreparing()) {
            if (std::chrono::steady_clock::now() > deadline)
                break;
            engine.Step(1.0 / 30);
            std::this_thread::yield();
        }
        EXPECT_FALSE(image.GetNode().ActiveSelf());
        EXPECT_EQ(image.texture, nullptr);
        EXPECT_EQ(story.arVideoPlayer->targetTexture, nullptr);
        // The manager is reached through Instance() and outlives this block, while the three
        // objects belong to the engine that ends with it; the pointers must be cleared first.
        story.arVideoPlayer = nullptr;
        story.arVideoImg = nullptr;
        story.arRootCanvas = nullptr;
    }
    plat::Paths::SetContentDir(previous);
    // This removes the media link itself and leaves the fixtures it points to alone.
    std::filesystem::remove_all(dir);
}

// Tall 720 x 1280: with orient 1, (W, W / r) = (720, 2160); with orient 0, (H, H / r) =
// (1280, 3840) turned. Wide 1280 x 720, orient 1: (r H, H) = (240, 720). All times 0.9.
INSTANTIATE_TEST_SUITE_P(Screens, ARVideoTest,
                         testing::Values(ARCase{"tall_upright", {720, 1280}, 1, 0, {648, 1944}},
                                         ARCase{"tall_turned", {720, 1280}, 0, 1, {3456, 1152}},
                                         ARCase{"wide_upright", {1280, 720}, 1, 0, {216, 648}}),
                         [](const testing::TestParamInfo<ARCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace ghostline
