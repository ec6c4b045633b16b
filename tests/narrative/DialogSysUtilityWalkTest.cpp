/*
 * Tests the two walks over linked entries: one returns the next line to deliver, the other lists
 * the lines that follow a start entry. Both test Lua conditions as they go, skip entries already
 * visited and report a failing condition through LastConditionError. The later tests stress what
 * the walks rest on: the visited set, the cache of compiled conditions and the parsing of field
 * text. A Lua environment has to be bound before an entry with a condition is tested, so the
 * fixtures bind one for each test and remove it afterwards.
 */
#include "DialogFixture.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogSysUtilityFields.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace {

using ghostline::DialogSysUtility;
using namespace ghostline::test;

constexpr int P = PlayerActor;
constexpr int M = MaryActor;
constexpr int None = NoActor;
const plat::CustomFields PlayerAuto{{"PlayerAuto", "true"}};

// One conversation and what both walks make of it. They take links in different orders: when 5
// links to 6 and 7, the fetch returns 6, the first that passes, while the path is {7, 6}, because
// it follows the last passing link first.
struct WalkCase {
    const char* name;
    std::vector<EntryDef> entries;
    // A negative start is taken as entry 0. A start that does not exist gives -1 and an empty
    // path.
    int start;
    // The id of the entry found, or -1 when there is none to deliver.
    int fetch;             // TryFetchNextDialogEntry from start
    // The start entry uses up one step although it is left out of the path, so depth 3 from entry
    // 5 gives {6, 7} and depth 1 gives nothing. With -1 there is no limit.
    int depth;             // for GetDialogEntryPath
    std::vector<int> path; // GetDialogEntryPath from start
};

class DialogSysUtilityWalk : public ::testing::TestWithParam<WalkCase> {
protected:
    // The walks receive their database as an argument, so only the Lua environment is bound.
    void SetUp() override { DialogSysUtility::Bind({nullptr, &lua, nullptr}); }
    void TearDown() override { DialogSysUtility::Unbind(); }
    // A new environment for every case, so no variable carries over from one to the next.
    plat::LuaEnvironment lua;
};

TEST_P(DialogSysUtilityWalk, FetchAndPath) {
    const WalkCase& c = GetParam();
    plat::ConversationDatabase db = MakeDatabase(c.entries);
    // The empty first argument means that no validation function filters the candidates.
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, c.start), c.fetch);
    EXPECT_EQ(DialogSysUtility::GetDialogEntryPath({}, db, 1, c.start, c.depth), c.path);
    // Separates an empty result that means "no line" from one caused by a condition that failed to
    // run.
    EXPECT_EQ(DialogSysUtility::LastConditionError(), "");
}

