// The home page and its tabs, the forum page with its threads, and the settings page with the
// language switch, on the phone screen headless.
#include "PhoneFixture.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "phone/CustomMenuPanel.h"
#include "phone/DialogUICtrler.h"
#include "phone/DialogWindowCtrler.h"
#include "phone/ForumUICtrler.h"
#include "phone/HomePageCtrler.h"
#include "phone/LocalizedText.h"
#include "phone/NotificationListCtrler.h"
#include "phone/SettingUICtrler.h"
#include "phone/SoundMgr.h"
#include "phone/home/HomeTerms.h"
#include "phone/home/HomeView.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIAnimation.h"
#include "story/FunctionsManager.h"
#include "story/StoryOperations.h"

using namespace ghostline;
using ghostline::testing::PhoneTest;
using ghostline::testing::StoreContent;
using ghostline::testing::StoreHarness;
using plat::ui::Node;

namespace {

// A small forum: post 20 with localized texts whose thread waits for a reply of the player;
// post 21 published once "late" is true; Amy's chat so the messenger has someone.
const char* kForumStory = R"json({
 "actors": [{"id": 1, "name": "Player", "isPlayer": true},
            {"id": 2, "name": "Amy", "displayName": "Amy"},
            {"id": 3, "name": "Ben", "displayName": "Ben"}],
 "variables": [{"name": "eyeOpen", "value": false}, {"name": "late", "value": false}],
 "conversations": [
  {"id": 10, "title": "Amy", "actor": 2, "conversant": 1, "entries": [
    {"id": 0, "title": "START", "actor": null, "links": [1]},
    {"id": 1, "actor": 2, "text": "a1", "links": []}]},
  {"id": 20, "title": "S1 The bell", "actor": 2, "conversant": 1, "entries": [
    {"id": 0, "actor": 2, "text": {"zh-TW": "鐘聲又響了", "en": "The bell rang again"}, "links": [1]},
    {"id": 1, "actor": 3, "text": {"zh-TW": "真的嗎", "en": "Really?"}, "links": [2, 3]},
    {"id": 2, "actor": 1, "text": {"zh-TW": "我也聽到了", "en": "I heard it too"}, "links": [4]},
    {"id": 3, "actor": 1, "text": {"zh-TW": "沒有", "en": "No"}, "links": [4]},
    {"id": 4, "actor": 3, "text": {"zh-TW": "好吧", "en": "Alright"}, "links": []}]},
  {"id": 21, "title": "S2 Later", "actor": 3, "conversant": 1, "entries": [
    {"id": 0, "actor": 3, "text": "later post", "links": [1]},
    {"id": 1, "actor": 2, "condition": "Variable[\"late\"] == true", "text": "c", "links": []}]}
 ]})json";

std::string TextOf(const Node* n) {
    if (!n)
        return "<no node>";
    if (auto* t = n->GetWidget<plat::ui::Text>())
        return t->GetText();
    if (const Node* label = n->FindDeep("Text"))
        return TextOf(label);
    return "<no text>";
}

void SetVariable(const char* name, bool value) {
    DialogueSystem::Instance().Lua().SetVariable(name, value);
}

} // namespace

class HomePageTest : public PhoneTest {
protected:
    HomePageCtrler& Home() { return *h.Ui().home; }
    HomeView& Tabs() { return *view->homeTabs; }
    void Tap(Node& n) {
        canvas->ClickAt(n.WorldRect().Center());
        Frames(5);
    }
    void TapTab(HomeTab t) { Tap(Tabs().tabButtons[size_t(t)]->GetNode()); }
    Node& ViewNode(HomeTab t) { return *Home().tabViews[size_t(t)]->node; }
};

