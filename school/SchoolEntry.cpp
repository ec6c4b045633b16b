/*
 * Joins the phone to the two 3D scenes. RegisterScenes hands the engine a builder for each scene;
 * a builder that fails leaves its message in a record shared with a scene-change listener and
 * loads "MainUI", where the listener shows it. The way in runs from a story operation or a direct
 * call, through a save of the phone's state, to the overlay loader that makes the switch.
 */
#include "school/SchoolEntry.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogVariables.h"
#include "phone/UIUtility.h"
#include "platform/core/Log.h"
#include "school/SceneLoading.h"
#include "school/SchoolScene.h"
#include "story/FunctionsManager.h"

#include <memory>

namespace ghostline {

namespace {

// Held by shared_ptr in the listener and both builders, so it lives on after RegisterScenes
// returns. An empty pending means there is nothing to tell.
struct FailureState {
    std::string pending;
    int subscription = 0;
};

// The cache is synced here only when there is no data manager; with neither present, nothing is
// saved and the switch still goes ahead.
void SaveBeforeLeavingPhone() {
    // The phone's scene is rebuilt from the save when the player comes back.
    if (DialogDataManager* store = DialogDataManager::GetInstanceDirectly())
        store->SaveDataNow();
    else if (ESCacheMgr* cache = ESCacheMgr::GetInstanceDirectly())
        cache->SyncToStorage();
}

} // namespace

void SchoolEntry::RegisterScenes(plat::Engine& engine, const SchoolScenesOptions& options) {
    auto failure = std::make_shared<FailureState>();
    auto show = options.showFailure;
    failure->subscription =
        engine.OnActiveSceneChanged([failure, show](const std::string&, plat::Scene& next) {
            if (next.Name() != SceneNames::MainUI || failure->pending.empty())
                return;
            // Taken out before it is shown, so a later return to the phone does not repeat it. A
            // moved-from string need not be empty, hence the clear.
            std::string message = std::move(failure->pending);
            failure->pending.clear();
            if (show)
                show(message);
            else
                UIUtility::ShowMessage(DialogWindowCtrler::DialogType::normal, message, nullptr);
        });
    auto builder = [options, failure](const char* file) {
        return [options, failure, file](plat::Engine& e, plat::Scene&) {
            SchoolSceneOptions scene;
            scene.modelPath = options.contentDir + "/" + file;
            scene.screenSize = options.screenSize;
            SchoolSceneRecord record;
            std::vector<std::string> errors;
            if (SchoolScene::Build(e, scene, record, errors))
                return;
            for (const std::string& line : errors)
                plat::Log::Error(line);
            // Set before the load below, so the listener finds it when the phone becomes active.
            // The log gets all the errors, the player just the first.
            failure->pending = std::string(LoadFailedMessage) + "\n" +
                               (errors.empty() ? std::string() : errors.front());
            e.LoadScene(SceneNames::MainUI, plat::LoadSceneMode::Single);
        };
    };
    engine.RegisterScene(SceneNames::MainGame, builder(SchoolModelFile));
    engine.RegisterScene(SceneNames::SpecialCodeGame, builder(LivingRoomModelFile));
}

void SchoolEntry::ConnectOperations(FunctionsManager& functions) {
    // The story's own step first (the school's name, the save), then in behind the overlay.
    functions.hooks.enterMetaSchool = [] { EnterSchool(); };
    if (!functions.HasOperation(GoToMetaSchoolOp))
        functions.RegisterOperation(GoToMetaSchoolOp, [](const std::vector<std::string>&) {
            FunctionsManager::Instance().GoToMetaSchool();
        });
    if (!functions.HasOperation(GoToSpecialCodeSceneOp))
        functions.RegisterOperation(GoToSpecialCodeSceneOp,
                                    [](const std::vector<std::string>&) { EnterLivingRoom(); });
}

void SchoolEntry::EnterSchool() {
    SaveBeforeLeavingPhone();
    SceneAsyncLoader::Instance().LoadScene(SceneNames::MainGame, plat::LoadSceneMode::Single);
}

void SchoolEntry::EnterLivingRoom() {
    SaveBeforeLeavingPhone();
    SceneAsyncLoader::Instance().LoadScene(SceneNames::SpecialCodeGame,
                                           plat::LoadSceneMode::Single);
}

// A missing flag counts as false and leaves the player on the phone. Nothing is saved first,
// unlike in EnterSchool.
bool SchoolEntry::ResumeIfInSchool() {
    if (!ESCacheMgr::Instance().Load<bool>(DialogVariables::isInMetaSchool, false))
        return false;
    SceneAsyncLoader::Instance().LoadScene(SceneNames::MainGame, plat::LoadSceneMode::Single);
    return true;
}

} // namespace ghostline