// Entries: {id, actor, links, condition, script, fields}. The path leaves out the start entry
// itself, and only it: from an actor-less start (entry 0, a pass-through) the first line behind
// it is the path's first element.
const WalkCase walkCases[] = {
    {"PlayerReplyBlocksEvenWithCharacterLineAfterIt",
     {{0, None, {1, 2}}, {1, P}, {2, M}},
     0,
     -1,
     -1,
     {}},
    {"PlayerAutoReplyIsDelivered",
     {{0, None, {1, 2}}, {1, P, {}, "", "", PlayerAuto}, {2, M}},
     0,
     1,
     -1,
     {2, 1}},
    {"FalseConditionIsPassedOver",
     {{0, M, {1, 2}}, {1, M, {}, "false"}, {2, M, {}, "Variable['missing'] == nil"}},
     0,
     2,
     -1,
     {2}},
    {"PassThroughNodeIsWalkedThrough",
     {{0, None, {1}}, {1, None, {2}}, {2, M, {3}}, {3, M}},
     0,
     2,
     -1,
     {2, 3}},
    {"ScriptEntryIsFetchedButEndsThePath",
     {{5, M, {6}}, {6, M, {7}}, {7, M, {8}, "", "Variable['x'] = 1"}, {8, M}},
     6,
     7,
     -1,
     {}},
    {"ScriptEntryEndsThePathBeforeItIsAdded",
     {{5, M, {6}}, {6, M, {7}}, {7, M, {8}, "", "Variable['x'] = 1"}, {8, M}},
     5,
     6,
     -1,
     {6}},
    {"DepthLimitsThePath", {{5, M, {6}}, {6, M, {7}}, {7, M, {8}}, {8, M}}, 5, 6, 3, {6, 7}},
    // An actor-less start counts towards the depth as a line would.
    {"DepthCountsAnActorLessStart",
     {{0, None, {1}}, {1, M, {2}}, {2, M, {3}}, {3, M}},
     0,
     1,
     3,
     {1, 2}},
    {"DepthOneFromAnActorLessStartIsEmpty", {{0, None, {1}}, {1, M}}, 0, 1, 1, {}},
    {"NoDepthLimitWalksToTheEnd",
     {{5, M, {6}}, {6, M, {7}}, {7, M, {8}}, {8, M}},
     5,
     6,
     -1,
     {6, 7, 8}},
    {"NegativeStartIsEntryZero", {{0, None, {1}}, {1, M, {2}}, {2, M}}, -1, 1, -1, {1, 2}},
    {"LastPassingLinkIsFollowedFirst", {{5, M, {6, 7}}, {6, M}, {7, M}}, 5, 6, -1, {7, 6}},
    {"PlayerChoiceEndsThePath", {{5, M, {6}}, {6, M, {7}}, {7, P}}, 5, 6, -1, {6}},
    {"CycleIsVisitedOnce",
     {{0, None, {1}}, {1, None, {0, 2}}, {2, M, {3}}, {3, M, {2}}},
     0,
     2,
     -1,
     {2, 3}},
    {"StartLinkingToItselfIsNotFetched", {{5, M, {5, 6}}, {6, M}}, 5, 6, -1, {6}},
    {"UnknownStartEntry", {{0, None, {1}}, {1, M}}, 9, -1, -1, {}},
    {"AllLinksFail", {{0, None, {1, 4}}, {1, M, {}, "1 > 2"}}, 0, -1, -1, {}},
};

// GoogleTest builds the test names from these strings, so each must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DialogSysUtilityWalk, ::testing::ValuesIn(walkCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DialogSysUtilityWalkRules : public ::testing::Test {
protected:
    void SetUp() override { DialogSysUtility::Bind({nullptr, &lua, nullptr}); }
    void TearDown() override { DialogSysUtility::Unbind(); }
    plat::LuaEnvironment lua;
};

TEST_F(DialogSysUtilityWalkRules, ConditionsAreEvaluatedAtTheMomentOfTheWalk) {
    plat::ConversationDatabase db =
        MakeDatabase({{0, None, {1}}, {1, M, {}, "Variable['open'] == true"}});
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 0), -1);
    lua.SetVariable("open", true);
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 0), 1);
    // Had the answer been cached along with the compiled condition, this walk would still return
    // 1.
    lua.SetVariable("open", false);
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 0), -1);
}

TEST_F(DialogSysUtilityWalkRules, ChangedConditionTextIsCompiledAgain) {
    plat::ConversationDatabase db = MakeDatabase({{0, None, {1}}, {1, M, {}, "false"}});
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 0), -1);
    // The text is changed directly in the entry and nothing tells the cache, so the next walk has
    // to notice the difference by itself.
    db.FindEntry(1, 1)->condition = "true";
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 0), 1);
}

