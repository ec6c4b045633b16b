// The phone scene's AR camera as ConnectARCamera wires it: the collection copied into the
// cache, the game's cards recognised through the real tracker, the living room reached by
// its story operation.
#include "app/scene/ARScene.h"
#include "media/ARCameraManager.h"
#include "media/AREffectManager.h"
#include "platform/ar/ARCamera.h"
#include "platform/engine/Engine.h"
#include "platform/fs/Paths.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "story/FunctionsManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Builds a 640x480 camera frame: a grey background with the card's picture copied in unscaled, its
// left edge at column 140 and its top at row 0. The copy does not clip, so a card may be at most
// 500 pixels wide and 480 high.
plat::Image CardFrame(const std::string& card) {
    plat::Image frame = plat::Image::Filled(640, 480, 90, 90, 96);
    auto picture = plat::LoadImageFile(std::string(GHOSTLINE_SOURCE_DIR) + "/content/ar/cards/" +
                                       card + ".png");
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x)
            std::copy_n(picture->Pixel(x, y), 4, frame.Pixel(140 + x, y));
    return frame;
}

TEST(ARScene, TheWiredCameraCopiesTheCardsAndTheSpecialCodeCardReachesTheLivingRoom) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("ghostline-arscene-" + std::to_string(::getpid()));
    // Both folders are set before the engine and the camera exist, so that the target file is
    // copied into this test's own folder. The process id in the name keeps parallel runs apart.
    plat::Paths::SetDataDirOverride(data.string());
    plat::Paths::SetContentDir(std::string(GHOSTLINE_SOURCE_DIR) + "/content");
    {
        // The inner block ends the engine and its objects before the data folder is removed below.
        plat::Engine engine;
        auto& managers = engine.CreateObject("Managers");
        auto& story = managers.AddComponent<ghostline::FunctionsManager>();
        int livingRoom = 0;
        story.RegisterOperation("GoToSpecialCodeScene", // the 3D scenes' operation
                                [&](const std::vector<std::string>&) { ++livingRoom; });
        auto source = std::make_unique<plat::ar::ScriptedFrameSource>();
        // The source itself moves into the camera's wiring; this plain pointer is kept to push
        // frames later and is used only while the engine lives.
        auto* frames = source.get();
        ghostline::ARSceneParts parts = ghostline::ConnectARCamera(engine, std::move(source));
        auto& canvas = engine.CreateObject("ui").AddComponent<plat::ui::Canvas>();
        ghostline::AttachARCameraView(parts, canvas.Root());
        EXPECT_TRUE(std::filesystem::exists(data / "cache/ar/StoryCards.targets"));
        EXPECT_EQ(parts.tracker->targetPath,
                  "file://" + (data / "cache/ar/StoryCards.targets").string());

        // One step is enough for the tracker to load its targets, while the camera stays off until
        // the view is opened.
        engine.Step(1.0 / 30);
        ASSERT_TRUE(parts.tracker->Loaded());
        EXPECT_EQ(parts.tracker->Tracker().TargetNames().size(), 4u);
        EXPECT_FALSE(parts.camera->IsRendering());
        ghostline::OpenARCameraView();
        // The same card is shown in three frames, yet the operation must run exactly once:
        // recognition counts per card found, not per frame.
        for (int i = 0; i < 3; ++i) {
            frames->Push(CardFrame("SpecialCode01"));
            engine.Step(1.0 / 30);
        }
        EXPECT_EQ(livingRoom, 1);
        EXPECT_TRUE(parts.effects->trackingTargets.empty());
        ASSERT_TRUE(parts.camera->viewTexture) << "the view shows the frames";
    }
    plat::Paths::SetDataDirOverride("");
    // With an error code remove_all does not throw, so a failed clean-up cannot fail the test.
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}

} // namespace
