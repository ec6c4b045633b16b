// Triangle meshes for the 3D scenes, drawn by the same renderer as the UI.
#pragma once

#include "platform/render/Math3D.h"
#include "platform/render/RenderTypes.h"

#include <cstdint>
#include <vector>

namespace plat {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv; // texture coordinates, y down like the quads'
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // three per triangle, counter-clockwise seen from the front
};

// A mesh of a renderer; the zero id is no mesh.
struct MeshId {
    uint32_t value = 0;
    bool Valid() const { return value != 0; }
    friend bool operator==(const MeshId&, const MeshId&) = default;
};

} // namespace plat
