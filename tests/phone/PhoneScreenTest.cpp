// The phone screen at other sizes and in other languages, and the head of a post thread.
#include "PhoneFixture.h"

#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "phone/CustomMenuPanel.h"
#include "phone/DialogUICtrler.h"
#include "phone/DialogWindowCtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/LocalizedText.h"
#include "phone/NotificationListCtrler.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

using namespace ghostline;
using ghostline::testing::PhoneTest;
using plat::ui::Node;
using plat::ui::Rect;

namespace {

// The id must belong to a character in the collection, since the lookup's result is dereferenced
// without a check.
CharacterData& Character(int conversationID) {
    return *CharacterManager::Instance().charDataCollection->GetCharData(conversationID);
}

// The text widget may sit on the node itself, as with a title, or on a descendant named "Text", as
// with a button's label, so the node's own widget is tried first and then the label by recursion.
// The bracketed results stand for a missing node or widget and show up as such in a failed
// comparison.
std::string TextOf(Node* n) {
    if (!n)
        return "<no node>";
    if (auto* t = n->GetWidget<plat::ui::Text>())
        return t->GetText();
    if (Node* label = n->FindDeep("Text"))
        return TextOf(label);
    return "<no text>";
}

} // namespace

class PhoneScreenTest : public PhoneTest {
protected:
    DialogDataManager& Store() { return h.Store(); }
    // Opens a chat as a player does, by a tap at the centre of the friend's entry, so the friend
    // list must be on screen. A failed ASSERT leaves only this helper, not the test that called
    // it.
    void OpenChat(int conversationID) {
        FriendEntryCtrler* entry = h.Ui().friendList->EntryOf(Character(conversationID));
        ASSERT_NE(entry, nullptr);
        canvas->ClickAt(entry->selfNode->WorldRect().Center());
        Frames(10);
        ASSERT_TRUE(view->messager.element->IsVisible());
    }
    plat::Response Reply(std::string text) {
        plat::Response r;
        r.formattedText.text = std::move(text);
        return r;
    }
};

