#include "app/scene/MainUIScene.h"

#include "app/scene/FirstRunScene.h"
#include "app/scene/MapScene.h"
#include "app/scene/MemoriesScene.h"
#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "foundation/GameNotificationMgr.h"
#include "foundation/TimeManager.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "narrative/LuaFunctionsManager.h"
#include "narrative/SimpleDialogSystemTrigger.h"
#include "narrative/sequencer/GameSequencerCommands.h"
#include "narrative/sequencer/StoryFunctionHooks.h"
#include "phone/DialogUICtrler.h"
#include "phone/ForumUICtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/HomePageCtrler.h"
#include "phone/MemoryPageCtrler.h"
#include "phone/NotificationListCtrler.h"
#include "phone/SettingUICtrler.h"
#include "phone/SoundMgr.h"
#include "phone/UISoundEffectManager.h"
#include "phone/native/NativePages.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "school/LoadingOverlay.h"
#include "school/SchoolEntry.h"
#include "services/BackendAPI.h"
#include "services/CloudVisionManager.h"
#include "story/FunctionsManager.h"

namespace ghostline {

std::unique_ptr<MainUI> BuildMainUI(plat::Engine& engine, GameContent& content,
                                    const MainUIOptions& options) {
    auto ui = std::make_unique<MainUI>();

    // Managers: kept for the whole process. Built inactive so that settings are in place
    // before they wake up.
    plat::GameObject& managers = engine.CreateObject("Managers");
    engine.KeepAcrossScenes(managers);
    managers.SetActive(false);
    ESCacheMgr& cache = managers.AddComponent<ESCacheMgr>();
    if (!options.dataDir.empty())
        cache.SetStorageDir(options.dataDir);
    managers.AddComponent<TimeManager>();
    managers.AddComponent<AppDataManager>();
    managers.AddComponent<GameNotificationMgr>();
    managers.AddComponent<FunctionsManager>();
    // The backend client wakes with the scene, so that the start-up log says which backend
    // (or that none) is set.
    BackendAPI::Instance();
    // The photo tasks' image analysis; reads its settings when the managers wake.
    managers.AddComponent<CloudVisionManager>();
    CharacterManager& characters = managers.AddComponent<CharacterManager>();
    characters.charDataCollection = content.characters.get(); // checked when it wakes up
    managers.AddComponent<SoundMgr>(); // reads the sound settings; writes them when it ends
    managers.SetActive(true);

    plat::GameObject& dialogueObj = engine.CreateObject("DialogueSystem");
    engine.KeepAcrossScenes(dialogueObj);
    DialogueSystem& dialogue = DialogueSystem::Install(dialogueObj, std::move(content.database),
                                                       plat::Localization::Shared());
    // The game's Lua functions and sequencer commands, and what the story functions reach.
    RegisterGameSequencerCommands(dialogue.Sequencer());
    dialogueObj.AddComponent<LuaFunctionsManager>();
    ConnectStoryFunctions(FunctionsManager::Instance());
    SchoolEntry::ConnectOperations(FunctionsManager::Instance());
    LoadingOverlay::Install(engine);

    // Characters name their conversations in the database the dialogue system now owns.
    characters.database = &dialogue.Database();
    if (content.characters)
        for (CharacterData* c : content.characters->charDataList)
            c->dialogData.SetDialogDB(&dialogue.Database());

    // Pages.
    plat::GameObject& phone = engine.CreateObject("Phone");
    ui->sounds = &phone.AddComponent<UISoundEffectManager>();
    ui->sounds->LoadSounds(plat::Paths::ContentDir() + "/sounds");
    ui->friendList = &phone.AddComponent<FriendListUICtrler>();
    ui->friendList->charDataCollection = content.characters.get();
    ui->friendList->uiSoundMgr = ui->sounds;
    ui->notifications = &phone.AddComponent<NotificationListCtrler>();
    ui->forum = &phone.AddComponent<ForumUICtrler>();
    ui->messager = &phone.AddComponent<DialogUICtrler>();
    ui->postThread = &phone.AddComponent<DialogUICtrler>();
    ui->settings = &phone.AddComponent<SettingUICtrler>();
    ui->settings->ConnectUpdateEntries();
    ui->home = &phone.AddComponent<HomePageCtrler>();
    // The eye button: the school when the player stands close to one.
    ui->home->checkIsCloseToSchool = [](std::function<void(bool)> answer) {
        FunctionsManager::Instance().CheckIsCloseToSchool([answer] {
            if (FunctionsManager* story = FunctionsManager::GetInstanceDirectly(); story && answer)
                answer(story->IsCurrentlyCloseToSchool());
        });
    };
    ui->home->goToMetaSchool = [] { FunctionsManager::Instance().GoToMetaSchool(); };
    ui->memories = &phone.AddComponent<MemoryPageCtrler>();
    ConnectMemories(phone, *ui->memories);
    ConnectMap(managers, phone);
    ui->nativePages = &ConnectNativePages(engine);

    ui->messagerNPCPanel = std::make_unique<MessagerUISubtitlePanel>();
    ui->messagerPCPanel = std::make_unique<MessagerUISubtitlePanel>();
    ui->postNPCPanel = std::make_unique<MessagerUISubtitlePanel>();
    ui->messagerNPCPanel->DialogUiCtrler = ui->messager;
    ui->messagerPCPanel->DialogUiCtrler = ui->messager;
    ui->postNPCPanel->DialogUiCtrler = ui->postThread;
    ui->messagerMenuPanel = std::make_unique<CustomMenuPanel>();
    ui->postMenuPanel = std::make_unique<CustomMenuPanel>();
    ui->messagerMenu = ui->messagerMenuPanel.get();
    ui->postMenu = ui->postMenuPanel.get();
    ui->messager->menuPanel = ui->messagerMenu;
    ui->postThread->menuPanel = ui->postMenu;
    ui->postHead = std::make_unique<PostEntryCtrler>();
    ui->messagerUI = {ui->messagerNPCPanel.get(), ui->messagerPCPanel.get(), ui->messagerMenu,
                      ui->messager};
    // Everyone in a thread writes on the comments side.
    ui->postUI = {ui->postNPCPanel.get(), ui->postNPCPanel.get(), ui->postMenu, ui->postThread};

    // The dialogue store, with the trigger the windows start conversations through.
    plat::GameObject& storeObj = engine.CreateObject("DialogDataManager");
    storeObj.SetActive(false);
    DialogDataManager& store = storeObj.AddComponent<DialogDataManager>();
    ui->trigger = &storeObj.AddComponent<SimpleDialogSystemTrigger>();
    ui->store = &store;
    store.dialogTrigger = ui->trigger;
    ui->messager->dialogTrigger = ui->trigger;
    ui->postThread->dialogTrigger = ui->trigger;
    store.messagerOverrideDialogUI = &ui->messagerUI;
    store.postOverrideDialogUI = &ui->postUI;
    // The pages listen to the store; the store knows none of them.
    ConnectPages(*ui, store);
    ConnectMapToStore(store);
    // Opening a window starts its conversation before the next pass can (see the store).
    SimpleDialogSystemTrigger* trigger = ui->trigger;
    store.OnMessagerDialogDataLoaded.Subscribe([trigger] { trigger->StartConversation(); });
    store.OnPostDialogDataLoaded.Subscribe([trigger] { trigger->StartConversation(); });
    storeObj.SetActive(true);

    // The kept characters: on a rebuild the managers built above gave way to the kept ones.
    ui->friendList->ListenToStatus(CharacterManager::Instance());

    SetUpFirstRun(phone, *ui, store, options);
    return ui;
}

} // namespace ghostline
