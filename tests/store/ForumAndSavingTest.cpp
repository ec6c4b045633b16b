/*
 * Drives the story store through its test harness to check how forum posts are published and
 * commented, when saves reach the disk, what a restart brings back and what a reset clears. Each
 * test builds its own harness, whose first pass has already run when the test body starts, so
 * opening messages and automatic posts are there. The tests then change the live state, advance
 * time with Run or the story with Pass, and read back the store, the phone's lists or the save
 * file. Where chance matters, the store's random source must be replaced before the pass that
 * draws from it.
 */
#include "StoreHarness.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "foundation/TimeManager.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "narrative/StorySaveKeys.h"
#include "phone/ForumUICtrler.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "story/FunctionsManager.h"
#include "story/StoryOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

using namespace ghostline;
using ghostline::testing::StoreHarness;
using History = std::vector<int32_t>;

namespace {

constexpr int kAmyPost = 20;    // "S2 ..." by Amy, three comments, TimeOffset -7200
constexpr int kPlayerPost = 21; // "s1 ..." by the player, ManualPost

// A scripted random source: the numbers given, then "no comments" (0).
struct Dice {
    // Consumed from the front, one number per call, so a test must list the draws in the order the
    // pass makes them. Numbers can be added after Source() was handed out, because the function
    // reads the queue when it is called.
    std::deque<double> numbers;
    std::function<double()> Source() {
        // Keeps a pointer to this Dice and not a copy, so the object must stay where it is for as
        // long as the store may draw.
        return [this] {
            // Running out gives 0.0, which is below the 0.7 limit, so posts without a scripted
            // number get no comments.
            if (numbers.empty())
                return 0.0;
            double v = numbers.front();
            numbers.pop_front();
            return v;
        };
    }
};

std::vector<int> ForumOrder(const ForumUICtrler& forum) {
    std::vector<int> out;
    for (const PostEntryCtrler* p : forum.postRoot)
        out.push_back(p->conversationID);
    return out;
}

} // namespace

TEST(ForumTest, PublicationTimeOffsetAndManualPost) {
    StoreHarness h; // 2026-12-24 10:00
    DialogDataManager& store = h.Store();
    // Titles sort without regard to case: plain byte order would put "S2" before "s1", and id
    // order would put 20 before 21.
    EXPECT_EQ(store.AllPostIDs(), (std::vector<int>{kPlayerPost, kAmyPost})); // s1 before S2
    // Amy's post was published at the first pass, dated two hours back.
    EXPECT_TRUE(store.IsPublished(kAmyPost));
    // TimeOffset counts in seconds: 10:00 less 7200 s gives 08:00, both in the stored time and on
    // the label.
    const plat::DateTime posted = store.GetPostTime(store.GetConversationKey(kAmyPost));
    EXPECT_EQ(posted.Hour(), 8);
    EXPECT_EQ(h.Ui().forum->postRoot.front()->timeLabel, "08:00");
    EXPECT_EQ(store.Notifications().front().content, "Amy wrote a new post");

    // The player's manual post waits in the panel, pass after pass, until the button.
    h.Pass();
    EXPECT_FALSE(store.IsPublished(kPlayerPost));
    EXPECT_TRUE(h.Ui().forum->postPanelCtrler.postPanelObjActive);
    EXPECT_EQ(h.Ui().forum->postPanelCtrler.conversationID, kPlayerPost);
    const size_t notificationsBefore = store.Notifications().size();
    h.Ui().forum->postPanelCtrler.OnPostButtonPressed();
    EXPECT_TRUE(store.IsPublished(kPlayerPost));
    EXPECT_FALSE(h.Ui().forum->postPanelCtrler.postPanelObjActive);
    EXPECT_EQ(store.Notifications().size(), notificationsBefore); // no notification
    EXPECT_EQ(store.PostOrder(), (std::vector<int32_t>{kPlayerPost, kAmyPost}));
}

