/*
 * Checks how a SceneSingleton type comes to have one registered object, how a duplicate is turned
 * away and when the slot empties. The first object to wake takes the slot. GetInstanceDirectly
 * only reads it and may answer null, while Instance creates an object when there is none. The slot
 * empties when the scene of an object that is not kept ends.
 */
#include "foundation/SceneSingleton.h"

#include <gtest/gtest.h>

namespace {

struct ProbeManager : ghostline::SceneSingleton<ProbeManager> {
    int setting = 0;
    int awakeWork = 0;

protected:
    void Awake() override {
        // SingletonAwake answers false for a duplicate, which is then marked as destroyed, so
        // awakeWork tells whether an object was registered.
        if (SingletonAwake())
            ++awakeWork; // start-up work only the registered object does
    }
};

} // namespace

TEST(SceneSingletonTest, InstanceCreatesOneObjectNamedAfterTheType) {
    plat::Engine engine;
    EXPECT_EQ(ProbeManager::GetInstanceDirectly(), nullptr);
    EXPECT_EQ(engine.FindObject("ProbeManager"), nullptr); // nothing conjured up

    ProbeManager& first = ProbeManager::Instance();
    EXPECT_EQ(&ProbeManager::Instance(), &first);
    EXPECT_EQ(ProbeManager::GetInstanceDirectly(), &first);
    EXPECT_EQ(first.Owner().Name(), "ProbeManager");
    EXPECT_EQ(first.setting, 0);
    EXPECT_EQ(first.awakeWork, 1);
}

TEST(SceneSingletonTest, ASecondObjectRemovesItselfAndTheFirstStays) {
    plat::Engine engine;
    auto& first = engine.CreateObject("a").AddComponent<ProbeManager>();
    auto& second = engine.CreateObject("b").AddComponent<ProbeManager>();
    EXPECT_FALSE(first.isDestroyed);
    EXPECT_TRUE(second.isDestroyed);
    // The second object is only marked so far; it leaves the engine at FlushDestroyed, so the
    // reference can still be read here.
    EXPECT_EQ(second.awakeWork, 0);
    engine.FlushDestroyed();
    EXPECT_EQ(engine.FindObject("b"), nullptr);
    EXPECT_EQ(&ProbeManager::Instance(), &first);
}

TEST(SceneSingletonTest, InstanceFindsAnObjectPlacedInTheSceneAndSlotEmptiesOnDestroy) {
    plat::Engine engine;
    engine.RegisterScene("Main", [](plat::Engine& e, plat::Scene&) {
        e.CreateObject("placed").AddComponent<ProbeManager>().setting = 7;
    });
    engine.LoadScene("Main");
    EXPECT_EQ(ProbeManager::Instance().setting, 7);
    engine.LoadScene("Other"); // not kept: destroyed with its scene
    EXPECT_EQ(ProbeManager::GetInstanceDirectly(), nullptr);
    EXPECT_EQ(ProbeManager::Instance().setting, 0); // a fresh one
}

TEST(SceneSingletonTest, KeepAcrossScenesSurvivesSceneLoads) {
    plat::Engine engine;
    engine.RegisterScene("Main", [](plat::Engine& e, plat::Scene&) {
        auto& obj = e.CreateObject("kept");
        obj.SetActive(false); // settings are applied before the object wakes up
        auto& m = obj.AddComponent<ProbeManager>();
        m.keepAcrossScenes = true;
        m.setting = 3;
        obj.SetActive(true);
    });
    engine.LoadScene("Main");
    // Read without Instance, which would hide a lost object by creating a new one.
    ProbeManager* kept = ProbeManager::GetInstanceDirectly();
    ASSERT_NE(kept, nullptr);
    engine.LoadScene("MainGame");
    EXPECT_EQ(ProbeManager::GetInstanceDirectly(), kept);
    EXPECT_EQ(kept->setting, 3);
}
