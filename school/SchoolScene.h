// Builds a 3D scene ("MainGame" or "SpecialCodeGame") from its .glb model: one object per
// node with its transform, mesh, collider and the components its extras ask for, the player
// rig, and the interface drawn over the view (hint icon, item view, lock panel, question,
// fade). The model's extras (text values) are:
//   tag        ViewableItem | door | exit | upstair | downstair | TelePoints | ItemViewDisabler
//   collider   box | mesh
//   telept     true: a teleport point
//   lock       the code that opens the point's lock; lockState: the save key of its state
//              (lockVar true: a dialogue variable instead)
//   exit       true: tapping it asks whether to leave
//   item       3d | 2d; itemEuler, itemOffset "x,y,z"; panel: the 2D picture's caption
//   hidden     true: a marker mesh hidden in play
//   showIf     a save key: the object is shown only while that bool is true
//   label      a caption drawn by the interface (used by 2D items)
#pragma once

#include "platform/engine/Engine.h"
#include "platform/scene3d/GltfModel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Renderer;
}

namespace ghostline {

class Camera3D;
class GameManager;
class Lock;
class PlayerController;

struct SchoolSceneOptions {
    std::string modelPath;
    plat::Vec2 screenSize{405, 720};
    bool autoInit = true;
};

// What a built scene holds for its caller and tests.
struct SchoolSceneRecord {
    GameManager* gameManager = nullptr;
    PlayerController* player = nullptr;
    Camera3D* mainCam = nullptr;
    std::vector<Lock*> locks;
    std::shared_ptr<plat::Model> model;
};

class SchoolScene {
public:
    // Checks a model's extras: empty when usable, else each fault named with the file and
    // the node.
    static std::vector<std::string> Check(const plat::Model& model, const std::string& file);
    // Builds the scene in the active scene; false with the faults when the model cannot be
    // loaded or checked (nothing is built then).
    static bool Build(plat::Engine& engine, const SchoolSceneOptions& options,
                      SchoolSceneRecord& record, std::vector<std::string>& errors);
    // Draws every enabled 3D camera of the engine's scenes, culling meshes outside the view,
    // with the blur and blend effects of the main camera; then the fade.
    static void Draw(plat::Engine& engine, plat::Renderer& renderer);
    // How many meshes the last Draw sent to the renderer and how many it culled.
    static size_t LastDrawn();
    static size_t LastCulled();
};

} // namespace ghostline
