/*
 * Runs the narrative components on objects of a real engine and checks what they leave behind in
 * Lua variables, the save cache, the conversation runner and the log. Components are added to an
 * object, configured through their fields and then driven by engine frames, events or direct
 * calls. Fields a component reads in its first frame must be set before the engine is stepped. The
 * conversation tests share a runner whose lines never finish by themselves, so a conversation
 * changes only when a trigger or a test acts on it.
 */
#include "DialogFixture.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/CustomConditionTrigger.h"
#include "narrative/CustomDialogSystemTrigger.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogVariableLoaderAndSaver.h"
#include "narrative/DialogVariableSetter.h"
#include "narrative/QuestWatcher.h"
#include "narrative/SimpleDialogSystemTrigger.h"
#include "platform/core/Log.h"
#include "platform/dialogue/sequencer/SequencerComponent.h"
#include "platform/dialogue/trigger/DialogueDebug.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "tests/platform/SaveTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace ghostline;
using namespace ghostline::test;

constexpr double Frame = 0.1;

// The small margin absorbs rounding: ten additions of 0.1 give slightly less than 1.0, which would
// otherwise add an eleventh frame. A time that is not a multiple of the frame is rounded up, so
// 0.25 s takes three frames.
void StepSeconds(plat::Engine& engine, double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += Frame)
        engine.Step(Frame);
}

// --- DialogVariableLoaderAndSaver ---

struct LoaderAndSaverTest : ::testing::Test {
    savetest::TempDir dir;
    plat::Engine engine;
    plat::LuaEnvironment lua;
    plat::ConversationDatabase db;

    LoaderAndSaverTest() {
        // Sends the save file to the temporary directory, so it has to happen before the first
        // access to the cache.
        plat::Paths::SetDataDirOverride(dir.Path());
        std::vector<plat::Variable> vars(3);
        vars[0].name = "count";
        vars[0].initialValue = 1.0;
        vars[1].name = "name";
        vars[1].initialValue = std::string("x");
        vars[2].name = "unsaved";
        vars[2].initialValue = true;
        db.Assemble({}, {}, vars, {});
        // The environment is given the same three variables as the database, so a test can tell a
        // loaded value, such as 5, from the initial 1.
        lua.SetInitialVariables({{"count", 1.0}, {"name", std::string("x")}, {"unsaved", true}});
    }
    ~LoaderAndSaverTest() override { plat::Paths::SetDataDirOverride({}); }

    // The database and the environment are set after the component is added, which works because
    // loading waits for the first frame.
    DialogVariableLoaderAndSaver& Place() {
        auto& s = engine.CreateObject("saver").AddComponent<DialogVariableLoaderAndSaver>();
        s.database = &db;
        s.lua = &lua;
        return s;
    }
    // Reads the cache and not the Lua environment; a key that was never saved gives an empty
    // value.
    plat::DynValue Saved(const char* key) {
        return ESCacheMgr::Instance().Load<plat::DynValue>(key, plat::DynValue{});
    }
};

TEST_F(LoaderAndSaverTest, LoadsSavedVariablesOnceBeforeTheFirstFrame) {
    ESCacheMgr::Instance().Save("count", plat::DynValue(5.0));
    ESCacheMgr::Instance().Save("name", plat::DynValue(std::string("Ann")));
    DialogVariableLoaderAndSaver& saver = Place();
    EXPECT_FALSE(saver.isLoaded);
    // Saving at this point would replace the stored 5 and "Ann" with the initial values before
    // they were ever loaded.
    saver.SaveData(); // before loading: nothing is saved
    EXPECT_FALSE(ESCacheMgr::Instance().KeyExists("unsaved"));
    EXPECT_EQ(lua.GetVariable("count"), plat::DynValue(1.0));

    engine.Step(Frame);
    EXPECT_TRUE(saver.isLoaded);
    EXPECT_EQ(lua.GetVariable("count"), plat::DynValue(5.0));
    EXPECT_EQ(lua.GetVariable("name"), plat::DynValue(std::string("Ann")));
    EXPECT_EQ(lua.GetVariable("unsaved"), plat::DynValue(true)); // no key: left alone

    lua.SetVariable("count", 9.0);
    // Lua and the cache now disagree on purpose: a second load in the next frame would turn the 9
    // into a 6.
    ESCacheMgr::Instance().Save("count", plat::DynValue(6.0));
    engine.Step(Frame);
    EXPECT_EQ(lua.GetVariable("count"), plat::DynValue(9.0)); // not loaded again
}

