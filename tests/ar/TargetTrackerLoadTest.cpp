// When the tracker component reads its targets: not as the scene starts (the phone's first
// frame does not wait for the feature files) but when a camera frame or a caller needs them.
#include "platform/ar/ARCamera.h"
#include "platform/ar/FrameSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TrackerScene {
    TrackerScene() {
        auto& object = engine.CreateObject("ARCamera");
        camera = &object.AddComponent<plat::ar::ARCamera>();
        auto source = std::make_unique<plat::ar::ScriptedFrameSource>();
        frames = source.get();
        camera->source = std::move(source);
        tracker = &object.AddComponent<plat::ar::ImageTargetTracker>();
        tracker->camera = camera;
        tracker->contentDir = std::string(GHOSTLINE_SOURCE_DIR) + "/content";
        tracker->targetPath = "ar/StoryCards.targets";
        engine.Step(1.0 / 30); // Start
    }
    plat::Engine engine;
    plat::ar::ARCamera* camera = nullptr;
    plat::ar::ScriptedFrameSource* frames = nullptr;
    plat::ar::ImageTargetTracker* tracker = nullptr;
};

TEST(TargetTrackerLoad, TheTargetsAreReadWhenFirstNeededNotAtStart) {
    struct Case {
        const char* what;
        bool byFrame; // a camera frame asks for them, else the question Loaded()
    };
    for (Case c : {Case{"a camera frame", true}, Case{"Loaded()", false}}) {
        SCOPED_TRACE(c.what);
        TrackerScene scene;
        EXPECT_TRUE(scene.tracker->Tracker().TargetNames().empty()) << "read at Start";
        if (c.byFrame) {
            scene.frames->Push(plat::Image::Filled(64, 48, 128, 128, 128));
            scene.engine.Step(1.0 / 30);
            EXPECT_EQ(scene.tracker->Tracker().TargetNames().size(), 4u);
        }
        EXPECT_TRUE(scene.tracker->Loaded());
        EXPECT_EQ(scene.tracker->Tracker().TargetNames().size(), 4u);
    }
}

TEST(TargetTrackerLoad, BeforeStartNothingIsRead) {
    plat::Engine engine;
    auto& object = engine.CreateObject("ARCamera");
    object.SetActive(false);
    auto& tracker = object.AddComponent<plat::ar::ImageTargetTracker>();
    tracker.contentDir = std::string(GHOSTLINE_SOURCE_DIR) + "/content";
    tracker.targetPath = "ar/StoryCards.targets";
    engine.Step(1.0 / 30);
    EXPECT_FALSE(tracker.Loaded()) << "its paths may still change until it starts";
    EXPECT_TRUE(tracker.Tracker().TargetNames().empty());
}

} // namespace