TEST_F(DialogSysUtilityWalkRules, LuaErrorStopsTheWalksAndIsReported) {
    plat::ConversationDatabase db = MakeDatabase(
        {{5, M, {6, 7}}, {6, M, {}, "error('broken')"}, {7, M}, {8, M, {9}}, {9, M, {}, "+"}});
    plat::LogCapture log;
    // Entry 7 has no condition and could be delivered, but the error at entry 6 ends the walk
    // instead of counting as a false condition.
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 5), -1);
    EXPECT_NE(DialogSysUtility::LastConditionError().find("broken"), std::string::npos);
    EXPECT_TRUE(DialogSysUtility::GetDialogEntryPath({}, db, 1, 5, -1).empty());
    EXPECT_NE(DialogSysUtility::LastConditionError().find("broken"), std::string::npos);
    // A condition that does not compile is an error too, not a false condition.
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 8), -1);
    EXPECT_FALSE(DialogSysUtility::LastConditionError().empty());
    EXPECT_TRUE(log.Contains("conversation 1 entry 6"));
    // A sound walk afterwards clears the error.
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 6), -1);
    // Entry 6 is now the start, and its own broken condition is not run: only conditions of linked
    // entries are tested, and it has no links. The -1 therefore comes without an error.
    EXPECT_EQ(DialogSysUtility::LastConditionError(), "");
}

TEST_F(DialogSysUtilityWalkRules, ValidationFuncFiltersCandidates) {
    plat::ConversationDatabase db = MakeDatabase({{0, None, {1, 2}}, {1, M}, {2, M, {3}}, {3, M}});
    auto notOne = [](const plat::DialogueEntry& e) { return e.id != 1; };
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry(notOne, db, 1, 0), 2);
    auto notThree = [](const plat::DialogueEntry& e) { return e.id != 3; };
    // Entry 3 is the only link of entry 2, so rejecting it leaves nothing, while the same walk
    // without a filter finds it.
    EXPECT_EQ(DialogSysUtility::GetDialogEntryPath(notThree, db, 1, 2, -1), std::vector<int>{});
    EXPECT_EQ(DialogSysUtility::GetDialogEntryPath({}, db, 1, 2, -1), std::vector<int>{3});
}

TEST_F(DialogSysUtilityWalkRules, UnknownActorCountsAsCharacter) {
    // Actor 42 has no record in the database. Its entries are still delivered as lines, unlike
    // entries with NoActor, which are only walked through.
    plat::ConversationDatabase db = MakeDatabase({{0, None, {1}}, {1, 42, {2}}, {2, 42}});
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 0), 1);
    EXPECT_EQ(DialogSysUtility::GetDialogEntryPath({}, db, 1, 1, -1), std::vector<int>{2});
}

TEST_F(DialogSysUtilityWalkRules, CanPostBeShownTestsTheOpeningLinks) {
    plat::ConversationDatabase db = MakeDatabase({ConversationDef{
        1, "S1 post", M, {{0, None, {1, 2}}, {1, M, {}, "false"}, {2, M, {}, "Variable['v']"}}}});
    // One passing link is enough, but link 1 is always false and the variable v is still nil,
    // which Lua treats as false.
    EXPECT_FALSE(DialogSysUtility::CanPostBeShown(db, 1));
    lua.SetVariable("v", true);
    EXPECT_TRUE(DialogSysUtility::CanPostBeShown(db, 1));
    EXPECT_FALSE(DialogSysUtility::CanPostBeShown(db, 99));
}

TEST(DialogSysUtilityUnbound, ConditionWithoutEnvironmentIsAnError) {
    // There is no fixture here, so the test clears whatever binding may be left before it starts.
    DialogSysUtility::Unbind();
    plat::ConversationDatabase db = MakeDatabase({{0, None, {1, 2}}, {1, M, {}, "true"}, {2, M}});
    plat::LogCapture log;
    // Entry 2 has no condition and would do as a result, but the walk ends at entry 1, whose
    // condition cannot be evaluated.
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 0), -1);
    EXPECT_FALSE(DialogSysUtility::LastConditionError().empty());
    EXPECT_EQ(log.Count(plat::LogLevel::Error), 1u);
}

} // namespace

