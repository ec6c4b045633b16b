// The AR camera of the phone scene: the camera on its frame source, the card tracker on the
// game's card collection (copied into the cache at the first start), the two AR managers
// with the cards' effect table, and the card video drawn on its card. The view is attached
// where the phone's screen is built; the home page's eye button calls OpenARCameraView.
#pragma once

#include <memory>
#include <string>

namespace plat {
class Engine;
class GameObject;
} // namespace plat
namespace plat::ar {
class ARCamera;
class FrameSource;
class ImageTargetTracker;
} // namespace plat::ar
namespace plat::ui {
class Node;
}

namespace ghostline {

class ARCameraManager;
class AREffectManager;

struct ARSceneParts {
    plat::GameObject* object = nullptr;
    plat::ar::ARCamera* camera = nullptr;
    plat::ar::ImageTargetTracker* tracker = nullptr;
    ARCameraManager* cameraManager = nullptr;
    AREffectManager* effects = nullptr;
};

// The cards' effects on `owner`: the effect table, the living room for the special card, and
// the player of the card videos. ConnectARCamera puts them beside the camera; the story
// simulator, which has no camera, holds its cards up to them directly.
AREffectManager& AddCardEffects(plat::GameObject& owner);
// The camera frames come from `source`, in the game plat::ar::OpenDefaultCameraFrames() (the
// capture device or the --camera file); null: the camera reports an error, the rest runs.
ARSceneParts ConnectARCamera(plat::Engine& engine, std::unique_ptr<plat::ar::FrameSource> source);
// The camera view's nodes under `parent`, wired to the parts.
void AttachARCameraView(ARSceneParts& parts, plat::ui::Node& parent);

} // namespace ghostline
