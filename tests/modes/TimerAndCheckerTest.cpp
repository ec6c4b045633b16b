// The condition checker on the save cache and the dialogue variables; the countdown timer on
// real time.
#include "ModesHarness.h"

#include "foundation/ESCacheMgr.h"
#include "platform/engine/GameObject.h"
#include "story/ConditionChecker.h"
#include "story/FunctionsManager.h"
#include "story/MultiOutputTimer.h"

#include <gtest/gtest.h>

using namespace ghostline;
using namespace ghostline::testing;

namespace {

using DT = ConditionChecker::DataType;

// Fills all three comparison values, whatever the type; the data type decides which one is
// compared. The integer comes last, so integer cases have to pass false and an empty text before
// it.
ConditionChecker Check(CheckMethodType source, DT type, const char* name, bool b = false,
                       const char* s = "", int32_t i = 0) {
    ConditionChecker c;
    c.conditionType = source;
    c.conditionName = name;
    c.dataType = type;
    c.boolVal = b;
    c.strVal = s;
    c.intVal = i;
    return c;
}

} // namespace

TEST(ConditionChecker, ComparesSavedValuesAndVariablesWithTheirDefaults) {
    ModesHarness h;
    ESCacheMgr& cache = ESCacheMgr::Instance();
    cache.Save("savedInt", int32_t(3));
    cache.Save("savedText", std::string("open"));
    cache.Save("savedEmpty", std::string());
    cache.Save("savedBool", true);
    // Numbers in dialogue variables are doubles, while the checker holds an int32_t; the table
    // expects 3.0 to equal 3.
    h.SetVariable("varNum", 3.0);
    h.SetVariable("varText", std::string("open"));
    h.SetVariable("varBool", true);
    const auto S = CheckMethodType::CheckSaveCache, V = CheckMethodType::CheckDialogVar;
    struct Case {
        const char* what;
        ConditionChecker checker;
        bool fulfilled;
    };
    // A missing value reads as -1 for integers and as false for booleans, but a missing text
    // equals nothing, not even the empty text, so an empty text that was saved can be told from
    // none. A saved value of another type reads like a missing one: the text "open" asked for as
    // an integer gives -1.
    const Case cases[] = {
        {"missing int reads -1", Check(S, DT::IntType, "none", false, "", -1), true},
        {"missing int is not 0", Check(S, DT::IntType, "none", false, "", 0), false},
        {"missing bool reads false", Check(S, DT::BoolType, "none", false), true},
        {"missing text equals nothing", Check(S, DT::StrType, "none", false, ""), false},
        {"saved empty text equals empty", Check(S, DT::StrType, "savedEmpty", false, ""), true},
        {"saved int", Check(S, DT::IntType, "savedInt", false, "", 3), true},
        {"saved int differs", Check(S, DT::IntType, "savedInt", false, "", 4), false},
        {"saved text", Check(S, DT::StrType, "savedText", false, "open"), true},
        {"saved bool", Check(S, DT::BoolType, "savedBool", true), true},
        {"a text is no int", Check(S, DT::IntType, "savedText", false, "", -1), true},
        {"variable number", Check(V, DT::IntType, "varNum", false, "", 3), true},
        {"variable text", Check(V, DT::StrType, "varText", false, "open"), true},
        {"variable bool", Check(V, DT::BoolType, "varBool", true), true},
        {"nil variable reads false", Check(V, DT::BoolType, "unset", false), true},
        {"nil variable is no text", Check(V, DT::StrType, "unset", false, ""), false},
        {"other source", Check(CheckMethodType(7), DT::BoolType, "savedBool", true), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.checker.isConditionFulFilled(), c.fulfilled) << c.what;
}

namespace {

// The timer is created from the harness's engine in its initializer, so the harness must stay
// declared first.
struct TimerFixture : ::testing::Test {
    ModesHarness h;
    MultiOutputTimer& timer = h.Engine().CreateObject("timer").AddComponent<MultiOutputTimer>();
};

} // namespace

// Fractions are cut off, not rounded: 125.7 s gives 2 minutes and 5 seconds, and 59.99 s stays at
// 00:59. Minutes do not roll over into hours, so 3600 s reads 60:00.
TEST_F(TimerFixture, SetTimeWritesMinutesAndTruncatedSecondsIntoBothTexts) {
    const std::pair<float, const char*> cases[] = {
        {125.7f, "02:05"}, {0, "00:00"}, {59.99f, "00:59"}, {300, "05:00"}, {3600, "60:00"}};
    for (auto [seconds, text] : cases) {
        timer.SetTime(seconds);
        EXPECT_EQ(timer.DynamicText(), text) << seconds;
        EXPECT_EQ(timer.StaticText(), text) << seconds;
    }
}

TEST_F(TimerFixture, CountsDownOnceASecondThenZeroesBothAndCallsBackOnce) {
    timer.SetTime(3);
    int calls = 0;
    std::vector<std::string> shown;
    timer.StartCountingDown(3, [&] { ++calls; });
    // Runs 2 s past the end, so that a second callback or a text beyond zero would be noticed.
    for (int frame = 0; frame < 50; ++frame) { // 5 s
        // Read before the frame and kept only when it changes, so the list starts with the 00:03
        // written by SetTime and holds each shown text once.
        if (shown.empty() || shown.back() != timer.DynamicText())
            shown.push_back(timer.DynamicText());
        h.Frame();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"00:03", "00:02", "00:01", "00:00"}));
    EXPECT_EQ(timer.StaticText(), "00:00");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(timer.IsCounting());
}

TEST_F(TimerFixture, RunsOnRealTimeWhileTheGameStandsStill) {
    int calls = 0;
    // With the scale at 0 a countdown on game time would never move; this one must still end
    // within 2.5 s.
    h.Engine().SetTimeScale(0);
    timer.StartCountingDown(2, [&] { ++calls; });
    h.Run(2.5);
    h.Engine().SetTimeScale(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerFixture, ASecondCountdownReplacesTheFirstAndKillingKeepsTheText) {
    int first = 0, second = 0;
    timer.StartCountingDown(2, [&] { ++first; });
    h.Run(0.5);
    timer.StartCountingDown(4, [&] { ++second; });
    // At 5.5 s both countdowns would have run out, the first at 2 s and the second at 4.5 s, so a
    // first callback that survived the replacement would show here.
    h.Run(5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    int killed = 0;
    timer.StartCountingDown(10, [&] { ++killed; });
    // Two updates have come and the third has not, so 10 s has gone down to 8 s.
    h.Run(2.05);
    timer.KillTimer();
    const std::string last = timer.DynamicText();
    EXPECT_EQ(last, "00:08");
    // Longer than the 8 s that were left, so a countdown still alive would have called back by
    // now.
    h.Run(12);
    EXPECT_EQ(killed, 0);
    EXPECT_EQ(timer.DynamicText(), last);
}
