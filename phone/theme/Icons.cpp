/*
 * Draws the theme's icons, banded backgrounds and switches in code instead of loading them. For
 * icons, Shape combines simple signed distances, Coverage turns them into a soft-edged mask kept
 * per icon and size, and IconTexture lays a colour under that mask when the texture is first
 * painted. BandsTexture computes its colours directly, while SwitchTexture uses the same distance
 * functions, but in pixels rather than in the unit square.
 */
#include "phone/theme/Icons.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace ghostline::theme {

namespace {

struct P {
    float x, y;
};

float Len(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Signed distances in the unit square (negative inside).
float Circle(P p, P c, float r) {
    return Len(p.x - c.x, p.y - c.y) - r;
}

// `half` reaches to the outer edge, corners included, so `r` must not exceed its smaller side. The
// first term measures outside the box, the second inside: at the centre of a box with half size
// 0.38 x 0.28 and r 0.15 the result is -0.13 - 0.15 = -0.28, the way to the nearest edge.
float RoundBox(P p, P c, P half, float r) {
    float qx = std::abs(p.x - c.x) - half.x + r, qy = std::abs(p.y - c.y) - half.y + r;
    return Len(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

// The nearest point is held between the two ends, which gives the line round caps. `w` is half the
// thickness, and `a` and `b` must differ because their squared distance is the divisor.
float Segment(P p, P a, P b, float w) {
    float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    float h = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.f, 1.f);
    return Len(px - bx * h, py - by * h) - w;
}

// A filled triangle: the largest of the three edges' signed distances (good enough for a
// one-pixel soft edge).
float Triangle(P p, P a, P b, P c) {
    auto edge = [&](P u, P v) {
        float ex = v.x - u.x, ey = v.y - u.y, l = Len(ex, ey);
        return ((p.x - u.x) * ey - (p.y - u.y) * ex) / l;
    };
    float d = std::max({edge(a, b), edge(b, c), edge(c, a)});
    // Either winding.
    float e = std::max({-edge(a, b), -edge(b, c), -edge(c, a)});
    // Inside the triangle one of the two values is negative, depending on the winding; outside
    // neither is, so the smaller one has the right sign for both.
    return std::min(d, e);
}

float Ring(float d, float w) {
    return std::abs(d) - w;
}

float Union(float a, float b) {
    return std::min(a, b);
}

float Cut(float a, float b) {
    // Takes `b` out of `a`: inside `b` its negated distance is positive and wins.
    return std::max(a, -b);
}

float Bubble(P p) {
    return Union(RoundBox(p, {0.5f, 0.44f}, {0.38f, 0.28f}, 0.15f),
                 Triangle(p, {0.24f, 0.6f}, {0.18f, 0.88f}, {0.46f, 0.7f}));
}

float Shape(Icon icon, P p) {
    switch (icon) {
    case Icon::Messenger: {
        float d = Bubble(p);
        for (float x : {0.32f, 0.5f, 0.68f})
            d = Cut(d, Circle(p, {x, 0.44f}, 0.055f));
        return d;
    }
    case Icon::Comment:
        return Ring(Bubble(p), 0.05f);
    case Icon::Forum: {
        float d = Ring(RoundBox(p, {0.5f, 0.5f}, {0.34f, 0.4f}, 0.09f), 0.045f);
        d = Union(d, Segment(p, {0.32f, 0.35f}, {0.68f, 0.35f}, 0.04f));
        d = Union(d, Segment(p, {0.32f, 0.5f}, {0.68f, 0.5f}, 0.04f));
        return Union(d, Segment(p, {0.32f, 0.65f}, {0.56f, 0.65f}, 0.04f));
    }
    case Icon::Memories: {
        float d = Ring(RoundBox(p, {0.5f, 0.5f}, {0.4f, 0.31f}, 0.09f), 0.045f);
        return Union(d, Triangle(p, {0.42f, 0.35f}, {0.42f, 0.65f}, {0.66f, 0.5f}));
    }
    case Icon::Map: {
        float d = Union(Circle(p, {0.5f, 0.38f}, 0.27f),
                        Triangle(p, {0.27f, 0.5f}, {0.73f, 0.5f}, {0.5f, 0.92f}));
        return Cut(d, Circle(p, {0.5f, 0.38f}, 0.11f));
    }
    case Icon::Settings: {
        float dx = p.x - 0.5f, dy = p.y - 0.5f;
        float a = std::atan2(dy, dx);
        // Eight teeth: the rim steps out where the cosine is high, with rounded flanks.
        float tooth = std::clamp(std::cos(8 * a) * 2.2f, -1.f, 1.f) * 0.5f + 0.5f;
        // The radius runs from 0.3 between the teeth to 0.41 on them; the clamp above flattens
        // both tops and gaps.
        float d = Len(dx, dy) - (0.3f + 0.11f * tooth);
        return Cut(d, Circle(p, {0.5f, 0.5f}, 0.13f));
    }
    case Icon::Eye: {
        // The overlap of two circles shifted 0.195 up and down. Its half height is 0.445 - 0.195 =
        // 0.25 and its half width 0.4, so the corners lie at x 0.1 and 0.9.
        float almond =
            std::max(Circle(p, {0.5f, 0.695f}, 0.445f), Circle(p, {0.5f, 0.305f}, 0.445f));
        return Union(Ring(almond, 0.045f), Circle(p, {0.5f, 0.5f}, 0.13f));
    }
    }
    // A value without a case counts as far outside and so draws nothing.
    return 1;
}

uint8_t Byte(float v) {
    // Adding a half rounds to the nearest step: 0.5 becomes 128.
    return uint8_t(std::clamp(v, 0.f, 1.f) * 255 + 0.5f);
}

// How much of each pixel an icon covers at a size, 0 to 1, row by row. Its colours share it:
// the tab bar asks for each icon in two, and the shapes are most of the start's drawing in
// code.
const std::vector<float>& Coverage(Icon icon, int size) {
    // A map does not move its elements on insertion, so references returned earlier stay valid as
    // more sizes are added.
    static std::map<std::pair<int, int>, std::vector<float>> cache;
    auto [it, fresh] = cache.try_emplace({int(icon), size});
    if (fresh) {
        it->second.resize(size_t(size) * size_t(size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float d = Shape(icon, {(x + 0.5f) / size, (y + 0.5f) / size});
                // Scaling by the size turns the distance into pixels: an edge through the pixel's
                // centre covers 0.5, a quarter pixel outside leaves 0.25, and from half a pixel on
                // it is fully in or out.
                it->second[size_t(y) * size + x] = std::clamp(0.5f - d * size, 0.f, 1.f);
            }
    }
    return it->second;
}

} // namespace

std::shared_ptr<plat::ui::Texture> IconTexture(Icon icon, const plat::Colour& c, int size) {
    // Weak pointers let a texture go with its last user; the next request then makes a new one,
    // still from the kept coverage.
    static std::map<std::tuple<int, uint8_t, uint8_t, uint8_t, uint8_t, int>,
                    std::weak_ptr<plat::ui::Texture>>
        cache;
    // Colours are compared as the bytes that get painted, so values differing by less than a step
    // share one texture.
    auto key = std::make_tuple(int(icon), Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a), size);
    if (auto hit = cache[key].lock())
        return hit;
    // Painted when first drawn: most pages and the tabs' other colour are not shown at first.
    auto tex = plat::ui::Texture::PaintedInOneColour(size, size, c, [icon, c, size] {
        const std::vector<float>& coverage = Coverage(icon, size);
        // Every pixel gets the full colour and only alpha follows the shape, so soft edges do not
        // darken.
        plat::Image img = plat::Image::Filled(size, size, Byte(c.r), Byte(c.g), Byte(c.b), 0);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                img.Pixel(x, y)[3] = Byte(c.a * coverage[size_t(y) * size + x]);
        return img;
    });
    cache[key] = tex;
    return tex;
}

std::shared_ptr<plat::ui::Texture> BandsTexture(const plat::Colour& from, const plat::Colour& to,
                                                int width, int height) {
    return plat::ui::Texture::Painted(width, height, [from, to, width, height] {
        plat::Image img = plat::Image::Filled(width, height, 0, 0, 0, 255);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Runs diagonally from 0 at the first pixel to just under 1 at the last: 0.99 for
                // 100 x 100.
                float t = (float(x) / width + float(y) / height) / 2;
                // Wide, faint diagonal bands over the gradient.
                float band = 0.06f * (std::sin((x + y * 1.6f) / width * 18.f) * 0.5f + 0.5f);
                uint8_t* px = img.Pixel(x, y);
                // The band adds up to 0.06, about 15 of 255, to each channel; Byte clamps what
                // goes past white.
                px[0] = Byte(from.r + (to.r - from.r) * t + band);
                px[1] = Byte(from.g + (to.g - from.g) * t + band);
                px[2] = Byte(from.b + (to.b - from.b) * t + band);
                px[3] = 255;
            }
        return img;
    });
}

} // namespace ghostline::theme