namespace {

// Long walks outgrow the visited set's first table; a cycle back to the start must still be
// seen as visited after the growth. Dense ids are held flat, far ones hashed: both layouts.
TEST_F(DialogSysUtilityWalkRules, LongChainsAndCyclesAfterTheVisitedSetGrows) {
    constexpr int N = 300;
    for (int spacing : {1, 1000}) {
        // Spacing 1 gives the ids 0 to 299, and spacing 1000 gives 0 to 299000.
        auto id = [spacing](int i) { return i * spacing; };
        std::vector<EntryDef> passThrough, lines;
        for (int i = 0; i < N; ++i) {
            // All entries but the last have no actor, so a single fetch has to pass through 299 of
            // them to reach the one line. The last entry links back to 0.
            passThrough.emplace_back(id(i), i == N - 1 ? M : None,
                                     std::vector<int>{id(i + 1 < N ? i + 1 : 0)});
            lines.emplace_back(id(i), M, std::vector<int>{id((i + 1) % N)});
        }
        plat::ConversationDatabase through = MakeDatabase(passThrough);
        EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, through, 1, 0), id(N - 1))
            << "spacing " << spacing;

        plat::ConversationDatabase ring = MakeDatabase(lines);
        const std::vector<int>& path = DialogSysUtility::GetDialogEntryPath({}, ring, 1, 0, -1);
        // The walk has no depth limit, so only the visited set ends it when the ring returns to
        // entry 0. ASSERT is needed because front() and back() require a path that is not empty.
        ASSERT_EQ(path.size(), size_t(N - 1)) << "spacing " << spacing; // the start dropped
        EXPECT_EQ(path.front(), id(1));
        EXPECT_EQ(path.back(), id(N - 1));
    }
}

// A walk that leaves its conversation through a link: the other conversation's entries are
// told from the start conversation's entries of the same ids, and a link back is a cycle.
TEST_F(DialogSysUtilityWalkRules, WalksIntoAnotherConversationByLink) {
    plat::ConversationDatabase db = MakeDatabase(
        {ConversationDef{1, "Mary", M, {{0, None, {1}}, {1, None}}},
         ConversationDef{2, "Other", M, {{0, None}, {1, None}, {2, M, {}, "Variable['n'] == 2"}}}});
    // Entry 1 of conversation 2 has the same id as the entry this link leaves from. A visited set
    // that compared entry ids alone would stop here and never reach entry 2.
    db.FindEntry(1, 1)->links.push_back({2, 1});
    db.FindEntry(2, 1)->links.push_back({1, 0}); // back to the start: already visited
    db.FindEntry(2, 1)->links.push_back({2, 2});
    lua.SetVariable("n", 2.0);
    // The result is the entry id alone; it does not say that the entry lies in conversation 2.
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 0), 2);
    EXPECT_EQ(DialogSysUtility::GetDialogEntryPath({}, db, 1, 0, -1), std::vector<int>{2});
    lua.SetVariable("n", 3.0);
    EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 0), -1);
}

// A reader accepts a text only as a whole, after trimming white space, and otherwise gives no
// value. So "3.5" is not cut down to the integer 3, "+-4" is refused although a single sign is
// allowed, and "1" does not count as a boolean.
TEST(DialogSysUtilityFieldText, NumbersAndBooleans) {
    using namespace ghostline::DialogSysUtilityFields;
    struct Case {
        const char* text;
        std::optional<int> asInt;
        std::optional<float> asFloat;
        std::optional<bool> asBool;
    };
    const Case cases[] = {
        {"3", 3, 3.0f, std::nullopt},
        {" -2 ", -2, -2.0f, std::nullopt},
        {"+4", 4, 4.0f, std::nullopt},
        {"+-4", std::nullopt, std::nullopt, std::nullopt},
        {"3.5", std::nullopt, 3.5f, std::nullopt},
        {"1e2", std::nullopt, 100.0f, std::nullopt},
        {"nan", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"True", std::nullopt, std::nullopt, true},
        {"\tfalse\n", std::nullopt, std::nullopt, false},
        {"1", 1, 1.0f, std::nullopt},
        {"truely", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInt(c.text), c.asInt) << '"' << c.text << '"';
        // Exact comparison works because the expected values, such as 3.5 and 100, have exact
        // float representations.
        EXPECT_EQ(ParseFloat(c.text), c.asFloat) << '"' << c.text << '"';
        EXPECT_EQ(ParseBool(c.text), c.asBool) << '"' << c.text << '"';
    }
}

} // namespace

