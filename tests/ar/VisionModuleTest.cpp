// The game's vision module on its own: opened the way the game opens it, it describes a
// card, finds it in a frame and draws onto it, with nothing but its own code and OpenCV.
// And a module that cannot be used is answered with null and a line that says why, written
// on the main thread.
#include "ArTestSupport.h"
#include "SyntheticFrames.h"

#include "platform/ar/VisionEngine.h"
#include "platform/core/Log.h"
#include "platform/os/SharedModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace {

using namespace artest;

const plat::ar::VisionEngine* ModuleEngine() {
    return static_cast<const plat::ar::VisionEngine*>(plat::OpenModule(
        GHOSTLINE_AR_MODULE, "ghostline_vision_engine", "AR cards will not be recognised"));
}

TEST(VisionModule, FindsACardAndDrawsOnItWithItsOwnCode) {
    const plat::ar::VisionEngine* vision = ModuleEngine();
    ASSERT_NE(vision, nullptr);
    // Not the engine linked into this test: the module keeps its code to itself.
    EXPECT_NE(vision, plat::ar::GetVisionEngine());

    ASSERT_FALSE(CardPictures().empty());
    const auto& [name, card] = *CardPictures().begin();
    auto tracker = vision->MakeTracker({});
    ASSERT_TRUE(tracker->AddTarget(name, card, "", 1));
    tracker->TargetsDone();
    EXPECT_EQ(tracker->TargetNames(), std::vector<std::string>{name});

    SyntheticFrame shot = Shoot(card, CardShot{.tiltDegrees = 20, .size = 0.6, .seed = 3});
    auto found = tracker->Detect(shot.image);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, name);
    EXPECT_LT(CornerError(found[0].corners, shot.corners), 6.0);

    // A white picture over the found card: its middle turns white, a corner of the frame
    // far from the card stays as it was.
    plat::Image frame = shot.image;
    vision->DrawOnCard(frame, plat::Image::Filled(64, 64, 255, 255, 255), found[0].corners);
    const plat::ar::Point2 mid = found[0].Map(card.width / 2.0f, card.height / 2.0f);
    const uint8_t* p = frame.Pixel(int(mid.x), int(mid.y));
    EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255);
    EXPECT_EQ(std::memcmp(frame.Pixel(0, 0), shot.image.Pixel(0, 0), 4), 0);
}

TEST(VisionModule, AModuleThatCannotBeUsedIsAnsweredWithNullAndItsReason) {
    struct Case {
        const char* file;
        const char* symbol;
        const char* line;
    } cases[] = {
        {"libghostline-none.so", "ghostline_vision_engine",
         "module libghostline-none.so cannot be loaded ("},
        {GHOSTLINE_AR_MODULE, "ghostline_video_engine", "has no entry ghostline_video_engine"},
    };
    for (const auto& c : cases) {
        plat::LogCapture log;
        EXPECT_EQ(plat::OpenModule(c.file, c.symbol, "AR cards will not be recognised"), nullptr)
            << c.file;
        EXPECT_TRUE(log.Contains(c.line)) << c.file;
        EXPECT_TRUE(log.Contains("AR cards will not be recognised")) << c.file;
    }

    // A module from another build refuses the host rather than misreading it.
    void* handle = dlopen(GHOSTLINE_AR_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<plat::ModuleEntry>(dlsym(handle, "ghostline_vision_engine"));
    ASSERT_NE(entry, nullptr);
    plat::ModuleHost older = plat::ProgramModuleHost();
    older.version = plat::ModuleHost::kVersion - 1;
    EXPECT_EQ(entry(&older), nullptr);
    EXPECT_NE(entry(&plat::ProgramModuleHost()), nullptr);
}

TEST(VisionModule, OpenedOffTheMainThreadItsLinesWaitForTheMainThread) {
    plat::LogCapture log;
    EXPECT_EQ(plat::OpenModule("libghostline-none.so", "ghostline_vision_engine", "nothing",
                               /*deferLog=*/true),
              nullptr);
    EXPECT_TRUE(log.Lines().empty());
    plat::WriteDeferredModuleLines();
    EXPECT_TRUE(log.Contains("module libghostline-none.so cannot be loaded ("));
    plat::WriteDeferredModuleLines();
    EXPECT_EQ(log.Lines().size(), 1u);
}

} // namespace
