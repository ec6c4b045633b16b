/*
 * Supplies the quaternion arithmetic and the parent-relative placement of scene objects. World
 * values are worked out afresh on each call by climbing the parents, with nothing cached, so a
 * change to a parent shows at once in its children. The setters go the other way: they undo the
 * parent's world pose and store only local values.
 */
#include "school/Transform.h"

#include <cmath>

namespace ghostline {

using plat::Mat4;
using plat::Quat;
using plat::Vec3;

namespace {
constexpr float kDeg = 3.14159265358979f / 180;
}

// The product applies b first, then a, so a parent's rotation belongs on the left.
Quat QuatMul(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat QuatAxisAngle(const Vec3& axis, float degrees) {
    Vec3 n = plat::Normalized(axis);
    float h = degrees * kDeg / 2, s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat QuatInverse(const Quat& q) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A zero quaternion has no inverse; returning a default one avoids dividing by zero.
    if (n <= 0)
        return {};
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// Computes q * v * inverse(q) with v as a quaternion of w 0. A yaw of 90 degrees, (0, 0.707, 0,
// 0.707), turns (0, 0, -1) into (-1, 0, 0).
Vec3 Rotate(const Quat& q, const Vec3& v) {
    Quat p{v.x, v.y, v.z, 0};
    Quat r = QuatMul(QuatMul(q, p), QuatInverse(q));
    return {r.x, r.y, r.z};
}

Quat QuatEuler(const Vec3& d) {
    return QuatMul(QuatMul(QuatAxisAngle({0, 1, 0}, d.y), QuatAxisAngle({1, 0, 0}, d.x)),
                   QuatAxisAngle({0, 0, 1}, d.z));
}

Vec3 EulerOf(const Quat& q) {
    // Inverse of QuatEuler (Y * X * Z order).
    float sinPitch = 2 * (q.w * q.x - q.y * q.z);
    // Rounding can push the value slightly past 1 or -1, where asin would return NaN.
    sinPitch = std::fmax(-1.f, std::fmin(1.f, sinPitch));
    float pitch = std::asin(sinPitch);
    // For a pure yaw of 90 degrees, y = w = 0.707, this is atan2(1, 0), which is 90 degrees again.
    float yaw = std::atan2(2 * (q.w * q.y + q.x * q.z), 1 - 2 * (q.x * q.x + q.y * q.y));
    float roll = std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.x * q.x + q.z * q.z));
    return {pitch / kDeg, yaw / kDeg, roll / kDeg};
}

// Finds the nearest ancestor that has a Transform. Ancestors without one are stepped over and so
// add no offset.
Transform* Transform::ParentTransform() const {
    for (plat::GameObject* p = Owner().Parent(); p; p = p->Parent())
        if (Transform* t = p->GetComponent<Transform>())
            return t;
    return nullptr;
}

Mat4 Transform::LocalMatrix() const {
    // Applied to a point from right to left: scale, then rotation, then translation, so the local
    // position is not scaled or turned by its own object.
    return Mat4::Translation(localPosition) * Mat4::Rotation(localRotation) *
           Mat4::Scale(localScale);
}

Mat4 Transform::WorldMatrix() const {
    Transform* parent = ParentTransform();
    return parent ? parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

Vec3 Transform::Position() const {
    Mat4 m = WorldMatrix();
    // The fourth column of the world matrix is its translation.
    return {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
}

Quat Transform::Rotation() const {
    Transform* parent = ParentTransform();
    return parent ? QuatMul(parent->Rotation(), localRotation) : localRotation;
}

void Transform::SetPosition(const Vec3& world) {
    Transform* parent = ParentTransform();
    if (!parent) {
        localPosition = world;
        return;
    }
    // Parents in the scenes are unscaled, so rotation and translation undo the parent.
    Vec3 rel = world - parent->Position();
    // With a parent at (10, 0, 0) yawed 90 degrees, world (10, 0, -2) gives rel (0, 0, -2) and a
    // local position of (2, 0, 0).
    localPosition = Rotate(QuatInverse(parent->Rotation()), rel);
}

void Transform::SetRotation(const Quat& world) {
    Transform* parent = ParentTransform();
    // Solves parent * local = world for local, so the inverse has to stand on the left, matching
    // Rotation().
    localRotation = parent ? QuatMul(QuatInverse(parent->Rotation()), world) : world;
}

// Can change the object: calling it merely to look adds a Transform. Use Transform::Of where a
// missing one should stay missing.
Transform& TransformOf(plat::GameObject& object) {
    if (Transform* t = object.GetComponent<Transform>())
        return *t;
    return object.AddComponent<Transform>();
}

} // namespace ghostline