// Each tab button shows its own view and hides the rest, sends "RefreshUI" to the pages on it
// first, picks its own icon picture, and names the page in the header.
TEST_F(HomePageTest, TabButtonsShowOneViewAndRefreshItsPages) {
    struct Case {
        HomeTab tab;
        const char* title;
    } cases[] = {{HomeTab::Forum, "Forum"},       {HomeTab::Memories, "Memories"},
                 {HomeTab::Settings, "Settings"}, {HomeTab::Messenger, "Friends"},
                 {HomeTab::Forum, "Forum"},       {HomeTab::Messenger, "Friends"}};
    std::vector<int> refreshed(Home().tabViews.size(), 0);
    for (size_t i = 0; i < Home().tabViews.size(); ++i)
        Home().tabViews[i]->refreshUI.Subscribe([&refreshed, i] { ++refreshed[i]; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const int before = refreshed[size_t(c.tab)];
        TapTab(c.tab);
        EXPECT_EQ(refreshed[size_t(c.tab)], before + 1);
        EXPECT_EQ(Home().ShownTabIndex(), int(c.tab));
        for (size_t i = 0; i < Home().tabViews.size(); ++i)
            EXPECT_EQ(Home().tabViews[i]->node->ActiveSelf(), i == size_t(c.tab)) << i;
        for (size_t i = 0; i < Home().btnImgs.size(); ++i) {
            const auto& b = Home().btnImgs[i];
            EXPECT_EQ(b.img->sprite, i == size_t(c.tab) ? b.selected : b.normal) << i;
        }
        EXPECT_EQ(view->homeTitle->GetText(), c.title);
    }
    // The friend list lives under the messenger's tab: it goes away with it.
    EXPECT_TRUE(view->friendsPage->ActiveInHierarchy());
    TapTab(HomeTab::Forum);
    EXPECT_FALSE(view->friendsPage->ActiveInHierarchy());
    EXPECT_FALSE(view->notificationsPage->ActiveInHierarchy());
}

// Leaving the notification list for another home tab reads it, as leaving it for the friend
// list does; the messenger tab comes back on the list it was left on.
TEST_F(HomePageTest, LeavingTheNotificationListForAnotherTabReadsIt) {
    h.Pass();
    NotificationMessage msg;
    msg.conversationID = 10;
    msg.mainActorID = 2;
    msg.content = "unread";
    h.Ui().store->events.notificationAdded.Raise(msg);
    view->ShowTab(MainUIView::Tab::Notifications);
    ASSERT_TRUE(h.Ui().notifications->unreadMsgNotificationUI[0]);
    TapTab(HomeTab::Settings);
    EXPECT_FALSE(h.Ui().notifications->unreadMsgNotificationUI[0]);
    TapTab(HomeTab::Messenger);
    EXPECT_EQ(view->tab, MainUIView::Tab::Notifications);
    EXPECT_EQ(view->homeTitle->GetText(), "Notifications");
    EXPECT_TRUE(view->notificationsPage->ActiveInHierarchy());
}

// "eyeOpen" decides at Init and Refresh; shown, the eye button takes a slot and the tab
// buttons sit at their second anchor.
TEST_F(HomePageTest, TheEyeButtonFollowsEyeOpenAndMakesRoomInTheTabBar) {
    auto anchorsAt = [&](int which) {
        for (const auto& b : Home().buttonInfos) {
            EXPECT_FLOAT_EQ(b.buttonRectTrans->AnchorMin().x, b.anchorRatio[size_t(which)]);
            EXPECT_FLOAT_EQ(b.buttonRectTrans->AnchorMax().x, b.anchorRatio[size_t(which)]);
        }
    };
    EXPECT_FALSE(Tabs().eyeButton->GetNode().ActiveSelf());
    anchorsAt(0);
    SetVariable("eyeOpen", true);
    Home().Refresh();
    Frames(1);
    EXPECT_TRUE(Tabs().eyeButton->GetNode().ActiveSelf());
    anchorsAt(1);
    // Side by side, none over another or the eye.
    std::vector<plat::ui::Rect> rects;
    for (plat::ui::UIButton* b : Tabs().tabButtons)
        rects.push_back(b->GetNode().WorldRect());
    rects.push_back(Tabs().eyeButton->GetNode().WorldRect());
    for (size_t i = 1; i < rects.size(); ++i)
        EXPECT_LE(rects[i - 1].XMax(), rects[i].x + 0.5f) << i;
    SetVariable("eyeOpen", false);
    Home().Init();
    EXPECT_FALSE(Tabs().eyeButton->GetNode().ActiveSelf());
    anchorsAt(0);
}

TEST_F(HomePageTest, TheMapExplanationShowsOnceThenTheMap) {
    int mapShown = 0;
    Home().setMapVisible = [&](bool visible) { mapShown += visible; };
    DialogWindowCtrler& windows = *view->windows;
    ESCacheMgr& cache = ESCacheMgr::Instance();
    ASSERT_FALSE(cache.Load<bool>(AppDataManager::HasShownMapExp, false));

    TapTab(HomeTab::Map);
    EXPECT_EQ(windows.curWindow, windows.mapExplainWin);
    EXPECT_TRUE(cache.Load<bool>(AppDataManager::HasShownMapExp, false)) << "stored at once";
    EXPECT_NE(Home().ShownTabIndex(), int(HomeTab::Map)) << "the map waits for the window";
    EXPECT_EQ(mapShown, 0);
    EXPECT_EQ(TextOf(windows.libraryLabel ? &windows.libraryLabel->GetNode() : nullptr), "Library");
    windows.ConfirmBtnPressed();
    Frames(10);
    EXPECT_FALSE(windows.IsShowing());
    EXPECT_EQ(Home().ShownTabIndex(), int(HomeTab::Map));
    EXPECT_EQ(mapShown, 1);
    EXPECT_TRUE(Tabs().mapContainer->ActiveInHierarchy());

    TapTab(HomeTab::Messenger);
    TapTab(HomeTab::Map);
    EXPECT_FALSE(windows.IsShowing()) << "the second time goes straight to the map";
    EXPECT_EQ(Home().ShownTabIndex(), int(HomeTab::Map));
    EXPECT_EQ(mapShown, 2);
}

// The eye button always shows the camera view; the school is offered only when the story
// says the player is near it, and entered only on yes.
TEST_F(HomePageTest, TheEyeButtonShowsTheCameraAndOffersTheSchoolOnlyNearIt) {
    SetVariable("eyeOpen", true);
    Home().Refresh();
    Frames(1);
    bool near = false;
    int camera = 0, entered = 0, announced = 0;
    Home().setARCamera = [&](bool on) { camera += on; };
    Home().checkIsCloseToSchool = [&](std::function<void(bool)> answer) { answer(near); };
    Home().goToMetaSchool = [&] { ++entered; };
    Home().eyeIconPressed.Subscribe([&] { ++announced; });
    DialogWindowCtrler& windows = *view->windows;

    Tap(Tabs().eyeButton->GetNode());
    EXPECT_EQ(Home().ShownTabIndex(), int(HomeTab::Camera));
    EXPECT_EQ(view->homeTitle->GetText(), "Camera");
    EXPECT_EQ(camera, 1);
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(windows.IsShowing()) << "away from the school nothing is asked";

    near = true;
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        TapTab(HomeTab::Forum);
        Tap(Tabs().eyeButton->GetNode());
        ASSERT_EQ(windows.curWindow, windows.binaryWindow);
        windows.BtnPressed(answer);
        Frames(10);
        EXPECT_EQ(entered, answer == 0 ? 1 : 0);
        EXPECT_EQ(Home().ShownTabIndex(), int(HomeTab::Camera)) << "the camera view stays";
    }
}