TEST_F(LoaderAndSaverTest, FirstSaveHasNoLimitThenOncePerThreeSeconds) {
    DialogVariableLoaderAndSaver& saver = Place();
    engine.Step(Frame);
    lua.SetVariable("count", 2.0);
    engine.SetPaused(true); // right after loading: saves at once
    EXPECT_EQ(Saved("count"), plat::DynValue(2.0));
    EXPECT_EQ(Saved("unsaved"), plat::DynValue(true));
    // Pausing writes the file as well, not just the cache in memory.
    EXPECT_TRUE(std::filesystem::exists(dir / "SaveData.json"));

    lua.SetVariable("count", 3.0);
    engine.SetPaused(false); // resuming does not save
    EXPECT_EQ(Saved("count"), plat::DynValue(2.0));
    StepSeconds(engine, 1.0);
    saver.SaveData(); // within 3 s of the last save
    EXPECT_EQ(Saved("count"), plat::DynValue(2.0));
    StepSeconds(engine, 2.0); // 3 s after the save
    saver.SaveData();
    EXPECT_EQ(Saved("count"), plat::DynValue(3.0));

    // A fresh cache sees what was synced to the file.
    lua.SetVariable("count", 4.0);
    // Waits out the three-second limit, so that the save made on quitting is not refused.
    StepSeconds(engine, 3.5);
    engine.Quit();
    plat::Engine other;
    EXPECT_EQ(ESCacheMgr::Instance().Load<plat::DynValue>("count", {}), plat::DynValue(4.0));
}

// --- CustomConditionTrigger ---

struct ConditionTriggerTest : ::testing::Test {
    plat::Engine engine;
    plat::LuaEnvironment lua;
    std::vector<double> fired; // unscaled times

    // An empty trigger condition counts as true, and an empty disable condition never switches the
    // component off.
    CustomConditionTrigger& Place(std::string condition, std::string disable, float period) {
        auto& t = engine.CreateObject("cond").AddComponent<CustomConditionTrigger>();
        t.triggerCondition = std::move(condition);
        t.disableCondition = std::move(disable);
        t.checkingPeriod = period;
        t.lua = &lua;
        t.actionToTrigger.AddListener([this] { fired.push_back(engine.Time().unscaledTime); });
        return t;
    }
};

TEST_F(ConditionTriggerTest, FiresEveryPeriodWhileTheConditionHolds) {
    Place("Variable['on'] == true", "", 2.0f);
    lua.SetVariable("on", true);
    StepSeconds(engine, 10.0);
    // With at most 2.2 s between fires, four fit into 10 s, the last by 8.8 s. ASSERT protects the
    // access to fired[0].
    ASSERT_GE(fired.size(), 4u);
    // The timer passes the period, and the check comes in the next frame: between two fires
    // lie more than the period plus one frame and at most the period plus two frames.
    EXPECT_GT(fired[0], 2.0);
    for (size_t i = 1; i < fired.size(); ++i) {
        // With a period of 2 s and frames of 0.1 s, the gap lies above 2.1 s and does not exceed
        // 2.2 s. The 1e-6 allows for rounding in the summed frame times.
        EXPECT_GT(fired[i] - fired[i - 1], 2.0 + Frame - 1e-6);
        EXPECT_LE(fired[i] - fired[i - 1], 2.0 + 2 * Frame + 1e-6);
    }
    lua.SetVariable("on", false);
    size_t before = fired.size();
    StepSeconds(engine, 5.0);
    EXPECT_EQ(fired.size(), before);
}

