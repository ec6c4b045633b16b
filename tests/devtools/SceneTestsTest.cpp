// The developer scene's small tests: the patch pasted into the template's window, and the
// subtitle example starting its displayer.
#include "devtools/SceneTests.h"

#include "media/SubtitleDisplayer.h"
#include "media/TextAsset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace ghostline {
namespace {

// The tests run two small developer components without the full scene. ApplyPatchTest receives a
// template and a patch as in-memory images, and single pixels of the result show which of the two
// is visible there. Example is only placed in an engine beside a prepared SubtitleDisplayer, and
// stepping the engine must make the subtitles start.
TEST(ApplyPatchTest, ThePatchShowsThroughTheTemplatesWindowOnly) {
    plat::Engine engine;
    auto& test = engine.CreateObject("test").AddComponent<ApplyPatchTest>();
    // A template: white, with a black window where the face goes.
    test.baseTex = plat::Image::Filled(460, 700, 255, 255, 255);
    // The window spans x 100 to 359 and y 250 to 449, so the pixel read later at (230, 350) is its
    // centre and (20, 20) lies well outside.
    for (int y = 250; y < 450; ++y)
        for (int x = 100; x < 360; ++x) {
            uint8_t* p = test.baseTex.Pixel(x, y);
            // Only the three colour bytes change; any further channel keeps the value Filled gave
            // it.
            p[0] = p[1] = p[2] = 0;
        }
    test.patch = plat::Image::Filled(600, 400, 200, 30, 30); // landscape: not turned
    test.ApplyPatch();
    ASSERT_TRUE(test.targetTex.has_value());
    EXPECT_EQ(test.targetTex->width, 460);
    EXPECT_EQ(test.targetTex->height, 700);
    const uint8_t* inWindow = test.targetTex->Pixel(230, 350);
    EXPECT_EQ(inWindow[0], 200);
    EXPECT_EQ(inWindow[1], 30);
    const uint8_t* outside = test.targetTex->Pixel(20, 20);
    EXPECT_EQ(outside[0], 255);
    EXPECT_EQ(outside[1], 255);
}

TEST(ExampleTest, TheFirstDisplayerShowsItsFileFromTheStart) {
    // The content folder is set before the load because the subtitle path is relative.
    plat::Paths::SetContentDir(GHOSTLINE_SOURCE_DIR "/content");
    std::optional<TextAsset> file = TextAsset::Load("Subtitles/Memory01_en", ".srt");
    ASSERT_TRUE(file.has_value());
    plat::Engine engine;
    plat::ui::Node root{"root"};
    auto& displayer = engine.CreateObject("subtitles").AddComponent<SubtitleDisplayer>();
    // The displayer holds a pointer into the optional, which is declared before the engine and
    // therefore outlives it.
    displayer.Subtitle = &*file;
    displayer.Text = &root.CreateChild("a").AddWidget<plat::ui::Text>("", 20);
    displayer.Text2 = &root.CreateChild("b").AddWidget<plat::ui::Text>("", 20);
    engine.CreateObject("example").AddComponent<Example>();
    // Allows at most 200 steps of 0.05 s, 10 s of engine time, and leaves as soon as a subtitle is
    // shown.
    for (int i = 0; i < 200 && !displayer.Shown(); ++i)
        engine.Step(0.05);
    ASSERT_NE(displayer.Shown(), nullptr) << "the example never started the display";
}

} // namespace
} // namespace ghostline
