// The SubRip reader on well-formed and broken files, and the block it hands out over time.
#include "media/SRTParser.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ghostline {
namespace {

// Checks the subtitle reader in two stages. A table of files goes through Parse and is compared
// block by block with the expected index, times and text; then hand-built parsers are asked for
// the block at given times. A parser uses up its blocks as time passes, so the times put to one
// parser have to rise. The last test reads the game's own files through the same Load path.
struct Expected {
    int index;
    double from;
    double to;
    std::string text;
};

// One file and the blocks it should give. The name becomes part of the test's name, so it must be
// unique and use only letters, digits and underscores.
struct ParseCase {
    const char* name;
    std::string file;
    std::vector<Expected> blocks;
};

// Found by GoogleTest through the argument's namespace; it prints the name in place of the whole
// struct, whose file text may hold unprintable bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class SRTParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(SRTParseTest, ReadsTheBlocks) {
    const ParseCase& c = GetParam();
    std::vector<SubtitleBlockPtr> blocks = SRTParser::Parse(c.file);
    // Stops the test on a wrong count, since the loop indexes both lists together.
    ASSERT_EQ(blocks.size(), c.blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blocks[i]->Index(), c.blocks[i].index);
        EXPECT_NEAR(blocks[i]->From(), c.blocks[i].from, 1e-9);
        EXPECT_NEAR(blocks[i]->To(), c.blocks[i].to, 1e-9);
        EXPECT_NEAR(blocks[i]->Length(), c.blocks[i].to - c.blocks[i].from, 1e-9);
        EXPECT_EQ(blocks[i]->Text(), c.blocks[i].text);
    }
}

const std::string kTwo = "1\n00:00:01,000 --> 00:00:02,500\nHello\n\n"
                         "2\n00:00:03,000 --> 00:00:04,000\nTwo\nlines\n\n";