TEST(ForumTest, CommentsTrickleInOneOrTwoAtATimeNeverAllPending) {
    struct Case {
        std::vector<double> dice; // the pass's draw, then k's draw
        History expected;
        std::string notification;
    };
    // The first draw must be above 0.7 for comments to arrive, and 0.7 itself is tested as the
    // edge. The second picks k between 1 and one less than the number pending: with three pending,
    // 0.0 gives 1 and 0.99 gives 2.
    const Case cases[] = {
        {{0.7}, {}, ""},                                // r <= 0.7: no comments this pass
        {{0.9, 0.0}, {1}, "Ben commented"},             // k = 1 of three pending
        {{0.9, 0.99}, {1, 2}, "Ben and Cat commented"}, // k = 2, never 3
    };
    for (const Case& c : cases) {
        StoreHarness h;
        Dice dice;
        // Replaced only after the harness's first pass, which published the post but left it
        // without comments, so all three entries are still pending.
        h.Store().randomSource = dice.Source();
        dice.numbers.assign(c.dice.begin(), c.dice.end());
        const size_t before = h.Store().Notifications().size();
        h.Pass();
        EXPECT_EQ(h.Store().GetDialogHistory(kAmyPost), c.expected);
        const auto& list = h.Store().Notifications();
        if (c.notification.empty()) {
            // The chats add no records either, since their first messages are still unread and
            // hold back the next.
            EXPECT_EQ(list.size(), before);
        } else {
            EXPECT_EQ(list.back().content, c.notification);
            EXPECT_EQ(h.Ui().forum->postRoot.front()->commentNum, int(c.expected.size()));
        }
    }
    // With one comment pending, a delivery adds exactly that one.
    StoreHarness h;
    Dice dice;
    h.Store().randomSource = dice.Source();
    h.Store().GetDialogHistory(kAmyPost) = {1, 2};
    // One less than the number pending would be zero here, so the limit gives way and a lone
    // comment is delivered, or the post would never get its last one.
    dice.numbers = {0.9, 0.99};
    h.Pass();
    EXPECT_EQ(h.Store().GetDialogHistory(kAmyPost), (History{1, 2, 3}));
}

// Without an actor, entry 0 supplies only the post's text. Entry 1 is then an ordinary comment by
// Ben and must be delivered and announced, not taken for the post itself.
TEST(ForumTest, APostWhoseStartHasNoActorKeepsItsFirstComment) {
    // The post as the content docs write it: an actor-less START, then the comments.
    StoreHarness h({R"json({"actors": [{"id": 1, "name": "Player", "isPlayer": true},
        {"id": 2, "name": "Amy"}, {"id": 3, "name": "Ben"}, {"id": 4, "name": "Cat"}],
      "conversations": [{"id": 50, "title": "S5 Night bus", "actor": 2, "conversant": 1,
        "entries": [{"id": 0, "title": "START", "actor": null, "text": "the post", "links": [1]},
                    {"id": 1, "actor": 3, "text": "first", "links": [2]},
                    {"id": 2, "actor": 4, "text": "second"}]}]})json",
                    {}});
    Dice dice;
    h.Store().randomSource = dice.Source();
    ASSERT_TRUE(h.Store().IsPublished(50));
    dice.numbers = {0.9, 0.99}; // comments this pass; one of the two pending
    h.Pass();
    EXPECT_EQ(h.Store().GetDialogHistory(50), (History{1}));
    EXPECT_EQ(h.Store().Notifications().back().content, "Ben commented");
    // One number is enough: entry 2 is the only one left, and a further draw would get 0.0 from
    // the empty queue.
    dice.numbers = {0.9};
    h.Pass();
    EXPECT_EQ(h.Store().GetDialogHistory(50), (History{1, 2}));
}

TEST(ForumTest, ACommentedOlderPostMovesToTheTop) {
    StoreHarness h;
    Dice dice;
    h.Store().randomSource = dice.Source();
    h.Ui().forum->postPanelCtrler.OnPostButtonPressed(); // the player's post is now on top
    ASSERT_EQ(ForumOrder(*h.Ui().forum), (std::vector<int>{kPlayerPost, kAmyPost}));
    dice.numbers = {0.9, 0.0, 0.0}; // Amy's post (drawn first in id order... see below)
    // Posts advance in id order: 20 (Amy's) draws first and gets one comment; 21 then draws 0.
    h.Pass();
    EXPECT_EQ(ForumOrder(*h.Ui().forum), (std::vector<int>{kAmyPost, kPlayerPost}));
    EXPECT_EQ(h.Store().PostOrder(), (std::vector<int32_t>{kAmyPost, kPlayerPost}));
}

