/*
 * Hooks into the camera's before-show event and warps the card video's current picture into that
 * frame. DrawOver looks up the pose of the target name that AREffectManager stores when a
 * card-video effect runs.
 */
#include "media/ARCardVideoCtrler.h"

#include "media/AREffectManager.h"
#include "platform/ar/ARCamera.h"
#include "platform/ar/CardOverlay.h"
#include "platform/video/VideoPlayer.h"

namespace ghostline {

void ARCardVideoCtrler::Start() {
    if (arCamera)
        subscription = arCamera->beforeShow.Subscribe([this](plat::Image& f) { DrawOver(f); });
}

void ARCardVideoCtrler::OnDestroy() {
    // The handler holds `this`, so it must be removed before the component goes.
    if (arCamera && subscription)
        arCamera->beforeShow.Unsubscribe(subscription);
}

void ARCardVideoCtrler::DrawOver(plat::Image& frame) {
    // Cleared first, so each early return below reports that nothing was drawn.
    drewLastFrame = false;
    if (!tracker || !player || !effects || effects->arCardVideoTarget.empty() ||
        !player->IsPlaying())
        return;
    auto pose = tracker->Tracker().PoseOf(effects->arCardVideoTarget);
    const plat::Image& picture = player->CurrentFrame();
    if (!pose || picture.Empty())
        return;
    plat::ar::DrawOnCard(frame, picture, pose->corners);
    drewLastFrame = true;
}

} // namespace ghostline
