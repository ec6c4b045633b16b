// A picture (or a plain colour) on a rectangle: what code that composes a scene of its own (the
// map) hands to the widget that draws it. The picture stays alive as long as a quad holds it.
#pragma once

#include "platform/image/Image.h"
#include "platform/render/RenderTypes.h"

#include <memory>

namespace plat {

struct ImageQuad {
    Rect rect;                          // logical units, origin top-left of the drawing, y down
    std::shared_ptr<const Image> image; // null: a plain rectangle of the colour
    Colour colour;                      // multiplies the picture
};

} // namespace plat