// Rules the table fixes: each text line comes out ending in CR LF whatever the file used, but a
// last line without a line end gets none. Times are in seconds, so 00:01:02.5 gives 60 + 2.5 =
// 62.5. A line that does not read as an index or a time is passed over until one does, and a block
// that never gets a valid time line is not returned.
INSTANTIATE_TEST_SUITE_P(
    Files, SRTParseTest,
    testing::Values(
        ParseCase{
            "well_formed", kTwo, {{1, 1.0, 2.5, "Hello\r\n"}, {2, 3.0, 4.0, "Two\r\nlines\r\n"}}},
        ParseCase{"crlf",
                  "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n\r\n"
                  "2\r\n00:00:03,000 --> 00:00:04,000\r\nTwo\r\nlines\r\n\r\n",
                  {{1, 1.0, 2.5, "Hello\r\n"}, {2, 3.0, 4.0, "Two\r\nlines\r\n"}}},
        ParseCase{
            "lone_cr", "1\r00:00:01,000 --> 00:00:02,500\rHello\r\r", {{1, 1.0, 2.5, "Hello\r\n"}}},
        ParseCase{"byte_order_mark",
                  "\xEF\xBB\xBF" + kTwo,
                  {{1, 1.0, 2.5, "Hello\r\n"}, {2, 3.0, 4.0, "Two\r\nlines\r\n"}}},
        ParseCase{"point_before_milliseconds",
                  "7\n00:00:01.250 --> 00:01:02.5\nHi\n\n",
                  {{7, 1.25, 62.5, "Hi\r\n"}}},
        ParseCase{"no_final_empty_line",
                  "1\n00:00:01,000 --> 00:00:02,000\nlast",
                  {{1, 1.0, 2.0, "last"}}},
        ParseCase{"empty_text",
                  "1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> "
                  "00:00:04,000\nafter\n",
                  {{1, 1.0, 2.0, ""}, {2, 3.0, 4.0, "after\r\n"}}},
        // Without its index line the first block is never started: its lines are skipped.
        ParseCase{"missing_index",
                  "00:00:01,000 --> 00:00:02,000\nlost\n\n" + kTwo.substr(0),
                  {{1, 1.0, 2.5, "Hello\r\n"}, {2, 3.0, 4.0, "Two\r\nlines\r\n"}}},
        // A broken time line: text is skipped until a time line reads; the index stays.
        ParseCase{"broken_time_line",
                  "4\n00:00:01 -> 00:00:02\nskipped\n00:00:05,000 --> 00:00:06,000\nkept\n\n",
                  {{4, 5.0, 6.0, "kept\r\n"}}},
        ParseCase{"overlapping_times",
                  "1\n00:00:01,000 --> 00:00:04,000\nA\n\n2\n00:00:02,000 --> 00:00:05,000\nB\n\n",
                  {{1, 1.0, 4.0, "A\r\n"}, {2, 2.0, 5.0, "B\r\n"}}},
        ParseCase{"index_with_blanks_and_sign",
                  "  +12  \n00:00:01,000 --> 00:00:02,000\nA\n\n-3\n00:00:03,000 --> "
                  "00:00:04,000\nB\n\n",
                  {{12, 1.0, 2.0, "A\r\n"}, {-3, 3.0, 4.0, "B\r\n"}}},
        ParseCase{"index_out_of_range_is_skipped",
                  "99999999999\n5\n00:00:01,000 --> 00:00:02,000\nA\n\n",
                  {{5, 1.0, 2.0, "A\r\n"}}},
        ParseCase{"empty_pieces_around_arrows",
                  "1\n00:00:01,000 -->--> 00:00:02,000\nA\n\n",
                  {{1, 1.0, 2.0, "A\r\n"}}},
        ParseCase{"three_times_on_a_line_do_not_read",
                  "1\n00:00:01,000 --> 00:00:02,000 --> 00:00:03,000\nA\n\n",
                  {}},
        ParseCase{"minutes_out_of_range", "1\n00:61:00,000 --> 00:62:00,000\nA\n\n", {}},
        ParseCase{"garbage", "\x01\x02 not a subtitle file\n\n\xff\xfe--> -->\n", {}},
        ParseCase{"empty_file", "", {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(SRTParserTest, MissingAssetIsNoneWithTheErrorLine) {
    plat::LogCapture log;
    EXPECT_FALSE(SRTParser::Load(nullptr).has_value());
    EXPECT_TRUE(log.Contains("Subtitle file is null"));
    // A present but empty asset differs from a missing one: Load returns an empty list, not an
    // absent one.
    TextAsset empty{"Subtitles/x_en", ""};
    auto blocks = SRTParser::Load(&empty);
    ASSERT_TRUE(blocks.has_value());
    EXPECT_TRUE(blocks->empty());
}

// Zero can stand for Blank because the blocks in the table are numbered from 1.
struct TimeCase {
    double time;
    int index; // 0: Blank, -1: none (the file is done)
};

// Blocks at 5-6 s and 8-9 s: Blank before, between and none after; one block removed per
// call.
TEST(SRTParserTest, HandsOutBlankBeforeAndBetweenBlocksAndNoneAtTheEnd) {
    SRTParser parser(SRTParser::Parse("1\n00:00:05,000 --> 00:00:06,000\nA\n\n"
                                      "2\n00:00:08,000 --> 00:00:09,000\nB\n\n"));
    // A block covers its start but not its end: 5 gives the first block and 6 already gives Blank.
    // At 9 the second block has ended and nothing follows, so the result is null.
    const TimeCase cases[] = {{0, 0},   {4.99, 0}, {5, 1},   {5.5, 1}, {6, 0},
                              {7.9, 0}, {8, 2},    {8.9, 2}, {9, -1},  {20, -1}};
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.time);
        SubtitleBlockPtr block = parser.GetForTime(c.time);
        if (c.index < 0) {
            EXPECT_EQ(block, nullptr);
        } else if (c.index == 0) {
            // Compares with the shared Blank block itself, not with its text.
            EXPECT_EQ(block, SubtitleBlock::Blank());
        } else {
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->Index(), c.index);
        }
    }
}

TEST(SRTParserTest, OneBlockIsRemovedPerCall) {
    SRTParser parser(SRTParser::Parse("1\n00:00:01,000 --> 00:00:02,000\nA\n\n"
                                      "2\n00:00:02,000 --> 00:00:03,000\nB\n\n"
                                      "3\n00:00:10,000 --> 00:00:11,000\nC\n\n"));
    // Far past the first two: the first call drops only the first.
    SubtitleBlockPtr block = parser.GetForTime(5);
    // At 5 s block 1 (ends at 2) is dropped and block 2 is handed out unchecked, although it ended
    // at 3. Blocks 2 and 3 remain.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Index(), 2);
    EXPECT_EQ(parser.Remaining(), 2u);
    // The same time again drops block 2; block 3 starts only at 10, so Blank is returned and one
    // block is left.
    EXPECT_EQ(parser.GetForTime(5), SubtitleBlock::Blank());
    EXPECT_EQ(parser.Remaining(), 1u);
}

TEST(SRTParserTest, OverlappingBlocksShowInFileOrder) {
    SRTParser parser(SRTParser::Parse(
        "1\n00:00:01,000 --> 00:00:04,000\nA\n\n2\n00:00:02,000 --> 00:00:05,000\nB\n\n"));
    // Both blocks cover 3 s, and the one earlier in the file wins. At 4 s it has ended and is
    // removed, which lets B show until 5.
    EXPECT_EQ(parser.GetForTime(3)->Text(), "A\r\n");
    EXPECT_EQ(parser.GetForTime(4)->Text(), "B\r\n");
}

TEST(SRTParserTest, GameSubtitleFilesReadInEveryLanguage) {
    // Three names in two languages make six files, each of which must hold exactly two blocks with
    // text and a positive length.
    for (const char* name : {"Memory01", "Memory02", "Memory03"})
        for (const char* code : {"zh-TW", "en"}) {
            std::string resource = std::string("Subtitles/") + name + "_" + code;
            SCOPED_TRACE(resource);
            std::optional<TextAsset> asset = TextAsset::Load(resource, ".srt");
            ASSERT_TRUE(asset.has_value());
            auto blocks = SRTParser::Load(&*asset);
            ASSERT_TRUE(blocks.has_value());
            ASSERT_EQ(blocks->size(), 2u);
            for (const auto& b : *blocks) {
                EXPECT_LT(b->From(), b->To());
                EXPECT_FALSE(b->Text().empty());
            }
        }
}

} // namespace
} // namespace ghostline
