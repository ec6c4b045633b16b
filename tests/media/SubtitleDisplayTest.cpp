// The subtitle manager and its two cross-fading lines, driven by the game clock.
#include "MediaFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using mediatest::ScopedLanguage;
using mediatest::SubtitleScene;
using mediatest::TempContent;
using Rows = std::vector<ghostline::SubtitleInfo>;

// The one block begins five seconds in, so the line has to stay empty long after the starting
// fades.
const char* kLate = "1\n00:00:05,000 --> 00:00:06,000\nlate\n\n";
// The two blocks leave a second free between them, from 1 s to 2 s, which the display has to fill
// with an empty line.
const char* kGap = "1\n00:00:00,000 --> 00:00:01,000\nfirst\n\n"
                   "2\n00:00:02,000 --> 00:00:03,000\nsecond\n\n";

TEST(SubtitleDisplayTest, FirstBlockAtFiveSecondsShowsAfterTheTwoStartingFades) {
    TempContent content;
    ScopedLanguage lang("en");
    content.Write("Subtitles/late_en.srt", kLate);
    SubtitleScene scene(Rows{{"late", "late"}});
    scene.manager->PlaySubtitle("late");
    const double started = scene.engine.Time().time;
    // Minus one means not shown yet. If the 200 steps run out, the value stays negative and fails
    // the lower bound below.
    double shownAt = -1;
    for (int i = 0; i < 200 && shownAt < 0; ++i) {
        scene.Step();
        if (scene.Showing() == "late\r\n")
            shownAt = scene.engine.Time().time - started;
        else
            EXPECT_EQ(scene.Showing(), "");
    }
    // 2 x 0.3 s of fades, then 5 s of display clock (within a frame).
    EXPECT_GE(shownAt, 5.6 - 1e-9);
    EXPECT_LE(shownAt, 5.6 + 2 * scene.dt + 1e-9);
}

TEST(SubtitleDisplayTest, GapCrossFadesToAnEmptyLineAndTheEndSwitchesBothOff) {
    TempContent content;
    ScopedLanguage lang("en");
    content.Write("Subtitles/gap_en.srt", kGap);
    SubtitleScene scene(Rows{{"gap", "gap"}});
    scene.manager->PlaySubtitle("gap");
    std::string seen;
    for (int i = 0; i < 200 && scene.manager->IsShowing(); ++i) {
        scene.Step();
        std::string now = scene.Showing();
        // A shown line ends in \r\n, so the last two characters are cut and "first\r\n" becomes
        // "first". An empty display is marked with an underscore.
        std::string mark = now.empty() ? "_" : now.substr(0, now.size() - 2);
        // A mark is added when it differs from the one after the last bar, so a text that stays
        // for many frames is written once. With seen at "|_", another empty frame adds nothing,
        // while "first" makes it "|_|first".
        if (seen.empty() || seen.substr(seen.rfind('|') + 1) != mark)
            seen += "|" + mark;
    }
    // The first underscore is the starting fades, the second the gap from 1 s to 2 s, the third
    // the end of the last block.
    EXPECT_EQ(seen, "|_|first|_|second|_");
    EXPECT_FALSE(scene.manager->IsShowing());
    EXPECT_FALSE(scene.line1->GetNode().ActiveSelf());
    EXPECT_FALSE(scene.line2->GetNode().ActiveSelf());
}

TEST(SubtitleDisplayTest, TheNewLineFadesInWhileTheOldOneFadesOut) {
    TempContent content;
    ScopedLanguage lang("en");
    content.Write("Subtitles/gap_en.srt", kGap);
    SubtitleScene scene(Rows{{"gap", "gap"}});
    scene.manager->PlaySubtitle("gap");
    // Until "first" is fully in.
    for (int i = 0; i < 200 && !(scene.Showing() == "first\r\n" &&
                                 scene.displayer->CurrentLine()->GetColor().a >= 1.f);
         ++i)
        scene.Step();
    // The pointer is kept because CurrentLine moves to the other line at the next change, while
    // the alpha of this one still has to be watched.
    plat::ui::Text* first = scene.displayer->CurrentLine();
    ASSERT_EQ(first->GetColor().a, 1.f);
    // The gap's Blank takes the other line; "first" fades out on its own.
    for (int i = 0; i < 200 && scene.displayer->CurrentLine() == first; ++i)
        scene.Step();
    plat::ui::Text* blank = scene.displayer->CurrentLine();
    ASSERT_NE(blank, first);
    // Two steps are enough to see the fade under way, and ten more have to finish it at exactly 0.
    scene.Step(2);
    EXPECT_LT(first->GetColor().a, 1.f);
    scene.Step(10);
    EXPECT_EQ(first->GetColor().a, 0.f);
}

