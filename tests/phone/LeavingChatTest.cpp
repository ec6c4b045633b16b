// Leaving a chat on the real phone screen: every way out ends the conversation shown, the
// back key reaches the page in front, and a typing animation never outlives its cha
#include "PhoneFixture.h"

#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "narrative/SimpleDialogSystemTrigger.h"
#include "phone/CustomMenuPanel.h"
#include "phone/DialogUICtrler.h"
#include "phone/DialogWindowCtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/ImageContainer.h"
#include "phone/NotificationListCtrler.h"
#include "phone/UIUtility.h"
#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIAnimation.h"
#include "story/FunctionsManager.h"

using namespace ghostline;
using ghostline::testing::PhoneTest;
using plat::ui::Node;

namespace {

CharacterData& Character(int conversationID) {
    return *CharacterManager::Instance().charDataCollection->GetCharData(conversationID);
}

} // namespace

class LeavingChatTest : public PhoneTest {
protected:
    LeavingChatTest() { input.MakeCurrent(); }

    DialogDataManager& Store() { return h.Store(); }
    plat::ConversationRunner& Runner() { return DialogueSystem::Instance().Runner(); }
    void Tap(Node& n) {
        canvas->ClickAt(n.WorldRect().Center());
        Frames(5); // past the page's slide
    }
    // Opens a character's chat as the player does: a tap on its friend entry.
    void OpenChat(int conversationID) {
        FriendEntryCtrler* entry = h.Ui().friendList->EntryOf(Character(conversationID));
        ASSERT_NE(entry, nullptr);
        Tap(*entry->selfNode);
        ASSERT_TRUE(view->messager.element->IsVisible());
        ASSERT_EQ(Store().CurrentConversationID(), conversationID);
    }
    // The back key (Escape) in one frame.
    void PressBack() {
        input.InjectBack();
        Frames(1);
        input.BeginFrame();
        Frames(4);
    }

    plat::Input input;
};

// However the player leaves the chat, its conversation stops and is no longer the open one:
// the character's next lines then arrive as unread messages with their notification.
TEST_F(LeavingChatTest, EveryWayOutOfTheChatEndsItsConversation) {
    struct Case {
        const char* way;
        std::function<void()> leave;
    } cases[] = {
        {"back control", [this] { Tap(view->messager.backButton->GetNode()); }},
        {"back key", [this] { PressBack(); }},
        {"a tab", [this] { view->ShowTab(MainUIView::Tab::Notifications); }},
        {"a post opened from a notification",
         [this] {
             // The list lies behind the chat; its entry's button is what a notification
             // opens a page with.
             view->notificationsPage->SetActive(true);
             NotificationMessage msg;
             msg.conversationID = 20;
             msg.mainActorID = 2;
             NotificationListCtrler& list = *h.Ui().notifications;
             list.AddToList(msg);
             for (NotificationEntryCtrler* e : list.msgBoxGOs)
                 if (e->conversationID == 20)
                     e->uiBtn->Press();
             Frames(5);
             EXPECT_TRUE(view->postThread.element->IsVisible());
             EXPECT_EQ(Store().CurrentConversationID(), 20);
         }},
    };
    // Amy's third line waits for a clue: the chat shows two lines and then waits.
    plat::DialogueEntry* third = DialogueSystem::Instance().Database().FindEntry(10, 3);
    third->condition = "Variable[\"clues\"] == 1";
    plat::LuaEnvironment& lua = DialogueSystem::Instance().Lua();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        lua.SetVariable("clues", plat::DynValue(0.0));
        h.Pass();
        OpenChat(10);
        Frames(2);
        ASSERT_EQ(Store().GetDialogHistory(10).size(), 2u) << "a1 and a2, then the wait";
        c.leave();
        EXPECT_FALSE(view->messager.element->IsVisible());
        EXPECT_NE(Store().CurrentConversationID(), 10);
        EXPECT_NE(Runner().ActiveConversation().conversationId, 10);
        std::vector<int> noted; // the conversations of the records added from here on
        const int listening = Store().events.notificationAdded.Subscribe(
            [&noted](const NotificationMessage& m) { noted.push_back(m.conversationID); });
        lua.SetVariable("clues", plat::DynValue(1.0));
        h.Pass();
        Store().events.notificationAdded.Unsubscribe(listening);
        EXPECT_EQ(Character(10).unreadMsgNum, 3) << "a3 to a5 arrive unread";
        EXPECT_TRUE(!noted.empty() && noted.back() == 10) << "with its notification";
        view->postThread.element->Hide(true);
        view->ShowTab(MainUIView::Tab::Friends);
        Character(10).unreadMsgNum = 0;
        Store().GetDialogHistory(10).clear(); // Amy starts over for the next case
    }
}

