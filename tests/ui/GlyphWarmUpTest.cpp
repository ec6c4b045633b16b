/*
 * Checks that the canvas prepares queued characters in small batches, one batch for each drawn
 * frame, and queues a character once per text style. A recording renderer collects what each frame
 * asks for, and Frame() returns just that frame's share. A plain headless renderer serves as the
 * opposite case, in which the queue must stay as it was.
 */
#include "UiFixture.h"

#include "platform/ui/Text.h"

namespace plat::ui::test {

namespace {

// Records the characters it is asked to make ready.
class PreparingRenderer : public HeadlessRenderer {
public:
    PreparingRenderer() : HeadlessRenderer(plat::Vec2{720, 1280}) {}
    bool PreparesText() const override { return true; }
    void PrepareText(const TextLayout& layout) override {
        for (const LaidGlyph& g : layout.glyphs)
            if (g.visible)
                prepared += g.codepoint;
    }
    std::u32string prepared;
};

} // namespace

class GlyphWarmUpTest : public UiTest {
protected:
    Text& like = Root().CreateChild("like").AddWidget<Text>("", 30);

    std::u32string Frame(Renderer& r) {
        // The cast gives null for a renderer that does not record; the frame is then still drawn,
        // but the result is empty.
        PreparingRenderer* p = dynamic_cast<PreparingRenderer*>(&r);
        if (p)
            p->prepared.clear();
        r.BeginFrame(plat::Colour{});
        canvas->Draw(r);
        r.EndFrame();
        return p ? p->prepared : std::u32string();
    }
};

TEST_F(GlyphWarmUpTest, CharactersAreMadeReadyAFewAFrameAndOnlyOnce) {
    canvas->glyphWarmUpPerFrame = 4;
    canvas->WarmUpGlyphs(like, "你好你好嗎？ ab\nc");
    EXPECT_EQ(canvas->PendingWarmUpGlyphs(), 7u); // blanks and repeats left out
    PreparingRenderer r;
    // Seven characters at four a frame make batches of four and three, in the order of the text.
    EXPECT_EQ(Frame(r), U"你好嗎？");
    EXPECT_EQ(Frame(r), U"abc");
    EXPECT_EQ(canvas->PendingWarmUpGlyphs(), 0u);
    EXPECT_EQ(Frame(r), U"");
    // Characters already made ready are not queued again in the same style, only in another.
    canvas->WarmUpGlyphs(like, "好嗎d");
    // Only "d" is new; the other two were prepared at size 30.
    EXPECT_EQ(canvas->PendingWarmUpGlyphs(), 1u);
    like.fontSize = 40;
    canvas->WarmUpGlyphs(like, "好嗎");
    // The new font size makes both characters count again: the waiting "d" plus two is three,
    // which fits in one frame.
    EXPECT_EQ(canvas->PendingWarmUpGlyphs(), 3u);
    EXPECT_EQ(Frame(r), U"d好嗎");
}

TEST_F(GlyphWarmUpTest, ARendererThatDrawsGlyphsAsItGoesLeavesTheQueueAlone) {
    canvas->WarmUpGlyphs(like, "你好");
    HeadlessRenderer plain(plat::Vec2{720, 1280});
    Frame(plain);
    EXPECT_EQ(canvas->PendingWarmUpGlyphs(), 2u);
    PreparingRenderer r;
    EXPECT_EQ(Frame(r), U"你好");
}

} // namespace plat::ui::test
