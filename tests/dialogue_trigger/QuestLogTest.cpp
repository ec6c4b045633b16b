/*
 * Exercises the quest log through its public calls: which changes raise events, what happens to a
 * subscription dropped during an event or outliving the log, the functions offered to Lua, and the
 * mapping between states and their names. Each fixture test has its own engine with one log on it.
 * Events reach a test through listeners, and Record() collects them in `seen` while the test holds
 * the returned subscription in a local.
 */
#include "platform/dialogue/quest/QuestLog.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

namespace {

using plat::QuestEvent;
using plat::QuestEventType;
using plat::QuestState;

struct QuestLogTest : ::testing::Test {
    plat::Engine engine;
    // Initialised from `engine`, so it has to stay declared after it. The reference points at a
    // component owned by the engine's object.
    plat::QuestLog& quests = engine.CreateObject("quests").AddComponent<plat::QuestLog>();
    std::vector<QuestEvent> seen;
    plat::QuestSubscription Record() {
        return quests.Subscribe([this](const QuestEvent& e) { seen.push_back(e); });
    }
};

TEST_F(QuestLogTest, EventsOnlyForRealChanges) {
    auto sub = Record();
    EXPECT_EQ(quests.GetQuestState("Diary"), QuestState::Unassigned);
    quests.SetQuestState("Diary", QuestState::Active);
    quests.SetQuestState("Diary", QuestState::Active);
    quests.SetTracking("Diary", false); // already off
    quests.SetTracking("Diary", true);
    quests.SetTracking("Diary", true);
    quests.SetQuestState("Diary", QuestState::Success);
    quests.SetTracking("Diary", false);
    // Seven calls leave four events: the repeated Active, the switching off of tracking that was
    // never on and the repeated switching on add nothing. ASSERT stops here because the lines
    // below index into `seen`.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].type, QuestEventType::StateChanged);
    EXPECT_EQ(seen[0].state, QuestState::Active);
    EXPECT_EQ(seen[1].type, QuestEventType::TrackingEnabled);
    EXPECT_EQ(seen[2].type, QuestEventType::StateChanged);
    EXPECT_EQ(seen[2].state, QuestState::Success);
    EXPECT_EQ(seen[3].type, QuestEventType::TrackingDisabled);
    EXPECT_EQ(seen[3].questName, "Diary");
    EXPECT_EQ(quests.QuestNames(), std::vector<std::string>{"Diary"});
}

TEST_F(QuestLogTest, ListenersMayUnsubscribeDuringAnEvent) {
    // Both are declared up front because the first listener captures `second` by reference before
    // it has been assigned.
    plat::QuestSubscription first, second;
    int firstCalls = 0, secondCalls = 0;
    first = quests.Subscribe([&](const QuestEvent&) {
        ++firstCalls;
        second.Reset(); // the other listener, not yet called for this event
    });
    second = quests.Subscribe([&](const QuestEvent&) { ++secondCalls; });
    quests.SetQuestState("A", QuestState::Active);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_FALSE(second.Active());
    first.Reset();
    quests.SetQuestState("A", QuestState::Failure);
    EXPECT_EQ(firstCalls, 1);
}

TEST_F(QuestLogTest, SubscriptionOutlivingTheLogIsHarmless) {
    auto sub = Record();
    EXPECT_TRUE(sub.Active());
    // From the flush on, the fixture's `quests` reference must not be used; the rest of the test
    // touches the subscription alone.
    engine.Destroy(quests.Owner());
    engine.FlushDestroyed();
    EXPECT_FALSE(sub.Active());
    sub.Reset(); // no crash (checked under ASan)
}

TEST_F(QuestLogTest, LuaFunctionsReachTheLog) {
    plat::LuaEnvironment lua;
    quests.BindLua(lua);
    auto sub = Record();
    EXPECT_TRUE(lua.RunScript("SetQuestState('Diary', 'Active')", "test").ok);
    EXPECT_EQ(quests.GetQuestState("Diary"), QuestState::Active);
    // The state was set as 'Active' but Lua reads it back in lower case, so script conditions have
    // to compare with 'active'.
    auto r = lua.EvaluateCondition("CurrentQuestState('Diary') == 'active'", "test");
    EXPECT_TRUE(r.ok && r.value);
    EXPECT_TRUE(lua.RunScript("SetQuestTracking('Diary', true)", "test").ok);
    EXPECT_TRUE(quests.IsTrackingEnabled("Diary"));
    plat::LogCapture log;
    // 'done' names no state: the script call fails and raises no event, so `seen` stays at two,
    // one for the state and one for the tracking.
    EXPECT_FALSE(lua.RunScript("SetQuestState('Diary', 'done')", "test").ok);
    EXPECT_EQ(seen.size(), 2u);
    quests.UnbindLua();
    EXPECT_FALSE(lua.IsFunctionRegistered("SetQuestState"));
}

TEST(QuestStateNames, RoundTrip) {
    for (QuestState s :
         {QuestState::Unassigned, QuestState::Active, QuestState::Success, QuestState::Failure,
          QuestState::Abandoned, QuestState::Grantable, QuestState::ReturnToNPC})
        EXPECT_EQ(plat::ParseQuestState(plat::QuestStateName(s)), s);
    EXPECT_EQ(plat::ParseQuestState("SUCCESS"), QuestState::Success);
    EXPECT_EQ(plat::ParseQuestState("finished"), std::nullopt);
}

} // namespace
