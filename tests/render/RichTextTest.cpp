/*
 * Checks the path from markup to tappable links. Parsing strips the known tags and leaves plain
 * text with spans over it; the layout then turns link spans into boxes around their glyphs, and
 * the hit test looks a point up in those boxes. The link tests use the fallback metrics, so the
 * boxes have exact positions.
 */
#include "platform/render/text/RichText.h"
#include "platform/render/text/TextEngine.h"

#include <gtest/gtest.h>

namespace {

using plat::Colour;
using plat::RichText;

TEST(RichText, ParsesTagsIntoSpansOverThePlainText) {
    RichText r = RichText::Parse(
        "看<color=#00FF00>綠色</color>和<b><i>粗斜</i></b><link=\"u1\">連結</link>");
    EXPECT_EQ(r.text, "看綠色和粗斜連結");
    // Each tag pair makes its own span, so the nested b and i give two spans over the same
    // characters, the outer one first.
    ASSERT_EQ(r.spans.size(), 4u);
    // Offsets count UTF-8 bytes, not characters: 看 takes 3 bytes and 綠色 takes 6, so this span runs
    // from 3 to 9.
    EXPECT_EQ(r.text.substr(r.spans[0].begin, r.spans[0].end - r.spans[0].begin), "綠色");
    EXPECT_EQ(r.spans[0].colour, (Colour{0, 1, 0, 1}));
    EXPECT_TRUE(r.spans[1].bold);
    EXPECT_TRUE(r.spans[2].italic);
    EXPECT_EQ(r.spans[3].link, "u1");
    EXPECT_EQ(r.FirstColour(), (Colour{0, 1, 0, 1}));
}

TEST(RichText, LeavesWhatItDoesNotKnowAsText) {
    // A closing tag without its opener stays as text, and a colour that cannot be parsed keeps
    // both of its tags. A known tag left open reaches to the end of the text and still counts as a
    // span; a pair around nothing vanishes without one.
    struct Case {
        const char* markup;
        const char* text;
        size_t spans;
    } cases[] = {
        {"a < b and c > d", "a < b and c > d", 0},
        {"<u>under</u>", "<u>under</u>", 0},
        {"x</b>y", "x</b>y", 0},
        {"<color=notacolour>z</color>", "<color=notacolour>z</color>", 0},
        {"<color=red>open to the end", "open to the end", 1},
        {"<b></b>empty", "empty", 0},
        {"1 <", "1 <", 0},
    };
    for (const Case& c : cases) {
        RichText r = RichText::Parse(c.markup);
        EXPECT_EQ(r.text, c.text) << c.markup;
        EXPECT_EQ(r.spans.size(), c.spans) << c.markup;
    }
}

TEST(RichText, ColoursByHexAndName) {
    // Eight digits end in the alpha: hex 80 is 128.
    EXPECT_EQ(plat::ParseColour("#FF000080"), (Colour::Rgba8(255, 0, 0, 128)));
    EXPECT_EQ(plat::ParseColour("red"), (Colour{1, 0, 0, 1}));
    EXPECT_EQ(plat::ParseColour("#12345"), std::nullopt);
    EXPECT_EQ(plat::ParseColour("#GG0000"), std::nullopt);
}

TEST(RichText, NoColourSpanMeansNoFirstColour) {
    EXPECT_EQ(RichText::Parse("<b>x</b>").FirstColour(), std::nullopt);
}

// Links: the boxes follow the glyphs, across line breaks, and nothing else answers.
TEST(LinkHitTest, FindsTheLinkUnderThePointOnEveryLineItSpans) {
    plat::TextEngine engine(plat::FontSet::Fallback());
    plat::TextStyle style;
    style.fontSize = 20;
    // 一二三 then a link of six characters over a 100-wide box: the link runs over two lines.
    RichText rich = RichText::Parse("一二三<link=clue>四五六七八九</link>十");
    auto layout = engine.Layout(rich, style, 100);
    ASSERT_EQ(layout->links.size(), 1u);
    const auto& boxes = layout->links[0].boxes;
    ASSERT_EQ(boxes.size(), 2u);
    // Three characters of 20 put the link at 60, which leaves 40 for 四五; the other four, 六七八九,
    // start the next line at 0 and take 80.
    EXPECT_FLOAT_EQ(boxes[0].x, 60);
    EXPECT_FLOAT_EQ(boxes[0].w, 40);
    EXPECT_FLOAT_EQ(boxes[1].x, 0);
    EXPECT_FLOAT_EQ(boxes[1].w, 80);
    float line = layout->lines[1].top;
    // Points above the text or to the right of it find nothing: the hit test does not snap to the
    // nearest box.
    struct Probe {
        plat::Vec2 point;
        std::optional<std::string> link;
    } probes[] = {
        {{70, 5}, "clue"},                                        // 四 on the first line
        {{50, 5}, std::nullopt},                                  // 三, before the link
        {{10, line + 5}, "clue"}, {{85, line + 5}, std::nullopt}, // 十, after it
        {{70, -1}, std::nullopt}, {{500, 5}, std::nullopt},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(plat::HitTestLink(*layout, p.point), p.link) << p.point.x << "," << p.point.y;
}

TEST(LinkHitTest, TwoLinksAnswerTheirOwnIds) {
    plat::TextEngine engine(plat::FontSet::Fallback());
    plat::TextStyle style;
    style.fontSize = 20;
    // With no width given this is one line: 一 covers 0 to 20, 二 20 to 40 and 三 40 to 60, and each
    // probe falls inside one of them.
    auto layout = engine.Layout(RichText::Parse("<link=a>一</link>二<link=b>三</link>"), style);
    EXPECT_EQ(plat::HitTestLink(*layout, {5, 5}), "a");
    EXPECT_EQ(plat::HitTestLink(*layout, {25, 5}), std::nullopt);
    EXPECT_EQ(plat::HitTestLink(*layout, {45, 5}), "b");
}

} // namespace
