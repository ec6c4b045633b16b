#include "school/SceneLoading.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/DialogVariables.h"
#include "phone/ImageFader.h"
#include "platform/core/Log.h"
#include "school/CameraEffects.h"
#include "school/PlayerController.h"
#include "school/TelePoints.h"

namespace ghostline {

void SceneAsyncLoader::LoadScene(const std::string& sceneName, plat::LoadSceneMode mode) {
    // A second call replaces the first one's pending routine. The listener is in place
    // before the show starts: an overlay that cannot animate reports its end at once.
    overlayShown.Clear();
    overlayShown.Subscribe([this, sceneName, mode] {
        StopAllRoutines();
        StartRoutine(Loading(sceneName, mode));
    });
    isLoading = true;
    if (loadingAnim)
        loadingAnim->StartLoadingAnim();
    if (showOverlay)
        showOverlay();
    else
        OverlayShown();
}

plat::Routine SceneAsyncLoader::Loading(std::string sceneName, plat::LoadSceneMode mode) {
    co_await plat::WaitForSecondsRealtime(StartDelay);
    // The engine loads at the end of this frame; the next frame has the new scene.
    GetEngine().LoadScene(sceneName, mode);
    while (!GetEngine().ActiveScene() || GetEngine().ActiveScene()->Name() != sceneName)
        co_await plat::WaitForSecondsRealtime(PollPeriod);
    if (loadingAnim)
        loadingAnim->StopLoadingAnim();
    if (hideOverlay)
        hideOverlay();
    isLoading = false;
}

void MySceneManager::Start() {
    if (!hasList)
        return;
    // Every load counts, additive ones too: the environment scenes are additive and do not
    // change the active scene.
    subscription = GetEngine().OnSceneLoaded([this](plat::Scene& s, plat::LoadSceneMode) {
        for (const SceneData& d : sceneDataList)
            if (d.name == s.Name()) {
                ++numScenesLoaded;
                break;
            }
        if (numScenesLoaded == int(sceneDataList.size())) {
            GetEngine().RemoveSceneLoaded(subscription);
            subscription = 0;
            allScenesLoaded.Raise();
        }
    });
    for (const SceneData& d : sceneDataList)
        GetEngine().LoadScene(d.name, d.mode);
}

void MySceneManager::OnDestroy() {
    if (subscription)
        GetEngine().RemoveSceneLoaded(subscription);
}

bool GameManager::isInMetaSchool() {
    plat::Scene* s = plat::Engine::Current().ActiveScene();
    return s && s->Name() == SceneNames::MainGame;
}

void GameManager::Start() {
    if (autoInit)
        Init();
}

void GameManager::Init() {
    canTriggerTelePtEvent = true;
    plat::GameObject* start = GetEngine().FindObject(startPtName);
    if (!start) {
        plat::Log::Error("cannot find " + startPtName +
                         ", maybe you forgot to load the environments");
        return;
    }
    if (isInMetaSchool()) {
        ESCacheMgr::Instance().Save(DialogVariables::isInMetaSchool, true);
        if (applyPlayerPhoto)
            if (plat::GameObject* photo = GetEngine().FindObject(PlaygroundPhotoObject))
                applyPlayerPhoto(*photo);
    }
    initialPt = start->GetComponent<TelePt>();
    if (!telePointsManager)
        telePointsManager = &TelePointsManager::Instance();
    telePointsManager->Init();
    if (player) {
        player->Init();
        if (initialPt)
            player->MoveToPt(*initialPt, true);
    }
    if (camFade)
        camFade->StartFading();
    initialised = true;
}

} // namespace ghostline
