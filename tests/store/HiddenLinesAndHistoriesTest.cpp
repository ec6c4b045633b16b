// Lines the player never sees, what a reopened chat plays again, and saved histories that the
// content no longer matches.
#include "StoreHarness.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "phone/DialogUICtrler.h"
#include "platform/core/Log.h"
#include "platform/dialogue/sequencer/SequencerCommand.h"
#include "platform/save/SaveStore.h"

#include <gtest/gtest.h>

using namespace ghostline;
using ghostline::testing::StoreContent;
using ghostline::testing::StoreHarness;
using History = std::vector<int32_t>;

namespace {

// 40 Eve: 1 → 2 (hidden, counts "runs") → 3 (no actor, counts "quiet") → 4 (once "later")
// 41 Fay: lines that each end the conversation, one per way of replaying a line's sequence
const char* kHiddenFixture = R"json({
  "actors": [{"id": 1, "name": "Player", "isPlayer": true}, {"id": 2, "name": "Eve"},
             {"id": 3, "name": "Fay"}],
  "variables": [{"name": "runs", "value": 0}, {"name": "quiet", "value": 0},
                {"name": "later", "value": false}, {"name": "credits", "value": false}],
  "conversations": [
    {"id": 40, "title": "Eve", "actor": 2, "conversant": 1, "entries": [
      {"id": 0, "title": "START", "actor": null, "links": [1]},
      {"id": 1, "actor": 2, "text": "e1", "links": [2]},
      {"id": 2, "actor": 2, "text": "not for the player", "fields": {"Display": false},
       "script": "Variable[\"runs\"] = Variable[\"runs\"] + 1", "links": [3]},
      {"id": 3, "actor": null, "script": "Variable[\"quiet\"] = Variable[\"quiet\"] + 1",
       "links": [4]},
      {"id": 4, "actor": 2, "text": "e4", "condition": "Variable[\"later\"] == true"}]},
    {"id": 41, "title": "Fay", "actor": 3, "conversant": 1, "entries": [
      {"id": 0, "title": "START", "actor": null},
      {"id": 1, "actor": 3, "text": "plain", "sequence": "Ping()"},
      {"id": 2, "actor": 3, "text": "kept", "sequence": "Ping()",
       "fields": {"ReopenSequence": "Keep"}},
      {"id": 3, "actor": 3, "text": "other", "sequence": "Ping()",
       "fields": {"ReopenSequence": "Pong()"}},
      {"id": 4, "actor": 3, "text": "until", "sequence": "Ping()",
       "fields": {"ReopenSequence": "Keep", "ReopenSequenceUntil": "credits"}}]}]})json";

StoreContent HiddenContent() {
    // Eve's actor id 2 goes with her conversation 40. Fay's conversation 41 is not listed, and its
    // test puts the history in by hand.
    return {kHiddenFixture, {{2, 40, 0}}};
}

double Number(const char* variable) {
    plat::DynValue v = DialogueSystem::Instance().Lua().GetVariable(variable);
    const double* d = std::get_if<double>(&v);
    // A variable that holds no number gives -1, which cannot be mistaken for a count, since the
    // counters start at 0 and only go up.
    return d ? *d : -1;
}

CharacterData& Eve() {
    return *CharacterManager::Instance().charDataCollection->GetCharData(40);
}

std::vector<std::string> BubbleTexts(const DialogUICtrler& window) {
    std::vector<std::string> out;
    for (const MessageBoxCtrler* b : window.Bubbles())
        out.push_back(b->text);
    return out;
}

// Counts the sequences that really played.
struct CountingCommand : plat::SequencerCommand {
    // Points to the test's own counter, because the factory makes a new command object each time
    // and a total kept in one would not add up.
    int* count;
    explicit CountingCommand(int* c) : count(c) {}
    void Start(const plat::SequencerParams&) override {
        ++*count;
        End();
    }
};

} // namespace

TEST(HiddenLinesTest, WhileTheChatIsClosedTheyArePassedOnceAndAreNoMessages) {
    StoreHarness h(HiddenContent());
    DialogDataManager& store = h.Store();
    EXPECT_EQ(store.GetDialogHistory(40), (History{1}));
    // Unread messages hold back the next ones, so without this the passes below would bring
    // nothing.
    Eve().unreadMsgNum = 0; // read
    for (int i = 0; i < 4; ++i)
        h.Pass();
    EXPECT_EQ(store.GetDialogHistory(40), (History{1, 2, 3}));
    EXPECT_EQ(Number("runs"), 1);
    EXPECT_EQ(Number("quiet"), 1);
    EXPECT_EQ(Eve().unreadMsgNum, 0);
    ASSERT_EQ(store.Notifications().size(), 1u); // e1's only

    DialogueSystem::Instance().Lua().SetVariable("later", true);
    h.Pass();
    EXPECT_EQ(store.GetDialogHistory(40), (History{1, 2, 3, 4}));
    EXPECT_EQ(Eve().unreadMsgNum, 1);
    EXPECT_EQ(store.Notifications().size(), 2u);
}

