// The simulator's command line and choices files.
#include "tools/story/sim/ChoicePolicy.h"
#include "tools/story/sim/Duration.h"
#include "tools/story/sim/SimulateOptions.h"

#include <gtest/gtest.h>

namespace ghostline::story {
namespace {

// A duration is a run of whole numbers, each followed by its unit, with no spaces, sign or
// fraction. The parts add up: 2d12h is 172800 + 43200 = 216000 seconds. A number without a unit is
// refused, and so is a unit without a number.
TEST(Duration, ParsesUnitsAndRefusesTheRest) {
    const struct {
        const char* text;
        std::optional<double> seconds;
    } table[] = {
        {"3d", 259200},
        {"12h", 43200},
        {"90m", 5400},
        {"45s", 45},
        {"1h30m", 5400},
        {"2d12h", 216000},
        {"0s", 0},
        {"", std::nullopt},
        {"3", std::nullopt},
        {"h", std::nullopt},
        {"3x", std::nullopt},
        {"-1d", std::nullopt},
        {"1.5h", std::nullopt},
        {"1h 30m", std::nullopt},
    };
    // The comparison is between optionals, so "0s", which gives 0, stays distinct from "", which
    // gives no value.
    for (const auto& row : table)
        EXPECT_EQ(ParseDuration(row.text), row.seconds) << row.text;
    // Formatting uses the largest units first and drops empty parts: 5400 comes back as 1h30m, not
    // 90m, and 259200 as 3d without 0h.
    EXPECT_EQ(FormatDuration(5400), "1h30m");
    EXPECT_EQ(FormatDuration(259200), "3d");
}

// Each option gets a value that can be told from the others, so a value stored in the wrong field
// shows up. Durations arrive as seconds: 2h is 7200 and 1m is 60.
TEST(SimulateArgs, ReadsEveryOption) {
    std::string error;
    auto o =
        ParseSimulateArgs({"--content", "c",          "--start",   "2027-01-02 03:04", "--for",
                           "2h",        "--data-dir", "d",         "--read-after",     "1m",
                           "--stay",    "10s",        "--choices", "random:4",         "--seed",
                           "8",         "--language", "en",        "--every-frame",    "--photo",
                           "p.jpg",     "--gallery",  "g.jpg"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->contentDir, "c");
    EXPECT_EQ(o->start, plat::DateTime::FromFields(2027, 1, 2, 3, 4, 0));
    EXPECT_EQ(o->durationSeconds, 7200);
    EXPECT_EQ(o->dataDir, "d");
    EXPECT_EQ(o->readAfterSeconds, 60);
    EXPECT_EQ(o->staySeconds, 10);
    EXPECT_EQ(o->choices, "random:4");
    EXPECT_EQ(o->seed, 8u);
    EXPECT_EQ(o->language, "en");
    // --every-frame is the one option here without a value; it turns fastForward off.
    EXPECT_FALSE(o->fastForward);
    EXPECT_EQ(o->photo, "p.jpg");
    EXPECT_EQ(o->gallery, "g.jpg");
}

TEST(SimulateArgs, BadArgumentsSayWhatIsWrong) {
    // Each row holds an argument list and a part of the message it must bring. "0s" is a valid
    // duration, yet --for refuses it because a run has to last longer than nothing; "5" fails for
    // want of a unit.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } table[] = {
        {{"--for", "3 days"}, "--for needs a duration"},
        {{"--for", "0s"}, "above 0"},
        {{"--for"}, "--for needs a value"},
        {{"--start", "tomorrow"}, "--start needs a date"},
        {{"--read-after", "5"}, "--read-after needs a duration"},
        {{"--seed", "-3"}, "--seed needs a whole number"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
    };
    for (const auto& row : table) {
        std::string error;
        EXPECT_FALSE(ParseSimulateArgs(row.args, error)) << row.says;
        EXPECT_NE(error.find(row.says), std::string::npos) << error;
    }
}

TEST(ChoicesFile, FaultsNameTheLine) {
    const struct {
        const char* text;
        const char* says;
    } table[] = {
        {"Yuqing 1 2\n", "f:1: expected 'conversation: choices'"},
        {"# fine\n: 1\n", "f:2: the conversation (title or id) is missing"},
        {"Yuqing: 1 two\n", "f:1: 'two' is neither"},
        {"Yuqing: 0\n", "f:1: '0' is neither"},
        {"Yuqing: 1\nJay: 2\nYuqing: 2\n", "f:3: conversation 'Yuqing' is listed twice"},
        {"when seen eye\n", "f:1: expected 'when VARIABLE: step, step, ...'"},
        {"when : eye\n", "f:1: 'when' needs one dialogue variable"},
        {"when a b: eye\n", "f:1: 'when' needs one dialogue variable"},
        {"when seen:\n", "f:1: no steps after ':'"},
        {"when seen: eye,, leave\n", "f:1: an empty step"},
        {"when seen: fly\n", "f:1: 'fly' is no step"},
        {"when seen: lock\n", "f:1: 'lock' takes one word after it"},
        {"when seen: card A B\n", "f:1: 'card' takes one word after it"},
        {"when seen: leave now\n", "f:1: 'leave' takes nothing after it"},
        {"when seen: memory two\n", "f:1: 'memory' takes the cover's number"},
    };
    for (const auto& row : table) {
        std::string error;
        // One faulty line is enough to refuse the whole text; no partly filled policy comes back.
        EXPECT_FALSE(ChoicePolicy::FromText(row.text, "f", error)) << row.text;
        EXPECT_NE(error.find(row.says), std::string::npos) << error;
    }
}

TEST(ChoicesFile, WhenLinesPlanStepsBesideTheReplies) {
    std::string error;
    // The steps are split at commas with or without a space after them, and a trailing # comment
    // is dropped.
    auto p = ChoicePolicy::FromText("when schoolAsked: eye, lock 1130, leave\n"
                                    "Meiling: 2\n"
                                    "when cardsGiven: card Card01Locker,memory 2  # comment\n",
                                    "f", error);
    ASSERT_TRUE(p) << error;
    using K = OutingStep::Kind;
    // The outings keep the order of their lines in the file, and the reply line between them is
    // not among them.
    ASSERT_EQ(p->Outings().size(), 2u);
    const Outing& school = p->Outings()[0];
    EXPECT_EQ(school.variable, "schoolAsked");
    ASSERT_EQ(school.steps.size(), 3u);
    EXPECT_EQ(school.steps[0].kind, K::Eye);
    EXPECT_EQ(school.steps[1].kind, K::Lock);
    // Arguments stay text even when they look like numbers, so 1130 and the memory's 2 are
    // compared as strings.
    EXPECT_EQ(school.steps[1].argument, "1130");
    EXPECT_EQ(school.steps[2].kind, K::Leave);
    const Outing& cards = p->Outings()[1];
    EXPECT_EQ(cards.variable, "cardsGiven");
    ASSERT_EQ(cards.steps.size(), 2u);
    EXPECT_EQ(cards.steps[0].kind, K::Card);
    EXPECT_EQ(cards.steps[0].argument, "Card01Locker");
    EXPECT_EQ(cards.steps[1].kind, K::Memory);
    EXPECT_EQ(cards.steps[1].argument, "2");
    // The reply line between them is read as before.
    std::string note;
    // The file counts replies from 1 and Choose answers with an index from 0, so "Meiling: 2"
    // gives 1.
    EXPECT_EQ(p->Choose("Meiling", 2, {{"a", false}, {"b", false}}, note), 1u);
}

// Every Choose call for the conversation uses up one item of its list, so the four calls below
// depend on their order.
TEST(ChoicesFile, FollowsTheListThenTakesTheFirst) {
    std::string error;
    auto p = ChoicePolicy::FromText("S1 Old building bell: 2 auto 5\n", "f", error);
    ASSERT_TRUE(p) << error;
    const std::vector<MenuReply> menu = {{"a", false}, {"b", false}, {"c", true}};
    std::string note;
    EXPECT_EQ(p->Choose("S1 Old building bell", 10, menu, note), 1u);
    EXPECT_EQ(p->Choose("S1 Old building bell", 10, menu, note), std::nullopt); // auto: wait
    // Reply 5 does not exist in a menu of three, so the first reply is taken and the note tells of
    // it.
    EXPECT_EQ(p->Choose("S1 Old building bell", 10, menu, note), 0u);           // 5 of 3
    EXPECT_NE(note.find("reply 5 asked for"), std::string::npos);
    EXPECT_EQ(p->Choose("S1 Old building bell", 10, menu, note), 0u); // list used up
    // The note of the call before is gone: taking the first reply after the list has run out is
    // normal and leaves no remark.
    EXPECT_TRUE(note.empty());
}

// Neither policy may pick a reply marked automatic. If the menu holds nothing else, Choose returns
// no value and the game sends the reply itself.
TEST(ChoicePolicies, LeaveAutomaticRepliesToTheGame) {
    std::string error;
    const std::vector<MenuReply> onlyAuto = {{"ok", true}};
    const std::vector<MenuReply> mixed = {{"auto", true}, {"x", false}, {"y", false}};
    for (const char* policyText : {"first", "random:1"}) {
        auto p = ChoicePolicy::Parse(policyText, error);
        ASSERT_TRUE(p) << error;
        std::string note;
        EXPECT_EQ(p->Choose("A", 1, onlyAuto, note), std::nullopt) << policyText;
        // Index 0 is the automatic reply, so "first" has to pass over it. The repeats are for
        // "random": an even draw over all three replies would miss index 0 twenty times in a row
        // with a chance of only about 0.0003.
        for (int i = 0; i < 20; ++i) {
            auto c = p->Choose("A", 1, mixed, note);
            ASSERT_TRUE(c) << policyText;
            EXPECT_NE(*c, 0u) << policyText;
        }
    }
}

} // namespace
} // namespace ghostline::story
