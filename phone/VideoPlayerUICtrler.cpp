/*
 * Works out how large a video may be on the canvas and applies the result to the nodes a few
 * frames later. Layout does the arithmetic in the turned frame; Apply swaps width and height back
 * for landscape, because the nodes stay unrotated and only the image carries the quarter turn.
 */
#include "phone/VideoPlayerUICtrler.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"

#include <algorithm>

namespace ghostline {

VideoPlayerLayout VideoPlayerUICtrler::Layout(plat::ui::Vec2 canvas, float ratio,
                                              VideoOrientation orientation) {
    const float w = canvas.x, h = canvas.y;
    VideoPlayerLayout out;
    // Guards the divisions below; the caller gets the default layout, without a turn.
    if (ratio <= 0 || w <= 0 || h <= 0)
        return out;
    if (orientation == VideoOrientation::Portrait) {
        out.rootRotationZ = 0;
        out.rootSize = canvas;
        out.pictureSize =
            ratio > w / h ? plat::ui::Vec2{w, w / ratio} : plat::ui::Vec2{h * ratio, h};
        return out;
    }
    out.rootRotationZ = -90;
    out.rootSize = plat::ui::Vec2{h, w};
    const float longer = std::max(w, h) / std::min(w, h);
    // On a 720 by 1280 canvas (longer side ratio 1.78), a 1.5 video becomes 1080 by 720 and a 2.0
    // video 1280 by 640, both in the turned frame; Apply places the first as 720 by 1080.
    out.pictureSize = longer > ratio ? plat::ui::Vec2{w * ratio, w} : plat::ui::Vec2{h, h / ratio};
    return out;
}

void VideoPlayerUICtrler::SetVideoPlayerSize(float ratio, VideoOrientation orientation) {
    // The values are passed as parameters, which the coroutine copies into its frame; captures
    // would live in the temporary lambda and be gone when the routine resumes.
    StartRoutine(
        AdjustTag, plat::TagRule::Replace,
        [](VideoPlayerUICtrler* self, float ratio, VideoOrientation orientation) -> plat::Routine {
            co_await plat::WaitFrames(3);
            // Read after the wait, so the canvas size of that later frame is the one used.
            plat::ui::Vec2 canvas =
                self->rootCanvasRect ? self->rootCanvasRect->CanvasSize() : plat::ui::Vec2{};
            self->Apply(Layout(canvas, ratio, orientation));
        }(this, ratio, orientation));
}

void VideoPlayerUICtrler::Apply(const VideoPlayerLayout& layout) {
    applied = layout;
    ++appliedCount;
    const bool turned = layout.rootRotationZ != 0;
    // On screen the turned root covers the canvas again: only the picture shows the turn.
    if (playerRootRect)
        playerRootRect->Place(plat::ui::Vec2{0.5f, 0.5f}, plat::ui::Vec2{},
                              turned ? plat::ui::Vec2{layout.rootSize.y, layout.rootSize.x}
                                     : layout.rootSize);
    if (videoTexRect)
        videoTexRect->Place(plat::ui::Vec2{0.5f, 0.5f}, plat::ui::Vec2{},
                            turned ? plat::ui::Vec2{layout.pictureSize.y, layout.pictureSize.x}
                                   : layout.pictureSize);
    if (videoTexImage)
        videoTexImage->quarterTurns = turned ? 1 : 0;
}

} // namespace ghostline
