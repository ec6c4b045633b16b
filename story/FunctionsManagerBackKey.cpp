// The phone's back key: one slot for a button of the animation package, one for an engine
// button, checked once a frame.
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/UIAnimation.h"
#include "story/FunctionsManager.h"

#include <utility>

namespace ghostline {

void FunctionsManager::RegisterBackBtn(plat::ui::UIButton* button) {
    uiBackBtn = button;
}

void FunctionsManager::RegisterBackBtn(plat::ui::Button* button) {
    backBtn = button;
}

void FunctionsManager::ClearBackBtn() {
    uiBackBtn = nullptr;
    backBtn = nullptr;
}

void FunctionsManager::OnBackKey() {
    if (uiBackBtn) {
        // As a tap. While the buttons are locked (a page still moving) the press is dropped as
        // a tap would be, and the page keeps the key: nothing would register it again.
        if (plat::ui::UIAnimation::ButtonsLocked())
            return;
        std::exchange(uiBackBtn, nullptr)->Press();
        return;
    }
    if (plat::ui::Button* b = std::exchange(backBtn, nullptr))
        b->onClick.Invoke();
}

void FunctionsManager::Awake() {
    if (!SingletonAwake())
        return;
    // Registered buttons belong to the pages of a scene; the manager outlives it.
    sceneChangedId = GetEngine().OnActiveSceneChanged(
        [this](const std::string&, plat::Scene&) { ClearBackBtn(); });
}

void FunctionsManager::OnDestroy() {
    if (sceneChangedId)
        GetEngine().RemoveActiveSceneChanged(sceneChangedId);
    sceneChangedId = 0;
    SingletonDestroyed();
}

void FunctionsManager::Update() {
    if (plat::Input* input = plat::Input::Current(); input && input->BackPressed())
        OnBackKey();
}

} // namespace ghostline
