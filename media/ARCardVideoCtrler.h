// Draws the card video on its card: each camera frame about to be shown gets the video's
// current picture warped over the card's outline, as the tracker sees the card in that
// frame. Nothing is drawn while the card is not recognised or the video does not play.
#pragma once

#include "platform/engine/Component.h"

namespace plat {
class VideoPlayer;
class Image;
} // namespace plat
namespace plat::ar {
class ARCamera;
class ImageTargetTracker;
} // namespace plat::ar

namespace ghostline {

class AREffectManager;

class ARCardVideoCtrler : public plat::Component {
public:
    plat::ar::ARCamera* arCamera = nullptr;
    plat::ar::ImageTargetTracker* tracker = nullptr;
    plat::VideoPlayer* player = nullptr; // the story functions' AR card video player
    AREffectManager* effects = nullptr;

    // Whether the last frame shown had the video on the card.
    bool DrewLastFrame() const { return drewLastFrame; }

    void DrawOver(plat::Image& frame);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int subscription = 0;
    bool drewLastFrame = false;
};

} // namespace ghostline
