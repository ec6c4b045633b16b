// The home page: a row of tab buttons and the tab views (messenger, forum, memories, map,
// settings, and the camera view behind the eye button), exactly one view shown at a time. The
// dialogue store initialises it at the story's start and refreshes it after a reset.
//
// The page works headless: a tab view without a node still keeps its enabled state, and a
// button without an image its selection, so tests can switch tabs without a screen.
#pragma once

#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/ui/Texture.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {
class Node;
class Image;
} // namespace plat::ui

namespace ghostline {

class HomePageCtrler : public plat::Component {
public:
    // A tab button that moves when the eye button comes and goes: its horizontal anchor is
    // anchorRatio[0] without the eye button and anchorRatio[1] with it.
    struct ButtonInfo {
        plat::ui::Node* buttonRectTrans = nullptr;
        std::array<float, 2> anchorRatio{0, 0};
    };
    // A tab button's picture in its two states.
    struct BtnImageInfo {
        plat::ui::Image* img = nullptr;
        plat::ui::Sprite normal, selected;
        bool isSelected = false; // what img shows (kept without an image too)
    };
    // One tab view: the node enabled or disabled as a whole, and the "RefreshUI" message that
    // the pages on it listen to (it may have no listener).
    struct TabView {
        std::string name;
        plat::ui::Node* node = nullptr;
        plat::Event<> refreshUI;
        bool enabled = false;
    };

    // --- scene values ---
    std::vector<ButtonInfo> buttonInfos;
    plat::ui::Node* eyeButton = nullptr;
    std::vector<std::unique_ptr<TabView>> tabViews;
    std::vector<BtnImageInfo> btnImgs;
    int defaultTabIndex = 0;
    int defaultBtnIndex = 0;
    TabView* cameraPreviewCanvas = nullptr;
    TabView* mapCanvas = nullptr;
    // The map tab's empty container: the map view is built into it.
    plat::ui::Node* mapContainer = nullptr;

    // --- what the page reaches that is not built yet; each is logged while empty ---
    // Makes the map view (in mapContainer) visible or not.
    std::function<void(bool visible)> setMapVisible;
    // The AR camera on or off, then its pending effect.
    std::function<void(bool on)> setARCamera;
    std::function<void()> executePendingAREffect;
    // Whether the player stands near the story's school; answers through the callback.
    std::function<void(std::function<void(bool close)> answer)> checkIsCloseToSchool;
    // Takes the player into the 3D school.
    std::function<void()> goToMetaSchool;

    // Announced when the eye button is pressed (the camera view is showing by then).
    plat::Event<> eyeIconPressed;
    // Announced after a tab view was shown, with its index in tabViews.
    plat::Event<int> tabShown;

    int initCount = 0;
    int refreshCount = 0;

    // Adds a tab view (in tab order) and returns it.
    TabView& AddTabView(std::string name, plat::ui::Node* node = nullptr);
    TabView* FindTabView(const std::string& name) const;

    // The default tab and button, and the eye button as "eyeOpen" says.
    void Init();
    void Refresh();
    // Enables that view, after sending it "RefreshUI", and disables every other one.
    void ShowAndHideOthers(TabView& view);
    void ShowAndHideOthers(int index);
    // Every tab button shows its selected picture if it is `img`, else its normal one.
    void SelectTheBtn(const BtnImageInfo& img);
    void SelectTheBtn(int index);
    // Shows or hides the eye button; the tab buttons move to make room for it.
    void SetEyeIconEnable(bool enable);
    // Sends "RefreshUI" to every enabled view.
    void RefreshViewCtrlers();
    // The map tab: the explanation window the first time, then the map.
    void ShowMapUI();
    // The eye button: the camera view, then the offer to enter the school when near it.
    void OnEyeIconPressed();

    int ShownTabIndex() const;
    bool EyeIconEnabled() const { return eyeIconEnabled; }

private:
    void ShowMap();
    bool eyeIconEnabled = false;
};

} // namespace ghostline
