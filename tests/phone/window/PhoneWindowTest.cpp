// The demo story on the phone screen in a real window under Xvfb and Mesa, played with taps
// and keys through the window system on the manual clock: the friend list, a chat answered
// and left, what arrives while it is closed (badges, notifications), the chat again with
// both sides and its next menu, and Escape as the back key. Captures of each. GHOSTLINE_PHONE_SHOTS
// names the folder that keeps the captures (docs/ for the screenshots there).
#include "PhoneAtWindow.h"
#include "PhoneShapedWindowTest.h"

#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "phone/CustomMenuPanel.h"
#include "phone/DialogUICtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/MainUIView.h"
#include "phone/NotificationListCtrler.h"
#include "platform/engine/GameObject.h"
#include "platform/localization/Localization.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Window.h"
#include "platform/time/Clock.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

// SDL, the GL driver, D-Bus and fontconfig keep some of what they allocate for a window; this
// binary holds only the window test, so the leak check is off here (the headless
// phone_tests check the pages' own allocations).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace ghostline {
namespace {

// The phone with the keys and clicks this test uses beside taps.
class PhonePlayer : public testing::PhoneAtWindow {
public:
    using PhoneAtWindow::PhoneAtWindow;

    void PressEscape() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Run(1);
    }
    void Click(plat::ui::Node& n) {
        canvas->ClickAt(n.WorldRect().Center());
        Run(1);
    }
};

using PhoneWindow = testsupport::PhoneShapedWindowTest;

} // namespace

TEST_F(PhoneWindow, DemoStoryFriendsChatAndNotifications) {
    const std::string dataDir = DataDir().string();
    {
        PhonePlayer p(*window, dataDir);
        p.Run(180); // three minutes of the evening: the first messages arrive
        FriendListUICtrler& friends = *p.ui->friendList;
        ASSERT_FALSE(friends.listViewRoot.empty()) << "nobody wrote in three minutes";
        p.Shot("screen-friends.png");

        // The top friend's chat, until a reply menu is offered.
        FriendEntryCtrler& top = *friends.listViewRoot.front();
        p.Click(*top.selfNode);
        DialogUICtrler& chat = *p.ui->messager;
        EXPECT_EQ(chat.conversationID, top.dialogData.ConversationID());
        // A menu the player must answer: one the story answers for them goes within a pass.
        auto waitForMenu = [&](int seconds) {
            for (int i = 0; i < seconds; ++i) {
                p.Run(1);
                if (p.ui->messagerMenu->visible) {
                    p.Run(4);
                    if (p.ui->messagerMenu->visible)
                        return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(waitForMenu(120)) << "no reply menu within two minutes";
        // Reply with the send button, then leave at once: the answer to the reply takes a
        // while, so it comes with the chat closed, as unread messages and a notification.
        p.Tap(p.view->messager.sendButton->GetNode());
        EXPECT_FALSE(p.ui->messagerMenu->visible);
        const int left = chat.conversationID;
        const size_t sent = p.ui->store->GetDialogHistory(left).size();
        auto notesFromLeft = [&] {
            return std::count_if(
                p.ui->store->Notifications().begin(), p.ui->store->Notifications().end(),
                [&](const NotificationMessage& m) { return m.conversationID == left; });
        };
        const auto notesBefore = notesFromLeft();
        p.Tap(p.view->messager.backButton->GetNode());
        EXPECT_FALSE(p.view->messager.element->IsVisible());
        EXPECT_EQ(p.ui->store->CurrentConversationID(), -1) << "leaving did not end the chat";
        p.Run(15 * 60); // the evening goes on with the chat closed
        EXPECT_GT(p.ui->store->GetDialogHistory(left).size(), sent) << "nothing more came";
        EXPECT_TRUE(friends.unreadMsgNotificationUI.rootObjActive) << "no badge on the tab";
        EXPECT_GT(CharacterManager::Instance().charDataCollection->GetCharData(left)->unreadMsgNum,
                  0);
        EXPECT_GT(notesFromLeft(), notesBefore) << "no notification from the chat left";
        p.Shot("screen-friends-unread.png");

        // The tabs and the friend's entry respond to taps (no button lock left behind).
        p.Tap(p.view->notificationsTab->GetNode());
        EXPECT_EQ(p.view->tab, MainUIView::Tab::Notifications);
        EXPECT_FALSE(p.ui->notifications->msgBoxGOs.empty());
        p.Shot("screen-notifications.png");
        p.Tap(p.view->friendsTab->GetNode());
        EXPECT_EQ(p.view->tab, MainUIView::Tab::Friends);
        FriendEntryCtrler* again = nullptr;
        for (FriendEntryCtrler* e : friends.listViewRoot)
            if (e->dialogData.ConversationID() == left)
                again = e;
        ASSERT_NE(again, nullptr);
        p.Tap(*again->selfNode);
        ASSERT_TRUE(p.view->messager.element->IsVisible()) << "the friend's entry did not open";
        EXPECT_EQ(p.ui->store->CurrentConversationID(), left);

        // Stay for the next menu, so the capture shows both sides of the conversation.
        EXPECT_TRUE(waitForMenu(15 * 60)) << "no second reply menu";
        p.Shot("screen-chat.png");
        // Each bubble lies below the one before it, clear of it; the player's on the right.
        auto bubbles = chat.Bubbles();
        ASSERT_GT(bubbles.size(), 2u);
        bool both = false;
        for (size_t i = 1; i < bubbles.size(); ++i) {
            EXPECT_LE(bubbles[i]->selfRectTrans->WorldRect().YMax(),
                      bubbles[i - 1]->selfRectTrans->WorldRect().y + 0.5f);
            both = both || bubbles[i]->isPlayer != bubbles[0]->isPlayer;
        }
        EXPECT_TRUE(both) << "one side only";
        plat::ui::Rect list = chat.messagesRootNode->WorldRect();
        for (const MessageBoxCtrler* b : bubbles) {
            plat::ui::Rect r = b->selfRectTrans->WorldRect();
            if (b->isPlayer)
                EXPECT_GT(r.x - list.x, list.XMax() - r.XMax()) << b->text;
            else
                EXPECT_LT(r.x - list.x, list.XMax() - r.XMax()) << b->text;
        }

        // Escape is the phone's back key: the menu closes, then the chat is left.
        p.PressEscape();
        p.Run(1);
        EXPECT_FALSE(p.view->messager.element->IsVisible()) << "Escape did not leave the chat";
        EXPECT_EQ(p.ui->store->CurrentConversationID(), -1);
        p.Shot("screen-after-back.png");
    }
}

} // namespace ghostline
