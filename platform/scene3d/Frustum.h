// The six planes of a camera's view volume, for skipping meshes that cannot be seen.
#pragma once

#include "platform/scene3d/Bounds.h"

#include <array>

namespace plat {

class Frustum {
public:
    // From a view-projection matrix (OpenGL clip space, depth -1..1).
    explicit Frustum(const Mat4& viewProjection);
    // False only when the box lies wholly outside one plane (a conservative test: a box near
    // a corner may pass though unseen).
    bool Intersects(const Aabb& box) const;

private:
    struct Plane {
        Vec3 n;
        float d = 0;
    };
    std::array<Plane, 6> planes;
};

} // namespace plat
