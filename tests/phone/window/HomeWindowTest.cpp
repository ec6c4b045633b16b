// The home page in a real window under Xvfb and Mesa, with the game's own content, tapped
// through the window system: each tab, the forum with a post thread, the map explanation,
// settings switched to English and back. Captures of each (GHOSTLINE_PHONE_SHOTS names the
// folder that keeps them; docs/ for the README's screenshots).
#include "PhoneAtWindow.h"
#include "PhoneShapedWindowTest.h"

#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "phone/DialogUICtrler.h"
#include "phone/DialogWindowCtrler.h"
#include "phone/ForumUICtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/HomePageCtrler.h"
#include "phone/MainUIView.h"
#include "phone/home/HomeView.h"
#include "platform/engine/GameObject.h"
#include "platform/localization/Localization.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Window.h"
#include "platform/time/Clock.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

// SDL, the GL driver, D-Bus and fontconfig keep some of what they allocate for a window.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace ghostline {
namespace {

using plat::ui::Node;

// The phone with the home page's tabs and a check of its labels.
class HomePlayer : public testing::PhoneAtWindow {
public:
    using PhoneAtWindow::PhoneAtWindow;

    void TapTab(HomeTab t) { Tap(view->homeTabs->tabButtons[size_t(t)]->GetNode()); }
    // Every label of the tab bar and the settings rows shown fits its box in one line.
    void ExpectLabelsFit(const char* language) {
        canvas->EnsureLayout();
        std::vector<Node*> labels;
        for (plat::ui::UIButton* b : view->homeTabs->tabButtons)
            labels.push_back(b->GetNode().Find("Text"));
        for (const auto& row : view->homeTabs->settings.page->Find("Rows")->Children())
            if (row->ActiveSelf()) // the update entries show only when the story says
                labels.push_back(row->Find("Label"));
        for (Node* n : labels) {
            ASSERT_NE(n, nullptr);
            auto* t = n->GetWidget<plat::ui::Text>();
            plat::ui::Rect box = n->WorldRect();
            EXPECT_LE(t->PreferredSizeUnbounded().x, box.width + 0.5f)
                << t->GetText() << " in " << language;
        }
    }
};

using HomeWindow = testsupport::PhoneShapedWindowTest;

} // namespace

TEST_F(HomeWindow, TabsForumThreadMapAndSettingsInBothLanguages) {
    const std::string dataDir = DataDir().string();
    {
        HomePlayer p(*window, dataDir);
        p.Run(180); // the first messages arrive
        HomePageCtrler& home = *p.ui->home;
        HomeView& tabs = *p.view->homeTabs;
        ASSERT_FALSE(p.ui->friendList->listViewRoot.empty());
        EXPECT_EQ(home.ShownTabIndex(), int(HomeTab::Messenger));
        // The story opened the eye: the tab bar makes room for it.
        DialogueSystem::Instance().Lua().SetVariable("eyeOpen", true);
        home.Refresh();
        p.Run(1);
        EXPECT_TRUE(tabs.eyeButton->GetNode().ActiveInHierarchy());
        p.Shot("screen-home.png");

        // The forum: Jay's post (published as the debug menu does), then its thread.
        p.ui->store->TestAndAddUnpublishedPost(10);
        p.Run(1);
        p.TapTab(HomeTab::Forum);
        EXPECT_EQ(home.ShownTabIndex(), int(HomeTab::Forum));
        ASSERT_FALSE(p.ui->forum->postRoot.empty());
        PostEntryCtrler& post = *p.ui->forum->postRoot.front();
        EXPECT_TRUE(post.newMark->ActiveInHierarchy());
        EXPECT_TRUE(tabs.forumBadge->ActiveInHierarchy());
        p.Shot("screen-forum.png");
        p.Tap(*post.selfNode);
        ASSERT_TRUE(p.view->postThread.element->IsVisible()) << "the post did not open";
        EXPECT_EQ(p.view->postThread.headText->GetText(), post.message);
        p.Run(3);
        p.Shot("screen-forum-thread.png");
        p.Tap(p.view->postThread.backButton->GetNode());
        EXPECT_FALSE(p.view->postThread.element->IsVisible());
        EXPECT_FALSE(post.newMark->ActiveInHierarchy()) << "read, the post is no longer new";

        p.TapTab(HomeTab::Memories);
        EXPECT_TRUE(p.view->memories.page->ActiveInHierarchy());
        p.Shot("screen-memories-tab.png");

        p.TapTab(HomeTab::Map);
        DialogWindowCtrler& windows = *p.view->windows;
        EXPECT_EQ(windows.curWindow, windows.mapExplainWin);
        p.Shot("screen-map-explain.png");
        p.Tap(*windows.mapExplainWin->FindDeep("Confirm"));
        p.Run(1);
        EXPECT_EQ(home.ShownTabIndex(), int(HomeTab::Map));

        p.TapTab(HomeTab::Settings);
        EXPECT_EQ(home.ShownTabIndex(), int(HomeTab::Settings));
        p.ExpectLabelsFit("zh-TW");
        p.Shot("screen-settings.png");
        // English from the language list, as the player picks it.
        plat::ui::Dropdown& list = *tabs.settings.language;
        p.Tap(list.GetNode());
        ASSERT_TRUE(list.IsExpanded());
        Node* english = nullptr;
        for (const auto& item : list.ListNode()->Find("Options")->Children())
            if (Node* label = item->FindDeep("Text");
                label && label->GetWidget<plat::ui::Text>() &&
                label->GetWidget<plat::ui::Text>()->GetText() == "English")
                english = item.get();
        ASSERT_NE(english, nullptr) << "no English in the language list";
        p.Tap(*english);
        EXPECT_EQ(plat::Localization::Shared().CurrentLanguageCode(), "en");
        EXPECT_EQ(p.view->homeTitle->GetText(), "Settings");
        p.ExpectLabelsFit("en");
        p.Shot("screen-settings-en.png");
        p.TapTab(HomeTab::Forum);
        EXPECT_EQ(p.ui->forum->postRoot.front()->message.rfind("[Old building]", 0), 0u)
            << p.ui->forum->postRoot.front()->message;
        p.Shot("screen-forum-en.png");

        // And back.
        p.TapTab(HomeTab::Settings);
        list.SetValue(int(std::find(list.options.begin(), list.options.end(), "繁體中文") -
                          list.options.begin()));
        p.Run(1);
        EXPECT_EQ(plat::Localization::Shared().CurrentLanguageCode(), "zh-TW");
        EXPECT_EQ(p.view->homeTitle->GetText(), "設定");
        p.TapTab(HomeTab::Messenger);
        EXPECT_EQ(p.view->homeTitle->GetText(), "好友");
    }
}

} // namespace ghostline
