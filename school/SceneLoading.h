// Switching between the phone ("MainUI") and the 3D scenes ("MainGame", the school, and
// "SpecialCodeGame", the living room), and starting a 3D scene once its content is there.
#pragma once

#include "foundation/SceneSingleton.h"
#include "platform/core/Event.h"
#include "platform/engine/Engine.h"

#include <functional>
#include <string>
#include <vector>

namespace ghostline {

class CameraFade;
class DialogVariableLoaderAndSaver;
class LoadingAnimation;
class PlayerController;
class TelePt;
class TelePointsManager;

struct SceneNames {
    static constexpr const char* MainUI = "MainUI";
    static constexpr const char* MainGame = "MainGame";
    static constexpr const char* SpecialCodeGame = "SpecialCodeGame";
};

// The one way the game switches scenes: behind a loading overlay, kept across the switch.
// The overlay's show animation is reported by the scene through OverlayShown (or at once
// when no overlay is set).
class SceneAsyncLoader : public SceneSingleton<SceneAsyncLoader> {
public:
    static constexpr double StartDelay = 1.0;
    static constexpr double PollPeriod = 0.1;
    LoadingAnimation* loadingAnim = nullptr;
    // The overlay: shown, hidden; its end-of-show announcement is OverlayShown.
    std::function<void()> showOverlay;
    std::function<void()> hideOverlay;
    plat::Event<> overlayShown;
    bool isLoading = false;

    SceneAsyncLoader() { keepAcrossScenes = true; }
    void LoadScene(const std::string& sceneName, plat::LoadSceneMode mode);
    void OverlayShown() { overlayShown.Raise(); }

private:
    plat::Routine Loading(std::string sceneName, plat::LoadSceneMode mode);
};

struct SceneData {
    std::string name;
    plat::LoadSceneMode mode = plat::LoadSceneMode::Additive;
};

// Loads the environment scenes of a 3D scene and announces when all have arrived.
class MySceneManager : public plat::Component {
public:
    std::vector<SceneData> sceneDataList;
    bool hasList = false;
    plat::Event<> allScenesLoaded;
    int numScenesLoaded = 0;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int subscription = 0;
};

// Loads one named scene at once; tapping an object that carries one leaves a 3D scene.
class SimpleSceneLoader : public plat::Component {
public:
    std::string sceneName = SceneNames::MainUI;
    plat::LoadSceneMode mode = plat::LoadSceneMode::Single;
    void LoadScene() { GetEngine().LoadScene(sceneName, mode); }
};

class GameManager : public SceneSingleton<GameManager> {
public:
    TelePt* initialPt = nullptr;
    TelePointsManager* telePointsManager = nullptr;
    PlayerController* player = nullptr;
    std::string startPtName = "StartPoint";
    CameraFade* camFade = nullptr;
    bool canTriggerTelePtEvent = true;
    bool autoInit = true;
    DialogVariableLoaderAndSaver* saver = nullptr;
    bool initialised = false;
    static constexpr const char* PlaygroundPhotoObject = "m_LHI_playground_photo";
    // Puts the player's photo on the playground object's material (the scene's renderer
    // resources do this); empty: the photo step is skipped.
    std::function<void(plat::GameObject& object)> applyPlayerPhoto;

    static bool isInMetaSchool();
    void Init();

protected:
    void Start() override;
};

} // namespace ghostline
