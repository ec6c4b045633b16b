// The settings page: the game's language, sound effects on or off, the music volume, the
// private-message chat's automatic scrolling, and the two entries that update the story's
// school and library lists by hand (the story shows or hides them). The dialogue store
// initialises it when the story starts; the home page's "RefreshUI" does the same.
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace plat::ui {
class Node;
class Dropdown;
class Toggle;
class Slider;
} // namespace plat::ui

namespace ghostline {

class DialogUICtrler;

// The language list: its options are the localization's enabled languages, by name, in
// their order; a choice switches the whole game to that language.
class CustomSetLanguageDropdown {
public:
    plat::ui::Dropdown* dropdown = nullptr;

    // What the list does when enabled: the options, the current language selected, the
    // change handler registered once.
    void OnEnable();
    // A choice: the language switches, the store follows, the name is saved; the forum's
    // posts are rebuilt in the new language when it changed.
    void OnValueChanged(int index);

private:
    int listener = 0;
};

class SettingUICtrler : public plat::Component {
public:
    static constexpr const char* PrivateMsgAutoScrollKey = "privateMsgAutoScroll";
    // The story operations the update entries call (by name, as conversations do).
    static constexpr const char* UpdateSchoolOperation = "UpdateSchoolMaunally";
    static constexpr const char* UpdateLibraryOperation = "UpdateLibraryManually";
    // The words of the story's SetUpdateEntry.
    static constexpr const char* ShowSchoolWord = "showSchool";
    static constexpr const char* HideSchoolWord = "hideSchool";
    static constexpr const char* ShowLibraryWord = "showLibrary";
    static constexpr const char* HideLibraryWord = "hideLibrary";

    // --- scene values ---
    CustomSetLanguageDropdown languageDropdown;
    plat::ui::Node* updateSchoolEntry = nullptr;
    plat::ui::Node* updateLibraryEntry = nullptr;
    DialogUICtrler* privateMsgDialogUICtrler = nullptr;
    plat::ui::Toggle* privateMsgAutoScrollToggle = nullptr;
    plat::ui::Toggle* seToggle = nullptr;
    plat::ui::Slider* bgmVolSlider = nullptr;

    // Shown without nodes too (the store's headless tests), as the entries' state.
    bool updateSchoolEntryShown = false;
    bool updateLibraryEntryShown = false;
    int initCount = 0;

    // The saved language selected, the auto-scroll setting applied, the sound controls as
    // the sound manager has them.
    void Init();
    void RefreshUI() { Init(); }
    void AutoScrollToggle(bool on);
    void OnSEToggleChanged(bool on);
    void OnBGMVolSliderChange(float vol);
    void ShowEntry(plat::ui::Node* entry);
    void HideEntry(plat::ui::Node* entry);
    void HideUpdateSchoolEntry();
    void HideUpdateLibraryEntry();
    // The story's SetUpdateEntry: one of the four words above; any other does nothing.
    void SetUpdateEntry(const std::string& word);
    // The entries' buttons.
    void OnUpdateSchoolPressed();
    void OnUpdateLibraryPressed();
    // The update entries follow the story functions' (their SetUpdateEntry).
    void ConnectUpdateEntries();

protected:
    void OnDestroy() override;

private:
    void SetEntry(plat::ui::Node* entry, bool show);
    void FollowStoryEntries();
    int entriesChangedId = 0;
};

} // namespace ghostline
