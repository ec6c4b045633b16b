#include "StoreHarness.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogueSystem.h"
#include "narrative/SimpleDialogSystemTrigger.h"
#include "phone/DialogUICtrler.h"
#include "phone/ForumUICtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/NotificationListCtrler.h"
#include "platform/dialogue/sequencer/SequencerCommand.h"
#include "platform/save/SaveStore.h"

#include <gtest/gtest.h>

using namespace ghostline;
using ghostline::testing::StoreHarness;
using History = std::vector<int32_t>;

namespace {

CharacterData& Character(int conversationID) {
    return *CharacterManager::Instance().charDataCollection->GetCharData(conversationID);
}

// The player has read a character's messages without opening the chat.
void MarkRead(int conversationID) {
    Character(conversationID).unreadMsgNum = 0;
}

std::vector<std::string> BubbleTexts(const DialogUICtrler& window) {
    std::vector<std::string> out;
    for (const MessageBoxCtrler* b : window.Bubbles())
        out.push_back(b->text);
    return out;
}

} // namespace

TEST(DialogStoreTest, UnreadMessagesHoldBackTheNextBatchAndFetchDepthDeliversAtOnce) {
    StoreHarness h;
    DialogDataManager& store = h.Store();
    EXPECT_EQ(store.GetDialogHistory(10), (History{1}));
    EXPECT_EQ(Character(10).unreadMsgNum, 1);
    h.Pass();
    h.Pass();
    EXPECT_EQ(store.GetDialogHistory(10), (History{1})); // unread: nothing more

    MarkRead(10);
    h.Pass();
    EXPECT_EQ(store.GetDialogHistory(10), (History{1, 2}));
    MarkRead(10);
    h.Pass(); // entry 3 has FetchDepth 3: it and the two lines after it come together
    EXPECT_EQ(store.GetDialogHistory(10), (History{1, 2, 3, 4, 5}));
    EXPECT_EQ(Character(10).unreadMsgNum, 3);

    // Ben's first line has FetchDepth 3, but the second line after it is the player's.
    EXPECT_EQ(store.GetDialogHistory(11), (History{1, 2}));
    EXPECT_EQ(Character(11).unreadMsgNum, 2);
}

TEST(DialogStoreTest, DeliveryNotifiesAndMovesTheCharacterToTheTop) {
    StoreHarness h;
    const auto& list = h.Ui().friendList->listViewRoot;
    ASSERT_EQ(list.size(), 4u);
    MarkRead(11);
    MarkRead(12);
    MarkRead(30);
    h.Pass(); // Dan (30) still has lines; he moves to the top
    EXPECT_EQ(list.front()->dialogData.ConversationID(), 30);
    EXPECT_EQ(CharacterManager::Instance().charDataCollection->charDataList.front()->defaultOrder,
              3);
    const auto& records = h.Store().Notifications();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().content, "New message from Dan");
    EXPECT_EQ(records.back().msgType, NotificationMessage::MessageType::NewMessage);
}

TEST(DialogStoreTest, OpeningAChatReplaysAtMostNineteenAndLoadsOlderAbove) {
    struct Case {
        int historySize;
        size_t bubblesBeforeRunner;
        bool loadOlderVisible;
    };
    for (Case c : {Case{25, 18, true}, Case{20, 18, true}, Case{19, 18, false}}) {
        StoreHarness h;
        DialogDataManager& store = h.Store();
        History history;
        for (int i = 1; i <= c.historySize; ++i)
            history.push_back(i);
        store.GetDialogHistory(30) = history;
        store.LoadMessagerDialog(30);
        DialogUICtrler& window = *h.Ui().messager;
        // The replay shows all but the latest; the runner shows the latest at once.
        EXPECT_EQ(window.Bubbles().size(), c.bubblesBeforeRunner + 1) << c.historySize;
        EXPECT_EQ(window.loadOlderHistoryBtnVisible, c.loadOlderVisible) << c.historySize;
        EXPECT_EQ(window.Bubbles().back()->text, "d" + std::to_string(c.historySize));
        EXPECT_EQ(store.GetDialogHistory(30).size(), size_t(c.historySize)); // not appended twice

        if (c.historySize == 25) {
            store.LoadOlderMessagerMsg();
            auto texts = BubbleTexts(window);
            ASSERT_EQ(texts.size(), 25u);
            for (int i = 0; i < 25; ++i)
                EXPECT_EQ(texts[size_t(i)], "d" + std::to_string(i + 1));
            EXPECT_FALSE(window.loadOlderHistoryBtnVisible);
            EXPECT_EQ(window.messagesRoot.front().kind, DialogUICtrler::ListChild::Kind::LoadOlder);
        }
    }
}