struct RowCase {
    const char* name;
    std::vector<ghostline::SubtitleInfo> rows;
    const char* key;
    bool plays;
};

class SubtitleRowsTest : public testing::TestWithParam<RowCase> {};

TEST_P(SubtitleRowsTest, OnlyLoadedKeysPlay) {
    const RowCase& c = GetParam();
    TempContent content;
    ScopedLanguage lang("en");
    content.Write("Subtitles/gap_en.srt", kGap);
    content.Write("Subtitles/late_en.srt", kLate);
    // This file exists in zh-TW alone, so with the language at en its row finds nothing to load.
    content.Write("Subtitles/onlyzh_zh-TW.srt", kGap);
    SubtitleScene scene(c.rows);
    scene.manager->PlaySubtitle(c.key);
    // No step is run first: PlaySubtitle has to settle at once whether the key can be shown.
    EXPECT_EQ(scene.manager->IsShowing(), c.plays);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SubtitleRowsTest,
    testing::Values(RowCase{"known_key", {{"a", "gap"}}, "a", true},
                    RowCase{"unknown_key", {{"a", "gap"}}, "b", false},
                    RowCase{"missing_file", {{"a", "nosuchfile"}}, "a", false},
                    RowCase{"other_language_only", {{"a", "onlyzh"}}, "a", false},
                    RowCase{"no_rows", {}, "a", false}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST(SubtitleDisplayTest, SecondRowWithTheSameKeyIsSkipped) {
    TempContent content;
    ScopedLanguage lang("en");
    content.Write("Subtitles/gap_en.srt", kGap);
    content.Write("Subtitles/late_en.srt", kLate);
    SubtitleScene scene(Rows{{"a", "gap"}, {"a", "late"}});
    ASSERT_NE(scene.manager->File("a"), nullptr);
    // The name tells which row won. Had the second replaced the first, it would be
    // Subtitles/late_en.
    EXPECT_EQ(scene.manager->File("a")->name, "Subtitles/gap_en");
}

TEST(SubtitleDisplayTest, LanguageChosenLaterChangesNothingUntilTheManagerIsMadeAgain) {
    TempContent content;
    content.Write("Subtitles/m_en.srt", "1\n00:00:00,000 --> 00:00:01,000\nhello\n\n");
    content.Write("Subtitles/m_zh-TW.srt", "1\n00:00:00,000 --> 00:00:01,000\n你好\n\n");
    ScopedLanguage lang("en");
    // Held by pointer so that the first manager can be destroyed before the second scene is built.
    auto scene = std::make_unique<SubtitleScene>(Rows{{"m", "m"}});
    plat::Localization::Shared().SetCurrentLanguage("zh-TW");
    EXPECT_EQ(scene->manager->File("m")->name, "Subtitles/m_en");
    scene.reset();
    SubtitleScene again(Rows{{"m", "m"}});
    EXPECT_EQ(again.manager->File("m")->name, "Subtitles/m_zh-TW");
}

TEST(SubtitleDisplayTest, StopSwitchesBothLinesOffAtOnceAndPlayRestarts) {
    TempContent content;
    ScopedLanguage lang("en");
    content.Write("Subtitles/gap_en.srt", kGap);
    SubtitleScene scene(Rows{{"gap", "gap"}});
    scene.manager->PlaySubtitle("gap");
    scene.Step(20);
    ASSERT_EQ(scene.Showing(), "first\r\n");
    scene.manager->StopSubtitle();
    // No step runs between the stop and these checks, so a stop that faded out or waited for the
    // next frame would fail.
    EXPECT_FALSE(scene.manager->IsShowing());
    EXPECT_FALSE(scene.line1->GetNode().ActiveSelf());
    EXPECT_FALSE(scene.line2->GetNode().ActiveSelf());
    scene.Step(5);
    EXPECT_EQ(scene.Showing(), "");
    // Starting again begins from the first block, after the two fades.
    scene.manager->PlaySubtitle("gap");
    // This is still inside the 0.6 s of fades, so text left over from the first run would show up
    // here.
    scene.Step(2);
    EXPECT_EQ(scene.Showing(), "");
    scene.Step(20);
    EXPECT_EQ(scene.Showing(), "first\r\n");
}

} // namespace
