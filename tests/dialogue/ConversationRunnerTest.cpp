#include "platform/dialogue/runner/ConversationRunner.h"
#include "platform/core/Log.h"
#include "platform/dialogue/sequencer/SequencerComponent.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Two conversations over a player (1) and Mary (2):
//   Chat:   START → Hello → menu {A if metMary, B, C (PlayerAuto)}; A, B → After (waits for
//           the message Go, counts score) → Bye; C → Bye
//   Branch: START → {Hidden (false condition), Shown (continues itself at 0.2 s)} → Cross,
//           which links into Chat's Bye
//   Custom: START → Blinking (a game command that ends itself) → Done
const char* kDatabase = R"json({
  "actors": [{"id": 1, "name": "Player", "isPlayer": true,
              "displayName": {"zh-TW": "你", "en": "You"}},
             {"id": 2, "name": "Mary", "displayName": {"zh-TW": "瑪莉", "en": "Mary"}}],
  "variables": [{"name": "metMary", "value": false}, {"name": "score", "value": 0}],
  "settings": {"defaultLanguage": "zh-TW", "emphasis": [{"color": "#FF0000", "bold": true}]},
  "conversations": [
    {"id": 1, "title": "Chat", "actor": 2, "conversant": 1, "entries": [
      {"id": 0, "actor": null, "links": [1]},
      {"id": 1, "actor": 2, "text": {"zh-TW": "你好", "en": "Hello"}, "sequence": "Delay(0.5)",
       "links": [2, 3, 4]},
      {"id": 2, "actor": 1, "text": "A", "condition": "Variable[\"metMary\"] == true",
       "links": [5]},
      {"id": 3, "actor": 1, "text": "B long", "menuText": "B", "links": [5]},
      {"id": 4, "actor": 1, "text": "C", "fields": {"PlayerAuto": "true"}, "links": [6]},
      {"id": 5, "actor": 2, "text": "After", "script": "Variable[\"score\"] = Variable[\"score\"] + 1",
       "sequence": "WaitForMessage(Go)", "links": [6]},
      {"id": 6, "actor": 2, "text": {"zh-TW": "[em1]再見[/em1]", "en": "[em1]Bye[/em1]"}}]},
    {"id": 2, "title": "Branch", "actor": 2, "conversant": 1, "entries": [
      {"id": 0, "actor": null, "links": [1, 2]},
      {"id": 1, "actor": 2, "text": "Hidden", "condition": "false"},
      {"id": 2, "actor": 2, "text": "Shown", "sequence": "Delay(100); Continue()@0.2",
       "links": [3]},
      {"id": 3, "actor": 2, "text": {"en": "Cross"}, "links": [{"conversation": 1, "entry": 6}]}]},
    {"id": 3, "title": "Custom", "actor": 2, "conversant": 1, "entries": [
      {"id": 0, "actor": null, "links": [1]},
      {"id": 1, "actor": 2, "text": "Blinking", "sequence": "Blink(3)", "links": [2]},
      {"id": 2, "actor": 2, "text": "Done"}]}
  ]})json";

struct Panel : ISubtitlePanel {
    std::vector<std::string> shown; // the texts, in order
    int hidden = 0;
    Subtitle last;
    void ShowSubtitle(const Subtitle& s) override {
        shown.push_back(s.formattedText.text);
        last = s;
    }
    void HideSubtitle(const Subtitle&) override { ++hidden; }
};

struct Menu : IResponseMenuPanel {
    std::vector<std::vector<std::string>> menus; // the reply texts of each ShowResponses
    double timeout = -1;
    int hides = 0;
    int answeredEntry = -1; // the line the replies answer
    void ShowResponses(const Subtitle& s, const std::vector<Response>& responses,
                       double t) override {
        std::vector<std::string> texts;
        for (const Response& r : responses)
            texts.push_back(r.formattedText.text);
        menus.push_back(texts);
        timeout = t;
        answeredEntry = s.dialogueEntry ? s.dialogueEntry->id : -1;
    }
    void HideResponses() override { ++hides; }
};

struct Listener : IConversationListener {
    std::vector<std::string> events;
    void OnConversationStart(const ConversationInfo& i) override {
        events.push_back("start " + i.title);
    }
    void OnConversationLine(const Subtitle& s) override {
        events.push_back("line " + std::to_string(s.dialogueEntry->conversationId) + "/" +
                         std::to_string(s.dialogueEntry->id));
    }
    void OnConversationResponseMenu(const std::vector<Response>& r) override {
        events.push_back("menu " + std::to_string(r.size()));
    }
    void OnConversationEnd(const ConversationInfo& i) override {
        events.push_back("end " + std::to_string(i.conversationId));
    }
};

