/*
 * Hands the drawing to the vision engine, and leaves the frame unchanged when there is no engine
 * or either image is empty.
 */
#include "platform/ar/CardOverlay.h"

#include "platform/ar/VisionEngine.h"

namespace plat::ar {

void DrawOnCard(Image& frame, const Image& picture, const std::array<Point2, 4>& corners) {
    if (frame.Empty() || picture.Empty())
        return;
    if (const VisionEngine* vision = GetVisionEngine())
        vision->DrawOnCard(frame, picture, corners);
}

} // namespace plat::ar