// The message area ends where the reply menu begins, at the size the screen has now (it once
// kept the share of the screen it had when the view was built).
TEST_F(PhoneScreenTest, TheReplyMenuNeverCoversTheNewestLines) {
    h.Pass();
    // The canvas keeps its size from one case to the next. The fourth case therefore opens the
    // chat at a height of 960 and grows it to 1500, and the fifth opens it at 1500 and shrinks it
    // to 1000.
    struct Case {
        float height; // the screen's, at a width of 720
        bool resizeWhileOpen;
    } cases[] = {{1280, false}, {1600, false}, {960, false}, {1500, true}, {1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        if (!c.resizeWhileOpen)
            canvas->SetScreenSize({720, c.height});
        // Set anew for each case, so that every chat opens at the same point of the conversation
        // with a reply pending.
        Store().GetDialogHistory(11) = {1, 2};
        OpenChat(11); // Ben waits for the player's reply
        if (c.resizeWhileOpen)
            canvas->SetScreenSize({720, c.height});
        Frames(10);
        ASSERT_TRUE(h.Ui().messagerMenu->visible);
        Rect area = view->messager.messageArea->WorldRect();
        Rect menu = view->messager.menu->WorldRect();
        // The y axis points up: y is a rectangle's lower edge and YMax its upper one. The
        // tolerance of half a unit absorbs rounding in the layout.
        EXPECT_NEAR(area.y, menu.YMax(), 0.5f) << "the area ends at the menu's top";
        const MessageBoxCtrler* newest = h.Ui().messager->Bubbles().back();
        Rect viewport = view->messager.scroll->viewport->WorldRect();
        EXPECT_GE(newest->selfRectTrans->WorldRect().y, viewport.y - 0.5f) << "newest in view";
        // Back to the friend list, because the next case opens the chat by tapping its entry
        // there.
        canvas->ClickAt(view->messager.backButton->GetNode().WorldRect().Center());
        Frames(10);
    }
}

// A long reply makes the menu taller so that its whole text shows on its card.
TEST_F(PhoneScreenTest, ALongReplyIsShownWhole) {
    h.Pass();
    Store().GetDialogHistory(11) = {1, 2};
    OpenChat(11);
    Frames(5);
    CustomMenuPanel& menu = *h.Ui().messagerMenu;
    // The height with the conversation's own replies is the baseline, so it has to be read before
    // the long reply is shown.
    const float shortHeight = view->messager.menu->WorldRect().height;
    std::string longText;
    for (int i = 0; i < 12; ++i)
        longText += "我其實一直都知道那天晚上在舊校舍發生了什麼，";
    plat::DialogueEntry line;
    line.id = 99;
    line.conversationId = 11;
    plat::Subtitle s;
    // The subtitle only points to the entry. The entry must outlive it, and the change of id
    // further down reaches the menu through this same pointer.
    s.dialogueEntry = &line;
    menu.ShowResponses(s, {Reply("好"), Reply(longText)}, 0);
    Frames(5);
    EXPECT_GT(view->messager.menu->WorldRect().height, shortHeight);
    // Each card is checked, the short reply's too: the height its text needs when wrapped at the
    // width of its box must not exceed the height of that box.
    for (Node* page : menu.madeButtons) {
        auto* t = page->FindDeep("Text")->GetWidget<plat::ui::Text>();
        Rect room = t->GetNode().WorldRect();
        EXPECT_LE(t->PreferredHeightFor(room.width), room.height + 0.5f) << t->GetText();
    }
    Rect area = view->messager.messageArea->WorldRect();
    EXPECT_NEAR(area.y, view->messager.menu->WorldRect().YMax(), 0.5f);

    // Replies that fit give the menu its usual height back.
    line.id = 100;
    // The new id makes this another menu. Showing the same entry of the same conversation again is
    // not a new build, as ReplyMenuTest checks, so 99 could leave the tall menu in place.
    menu.ShowResponses(s, {Reply("好"), Reply("不要")}, 0);
    Frames(5);
    EXPECT_FLOAT_EQ(view->messager.menu->WorldRect().height, shortHeight);
}

// A thread opened from a notification shows its post above the comments, and its title.
TEST_F(PhoneScreenTest, APostThreadShowsItsPostAndTitle) {
    NotificationMessage msg;
    msg.conversationID = 20;
    msg.mainActorID = 2;
    NotificationListCtrler& list = *h.Ui().notifications;
    // The tab comes first because the entry is opened by a tap, which needs the list on screen.
    view->ShowTab(MainUIView::Tab::Notifications);
    list.AddToList(msg);
    Frames(2);
    NotificationEntryCtrler* entry = nullptr;
    // The list may hold other notifications, so the entry is found by its conversation and not by
    // its position.
    for (NotificationEntryCtrler* e : list.msgBoxGOs)
        if (e->conversationID == 20)
            entry = e;
    ASSERT_NE(entry, nullptr);
    canvas->ClickAt(entry->selfNode->WorldRect().Center());
    Frames(10);
    ASSERT_TRUE(view->postThread.element->IsVisible());
    EXPECT_EQ(h.Ui().postThread->viewTitle, "Harbour rumours");
    EXPECT_EQ(TextOf(view->postThread.page->FindDeep("Header")->FindDeep("Title")),
              "Harbour rumours");
    ASSERT_NE(view->postThread.head, nullptr);
    EXPECT_TRUE(view->postThread.head->ActiveInHierarchy());
    EXPECT_EQ(view->postThread.headText->GetText(), "post by Amy");
    EXPECT_EQ(view->postThread.headName->GetText(), "Amy");
    EXPECT_EQ(view->postThread.headTime->GetText().size(), 5u) << "HH:mm";
    // Above every comment.
    Rect head = view->postThread.head->WorldRect();
    // The head's lower edge must lie at or above the upper edge of each comment.
    for (const MessageBoxCtrler* b : h.Ui().postThread->Bubbles())
        EXPECT_GE(head.y, b->selfRectTrans->WorldRect().YMax() - 0.5f) << b->text;
}

// The interface texts of the phone and the message windows are terms: they follow the
// language, also when it changes while the pages are up.
TEST_F(PhoneScreenTest, InterfaceTextsFollowTheLanguage) {
    // The parent of one message window holds the others as well, so the labels of the confirm and
    // the yes/no windows can be found from here although none is open.
    Node* windows = view->windows->normalWindow->Parent();
    struct Case {
        const char* what;
        // Called at each check instead of keeping a pointer, so that the text is read from the
        // node found after the language switch.
        std::function<Node*()> node;
        const char* en;
        const char* zh;
    } cases[] = {
        {"back", [&] { return &view->messager.backButton->GetNode(); }, "〈 Back", "〈 返回"},
        {"load older", [&] { return view->messager.page->FindDeep("Load Older"); },
         "Load earlier messages", "載入更早的訊息"},
        {"reply hint", [&] { return view->messager.menu->FindDeep("Hint"); },
         "Choose a reply · swipe left or right", "選擇回覆 · 左右滑動"},
        {"send", [&] { return &view->messager.sendButton->GetNode(); }, "Send", "傳送"},
        {"friends tab", [&] { return &view->friendsTab->GetNode(); }, "Friends", "好友"},
        {"notifications tab", [&] { return &view->notificationsTab->GetNode(); }, "Notifications",
         "通知"},
        {"home title", [&] { return &view->homeTitle->GetNode(); }, "Friends", "好友"},
        {"confirm", [&] { return windows->FindDeep("Confirm"); }, "OK", "確認"},
        {"yes", [&] { return windows->FindDeep("Yes"); }, "Yes", "是"},
        {"no", [&] { return windows->FindDeep("No"); }, "No", "否"},
    };
    // English comes twice to prove that the texts also change back. No frame runs between the
    // switch and the checks, so the labels must already be right when SetCurrentLanguage returns.
    for (const char* language : {"en", "zh-TW", "en"}) {
        plat::Localization::Shared().SetCurrentLanguage(language);
        const bool en = std::string(language) == "en";
        for (const Case& c : cases)
            EXPECT_EQ(TextOf(c.node()), en ? c.en : c.zh) << c.what << " in " << language;
    }
    // The last pass left the language at English, hence the English title. The home title has to
    // follow the tab as well as the language.
    view->ShowTab(MainUIView::Tab::Notifications);
    EXPECT_EQ(view->homeTitle->GetText(), "Notifications");
}

// Every interface term has both languages in the game's content.
TEST(InterfaceTermsTest, EveryTermHasBothLanguagesInTheContent) {
    // An instance of its own, filled from the content folder, keeps the terms loaded by other
    // tests out of the result.
    plat::Localization loc;
    auto load = loc.LoadFolder(plat::Paths::ContentDir() + "/localization");
    ASSERT_TRUE(load.Ok());
    for (const char* term : InterfaceTerms::All)
        for (const char* language : {"zh-TW", "en"}) {
            // The result says whether a translation exists, so a missing term and one with an
            // empty text both fail.
            auto text = loc.TryGetTranslation(term, language);
            EXPECT_TRUE(text && !text->empty()) << term << " in " << language;
        }
}