TEST(SavingTest, SavesWithinThreeSecondsOfTheLastAreDropped) {
    StoreHarness h;
    DialogDataManager& store = h.Store();
    // Opens the save file anew on each call, so it sees what has reached the disk and not what the
    // store or cache holds in memory.
    auto savedHistory = [&] {
        auto file = plat::SaveStore::Open(h.Dir(), ESCacheMgr::SaveFileName);
        std::vector<int32_t> v;
        file->Get(store.GetConversationKey(30), v, false);
        return v;
    };
    h.Run(1);
    store.SaveData(); // the first save has no time limit
    EXPECT_EQ(savedHistory(), (History{1}));
    store.GetDialogHistory(30).push_back(2);
    h.Run(1);
    store.SaveData(); // 1 s later: dropped
    EXPECT_EQ(savedHistory(), (History{1}));
    // The saves fall at 1 s, 2 s and 4.1 s. The dropped one must not restart the wait: counted
    // from 2 s only 2.1 s would have passed, and this save would be dropped too.
    h.Run(2.1);
    store.SaveData(); // 3 s after the first: written
    EXPECT_EQ(savedHistory(), (History{1, 2}));
}

TEST(SavingTest, ThePauseAndTheResetSaveWithinThreeSecondsOfTheLast) {
    struct Case {
        const char* what;
        std::function<void(StoreHarness&)> act;
        History saved; // conversation 30's history in the file afterwards
    };
    // Both act 1 s after a save, when SaveData would be dropped. The file then holds {1}, so {1,
    // 2} shows that the pause wrote the new line, and an empty history shows that the reset wrote
    // its cleared state.
    const Case cases[] = {
        {"pause", [](StoreHarness& h) { h.Engine().SetPaused(true); }, History{1, 2}},
        {"reset", [](StoreHarness& h) { h.Store().ResetGame(); }, History{}},
    };
    for (const Case& c : cases) {
        StoreHarness h;
        DialogDataManager& store = h.Store();
        h.Run(1);
        store.SaveData();
        store.GetDialogHistory(30).push_back(2);
        h.Run(1);
        c.act(h);
        auto file = plat::SaveStore::Open(h.Dir(), ESCacheMgr::SaveFileName);
        History saved;
        file->Get(store.GetConversationKey(30), saved, false);
        EXPECT_EQ(saved, c.saved) << c.what;
    }
}

TEST(SavingTest, ARestartGivesBackHistoriesTimesOrderNotificationsAndVariables) {
    StoreHarness h;
    DialogDataManager& store = h.Store();
    store.randomSource = [] { return 0.95; }; // comments arrive on every pass
    {
        CharacterDataCollection& chars = *CharacterManager::Instance().charDataCollection;
        // Moves conversation 12 to the front, so that an order rebuilt from the content could not
        // pass for the saved one.
        chars.SetOrder(*chars.GetCharData(12), 0);
    }
    DialogueSystem::Instance().Lua().SetVariable("clues", 3.0);
    store.GetDialogHistory(10).push_back(2);
    h.Pass();
    store.SaveData();
    store.GetDialogHistory(11).push_back(3); // within 3 s of that save: quitting keeps it
    h.Run(1);
    // Copies, not references: the restart loads the state anew, and comparing that with itself
    // would prove nothing.
    const auto histories = store.Histories();
    const auto times = store.LatestTimes();
    const auto postTimes = store.PostTimes();
    const auto postOrder = store.PostOrder();
    const auto notifications = store.Notifications();
    std::vector<int> order;
    for (const CharacterData* c : CharacterManager::Instance().charDataCollection->charDataList)
        order.push_back(c->defaultOrder);

    h.Restart(); // quitting saves
    DialogDataManager& again = h.Store();
    EXPECT_EQ(again.Histories(), histories);
    EXPECT_EQ(again.LatestTimes(), times);
    EXPECT_EQ(again.PostTimes(), postTimes);
    EXPECT_EQ(again.PostOrder(), postOrder);
    EXPECT_TRUE(again.Notifications() == notifications);
    std::vector<int> orderAgain;
    for (const CharacterData* c : CharacterManager::Instance().charDataCollection->charDataList)
        orderAgain.push_back(c->defaultOrder);
    EXPECT_EQ(orderAgain, order);
    EXPECT_EQ(DialogueSystem::Instance().Lua().GetVariable("clues"), plat::DynValue(3.0));
}

