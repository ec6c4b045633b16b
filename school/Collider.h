// What taps and the centre ray can hit. A collider is a box (its bounds) or a mesh (a
// bounding-volume hierarchy over its triangles), in its object's own space. Physics::Raycast
// tests every active collider's world box first and only then its triangles.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/scene3d/Bvh.h"

#include <memory>

namespace ghostline {

class Collider : public plat::Component {
public:
    enum class Shape { Box, Mesh };
    Shape shape = Shape::Box;
    plat::Aabb localBounds;
    std::shared_ptr<const plat::Bvh> bvh; // for Shape::Mesh

    plat::Aabb WorldBounds() const;
};

struct RaycastHit {
    Collider* collider = nullptr;
    float distance = 0;
    plat::Vec3 point;
};

class Physics {
public:
    // The nearest collider the ray meets within maxDist. A box is not hit from inside (a ray
    // that starts in a box passes out of it); a mesh is hit on its front faces only.
    static bool Raycast(const plat::Engine& engine, const plat::Ray& ray, float maxDist,
                        RaycastHit& hit);
};

} // namespace ghostline
