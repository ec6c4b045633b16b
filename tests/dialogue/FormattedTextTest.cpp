/*
 * Feeds markup strings to the parser and compares the stripped text, the emphasis spans and the
 * position it returns, with one test supplying variables through a callback. The subtitle test
 * goes a level higher: it loads a small JSON database, looks entries up by conversation and entry
 * id, and builds a subtitle from them to check the language choice and the speaker data.
 */
#include "platform/dialogue/database/FormattedText.h"
#include "platform/dialogue/runner/Subtitle.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

const Emphasis kRed{0xFF0000FF, true, false, false};
const Emphasis kBlue{0x0000FFFF, false, true, false};

// Expected result for one raw string. A span is start, length and style, counted in UTF-8 bytes of
// the stripped text: in 藍和紅 each character takes 3 bytes, so the red span starts at 6, not at 2.
struct MarkupCase {
    const char* raw;
    const char* text;
    std::vector<EmphasisSpan> spans;
    // -1 when the text holds no valid position tag.
    int position;
};

} // namespace

TEST(FormattedText, Markup) {
    const MarkupCase cases[] = {
        {"plain", "plain", {}, -1},
        {"a [em1]red[/em1] b", "a red b", {{2, 3, kRed}}, -1},
        {"[em2]藍[/em2]和[em1]紅[/em1]", "藍和紅", {{0, 3, kBlue}, {6, 3, kRed}}, -1},
        {"[position=2]Reply", "Reply", {}, 2},
        // Unknown, unbalanced and out-of-range tags stay as written.
        {"[em1]open", "[em1]open", {}, -1},
        {"close[/em1]", "close[/em1]", {}, -1},
        {"[em3]no style[/em3]", "[em3]no style[/em3]", {}, -1},
        {"[b]bold[/b] [position=x]", "[b]bold[/b] [position=x]", {}, -1},
        {"[em1][/em1]empty", "empty", {}, -1},
        {"a [ b", "a [ b", {}, -1},
    };
    for (const MarkupCase& c : cases) {
        FormattedText f = FormattedTextParser::Parse(c.raw, {kRed, kBlue});
        EXPECT_EQ(f.text, c.text) << c.raw;
        EXPECT_EQ(f.emphases, c.spans) << c.raw;
        EXPECT_EQ(f.position, c.position) << c.raw;
    }
}

TEST(FormattedText, VariablesAreFilledThroughTheCallback) {
    auto vars = [](std::string_view name) { return name == "name" ? std::string("Alex") : ""; };
    EXPECT_EQ(FormattedTextParser::Parse("Hi [var=name]!", {}, vars).text, "Hi Alex!");
    // Without a callback the tag stays as written instead of vanishing.
    EXPECT_EQ(FormattedTextParser::Parse("Hi [var=name]!", {}).text, "Hi [var=name]!");
}

TEST(SubtitleBuilder, LanguageFallbackAndUnknownActors) {
    DatabaseLoad load = ConversationDatabase::LoadText(R"json({
      "actors": [{"id": 1, "name": "P", "isPlayer": true}, {"id": 2, "name": "Mary",
                  "displayName": {"zh-TW": "瑪莉", "en": "Mary"}, "portrait": "m.png"}],
      "settings": {"defaultLanguage": "zh-TW", "entryTagFormat": "ActorName_ConversationID_EntryID"},
      "conversations": [{"id": 4, "title": "T", "actor": 2, "conversant": 1, "entries": [
        {"id": 0, "actor": null, "text": {"zh-TW": "中文", "en": "English"}},
        {"id": 1, "actor": 2, "text": {"zh-TW": "只有中文"}, "sequence": "Delay(1)"}]}]})json",
                                                       "t.json");
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
    const ConversationDatabase& db = load.database;
    // Filled twice on purpose: the checks after the second build also show that the first build's
    // speaker and entry tag do not linger.
    Subtitle s;
    SubtitleBuilder::Build(db, *db.FindEntry(4, 1), "en", true, s);
    EXPECT_EQ(s.formattedText.text, "只有中文"); // no English: the default language
    EXPECT_EQ(s.speaker.displayName, "Mary");
    EXPECT_EQ(s.speaker.portrait, "m.png");
    EXPECT_FALSE(s.speaker.isPlayer);
    EXPECT_EQ(s.listener.actorId, 1);
    EXPECT_EQ(s.sequence, "Delay(1)");
    // The tag format filled in order: actor name Mary, conversation 4, entry 1.
    EXPECT_EQ(s.entryTag, "Mary_4_1");

    SubtitleBuilder::Build(db, *db.FindEntry(4, 0), "en", false, s);
    EXPECT_EQ(s.formattedText.text, "English");
    EXPECT_EQ(s.speaker.actorId, kNoActor); // no actor: no names, player type
    EXPECT_TRUE(s.speaker.name.empty());
    EXPECT_TRUE(s.speaker.isPlayer);
    EXPECT_TRUE(s.entryTag.empty());
}
