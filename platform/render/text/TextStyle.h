// How a text is set: size, colour, weight, slant, alignment and line spacing.
#pragma once

#include "platform/render/RenderTypes.h"

#include <limits>

namespace plat {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    float fontSize = 28; // logical units (the em size)
    Colour colour{0, 0, 0, 1};
    bool bold = false;
    bool italic = false;
    TextAlign align = TextAlign::Left;
    float lineSpacing = 1; // multiplies the font's own line distance
    bool wrap = true;      // false: only explicit line feeds break lines
    // Device pixels per logical unit: glyphs are measured and rasterised at fontSize *
    // pixelScale, positions are reported in logical units. The UI passes its canvas scale
    // times the window's high-DPI scale so that text stays sharp.
    float pixelScale = 1;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A width without limit: lines break only at line feeds.
inline constexpr float kUnboundedWidth = std::numeric_limits<float>::infinity();

} // namespace plat