TEST_F(ConditionTriggerTest, DisableConditionFiresOnceMoreThenStops) {
    CustomConditionTrigger& t = Place("", "Variable['done'] == true", 2.0f);
    // The second check comes by 4.4 s at the latest and the third after 6.3 s at the earliest, so
    // exactly two lie within 4.5 s.
    StepSeconds(engine, 4.5); // two checks
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_TRUE(t.IsEnabled());
    lua.SetVariable("done", true);
    // This reaches 6.8 s, past the latest time for the third check, 6.6 s, and well before a
    // fourth.
    StepSeconds(engine, 2.3); // the check in this period fires, then disables
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_FALSE(t.IsEnabled());
    StepSeconds(engine, 10.0);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(ConditionTriggerTest, LuaErrorInterruptsTheCheck) {
    // The disable condition is always true, so the component would switch itself off if the check
    // went on after the error.
    CustomConditionTrigger& t = Place("error('bad')", "true", 0.5f);
    plat::LogCapture log;
    StepSeconds(engine, 1.0);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(t.IsEnabled()); // the disable test was not reached
    EXPECT_NE(t.LastError().find("bad"), std::string::npos);
    EXPECT_TRUE(log.Contains("CustomConditionTrigger on cond"));
}

TEST_F(ConditionTriggerTest, DebugLogsEachTest) {
    CustomConditionTrigger& t = Place("1 == 1", "", 0.5f);
    t.debug = true;
    plat::LogCapture log;
    // Long enough for one check: with a period of 0.5 s it comes within two further frames.
    StepSeconds(engine, 0.7);
    EXPECT_TRUE(log.Contains("Lua(1 == 1) = true", plat::LogLevel::Info));
}

// --- conversation triggers ---

struct RecordingListener : plat::IConversationListener {
    std::vector<plat::ConversationInfo> starts;
    std::vector<int> lines;
    void OnConversationStart(const plat::ConversationInfo& info) override {
        starts.push_back(info);
    }
    // Keeps the entry ids in the order shown; -1 marks a subtitle that has no stored entry.
    void OnConversationLine(const plat::Subtitle& s) override {
        lines.push_back(s.dialogueEntry ? s.dialogueEntry->id : -1);
    }
};

struct TriggerTest : ::testing::Test {
    // The runner's database, Lua environment and listener outlive the engine that owns it.
    plat::LuaEnvironment lua;
    plat::ConversationDatabase db;
    RecordingListener listener;
    plat::Engine engine;
    // Owned by the DialogueManager object in the engine and valid as long as that object exists.
    plat::ConversationRunner* runner = nullptr;

    TriggerTest()
        : db(MakeDatabase({
              ConversationDef{
                  1, "Mary", MaryActor, {{0, NoActor, {1}}, {1, MaryActor, {2}}, {2, MaryActor}}},
              ConversationDef{
                  2, "Closed", MaryActor, {{0, NoActor, {1}}, {1, MaryActor, {}, "false"}}},
          })) {
        // Without this, lines could end and lead on to the next while a test runs, and
        // lines.back() would no longer show what the trigger started.
        for (int id : {1, 2})
            for (plat::DialogueEntry& e : db.FindConversation(id)->entries)
                e.sequence = "WaitForMessage(Never)"; // every line stays until stopped
        plat::GameObject& mgr = engine.CreateObject("DialogueManager");
        // Added before the runner, which takes the sequencer in its constructor.
        auto& seq = mgr.AddComponent<plat::SequencerComponent>();
        runner = &mgr.AddComponent<plat::ConversationRunner>(db, lua, seq.Get());
        runner->AddListener(&listener);
        // Takes the binding from the runner, so DialogSysUtility can also report the active
        // conversation.
        DialogSysUtility::Bind(DialogSysUtilityBinding::Of(*runner));
    }
    // Unbinds while the runner still exists, since the members are destroyed only after this body.
    ~TriggerTest() override { DialogSysUtility::Unbind(); }
};

TEST_F(TriggerTest, SimpleTriggerStartsAtEntryZeroForMinusOneAndKeepsIt) {
    plat::DialogueUI window;
    auto& t = engine.CreateObject("chat").AddComponent<SimpleDialogSystemTrigger>();
    t.conversationID = 1;
    t.initialDialogEntryID = -1;
    t.overrideDialogueUITrans = &window;
    t.StartConversation();
    // The corrected start is written back to the field, so the trigger itself now holds 0.
    EXPECT_EQ(t.initialDialogEntryID, 0);
    ASSERT_EQ(listener.starts.size(), 1u);
    EXPECT_EQ(listener.starts[0].title, "Mary");
    // The trigger passes no actors, and the conversation's own actor, Mary, is not filled in for
    // them.
    EXPECT_EQ(listener.starts[0].actorId, plat::kNoActor);
    EXPECT_EQ(listener.starts[0].conversantId, plat::kNoActor);
    ASSERT_FALSE(listener.lines.empty());
    EXPECT_EQ(listener.lines[0], 0);

    t.initialDialogEntryID = 2;
    t.StartConversation(); // not exclusive: replaces the running one
    EXPECT_EQ(listener.lines.back(), 2);
    EXPECT_EQ(DialogSysUtility::CurrentActiveConversationID(), 1);

    t.StopCurrentConversation();
    EXPECT_FALSE(runner->IsConversationActive());
    // Stopping also clears the trigger's conversation id, so it must be set again before the next
    // start.
    EXPECT_EQ(t.conversationID, -1);
    EXPECT_EQ(DialogSysUtility::CurrentActiveConversationID(), -1);
}

TEST_F(TriggerTest, SimpleTriggerRefusesUnknownIdAndExclusiveWhileRunning) {
    auto& t = engine.CreateObject("chat").AddComponent<SimpleDialogSystemTrigger>();
    t.conversationID = 77;
    t.StartConversation();
    EXPECT_TRUE(listener.starts.empty());

    t.conversationID = 1;
    t.StartConversation();
    ASSERT_EQ(listener.starts.size(), 1u);
    t.conversationID = 2;
    t.exclusive = true;
    // An exclusive trigger gives way to the running conversation and does not replace it, so the
    // count of starts stays at one.
    t.StartConversation();
    EXPECT_EQ(listener.starts.size(), 1u);
    EXPECT_EQ(runner->ActiveConversation().title, "Mary");
}

TEST_F(TriggerTest, CustomTriggerSkipsWithReasonOrStartsAtItsEntry) {
    // The reasons for skipping a conversation are logged only from this level on, and the checks
    // below look for them.
    plat::DialogueDebug::SetLevel(plat::DialogueDebug::Level::Info);
    auto& t = engine.CreateObject("door").AddComponent<CustomDialogSystemTrigger>();
    t.conversationActor = MaryActor; // not passed on
    plat::LogCapture log;

    t.conversation = "Closed"; // its only line's condition is false
    t.OnUse();
    EXPECT_TRUE(listener.starts.empty());
    EXPECT_TRUE(log.Contains("trigger fired on door but skipped conversation 'Closed': no valid "
                             "entries",
                             plat::LogLevel::Info));

    t.conversation = "Mary";
    // Any negative entry id is taken as 0, not just -1.
    t.initialDialogEntryID = -4;
    t.OnUse();
    EXPECT_EQ(t.initialDialogEntryID, 0);
    ASSERT_EQ(listener.starts.size(), 1u);
    EXPECT_EQ(listener.starts[0].actorId, plat::kNoActor);
    EXPECT_EQ(listener.lines.back(), 0);

    t.exclusive = true;
    t.initialDialogEntryID = 2;
    t.OnUse();
    EXPECT_EQ(listener.starts.size(), 1u);
    EXPECT_TRUE(log.Contains("'Mary': another conversation is active", plat::LogLevel::Info));

    t.exclusive = false;
    // The same trigger, no longer exclusive, now replaces the running conversation and begins at
    // entry 2.
    t.OnUse();
    EXPECT_EQ(listener.lines.back(), 2);

    // Without informational logging the skip is silent.
    plat::DialogueDebug::SetLevel(plat::DialogueDebug::Level::Warnings);
    log.Clear();
    t.conversation = "Closed";
    t.OnUse();
    EXPECT_TRUE(log.Lines().empty());
    t.conversation = "";
    t.OnUse();
    // Still the two starts of "Mary": neither the closed conversation nor the empty title added
    // one.
    EXPECT_EQ(listener.starts.size(), 2u);
}

// The setter is given only a variable name; the value ends up in the environment of the bound
// runner. Writing a string after a boolean replaces the value together with its type.
TEST_F(TriggerTest, VariableSetterWritesTheRunnersVariable) {
    auto& s = engine.CreateObject("toggle").AddComponent<DialogVariableSetter>();
    s.varName = "seenNewspaper";
    s.SetBool(true);
    EXPECT_EQ(lua.GetVariable("seenNewspaper"), plat::DynValue(true));
    s.SetString("yes");
    EXPECT_EQ(lua.GetVariable("seenNewspaper"), plat::DynValue(std::string("yes")));
}

// --- QuestWatcher ---

TEST(QuestWatcherTest, LogsEachQuestEvent) {
    plat::Engine engine;
    auto& quests = engine.CreateObject("DialogueManager").AddComponent<plat::QuestLog>();
    auto& watcher = engine.CreateObject("watcher").AddComponent<QuestWatcher>();
    plat::LogCapture log;
    quests.SetQuestState("Diary", plat::QuestState::Active);
    quests.SetQuestState("Diary", plat::QuestState::Active); // no change, no event
    quests.SetTracking("Diary", true);
    quests.SetTracking("Diary", false);
    std::vector<std::string> texts;
    for (const auto& l : log.Lines())
        texts.push_back(l.text);
    // Comparing the whole list checks the order as well, and shows that the repeated Active state
    // logged nothing.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"quest:Diary state changed", "quest:Diary tracking enabled",
                                        "quest:Diary tracking disabled"}));
    // A disabled watcher stays silent although the quest still changes its state.
    watcher.SetEnabled(false);
    log.Clear();
    quests.SetQuestState("Diary", plat::QuestState::Success);
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
