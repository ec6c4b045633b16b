// Small value types of the UI: points and rectangles (colours are plat::Colour, shared with the
// renderer).
//
// UI space follows the rect-transform model: x grows to the right, y grows upwards, and a
// canvas spans (0,0) at its lower-left corner to its reference-scaled size.
#pragma once

#include "platform/render/RenderTypes.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x, float y) : x(x), y(y) {}
    // Axis 0 is x and every other value is y, with no range check; per-axis layout code can then
    // serve both directions.
    constexpr float operator[](int axis) const { return axis == 0 ? x : y; }
    constexpr float& operator[](int axis) { return axis == 0 ? x : y; }
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 Scale(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    // Exact float comparison without a tolerance, so equal-looking results of different
    // calculations may still differ.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

// An axis-aligned rectangle by its lower-left corner and size.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : x(x), y(y), width(w), height(h) {}
    // The corners are not sorted: if mn exceeds mx on an axis, the size there comes out negative.
    static constexpr Rect MinMax(Vec2 mn, Vec2 mx) {
        return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
    }

    constexpr Vec2 Min() const { return {x, y}; }
    constexpr Vec2 Max() const { return {x + width, y + height}; }
    constexpr Vec2 Size() const { return {width, height}; }
    constexpr Vec2 Center() const { return {x + width / 2, y + height / 2}; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    // All four edges count as inside, so a point on the border shared by two neighbours is in
    // both.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    // Strict, unlike Contains: spans 0 to 10 and 10 to 20 only touch and do not overlap.
    constexpr bool Overlaps(const Rect& o) const {
        return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
    }
    // Rectangles that lie apart give a zero size instead of a negative one: x spans 0 to 10 and 30
    // to 40 yield x 30, width 0. The position then means little, so test the size.
    constexpr Rect Intersect(const Rect& o) const {
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(XMax(), o.XMax()), y1 = std::min(YMax(), o.YMax());
        return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    constexpr bool operator==(const Rect&) const = default;
};

// A NaN fails both comparisons and comes back unchanged.
inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
// t is not limited, so values outside 0 to 1 run past the ends: from 10 to 20 at 1.5 gives 25,
// where LerpClamped stops at 20.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float LerpClamped(float a, float b, float t) {
    return Lerp(a, b, Clamp01(t));
}
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)};
}
// Blends the four channels separately, alpha included, and does not clamp t, so a channel can
// leave the range of its two ends.
inline Colour Lerp(const Colour& a, const Colour& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

} // namespace plat::ui
