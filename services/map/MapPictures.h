// The map's own small pictures, drawn in code so that the map needs no files: the pins, the
// own-position dot and the north arrow.
#pragma once

#include "platform/image/Image.h"
#include "platform/render/RenderTypes.h"

#include <memory>

namespace ghostline {

class MapPictureUtility {
public:
    // A round pin with a point at the bottom centre (the place), in the colour, white-rimmed.
    static std::shared_ptr<const plat::Image> Pin(plat::Colour colour, int size = 64);
    // A filled disc with a rim (the own-position dot).
    static std::shared_ptr<const plat::Image> Dot(plat::Colour fill, plat::Colour rim,
                                                  int size = 32);
    // An arrow pointing up.
    static std::shared_ptr<const plat::Image> NorthArrow(int size = 48);
};

} // namespace ghostline
