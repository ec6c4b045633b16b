// Pixel operations of the photo tasks, on RGBA images. Their rules count rows from the bottom
// (row 0 is the bottom row), as the photo templates are measured; plat::Image stores rows top
// down, and these functions translate.
#pragma once

#include "platform/image/Image.h"

namespace ghostline {

// A rectangle of patch pixels, x from the left and y from the bottom.
struct PatchRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class ImageUtility {
public:
    // A new image of the same size, turned by `angle` degrees about its centre; corners that
    // leave the canvas are cut, uncovered pixels are transparent black.
    static plat::Image RotateTexture(const plat::Image& image, float angle);

    // A copy of the patch whose window pixels (opaque, red + green + blue <= 29) show the
    // photo, scaled to cover the rectangle and centred on it. A portrait photo is first turned
    // by -90 degrees. `photo` is replaced by its turned and scaled form; the patch is unchanged.
    static plat::Image ApplyPatch(plat::Image& photo, const plat::Image& patch,
                                  const PatchRect& rect);

    static bool IsWindowPixel(const uint8_t* rgba);
    // Bilinear resize (pixel centres aligned); empty for a size of zero.
    static plat::Image ResizeBilinear(const plat::Image& image, int width, int height);
};

} // namespace ghostline
