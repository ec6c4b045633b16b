/*
 * Finds the nearest collider along a ray by narrowing a single limit: each hit lowers it, so later
 * colliders must be nearer or equal to count. The world box rejects cheaply, then the shape itself
 * is tested in the object's own space, which keeps a rotated box exact.
 */
#include "school/Collider.h"

#include "school/Transform.h"

#include <cmath>

namespace ghostline {

plat::Aabb Collider::WorldBounds() const {
    // Without a Transform the local bounds already count as world bounds.
    const Transform* t = Transform::Of(Owner());
    return t ? localBounds.Transformed(t->WorldMatrix()) : localBounds;
}

bool Physics::Raycast(const plat::Engine& engine, const plat::Ray& ray, float maxDist,
                      RaycastHit& hit) {
    bool found = false;
    float best = maxDist;
    for (Collider* c : engine.FindObjectsOfType<Collider>()) {
        if (!c->IsEnabled())
            continue;
        plat::Aabb world = c->WorldBounds();
        float entry = plat::RayBoxEntry(ray, world, best);
        if (entry < 0)
            continue;
        const Transform* t = Transform::Of(c->Owner());
        plat::Mat4 toWorld = t ? t->WorldMatrix() : plat::Mat4{};
        plat::Mat4 toLocal = plat::InverseAffine(toWorld);
        plat::Ray local{toLocal.TransformPoint(ray.origin),
                        plat::TransformDirection(toLocal, ray.direction)};
        // The length of the ray's direction in local space converts distances. For an object
        // scaled by 2 it is 0.5: a limit of 10 becomes 5, and a local hit at 3 lies at 6 along the
        // world ray.
        float scale = std::sqrt(plat::Dot(local.direction, local.direction));
        if (scale <= 0)
            continue;
        local.direction = local.direction * (1 / scale);
        float localMax = best * scale;
        float dist = -1;
        // A mesh collider without a hierarchy is tested as a box.
        if (c->shape == Collider::Shape::Box || !c->bvh) {
            if (c->localBounds.Contains(local.origin))
                continue;
            float e = plat::RayBoxEntry(local, c->localBounds, localMax);
            if (e >= 0)
                dist = e / scale;
        } else {
            plat::RayHit h;
            if (c->bvh->Raycast(local, localMax, h))
                dist = h.distance / scale;
        }
        // On a tie the later collider wins; hit stays untouched when nothing is met.
        if (dist >= 0 && dist <= best) {
            best = dist;
            hit.collider = c;
            hit.distance = dist;
            hit.point = ray.origin + ray.direction * dist;
            found = true;
        }
    }
    return found;
}

} // namespace ghostline
