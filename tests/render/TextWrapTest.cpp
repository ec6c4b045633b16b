// Line breaking and sizing with fixed metrics (wide characters one em, others half an em), so
// every break position is known exactly; then the same rules with the real CJK font.
#include "platform/render/text/TextEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::FontSet;
using plat::TextAlign;
using plat::TextEngine;
using plat::TextStyle;

TextStyle Style20() {
    TextStyle s;
    s.fontSize = 20; // CJK 20 wide, Latin 10 wide with the fallback metrics
    return s;
}

// Collects the lines as strings. Pass the text the layout was made from, since LineText cuts each
// line out of it.
std::vector<std::string> Lines(const plat::TextLayout& layout, const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < layout.LineCount(); ++i)
        out.push_back(layout.LineText(text, i));
    return out;
}

struct WrapCase {
    // Becomes part of the test's name through the generator at the end of the instantiation, so
    // GoogleTest needs it unique and made of letters, digits or underscores.
    const char* name;
    std::string text;
    float width;
    std::vector<std::string> lines;
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, BreaksWhereTheRulesAllow) {
    const WrapCase& c = GetParam();
    TextEngine engine(FontSet::Fallback());
    auto layout = engine.Layout(c.text, Style20(), c.width);
    EXPECT_EQ(Lines(*layout, c.text), c.lines);
    // The width leaves out spaces at a line's end: "ab     " would be 70 wide in the box of 40,
    // yet it passes because ab alone is 20.
    for (const auto& line : layout->lines)
        EXPECT_LE(line.width, c.width + 0.01f) << "a line is wider than the box";
}

