// The phone's scene is built anew each time the player comes back from a 3D scene, while the
// managers, the dialogue system and the map are kept: nothing kept may go on pointing into the
// scene that went.
#include "app/scene/ARScene.h"
#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "phone/MapPageCtrler.h"
#include "phone/PhonePages.h"
#include "platform/engine/Engine.h"
#include "platform/fs/Paths.h"
#include "services/map/GoogleMapViewCtrler.h"
#include "story/FunctionsManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace ghostline {
namespace {

TEST(PhoneSceneReturn, KeptPartsLetGoOfTheSceneThatWentAndTakeUpTheNewOne) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("ghostline-scene-return-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    plat::Paths::SetDataDirOverride(data.string());
    {
        GameContent content = GameContent::Load(GHOSTLINE_SOURCE_DIR "/content");
        ASSERT_TRUE(content.Ok());
        std::unique_ptr<MainUI> ui;
        plat::Engine engine;
        engine.RegisterScene("MainUI", [&](plat::Engine& e, plat::Scene&) {
            MainUIOptions options;
            options.dataDir = data.string();
            ui = BuildMainUI(e, content, options);
            AddCardEffects(e.CreateObject("Cards"));
        });
        engine.RegisterScene("Elsewhere", [](plat::Engine&, plat::Scene&) {});
        engine.LoadScene("MainUI");
        engine.Step(1.0 / 64);
        ASSERT_TRUE(ui && ui->store && ui->store->IsInited());
        DialogDataManager* first = ui->store;
        plat::ConversationRunner& runner = DialogueSystem::Instance().Runner();
        CharacterManager& characters = CharacterManager::Instance();
        FunctionsManager& story = FunctionsManager::Instance();
        EXPECT_TRUE(runner.HasListener(first));
        EXPECT_TRUE(characters.characterStatusChangeEvent.HasListeners());
        const plat::VideoPlayer* firstPlayer = story.arVideoPlayer;
        EXPECT_NE(firstPlayer, nullptr);

        engine.LoadScene("Elsewhere");
        engine.Step(1.0 / 64);
        EXPECT_FALSE(runner.HasListener(first));
        EXPECT_FALSE(characters.characterStatusChangeEvent.HasListeners());
        EXPECT_EQ(story.arVideoPlayer, nullptr);

        engine.LoadScene("MainUI");
        engine.Step(1.0 / 64);
        ASSERT_TRUE(ui->store && ui->store->IsInited());
        EXPECT_TRUE(runner.HasListener(ui->store));
        EXPECT_TRUE(characters.characterStatusChangeEvent.HasListeners());
        EXPECT_NE(story.arVideoPlayer, nullptr);
        // The map page of the new scene drives the kept map, not a second one that gave way.
        auto* page = engine.FindObjectOfType<MapPageCtrler>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->mapCtrler, GoogleMapViewCtrler::GetInstanceDirectly());
        engine.Quit();
    }
    plat::Paths::SetDataDirOverride("");
    std::filesystem::remove_all(data);
}

} // namespace
} // namespace ghostline
