/*
 * Links the settings page's controls to where their values are kept: the language in the cache,
 * auto-scroll in the preferences, sound in SoundMgr. Init brings the controls to the stored values
 * without notifying, so showing a setting does not count as changing it, and the handlers carry
 * the player's changes back. The two update entries follow flags held by the story functions, from
 * ConnectUpdateEntries until OnDestroy.
 */
#include "phone/SettingUICtrler.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/DialogDataManager.h"
#include "phone/DialogUICtrler.h"
#include "phone/SoundMgr.h"
#include "platform/core/Log.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Node.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "story/FunctionsManager.h"
#include "story/StoryOperations.h"

namespace ghostline {

// Can run many times, as each Init calls it. The language folder is loaded only if nothing has
// loaded it yet.
void CustomSetLanguageDropdown::OnEnable() {
    if (!dropdown)
        return;
    plat::Localization& loc = plat::Localization::Shared();
    if (!loc.IsLoaded())
        loc.LoadFolder(plat::Paths::ContentDir() + "/localization");
    std::vector<std::string> names;
    for (const plat::Language& l : loc.EnabledLanguages())
        names.push_back(l.name);
    if (dropdown->options != names) {
        dropdown->options = std::move(names);
        dropdown->RefreshShownValue();
    }
    // A negative index, meaning no current language in the list, selects the first option.
    dropdown->SetValueWithoutNotify(std::max(0, loc.CurrentLanguageIndex()));
    // The former listener is taken off first; otherwise each further call would add one, and a
    // single choice would run OnValueChanged several times.
    if (listener)
        dropdown->onValueChanged.RemoveListener(listener);
    listener = dropdown->onValueChanged.AddListener([this](int i) { OnValueChanged(i); });
}

void CustomSetLanguageDropdown::OnValueChanged(int index) {
    if (index < 0) {
        index = 0;
        if (dropdown)
            dropdown->SetValueWithoutNotify(0);
    }
    plat::Localization& loc = plat::Localization::Shared();
    // A copy made before the switch, so that the comparison at the end can tell whether the
    // language really changed.
    const std::string previous = loc.CurrentLanguage();
    std::vector<plat::Language> languages = loc.EnabledLanguages();
    // An index past the end leaves the language alone; the steps below then save the current one
    // again.
    if (size_t(index) < languages.size())
        loc.SetCurrentLanguage(languages[size_t(index)].name);
    const std::string& now = loc.CurrentLanguage();
    DialogDataManager* store = DialogDataManager::GetInstanceDirectly();
    // The store takes over the language before the posts are reloaded, since their texts are to
    // come out in the new one.
    if (store)
        store->UseCurrentLanguage();
    if (ESCacheMgr* cache = ESCacheMgr::GetInstanceDirectly())
        cache->Save(AppDataManager::PlayerLanguageKey, now);
    // The posts' texts come from the conversations: the list is built again to show them in
    // the new language (the interface texts follow by themselves).
    if (store && now != previous)
        store->ReloadPublishedPosts();
}

void SettingUICtrler::Init() {
    ++initCount;
    // Fills the options first, because the saved language is looked up among them by name below.
    languageDropdown.OnEnable();
    if (ESCacheMgr* cache = ESCacheMgr::GetInstanceDirectly();
        cache && cache->KeyExists(AppDataManager::PlayerLanguageKey) && languageDropdown.dropdown) {
        // A saved name that is no option leaves the selection as it is.
        const std::string saved =
            cache->Load<std::string>(AppDataManager::PlayerLanguageKey, std::string());
        const auto& options = languageDropdown.dropdown->options;
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i] == saved) {
                // Moves only the shown selection; without a notification OnValueChanged does not
                // run, so no language is switched here.
                languageDropdown.dropdown->SetValueWithoutNotify(int(i));
                break;
            }
    }
    // Auto-scroll counts as on until the player has turned it off, as a missing key reads as 1.
    const bool autoScroll = plat::Preferences::Shared().GetInt(PrivateMsgAutoScrollKey, 1) == 1;
    if (privateMsgDialogUICtrler)
        privateMsgDialogUICtrler->autoScroll = autoScroll;
    if (privateMsgAutoScrollToggle)
        privateMsgAutoScrollToggle->SetIsOnWithoutNotify(autoScroll);
    if (SoundMgr* sound = SoundMgr::GetInstanceDirectly()) {
        if (seToggle)
            seToggle->SetIsOnWithoutNotify(sound->seIsOn);
        if (bgmVolSlider)
            bgmVolSlider->SetValueWithoutNotify(sound->bgmVol);
    }
}

