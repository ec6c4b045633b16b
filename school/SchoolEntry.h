// Entering and leaving the 3D scenes from the phone: the story's operations, the home page's
// eye button, the return at start-up when the player was inside, and the scenes' builders
// (a scene whose model cannot be loaded returns to the phone with a message).
#pragma once

#include "platform/engine/Engine.h"
#include "platform/render/RenderTypes.h"
#include "story/StoryOperations.h"

#include <functional>
#include <string>

namespace ghostline {

class FunctionsManager;

struct SchoolScenesOptions {
    std::string contentDir; // holds school/school.glb and school/livingroom.glb
    plat::Vec2 screenSize{405, 720};
    // How a failure is told once "MainUI" is back; empty: the phone's message window.
    std::function<void(const std::string& message)> showFailure;
};

class SchoolEntry {
public:
    static constexpr const char* GoToMetaSchoolOp = StoryOperations::GoToMetaSchool;
    static constexpr const char* GoToSpecialCodeSceneOp = StoryOperations::GoToSpecialCodeScene;
    static constexpr const char* SchoolModelFile = "school/school.glb";
    static constexpr const char* LivingRoomModelFile = "school/livingroom.glb";
    static constexpr const char* LoadFailedMessage = "The 3D scene could not be loaded.";

    // "MainGame" and "SpecialCodeGame" on the engine.
    static void RegisterScenes(plat::Engine& engine, const SchoolScenesOptions& options);
    // The story's operations, unless the story functions already handle them.
    static void ConnectOperations(FunctionsManager& functions);
    // Saves the phone's state and switches to the school (the eye button calls this).
    static void EnterSchool();
    static void EnterLivingRoom();
    // At start-up: back into the school when the player was inside; true when it goes there.
    static bool ResumeIfInSchool();
};

} // namespace ghostline
