// The home page on the phone screen: the tab bar along the bottom (messages, forum,
// memories, map, settings, and the eye button when the story opens it) and one view per tab.
// The messenger's view holds the friend list and the notification list with their own two
// tabs; the forum view the post list with the player's post panel on top; the map view an
// empty container for the map; the settings view the settings page. Building it gives the
// home, forum and settings controllers their nodes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {
class Node;
class Text;
class UIButton;
class Dropdown;
class Toggle;
class Slider;
} // namespace plat::ui

namespace ghostline {

class MainUIView;
struct MainUI;

// Tab views in the home page's order (HomePageCtrler::tabViews).
enum class HomeTab { Messenger = 0, Forum, Memories, Map, Settings, Camera };

struct ForumPageView {
    plat::ui::Node* page = nullptr;
    plat::ui::Node* list = nullptr; // postRoot
    plat::ui::Node* panel = nullptr;
    plat::ui::UIButton* postButton = nullptr;
};

struct SettingPageView {
    plat::ui::Node* page = nullptr;
    plat::ui::Dropdown* language = nullptr;
    plat::ui::Toggle* soundEffects = nullptr;
    plat::ui::Slider* musicVolume = nullptr;
    plat::ui::Toggle* autoScroll = nullptr;
    plat::ui::Node* updateSchool = nullptr;
    plat::ui::Node* updateLibrary = nullptr;
    plat::ui::UIButton* updateSchoolButton = nullptr;
    plat::ui::UIButton* updateLibraryButton = nullptr;
};

struct HomeView {
    plat::ui::Node* tabBar = nullptr;
    // The tab buttons in HomeTab order (messages to settings), and the eye button.
    std::array<plat::ui::UIButton*, 5> tabButtons{};
    plat::ui::UIButton* eyeButton = nullptr;
    plat::ui::Node* forumBadge = nullptr;
    plat::ui::Node* messengerBadge = nullptr;
    plat::ui::Node* mapContainer = nullptr;
    ForumPageView forum;
    SettingPageView settings;
    // While a mode shows its target, the map page is lifted over the black screen.
    int targetShownId = 0;
    int targetRemovedId = 0;
    ~HomeView();
};

// Builds the home page into the phone screen `view` (after its friend and notification
// lists) and connects the home, forum and settings controllers of `ui`.
std::unique_ptr<HomeView> BuildHomeView(MainUIView& view, MainUI& ui);

} // namespace ghostline
