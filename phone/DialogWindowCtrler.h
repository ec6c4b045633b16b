// The message windows over the phone's pages: a plain message, an important one, a yes/no
// question, the icon window (haunted and hunted modes, the library hint) and the map
// explanation, each over a backdrop, with a sound, and a callback once the window has gone.
//
// There is no queue: a new request replaces the window showing, and its callback takes the
// place of the stored one, which then never runs.
#pragma once

#include "foundation/SceneSingleton.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <string>

namespace plat::ui {
class Node;
class Text;
class Image;
class UIElement;
} // namespace plat::ui

namespace ghostline {

class UISoundEffectManager;

class DialogWindowCtrler : public SceneSingleton<DialogWindowCtrler> {
public:
    enum class DialogType { normal = 0, important = 1, special = 2, binaryAns = 3 };

    static constexpr const char* LibraryLocHintKey = "WarningAndErrors/LibraryLocHint";
    static constexpr const char* HauntedModeKey = "WarningAndErrors/HauntedModeWithIconMsg";

    // --- scene values (BuildView makes them) ---
    plat::Colour normalBG, specialBG;
    plat::ui::Image* bg = nullptr;
    plat::ui::Node* normalWindow = nullptr;
    plat::ui::Node* importantWindow = nullptr;
    plat::ui::Node* binaryWindow = nullptr;
    plat::ui::Node* textMeshRendererDialogWin = nullptr; // the icon window
    plat::ui::Node* mapExplainWin = nullptr;
    plat::ui::Text* normalMsgBox = nullptr;
    plat::ui::Text* importantMsgBox = nullptr;
    plat::ui::Text* binaryMsgBox = nullptr;
    plat::ui::Text* textMeshRendererMsgBox = nullptr;
    plat::ui::Image* txtMeshWinImg = nullptr; // the icon window's frame
    plat::ui::Image* iconImg = nullptr;
    plat::ui::Text* libraryLabel = nullptr;
    plat::ui::Text* schoolLabel = nullptr;
    plat::ui::Text* hospitalLabel = nullptr;
    plat::ui::UIElement* selfElem = nullptr;
    plat::ui::Node* timerUI = nullptr;
    UISoundEffectManager* uiSoundMgr = nullptr;

    // --- run time ---
    plat::ui::Node* curWindow = nullptr;
    std::function<void()> curCB;
    std::function<void(int)> btnCB;

    // Builds the windows under `parent` (the top layer of the phone) and binds them.
    void BuildView(plat::ui::Node& parent);

    void Show(DialogType type, const std::string& message, bool showTimer,
              std::function<void()> cb);
    void ShowLibraryLocHint(std::function<void()> cb);
    void ShowHauntedModeMsg(bool huntedMode, std::function<void()> cb);
    void ShowMapExplainWin(std::function<void()> cb);
    void ShowBinaryAnsWin(const std::string& message, std::function<void(int)> cb);
    void ConfirmBtnPressed();
    void BtnPressed(int btnID);
    // The end of the windows' hide animation.
    void HideWindow();

    bool IsShowing() const { return curWindow != nullptr; }
    // The text of the window showing, empty when none.
    std::string ShownText() const;

private:
    void Open(plat::ui::Node* window, const plat::Colour& backdrop);
};

} // namespace ghostline
