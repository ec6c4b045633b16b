// A frame with nothing changed on screen must not touch the heap: every open page draws its
// texts again each frame. The binary counts operator new calls while a test watches
// (tests/support/HeapCounter.cpp).
#include "platform/render/HeadlessRenderer.h"
#include "platform/render/text/TextEngine.h"
#include "tests/support/HeapCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::FontSet;
using plat::RichText;
using plat::TextEngine;
using plat::TextStyle;

struct HeapWatch {
    HeapWatch() { HeapCountStart(); }
    ~HeapWatch() { HeapCountStop(); }
    long Calls() const { return HeapCalls(); }
};

TEST(SteadyFrameAllocation, LayoutCacheHitsDoNotAllocateAndStillTellTextsApart) {
    TextEngine engine(FontSet::Fallback());
    TextStyle style;
    // Longer than a string's own storage, with spans (links and colours are copied into a key).
    RichText marked =
        RichText::Parse("她上個月放學後留在<b>舊校舍</b>，<link=\"bell\">鐘聲</link>");
    RichText plain = RichText(marked.text); // the same characters without the spans
    auto first = engine.Layout(marked, style, 200);
    auto second = engine.Layout(plain, style, 200);
    ASSERT_NE(first.get(), second.get());

    std::shared_ptr<const plat::TextLayout> again, againPlain;
    long calls;
    {
        HeapWatch watch;
        again = engine.Layout(marked, style, 200);
        againPlain = engine.Layout(plain, style, 200);
        calls = watch.Calls();
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(again.get(), first.get());
    EXPECT_EQ(againPlain.get(), second.get());
    EXPECT_EQ(engine.Stats().layoutsComputed, 2u);
}

TEST(SteadyFrameAllocation, HeadlessFrameRecordsTheSameTextsWithoutAllocating) {
    TextEngine engine(FontSet::Fallback());
    TextStyle style;
    // Short texts between long ones: a short one must not take a long one's buffer.
    const char* texts[] = {"00:04",
                           "雨",
                           "嗨，你是今天轉來的新同學吧？ (1)",
                           "OK",
                           "She stayed after school\nin the old building",
                           "雨晴",
                           "晚上如果聽到鐘聲，別回頭看。晚上如果聽到鐘聲，別回頭看。"};
    std::vector<std::shared_ptr<const plat::TextLayout>> layouts;
    for (const char* t : texts)
        layouts.push_back(engine.Layout(t, style, plat::kUnboundedWidth));

    plat::HeadlessRenderer r;
    auto frame = [&] {
        r.BeginFrame(plat::Colour{0, 0, 0, 1});
        for (const auto& l : layouts)
            r.DrawText(*l, plat::Vec2{0, 0});
        r.EndFrame();
    };
    frame(); // the first frame sizes its buffers
    for (int i = 0; i < 3; ++i) {
        HeapWatch watch;
        frame();
        long calls = watch.Calls();
        EXPECT_EQ(calls, 0) << "frame " << i;
    }
    const auto& commands = *r.RecordedCommands();
    ASSERT_EQ(commands.size(), std::size(texts));
    for (size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(commands[i].text, texts[i]);

    // Other texts after the steady frames are still recorded as they are.
    layouts = {engine.Layout("新的一行，比之前的都長得多，長得多，長得多。", style),
               engine.Layout("x", style)};
    frame();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].text, "新的一行，比之前的都長得多，長得多，長得多。");
    EXPECT_EQ(commands[1].text, "x");
}

} // namespace
