#include "narrative/CharacterManager.h"

#include "foundation/ESCacheMgr.h"
#include "platform/time/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ghostline;

namespace {

// Three characters whose ranks differ from their insertion order.
struct CharacterFixture : ::testing::Test {
    std::string dir =
        (std::filesystem::temp_directory_path() / ("ghostline-chars-" + std::to_string(::getpid())))
            .string();
    std::unique_ptr<plat::Engine> engine;
    CharacterDataCollection collection;
    CharacterData* a = nullptr;
    CharacterData* b = nullptr;
    CharacterData* c = nullptr;

    CharacterFixture() {
        std::filesystem::remove_all(dir);
        a = &Add(2, 10, 0, {{DayMode::Everyday, "0900-1800"}});
        c = &Add(4, 30, 2, {});
        b = &Add(3, 20, 1, {{DayMode::Anytime, ""}});
        StartEngine();
    }
    ~CharacterFixture() override {
        engine.reset();
        std::filesystem::remove_all(dir);
    }

    CharacterData& Add(int actor, int conversation, int rank, std::vector<OnlineInterval> iv) {
        CharacterData d;
        d.actor.m_id = actor;
        d.dialogData.SetConversationID(conversation);
        d.defaultOrder = rank;
        d.intervals = std::move(iv);
        d.unreadMsgNumKey = "actor" + std::to_string(actor) + "_unreadMsgNum";
        return collection.Add(std::move(d));
    }

    // A new process: a fresh engine with the cache opened on the same folder.
    CharacterManager& StartEngine() {
        engine.reset();
        engine = std::make_unique<plat::Engine>();
        plat::GameObject& obj = engine->CreateObject("managers");
        obj.SetActive(false);
        obj.AddComponent<ESCacheMgr>().SetStorageDir(dir);
        auto& mgr = obj.AddComponent<CharacterManager>();
        mgr.charDataCollection = &collection;
        obj.SetActive(true);
        return mgr;
    }

    std::vector<int> Order() const {
        std::vector<int> out;
        for (const CharacterData* d : collection.charDataList)
            out.push_back(d->defaultOrder);
        return out;
    }
};

} // namespace

TEST_F(CharacterFixture, OrderSurvivesASaveAndARestart) {
    CharacterManager& mgr = CharacterManager::Instance();
    mgr.ReorderBasedOnSavedOrder(); // fresh install: by rank
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));
    mgr.SaveData();
    EXPECT_EQ(ESCacheMgr::Instance().Load<std::vector<int32_t>>("CharacterOrder"),
              (std::vector<int32_t>{0, 1, 2}));

    collection.SetOrder(*b, 0); // b got a message
    b->unreadMsgNum = 2;
    CharacterManager::Instance().SaveData();
    ESCacheMgr::Instance().SyncToStorage();
    EXPECT_EQ(Order(), (std::vector<int>{1, 0, 2}));

    collection.Reorder({}); // the asset order again, as in a new process
    StartEngine().ReorderBasedOnSavedOrder();
    EXPECT_EQ(Order(), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(ESCacheMgr::Instance().Load<int32_t>("actor3_unreadMsgNum"), 2);
}

TEST_F(CharacterFixture, SavedOrderFromOlderContentIsMerged) {
    // 7 names a character that no longer exists; rank 2 is missing from the saved order.
    collection.Reorder({1, 7, 0});
    EXPECT_EQ(Order(), (std::vector<int>{1, 0, 2}));
    collection.Reorder({2, 2, 0}); // a repeated value places its character once
    EXPECT_EQ(Order(), (std::vector<int>{2, 0, 1}));
}

TEST_F(CharacterFixture, StatusCheckRaisesOneEventPerChangeAndOneRefresh) {
    auto clock = std::make_shared<plat::ManualClock>(plat::DateTime::FromFields(2026, 12, 23, 10));
    plat::ScopedClock scoped(clock);
    CharacterManager& mgr = CharacterManager::Instance();
    std::vector<int> changedActors, refreshes;
    mgr.characterStatusChangeEvent.Subscribe(
        [&](CharacterData& d) { changedActors.push_back(d.actor.ID()); });
    mgr.characterStatusRefreshEvent.Subscribe([&](int n) { refreshes.push_back(n); });

    mgr.CheckAllCharacterStatus(); // 10:00: a and b online, c has no hours
    EXPECT_EQ(changedActors, (std::vector<int>{4}));
    mgr.CheckAllCharacterStatus();
    EXPECT_EQ(refreshes, (std::vector<int>{1, 0}));

    clock->Set(plat::DateTime::FromFields(2026, 12, 23, 20)); // a goes offline
    mgr.allCharacterAlwaysOnline = true; // ... but stays online; c comes back online
    mgr.CheckAllCharacterStatus();
    EXPECT_EQ(changedActors, (std::vector<int>{4, 4}));
    EXPECT_TRUE(mgr.isCharacterOnline(2));
    EXPECT_TRUE(mgr.isCharacterOnline(99)); // nobody's actor
}

TEST_F(CharacterFixture, UnreadCountsAndPortraits) {
    CharacterManager& mgr = CharacterManager::Instance();
    mgr.SetUnreadMsgNum(20, 5);
    mgr.SetUnreadMsgNum(999, 1); // no such conversation: nothing changes
    EXPECT_EQ(b->unreadMsgNum, 5);
    EXPECT_EQ(a->unreadMsgNum + c->unreadMsgNum, 0);

    auto portrait = std::make_shared<plat::Image>(plat::Image::Filled(2, 2, 1, 2, 3));
    mgr.UpdateSprite(1, portrait);
    EXPECT_EQ(mgr.GetCharacterPortrait(1), portrait);
    EXPECT_EQ(mgr.GetCharacterPortrait(1), mgr.GetCharacterPortrait(1));
    EXPECT_EQ(mgr.GetCharacterPortrait(42), nullptr); // no database portrait either
}
