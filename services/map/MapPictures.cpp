/*
 * Draws each picture pixel by pixel on a transparent square. For every pixel centre (hence the +
 * 0.5) a signed distance to the shape is worked out, Coverage turns it into an edge weight, and
 * Put blends the colour over what is already there. Layers are painted from back to front, so the
 * order of the Put calls matters.
 */
#include "services/map/MapPictures.h"

#include <algorithm>
#include <cmath>

namespace ghostline {

namespace {

void Put(plat::Image& img, int x, int y, plat::Colour c, float coverage) {
    if (coverage <= 0)
        return;
    uint8_t* px = img.Pixel(x, y);
    float a = std::clamp(coverage, 0.f, 1.f) * c.a;
    // Over what is there (straight alpha).
    float da = px[3] / 255.f;
    // The combined opacity; each channel is an alpha-weighted mean divided by it. Opaque white at
    // coverage 0.5 on an empty pixel gives oa = 0.5, channels of 255 and alpha 128, so soft edges
    // do not darken.
    float oa = a + da * (1 - a);
    // The test for zero avoids a division by zero when a fully transparent colour meets an empty
    // pixel.
    auto mix = [&](uint8_t dst, float src) {
        return oa <= 0 ? 0 : uint8_t(std::lround((src * 255 * a + dst * da * (1 - a)) / oa));
    };
    px[0] = mix(px[0], c.r);
    px[1] = mix(px[1], c.g);
    px[2] = mix(px[2], c.b);
    px[3] = uint8_t(std::lround(oa * 255));
}

// Coverage of a pixel by a shape given as a signed distance (negative inside), antialiased.
float Coverage(float distance) {
    // The edge ramp is one pixel wide: distance -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
    return std::clamp(0.5f - distance, 0.f, 1.f);
}

} // namespace

std::shared_ptr<const plat::Image> MapPictureUtility::Pin(plat::Colour colour, int size) {
    plat::Image img = plat::Image::Filled(size, size, 0, 0, 0, 0);
    // At size 64 the disc has radius 19.2 around (32, 21.76), and the tip is at y = 63.
    float r = size * 0.3f, cx = size / 2.f, cy = size * 0.34f;
    float tipY = size - 1.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float disc = std::hypot(px - cx, py - cy) - r;
            // The point: a triangle from the disc's sides down to the tip.
            float t = (py - cy) / (tipY - cy);
            // The half width shrinks from 0.9 r at the disc's centre line (17.28 at size 64) to 0
            // at the tip. Rows outside that span get a huge distance, so the disc alone decides
            // there.
            float half = r * (1 - t) * 0.9f;
            float tri = (t >= 0 && t <= 1) ? std::abs(px - cx) - half : 1e9f;
            // The smaller of two signed distances is the union of the shapes.
            float shape = std::min(disc, tri);
            Put(img, x, y, plat::Colour::White(), Coverage(shape));
            // Adding 3 to the distance shrinks the shape by about three pixels, and the white
            // layer below shows as the rim.
            Put(img, x, y, colour.WithAlpha(1), Coverage(shape + 3));
            Put(img, x, y, plat::Colour::White(),
                Coverage(std::hypot(px - cx, py - cy) - r * 0.38f));
        }
    return std::make_shared<const plat::Image>(std::move(img));
}

std::shared_ptr<const plat::Image> MapPictureUtility::Dot(plat::Colour fill, plat::Colour rim,
                                                          int size) {
    plat::Image img = plat::Image::Filled(size, size, 0, 0, 0, 0);
    // Leaves a one-pixel margin so that the soft edge is not cut off. At size 32 the rim's radius
    // is 15 and the fill's 10.5.
    float c = size / 2.f, r = size / 2.f - 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            Put(img, x, y, rim, Coverage(d - r));
            Put(img, x, y, fill, Coverage(d - r * 0.7f));
        }
    return std::make_shared<const plat::Image>(std::move(img));
}

std::shared_ptr<const plat::Image> MapPictureUtility::NorthArrow(int size) {
    plat::Image img = plat::Image::Filled(size, size, 0, 0, 0, 0);
    float cx = size / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float t = py / size; // 0 at the tip, 1 at the base
            float half = t * size * 0.32f;
            float inside = std::abs(px - cx) - half;
            // The notch at the base.
            float notch = py - (size - std::abs(px - cx) * 0.6f);
            // The larger distance is the intersection: a pixel must lie within the sloping sides
            // and above the base line. At size 48 that line is at y = 48 in the middle and at 42
            // ten pixels to either side.
            float shape = std::max(inside, notch);
            plat::Colour c =
                px < cx ? plat::Colour::Rgba8(190, 40, 40) : plat::Colour::Rgba8(120, 20, 20);
            Put(img, x, y, c, Coverage(shape));
        }
    return std::make_shared<const plat::Image>(std::move(img));
}

} // namespace ghostline