TEST(DialogStoreTest, PassAnswersAnOpenMenuWithItsAutomaticReply) {
    StoreHarness h;
    DialogDataManager& store = h.Store();
    EXPECT_EQ(store.GetDialogHistory(12), (History{1}));
    store.LoadMessagerDialog(12);
    h.Run(0.5); // the latest line's replaced sequence ends; the reply menu shows
    const auto* state = DialogueSystem::Instance().Runner().CurrentState();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->hasResponseMenu);
    EXPECT_EQ(state->pcResponses.size(), 2u);
    h.Pass();
    h.Run(0.5);
    EXPECT_EQ(store.GetDialogHistory(12), (History{1, 2, 4}));
    EXPECT_EQ(BubbleTexts(*h.Ui().messager), (std::vector<std::string>{"c1", "auto reply", "c4"}));
}

// The player's saved name is what lines and lists show for the player; the content's actor
// keeps its own display name (a reset or another profile starts from it).
TEST(DialogStoreTest, ThePlayersNameShowsWhileTheContentKeepsItsOwn) {
    StoreHarness h;
    ESCacheMgr::Instance().Save(AppDataManager::PlayerNameKey, std::string("Lin"));
    ESCacheMgr::Instance().SyncToStorage();
    h.Restart();
    const plat::ConversationDatabase& db = DialogueSystem::Instance().Database();
    EXPECT_EQ(DialogSysUtility::GetActorNameByActorID(db, AppDataManager::playerID), "Lin");
    const plat::DialogueEntry* mine = db.FindEntry(11, 3); // "me to Ben"
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(DialogSysUtility::GetSubtitle(db, *mine, false, false)->speaker.displayName, "Lin");
    EXPECT_EQ(db.FindActor(AppDataManager::playerID)->displayName.Get("en", "en"), "You");
}

TEST(DialogStoreTest, NotificationListKeepsTheNewestTen) {
    StoreHarness h;
    h.Stop();
    {
        // Fourteen records in the save file, as an older version may have left them.
        auto file = plat::SaveStore::Open(h.Dir(), ESCacheMgr::SaveFileName);
        std::vector<plat::SaveRecord> records;
        for (int i = 0; i < 14; ++i) {
            NotificationMessage m;
            m.conversationID = 10;
            m.content = "n" + std::to_string(i);
            m.hasRead = true;
            records.push_back(m.ToSaveRecord());
        }
        file->Put(NotificationMsgList::StorageKey, plat::SaveValue(records));
        ASSERT_TRUE(file->Sync());
    }
    h.Restart();
    auto contents = [&] {
        std::vector<std::string> out;
        for (const NotificationMessage& m : h.Store().Notifications())
            out.push_back(m.content);
        return out;
    };
    ASSERT_EQ(contents().size(), 10u);
    EXPECT_EQ(contents().front(), "n4");
    EXPECT_EQ(contents().back(), "n13");
    EXPECT_EQ(h.Ui().notifications->msgBoxGOs.size(), 10u);

    MarkRead(10);
    h.Pass(); // an eleventh record pushes out exactly the oldest
    ASSERT_EQ(contents().size(), 10u);
    EXPECT_EQ(contents().front(), "n5");
    EXPECT_EQ(contents().back(), "New message from Amy");
    EXPECT_EQ(h.Ui().notifications->DisplayOrder().front()->message, "New message from Amy");
}

namespace {

// Counts how often a line's sequence really played.
struct PingCommand : plat::SequencerCommand {
    static inline int played = 0;
    void Start(const plat::SequencerParams&) override {
        ++played;
        End();
    }
};

} // namespace

TEST(DialogStoreTest, ReopeningAChatDoesNotReplayTheLatestLinesSequence) {
    StoreHarness h;
    DialogueSystem::Instance().Sequencer().RegisterCommand(
        "Ping", [] { return std::make_unique<PingCommand>(); });
    PingCommand::played = 0;
    DialogDataManager& store = h.Store();
    store.GetDialogHistory(10) = {1, 2}; // delivered while the chat was closed
    const plat::DialogueEntry* latest = DialogueSystem::Instance().Database().FindEntry(10, 2);
    store.LoadMessagerDialog(10);
    EXPECT_EQ(latest->sequence, "Ping()"); // the content is never rewritten, even meanwhile
    h.Run(1);
    EXPECT_EQ(PingCommand::played, 0);
    EXPECT_EQ(latest->sequence, "Ping()");
    const History& after = store.GetDialogHistory(10); // and the chat went on live
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[2], 3);
}