// A game command: ends itself after as many frames as its parameter says.
struct BlinkCommand : SequencerCommand {
    static inline int started = 0;
    static inline int updates = 0;
    int frames = 0;
    void Start(const SequencerParams& p) override {
        ++started;
        frames = p.GetInt(0, 1);
    }
    void Update(double) override {
        if (++updates >= frames)
            End();
    }
};

struct RunnerTest : testing::Test {
    // What the runner refers to outlives the engine that destroys the runner.
    LuaEnvironment lua;
    ConversationDatabase db;
    Panel npc, pc;
    Menu menu;
    Listener listener;
    Engine engine;
    SequencerComponent* seq = nullptr;
    ConversationRunner* runner = nullptr;

    void SetUp() override {
        DatabaseLoad load = ConversationDatabase::LoadText(kDatabase, "runner.json");
        ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
        db = std::move(load.database);
        GameObject& mgr = engine.CreateObject("DialogueManager");
        seq = &mgr.AddComponent<SequencerComponent>();
        runner = &mgr.AddComponent<ConversationRunner>(db, lua, seq->Get());
        runner->SetDefaultUI({&npc, &pc, &menu, nullptr});
        runner->AddListener(&listener);
        BlinkCommand::started = BlinkCommand::updates = 0;
        seq->Get().RegisterCommand("Blink", [] { return std::make_unique<BlinkCommand>(); });
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(0.1);
    }
    // Runs Chat up to the frame in which its reply menu appears: START, then Hello for 0.5 s.
    void ToMenu() {
        ASSERT_TRUE(runner->StartConversation("Chat"));
        for (int i = 0; i < 20 && !runner->CurrentState()->hasResponseMenu; ++i)
            Frames(1);
        ASSERT_TRUE(runner->CurrentState()->hasResponseMenu);
        ASSERT_EQ(engine.Time().frameCount, 6u);
    }
    int EntryId() const { return runner->CurrentEntry() ? runner->CurrentEntry()->id : -1; }
};

} // namespace

TEST_F(RunnerTest, LinesGoThroughTheSpeakersPanelAndTheMenuHoldsOnlyValidReplies) {
    ASSERT_TRUE(runner->StartConversation("Chat"));
    EXPECT_TRUE(runner->IsConversationActive());
    EXPECT_EQ(runner->CurrentConversationId(), 1);
    EXPECT_TRUE(npc.shown.empty()); // START has no speaker and no text: no panel
    Frames(1);
    EXPECT_EQ(npc.shown, std::vector<std::string>{"你好"});
    EXPECT_EQ(npc.last.speaker.displayName, "瑪莉");
    EXPECT_EQ(npc.last.listener.actorId, 1);
    EXPECT_EQ(EntryId(), 1);

    Frames(4); // 0.4 s of the 0.5 s delay
    EXPECT_TRUE(menu.menus.empty());
    Frames(2);
    ASSERT_EQ(menu.menus.size(), 1u);
    EXPECT_EQ(menu.menus[0], (std::vector<std::string>{"B", "C"})); // A's condition is false
    EXPECT_EQ(menu.answeredEntry, 1);
    EXPECT_EQ(menu.timeout, 0);
    ASSERT_EQ(runner->CurrentState()->pcResponses.size(), 2u);
    EXPECT_EQ(runner->CurrentState()->pcResponses[0].destination, (Link{1, 3}));

    ASSERT_TRUE(runner->ChooseResponse(size_t{0}));
    EXPECT_EQ(menu.hides, 1);
    EXPECT_EQ(pc.shown, std::vector<std::string>{"B long"}); // the line, not the menu text
    Frames(2);
    EXPECT_EQ(EntryId(), 5); // After: its sequence waits for a message
    EXPECT_EQ(lua.GetVariable("score"), DynValue(1.0));
    Frames(20);
    EXPECT_EQ(EntryId(), 5);
    seq->Get().SendMessage("Go"); // ends After's sequence; the runner moves on in its Update
    EXPECT_EQ(EntryId(), 5);
    Frames(1);
    EXPECT_EQ(EntryId(), 6);
    EXPECT_EQ(npc.last.formattedText.text, "再見");
    ASSERT_EQ(npc.last.formattedText.emphases.size(), 1u);
    EXPECT_EQ(npc.last.formattedText.emphases[0].emphasis.color, 0xFF0000FFu);
    Frames(1); // Bye has no sequence: it ends in the next frame, and with it the conversation
    EXPECT_FALSE(runner->IsConversationActive());
    EXPECT_EQ(runner->CurrentConversationId(), -1);
    EXPECT_EQ(runner->CurrentState(), nullptr);

    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"start Chat", "line 1/0", "line 1/1", "menu 2", "line 1/3",
                                        "line 1/5", "line 1/6", "end 1"}));
    EXPECT_EQ(npc.hidden + pc.hidden, 4); // every shown line was hidden when done
}