// --- the forum ---

class ForumPageTest : public ::testing::Test {
protected:
    ForumPageTest() : h(StoreContent{kForumStory, {{2, 10, 0}}}) { Build(); }
    ~ForumPageTest() override {
        view.reset();
        h.Stop();
    }
    void Build() {
        canvas = &h.Engine().CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
        view = BuildMainUIView(*canvas, h.Ui());
        Frames(2);
    }
    void Frames(int n) {
        h.Run(n * StoreHarness::kFrame);
        canvas->EnsureLayout();
    }
    void Tap(Node& n) {
        canvas->ClickAt(n.WorldRect().Center());
        Frames(10);
    }
    ForumUICtrler& Forum() { return *h.Ui().forum; }
    HomeView& Tabs() { return *view->homeTabs; }
    // The list's shown nodes, top first, as conversation ids (0 for the player's panel).
    std::vector<int> Shown() {
        std::vector<int> ids;
        for (const auto& child : Tabs().forum.list->Children()) {
            if (!child->ActiveSelf())
                continue;
            if (child.get() == Tabs().forum.panel) {
                ids.push_back(0);
                continue;
            }
            for (PostEntryCtrler* p : Forum().postInstances)
                if (p->selfNode == child.get())
                    ids.push_back(p->conversationID);
        }
        return ids;
    }
    PostEntryCtrler& Entry(int id) {
        for (PostEntryCtrler* p : Forum().postInstances)
            if (p->conversationID == id)
                return *p;
        ADD_FAILURE() << "no entry for " << id;
        static PostEntryCtrler none;
        return none;
    }
    void OpenForum() { Tap(Tabs().tabButtons[size_t(HomeTab::Forum)]->GetNode()); }