// A reset while a chat is open ends it too: the new story's first lines are unread messages,
// not lines of the old chat.
TEST_F(LeavingChatTest, AResetEndsTheOpenChat) {
    h.Pass();
    OpenChat(11); // Ben waits for the player's reply
    Frames(2);
    ASSERT_TRUE(h.Ui().messagerMenu->visible);
    Store().ResetGame();
    Frames(2);
    EXPECT_EQ(Store().CurrentConversationID(), -1);
    EXPECT_FALSE(Runner().IsConversationActive());
    h.Pass();
    EXPECT_EQ(Character(11).unreadMsgNum, 2) << "b1 and b2 again, unread";
}

// A reply menu shown on a page that is not on screen must not lock the buttons.
TEST_F(LeavingChatTest, AMenuOnAHiddenChatLeavesTheButtonsWorking) {
    h.Pass();
    ASSERT_FALSE(view->messager.element->IsVisible());
    plat::DialogueEntry line;
    line.id = 2;
    line.conversationId = 11;
    plat::Subtitle s;
    s.dialogueEntry = &line;
    plat::Response r;
    r.formattedText.text = "me to Ben";
    h.Ui().messagerMenu->ShowResponses(s, {r}, 0);
    Frames(1);
    EXPECT_FALSE(plat::ui::UIAnimation::ButtonsLocked());
    OpenChat(12); // the friend entry responds
}