TEST_F(RunnerTest, TimeLimitChoosesTheFirstReplyByDefault) {
    runner->SetResponseTimeout(1.0);
    ToMenu();
    EXPECT_EQ(menu.timeout, 1.0);
    Frames(9); // the limit counts from the frame after the menu appeared
    EXPECT_TRUE(runner->CurrentState()->hasResponseMenu);
    Frames(1);
    EXPECT_FALSE(runner->CurrentState()->hasResponseMenu);
    EXPECT_EQ(pc.shown, std::vector<std::string>{"B long"});
}

TEST_F(RunnerTest, TimeLimitCallsTheNamedHandler) {
    runner->SetResponseTimeout(0.5);
    runner->SetResponseTimeoutAction(ResponseTimeoutAction::Custom);
    int calls = 0;
    // What the game's handler does: follow the reply marked PlayerAuto.
    runner->RegisterHandler("OnConversationTimeout", [&] {
        ++calls;
        for (const Response& r : runner->CurrentState()->pcResponses)
            if (auto f = FindField(r.destinationEntry->fields, "PlayerAuto"); f && *f == "true") {
                runner->ChooseResponse(r);
                return;
            }
    });
    ToMenu();
    Frames(4);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pc.shown, std::vector<std::string>{"C"});
    Frames(3);
    EXPECT_EQ(calls, 1); // once per menu
    EXPECT_EQ(listener.events.back(), "end 1");
}

TEST_F(RunnerTest, TimeLimitWithAnUnregisteredHandlerKeepsTheMenu) {
    runner->SetResponseTimeout(0.3);
    runner->SetResponseTimeoutAction(ResponseTimeoutAction::Custom, "Nobody");
    ToMenu();
    LogCapture log;
    Frames(5);
    EXPECT_TRUE(log.Contains("no handler \"Nobody\"", LogLevel::Warning));
    EXPECT_TRUE(runner->CurrentState()->hasResponseMenu);
    EXPECT_TRUE(pc.shown.empty());
}