namespace {

// More conditions than the cache's first table holds, and a blank one: after the table grows
// each entry still answers its own condition, and texts changed since are compiled again.
TEST_F(DialogSysUtilityWalkRules, ManyCachedConditionsKeepTheirOwnAnswers) {
    constexpr int N = 300;
    std::vector<EntryDef> entries;
    for (int i = 0; i < N; ++i)
        entries.emplace_back(i, M, std::vector<int>{},
                             i == 0 ? " " : "Variable['n'] == " + std::to_string(i));
    plat::ConversationDatabase db = MakeDatabase(entries);
    lua.SetVariable("n", 7.0);
    // The first pass compiles the conditions and the second answers from the cache. With n at 7
    // only entry 7 and the blank condition of entry 0 hold.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < N; ++i)
            EXPECT_EQ(DialogSysUtility::ConditionHolds(*db.FindEntry(1, i)), i == 0 || i == 7)
                << "pass " << pass << " entry " << i;
    // The old text compared n with 8 and was false. A cache that looked only at the length would
    // miss the change and keep answering false.
    db.FindEntry(1, 8)->condition = "Variable['n'] == 7"; // the same length as before
    EXPECT_TRUE(DialogSysUtility::ConditionHolds(*db.FindEntry(1, 8)));
    EXPECT_TRUE(DialogSysUtility::LastConditionError().empty());
}

} // namespace

namespace {

// Conditions are cached per (conversation, entry): the same entry id in two conversations, and
// ids too large for a conversation's flat table, each keep their own condition.
TEST_F(DialogSysUtilityWalkRules, EqualEntryIdsOfTwoConversationsKeepTheirConditions) {
    constexpr int Far = 70000;
    plat::ConversationDatabase db = MakeDatabase(
        {ConversationDef{
             1, "Mary", M, {{1, M, {}, "Variable['n'] == 1"}, {Far, M, {}, "Variable['n'] == 3"}}},
         ConversationDef{2,
                         "Other",
                         M,
                         {{1, M, {}, "Variable['n'] == 2"}, {Far, M, {}, "Variable['n'] == 4"}}}});
    // The order matters: the entry at index i has the condition n == i + 1, so for each n exactly
    // one of the four holds.
    const std::pair<int, int> entries[] = {{1, 1}, {2, 1}, {1, Far}, {2, Far}};
    for (double n : {1.0, 2.0, 3.0, 4.0}) {
        lua.SetVariable("n", n);
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < std::size(entries); ++i)
                EXPECT_EQ(DialogSysUtility::ConditionHolds(
                              *db.FindEntry(entries[i].first, entries[i].second)),
                          n == double(i + 1))
                    << "n " << n << " conversation " << entries[i].first << " entry "
                    << entries[i].second;
    }
}

// A text replaced twice between walks may end in the block its first text was freed from;
// it is still compiled again.
TEST_F(DialogSysUtilityWalkRules, ConditionReplacedTwiceBetweenWalksIsCompiledAgain) {
    plat::ConversationDatabase db = MakeDatabase({{0, None, {1}}, {1, M, {}, "false"}});
    // A reference to the text stored in the database, so the assignments below change what the
    // next walk reads.
    plat::PackedString& condition = db.FindEntry(1, 1)->condition;
    for (int round = 0; round < 4; ++round) {
        const bool holds = round % 2 == 1;
        EXPECT_EQ(DialogSysUtility::TryFetchNextDialogEntry({}, db, 1, 0), holds ? 1 : -1)
            << "round " << round;
        condition = "nil"; // never walked
        // Sets up the next round: round 0 expects -1 from "false" and leaves "true", so round 1
        // expects entry 1.
        condition = holds ? "false" : "true";
    }
}

} // namespace
