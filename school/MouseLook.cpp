/*
 * Turns a held finger's distance from its starting point into yaw and pitch steps, which each call
 * adds to two stored target rotations before writing them to the transforms. Init has to copy the
 * current rotations first, or the first call would replace them with the stored defaults. Since
 * the targets are kept here, a rotation set on either transform from elsewhere is overwritten by
 * the next call.
 */
#include "school/MouseLook.h"

#include "platform/input/Input.h"
#include "school/Transform.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace ghostline {

namespace {
constexpr float kDeg = 3.14159265358979f / 180;
}

void MouseLook::Init(const Transform& character, const Transform& camera) {
    characterTargetRot = character.localRotation;
    cameraTargetRot = camera.localRotation;
}

void MouseLook::LookRotation(Transform& character, Transform& camera) {
    float yawIn = 0, pitchIn = 0;
    plat::Input* input = plat::Input::Current();
    if (input) {
        for (const plat::InputEvent& e : input->Events()) {
            const auto* p = std::get_if<plat::PointerEvent>(&e);
            if (!p)
                continue;
            // Only the first finger steers; other presses are ignored while its id is held.
            if (p->phase == plat::PointerPhase::Down && fingerId < 0) {
                fingerId = p->id;
                firstPos = lastPos = p->position;
            } else if (p->id == fingerId && (p->phase == plat::PointerPhase::Move ||
                                             p->phase == plat::PointerPhase::Up)) {
                lastPos = p->position;
            }
        }
        if (fingerId >= 0 && input->FindPointer(fingerId)) {
            // The screen's y runs down; upwards is a positive pitch input.
            yawIn = screenSize.x > 0 ? (lastPos.x - firstPos.x) / screenSize.x : 0;
            pitchIn = screenSize.y > 0 ? (firstPos.y - lastPos.y) / screenSize.y : 0;
        } else {
            // Once the input no longer knows the pointer, its id is freed for the next press and
            // this call adds no turn.
            fingerId = -1;
        }
    }
    // With the default sensitivity, a finger held 81 units right of its start on a 405-wide screen
    // gives 0.2 * 2 = 0.4 per call.
    float yawStep = yawIn * XSensitivity, pitchStep = pitchIn * YSensitivity;
    // Turning right is a negative angle about Y in this right-handed space.
    characterTargetRot = QuatMul(characterTargetRot, QuatAxisAngle({0, 1, 0}, -yawStep));
    cameraTargetRot = QuatMul(cameraTargetRot, QuatAxisAngle({1, 0, 0}, pitchStep));
    if (clampVerticalRotation)
        cameraTargetRot = ClampRotationAroundXAxis(cameraTargetRot);
    character.localRotation = characterTargetRot;
    camera.localRotation = cameraTargetRot;
}

plat::Quat MouseLook::ClampRotationAroundXAxis(plat::Quat q) const {
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1;
    // With w scaled to 1, x is the tangent of half the pitch: x = 1 means 2 * 45 = 90 degrees.
    // Dividing by n below restores unit length.
    float angle = 2 * std::atan(q.x) / kDeg;
    angle = std::clamp(angle, MinimumX, MaximumX);
    q.x = std::tan(angle * kDeg / 2);
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + 1);
    return {q.x / n, q.y / n, q.z / n, 1 / n};
}

} // namespace ghostline
