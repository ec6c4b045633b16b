/*
 * Drives the phone's friend list and notification list on the shared phone fixture and checks what
 * a player would see: badge texts, dot colours, order, tints and target pages. The tests change
 * character data or add notification records directly, run a refresh or a pass with some frames,
 * then read the widgets back. Character data sits behind a singleton, so a change made here is
 * what the lists read next. The last test goes the whole way, from a tap on the canvas through the
 * store to a restart.
 */
#include "PhoneFixture.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "phone/DialogUICtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/NotificationListCtrler.h"
#include "phone/UISoundEffectManager.h"
#include "phone/theme/Theme.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

using namespace ghostline;
using ghostline::testing::PhoneTest;
using plat::ui::Node;

namespace {

// Returns a reference into the shared collection, so an assignment changes what the list reads at
// its next refresh. The id must belong to a loaded character, as the pointer is dereferenced at
// once.
CharacterData& Character(int conversationID) {
    return *CharacterManager::Instance().charDataCollection->GetCharData(conversationID);
}

// A badge whose root is missing or inactive reads as no text, so an old count left in a hidden
// label isn't mistaken for a shown one.
std::string BadgeText(const UnreadBadge& b) {
    return b.rootObj && b.rootObj->ActiveSelf() ? b.label->GetText() : "";
}

} // namespace

class FriendListTest : public PhoneTest {
protected:
    FriendListUICtrler& List() { return *h.Ui().friendList; }
};

TEST_F(FriendListTest, BadgesTotalAndTheNotificationSoundRule) {
    for (int c : {10, 11, 12, 30})
        Character(c).unreadMsgNum = 0;
    List().RefreshUI();
    EXPECT_EQ(BadgeText(List().unreadMsgNotificationUI), ""); // 0 hides the page badge
    // The default of -1 tells a saved 0 from a missing key.
    EXPECT_EQ(ESCacheMgr::Instance().Load<int32_t>(FriendListUICtrler::TotalUnreadMsgKey, -1), 0);

    Character(10).unreadMsgNum = 2;
    Character(11).unreadMsgNum = 3;
    // Stores 2 + 3 = 5 as the total already shown. The refresh then finds no change and updates
    // the badges silently.
    ESCacheMgr::Instance().Save(FriendListUICtrler::TotalUnreadMsgKey, int32_t(5));
    int sounds = h.Ui().sounds->notificationCount;
    List().RefreshUI();
    EXPECT_EQ(BadgeText(List().unreadMsgNotificationUI), "5");
    EXPECT_EQ(h.Ui().sounds->notificationCount, sounds); // 5 was shown already
    EXPECT_EQ(BadgeText(List().EntryOf(Character(10))->unreadMsgInfoUI), "2");
    EXPECT_EQ(BadgeText(List().EntryOf(Character(11))->unreadMsgInfoUI), "3");
    EXPECT_EQ(BadgeText(List().EntryOf(Character(12))->unreadMsgInfoUI), "");

    // 2 + 4 = 6 differs from the cached 5, so the refresh sounds once. It must also store 6, or
    // the next refresh would sound again.
    Character(11).unreadMsgNum = 4;
    List().RefreshUI();
    EXPECT_EQ(BadgeText(List().unreadMsgNotificationUI), "6");
    EXPECT_EQ(h.Ui().sounds->notificationCount, sounds + 1);
    List().RefreshUI();
    EXPECT_EQ(h.Ui().sounds->notificationCount, sounds + 1); // unchanged total: no sound
}