namespace ghostline::theme {

std::shared_ptr<plat::ui::Texture> SwitchTexture(bool on, const plat::Colour& track, int width,
                                                 int height) {
    return plat::ui::Texture::Painted(width, height, [on, track, width, height] {
        plat::Image img = plat::Image::Filled(width, height, 0, 0, 0, 0);
        const float r = height / 2.f;
        // The knob's centre is half the height from its end: at 100 x 60 it sits at x 70 when on
        // and 30 when off, with radius 25, which leaves 5 pixels of track around it.
        const P knob{on ? width - r : r, r};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                P p{x + 0.5f, y + 0.5f};
                // The pill is drawn half a pixel smaller on each side so that its soft edge fits
                // within the texture.
                float pill =
                    RoundBox(p, {width / 2.f, r}, {width / 2.f - 0.5f, r - 0.5f}, r - 0.5f);
                float k = Circle(p, knob, r - 5);
                float a = std::clamp(0.5f - pill, 0.f, 1.f);
                float w = std::clamp(0.5f - k, 0.f, 1.f);
                uint8_t* px = img.Pixel(x, y);
                // `w` blends from the track's colour to white. Alpha comes from the pill alone,
                // since the knob lies inside it.
                px[0] = Byte(track.r + (1 - track.r) * w);
                px[1] = Byte(track.g + (1 - track.g) * w);
                px[2] = Byte(track.b + (1 - track.b) * w);
                px[3] = Byte(a);
            }
        return img;
    });
}

} // namespace ghostline::theme
