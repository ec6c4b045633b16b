// The result of laying out a text: lines, positioned glyphs and link areas, in logical units
// relative to the top-left corner of the text's box. Layouts are immutable and shared
// (TextEngine caches them), so a page may keep the pointer as long as its text is unchanged.
#pragma once

#include "platform/render/RenderTypes.h"
#include "platform/render/text/TextStyle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class FontSet;

// One rasterisable face: the pixel size and the synthetic weight and slant.
struct FontKey {
    int pixelSize = 0;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const FontKey&, const FontKey&) = default;
    friend auto operator<=>(const FontKey&, const FontKey&) = default;
};

struct LaidGlyph {
    char32_t codepoint = 0;
    FontKey font;
    float x = 0;        // pen position: left edge of the advance box
    float baseline = 0; // y of the baseline
    float advance = 0;
    Colour colour;
    int link = -1; // index into TextLayout::links, -1 when not in a link
    uint32_t byteOffset = 0;
    bool missing = false; // the font has no glyph for this character (drawn as .notdef)
    bool visible = true;  // false for spaces and other blanks
};

struct LaidLine {
    float x = 0; // left edge after alignment
    float top = 0;
    float baseline = 0;
    float width = 0; // advance width without trailing blanks
    float height = 0;
    size_t firstGlyph = 0;
    size_t glyphCount = 0;
    size_t byteBegin = 0; // the line's bytes in the source text, end exclusive, line feed excluded
    size_t byteEnd = 0;
};

struct LinkArea {
    std::string id;
    std::vector<Rect> boxes; // one per line the link runs over
};

struct TextLayout {
    std::vector<LaidLine> lines;
    std::vector<LaidGlyph> glyphs;
    std::vector<LinkArea> links;
    float boxWidth = 0;     // the width alignment was done in (maxWidth, or the widest line)
    float contentWidth = 0; // the widest line
    float height = 0;       // all lines, the last one at its full line height
    float pixelScale = 1;
    std::shared_ptr<FontSet> fonts; // the faces the glyphs refer to (null without a font)
    // The glyph atlas epoch (GlyphAtlas::Epoch) in which every glyph was last made ready, so
    // that a renderer preparing the frame's texts skips layouts it has seen.
    mutable uint64_t preparedEpoch = 0;

    // The size the text needs: widest line by total height.
    Vec2 PreferredSize() const { return Vec2{contentWidth, height}; }
    size_t LineCount() const { return lines.size(); }
    // The text of line i (bytes of the source), for tests and debugging.
    std::string LineText(const std::string& source, size_t i) const;
};

// The id of the link under the point (layout coordinates), if any.
std::optional<std::string> HitTestLink(const TextLayout& layout, Vec2 point);

// Where a text caret before the character at byteOffset stands (an offset past the end: after
// the last character). An offset where a line wraps belongs to the line it starts.
struct Caret {
    float x = 0;
    float top = 0;
    float height = 0;
    size_t line = 0;
};
Caret CaretAt(const TextLayout& layout, size_t byteOffset);
// The caret position (a byte offset) nearest to a point, for taps in an input field: the line
// under the point (the first or last when outside), then the nearer side of the character.
size_t ByteOffsetAt(const TextLayout& layout, Vec2 point);

} // namespace plat
