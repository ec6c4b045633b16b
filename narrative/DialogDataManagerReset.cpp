// The game reset: the story back to its beginning, the app kept set up; and deleting all data.
#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogVariables.h"
#include "narrative/DialogueSystem.h"
#include "narrative/SimpleDialogSystemTrigger.h"
#include "narrative/StorySaveKeys.h"
#include "story/FunctionsManager.h"
#include "story/StoryOperations.h"

#include <array>

namespace ghostline {

namespace {

// The endings the player has seen survive a reset.
constexpr std::array<const char*, 3> kEndingVariables = {DialogVariables::hasBeenGoodEnd,
                                                         DialogVariables::hasBeenBadEnd,
                                                         DialogVariables::hasBeenNormalEnd};

} // namespace

void DialogDataManager::ResetGame() {
    if (isResetting)
        return;
    isResetting = true;
    ResetRoutinePart1();
}

void DialogDataManager::ResetRoutinePart1() {
    passHandle.Stop();
    GetEngine().Routines().StopTag(UpdateAllDialogRoutineTag);
    // The open chat ends here: the new story's first lines are unread messages, not lines
    // of a chat the player left before the reset.
    GetEngine().Routines().StopTag(InsertMsgRoutineTag);
    if (dialogTrigger)
        dialogTrigger->StopCurrentConversation();
    DialogueSystem::Instance().Runner().StopConversation();

    ESCacheMgr& cache = ESCacheMgr::Instance();
    // The saved times (and the post order, deleted with the table's keys below) would
    // otherwise come back at the next start: the save writes the post order only when it is
    // not empty and times only where they exist.
    for (auto& [key, history] : conversationDialogListMap) {
        history.clear();
        cache.DeleteKey(GetLatestTimeKey(key));
        cache.DeleteKey(GetPostTimeKey(key));
    }
    conversationLatestTimeMap.clear();
    postTimeMap.clear();
    postOrder.clear();
    publishedPosts.clear();
    postListsStale = true;
    notificationMsgList.ResetAndClear();
    for (CharacterData* c : charUpdateBuf)
        c->unreadMsgNum = 0;

    DialogueSystem& dialogue = DialogueSystem::Instance();
    plat::LuaEnvironment& lua = dialogue.Lua();
    std::array<plat::DynValue, kEndingVariables.size()> endings;
    for (size_t i = 0; i < endings.size(); ++i)
        endings[i] = lua.GetVariable(kEndingVariables[i]);
    dialogue.Runner().ResetDatabaseState();
    for (size_t i = 0; i < endings.size(); ++i)
        if (!plat::IsNil(endings[i]))
            lua.SetVariable(kEndingVariables[i], endings[i]);

    // The story's keys by the table; those it rewrites start the new story from here.
    for (const StorySaveKeys::Key& key : StorySaveKeys::All)
        if (key.onReset == StorySaveKeys::OnReset::Delete)
            cache.DeleteKey(key.name);
    cache.Save(AppDataManager::PlayerNameKey, std::string());
    cache.Save(AppDataManager::IntroHasPlayed, true);
    cache.Save(StorySaveKeys::TotalUnreadMsg, int32_t(0));

    // Places, the location target and map markers belong to the story functions.
    FunctionsManager& story = FunctionsManager::Instance();
    story.SendToManager(StoryOperations::ResetPlaceLists);
    story.SendToManager(StoryOperations::ResetTargetLoc);
    story.SendToManager(StoryOperations::RemoveMapMarkers);

    for (const char* image : AppDataManager::listOfSavedImages)
        if (cache.ImageExists(image))
            cache.DeleteImage(image);

    cache.Save(AppDataManager::PageProgress, int32_t(1));
    // The friend-list order stays as the player saw it: the last save may hold an older one.
    AppDataManager::Instance().resetGame = true;

    for (plat::GameObject* elem : hideWhileResetElems)
        if (elem)
            elem->SetActive(false);
    events.resetBegan.Raise();

    // Never dropped: the images are gone already, and an older save beside them would bring
    // back a story that no longer matches them.
    Save(/*throttled=*/false);
    // The first-run pages again, from progress 1; the page sequence runs the second half when
    // they are done. Without a page sequence the story restarts at once instead of stalling.
    if (!story.SendToManager(StoryOperations::ShowPage, {"false", "true"}))
        StartRoutine(ResetRoutinePart2());
}

plat::Routine DialogDataManager::ResetRoutinePart2() {
    ApplyPlayerProfile();
    events.resetEnded.Raise();
    StartRoutine(UpdateAllDialogRoutineTag, plat::TagRule::DropIfRunning,
                 UpdateAllDialogsRoutine());
    isInited = true;
    isResetting = false;
    co_return;
}

void DialogDataManager::DeleteAllSavedData() {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    cache.DeleteSaveFile();
    for (const char* image : AppDataManager::listOfSavedImages)
        if (cache.ImageExists(image))
            cache.DeleteImage(image);
}

} // namespace ghostline
