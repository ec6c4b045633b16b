// Plain value types shared by the renderer, the text layout and the input layer: points,
// rectangles and colours in logical units (window points, origin top-left, y down).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace plat {

struct Vec2 {
    float x = 0;
    float y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    float Right() const { return x + w; }
    float Bottom() const { return y + h; }
    bool Empty() const { return w <= 0 || h <= 0; }
    // Half-open: the right and bottom edges belong to the neighbour.
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    // The overlap of two rectangles; an empty rectangle (w or h 0) when they do not meet.
    Rect Intersect(const Rect& o) const {
        float l = std::max(x, o.x), t = std::max(y, o.y);
        float r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
        return Rect{l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Straight (not premultiplied) RGBA, each channel 0..1: the one colour of the renderer, the UI
// and the theme. Colours kept as data (settings, content) are 0xRRGGBBAA and come in through Hex.
struct Colour {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    static constexpr Colour Rgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return Colour{r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    // 0xRRGGBBAA
    static constexpr Colour Hex(uint32_t rgba) {
        return Rgba8(uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba));
    }
    static constexpr Colour White() { return {1, 1, 1, 1}; }
    static constexpr Colour Black() { return {0, 0, 0, 1}; }
    static constexpr Colour Clear() { return {0, 0, 0, 0}; }
    constexpr Colour operator*(const Colour& o) const {
        return Colour{r * o.r, g * o.g, b * o.b, a * o.a};
    }
    constexpr Colour WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    friend bool operator==(const Colour&, const Colour&) = default;
};

// A texture of a renderer. The zero id is the built-in 1x1 white texture, so a quad drawn with
// a default TextureId is a plain coloured rectangle.
struct TextureId {
    uint32_t value = 0;
    bool IsWhite() const { return value == 0; }
    friend bool operator==(const TextureId&, const TextureId&) = default;
};

// Layout of raw pixel buffers given to a texture (rows top to bottom, tightly packed).
// YUV420 is a decoded video picture as three planes one after the other: Y at full size, then
// U and V at half width and height (rounded up), BT.601 limited range; the texture holds it
// converted to RGBA.
enum class PixelFormat { RGBA8, RGB8, YUV420 };

// Bytes of a tightly packed buffer of the format.
inline size_t PixelBytes(int width, int height, PixelFormat format) {
    const size_t w = size_t(width), h = size_t(height);
    switch (format) {
    case PixelFormat::RGB8:
        return w * h * 3;
    case PixelFormat::YUV420:
        return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
    case PixelFormat::RGBA8:
        break;
    }
    return w * h * 4;
}

enum class TextureFilter { Linear, Nearest };

} // namespace plat