// The typing animation belongs to its bubble: it ends, giving the bubble its own line back,
// when its chat is left, when the bubble goes back to the pool, or when its sequence stops.
TEST_F(LeavingChatTest, TypingEndsWithItsChatItsBubbleOrItsSequence) {
    struct Case {
        const char* end;
        std::function<void()> stop;
    } cases[] = {
        {"chat left, another opened",
         [this] {
             Tap(view->messager.backButton->GetNode());
             OpenChat(11);
         }},
        {"the same chat opened again (its bubbles back to the pool)",
         [this] {
             Store().LoadMessagerDialog(10); // what its notification does
             Frames(2);
         }},
        {"its sequence stopped", [this] { DialogueSystem::Instance().Sequencer().StopAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        Store().GetDialogHistory(10) = {1, 2};
        Store().GetDialogHistory(11) = {1, 2};
        OpenChat(10);
        Frames(2);
        Runner().StopConversation(); // the window holds a2 as its newest bubble
        DialogUICtrler& chat = *h.Ui().messager;
        ASSERT_FALSE(chat.Bubbles().empty());
        MessageBoxCtrler* typed = const_cast<MessageBoxCtrler*>(chat.Bubbles().back());
        const std::string line = typed->text;
        DialogueSystem::Instance().Sequencer().Play("MessagerShowNPCInsertMsgBox(10)", "typing",
                                                    {});
        Frames(5);
        ASSERT_TRUE(typed->IsTyping());
        ASSERT_NE(typed->text, line);
        c.stop();
        EXPECT_FALSE(typed->IsTyping());
        EXPECT_FALSE(h.Engine().Routines().IsTagRunning(DialogDataManager::InsertMsgRoutineTag));
        Frames(50); // past the end the animation would have had
        for (const MessageBoxCtrler* b : h.Ui().messager->Bubbles())
            EXPECT_TRUE(b->text.rfind("a", 0) == 0 || b->text.rfind("b", 0) == 0)
                << "a bubble shows \"" << b->text << "\"";
        if (h.Ui().messager->conversationID == 11) {
            for (const MessageBoxCtrler* b : h.Ui().messager->Bubbles())
                EXPECT_NE(b->text.rfind("a", 0), 0u) << "Amy's line in Ben's chat";
        }
        if (std::string(c.end) == "its sequence stopped") {
            EXPECT_EQ(typed->text, line) << "the line is back";
        }
        Tap(view->messager.backButton->GetNode());
    }
}

// The back key goes to what is in front: a message window or the picture viewer over a chat,
// then the chat itself; on the home screen it does nothing.
TEST_F(LeavingChatTest, TheBackKeyClosesWhatIsInFront) {
    PressBack(); // home: nothing registered, nothing happens
    EXPECT_EQ(FunctionsManager::Instance().RegisteredUIBackBtn(), nullptr);

    h.Pass();
    OpenChat(10);
    int answer = -1;
    UIUtility::ShowYesNoDialog("EnterSchoolQuestion", [&](int id) { answer = id; });
    Frames(5);
    PressBack();
    EXPECT_EQ(answer, 1) << "the back key says no";
    EXPECT_FALSE(view->windows->IsShowing());
    EXPECT_TRUE(view->messager.element->IsVisible()) << "the chat stays";

    int closed = 0;
    UIUtility::ShowLocalizedMsg("", "SaveSucceed", [&] { ++closed; });
    Frames(5);
    PressBack();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(view->messager.element->IsVisible());

    view->viewer->ViewImage({});
    Frames(5);
    PressBack();
    EXPECT_FALSE(view->viewer->selfElem->IsVisible());
    EXPECT_TRUE(view->messager.element->IsVisible());

    PressBack();
    EXPECT_FALSE(view->messager.element->IsVisible()) << "then the chat is left";
    EXPECT_EQ(Store().CurrentConversationID(), -1);

    Store().LoadPostDialog(20);
    view->postThread.element->Show();
    Frames(5);
    PressBack();
    EXPECT_FALSE(view->postThread.element->IsVisible());
    EXPECT_EQ(Store().CurrentConversationID(), -1);
}

// Two slots, each used once; with both filled only the animation package's button is pressed.
TEST_F(LeavingChatTest, BackKeySlotsAreUsedOnceAndThePackageButtonFirst) {
    FunctionsManager& story = FunctionsManager::Instance();
    Node& n = canvas->Root().CreateChild("back buttons");
    auto& package = n.AddWidget<plat::ui::UIButton>();
    auto& engine = n.CreateChild("engine").AddWidget<plat::ui::Button>();
    int packageClicks = 0, engineClicks = 0;
    package.onClick.AddListener([&] { ++packageClicks; });
    engine.onClick.AddListener([&] { ++engineClicks; });
    story.RegisterBackBtn(&package);
    story.RegisterBackBtn(&engine);
    PressBack();
    EXPECT_EQ(packageClicks, 1);
    EXPECT_EQ(engineClicks, 0);
    EXPECT_EQ(story.RegisteredBackBtn(), &engine) << "the engine button stays registered";
    PressBack();
    EXPECT_EQ(engineClicks, 1);
    PressBack();
    EXPECT_EQ(packageClicks + engineClicks, 2) << "a registration is used once";
    story.RegisterBackBtn(&package);
    story.ClearBackBtn();
    PressBack();
    EXPECT_EQ(packageClicks, 1);

    // While the buttons are locked the press is refused, as a tap is, and the page keeps
    // the key for the next press.
    story.RegisterBackBtn(&package);
    plat::ui::UIAnimation::LockButtons();
    PressBack();
    plat::ui::UIAnimation::UnlockButtons();
    EXPECT_EQ(packageClicks, 1);
    EXPECT_EQ(story.RegisteredUIBackBtn(), &package);
    PressBack();
    EXPECT_EQ(packageClicks, 2);
}