TEST(HiddenLinesTest, WhileTheChatIsOpenTheyAreRecordedAndNotStartedAgain) {
    StoreHarness h(HiddenContent());
    DialogDataManager& store = h.Store();
    store.LoadMessagerDialog(40);
    h.Run(1); // the runner goes on live past both and stops before line 4
    EXPECT_EQ(store.GetDialogHistory(40), (History{1, 2, 3}));
    // The runner has already run both scripts. A pass that took the lines for undelivered would
    // run them again and make the counters 2.
    for (int i = 0; i < 4; ++i)
        h.Pass();
    EXPECT_EQ(Number("runs"), 1);
    EXPECT_EQ(Number("quiet"), 1);
    EXPECT_EQ(BubbleTexts(*h.Ui().messager), (std::vector<std::string>{"e1"}));

    // Opened again at the actor-less entry: its script does not run a second time.
    store.LoadMessagerDialog(40);
    h.Run(1);
    EXPECT_EQ(Number("quiet"), 1);
    EXPECT_EQ(BubbleTexts(*h.Ui().messager), (std::vector<std::string>{"e1"}));
    // The script is skipped for the replay only and stays in the shared content, where a first run
    // still needs it.
    EXPECT_FALSE(DialogueSystem::Instance().Database().FindEntry(40, 3)->script.empty());

    DialogueSystem::Instance().Lua().SetVariable("later", true);
    h.Pass();
    h.Run(1);
    EXPECT_EQ(store.GetDialogHistory(40), (History{1, 2, 3, 4}));
    EXPECT_EQ(BubbleTexts(*h.Ui().messager), (std::vector<std::string>{"e1", "e4"}));
}

TEST(ReopenSequenceTest, TheEntryFieldSaysWhatAReopenedChatPlaysAgain) {
    struct Case {
        int entry;
        bool credits;
        int pings, pongs;
    };
    const Case cases[] = {
        {1, false, 0, 0}, // no field: the default, nothing plays twice
        {2, false, 1, 0}, // "Keep": its own sequence again
        {3, false, 0, 1}, // another sequence instead
        {4, false, 1, 0}, // kept until the variable is true...
        {4, true, 0, 0},  // ...then the default
    };
    for (const Case& c : cases) {
        StoreHarness h(HiddenContent());
        int pings = 0, pongs = 0;
        plat::Sequencer& sequencer = DialogueSystem::Instance().Sequencer();
        // Registered anew for each case, since the counters belong to one turn of the loop and the
        // factory refers to them.
        sequencer.RegisterCommand("Ping",
                                  [&] { return std::make_unique<CountingCommand>(&pings); });
        sequencer.RegisterCommand("Pong",
                                  [&] { return std::make_unique<CountingCommand>(&pongs); });
        DialogueSystem::Instance().Lua().SetVariable("credits", c.credits);
        DialogDataManager& store = h.Store();
        // A single entry is the latest one by itself, and the latest line is the one whose
        // sequence may play when the chat opens.
        store.GetDialogHistory(41) = {c.entry};
        store.LoadMessagerDialog(41);
        h.Run(1);
        EXPECT_EQ(pings, c.pings) << c.entry << " credits " << c.credits;
        EXPECT_EQ(pongs, c.pongs) << c.entry << " credits " << c.credits;
        // Whatever was played, the stored sequence stays as written; even entry 3, which played
        // Pong, still says Ping().
        EXPECT_EQ(DialogueSystem::Instance().Database().FindEntry(41, c.entry)->sequence, "Ping()");
    }
}

TEST(SavedHistoryTest, AHistoryEndingInEntriesTheContentLacksGoesOnFromTheNearestOne) {
    struct Case {
        History saved;
        History afterPass;
        std::string logged;
    };
    // The nearest entry is looked for from the end. In {1, 2, 99, 98} that is 2, so 3 comes next
    // and brings 4 and 5 with it in one delivery. In {98, 99} there is none, so the history starts
    // over with 1. The message names the last saved id: 98, then 99.
    const Case cases[] = {
        {{1, 2, 99, 98},
         {1, 2, 3, 4, 5},
         "ends at entry 98, which the content does not have; "
         "going on from entry 2"},
        {{98, 99},
         {1},
         "ends at entry 99, which the content does not have; going on from "
         "the start entry"},
    };
    for (const Case& c : cases) {
        StoreHarness h;
        h.Stop();
        {
            auto file = plat::SaveStore::Open(h.Dir(), ESCacheMgr::SaveFileName);
            file->Put("dialog_10", plat::SaveValue(c.saved));
            ASSERT_TRUE(file->Sync());
        }
        plat::LogCapture log;
        h.Restart();
        // The first start left one message unread, which still holds the chat back after the
        // restart. Marking it read here leaves just the next pass to deliver, which is why the
        // second case ends with {1} and not {1, 2}.
        CharacterManager::Instance().charDataCollection->GetCharData(10)->unreadMsgNum = 0;
        h.Pass();
        EXPECT_EQ(h.Store().GetDialogHistory(10), c.afterPass);
        EXPECT_TRUE(log.Contains("conversation 10: the saved history " + c.logged)) << c.logged;
    }
}
