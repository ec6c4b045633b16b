/*
 * Runs the timed camera effects as routines that advance once a frame by the engine's delta time.
 * For a blend, SaveBlendSrcInfo must run before the main camera moves, as it copies the old pose
 * to the second camera; StartTransitioning then fades that camera's picture out. The fade drives
 * only its own alpha.
 */
#include "school/CameraEffects.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "school/Camera3D.h"
#include "school/Transform.h"

#include <cfloat>
#include <cmath>

namespace ghostline {

bool CursorUtility::cursorVisible = true;

void CameraBlendingAnimator::SaveBlendSrcInfo(const Camera3D& cam) {
    if (!blendFromCam)
        return;
    const Transform* from = Transform::Of(cam.Owner());
    Transform& to = TransformOf(blendFromCam->Owner());
    if (from) {
        to.SetPosition(from->Position());
        to.SetRotation(from->Rotation());
    }
}

void CameraBlendingAnimator::StartTransitioning(std::function<void()> onEnd) {
    if (isBlending || std::fabs(duration) <= FLT_EPSILON)
        return;
    StartRoutine(Blend(std::move(onEnd)));
}

// Takes the callback by value, so the routine keeps its own copy across the frames it waits.
plat::Routine CameraBlendingAnimator::Blend(std::function<void()> onEnd) {
    isBlending = true;
    double timer = 0;
    if (blendFromCam)
        blendFromCam->SetEnabled(true);
    if (blender) {
        blender->factor = 1;
        blender->SetEnabled(true);
    }
    while (timer < duration) {
        // Falls from 1 (old view) to 0 (new view): 0.125 s into a 0.5 s blend it is 0.75.
        if (blender)
            blender->factor = float(1 - timer / duration);
        co_await plat::WaitFrames(1);
        timer += GetEngine().Time().deltaTime;
    }
    if (blender)
        blender->factor = 0;
    // Leaves a frame at factor 0 before the source camera goes off.
    co_await plat::WaitFrames(1);
    // Cleared before the callback runs, so that onEnd may start another transition.
    isBlending = false;
    if (blender)
        blender->SetEnabled(false);
    if (blendFromCam)
        blendFromCam->SetEnabled(false);
    if (onEnd)
        onEnd();
}

void CameraFade::Start() {
    alpha = autoStart && type == FadeType::In ? 1.f : 0.f;
}

void CameraFade::StartFading() {
    StartRoutine(Fade());
}

plat::Routine CameraFade::Fade() {
    double timer = 0;
    float start = type == FadeType::In ? 1.f : 0.f;
    float dir = type == FadeType::In ? -1.f : 1.f;
    while (timer < duration) {
        alpha = start + float(timer / duration) * dir;
        co_await plat::WaitFrames(1);
        timer += GetEngine().Time().deltaTime;
    }
    // The loop leaves alpha short of its end by up to a frame's step, so the exact value is set
    // here.
    alpha = type == FadeType::In ? 0.f : 1.f;
    if (autoDestroy)
        GetEngine().Destroy(*this);
}

namespace {
plat::Routine CursorAfterFrame(bool show) {
    co_await plat::WaitFrames(1);
    CursorUtility::cursorVisible = show;
}
} // namespace

// The routine runs on the owner, since this class is no component itself.
void CursorUtility::SetCursorAfterOneFrame(plat::Component& owner, bool show) {
    owner.StartRoutine(CursorAfterFrame(show));
}

} // namespace ghostline
