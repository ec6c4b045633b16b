/*
 * Checks when a DialogueSystemTrigger starts a conversation and when it skips or refuses. The
 * fixture builds a small database with one open and one shut conversation, puts the sequencer and
 * the runner on one engine object, and listens to the runner to record what starts. Tests create
 * an inactive trigger, set its fields, activate its object and then fire it by OnUse or by an
 * engine event. The last test fires a trigger in an engine that has no runner.
 */
#include "platform/dialogue/trigger/DialogueSystemTrigger.h"
#include "platform/core/Log.h"
#include "platform/dialogue/sequencer/SequencerComponent.h"
#include "platform/dialogue/trigger/DialogueDebug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

namespace {

// Keeps the information of each conversation started and the entry id of each line shown, in
// order, for the tests to compare.
struct Starts : plat::IConversationListener {
    std::vector<plat::ConversationInfo> infos;
    std::vector<int> lines;
    void OnConversationStart(const plat::ConversationInfo& i) override { infos.push_back(i); }
    void OnConversationLine(const plat::Subtitle& s) override {
        lines.push_back(s.dialogueEntry->id);
    }
};

// Builds a chain of entries 0, 1 and 2. The condition sits on entry 1, the only one that entry 0
// links to, so "false" leaves the conversation without a valid first line.
plat::Conversation MakeConversation(int id, std::string title, std::string condition) {
    plat::Conversation c;
    c.id = id;
    c.title = std::move(title);
    for (int i = 0; i < 3; ++i) {
        plat::DialogueEntry e;
        e.id = i;
        e.actorId = i == 0 ? plat::kNoActor : 2;
        // No test sends this message, so a line keeps playing and its conversation stays active
        // until it is stopped.
        e.sequence = "WaitForMessage(Never)";
        if (i == 1)
            e.condition = condition;
        // The last entry gets no link, which ends the chain.
        if (i < 2)
            e.links.push_back({id, i + 1});
        c.entries.push_back(std::move(e));
    }
    return c;
}

struct DialogueSystemTriggerTest : ::testing::Test {
    // The runner's database, Lua environment and listener outlive the engine that owns it.
    plat::LuaEnvironment lua;
    plat::ConversationDatabase db;
    Starts starts;
    plat::Engine engine;
    // Not owned: the runner is a component of an engine object and lives as long as that object.
    plat::ConversationRunner* runner = nullptr;

    DialogueSystemTriggerTest() {
        std::vector<plat::Actor> actors(2);
        actors[0].id = 1;
        actors[0].isPlayer = true;
        actors[1].id = 2;
        db.Assemble(actors, {MakeConversation(1, "Open", ""), MakeConversation(2, "Shut", "false")},
                    {}, {});
        auto& mgr = engine.CreateObject("DialogueManager");
        // Added before the runner, whose constructor takes this component's sequencer.
        auto& seq = mgr.AddComponent<plat::SequencerComponent>();
        runner = &mgr.AddComponent<plat::ConversationRunner>(db, lua, seq.Get());
        runner->AddListener(&starts);
    }
    ~DialogueSystemTriggerTest() override {
        // The level is shared by the whole program and one test raises it, so it is set back here
        // for the tests that follow.
        plat::DialogueDebug::SetLevel(plat::DialogueDebug::Level::Warnings);
    }

    // Returns a trigger on an inactive object. The caller sets the remaining fields and then
    // activates the owner; an OnEnable trigger fires at that moment and would otherwise miss them.
    plat::DialogueSystemTrigger& Trigger(const char* conversation) {
        auto& obj = engine.CreateObject("npc");
        obj.SetActive(false); // settings first, as a scene places it
        auto& t = obj.AddComponent<plat::DialogueSystemTrigger>();
        t.conversation = conversation;
        return t;
    }
};

TEST_F(DialogueSystemTriggerTest, StartsWithActorConversantAndEntry) {
    auto& t = Trigger("Open");
    t.conversationActor = 2;
    t.conversationConversant = 1;
    t.startConversationEntryID = 1;
    t.Owner().SetActive(true);
    t.OnUse();
    ASSERT_EQ(starts.infos.size(), 1u);
    EXPECT_EQ(starts.infos[0].title, "Open");
    EXPECT_EQ(starts.infos[0].actorId, 2);
    EXPECT_EQ(starts.infos[0].conversantId, 1);
    // The first line shown is entry 1, the start entry set above, not one reached from entry 0.
    EXPECT_EQ(starts.lines.front(), 1);
}

TEST_F(DialogueSystemTriggerTest, FiresOnTheEventItIsSetTo) {
    auto& onStart = Trigger("Open");
    onStart.triggerEvent = plat::DialogueTriggerEvent::OnStart;
    onStart.Owner().SetActive(true);
    EXPECT_TRUE(starts.infos.empty()); // not before its first frame
    engine.Step(0.1);
    EXPECT_EQ(starts.infos.size(), 1u);
    // A second frame must not fire OnStart again.
    engine.Step(0.1);
    EXPECT_EQ(starts.infos.size(), 1u);

    auto& onEnable = Trigger("Open");
    onEnable.triggerEvent = plat::DialogueTriggerEvent::OnEnable;
    // Fires inside SetActive, without a Step. The first conversation is still waiting on its line,
    // so a trigger with default settings starts even then.
    onEnable.Owner().SetActive(true);
    EXPECT_EQ(starts.infos.size(), 2u);
}

TEST_F(DialogueSystemTriggerTest, SkipsWithoutValidEntriesOrWhileAnotherRuns) {
    // Skips are logged at Info, so the level is raised for the messages checked below.
    plat::DialogueDebug::SetLevel(plat::DialogueDebug::Level::Info);
    plat::LogCapture log;
    auto& shut = Trigger("Shut");
    shut.Owner().SetActive(true);
    shut.OnUse();
    EXPECT_TRUE(starts.infos.empty());
    EXPECT_TRUE(log.Contains("trigger fired on npc but skipped conversation 'Shut': no valid "
                             "entries",
                             plat::LogLevel::Info));
    // With the check switched off the same conversation starts, although the condition of entry 1
    // is still false.
    shut.skipIfNoValidEntries = false;
    shut.OnUse();
    EXPECT_EQ(starts.infos.size(), 1u);

    auto& open = Trigger("Open");
    // The conversation started just above is still active, and that is what blocks this trigger
    // until StopConversation.
    open.exclusive = true;
    open.Owner().SetActive(true);
    open.OnUse();
    EXPECT_EQ(starts.infos.size(), 1u);
    EXPECT_TRUE(log.Contains("'Open': another conversation is active", plat::LogLevel::Info));
    runner->StopConversation();
    open.OnUse();
    EXPECT_EQ(starts.infos.size(), 2u);
}

TEST(DialogueSystemTriggerNoRunner, LogsAnError) {
    plat::Engine engine;
    auto& t = engine.CreateObject("npc").AddComponent<plat::DialogueSystemTrigger>();
    t.conversation = "Open";
    plat::LogCapture log;
    t.OnUse();
    EXPECT_TRUE(log.Contains("has no conversation runner"));
    // There is still no runner, so an empty log shows that the missing title is noticed before the
    // runner is needed.
    t.conversation.clear();
    log.Clear();
    t.OnUse(); // no title: nothing at all
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
