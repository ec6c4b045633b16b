// The simulator and the game agree: the player's actions of a simulation, replayed as taps on
// the real phone screen of a MainUI scene on the manual clock, leave the same histories,
// unread counts and notification records in the save.
#include "StoryTestSupport.h"

#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "phone/FriendEntryCtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/MainUIView.h"
#include "platform/fs/Paths.h"
#include "platform/time/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIAnimation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace ghostline::story::testing {
namespace {

constexpr double kFrame = 1.0 / 64;
const std::string kParity = GHOSTLINE_TEST_DIR "/fixtures/parity";

nlohmann::json SavedEntries(const std::string& dataDir) {
    std::ifstream in(dataDir + "/SaveData.json");
    nlohmann::json save = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    return save.is_object() ? save["entries"] : nlohmann::json();
}

// Plays the fixture in a MainUI scene with its phone screen, doing each action at the first
// frame from its time on at which the screen takes it (a page that is still sliding refuses
// taps, as it does for a player).
void PlayByTaps(const std::vector<PlayerAction>& actions, double seconds,
                const plat::DateTime& start, const std::string& dataDir) {
    plat::Paths::SetDataDirOverride(dataDir);
    plat::Paths::SetContentDir(kParity);
    GameContent content = GameContent::Load(kParity);
    ASSERT_TRUE(content.Ok());
    auto clock = std::make_shared<plat::ManualClock>(start);
    plat::ScopedClock scoped(clock);
    std::unique_ptr<MainUI> ui;
    plat::Engine engine;
    engine.RegisterScene("MainUI", [&](plat::Engine& e, plat::Scene&) {
        MainUIOptions options;
        options.dataDir = dataDir;
        ui = BuildMainUI(e, content, options);
    });
    engine.LoadScene("MainUI");
    auto& canvas = engine.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
    std::unique_ptr<MainUIView> view = BuildMainUIView(canvas, *ui);
    DialogDataManager& store = *ui->store;
    plat::ConversationRunner& runner = DialogueSystem::Instance().Runner();
    auto tap = [&](plat::ui::Node& node) { canvas.ClickAt(node.WorldRect().Center()); };

    size_t next = 0;
    for (double elapsed = 0; elapsed < seconds;) {
        elapsed += kFrame;
        clock->Set(start.AddSeconds(elapsed));
        engine.Step(kFrame);
        canvas.EnsureLayout();
        while (next < actions.size() && actions[next].at <= elapsed + 1e-9) {
            const PlayerAction& a = actions[next];
            bool done = false;
            switch (a.kind) {
            case PlayerAction::Kind::OpenChat: {
                CharacterData* c =
                    CharacterManager::Instance().charDataCollection->GetCharData(a.conversationID);
                FriendEntryCtrler* entry = c ? ui->friendList->EntryOf(*c) : nullptr;
                ASSERT_NE(entry, nullptr) << "no friend entry for " << a.conversationID;
                tap(*entry->selfNode);
                done = store.CurrentConversationID() == a.conversationID;
                break;
            }
            case PlayerAction::Kind::ChooseReply: {
                ASSERT_EQ(a.reply, 0u) << "the fixture offers one reply at a time";
                const plat::ConversationState* state = runner.CurrentState();
                if (state && state->hasResponseMenu)
                    tap(view->messager.sendButton->GetNode());
                state = runner.CurrentState();
                done = !state || !state->hasResponseMenu;
                break;
            }
            case PlayerAction::Kind::LeaveChat:
                tap(view->messager.backButton->GetNode());
                done = store.CurrentConversationID() == -1;
                break;
            }
            if (!done)
                break; // refused (the screen is still moving): again next frame
            ++next;
        }
    }
    EXPECT_EQ(next, actions.size()) << "actions the screen never took";
    engine.Quit();
    plat::Paths::SetDataDirOverride("");
}

TEST(SimulatorParity, TheSimulatorLeavesWhatTheGameLeaves) {
    ScratchDir dir;
    SimulateOptions o;
    o.contentDir = kParity;
    o.durationSeconds = 6 * 60;
    o.readAfterSeconds = 20;
    o.fastForward = false;
    o.dataDir = dir.Path() + "/simulated";
    SimulationResult simulated = Simulate(o);
    ASSERT_EQ(simulated.exitCode, 0) << ::testing::PrintToString(simulated.problems);
    ASSERT_EQ(simulated.actions.size(), 8u) << ::testing::PrintToString(simulated.transcript);

    PlayByTaps(simulated.actions, o.durationSeconds, o.start, dir.Path() + "/played");

    const nlohmann::json a = SavedEntries(o.dataDir), b = SavedEntries(dir.Path() + "/played");
    ASSERT_TRUE(a.is_object());
    ASSERT_TRUE(b.is_object());
    for (const char* key : {"dialog_5", "dialog_6", "actor2_unreadMsgNum", "actor3_unreadMsgNum",
                            "TotalUnreadMsg", "CharacterOrder", "dialogSys_notificationMsgs"})
        EXPECT_EQ(a.value(key, nlohmann::json()), b.value(key, nlohmann::json())) << key;
    // And the story did happen: both of Amy's replies, and the line that came while she was
    // left arrived as a notification.
    EXPECT_EQ(a["dialog_5"]["value"], nlohmann::json({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(a["dialogSys_notificationMsgs"]["value"].size(), 3u);

    // The transcript's notifications are the store's records, one line for each.
    int lines = 0;
    for (const std::string& line : simulated.transcript)
        lines += line.find("notification: ") != std::string::npos;
    EXPECT_EQ(lines, 3);
}

} // namespace
} // namespace ghostline::story::testing
