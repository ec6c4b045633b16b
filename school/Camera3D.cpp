/*
 * Builds the view and projection matrices from the owner's Transform and the camera's fields, and
 * converts between screen and world. A screen size of zero counts as a square picture seen through
 * its centre, so nothing divides by zero.
 */
#include "school/Camera3D.h"

#include "school/Transform.h"

#include <cmath>

namespace ghostline {

namespace {
constexpr float kDeg = 3.14159265358979f / 180;
}

plat::Mat4 Camera3D::View() const {
    const Transform* t = Transform::Of(Owner());
    if (!t)
        return {};
    plat::Vec3 eye = t->Position();
    plat::Quat q = t->Rotation();
    return plat::Mat4::LookAt(eye, eye + Rotate(q, {0, 0, -1}), Rotate(q, {0, 1, 0}));
}

plat::Mat4 Camera3D::Projection() const {
    float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1;
    return plat::Mat4::Perspective(fieldOfView * kDeg, aspect, nearClip, farClip);
}

plat::Ray Camera3D::ScreenPointToRay(plat::Vec2 screen) const {
    const Transform* t = Transform::Of(Owner());
    plat::Vec3 eye = t ? t->Position() : plat::Vec3{};
    plat::Quat q = t ? t->Rotation() : plat::Quat{};
    float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1;
    float ndcX = screenSize.x > 0 ? screen.x / screenSize.x * 2 - 1 : 0;
    float ndcY = screenSize.y > 0 ? 1 - screen.y / screenSize.y * 2 : 0;
    // Half the picture's height at distance 1. At 60 degrees on a 405 x 720 screen, the point
    // (405, 0) has ndc (1, 1) and becomes (0.325, 0.577, -1) before normalizing.
    float h = std::tan(fieldOfView * kDeg / 2);
    plat::Vec3 local = plat::Normalized({ndcX * h * aspect, ndcY * h, -1});
    return {eye, plat::Normalized(Rotate(q, local))};
}

plat::Vec3 Camera3D::WorldToViewportPoint(const plat::Vec3& world) const {
    plat::Vec3 clip = ViewProjection().TransformPoint(world);
    // The view looks down -z, so the negated z is positive ahead of the camera.
    plat::Vec3 viewSpace = View().TransformPoint(world);
    return {(clip.x + 1) / 2, (clip.y + 1) / 2, -viewSpace.z};
}

} // namespace ghostline