    StoreHarness h;
    plat::ui::Canvas* canvas = nullptr;
    std::unique_ptr<MainUIView> view;
};

// A new post goes on top, just below the player's panel when it shows; a comment on an older
// post brings it back up there.
TEST_F(ForumPageTest, NewPostsAndCommentedPostsGoToTheTopBelowThePanel) {
    h.Pass();
    OpenForum();
    EXPECT_EQ(Shown(), (std::vector<int>{20}));
    EXPECT_EQ(TextOf(Entry(20).msgLabel ? &Entry(20).msgLabel->GetNode() : nullptr),
              "The bell rang again");
    EXPECT_EQ(Entry(20).nameLabel->GetText(), "Amy");

    Forum().ShowPlayerPostPanel(21); // stands in for a player's post offered by the story
    SetVariable("late", true);
    h.Pass();
    Frames(1);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 21, 20}));
    h.Ui().store->randomSource = [] { return 0.9; }; // comments come in
    h.Ui().store->events.postMovedToTop.Raise(20);
    Frames(1);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 20, 21}));
    Forum().HidePlayPostPannel();
    Frames(1);
    EXPECT_EQ(Shown(), (std::vector<int>{20, 21}));
    // Each entry lies below the one before it.
    Node* prev = nullptr;
    for (int id : Shown()) {
        Node* n = Entry(id).selfNode;
        if (prev) {
            EXPECT_LE(n->WorldRect().YMax(), prev->WorldRect().y + 0.5f) << id;
        }
        prev = n;
    }
}

// A post is new until its thread is opened, from the list or from a notification; comments
// that come while the player is away make it new again, and the forum tab shows a dot while
// anything is.
TEST_F(ForumPageTest, NewMarksClearWhenTheThreadIsReadAndComeBackWithNewComments) {
    h.Pass();
    OpenForum();
    PostEntryCtrler& post = Entry(20);
    EXPECT_TRUE(post.isNew);
    EXPECT_TRUE(post.newMark->ActiveSelf());
    EXPECT_TRUE(Tabs().forumBadge->ActiveSelf());

    Tap(*post.selfNode);
    ASSERT_TRUE(view->postThread.element->IsVisible());
    EXPECT_FALSE(post.isNew);
    EXPECT_FALSE(Tabs().forumBadge->ActiveSelf());
    Frames(40); // lines played in the open thread are read as they come
    EXPECT_FALSE(post.isNew);
    Tap(view->postThread.backButton->GetNode());
    ASSERT_FALSE(view->postThread.element->IsVisible());
    EXPECT_FALSE(post.isNew);

    const int count = int(h.Ui().store->GetDialogHistory(20).size());
    h.Ui().store->events.commentCountChanged.Raise(20, count + 1);
    EXPECT_TRUE(post.isNew);
    EXPECT_TRUE(Tabs().forumBadge->ActiveSelf());
    // Opened through the store, as a notification's entry does.
    h.Ui().store->LoadDialog(20);
    Frames(2);
    EXPECT_FALSE(post.isNew);
    EXPECT_FALSE(Tabs().forumBadge->ActiveSelf());
}

