// The overlay behind a scene switch, headless: up before the switch, over it while the old
// scene goes, gone once the new one is there, and kept for the next switch.
#include "school/LoadingOverlay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"
#include "school/SceneLoading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ghostline;

namespace {

constexpr double kFrame = 1.0 / 32;

struct Switching {
    plat::Engine engine;
    std::vector<std::string> built;
    plat::ui::UIElement* overlay = nullptr;

    Switching() {
        for (const char* name : {"Phone", "School", "LivingRoom"})
            engine.RegisterScene(name, [this, name](plat::Engine& e, plat::Scene&) {
                built.push_back(name);
                e.CreateObject(std::string(name) + " Object");
            });
        engine.LoadScene("Phone");
        engine.Step(kFrame);
        overlay = &LoadingOverlay::Install(engine);
        engine.Step(kFrame);
    }
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame)
            engine.Step(kFrame);
    }
    std::string LoadingText() {
        plat::ui::Node* label = overlay->GetNode().Find("Loading Text");
        return label ? label->GetWidget<plat::ui::Text>()->GetText() : "(no label)";
    }
};

} // namespace

TEST(SchoolLoadingOverlay, CoversTheSwitchAndLeavesOnceTheNewSceneIsThere) {
    Switching s;
    EXPECT_FALSE(s.overlay->GetNode().ActiveInHierarchy());
    SceneAsyncLoader::Instance().LoadScene("School", plat::LoadSceneMode::Single);
    EXPECT_TRUE(s.overlay->GetNode().ActiveInHierarchy());
    EXPECT_TRUE(s.overlay->IsVisible());

    s.Run(1.0); // the show, then most of the loader's wait
    EXPECT_EQ(s.built, (std::vector<std::string>{"Phone"}));
    EXPECT_FALSE(s.overlay->IsAnimating());
    std::string text = s.LoadingText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '.'); // the loading text runs
    // The cover takes the taps and the ring turns.
    auto* cover = s.overlay->GetNode().GetWidget<plat::ui::RawImage>();
    ASSERT_TRUE(cover);
    EXPECT_TRUE(cover->raycastTarget);
    auto* spinner = s.overlay->GetNode().Find("Spinner")->GetWidget<LoadingSpinner>();
    ASSERT_TRUE(spinner);
    EXPECT_GT(spinner->step, 0);

    s.Run(0.5);
    EXPECT_EQ(s.engine.ActiveScene()->Name(), "School");
    EXPECT_FALSE(s.engine.FindObject("Phone Object"));
    s.Run(0.5); // the hide
    EXPECT_FALSE(s.overlay->IsVisible());
    EXPECT_FALSE(s.overlay->GetNode().ActiveInHierarchy());

    // The same overlay serves the next switch.
    EXPECT_EQ(&LoadingOverlay::Install(s.engine), s.overlay);
    SceneAsyncLoader::Instance().LoadScene("Phone", plat::LoadSceneMode::Single);
    EXPECT_TRUE(s.overlay->GetNode().ActiveInHierarchy());
    s.Run(2.0);
    EXPECT_EQ(s.engine.ActiveScene()->Name(), "Phone");
    EXPECT_FALSE(s.overlay->GetNode().ActiveInHierarchy());
}

TEST(SchoolLoadingOverlay, ASecondSwitchDuringTheShowIsTheOneThatLoads) {
    Switching s;
    SceneAsyncLoader::Instance().LoadScene("School", plat::LoadSceneMode::Single);
    s.Run(0.1); // the show is under way
    SceneAsyncLoader::Instance().LoadScene("LivingRoom", plat::LoadSceneMode::Single);
    s.Run(3.0);
    EXPECT_EQ(s.built, (std::vector<std::string>{"Phone", "LivingRoom"}));
    EXPECT_EQ(s.engine.ActiveScene()->Name(), "LivingRoom");
    EXPECT_FALSE(s.overlay->GetNode().ActiveInHierarchy());
}

TEST(SchoolLoadingOverlay, RingLightsOneDotPerStepWithAFadingTail) {
    // On a 64-pixel ring the first dot sits at the top, the second an eighth of a turn on.
    auto alphaAt = [](int step, int x, int y) {
        return int(LoadingSpinner::RingTexture(step, 64)->PixelsForUpload().Pixel(x, y)[3]);
    };
    const int topX = 32, topY = 9, nextX = 48, nextY = 16;
    EXPECT_EQ(alphaAt(0, topX, topY), 255);
    EXPECT_LT(alphaAt(0, nextX, nextY), 80); // the tail's end
    EXPECT_EQ(alphaAt(1, nextX, nextY), 255);
    EXPECT_GT(alphaAt(1, topX, topY), 150); // just behind the lit dot
    EXPECT_LT(alphaAt(1, topX, topY), 255);
    EXPECT_EQ(alphaAt(0, 32, 32), 0); // clear in the middle
}
