// A mesh drawn by the 3D scene's cameras: the renderer's mesh, its texture and colour, and
// its bounds in the object's space for culling. The renderer's resources belong to the
// scene's SchoolResources, not to this component.
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene3d/Bounds.h"

namespace ghostline {

class MeshRenderer : public plat::Component {
public:
    int meshIndex = -1; // in the scene's model
    plat::MeshId mesh;
    plat::TextureId texture;
    plat::Colour colour;
    bool lit = true;
    uint32_t layer = 1; // bit tested against a camera's culling mask
    plat::Aabb localBounds;
};

} // namespace ghostline