// At 20 a wide character and 10 a Latin one, each box forces a particular break. 一二三四 fills 80
// exactly, but the comma may not start a line, so 四 goes down with it. 「 would still fit after
// 一二三, but it may not end a line. In 我love你 the word with either neighbour needs 60 of the 50
// there are, so it stands alone. A word longer than the box is cut wherever the box is full: 5, 5
// and 2 letters.
INSTANTIATE_TEST_SUITE_P(
    Text, WrapTest,
    ::testing::Values(
        WrapCase{"CjkBetweenCharacters", "一二三四五六七八九十", 100, {"一二三四五", "六七八九十"}},
        WrapCase{"LatinAtSpaces", "hello world foo", 120, {"hello world ", "foo"}},
        WrapCase{"SpacesDoNotOverflow", "ab     cd", 40, {"ab     ", "cd"}},
        WrapCase{"ExplicitBreaks", "ab\ncd\n\nef", 1000, {"ab", "cd", "", "ef"}},
        WrapCase{"TrailingLineFeedEndsInEmptyLine", "ab\n", 1000, {"ab", ""}},
        WrapCase{"TwoTrailingLineFeeds", "ab\n\n", 1000, {"ab", "", ""}},
        WrapCase{
            "ClosingPunctuationStaysWithItsCharacter", "一二三四，五", 80, {"一二三", "四，五"}},
        WrapCase{"OpeningQuoteStaysWithWhatFollows", "一二三「四五」", 80, {"一二三", "「四五」"}},
        WrapCase{"LongWordBrokenBetweenCharacters", "abcdefghijkl", 50, {"abcde", "fghij", "kl"}},
        WrapCase{"LatinAndCjkBreakAtTheirBoundary", "我love你", 50, {"我", "love", "你"}},
        WrapCase{"WrapAfterExplicitBreak", "一二三\n四五六七八", 60, {"一二三", "四五六", "七八"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, UnboundedWidthBreaksOnlyAtLineFeeds) {
    TextEngine engine(FontSet::Fallback());
    const std::string text = "一二三四五六七八九十 and a rather long Latin tail\nsecond";
    auto layout = engine.Layout(text, Style20());
    EXPECT_EQ(
        Lines(*layout, text),
        (std::vector<std::string>{"一二三四五六七八九十 and a rather long Latin tail", "second"}));
}

// Six characters need 120 and the box has 40, yet with wrap off the line runs past the edge
// instead of breaking.
TEST(TextLayout, WrapOffKeepsLinesWhole) {
    TextEngine engine(FontSet::Fallback());
    TextStyle style = Style20();
    style.wrap = false;
    auto layout = engine.Layout("一二三四五六", style, 40);
    EXPECT_EQ(layout->LineCount(), 1u);
}

// Empty text is a case of its own: it has no line at all, whereas a text ending in a line feed
// gets an empty last line that takes up height.
TEST(TextLayout, EmptyTextHasNoLinesAndNoHeight) {
    TextEngine engine(FontSet::Fallback());
    auto layout = engine.Layout("", Style20(), 100);
    EXPECT_EQ(layout->LineCount(), 0u);
    EXPECT_EQ(layout->PreferredSize().y, 0.f);
}

TEST(TextLayout, PreferredHeightGrowsOneLineAtATime) {
    TextEngine engine(FontSet::Fallback());
    const TextStyle style = Style20();
    const float line = engine.LineHeight(style);
    ASSERT_GT(line, 0.f);
    std::string text;
    float previous = 0;
    for (int chars = 1; chars <= 25; ++chars) {
        text += "字";
        float h = engine.PreferredHeight(text, style, 100); // five per line
        // Rounds up to whole lines of five: 5 characters give 9 / 5 = 1, and 6 give 10 / 5 = 2.
        int lines = (chars + 4) / 5;
        EXPECT_FLOAT_EQ(h, lines * line) << chars << " characters";
        EXPECT_GE(h, previous);
        previous = h;
    }
    // A trailing line feed is one more line, which is why bubbles strip them.
    EXPECT_FLOAT_EQ(engine.PreferredHeight("字\n", style, 100), 2 * line);
}

// The middle line decides: 一二三 takes 60, against 20 for ab and 10 for c.
TEST(TextLayout, PreferredWidthIsTheWidestLine) {
    TextEngine engine(FontSet::Fallback());
    auto size = engine.PreferredSize("ab\n一二三\nc", Style20());
    EXPECT_FLOAT_EQ(size.x, 60);
}

// The text is 40 wide in a box of 100, so 60 is left over: none of it goes before the line at the
// left, half in the centre and all of it at the right.
TEST(TextLayout, AlignmentMovesLinesInsideTheBox) {
    TextEngine engine(FontSet::Fallback());
    struct Case {
        TextAlign align;
        float x;
    } cases[] = {{TextAlign::Left, 0}, {TextAlign::Center, 30}, {TextAlign::Right, 60}};
    for (const Case& c : cases) {
        TextStyle style = Style20();
        style.align = c.align;
        auto layout = engine.Layout("一二", style, 100);
        ASSERT_EQ(layout->LineCount(), 1u);
        EXPECT_FLOAT_EQ(layout->lines[0].x, c.x);
        // Glyph positions already include the alignment, so drawing code must not add the line's x
        // to them again.
        EXPECT_FLOAT_EQ(layout->glyphs[1].x, c.x + 20);
    }
}

TEST(TextLayout, LineSpacingScalesTheLineDistance) {
    TextEngine engine(FontSet::Fallback());
    TextStyle single = Style20(), doubled = Style20();
    doubled.lineSpacing = 2;
    auto a = engine.Layout("a\nb", single);
    auto b = engine.Layout("a\nb", doubled);
    EXPECT_FLOAT_EQ(b->lines[1].top, 2 * a->lines[1].top);
}

TEST(TextLayout, PixelScaleKeepsLogicalSizes) {
    TextEngine engine(FontSet::Fallback());
    TextStyle hiDpi = Style20();
    hiDpi.pixelScale = 2;
    auto a = engine.Layout("一二三", Style20());
    auto b = engine.Layout("一二三", hiDpi);
    EXPECT_FLOAT_EQ(a->contentWidth, b->contentWidth);
    // The font is asked for at 20 * 2 = 40 pixels while the layout above stays in logical units,
    // so a sharper screen does not change where lines break.
    EXPECT_EQ(b->glyphs[0].font.pixelSize, 40);
}

TEST(TextLayout, RichSpansColourAndStyleTheirGlyphs) {
    TextEngine engine(FontSet::Fallback());
    auto rich = plat::RichText::Parse("a<color=#FF0000>b<i>c</i></color>d");
    auto layout = engine.Layout(rich, Style20());
    // Tags take no glyph, so the indices 0 to 3 are a, b, c and d. The colour covers b and c, the
    // nested italic just c, and d falls back to the style's own colour.
    ASSERT_EQ(layout->glyphs.size(), 4u);
    const plat::Colour red{1, 0, 0, 1};
    EXPECT_EQ(layout->glyphs[0].colour, Style20().colour);
    EXPECT_EQ(layout->glyphs[1].colour, red);
    EXPECT_EQ(layout->glyphs[2].colour, red);
    EXPECT_TRUE(layout->glyphs[2].font.italic);
    EXPECT_FALSE(layout->glyphs[1].font.italic);
    EXPECT_EQ(layout->glyphs[3].colour, Style20().colour);
}

// The same rules with the game's font: CJK characters are all there and lines fit the box.
TEST(TextLayoutRealFont, ChineseWrapsWithinTheWidthAndHasItsGlyphs) {
    TextEngine& engine = TextEngine::Shared();
    // Stops here if the font is absent: the fallback metrics would make the checks below say
    // nothing about real glyphs.
    ASSERT_TRUE(engine.Fonts() && !engine.Fonts()->IsFallback())
        << "Noto Sans CJK TC not found (fonts-noto-cjk)";
    EXPECT_EQ(engine.Fonts()->Source().family, "Noto Sans CJK TC");
    TextStyle style;
    style.fontSize = 24;
    const std::string text = "今天放學後，我們在圖書館門口見面吧。記得帶上那本舊日記，裡面有線索。";
    auto layout = engine.Layout(text, style, 200);
    EXPECT_GT(layout->LineCount(), 2u);
    for (const auto& line : layout->lines)
        EXPECT_LE(line.width, 200.01f);
    for (const auto& g : layout->glyphs)
        EXPECT_FALSE(g.missing) << std::hex << uint32_t(g.codepoint);
    // No line starts with a comma or a full stop.
    for (size_t i = 1; i < layout->LineCount(); ++i) {
        std::string line = layout->LineText(text, i);
        // rfind with position 0 looks at the very start of the line, so a result of 0 means the
        // line begins with that mark. The first line is left out because no break comes before it.
        EXPECT_NE(line.rfind("，", 0), 0u) << line;
        EXPECT_NE(line.rfind("。", 0), 0u) << line;
    }
    // One line height for each line, the last one included.
    EXPECT_FLOAT_EQ(layout->height, (layout->LineCount() - 1) * engine.LineHeight(style) +
                                        engine.LineHeight(style));
}

TEST(TextLayoutRealFont, MissingCharactersAreMarked) {
    TextStyle style;
    // A Thai letter, which the CJK font lacks. It still gets a glyph, so the count matches the
    // characters and the mark tells them apart.
    auto layout = TextEngine::Shared().Layout("中\u0E01", style);
    ASSERT_EQ(layout->glyphs.size(), 2u);
    EXPECT_FALSE(layout->glyphs[0].missing);
    EXPECT_TRUE(layout->glyphs[1].missing);
}

} // namespace

namespace {

// Carets and taps for input fields: "ab" then "一二" on a second line, at 10 and 20 wide.
TEST(TextCaret, StandsBeforeTheCharacterAtAnOffsetAndTapsFindTheNearestGap) {
    TextEngine engine(FontSet::Fallback());
    const std::string text = "ab\n一二"; // bytes: a0 b1 \n2 一3 二6, end 9
    auto layout = engine.Layout(text, Style20());
    const float second = layout->lines[1].top;
    // Offset 2, before the line feed, stands at the end of the first line; offset 3, just after
    // it, starts the second. An offset past the end, such as 100, is held to the end of the text.
    struct CaretCase {
        size_t offset;
        float x;
        size_t line;
    } carets[] = {{0, 0, 0},  {1, 10, 0}, {2, 20, 0},  {3, 0, 1},
                  {6, 20, 1}, {9, 40, 1}, {100, 40, 1}};
    for (const CaretCase& c : carets) {
        plat::Caret caret = plat::CaretAt(*layout, c.offset);
        EXPECT_FLOAT_EQ(caret.x, c.x) << c.offset;
        EXPECT_EQ(caret.line, c.line) << c.offset;
    }
    // A tap goes to the nearer side of the character under it: a is 10 wide, so 4 gives offset 0
    // and 6 gives 1, while 一 is 20 wide and switches at 10. Right of a line the answer stays
    // before its line feed. Above the text the first line answers, and below it the last.
    struct TapCase {
        plat::Vec2 point;
        size_t offset;
    } taps[] = {
        {{4, 5}, 0},
        {{6, 5}, 1},
        {{100, 5}, 2}, // after "ab"
        {{9, second + 5}, 3},
        {{11, second + 5}, 6},
        {{35, second + 5}, 9},
        {{11, -50}, 1},
        {{11, second + 500}, 6},
    };
    for (const TapCase& t : taps)
        EXPECT_EQ(plat::ByteOffsetAt(*layout, t.point), t.offset) << t.point.x << "," << t.point.y;
    // With no lines to search, the answer is the start of the text.
    EXPECT_EQ(plat::ByteOffsetAt(*engine.Layout("", Style20()), {5, 5}), 0u);
}

} // namespace
