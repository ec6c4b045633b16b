// Plays the effect of a recognised card: a picture hint fading in over the camera view, a
// full-page video, or a video on the card itself; a "SpecialCode" card takes the player to
// the living room. An effect runs once per sighting: the card must be lost before it runs
// again. A card recognised while the view is closed (or after the school scene took over) is
// held back; the eye button runs the last one held.
#pragma once

#include "foundation/SceneSingleton.h"
#include "media/ARHint.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plat::ar {
class ARCamera;
}
namespace plat::ui {
class Image;
}

namespace ghostline {

class AREffectManager : public SceneSingleton<AREffectManager> {
public:
    static constexpr const char* ShowHintTag = "ShowHint";
    static constexpr const char* SpecialCodeMark = "SpecialCode";
    static constexpr const char* SchoolSceneName = "MainGame";

    float duration = 2; // seconds of the picture hint's fade-in
    plat::ui::Image* imgHint = nullptr;
    plat::ar::ARCamera* arCam = nullptr;
    std::vector<ARHint> hints;
    std::set<std::string> trackingTargets;
    bool isSwitchingToMetaSchool = false;
    std::optional<std::string> lastNotExeImgTargetName;
    // Takes the player to the living-room scene. Empty: logged.
    std::function<void()> goToSpecialCodeScene;
    // The card whose video plays on it (the last card-video effect run).
    std::string arCardVideoTarget;

    // The tracker's events; a null name is ignored.
    void OnImageTargetRecognized(const std::string* targetName);
    void OnImageLost(const std::string* targetName);
    void ExecutePendingAREffect();
    void ExeAREffect(const std::string& imageName);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SetVariableTrue(const std::string& name);
    int sceneChangedId = 0;
};

} // namespace ghostline