TEST(SavingTest, ImpossibleSavedValuesAreLoggedAndMended) {
    StoreHarness h;
    CharacterData* amy = CharacterManager::Instance().charDataCollection->GetCharData(10);
    ASSERT_NE(amy, nullptr);
    const std::string unreadKey = amy->unreadMsgNumKey;
    const std::string historyKey = h.Store().GetConversationKey(10);
    h.Stop();
    {
        // What a damaged or hand-edited save may hold: an entry the content lacks, a negative
        // count.
        auto save = plat::SaveStore::Open(h.Dir(), ESCacheMgr::SaveFileName);
        save->Put(historyKey, std::vector<int32_t>{1, 99, 2});
        save->Put(unreadKey, int32_t(-4));
        ASSERT_TRUE(save->Sync());
    }
    plat::LogCapture log;
    h.Restart(); // the story goes on at once: lines after 2 arrive, each one unread
    const std::vector<int32_t>& history = h.Store().GetDialogHistory(10);
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(history[0], 1);
    EXPECT_EQ(history[1], 2);
    EXPECT_EQ(std::count(history.begin(), history.end(), 99), 0);
    // The negative count must start again from 0. With entries 3, 4 and 5 arriving together the
    // history has five entries, so delivered is 3 and the unread count must be 3 too; starting
    // from -4 it would be -1.
    const int delivered = int(history.size()) - 2;
    EXPECT_EQ(CharacterManager::Instance().charDataCollection->GetCharData(10)->unreadMsgNum,
              delivered);
    EXPECT_TRUE(log.Contains("entry 99"));
    EXPECT_TRUE(log.Contains(unreadKey));
}

TEST(ResetTest, KeepsEndingsAndOrderAndClearsTheRest) {
    StoreHarness h;
    DialogDataManager& store = h.Store();
    plat::LuaEnvironment& lua = DialogueSystem::Instance().Lua();
    lua.SetVariable("hasBeenGoodEnd", true);
    lua.SetVariable("clues", 5.0);
    ESCacheMgr& cache = ESCacheMgr::Instance();
    cache.Save(AppDataManager::PlayerNameKey, std::string("Lin"));
    cache.Save("HospitalLoc", std::string("25.03,121.56"));
    cache.SaveImage(plat::Image::Filled(2, 2, 9, 9, 9), AppDataManager::PlayerPortraitKey);
    CharacterDataCollection& chars = *CharacterManager::Instance().charDataCollection;
    chars.SetOrder(*chars.GetCharData(30), 0);
    CharacterManager::Instance().SaveData();
    h.Run(3.1);

    int pageSequences = 0; // the first-run pages, shown again
    // A registered ShowPage operation makes the reset stop after its first half, so the cleared
    // state can be examined before the story starts again. The second half is started by hand at
    // the end.
    FunctionsManager::Instance().RegisterOperation(
        "ShowPage", [&](const std::vector<std::string>&) { ++pageSequences; });
    store.ResetGame();
    store.ResetGame(); // a second reset while one runs does nothing
    EXPECT_EQ(pageSequences, 1);
    EXPECT_TRUE(store.IsResetting());
    for (const auto& [key, history] : store.Histories())
        EXPECT_TRUE(history.empty()) << key;
    EXPECT_TRUE(store.PublishedPosts().empty());
    EXPECT_TRUE(store.Notifications().empty());
    // Endings survive while ordinary variables go back to their starting value: clues falls from 5
    // to 0.
    EXPECT_EQ(lua.GetVariable("hasBeenGoodEnd"), plat::DynValue(true));
    EXPECT_EQ(lua.GetVariable("clues"), plat::DynValue(0.0));
    EXPECT_EQ(cache.Load<std::string>(AppDataManager::PlayerNameKey), "");
    EXPECT_TRUE(cache.Load<bool>(AppDataManager::IntroHasPlayed));
    EXPECT_EQ(cache.Load<int32_t>(AppDataManager::PageProgress), 1);
    EXPECT_FALSE(cache.KeyExists("HospitalLoc"));
    EXPECT_FALSE(cache.ImageExists(AppDataManager::PlayerPortraitKey));
    EXPECT_EQ(chars.charDataList.front()->defaultOrder, 3); // the order survives
    EXPECT_TRUE(AppDataManager::Instance().resetGame);
    for (const CharacterData* c : chars.charDataList)
        EXPECT_EQ(c->unreadMsgNum, 0);

    // No pass runs until the first-run pages are done and the second half starts the loop.
    h.Run(4);
    EXPECT_TRUE(store.GetDialogHistory(10).empty());
    h.Engine().Routines().Start(nullptr, store.ResetRoutinePart2());
    EXPECT_FALSE(store.IsResetting());
    h.Pass();
    EXPECT_EQ(store.GetDialogHistory(10), (History{1}));
}

