#include "app/scene/FirstRunScene.h"

#include "app/scene/MainUIScene.h"
#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "foundation/ResourcesManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogueSystem.h"
#include "narrative/FirstRunSetup.h"
#include "phone/firstrun/FirstRunPages.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "story/FunctionsManager.h"

namespace ghostline {

namespace {

constexpr const char* kDefaultPortrait = "PlayerPortrait";

// Starts the story one frame after the scene is up: through the page sequence when there is
// one (the first-run pages being done, it goes straight to the story), else the store itself.
class StoryStarter : public plat::Component {
public:
    DialogDataManager* store = nullptr;
    bool throughPages = false;

protected:
    void Start() override {
        if (throughPages) {
            FunctionsManager::Instance().StartShowPage(true, true);
        } else if (store) {
            store->Init();
            // A mode the player left the game in comes back before the phone is used.
            FunctionsManager::Instance().RestoreSavedMode({});
        }
    }
};

// Until the story starts, the store saves nothing: what the first-run pages wrote (the intro
// seen, the progress, the name, the quiz answers) is written when the app pauses or quits.
class FirstRunSaver : public plat::Component {
public:
    DialogDataManager* store = nullptr;

protected:
    void OnApplicationPause(bool paused) override {
        if (paused)
            Sync();
    }
    void OnApplicationQuit() override { Sync(); }

private:
    void Sync() {
        ESCacheMgr* cache = ESCacheMgr::GetInstanceDirectly();
        if (cache && cache->IsOpen() && store && !store->IsInited())
            cache->SyncToStorage();
    }
};

} // namespace

void RegisterDefaultPlayer() {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    if (cache.Load<std::string>(AppDataManager::PlayerNameKey, "").empty()) {
        std::string name = DialogSysUtility::GetActorNameByActorID(
            DialogueSystem::Instance().Database(), AppDataManager::playerID);
        cache.Save(AppDataManager::PlayerNameKey, name.empty() ? std::string("Player") : name);
    }
    if (!cache.ImageExists(AppDataManager::PlayerPortraitKey)) {
        if (auto portrait = ResourcesManager::LoadImage(kDefaultPortrait))
            cache.SaveImage(*portrait, AppDataManager::PlayerPortraitKey);
        else
            plat::Log::Warning("first run: the content has no default player portrait");
    }
    const int pages = int(FirstRunElements::Sequence.size());
    if (cache.Load<int32_t>(AppDataManager::PageProgress, 0) < pages)
        cache.Save(AppDataManager::PageProgress, int32_t(pages));
}

void SetUpFirstRun(plat::GameObject& phone, MainUI& ui, DialogDataManager& store,
                   const MainUIOptions& options) {
    AddFirstRunPages(phone, ui, options.firstRun);
    ConnectAppStart(AppDataManager::Instance());
    const bool pages = options.firstRun || options.pageSequence;
    if (pages) {
        ConnectPageSequence(FunctionsManager::Instance(), store);
        ConnectFirstRunPages(ui);
        phone.AddComponent<FirstRunSaver>().store = &store;
    }
    if (options.firstRun || !options.startStory)
        return; // the welcome page starts the page sequence
    RegisterDefaultPlayer();
    auto& starter = phone.AddComponent<StoryStarter>();
    starter.store = &store;
    starter.throughPages = pages;
}

} // namespace ghostline
