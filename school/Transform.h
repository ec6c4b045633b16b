// Where a 3D scene object is: a local position, rotation and scale under its parent's
// transform, and the object's tag (what taps and the centre ray read). Objects of the 3D
// scenes each carry one; an object without one counts as at the origin.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Math3D.h"

#include <string>

namespace ghostline {

plat::Quat QuatMul(const plat::Quat& a, const plat::Quat& b);
plat::Quat QuatAxisAngle(const plat::Vec3& axis, float degrees);
plat::Quat QuatInverse(const plat::Quat& q);
plat::Vec3 Rotate(const plat::Quat& q, const plat::Vec3& v);
// Degrees, applied Y then X then Z (yaw, pitch, roll), as the scenes give angles.
plat::Quat QuatEuler(const plat::Vec3& degrees);
// The pitch (about X), yaw (about Y) and roll (about Z) of a rotation, in degrees.
plat::Vec3 EulerOf(const plat::Quat& q);

class Transform : public plat::Component {
public:
    plat::Vec3 localPosition;
    plat::Quat localRotation;
    plat::Vec3 localScale{1, 1, 1};
    std::string tag;

    static Transform* Of(const plat::GameObject& object) {
        return object.GetComponent<Transform>();
    }
    Transform* ParentTransform() const;
    plat::Mat4 LocalMatrix() const;
    plat::Mat4 WorldMatrix() const;
    plat::Vec3 Position() const;
    plat::Quat Rotation() const;
    void SetPosition(const plat::Vec3& world);
    void SetRotation(const plat::Quat& world);
    plat::Vec3 Forward() const { return Rotate(Rotation(), {0, 0, -1}); }
};

// The object's transform, added when it has none.
Transform& TransformOf(plat::GameObject& object);

} // namespace ghostline
