/*
 * Turns, scales and inserts photos into templates, pixel by pixel. ApplyPatch is the main path: it
 * turns a portrait photo with RotateTexture, scales it with ResizeBilinear to cover the rectangle,
 * then copies photo pixels wherever IsWindowPixel accepts the patch pixel. Rotation and patching
 * address pixels through At, which flips the row; resizing works on stored rows directly, since
 * source and target share their order.
 */
#include "services/ImageUtility.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ghostline {

namespace {

// Pixel at column x, row y counted from the bottom.
uint8_t* At(plat::Image& img, int x, int y) {
    return img.Pixel(x, img.height - 1 - y);
}
const uint8_t* At(const plat::Image& img, int x, int y) {
    return img.Pixel(x, img.height - 1 - y);
}

// The integer part (towards zero) of a source coordinate. A coordinate within a thousandth of
// a whole number is taken as that number: sin and cos of right angles are not exact in
// floats, and without this a turn by 90 degrees would double some rows and drop others.
bool SourceIndex(float v, int& out) {
    // The bound keeps the later cast within the range of int, where a larger float would be
    // undefined; NaN and infinity are refused too.
    if (!std::isfinite(v) || std::fabs(v) > 1e8f)
        return false;
    float nearest = std::round(v);
    if (std::fabs(v - nearest) < 1e-3f)
        v = nearest;
    // Because of the truncation -0.6 becomes 0 and still passes the caller's lower bound, so the
    // first row and column also catch coordinates just outside them.
    out = int(v); // truncates towards zero
    return true;
}

} // namespace

// The sum decides, not the single channels: opaque 10, 10, 9 is a window pixel, 10, 10, 10 is not.
bool ImageUtility::IsWindowPixel(const uint8_t* p) {
    return p[3] == 255 && int(p[0]) + int(p[1]) + int(p[2]) <= 29;
}

plat::Image ImageUtility::RotateTexture(const plat::Image& image, float angle) {
    plat::Image out;
    out.width = image.width;
    out.height = image.height;
    out.rgba.assign(image.rgba.size(), 0);
    // A pixel buffer shorter than the dimensions claim is not read; the result stays transparent.
    if (image.Empty() || image.rgba.size() < size_t(image.width) * image.height * 4)
        return out;
    const float radians = angle / 180.0f * 3.1415927f;
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    const int w = image.width, h = image.height;
    const int halfW = w / 2, halfH = h / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float dx = float(x - halfW);
            const float dy = float(y - halfH);
            int row = 0, col = 0;
            // Works backwards, from each target pixel to its source, so the turn leaves no holes.
            // In a 4 by 4 image at -90 degrees, target column 3, row 2 has dx 1 and dy 0 and reads
            // column 2, row 3: what was above the centre moves to its right, so negative angles
            // turn clockwise.
            if (!SourceIndex(c * dy - s * dx + float(halfH), row) ||
                !SourceIndex(s * dy + c * dx + float(halfW), col))
                continue;
            if (row < 0 || row >= h || col < 0 || col >= w)
                continue;
            std::memcpy(At(out, x, y), At(image, col, row), 4);
        }
    }
    return out;
}

plat::Image ImageUtility::ResizeBilinear(const plat::Image& image, int width, int height) {
    plat::Image out;
    if (width <= 0 || height <= 0 || image.Empty())
        return out;
    out.width = width;
    out.height = height;
    out.rgba.resize(size_t(width) * height * 4);
    const double sx = double(image.width) / width;
    const double sy = double(image.height) / height;
    for (int y = 0; y < height; ++y) {
        // The halves align pixel centres. Shrinking 4 rows to 2 gives 0.5 * 2 - 0.5 = 0.5 for the
        // first, an even mix of rows 0 and 1. Enlarging 2 to 4 gives -0.25, which the clamp lifts
        // to 0.
        double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, double(image.height - 1));
        int y0 = int(fy);
        int y1 = std::min(y0 + 1, image.height - 1);
        double ty = fy - y0;
        for (int x = 0; x < width; ++x) {
            double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, double(image.width - 1));
            int x0 = int(fx);
            int x1 = std::min(x0 + 1, image.width - 1);
            double tx = fx - x0;
            const uint8_t* a = image.Pixel(x0, y0);
            const uint8_t* b = image.Pixel(x1, y0);
            const uint8_t* c = image.Pixel(x0, y1);
            const uint8_t* d = image.Pixel(x1, y1);
            uint8_t* o = out.Pixel(x, y);
            for (int k = 0; k < 4; ++k) {
                double top = a[k] + (b[k] - a[k]) * tx;
                double bottom = c[k] + (d[k] - c[k]) * tx;
                o[k] = uint8_t(std::lround(top + (bottom - top) * ty));
            }
        }
    }
    return out;
}

plat::Image ImageUtility::ApplyPatch(plat::Image& photo, const plat::Image& patch,
                                     const PatchRect& rect) {
    plat::Image out = patch;
    if (patch.Empty())
        return out;
    if (photo.Empty() || rect.width <= 0 || rect.height <= 0) {
        plat::Log::Error("ApplyPatch: an empty photo or rectangle; the patch is left as it is");
        return out;
    }
    float q = float(photo.width) / float(photo.height);
    if (q < 1) {
        photo = RotateTexture(photo, -90);
        q = float(photo.width) / float(photo.height);
    }
    int offsetX = 0, offsetY = 0;
    // The side that would otherwise fall short is fitted, and the surplus of the other is split
    // evenly. A 400 by 200 photo for a 100 by 100 rectangle becomes 200 by 100 with offsetX 50.
    if (q > float(rect.width) / float(rect.height)) {
        photo = ResizeBilinear(photo, int(q * float(rect.height)), rect.height);
        offsetX = (photo.width - rect.width) / 2;
    } else {
        photo = ResizeBilinear(photo, rect.width, int(float(rect.width) / q));
        offsetY = (photo.height - rect.height) / 2;
    }
    if (photo.Empty())
        return out;
    for (int y = 0; y < patch.height; ++y) {
        for (int x = 0; x < patch.width; ++x) {
            if (!IsWindowPixel(At(patch, x, y)))
                continue;
            // With rect.x 30 and offsetX 50, patch column 30 shows photo column 50. The bounds
            // below are the photo's, not the rectangle's, so window pixels outside the rectangle
            // are filled too where the scaled photo reaches them.
            int px = x - rect.x + offsetX;
            int py = y - rect.y + offsetY;
            if (px < 0 || px >= photo.width || py < 0 || py >= photo.height)
                continue; // keeps the patch's own pixel
            std::memcpy(At(out, x, y), At(photo, px, py), 4);
        }
    }
    return out;
}

} // namespace ghostline
