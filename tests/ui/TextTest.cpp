#include "UiFixture.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tween.h"

namespace plat::ui::test {

TEST_F(UiTest, TextFindsItsLinkUnderThePointer) {
    Node& n = Root().CreateChild("msg");
    n.Place({0, 1}, {0, 0}, {600, 200});
    n.SetPivot({0, 1});
    auto& t = n.AddWidget<Text>("<link=https://example.com>點這裡</link> then more text", 40);
    canvas->EnsureLayout();
    Rect r = n.WorldRect();
    auto link = t.LinkAt({r.x + 10, r.YMax() - 20}); // inside the first glyph
    ASSERT_TRUE(link);
    EXPECT_EQ(*link, "https://example.com");
    EXPECT_FALSE(t.LinkAt({r.x + 580, r.YMax() - 20})); // past the end of the line
    EXPECT_FALSE(t.LinkAt({r.x + 10, r.y + 5}));        // below the only line
    // With rich text off the markup is shown as it is, and there is no link.
    t.richText = false;
    EXPECT_FALSE(t.LinkAt({r.x + 10, r.YMax() - 20}));
}

TEST_F(UiTest, TextIsMeasuredAgainWhenItChanges) {
    Node& n = Root().CreateChild("msg");
    n.Place({0, 1}, {0, 0}, {600, 200});
    auto& t = n.AddWidget<Text>("一行", 40);
    float one = t.PreferredHeightFor(600);
    t.SetText("一行\n");
    EXPECT_GT(t.PreferredHeightFor(600), one * 1.5f);
    t.SetText("一行");
    EXPECT_FLOAT_EQ(t.PreferredHeightFor(600), one);
}

class Fader : public Component {};

TEST(TweenRoutine, RunsOnTheEngineFramesAndEndsOnTheEndValue) {
    Engine engine;
    Fader& owner = engine.CreateObject("fader").AddComponent<Fader>();
    float value = -1;
    owner.StartRoutine(
        Tweens::Run(Tweens::FloatTo(0, 0.8f, 0.25, Ease::OutSine, [&](float v) { value = v; })));
    for (int i = 0; i < 14; ++i)
        engine.Step(1 / 60.0);
    EXPECT_GT(value, 0.f);
    EXPECT_LT(value, 0.8f);
    engine.Step(1 / 60.0); // 15 frames of 1/60 s = 0.25 s
    EXPECT_EQ(value, 0.8f);
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

} // namespace plat::ui::test