// The pass tells every post's count again and again; a count told as before still counts
// once the entry was changed another way (refreshed from the store, marked read).
TEST_F(ForumPageTest, ACountToldAgainAfterTheEntryChangedIsShown) {
    h.Pass();
    OpenForum();
    PostEntryCtrler& post = Entry(20);
    DialogStoreEvents& events = h.Ui().store->events;
    const int stored = int(h.Ui().store->GetDialogHistory(20).size());
    events.commentCountChanged.Raise(20, stored + 3);
    ASSERT_EQ(post.commentNum, stored + 3);

    Forum().RefreshUI(); // back to what the store holds
    ASSERT_EQ(post.commentNum, stored);
    events.commentCountChanged.Raise(20, stored + 3);
    EXPECT_EQ(post.commentNum, stored + 3);

    events.commentCountChanged.Raise(20, stored + 1);
    h.Ui().store->GetDialogHistory(20).resize(size_t(stored) + 2);
    Forum().MarkRead(20); // read up to what the store holds, which the entry shows now
    ASSERT_EQ(post.commentNum, stored + 2);
    events.commentCountChanged.Raise(20, stored + 1);
    EXPECT_EQ(post.commentNum, stored + 1);
}

// The panel shows the player's prepared post; its button publishes it (once) and hides the
// panel.
TEST_F(ForumPageTest, ThePostButtonPublishesThePlayersPost) {
    h.Pass();
    OpenForum();
    Forum().ShowPlayerPostPanel(21);
    Frames(2);
    ASSERT_TRUE(Tabs().forum.panel->ActiveSelf());
    EXPECT_EQ(TextOf(Tabs().forum.panel->FindDeep("Message")), "later post");
    Tap(Tabs().forum.postButton->GetNode());
    EXPECT_FALSE(Tabs().forum.panel->ActiveSelf());
    const auto& order = h.Ui().store->PostOrder();
    EXPECT_EQ(std::count(order.begin(), order.end(), 21), 1);
    EXPECT_EQ(Shown(), (std::vector<int>{21, 20}));
    EXPECT_TRUE(Forum().postPanelCtrler.postBtnInteractable);
}

// A thread shows its post at the head and its comments, offers the player's replies, and a
// reply sent goes into the thread's history.
TEST_F(ForumPageTest, AThreadOpensWithItsPostAndTakesAReply) {
    h.Pass();
    OpenForum();
    Tap(*Entry(20).selfNode);
    ASSERT_TRUE(view->postThread.element->IsVisible());
    EXPECT_EQ(view->postThread.headText->GetText(), "The bell rang again");
    EXPECT_EQ(h.Ui().postThread->viewTitle, "The bell");
    for (int i = 0; i < 100 && !h.Ui().postMenu->visible; ++i)
        Frames(1);
    ASSERT_TRUE(h.Ui().postMenu->visible) << "no reply offered in the thread";
    Frames(5);
    Tap(view->postThread.sendButton->GetNode());
    Frames(20);
    const std::vector<int32_t>& history = h.Ui().store->GetDialogHistory(20);
    EXPECT_TRUE(std::find(history.begin(), history.end(), 2) != history.end() ||
                std::find(history.begin(), history.end(), 3) != history.end())
        << "the reply is not in the thread";
    // Leaving and coming back shows the reply among the comments.
    Tap(view->postThread.backButton->GetNode());
    Tap(*Entry(20).selfNode);
    bool shown = false;
    for (const MessageBoxCtrler* b : h.Ui().postThread->Bubbles())
        shown = shown || b->text == "I heard it too" || b->text == "No";
    EXPECT_TRUE(shown);
}

// --- settings and the language ---