TEST_F(FriendListTest, EntriesShowInTheListsOrderAndOpenTheChat) {
    // The later call wins: 30 is expected at index 0, although 12 was moved to the front before
    // it.
    List().SetEntryToFirst(12);
    List().SetEntryToFirst(30);
    Node& root = *List().listViewRootNode;
    ASSERT_EQ(List().listViewRoot.size(), 4u);
    for (size_t i = 0; i < List().listViewRoot.size(); ++i) {
        FriendEntryCtrler* e = List().listViewRoot[i];
        // The controller's vector and the node tree both hold the order. If they differed, the
        // screen would show another order than the one the controller works with.
        EXPECT_EQ(root.Child(i), e->selfNode) << i;
        EXPECT_EQ(e->actorNameLabel->GetText(), e->actorName);
    }
    Frames(2);
    // Drawn top to bottom in that order.
    EXPECT_GT(List().listViewRoot[0]->selfNode->WorldRect().y,
              List().listViewRoot[1]->selfNode->WorldRect().y);
    EXPECT_EQ(List().listViewRoot[0]->dialogData.ConversationID(), 30);

    // A tap opens the chat page with that conversation and clears the entry's badge.
    FriendEntryCtrler& amy = *List().EntryOf(Character(10));
    Character(10).unreadMsgNum = 1;
    List().RefreshUI();
    ASSERT_EQ(BadgeText(amy.unreadMsgInfoUI), "1");
    canvas->ClickAt(amy.selfNode->WorldRect().Center());
    // No refresh runs between the tap and this check, so the tap itself has to clear the badge.
    EXPECT_EQ(BadgeText(amy.unreadMsgInfoUI), "");
    EXPECT_EQ(h.Ui().messager->conversationID, 10);
    Frames(5);
    EXPECT_TRUE(view->messager.page->ActiveInHierarchy());
    EXPECT_EQ(h.Ui().messager->viewTitleLabel->GetText(), h.Ui().messager->viewTitle);
}

TEST_F(FriendListTest, StatusDotsFollowTheCharactersHours) {
    // 10:00 on the manual clock: Amy's hours hold it, the others have none.
    Character(10).intervals = {{DayMode::Everyday, "0900-1100"}};
    h.Pass();
    Frames(1);
    auto dot = [&](int conversation) {
        return List().EntryOf(Character(conversation))->statusIndicator->GetColor();
    };
    EXPECT_EQ(Character(10).status, CharacterData::Status::Online);
    EXPECT_EQ(dot(10), theme::kOnline);
    EXPECT_EQ(Character(11).status, CharacterData::Status::Offline);
    EXPECT_EQ(dot(11), theme::kOffline);
    // The argument isn't a conversation id: 2 gives the answer expected for conversation 10.
    EXPECT_TRUE(CharacterManager::Instance().isCharacterOnline(2));
    EXPECT_FALSE(CharacterManager::Instance().isCharacterOnline(3));

    // Advance takes seconds, here 5400. The dot is read only after the pass has worked out the
    // status again and a frame has run.
    h.Clock().Advance(3600 * 1.5); // 11:30, past Amy's hours
    h.Pass();
    Frames(1);
    EXPECT_EQ(Character(10).status, CharacterData::Status::Offline);
    EXPECT_EQ(dot(10), theme::kOffline);
}

class NotificationListTest : public PhoneTest {
protected:
    NotificationListCtrler& List() { return *h.Ui().notifications; }
    NotificationMessage Record(int conversation, std::string text, bool read) {
        NotificationMessage m;
        m.conversationID = conversation;
        m.mainActorID = 2;
        m.content = std::move(text);
        m.hasRead = read;
        return m;
    }
    // Returns the active entries in child order, top of the screen first. The pointers own
    // nothing, so don't use them once their entries are removed.
    std::vector<Node*> Shown() {
        std::vector<Node*> out;
        for (const auto& c : List().messagesRoot->Children())
            if (c->ActiveSelf())
                out.push_back(c.get());
        return out;
    }
};