TEST_F(RunnerTest, UpdateResponsesShowsRepliesThatBecameValid) {
    ToMenu();
    runner->UpdateResponses(); // nothing changed: the menu is not rebuilt
    EXPECT_EQ(menu.menus.size(), 1u);
    lua.SetVariable("metMary", true);
    runner->UpdateResponses();
    ASSERT_EQ(menu.menus.size(), 2u);
    EXPECT_EQ(menu.menus[1], (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(listener.events.back(), "menu 3");
    EXPECT_TRUE(runner->ChooseResponse(size_t{0}));
    EXPECT_EQ(pc.shown, std::vector<std::string>{"A"});
}

TEST_F(RunnerTest, EntryTestFiltersLinks) {
    runner->SetEntryValidator([](const DialogueEntry& e) { return e.id != 3; });
    ToMenu();
    EXPECT_EQ(menu.menus[0], std::vector<std::string>{"C"});
    EXPECT_TRUE(runner->HasValidEntry("Chat"));
    EXPECT_FALSE(runner->HasValidEntry("Chat", 6)); // Bye has no links
    EXPECT_FALSE(runner->HasValidEntry("Nothing"));
}

TEST_F(RunnerTest, FalseConditionsAreSkippedAndContinueEndsALine) {
    runner->SetLanguage("en");
    ASSERT_TRUE(runner->StartConversation("Branch"));
    Frames(1);
    EXPECT_EQ(npc.shown, std::vector<std::string>{"Shown"});
    Frames(2); // Continue()@0.2 ends the line long before its Delay(100)
    EXPECT_EQ(npc.shown, (std::vector<std::string>{"Shown", "Cross"}));
    EXPECT_EQ(runner->CurrentConversationId(), 2);
    Frames(1); // Cross links into Chat
    EXPECT_EQ(EntryId(), 6);
    EXPECT_EQ(runner->CurrentConversationId(), 1);
    EXPECT_EQ(runner->ActiveConversation().conversationId, 2);
    EXPECT_EQ(npc.last.formattedText.text, "Bye");
}

TEST_F(RunnerTest, ACustomCommandThatEndsItselfMovesTheLineOn) {
    ASSERT_TRUE(runner->StartConversation("Custom"));
    Frames(1);
    EXPECT_EQ(EntryId(), 1);
    EXPECT_EQ(BlinkCommand::started, 1);
    Frames(2);
    EXPECT_EQ(EntryId(), 1); // two of its three frames
    Frames(1);
    EXPECT_EQ(EntryId(), 2);
    EXPECT_EQ(BlinkCommand::updates, 3);
}

TEST_F(RunnerTest, StartsAtAnEntryAndRefusesUnknownOnes) {
    ASSERT_TRUE(runner->StartConversation("Chat", {.entryId = 5}));
    EXPECT_EQ(EntryId(), 5);
    EXPECT_EQ(npc.shown, std::vector<std::string>{"After"});

    LogCapture log;
    EXPECT_FALSE(runner->StartConversation("Nothing"));
    EXPECT_FALSE(runner->StartConversation("Chat", {.entryId = 42}));
    EXPECT_TRUE(log.Contains("no conversation titled \"Nothing\"", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("has no entry 42", LogLevel::Warning));
    EXPECT_EQ(EntryId(), 5); // the running conversation was not disturbed

    // A new start stops the running conversation first.
    ASSERT_TRUE(runner->StartConversation("Custom"));
    EXPECT_EQ(runner->ActiveConversation().title, "Custom");
    EXPECT_NE(std::find(listener.events.begin(), listener.events.end(), "end 1"),
              listener.events.end());
}

TEST_F(RunnerTest, AWindowOverrideGetsTheLinesAndEvents) {
    Panel windowNpc;
    Menu windowMenu;
    Listener window;
    DialogueUI override{&windowNpc, nullptr, &windowMenu, &window};
    ASSERT_TRUE(runner->StartConversation("Chat", {.conversantId = 1, .ui = &override}));
    Frames(7);
    EXPECT_EQ(windowNpc.shown, std::vector<std::string>{"你好"});
    EXPECT_TRUE(npc.shown.empty());
    EXPECT_EQ(windowMenu.menus.size(), 1u);
    EXPECT_TRUE(menu.menus.empty());
    EXPECT_EQ(window.events, listener.events);
    runner->ChooseResponse(size_t{1});
    EXPECT_EQ(pc.shown, std::vector<std::string>{"C"}); // the default player panel is kept
    EXPECT_EQ(runner->ActiveConversation().conversantId, 1);
}

TEST_F(RunnerTest, StopEndsTheConversationAndResetRestoresTheDatabase) {
    ToMenu();
    EXPECT_EQ(runner->GetEntryStatus(1, 1), EntryStatus::WasDisplayed);
    EXPECT_EQ(runner->GetEntryStatus(1, 3), EntryStatus::WasOffered);
    EXPECT_EQ(runner->GetEntryStatus(1, 2), EntryStatus::Untouched); // its condition is false
    EXPECT_EQ(runner->GetEntryStatus(1, 6), EntryStatus::Untouched);
    runner->StopConversation();
    EXPECT_FALSE(runner->IsConversationActive());
    EXPECT_EQ(runner->CurrentState(), nullptr);
    EXPECT_EQ(menu.hides, 1);
    EXPECT_EQ(listener.events.back(), "end 1");
    EXPECT_FALSE(runner->ChooseResponse(size_t{0}));
    Frames(5);
    EXPECT_TRUE(pc.shown.empty());
    EXPECT_EQ(seq->Get().PlayingCount(), 0u);

    lua.SetVariable("metMary", true);
    lua.SetVariable("score", 7.0);
    lua.SetVariable("extra", std::string("x"));
    db.FindEntry(1, 1)->sequence = "Delay(0)";
    runner->ResetDatabaseState();
    EXPECT_EQ(runner->GetEntryStatus(1, 1), EntryStatus::Untouched);
    EXPECT_EQ(runner->GetEntryStatus(1, 3), EntryStatus::Untouched);
    EXPECT_EQ(lua.GetVariable("metMary"), DynValue(false));
    EXPECT_EQ(lua.GetVariable("score"), DynValue(0.0));
    EXPECT_FALSE(lua.HasVariable("extra"));
    EXPECT_EQ(db.FindEntry(1, 1)->sequence, "Delay(0.5)");
}

TEST_F(RunnerTest, DestroyingTheRunnerStopsItsSequencesQuietly) {
    ASSERT_TRUE(runner->StartConversation("Chat", {.entryId = 5})); // waits for a message
    ASSERT_EQ(seq->Get().PlayingCount(), 1u);
    size_t events = listener.events.size();
    engine.Destroy(*runner);
    engine.FlushDestroyed();
    EXPECT_EQ(seq->Get().PlayingCount(), 0u);
    EXPECT_EQ(listener.events.size(), events); // panels and listeners are not called
    seq->Get().SendMessage("Go");
    Frames(2); // the sequencer lives on without calling into the destroyed runner
}

namespace {

// Where the conversation goes after entry 1 (a line of Mary's) with the given links:
// "entry N", "menu N,M" (the replies' entry ids) or "end".
std::string NextAfter(const std::string& links) {
    std::string json = R"json({
      "actors": [{"id": 1, "name": "P", "isPlayer": true}, {"id": 2, "name": "M"}],
      "conversations": [{"id": 1, "title": "T", "actor": 2, "conversant": 1, "entries": [
        {"id": 0, "actor": null, "links": [1]},
        {"id": 1, "actor": 2, "text": "first", "links": )json" +
                       links + R"json(},
        {"id": 2, "actor": 2, "text": "npc false", "condition": "1 > 2"},
        {"id": 3, "actor": 2, "text": "npc"},
        {"id": 4, "actor": 1, "text": "pc"},
        {"id": 5, "actor": 1, "text": "pc false", "condition": "false"},
        {"id": 6, "actor": 2, "text": "broken", "condition": "noSuchFunction()"},
        {"id": 7, "actor": null},
        {"id": 8, "actor": 1, "text": "pc 2"},
        {"id": 9, "actor": 2, "text": "npc 2"}]}]})json";
    DatabaseLoad load = ConversationDatabase::LoadText(json, "rules.json");
    if (!load.Ok())
        return testing::PrintToString(load.ErrorLines());
    LuaEnvironment lua;
    Menu menu;
    Engine engine;
    GameObject& mgr = engine.CreateObject("DialogueManager");
    auto& seq = mgr.AddComponent<SequencerComponent>();
    auto& runner = mgr.AddComponent<ConversationRunner>(load.database, lua, seq.Get());
    runner.SetDefaultUI({nullptr, nullptr, &menu, nullptr});
    runner.StartConversation("T");
    engine.Step(0.1); // START → 1
    if (runner.CurrentEntry() == nullptr || runner.CurrentEntry()->id != 1)
        return "did not reach entry 1";
    engine.Step(0.1); // 1 → what follows
    if (!runner.IsConversationActive())
        return "end";
    const ConversationState& s = *runner.CurrentState();
    if (!s.hasResponseMenu)
        return "entry " + std::to_string(s.entry->id);
    std::string out = "menu ";
    for (const Response& r : s.pcResponses)
        out += (out.size() > 5 ? "," : "") + std::to_string(r.destination.entryId);
    return out;
}

} // namespace

TEST(ConversationRunnerLinks, WhichEntryFollows) {
    struct Case {
        const char* links;
        const char* next;
    };
    const Case cases[] = {
        {"[3, 9]", "entry 3"},     // the first valid non-player line
        {"[2, 3]", "entry 3"},     // a false condition is passed over
        {"[4, 3]", "entry 3"},     // a valid non-player line wins over replies
        {"[4, 5, 8]", "menu 4,8"}, // the replies whose conditions hold, in link order
        {"[5]", "end"},            // nothing valid
        {"[]", "end"},             // no links
        {"[6, 4]", "menu 4"},      // a condition that fails to run counts as false
        {"[7]", "entry 7"},        // a node without speaker is gone through like a line
        {"[{\"conversation\": 1, \"entry\": 9}]", "entry 9"},
    };
    LogCapture log; // the broken condition logs
    for (const Case& c : cases)
        EXPECT_EQ(NextAfter(c.links), c.next) << c.links;
    EXPECT_TRUE(log.Contains("noSuchFunction"));
}

TEST(ConversationRunnerLinks, ALongChainWithoutSequencesRunsOneLinePerFrame) {
    // 5000 pass-through nodes in a row: no recursion through the sequencer's callbacks.
    std::string entries = R"({"id": 0, "actor": null, "links": [1]})";
    const int n = 5000;
    for (int i = 1; i <= n; ++i)
        entries += ",{\"id\": " + std::to_string(i) + ", \"actor\": null" +
                   (i < n ? ", \"links\": [" + std::to_string(i + 1) + "]}" : std::string("}"));
    DatabaseLoad load = ConversationDatabase::LoadText(
        R"({"actors": [{"id": 1, "name": "P", "isPlayer": true}], "conversations": [{"id": 1,
            "title": "Chain", "actor": 1, "conversant": 1, "entries": [)" +
            entries + "]}]}",
        "chain.json");
    ASSERT_TRUE(load.Ok()) << testing::PrintToString(load.ErrorLines());
    LuaEnvironment lua;
    Listener listener;
    Engine engine;
    GameObject& mgr = engine.CreateObject("DialogueManager");
    auto& seq = mgr.AddComponent<SequencerComponent>();
    auto& runner = mgr.AddComponent<ConversationRunner>(load.database, lua, seq.Get());
    runner.AddListener(&listener);
    runner.StartConversation("Chain");
    engine.Step(0.1);
    EXPECT_EQ(runner.CurrentEntry()->id, 1);
    for (int i = 0; i < n; ++i)
        engine.Step(0.1);
    EXPECT_FALSE(runner.IsConversationActive());
    EXPECT_EQ(listener.events.size(), static_cast<size_t>(n + 1 + 2)); // lines, start, end
}

namespace {

// Gives Hello another sequence while its line is being shown: a listener that changes the
// content under the runner does not change the line being played.
struct SequenceSwapper : IConversationListener {
    ConversationDatabase* db = nullptr;
    void OnConversationLine(const Subtitle& s) override {
        if (s.dialogueEntry->id == 1)
            db->FindEntry(1, 1)->sequence = "WaitForMessage(Never)";
    }
};

} // namespace

TEST_F(RunnerTest, ALinePlaysTheSequenceItWasBuiltWith) {
    SequenceSwapper swapper;
    swapper.db = &db;
    runner->AddListener(&swapper);
    ToMenu(); // after Hello's 0.5 s, not waiting for the message
    EXPECT_EQ(db.FindEntry(1, 1)->sequence, "WaitForMessage(Never)");
    runner->RemoveListener(&swapper);
}

// A start may play its first entry its own way (a reopened chat's latest line); the entry in
// the database stays as loaded, and an override meant for another entry changes nothing.
TEST_F(RunnerTest, AStartsFirstEntryOverrideLeavesTheContentAsItIs) {
    struct Case {
        const char* name;
        Link target;
        int scoreAfter;  // After's script adds one unless skipped
        bool reachesBye; // with "Delay(0)" instead of waiting for Go, After moves on to Bye
        std::string shownSequence;
    };
    const Case cases[] = {
        {"for After", {1, 5}, 0, true, "Delay(0)"},
        {"for another entry", {1, 1}, 1, false, "WaitForMessage(Go)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner->ResetDatabaseState();
        listener.events.clear();
        ConversationStartOptions start{.entryId = 5};
        start.firstEntry = FirstEntryOverride{c.target, "Delay(0)", true};
        ASSERT_TRUE(runner->StartConversation("Chat", start));
        EXPECT_EQ(npc.last.sequence, c.shownSequence);
        Frames(3);
        EXPECT_EQ(lua.GetVariable("score"), DynValue(double(c.scoreAfter)));
        const bool bye = std::find(listener.events.begin(), listener.events.end(), "line 1/6") !=
                         listener.events.end();
        EXPECT_EQ(bye, c.reachesBye);
        EXPECT_EQ(db.FindEntry(1, 5)->sequence, "WaitForMessage(Go)");
        runner->StopConversation();
        // The next start plays the entry as it is.
        ASSERT_TRUE(runner->StartConversation("Chat", {.entryId = 5}));
        EXPECT_EQ(npc.last.sequence, "WaitForMessage(Go)");
        runner->StopConversation();
    }
}

TEST_F(RunnerTest, RunTimeActorNamesReplaceTheContentsUntilAReset) {
    runner->SetActorDisplayName(2, "Mia");
    ASSERT_TRUE(runner->StartConversation("Chat", {.entryId = 1}));
    EXPECT_EQ(npc.last.speaker.displayName, "Mia");
    EXPECT_EQ(db.FindActor(2)->displayName.Get("zh-TW", "zh-TW"), "瑪莉");
    runner->StopConversation();
    runner->ResetDatabaseState();
    ASSERT_TRUE(runner->StartConversation("Chat", {.entryId = 1}));
    EXPECT_EQ(npc.last.speaker.displayName, "瑪莉");
}
