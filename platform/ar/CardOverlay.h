// Draws a picture (a frame of the card's video) onto a card in a camera frame, in
// perspective: the picture is stretched over the card's outline as the tracker sees it.
#pragma once

#include "platform/ar/ImageTracker.h"
#include "platform/image/Image.h"

namespace plat::ar {

// Warps `picture` into `frame` over the quad `corners` (top left, top right, bottom right,
// bottom left, in frame pixels). Frame pixels outside the quad are left as they are.
void DrawOnCard(Image& frame, const Image& picture, const std::array<Point2, 4>& corners);

} // namespace plat::ar