TEST_F(NotificationListTest, NewestOnTopUnreadTintedBadgesUntilAllRead) {
    List().RemoveAll();
    List().ReadAllNotificationMsg();
    List().AddToList(Record(10, "最舊", false));
    List().AddToList(Record(11, "較舊", false));
    // The newest record is the read one, so the tint is shown to follow each record's own mark and
    // not its position.
    List().AddToList(Record(12, "最新", true));
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    auto colourOf = [](Node* n) { return n->GetWidget<plat::ui::Image>()->GetColor(); };
    auto textOf = [](Node* n) {
        return n->FindDeep("Message")->GetWidget<plat::ui::Text>()->GetText();
    };
    EXPECT_EQ(textOf(shown[0]), "最新");
    EXPECT_EQ(textOf(shown[2]), "最舊");
    const auto tint = plat::Colour::Hex(kUnreadBlue);
    EXPECT_EQ(colourOf(shown[0]), plat::Colour::White());
    EXPECT_EQ(colourOf(shown[1]), tint);
    EXPECT_EQ(colourOf(shown[2]), tint);
    EXPECT_TRUE(List().badgeNodes[0]->ActiveSelf());

    // A tap whitens that entry only; the badges stay until everything is read.
    List().msgBoxGOs[0]->ButtonPressed();
    // The vector runs from oldest to newest and the screen the other way round, so entry 0 of
    // three is shown[2].
    EXPECT_EQ(colourOf(shown[2]), plat::Colour::White());
    EXPECT_EQ(colourOf(shown[1]), tint);
    EXPECT_TRUE(List().badgeNodes[0]->ActiveSelf());
    List().ReadAllNotificationMsg();
    for (Node* n : Shown())
        EXPECT_EQ(colourOf(n), plat::Colour::White());
    EXPECT_FALSE(List().badgeNodes[0]->ActiveSelf());
    List().AddToList(Record(10, "又一則", false));
    EXPECT_TRUE(List().badgeNodes[0]->ActiveSelf());
}

TEST_F(NotificationListTest, TheEleventhRecordPushesOutTheOldest) {
    List().RemoveAll();
    for (int i = 1; i <= 11; ++i) {
        List().AddToList(Record(10, "通知 " + std::to_string(i), true));
        // Only at i = 11 does the size pass 10. Index 0 is the oldest entry, so 2 to 11 remain.
        if (List().msgBoxGOs.size() > 10)
            List().RemoveFromList(0); // the store's limit
    }
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 10u);
    auto textOf = [](Node* n) {
        return n->FindDeep("Message")->GetWidget<plat::ui::Text>()->GetText();
    };
    EXPECT_EQ(textOf(shown.front()), "通知 11");
    EXPECT_EQ(textOf(shown.back()), "通知 2");
}

TEST_F(NotificationListTest, AnEntryOpensThePageOfItsConversation) {
    struct Case {
        int conversation;
        const char* page;
    } cases[] = {{20, "PostThread"}, {10, "Messenger"}};
    for (const Case& c : cases) {
        // Clearing first puts the new entry at index 0 in both cases. Only the button's target is
        // read, so no page opens in between.
        List().RemoveAll();
        List().AddToList(Record(c.conversation, "看看", false));
        auto* btn = List().msgBoxGOs[0]->uiBtn;
        ASSERT_EQ(btn->showTargets.size(), 1u);
        EXPECT_EQ(btn->showTargets[0].second, c.page);
    }
}

TEST_F(NotificationListTest, ATappedEntryIsReadInTheStoreAndStaysReadAfterARestart) {
    view->ShowTab(MainUIView::Tab::Notifications);
    Frames(2);
    // A reference and not a copy, so the checks after the tap see the store's own change.
    const auto& records = h.Store().Notifications();
    ASSERT_GE(records.size(), 2u);
    for (const NotificationMessage& m : records)
        ASSERT_FALSE(m.hasRead);
    NotificationEntryCtrler& newest = *List().msgBoxGOs.back(); // shown on top
    canvas->ClickAt(newest.selfNode->WorldRect().Center());
    EXPECT_EQ(newest.backgroundColor, kWhite);
    EXPECT_TRUE(records.back().hasRead);
    EXPECT_FALSE(records.front().hasRead); // only the tapped one
    const size_t count = records.size();

    h.Restart(); // quitting saves; the opened chat may have brought a new record since
    const auto& again = h.Store().Notifications();
    ASSERT_GE(again.size(), count);
    // New records go to the end, so index count - 1 still names the tapped one, while back() might
    // be a later arrival.
    EXPECT_TRUE(again[count - 1].hasRead);
    EXPECT_EQ(h.Ui().notifications->msgBoxGOs[count - 1]->backgroundColor, kWhite);
    EXPECT_EQ(h.Ui().notifications->msgBoxGOs.front()->backgroundColor, kUnreadBlue);
}