void SettingUICtrler::AutoScrollToggle(bool on) {
    plat::Preferences& prefs = plat::Preferences::Shared();
    prefs.SetInt(PrivateMsgAutoScrollKey, on ? 1 : 0);
    prefs.Save();
    // The window gets the value read back from the preferences, by the same test as in Init, so
    // both agree on what counts as on.
    if (privateMsgDialogUICtrler)
        privateMsgDialogUICtrler->autoScroll = prefs.GetInt(PrivateMsgAutoScrollKey, 1) == 1;
}

void SettingUICtrler::OnSEToggleChanged(bool on) {
    if (SoundMgr* sound = SoundMgr::GetInstanceDirectly())
        sound->SetSE(on);
}

void SettingUICtrler::OnBGMVolSliderChange(float vol) {
    if (SoundMgr* sound = SoundMgr::GetInstanceDirectly())
        sound->SetBGMVol(vol);
}

void SettingUICtrler::SetEntry(plat::ui::Node* entry, bool show) {
    if (entry == updateSchoolEntry)
        updateSchoolEntryShown = show;
    if (entry == updateLibraryEntry)
        updateLibraryEntryShown = show;
    if (entry)
        entry->SetActive(show);
}

void SettingUICtrler::ShowEntry(plat::ui::Node* entry) {
    SetEntry(entry, true);
}

void SettingUICtrler::HideEntry(plat::ui::Node* entry) {
    SetEntry(entry, false);
}

// The flag is set even when there is no node, so the state can be read without UI.
void SettingUICtrler::HideUpdateSchoolEntry() {
    updateSchoolEntryShown = false;
    if (updateSchoolEntry)
        updateSchoolEntry->SetActive(false);
}

void SettingUICtrler::HideUpdateLibraryEntry() {
    updateLibraryEntryShown = false;
    if (updateLibraryEntry)
        updateLibraryEntry->SetActive(false);
}

// Takes one of four command words and changes only the entry it names. Any other word has no
// effect.
void SettingUICtrler::SetUpdateEntry(const std::string& word) {
    if (word == ShowSchoolWord) {
        updateSchoolEntryShown = true;
        if (updateSchoolEntry)
            updateSchoolEntry->SetActive(true);
    } else if (word == HideSchoolWord) {
        HideUpdateSchoolEntry();
    } else if (word == ShowLibraryWord) {
        updateLibraryEntryShown = true;
        if (updateLibraryEntry)
            updateLibraryEntry->SetActive(true);
    } else if (word == HideLibraryWord) {
        HideUpdateLibraryEntry();
    }
}

namespace {

// The null test comes first, so a missing manager and an operation it does not accept both end in
// the same warning instead of a failure.
void Send(const char* operation) {
    FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
    if (!story || !story->SendToManager(operation))
        plat::Log::Warning(std::string("settings: no story operation ") + operation +
                           " in this build");
}

} // namespace

void SettingUICtrler::OnUpdateSchoolPressed() {
    Send(UpdateSchoolOperation);
}

void SettingUICtrler::OnUpdateLibraryPressed() {
    Send(UpdateLibraryOperation);
}

void SettingUICtrler::ConnectUpdateEntries() {
    FunctionsManager& story = FunctionsManager::Instance();
    // A nonzero id means the page is already subscribed, so a repeated call adds no second
    // listener.
    if (entriesChangedId)
        return;
    entriesChangedId = story.onUpdateEntriesChanged.Subscribe([this] { FollowStoryEntries(); });
    // Subscribing reports only later changes, so the present flags are fetched once right away.
    FollowStoryEntries();
}

// Sends a show or hide word for both entries each time, whichever flag changed; repeating a word
// leaves the entry as it was.
void SettingUICtrler::FollowStoryEntries() {
    FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
    if (!story)
        return;
    SetUpdateEntry(story->updateSchoolEntryShown ? ShowSchoolWord : HideSchoolWord);
    SetUpdateEntry(story->updateLibraryEntryShown ? ShowLibraryWord : HideLibraryWord);
}

// The subscribed listener holds this and would be called on a destroyed page if it stayed.
void SettingUICtrler::OnDestroy() {
    // The story functions outlive the scene.
    if (FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
        story && entriesChangedId)
        story->onUpdateEntriesChanged.Unsubscribe(entriesChangedId);
    // Zero marks the page as unsubscribed, which lets ConnectUpdateEntries subscribe anew.
    entriesChangedId = 0;
}

} // namespace ghostline