class SettingPageTest : public ForumPageTest {
protected:
    ~SettingPageTest() override { plat::Localization::Shared().SetCurrentLanguage("en"); }
    SettingUICtrler& Settings() { return *h.Ui().settings; }
    SettingPageView& Page() { return Tabs().settings; }
    void OpenSettings() { Tap(Tabs().tabButtons[size_t(HomeTab::Settings)]->GetNode()); }
    int IndexOf(const std::string& name) {
        const auto& o = Page().language->options;
        return int(std::find(o.begin(), o.end(), name) - o.begin());
    }
};

// Choosing a language switches every page: the interface texts, the settings' own labels,
// the forum's posts (rebuilt from their conversations) and the saved name.
TEST_F(SettingPageTest, TheLanguageSwitchRendersEveryPageAgain) {
    h.Pass();
    OpenSettings();
    ASSERT_EQ(Page().language->options, (std::vector<std::string>{"English", "繁體中文"}));
    EXPECT_EQ(Page().language->Value(), IndexOf("English"));
    int rebuilds = 0;
    h.Ui().store->events.postsReloaded.Subscribe([&](const auto&) { ++rebuilds; });

    struct Texts {
        std::string tab, title, label, post, caption, saved;
    };
    auto now = [&] {
        ESCacheMgr& cache = ESCacheMgr::Instance();
        return Texts{TextOf(&Tabs().tabButtons[size_t(HomeTab::Forum)]->GetNode()),
                     view->homeTitle->GetText(),
                     TextOf(Page().page->FindDeep("Sound Effects")->Find("Label")),
                     Entry(20).message,
                     Page().language->captionText->GetText(),
                     cache.Load<std::string>(AppDataManager::PlayerLanguageKey, "")};
    };
    Page().language->SetValue(IndexOf("繁體中文"));
    Frames(1);
    Texts zh = now();
    EXPECT_EQ(zh.tab, "論壇");
    EXPECT_EQ(zh.title, "設定");
    EXPECT_EQ(zh.label, "音效");
    EXPECT_EQ(zh.post, "鐘聲又響了");
    EXPECT_EQ(zh.caption, "繁體中文");
    EXPECT_EQ(zh.saved, "繁體中文");
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(TextOf(&view->friendsTab->GetNode()), "好友");

    Page().language->SetValue(IndexOf("English"));
    Frames(1);
    Texts en = now();
    EXPECT_EQ(en.tab, "Forum");
    EXPECT_EQ(en.title, "Settings");
    EXPECT_EQ(en.label, "Sound effects");
    EXPECT_EQ(en.post, "The bell rang again");
    EXPECT_EQ(en.saved, "English");
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(TextOf(Entry(20).msgLabel ? &Entry(20).msgLabel->GetNode() : nullptr),
              "The bell rang again");
}

// Choosing the language already current stores it and tells the store, but leaves the
// forum's list as it is; a stored name that is no option leaves the selection.
TEST_F(SettingPageTest, ChoosingTheCurrentLanguageDoesNotRebuildTheForum) {
    h.Pass();
    OpenSettings();
    int rebuilds = 0;
    h.Ui().store->events.postsReloaded.Subscribe([&](const auto&) { ++rebuilds; });
    ESCacheMgr& cache = ESCacheMgr::Instance();
    cache.DeleteKey(AppDataManager::PlayerLanguageKey);
    Settings().languageDropdown.OnValueChanged(IndexOf("English"));
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(cache.Load<std::string>(AppDataManager::PlayerLanguageKey, ""), "English");
    Settings().languageDropdown.OnValueChanged(-1); // becomes the first option
    EXPECT_EQ(Page().language->Value(), 0);

    cache.Save(AppDataManager::PlayerLanguageKey, "Klingon");
    Page().language->SetValueWithoutNotify(IndexOf("English"));
    Settings().Init();
    EXPECT_EQ(Page().language->Value(), IndexOf("English"));
    cache.Save(AppDataManager::PlayerLanguageKey, "繁體中文");
    Settings().Init();
    EXPECT_EQ(Page().language->Value(), IndexOf("繁體中文"));
}

