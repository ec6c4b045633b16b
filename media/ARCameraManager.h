// Switches the AR camera's picture on and off; the bottom mask covers the camera area while
// it is off.
#pragma once

#include "foundation/SceneSingleton.h"

#include <string>

namespace plat::ar {
class ARCamera;
}
namespace plat::ui {
class Image;
}

namespace ghostline {

class ARCameraManager : public SceneSingleton<ARCameraManager> {
public:
    plat::ar::ARCamera* arCamera = nullptr;
    plat::ui::Image* maskBottomBG = nullptr;

    void SetARCamera(bool enable);
    // The camera's events (bound when the manager starts).
    void OnSDKInit();
    void OnCameraError(const std::string* message);

protected:
    void Start() override;
};

// The home page's eye button: opens the camera view, then runs the effect of a card seen
// while it was closed.
void OpenARCameraView();

} // namespace ghostline