// Every key of the story's table gets what the table says at a reset.
TEST(ResetTest, EachSavedKeyIsDeletedRewrittenOrKeptAsTheTableSays) {
    StoreHarness h;
    ESCacheMgr& cache = ESCacheMgr::Instance();
    const std::string before = "before the reset";
    // Each key gets the same text whatever type it normally holds, so a value the reset wrote can
    // be told from one it left alone.
    for (const StorySaveKeys::Key& key : StorySaveKeys::All)
        cache.Save(key.name, before);
    // Does nothing, but its being registered holds the reset before its second half, so the checks
    // see the keys before the story goes on.
    FunctionsManager::Instance().RegisterOperation(StoryOperations::ShowPage,
                                                   [](const std::vector<std::string>&) {});
    h.Store().ResetGame();
    for (const StorySaveKeys::Key& key : StorySaveKeys::All) {
        SCOPED_TRACE(key.name);
        switch (key.onReset) {
        case StorySaveKeys::OnReset::Delete:
            EXPECT_FALSE(cache.KeyExists(key.name));
            break;
        case StorySaveKeys::OnReset::Rewrite:
            // Presence comes first, because a missing key could also differ from the old text and
            // would look rewritten.
            ASSERT_TRUE(cache.KeyExists(key.name));
            EXPECT_NE(cache.Load<plat::DynValue>(key.name), plat::DynValue(before));
            break;
        case StorySaveKeys::OnReset::Keep:
            EXPECT_TRUE(cache.KeyExists(key.name));
            break;
        }
    }
}

TEST(ResetTest, KeepsTheFriendListOrderAsItStandsNotAsLastSaved) {
    StoreHarness h;
    CharacterDataCollection& chars = *CharacterManager::Instance().charDataCollection;
    auto order = [&] {
        std::vector<int32_t> out;
        for (const CharacterData* c : chars.charDataList)
            out.push_back(c->defaultOrder);
        return out;
    };
    // Saves one order and leaves a newer one in memory only. A reset that reloaded the list from
    // the save would bring back Amy on top; Dan, with defaultOrder 3, must stay there.
    chars.SetOrder(*chars.GetCharData(10), 0);
    CharacterManager::Instance().SaveData();   // Amy on top in the save
    chars.SetOrder(*chars.GetCharData(30), 0); // Dan wrote last, after that save
    const std::vector<int32_t> seen = order();
    ASSERT_EQ(seen.front(), 3);
    FunctionsManager::Instance().RegisterOperation("ShowPage",
                                                   [](const std::vector<std::string>&) {});
    h.Store().ResetGame();
    EXPECT_EQ(order(), seen);
    EXPECT_EQ(
        ESCacheMgr::Instance().Load<std::vector<int32_t>>(CharacterManager::CharacterOrderKey, {}),
        seen); // the reset's own save holds it
}

TEST(ResetTest, WithoutAPageSequenceTheStoryRestartsAtOnce) {
    StoreHarness h;
    DialogDataManager& store = h.Store();
    // An operation registered by another test must not be left over: with a ShowPage present the
    // reset would wait and the IsResetting check would fail.
    ASSERT_FALSE(FunctionsManager::Instance().HasOperation("ShowPage"));
    store.ResetGame();
    // Both halves have run inside ResetGame, without a call to ResetRoutinePart2 from here.
    EXPECT_FALSE(store.IsResetting());
    h.Pass();
    EXPECT_EQ(store.GetDialogHistory(10), (History{1}));
}