// Sound effects, music volume and auto-scroll go through their managers and the preferences
// and come back, on the page too, after a restart; auto-scroll reaches only the private-message
// chat.
TEST_F(SettingPageTest, SettingsAreSavedAndComeBackAfterARestart) {
    h.Pass();
    OpenSettings();
    Tap(Page().soundEffects->GetNode());
    EXPECT_FALSE(SoundMgr::Instance().seIsOn);
    Page().musicVolume->SetValue(0.25f);
    EXPECT_FLOAT_EQ(SoundMgr::Instance().bgmVol, 0.25f);
    Tap(Page().autoScroll->GetNode());
    EXPECT_FALSE(h.Ui().messager->autoScroll);
    EXPECT_TRUE(h.Ui().postThread->autoScroll) << "the post thread is not affected";
    EXPECT_EQ(plat::Preferences::Shared().GetInt(SettingUICtrler::PrivateMsgAutoScrollKey, 1), 0);

    view.reset();
    h.Restart();
    Build();
    OpenSettings();
    EXPECT_FALSE(Page().soundEffects->IsOn());
    EXPECT_FLOAT_EQ(Page().musicVolume->Value(), 0.25f);
    EXPECT_FALSE(Page().autoScroll->IsOn());
    EXPECT_FALSE(h.Ui().messager->autoScroll);

    // And back on, for the tests that follow on the same preferences.
    Tap(Page().soundEffects->GetNode());
    Tap(Page().autoScroll->GetNode());
    Page().musicVolume->SetValue(1);
    EXPECT_TRUE(SoundMgr::Instance().seIsOn);
    EXPECT_TRUE(h.Ui().messager->autoScroll);
}

// The story shows and hides the two update entries through SetUpdateEntry; their buttons
// call the story operations by name.
TEST_F(SettingPageTest, UpdateEntriesFollowTheStoryAndCallItsOperations) {
    h.Pass();
    OpenSettings();
    FunctionsManager& story = FunctionsManager::Instance();
    std::vector<std::string> called;
    for (const char* op :
         {SettingUICtrler::UpdateSchoolOperation, SettingUICtrler::UpdateLibraryOperation})
        story.RegisterOperation(op, [&called, op](const auto&) { called.push_back(op); });
    EXPECT_FALSE(Page().updateSchool->ActiveSelf());
    EXPECT_FALSE(Page().updateLibrary->ActiveSelf());

    struct Case {
        const char* word;
        bool school, library;
    } cases[] = {{"showSchool", true, false},
                 {"showLibrary", true, true},
                 {"nonsense", true, true},
                 {"hideSchool", false, true},
                 {"hideLibrary", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_TRUE(story.SendToManager(StoryOperations::SetUpdateEntry, {c.word}));
        Frames(1);
        EXPECT_EQ(Page().updateSchool->ActiveSelf(), c.school);
        EXPECT_EQ(Page().updateLibrary->ActiveSelf(), c.library);
    }
    story.SendToManager(StoryOperations::SetUpdateEntry, {"showSchool"});
    story.SendToManager(StoryOperations::SetUpdateEntry, {"showLibrary"});
    Frames(2);
    Tap(Page().updateSchoolButton->GetNode());
    Tap(Page().updateLibraryButton->GetNode());
    EXPECT_EQ(called, (std::vector<std::string>{"UpdateSchoolMaunally", "UpdateLibraryManually"}));
    for (const char* op :
         {SettingUICtrler::UpdateSchoolOperation, SettingUICtrler::UpdateLibraryOperation})
        story.UnregisterOperation(op);
}

TEST(HomeTermsTest, EveryTermHasBothLanguagesInTheContent) {
    plat::Localization loc;
    auto load = loc.LoadFolder(plat::Paths::ContentDir() + "/localization");
    ASSERT_TRUE(load.Ok());
    for (const char* term : HomeTerms::All)
        for (const char* language : {"zh-TW", "en"}) {
            auto text = loc.TryGetTranslation(term, language);
            EXPECT_TRUE(text && !text->empty()) << term << " in " << language;
        }
}
