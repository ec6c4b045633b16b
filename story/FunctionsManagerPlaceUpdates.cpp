// The player's own refreshes of the school and library lists, within a daily quota, and the
// settings entries that offer them. Automatic and manual fetches count alike; the 24-hour
// window starts at its first counted fetch and is reset by the first manual update after it
// has run out.
#include "foundation/ESCacheMgr.h"
#include "foundation/TimeManager.h"
#include "platform/core/Log.h"
#include "platform/localization/Localization.h"
#include "story/FunctionsManager.h"
#include "story/StoryMessages.h"

namespace ghostline {

void FunctionsManager::CountFetch(const char* counterKey, const char* windowKey) {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    const int32_t count = cache.Load<int32_t>(counterKey, 0);
    if (count == 0)
        cache.Save(windowKey, TimeManager::CurrentTime());
    cache.Save(counterKey, int32_t(count + 1));
}

void FunctionsManager::ShowRemainingQuota(const char* counterKey) {
    const int32_t count = ESCacheMgr::Instance().Load<int32_t>(counterKey, 0);
    const int left = std::max(0, manualUpdateQuota - int(count));
    ShowText(plat::Localization::Shared().Translate(StoryMessages::UpdatePosCompleteTerm, left));
}

void FunctionsManager::ManualUpdate(const char* counterKey, const char* windowKey, bool school) {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    const plat::DateTime now = TimeManager::CurrentTime();
    if (now.SecondsSince(cache.Load<plat::DateTime>(windowKey, now)) > 24 * 3600)
        cache.Save(counterKey, int32_t(0));
    if (cache.Load<int32_t>(counterKey, 0) >= manualUpdateQuota) {
        ShowMessage(StoryMessages::UpdateQuotaExceed, StoryMessages::GeneralErrorTitle, {});
        return;
    }
    if (isUpdatingList) {
        ShowMessage(StoryMessages::IsUpdatingList, StoryMessages::GeneralErrorTitle, {});
        return;
    }
    // With the list gone from memory and the save, the update must fetch.
    showUpdateCompleteMsg = true;
    if (school) {
        schoolLocList.clear();
        schoolNames.clear();
        cache.DeleteKey(MetaSchoolLocationsKey);
        UpdateSchoolListIfNeeded();
    } else {
        libraryLocList.clear();
        cache.DeleteKey(LibraryLocationsKey);
        UpdateLibraryList();
    }
}

void FunctionsManager::UpdateSchoolMaunally() {
    ManualUpdate(UpdateSchoolCounterKey, ManuallyUpdateSchoolTimeKey, true);
}

void FunctionsManager::UpdateLibraryManually() {
    ManualUpdate(UpdateLibraryCounterKey, ManuallyUpdateLibraryTimeKey, false);
}

void FunctionsManager::SetUpdateEntry(const std::string& command) {
    if (command == StoryMessages::ShowSchoolEntry)
        updateSchoolEntryShown = true;
    else if (command == StoryMessages::HideSchoolEntry)
        updateSchoolEntryShown = false;
    else if (command == StoryMessages::ShowLibraryEntry)
        updateLibraryEntryShown = true;
    else if (command == StoryMessages::HideLibraryEntry)
        updateLibraryEntryShown = false;
    else {
        plat::Log::Warning("SetUpdateEntry: \"" + command + "\" is no command word");
        return;
    }
    onUpdateEntriesChanged.Raise();
}

} // namespace ghostline
